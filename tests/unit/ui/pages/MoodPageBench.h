/*
 * Gives tests a working set of MOOD page widgets inside one component, so that a computed layout
 * can be applied to them and the bounds and visibility read back. The constructor parents the
 * widgets and configures them once; after that layOut may be called repeatedly, with another
 * rectangle or mode, on the same widgets. Both paths go through widgets(), which gathers the
 * members' addresses into the lm::MoodPageWidgets that the page code works on. What one layOut
 * leaves in a widget is still there for the next.
 */
#pragma once

// The MOOD page's widgets held the way the editor holds them: by value, in
// the editor's member order, children of one 900 × 750 component (added in the
// editor's order: the icons, the visualiser, the preset bar, then the rest),
// built with the editor's arguments.
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/pages/mood/MoodPageLayout.h"
#include "ui/pages/mood/MoodWidgets.h"

#include <array>
#include <memory>

namespace lmtest
{
// The children are members, so they are destroyed before the Component base, and JUCE takes each
// out of its parent as it goes; no explicit removal is needed.
struct MoodPageBench : juce::Component
{
    lm::MoodActionButtons actionButtons;
    lm::MoodPresetBar presetBar;
    lm::MoodXYVisualizer visualizer;
    lm::MoodGrainLane grainLane;
    // The first string differs for each control, while captions may repeat (MIX) or differ from
    // the member's name: chopFlipFader shows REVERSE and chopSizeFader shows CHOP.
    lm::MoodShapeCtl shapeCtl { "moodShape", "SHAPE", lm::kMoodStartAccent };
    lm::MoodSpreadCtl spreadCtl { "moodSpread", "SPREAD", lm::kMoodStartAccent };
    lm::MoodDirCtl dirCtl { "moodDirection", "DIRECTION", lm::kMoodStartAccent };
    lm::MoodPitchCtl pitchCtl { "moodModify", "MODIFY", lm::kMoodStartAccent };
    lm::MoodTailTimeCtl tailTimeCtl { "moodTimeRev", "TIME", lm::kMoodStartAccent };
    lm::MoodTailAmtCtl tailAmtCtl { "moodAmtRev", "AMOUNT", lm::kMoodStartAccent };
    lm::MoodStripFader moodMixFader { "moodMix", "MIX", lm::kMoodStartAccent };
    lm::MoodStripFader chopMixFader { "chopMix", "MIX", lm::kMoodStartAccent };
    lm::MoodStripFader moodToneFader { "moodTone", "TONE", lm::kMoodStartAccent };
    lm::MoodStripFader chopSizeFader { "chopSize", "CHOP", lm::kMoodStartAccent };
    lm::MoodStripFader chopDensityFader { "chopDensity", "DENSITY", lm::kMoodStartAccent };
    lm::MoodStripFader chopShuffleFader { "chopShuffle", "SHUFFLE", lm::kMoodStartAccent };
    lm::MoodStripFader chopRepeatFader { "chopRepeat", "REPEAT", lm::kMoodStartAccent };
    lm::MoodStripFader chopFlipFader { "chopFlip", "REVERSE", lm::kMoodStartAccent };
    lm::MoodStripFader chopGateFader { "chopGate", "GATE", lm::kMoodStartAccent };
    juce::Slider chopDampKnob, chopWidthKnob;
    juce::Label chopDampLabel { {}, "DAMP" }, chopWidthLabel { {}, "WIDTH" };
    lm::ZidaSegmentBar wetModeBar;
    juce::Slider moodDampKnob, moodWidthKnob;
    juce::Label moodDampLabel { {}, "DAMP" }, moodWidthLabel { {}, "WIDTH" };
    lm::ZidaSegmentBar moodModeBar;
    lm::ChopVoiceModule voiceModule;
    lm::ZidaSegmentBar chopGridBar;
    lm::ZidaSegmentBar chopPatternBar;
    std::array<juce::Slider, 3> mirrors;   // a few of the hidden parameter mirrors

    MoodPageBench()
    {
        setSize (900, 750);
        // JUCE puts later children in front, so the action buttons start behind the visualiser and
        // depend on the layout to raise them. The mirrors are made visible here too, which gives a
        // later check that they are hidden something to prove.
        for (auto* c : std::initializer_list<juce::Component*> {
                 &actionButtons, &visualizer, &presetBar, &grainLane, &shapeCtl, &spreadCtl, &dirCtl, &pitchCtl,
                 &tailTimeCtl, &tailAmtCtl, &moodMixFader, &chopMixFader, &moodToneFader, &chopSizeFader,
                 &chopDensityFader, &chopShuffleFader, &chopRepeatFader, &chopFlipFader, &chopGateFader,
                 &chopDampKnob, &chopWidthKnob, &chopDampLabel, &chopWidthLabel, &wetModeBar, &moodDampKnob,
                 &moodWidthKnob, &moodDampLabel, &moodWidthLabel, &moodModeBar, &voiceModule, &chopGridBar,
                 &chopPatternBar, &mirrors[0], &mirrors[1], &mirrors[2] })
            addAndMakeVisible (c);

        auto w = widgets();
        lm::configureMoodWidgets (w);
        // Comes after configureMoodWidgets so that this selection is the one that stands.
        chopGridBar.selected = 1;
        const juce::Colour moodAccent { 0xff7eacff };

        for (auto* knob : { &chopDampKnob, &chopWidthKnob, &moodDampKnob, &moodWidthKnob })
        {
            knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 14);
            knob->setColour (juce::Slider::rotarySliderFillColourId, moodAccent);
        }
        for (auto* label : { &chopDampLabel, &chopWidthLabel, &moodDampLabel, &moodWidthLabel })
            label->setColour (juce::Label::textColourId, juce::Colour (0xff9bbfff));
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff050b18)); }

    // Holds addresses of this bench's own members and owns nothing, so the result must not outlive
    // the bench. Building it again for each call is harmless, since the state lives in the
    // widgets.
    lm::MoodPageWidgets widgets()
    {
        lm::MoodPageWidgets w;
        w.visualizer = &visualizer;
        w.modeBar = &moodModeBar;
        w.wetModeBar = &wetModeBar;
        w.gridBar = &chopGridBar;
        w.patternBar = &chopPatternBar;
        w.actionButtons = &actionButtons;
        w.presetBar = &presetBar;
        w.grainLane = &grainLane;
        w.pitchCtl = &pitchCtl;
        w.shapeCtl = &shapeCtl;
        w.spreadCtl = &spreadCtl;
        w.dirCtl = &dirCtl;
        w.tailTimeCtl = &tailTimeCtl;
        w.tailAmtCtl = &tailAmtCtl;
        w.voiceModule = &voiceModule;
        w.moodMixFader = &moodMixFader;
        w.moodToneFader = &moodToneFader;
        w.chopMixFader = &chopMixFader;
        // The order sets which fader gets which slot: chopFaders[4] is the flip fader, and the
        // layout tests expect it in the fifth row, at y 510 on the usual page.
        w.chopFaders = { &chopSizeFader, &chopDensityFader, &chopShuffleFader, &chopRepeatFader, &chopFlipFader, &chopGateFader };
        w.moodDampKnob = &moodDampKnob;
        w.moodWidthKnob = &moodWidthKnob;
        w.chopDampKnob = &chopDampKnob;
        w.chopWidthKnob = &chopWidthKnob;
        w.moodDampLabel = &moodDampLabel;
        w.moodWidthLabel = &moodWidthLabel;
        w.chopDampLabel = &chopDampLabel;
        w.chopWidthLabel = &chopWidthLabel;
        w.mirrors = { &mirrors[0], &mirrors[1], &mirrors[2] };
        return w;
    }

    void layOut (juce::Rectangle<int> R, bool chop)
    {
        auto w = widgets();
        lm::applyMoodPageLayout (lm::layoutMoodPage (R, chop), w);
    }
};
}
