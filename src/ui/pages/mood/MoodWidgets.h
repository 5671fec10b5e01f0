#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/pages/StandInPanel.h"
#include "ui/pages/mood/ZidaSegmentBar.h"

#include <functional>

// The MOOD page's widgets as the frame sees them, until the page is built.
// Unlike the other pages, the MOOD page is a set of widgets the editor holds
// itself, places (MoodPageLayout.h) and shows or hides by mode. Each stand-in
// carries the fields the editor writes and paints a labelled box.
namespace lm
{
// The colour every MOOD widget is built with before the first tint arrives.
inline const juce::Colour kMoodStartAccent { 0xffaef0ff };

// A small labelled box in the widget's accent colour.
class MoodStandInWidget : public juce::Component, public juce::SettableTooltipClient
{
public:
    MoodStandInWidget (juce::String label, juce::Colour accent);
    void paint (juce::Graphics& g) override;

    juce::Colour accent;   // written by the editor's MOOD tint on every focused tick

protected:
    juce::String label;
};

// The HOLOGRAM PAD (MOOD) / CHOP LANE (CHOP) view behind the whole page.
class MoodXYVisualizer : public StandInPanel
{
public:
    MoodXYVisualizer();

    // The page's tint by mode; the editor reads it on every focused tick.
    juce::Colour currentTint() const;

    // Stands in for the mode the page reads from the processor.
    bool chopMode = false;

    // Layout inputs written by the editor's MOOD layout, in the visualiser's
    // own coordinates.
    juce::String grainsCaption;
    juce::String gridCaption;
    juce::Point<int> gridCaptionPos;
    int gridCaptionWidth = 0;
    juce::String patternCaption;
    juce::Point<int> patternCaptionPos;
    juce::Colour patternCaptionColour { kMoodStartAccent };
    bool layoutReady = false;
    juce::Point<int> layoutPoint;
    int panelLeft = 0, panelRight = 0, panelTop = 0, panelBottom = 0;

    // Set by paint, cleared by resize: the engine-off overlay primes a
    // visualiser that has not painted yet by painting it into an image,
    // advancing the frame counter each time.
    bool hasPainted = false;
    int frameCounter = 0;

    void paint (juce::Graphics& g) override;
    void resized() override { hasPainted = false; }
};

// MOOD mode's grain lane.
class MoodGrainLane : public MoodStandInWidget
{
public:
    MoodGrainLane() : MoodStandInWidget ("GRAIN TRAIN", kMoodStartAccent) {}
};

// A small value control of one parameter.
class MoodMiniCtl : public MoodStandInWidget
{
public:
    MoodMiniCtl (juce::String parameterId, juce::String captionText, juce::Colour accentColour)
        : MoodStandInWidget (captionText, accentColour), pid (std::move (parameterId)), caption (std::move (captionText)) {}

    const juce::String pid;
    const juce::String caption;
};

class MoodShapeCtl : public MoodMiniCtl { public: using MoodMiniCtl::MoodMiniCtl; };
class MoodSpreadCtl : public MoodMiniCtl { public: using MoodMiniCtl::MoodMiniCtl; };
class MoodDirCtl : public MoodMiniCtl { public: using MoodMiniCtl::MoodMiniCtl; };
class MoodPitchCtl : public MoodMiniCtl { public: using MoodMiniCtl::MoodMiniCtl; };
// The two tail controls follow the wet mode's parameter once the page exists.
class MoodTailTimeCtl : public MoodMiniCtl { public: using MoodMiniCtl::MoodMiniCtl; };
class MoodTailAmtCtl : public MoodMiniCtl { public: using MoodMiniCtl::MoodMiniCtl; };

// A horizontal fader: caption column, track, value column.
class MoodStripFader : public juce::Component, public juce::SettableTooltipClient
{
public:
    MoodStripFader (juce::String parameterId, juce::String captionText, juce::Colour accentColour)
        : pid (std::move (parameterId)), caption (std::move (captionText)), accent (accentColour) {}

    const juce::String pid;
    const juce::String caption;
    juce::Colour accent;

    int captionWidth = 0;            // units; 0: caption characters × 7.2 + 4
    bool captionRight = false;       // right-aligned, centred, in a column 4 units narrower
    float captionFontSize = 9.2f;
    bool wideValue = false;          // value column 36 units instead of 34

    // The caption's column and the area its text is drawn in, in local units.
    juce::Rectangle<float> captionColumn() const;
    juce::Rectangle<float> captionTextArea() const;
    float valueColumnWidth() const noexcept { return wideValue ? 36.0f : 34.0f; }

    void paint (juce::Graphics& g) override;
};

// The RANDOM / RESET / GESTURE icons.
class MoodActionButtons : public MoodStandInWidget
{
public:
    MoodActionButtons() : MoodStandInWidget ({}, kMoodStartAccent) {}

    std::function<void()> onRandom, onReset, onGesture, onGestureClear;
    std::function<bool()> isGestureRecording = [] { return false; };
    std::function<bool()> isGesturePlaying = [] { return false; };
    std::function<bool()> isGestureHasData = [] { return false; };
    std::function<float()> gestureRecordProgress = [] { return 0.0f; };

    void paint (juce::Graphics& g) override;
    // A click on an icon runs its action; a right-click on GESTURE clears.
    void mouseDown (const juce::MouseEvent& e) override;
};

// The MOOD / CHOP preset bar and its drawer.
class MoodPresetBar : public MoodStandInWidget
{
public:
    MoodPresetBar() : MoodStandInWidget ("MOOD PRESETS", kMoodStartAccent) {}

    bool chopBank = false;           // lists the CHOP bank instead of the MOOD one
    std::function<void (const juce::String&, const juce::String&)> onHoverTip;

    // The drawer and its name dialog; while the dialog is open the MOOD layout
    // leaves the bar's (enlarged) bounds alone.
    bool nameDialogOpen = false;
    juce::String typedName;
    bool drawerOpen = false;
    float drawerSlide = 0.0f;

    // Reloads the current bank's user names and re-selects the current preset.
    void refresh() { repaint(); }
    // Cancels the name dialog, closes the drawer, resets its slide.
    void closeDrawerFromOutside();

    // Closed, only the name row takes clicks; the drawer's room below lets
    // them through to the visualiser.
    static constexpr int nameRowHeight = 34;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
};

// CHOP mode's voice module.
class ChopVoiceModule : public MoodStandInWidget
{
public:
    ChopVoiceModule() : MoodStandInWidget ("CHOP VOICE", kMoodStartAccent) {}
};
}
