#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/editor/ProcessorBinding.h"
#include "ui/look/LookState.h"
#include "ui/look/TerminalPopupLookAndFeel.h"
#include "ui/look/UiClock.h"
#include "ui/look/ZidaLookAndFeel.h"

class LarkmoorAudioProcessor;

// The plug-in's editor window.
class LarkmoorAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public lm::HologramTimeSource,
                                     public lm::LookStateSource,
                                     private juce::Timer
{
public:
    explicit LarkmoorAudioProcessorEditor (LarkmoorAudioProcessor&);
    ~LarkmoorAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

    // The 33 ms tick: mirrors the whole-plugin bypass into this editor's look
    // state and knob look, and keeps windowInactive / inactiveSince up to date.
    void timerCallback() override;

    // The hologram drawing freezes while the window is inactive.
    bool isHologramFrozen() const override { return windowInactive; }
    double hologramFrozenAt() const override { return inactiveSince; }

    // This editor's own look state, which its widgets find by walking up to it.
    const lm::LookState& getLookState() const noexcept override { return look; }

    // Sets the MOOD tint of this editor's widgets and knob look.
    void setMoodTint (juce::Colour tint) noexcept;

    // The pages' way to the processor: their parameters and the change writer.
    lm::ProcessorBinding& getBinding() noexcept { return binding; }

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
    lm::LookState look;
    lm::ProcessorBinding binding { processor };

    // Declared before every child component, so they outlive them.
    TerminalPopupLookAndFeel terminalLookAndFeel { true };
    ZidaLookAndFeel zidaLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LarkmoorAudioProcessorEditor)
};
