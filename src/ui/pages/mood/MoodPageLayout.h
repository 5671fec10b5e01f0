#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/pages/mood/MoodPageContext.h"

#include <array>
#include <vector>

namespace lm
{
class MoodXYVisualizer;
class ZidaSegmentBar;
class MoodActionButtons;
class MoodPresetBar;
class MoodGrainLane;
class MoodPitchCtl;
class MoodShapeCtl;
class MoodSpreadCtl;
class MoodDirCtl;
class MoodTailTimeCtl;
class MoodTailAmtCtl;
class ChopVoiceModule;
class MoodStripFader;

// The page rectangle in whole units (truncated), the rectangle every page is laid out in.
juce::Rectangle<int> pageLayoutRect (juce::Rectangle<float> flipToRect) noexcept;

// The DELAY, DIFFUSION, TEXTURE and HARMONIC pages lay themselves out: each
// gets the whole rectangle and is shown; its hidden parameter mirrors (and
// their captions) stay hidden.
void placeSinglePage (juce::Component& page, juce::Rectangle<int> R,
                      const std::vector<juce::Component*>& hiddenMirrors = {});

// What the MOOD layout hands to the visualiser, in the visualiser's own coordinates.
struct MoodVisualiserInputs
{
    juce::String grainsCaption;             // "GRAINS" in MOOD mode, empty in CHOP
    juce::String gridCaption;               // "GRID" in CHOP mode, empty in MOOD
    juce::String patternCaption;            // "PATTERN" in CHOP mode, empty in MOOD
    // Written in CHOP mode only (MOOD leaves the visualiser's values alone):
    juce::Point<int> gridCaptionPos;
    int gridCaptionWidth = 0;
    juce::Point<int> patternCaptionPos;     // drawn in the pattern stepper's accent
    juce::Point<int> point;
    int panelLeft = 0, panelTop = 0, panelBottom = 0;
    int panelRight = 0;                     // written in MOOD mode only
};

// Every MOOD page widget's bounds for a page rectangle R and a mode. Bounds
// of the other mode's widgets are empty.
struct MoodPageLayout
{
    bool chop = false;

    // Derived sizes: upper area height k and its bottom m, left column J,
    // right column T, gap edge c0, fader width f, knob size P and height PH,
    // tail block height A and knob offset q.
    int k = 0, m = 0, J = 0, T = 0, c0 = 0, f = 0, P = 0, PH = 0, A = 0, q = 0;

    // Both modes.
    juce::Rectangle<int> visualizer, modeBar, wetModeBar, tailTime, tailAmount;
    juce::Rectangle<int> leftKnob, leftCaption, rightKnob, rightCaption;   // DAMP and WIDTH of the current mode
    juce::Rectangle<int> actionButtons, presetBar;
    juce::Rectangle<int> mixFader;                                         // moodMix or chopMix

    // MOOD mode.
    int G = 0, Y = 0, W = 0, H = 0;
    juce::Rectangle<int> toneFader, grainLane, pitchCtl, shapeCtl, spreadCtl, dirCtl;

    // CHOP mode.
    int D = 0, L = 0, FH = 0, Y0 = 0;
    juce::Rectangle<int> patternBar, gridBar, voiceModule;
    std::array<juce::Rectangle<int>, 6> chopFaders {};   // size, density, shuffle, repeat, flip, gate

    MoodVisualiserInputs visualiserInputs;
};

MoodPageLayout layoutMoodPage (juce::Rectangle<int> R, bool chop);

// The MOOD page's widgets as the editor holds them (all its own members). A
// null entry is skipped, so a test can lay out part of the page.
struct MoodPageWidgets
{
    MoodXYVisualizer* visualizer = nullptr;
    ZidaSegmentBar* modeBar = nullptr;
    ZidaSegmentBar* wetModeBar = nullptr;
    ZidaSegmentBar* gridBar = nullptr;
    ZidaSegmentBar* patternBar = nullptr;
    MoodActionButtons* actionButtons = nullptr;
    MoodPresetBar* presetBar = nullptr;
    MoodGrainLane* grainLane = nullptr;
    MoodPitchCtl* pitchCtl = nullptr;
    MoodShapeCtl* shapeCtl = nullptr;
    MoodSpreadCtl* spreadCtl = nullptr;
    MoodDirCtl* dirCtl = nullptr;
    MoodTailTimeCtl* tailTimeCtl = nullptr;
    MoodTailAmtCtl* tailAmtCtl = nullptr;
    ChopVoiceModule* voiceModule = nullptr;
    MoodStripFader* moodMixFader = nullptr;
    MoodStripFader* moodToneFader = nullptr;
    MoodStripFader* chopMixFader = nullptr;
    std::array<MoodStripFader*, 6> chopFaders {};   // chopSize, chopDensity, chopShuffle, chopRepeat, chopFlip, chopGate
    juce::Component* moodDampKnob = nullptr;
    juce::Component* moodWidthKnob = nullptr;
    juce::Component* chopDampKnob = nullptr;
    juce::Component* chopWidthKnob = nullptr;
    juce::Label* moodDampLabel = nullptr;
    juce::Label* moodWidthLabel = nullptr;
    juce::Label* chopDampLabel = nullptr;
    juce::Label* chopWidthLabel = nullptr;
    // Every hidden MOOD and CHOP parameter mirror and its caption.
    std::vector<juce::Component*> mirrors;
    // When set, the layout stacks the widgets just under this sibling (the
    // page's preset drawer) instead of in front of everything, so the drawer,
    // its dialog and whatever lies over them stay on top.
    juce::Component* stackUnder = nullptr;
};

// The widgets' fixed setup: the faders' caption columns, the segment bars'
// items and their starting accents.
void configureMoodWidgets (MoodPageWidgets& widgets);

// Hands every widget that reads or writes parameters the page's context.
void setMoodWidgetsContext (MoodPageWidgets& widgets, MoodPageContext& context);

// Places and shows the current mode's widgets, hides the other mode's and
// every mirror, brings faders, mini controls, knobs and captions to the
// front, and hands the visualiser its layout inputs.
void applyMoodPageLayout (const MoodPageLayout& layout, MoodPageWidgets& widgets);
// Of that, the visualiser's part only: its bounds and layout inputs (its
// showing left as it is).
void applyMoodVisualiserLayout (const MoodPageLayout& layout, MoodPageWidgets& widgets);

// Sets (or, with null, removes) one component effect on every widget the page
// draws itself. The four knobs and their captions are left out: the shared
// knob look greys its own parts while the plug-in is bypassed.
void setMoodWidgetsEffect (MoodPageWidgets& widgets, juce::ImageEffectFilter* effect);
}
