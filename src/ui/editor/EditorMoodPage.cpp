#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"
#include "ui/editor/FrameLogic.h"

// The MOOD page's widgets as the frame holds them: built once, shown and laid
// out by mode, tinted by the visualiser, and their bars kept in step with the
// parameters by the tick.

namespace
{
    juce::Colour rehue (juce::Colour base, juce::Colour tint)
    {
        return juce::Colour::fromHSV (tint.getHue(), base.getSaturation(), base.getBrightness(), 1.0f);
    }

    const juce::Colour kMoodAccent = juce::Colour (0xff4488ff).brighter (0.45f);
}

void LarkmoorAudioProcessorEditor::buildMoodPage()
{
    addChildComponent (moodActionButtons);
    addChildComponent (moodVisualizer);
    addChildComponent (moodPresetBar);
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &moodGrainLane, &moodShapeCtl, &moodSpreadCtl, &moodDirCtl, &moodPitchCtl, &moodTailTimeCtl, &moodTailAmtCtl,
             &moodMixFader, &chopMixFader, &moodToneFader, &chopSizeFader, &chopDensityFader, &chopShuffleFader,
             &chopRepeatFader, &chopFlipFader, &chopGateFader, &wetModeBar, &moodModeBar, &chopVoiceModule,
             &chopGridBar, &chopPatternBar })
        addChildComponent (c);

    setupKnob (lanes.laneKnob (50), moodDampLabel, "DAMP");
    setupKnob (lanes.laneKnob (51), moodWidthLabel, "WIDTH");
    setupKnob (lanes.laneKnob (53), chopDampLabel, "DAMP");
    setupKnob (lanes.laneKnob (54), chopWidthLabel, "WIDTH");

    moodPresetBar.onHoverTip = [this] (const juce::String& t, const juce::String& b) { onHoverTip (&moodPresetBar, t, b); };

    auto& w = moodWidgets;
    w.visualizer = &moodVisualizer;
    w.modeBar = &moodModeBar;
    w.wetModeBar = &wetModeBar;
    w.gridBar = &chopGridBar;
    w.patternBar = &chopPatternBar;
    w.actionButtons = &moodActionButtons;
    w.presetBar = &moodPresetBar;
    w.grainLane = &moodGrainLane;
    w.pitchCtl = &moodPitchCtl;
    w.shapeCtl = &moodShapeCtl;
    w.spreadCtl = &moodSpreadCtl;
    w.dirCtl = &moodDirCtl;
    w.tailTimeCtl = &moodTailTimeCtl;
    w.tailAmtCtl = &moodTailAmtCtl;
    w.voiceModule = &chopVoiceModule;
    w.moodMixFader = &moodMixFader;
    w.moodToneFader = &moodToneFader;
    w.chopMixFader = &chopMixFader;
    w.chopFaders = { &chopSizeFader, &chopDensityFader, &chopShuffleFader, &chopRepeatFader, &chopFlipFader, &chopGateFader };
    w.moodDampKnob = &lanes.laneKnob (50);
    w.moodWidthKnob = &lanes.laneKnob (51);
    w.chopDampKnob = &lanes.laneKnob (53);
    w.chopWidthKnob = &lanes.laneKnob (54);
    w.moodDampLabel = &moodDampLabel;
    w.moodWidthLabel = &moodWidthLabel;
    w.chopDampLabel = &chopDampLabel;
    w.chopWidthLabel = &chopWidthLabel;
    lm::configureMoodWidgets (w);
}

void LarkmoorAudioProcessorEditor::setMoodControlsVisible (bool show)
{
    if (! show)
        moodPresetBar.closeDrawerFromOutside();
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &moodActionButtons, &moodPresetBar, &moodVisualizer, &moodGrainLane, &moodShapeCtl, &moodSpreadCtl, &moodDirCtl,
             &moodPitchCtl, &moodTailTimeCtl, &moodTailAmtCtl, &moodMixFader, &chopMixFader, &moodToneFader, &chopSizeFader,
             &chopDensityFader, &chopShuffleFader, &chopRepeatFader, &chopFlipFader, &chopGateFader, &wetModeBar,
             &moodModeBar, &chopVoiceModule, &chopGridBar, &chopPatternBar, &moodDampLabel, &moodWidthLabel,
             &chopDampLabel, &chopWidthLabel, &lanes.laneKnob (50), &lanes.laneKnob (51), &lanes.laneKnob (53),
             &lanes.laneKnob (54) })
        c->setVisible (show);
}

void LarkmoorAudioProcessorEditor::layoutMoodControls()
{
    applyMoodTint();
    const bool chop = rawParam ("moodMode") > 0.5f;
    moodVisualizer.chopMode = chop;
    lm::applyMoodPageLayout (lm::layoutMoodPage (lm::pageLayoutRect (frame.flipToRect.isEmpty() ? lm::FrameState::pageRect() : frame.flipToRect), chop),
                             moodWidgets);
}

void LarkmoorAudioProcessorEditor::tintMoodWidgets (juce::Colour tint)
{
    moodGrainLane.accent = tint;
    for (lm::MoodMiniCtl* c : { (lm::MoodMiniCtl*) &moodShapeCtl, (lm::MoodMiniCtl*) &moodSpreadCtl, (lm::MoodMiniCtl*) &moodDirCtl,
                                (lm::MoodMiniCtl*) &moodPitchCtl, (lm::MoodMiniCtl*) &moodTailTimeCtl, (lm::MoodMiniCtl*) &moodTailAmtCtl })
        c->accent = tint;
    for (auto* f : { &moodMixFader, &chopMixFader, &moodToneFader, &chopSizeFader, &chopDensityFader, &chopShuffleFader,
                     &chopRepeatFader, &chopFlipFader, &chopGateFader })
        f->accent = tint;
    for (int lane : { 50, 51, 53, 54 })
        if (lanes.laneKnob (lane).isVisible())
            lanes.laneKnob (lane).repaint();
    moodActionButtons.accent = tint;
    moodPresetBar.accent = tint;

    const auto valueText = rehue (kMoodAccent.brighter (0.2f), tint);
    lanes.laneKnob (50).setColour (juce::Slider::textBoxTextColourId, valueText);
    lanes.laneKnob (51).setColour (juce::Slider::textBoxTextColourId, valueText);
    const auto accent = rehue (kMoodAccent, tint);
    for (auto* bar : { &wetModeBar, &moodModeBar, &chopGridBar })
        bar->accent = accent;
    const auto caption = rehue (kMoodAccent.brighter (0.3f), tint);
    moodDampLabel.setColour (juce::Label::textColourId, caption);
    moodWidthLabel.setColour (juce::Label::textColourId, caption);
}

void LarkmoorAudioProcessorEditor::syncMoodBars()
{
    const bool chop = rawParam ("moodMode") > 0.5f;
    const int wet = (int) rawParam (chop ? "chopWetMode" : "moodWetMode");
    if (wet != wetModeBar.selected)
    {
        wetModeBar.selected = wet;
        wetModeBar.repaint();
    }

    lanes.followTailModes ((int) rawParam ("moodWetMode"), (int) rawParam ("chopWetMode"));

    const int mode = (int) rawParam ("moodMode");
    if (mode != moodModeBar.selected)
    {
        moodModeBar.selected = mode;
        moodModeBar.repaint();
        if (frame.zoomedEngine == 4)
            layoutFlipControls (4);
    }

    const int grid = (int) rawParam ("chopGrid");
    if (grid != chopGridBar.selected)
    {
        chopGridBar.selected = grid;
        chopGridBar.repaint();
    }

    const int pattern = lm::frame::chopPatternNumber (processor.chopUserSeed.load (std::memory_order_relaxed));
    if (pattern != frame.shownChopPattern)
    {
        frame.shownChopPattern = pattern;
        chopPatternBar.items = { juce::String::charToString (0x25c4), juce::String (pattern) + "/16", juce::String::charToString (0x25ba) };
        chopPatternBar.repaint();
        if (chopPatternBar.selected != 1)
        {
            chopPatternBar.selected = 1;
            chopPatternBar.repaint();
        }
    }
}

void LarkmoorAudioProcessorEditor::publishPageLooks()
{
    // The pages dim with the engine-off cover and bloom in after opening.
    const float bloom = uiBloomFade();
    for (lm::StandInPanel* page : { (lm::StandInPanel*) &delayPage, (lm::StandInPanel*) &diffusionPage,
                                    (lm::StandInPanel*) &texturePage, (lm::StandInPanel*) &harmonicPage,
                                    (lm::StandInPanel*) &moodVisualizer })
    {
        page->engineOffFade = engineOffFade();
        page->bloomFade = bloom;
    }
    harmonicPage.harmAnimPhase = (float) frame.animPhase;
    presetBrowser.phase = (float) frame.animPhase;

    // The DELAY page's gesture view.
    auto& view = delayPage;
    const auto& rec = lanes.recorder;
    view.gestureRecording = rec.recording && rec.recordingGroup == lm::groupDelay;
    view.gestureRecordProgress = view.gestureRecording
                                     ? (float) juce::jlimit (0.0, 1.0, (juce::Time::getMillisecondCounterHiRes() - rec.startMs) / 10000.0)
                                     : 0.0f;
    view.gestureHasData = lanes.groupHasData (lm::groupDelay);
    view.gesturePlaying = rec.playing && view.gestureHasData;
    for (int k = 0; k < 8; ++k)
        view.gestureLaneHasData[(size_t) k] = lanes.laneHasData (k);
    view.gestureLaneGroupHasData = lanes.laneHasData (27) || lanes.laneHasData (28) || lanes.laneHasData (29) || lanes.laneHasData (30);
}
