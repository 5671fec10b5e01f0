#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace lm::harm
{
// The slider column's value texts ("0%" to "100%"), drawn as Graphics::drawText
// draws them: the same arrangement of the glyphs, laid out once per row and
// value and kept here. While gesture lanes play the values change on every
// tick; laid out by drawText, each new text would also take a place in the
// framework's shared cache of arrangements and push out texts the page (and
// the editor) draws on every tick.
class ValueTexts
{
public:
    static constexpr int kRows = 8, kValues = 101;

    // Draws `value` (0 to 100) and "%" in the Graphics' font, as
    // g.drawText (text, area, justification, false) would.
    void draw (juce::Graphics& g, int row, int value, juce::Rectangle<float> area, juce::Justification justification)
    {
        jassert (row >= 0 && row < kRows && value >= 0 && value < kValues);
        if (! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
            return;
        auto& r = rows[(size_t) row];
        const auto& font = g.getCurrentFont();
        if (! (r.font == font) || r.area != area || r.justification.getFlags() != justification.getFlags())
        {
            for (auto& a : r.laidOut)
                a.reset();
            r.font = font;
            r.area = area;
            r.justification = justification;
        }
        auto& arrangement = r.laidOut[(size_t) value];
        if (! arrangement)
        {
            arrangement.emplace();
            arrangement->addCurtailedLineOfText (font, juce::String (value) + "%", 0.0f, 0.0f, area.getWidth(), false);
            arrangement->justifyGlyphs (0, arrangement->getNumGlyphs(), area.getX(), area.getY(), area.getWidth(),
                                        area.getHeight(), justification);
        }
        arrangement->draw (g, {});
    }

private:
    struct Row
    {
        juce::Font font;
        juce::Rectangle<float> area;
        juce::Justification justification { 0 };
        std::array<std::optional<juce::GlyphArrangement>, kValues> laidOut;
    };
    std::array<Row, kRows> rows;
};
}
