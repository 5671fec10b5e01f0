#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/ZidaPopupLookAndFeel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace lm
{
// The whole-plugin preset bar of the home screen, as the frame sees it until
// the preset library's editor side is built: the preset name with its
// modified mark between two arrows, and five engine lamps.
class PresetBar : public juce::Component, public juce::SettableTooltipClient
{
public:
    PresetBar() = default;

    // Asks the editor's modal: title, body, button labels, and what to do with the chosen index.
    std::function<void (const juce::String&, const juce::String&, const juce::StringArray&, std::function<void (int)>)> onShowModal;
    std::function<void()> onOpenBrowser;     // a click on the name
    std::function<void()> onPresetChanged;   // after the arrows loaded a preset
    // Asks for a name: title, prefilled text, and what to do with the answer.
    std::function<void (const juce::String&, const juce::String&, std::function<void (const juce::String&)>)> onAskName;

    // The normalised values (0..1) of every ranged parameter, in the
    // processor's parameter order; the editor gives the bar this source.
    std::function<std::vector<float>()> parameterValues;

    std::uint64_t baselineHash = 0;
    bool modifiedMark = false;
    ZidaPopupLookAndFeel popupLookAndFeel;   // accent stays the DELAY colour

    // Shown state (the library fills these once it exists).
    juce::String presetName { "Default" };
    std::array<bool, 5> engineOn { true, true, true, true, true };   // lamps, DELAY .. MOOD

    // The hash that tells whether the current settings still match the preset
    // they came from: one XOR and one multiply per parameter.
    static std::uint64_t baselineHashOf (const std::vector<float>& normalisedValues) noexcept;

    // Takes the current settings as the unmodified baseline.
    void captureBaseline();

    // The name box and the two arrows, in the bar's own coordinates.
    juce::Rectangle<float> nameArea() const;
    juce::Rectangle<float> arrowArea (int direction) const;   // -1 previous, +1 next

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
};
}
