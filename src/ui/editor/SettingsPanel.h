#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/CachedLayer.h"

#include <array>

namespace lm
{
// The settings card over the editor: the four interface sizes, DOWNLOADS,
// EMAIL SUPPORT, the version and, when one was found, the update button. It
// records where it drew its controls; a click is read against those places.
class SettingsPanel
{
public:
    static constexpr std::array<float, 4> scales { 0.75f, 1.0f, 1.25f, 1.5f };

    // What a click asks for.
    enum class Action { none, close, setScale, openUpdate, openDownloads, copySupport };
    struct Click
    {
        Action action = Action::none;
        int scaleIndex = -1;
    };

    // Paints the panel over a width x height editor; `mouse` picks the hovered control.
    void paint (juce::Graphics& g, int width, int height, juce::Point<int> mouse, float editorScale,
                bool updateAvailable, const juce::String& updateVersion);

    // The control under a click (after a paint), swallowing clicks on the card.
    Click clickAt (juce::Point<float> p) const;

    juce::Rectangle<float> panelRect, closeRect, updateButtonRect, downloadButtonRect, supportButtonRect;
    std::array<juce::Rectangle<float>, 4> scaleButtonRects {};

    // The still layers are kept while the panel shows; the editor lets them go when it closes.
    void releaseImages();
    std::size_t imageBytes() const noexcept;
    const CachedLayer& getLayer() const noexcept { return layer; }

private:
    CachedLayer layer;
};
}
