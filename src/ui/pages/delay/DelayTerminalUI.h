#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/look/Palette.h"
#include "ui/look/ZidaPopupLookAndFeel.h"
#include "ui/pages/StandInPanel.h"

#include <array>
#include <functional>

namespace lm
{
// What the editor's tick tells the DELAY page about its recorded gestures;
// the page's paint reads it.
struct DelayGestureView
{
    bool gestureRecording = false;
    float gestureRecordProgress = 0.0f;                 // 0..1
    bool gestureHasData = false;
    bool gesturePlaying = false;
    std::array<bool, 8> gestureLaneHasData {};          // lanes 0..7
    bool gestureLaneGroupHasData = false;               // any of lanes 27..30
};

// The DELAY page as the frame sees it, until the page itself is built.
class DelayTerminalUI : public StandInPanel, public DelayGestureView
{
public:
    DelayTerminalUI() : StandInPanel ("DELAY", Zida::engDelay)
    {
        popupLookAndFeel.accentColour = Zida::engDelay;
        setWantsKeyboardFocus (true);
    }

    // Closes the page's preset drawer and any open dialog of it at once.
    void closeDrawerFromOutside()
    {
        drawerOpen = false;
        drawerSlide = 0.0f;
    }

    static constexpr const char* idleHintText = "LARK MOOR DELAY ENGINE // Hover over any control for info.";

    // The page's parameters in lookup order (null when absent): delayTime,
    // feedback, mix, saturation, ducking, delayMode, syncMode, noteDivision,
    // pingPong, driftMode, driftRange, driftRate, driftGravity, driftPilot, driftStep1.
    std::array<juce::RangedAudioParameter*, 15> parameters {};
    const std::atomic<float>* duckGain = nullptr;       // read by the DUCKING display
    const std::atomic<float>* bendDisplay = nullptr;    // read by the PITCH BEND display

    ZidaPopupLookAndFeel popupLookAndFeel;
    juce::String hintText { idleHintText };

    // The six stages in their processing order, and whether the page has
    // already placed its stage blocks there (cleared: place them at once
    // instead of sliding).
    std::array<int, 6> chainOrder { 0, 1, 2, 3, 4, 5 };
    bool chainLayoutDone = false;

    // The preset drawer's state as far as closing it from outside touches it.
    bool drawerOpen = false;
    float drawerSlide = 0.0f;

    // Actions the page cannot perform by itself.
    std::function<void()> onDelayRandom, onDelayReset, onDelayGestureStop, onDelayGestureOverdub, onDelayGestureClear;
    std::function<void (bool)> onDelayGesturePlayToggle;
    std::function<void()> delayPresetPrev, delayPresetNext;
    std::function<juce::StringArray()> delayPresetFactoryNames, delayPresetUserNames;
    std::function<int()> delayPresetCurrentIndex;
    std::function<void (int)> delayPresetLoadFactory;
    std::function<juce::String()> delayPresetCurrentName, delayPresetCategoryLabel;
    std::function<void (const juce::String&)> delayPresetSaveUser, delayPresetLoadUser, delayPresetDeleteUser;
    std::function<bool (const juce::String&)> delayPresetUserExists;
    std::function<void (const juce::String&, const juce::String&)> delayPresetRenameUser;
};
}
