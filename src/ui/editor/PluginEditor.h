#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/look/TerminalPopupLookAndFeel.h"
#include "ui/look/UiClock.h"
#include "ui/look/ZidaLookAndFeel.h"

class LarkmoorAudioProcessor;

// The plug-in's editor window.
class LarkmoorAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public lm::HologramTimeSource,
                                     private juce::Timer
{
public:
    explicit LarkmoorAudioProcessorEditor (LarkmoorAudioProcessor&);
    ~LarkmoorAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

    // The 33 ms tick: mirrors the whole-plugin bypass into the palette and the
    // knob look, and keeps windowInactive / inactiveSince up to date.
    void timerCallback() override;

    // The hologram drawing freezes while the window is inactive.
    bool isHologramFrozen() const override { return windowInactive; }
    double hologramFrozenAt() const override { return inactiveSince; }

    ZidaLookAndFeel& getZidaLookAndFeel() noexcept { return zidaLookAndFeel; }
    TerminalPopupLookAndFeel& getTerminalLookAndFeel() noexcept { return terminalLookAndFeel; }

    static constexpr int baseWidth = 900;
    static constexpr int baseHeight = 750;
    static constexpr int tickMs = 33;

    bool windowInactive = false;   // the window exists and is not the focused one
    double inactiveSince = 0.0;    // seconds (millisecond counter / 1000) when it became inactive

private:
    LarkmoorAudioProcessor& processor;
    std::atomic<float>* bypassParameter = nullptr;

    // Declared before every child component, so they outlive them.
    TerminalPopupLookAndFeel terminalLookAndFeel { true };
    ZidaLookAndFeel zidaLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LarkmoorAudioProcessorEditor)
};
