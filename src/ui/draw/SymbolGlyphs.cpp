/*
 * Splits a line of text into runs of ordinary characters and single path symbols, then measures or
 * paints the pieces from left to right. symbolTextWidth and drawSymbolText both walk the text
 * through forEachRun and move on by the same amounts, so the measured width is the drawn one.
 * Drawing measures the whole line first, because the starting x depends on the total, and then
 * carries x from piece to piece.
 */
#include "ui/draw/SymbolGlyphs.h"

namespace lm
{
namespace
{
// Each of these needs both its test in isPathSymbol and its case in symbolPath: with the test
// alone, a symbol would take up width and draw nothing.
constexpr juce::juce_wchar kLeft = 0x25c4, kRight = 0x25ba, kBullseye = 0x25c9, kStar = 0x2605;

// A symbol takes a square a little wider than the cap height, plus a small gap.
float symbolSize (const juce::Font& font) { return font.getAscent() * 0.78f; }
// With an ascent of 10 the symbol is 7.8 wide and its advance 9.75; drawing centres it in the
// advance, so half of the 1.95 gap falls on each side.
float symbolAdvance (const juce::Font& font) { return symbolSize (font) * 1.25f; }

// Calls fn (run, 0) for ordinary text and fn (empty, c) for a symbol, in reading order: "A►B"
// gives "A", then the symbol, then "B". Empty text gives no call.
template <typename Fn>
void forEachRun (const juce::String& text, Fn&& fn)
{
    juce::String run;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (isPathSymbol (c))
        {
            // The text gathered so far goes out before the symbol to keep the order; neighbouring
            // symbols have no empty run between them.
            if (run.isNotEmpty())
                fn (run, (juce::juce_wchar) 0);
            run.clear();
            fn (juce::String(), c);
        }
        else
        {
            run += juce::String::charToString (c);
        }
    }
    if (run.isNotEmpty())
        fn (run, (juce::juce_wchar) 0);
}
}

bool isPathSymbol (juce::juce_wchar c) noexcept
{
    return c == kLeft || c == kRight || c == kBullseye || c == kStar;
}

juce::Path symbolPath (juce::juce_wchar c, juce::Rectangle<float> box)
{
    juce::Path path;
    const auto centre = box.getCentre();
    // The smaller side sets the size, so in a box that is not square the symbol stays inside and
    // centred.
    const float half = juce::jmin (box.getWidth(), box.getHeight()) / 2.0f;

    switch (c)
    {
        case kLeft:
            path.addTriangle (centre.x - half, centre.y, centre.x + half, centre.y - half * 0.8f, centre.x + half, centre.y + half * 0.8f);
            break;
        case kRight:
            path.addTriangle (centre.x + half, centre.y, centre.x - half, centre.y - half * 0.8f, centre.x - half, centre.y + half * 0.8f);
            break;
        case kBullseye:
            path.addEllipse (centre.x - half, centre.y - half, 2.0f * half, 2.0f * half);
            path.addEllipse (centre.x - half * 0.78f, centre.y - half * 0.78f, 1.56f * half, 1.56f * half);
            path.addEllipse (centre.x - half * 0.48f, centre.y - half * 0.48f, 0.96f * half, 0.96f * half);
            // Even-odd filling makes the rings: filled from the full radius in to 0.78, clear to
            // 0.48, and filled again at the middle.
            path.setUsingNonZeroWinding (false);
            break;
        case kStar:
            path.addStar (centre, 5, half * 0.44f, half, 0.0f);
            break;
        default:
            break;
    }
    return path;
}

float symbolTextWidth (const juce::String& text, const juce::Font& font)
{
    float width = 0.0f;
    forEachRun (text, [&] (const juce::String& run, juce::juce_wchar symbol)
    {
        width += symbol != 0 ? symbolAdvance (font) : font.getStringWidthFloat (run);
    });
    return width;
}

void drawSymbolText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification, const juce::Font& font)
{
    // In an area 100 wide, a total of 40 starts 30 in when centred and 60 in when set right.
    const float total = symbolTextWidth (text, font);
    float x = area.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getCentreX() - total / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - total;

    const float lineHeight = font.getHeight();
    float top = area.getY();
    if (justification.testFlags (juce::Justification::verticallyCentred))
        top = area.getCentreY() - lineHeight / 2.0f;
    else if (justification.testFlags (juce::Justification::bottom))
        top = area.getBottom() - lineHeight;

    // Symbols sit on the middle of the capitals.
    const float symbolCentreY = top + font.getAscent() * 0.62f;

    g.setFont (font);
    forEachRun (text, [&] (const juce::String& run, juce::juce_wchar symbol)
    {
        if (symbol != 0)
        {
            const float size = symbolSize (font), advance = symbolAdvance (font);
            g.fillPath (symbolPath (symbol, juce::Rectangle<float> (size, size).withCentre ({ x + advance / 2.0f, symbolCentreY })));
            x += advance;
            return;
        }
        const float width = font.getStringWidthFloat (run);
        // The extra pixel gives the run slack against being cut at its own measured width; x moves
        // on by the width alone, so no gap is added.
        g.drawText (run, juce::Rectangle<float> (x, top, width + 1.0f, lineHeight), juce::Justification::centredLeft, false);
        x += width;
    });
}
}
