#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/ZidaPopupLookAndFeel.h"
#include "ui/presets/BrowserLogic.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class PresetManager;

namespace lm
{
// The whole-plugin preset bar of the home screen: the current preset's name,
// an amber dot while the sound differs from the state the preset was loaded or
// saved in, and two arrows under the name that step through the library. Any
// other click opens the browser. The bar keeps no preset data: the current
// preset and the index are the library's.
class PresetBar : public juce::Component, public juce::SettableTooltipClient
{
public:
    PresetBar() = default;

    // The library the arrows step through; without one the bar shows `presetName`.
    void setLibrary (PresetManager* manager) noexcept { library = manager; }

    // Asks the editor's modal: title, body, button labels, and what to do with the chosen index.
    std::function<void (const juce::String&, const juce::String&, const juce::StringArray&, std::function<void (int)>)> onShowModal;
    std::function<void()> onOpenBrowser;     // a click anywhere but the arrows
    std::function<void()> onPresetChanged;   // after the arrows loaded a preset
    // An arrow's preset could not be read: the name it tried.
    std::function<void (const juce::String&)> onLoadFailed;
    // Asks for a name: title, prefilled text, and what to do with the answer.
    std::function<void (const juce::String&, const juce::String&, std::function<void (const juce::String&)>)> onAskName;

    // The normalised values (0..1) of every ranged parameter, in the
    // processor's parameter order; the editor gives the bar this source.
    std::function<std::vector<float>()> parameterValues;
    // True while the editor's window is inactive: hover then stays as it is.
    std::function<bool()> isWindowInactive;

    std::uint64_t baselineHash = 0;
    bool modifiedMark = false;
    ZidaPopupLookAndFeel popupLookAndFeel;   // accent stays the DELAY colour

    // Shown when the bar has no library.
    juce::String presetName { "Default" };

    // The hash that tells whether the current settings still match the preset
    // they came from: one XOR and one multiply per parameter.
    static std::uint64_t baselineHashOf (const std::vector<float>& normalisedValues) noexcept;

    // Takes the current settings as the unmodified baseline.
    void captureBaseline();

    // Steps to the previous (-1) or next (+1) preset of the library.
    void step (int direction);

    // The name shown: the library's current preset.
    juce::String shownName() const;

    // Rectangles of the last paint (empty before the first).
    const presetui::BarLayout& lastLayout() const noexcept { return layout; }
    int hoveredPart() const noexcept { return hoverPart; }
    float brightness() const noexcept { return barBrightness; }

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    PresetManager* library = nullptr;
    presetui::BarLayout layout;
    int hoverPart = -1;
    std::array<float, 3> hoverGlow {};
    float barBrightness = 1.0f;
    int hashCountdown = 0;
};
}
