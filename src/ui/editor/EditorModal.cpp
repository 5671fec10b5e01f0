/*
 * Shows a modal dialog drawn inside the editor's own canvas rather than as a separate window.
 * open() stores the contents; each paint() then works out the card and button sizes from them,
 * draws the card from a cached layer and the buttons live, and records the button rectangles.
 * buttonAt() answers from those rectangles, so it knows only what was last painted. close() gives
 * the callback back without running it.
 */
#include "ui/editor/EditorModal.h"
#include "ui/draw/GlassCard.h"
#include "ui/look/CachedLayer.h"
#include "ui/look/Fonts.h"

namespace lm
{
namespace
{
    juce::Font kerned (float size, bool bold, float kerning)
    {
        auto font = inter (size, bold);
        font.setExtraKerningFactor (kerning);
        return font;
    }

}

void EditorModal::open (const juce::String& brand, juce::Colour colour, const juce::String& newTitle,
                        const juce::String& newBody, const juce::StringArray& labels, std::function<void (int)> onResult)
{
    brandLine = brand;
    accent = colour;
    title = newTitle;
    body = newBody;
    buttons = labels;
    callback = std::move (onResult);
    isOpen = true;
}

std::function<void (int)> EditorModal::close()
{
    auto result = std::move (callback);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    callback = nullptr;
    isOpen = false;
    cardLayer.release();
    return result;
}

int EditorModal::buttonAt (juce::Point<int> p) const
{
    for (int i = 0; i < buttonRects.size(); ++i)
        if (buttonRects.getReference (i).contains (p))
            return i;
    return -1;
}

void EditorModal::paint (juce::Graphics& g, int width, int height, juce::Point<int> mouse)
{
    const float W = (float) width, H = (float) height;
    g.setColour (juce::Colour (0xeb05030a));
    g.fillRect (0.0f, 0.0f, W, H);

    const auto buttonFont = kerned (11.0f, true, 0.06f);
    int bw = 104;
    for (const auto& label : buttons)
        bw = juce::jmax (bw, (int) std::ceil (buttonFont.getStringWidthFloat (label.toUpperCase())) + 30);
    // Counts at least one button: with no labels, the row stays positive and a single blank button
    // is drawn, as StringArray gives an empty string for an index out of range.
    const int n = juce::jmax (1, buttons.size());
    const int step = bw + 10;
    // The gap after the last button is taken off: two buttons 104 wide give 2 * 114 - 10 = 218.
    const int row = step * n - 10;

    // At least 430 wide, more for a long row: four buttons of 104 make a row of 446 and a card of
    // 508. A narrow window caps it at W - 60.
    const float cw = juce::jmin (W - 60.0f, (float) juce::jmax (430, row + 62));
    // The extra 22 is what the brand line adds to y further down; change both together.
    const float ch = 196.0f + (brandLine.isNotEmpty() ? 22.0f : 0.0f);
    const float cx = (W - cw) / 2.0f, cy = (H - ch) / 2.0f;

    // The card and its texts are still while the dialog shows: cached, keyed by what they show.
    const auto key = (std::uint64_t) juce::DefaultHashFunctions::generateHash (
        brandLine + "\x1f" + title + "\x1f" + body + "\x1f" + buttons.joinIntoString ("\x1f") + "\x1f"
            + accent.toString() + "\x1f" + juce::String (width) + "x" + juce::String (height), 0x7fffffff);
    const auto cardArea = juce::Rectangle<float> (cx, cy, cw, ch).expanded (26.0f).getSmallestIntegerContainer();
    cardLayer.draw (g, cardArea, key, [&] (juce::Graphics& lg)
    {
        // The layer's origin is the card area's corner, so this shift lets the code below use
        // editor coordinates.
        lg.addTransform (juce::AffineTransform::translation ((float) -cardArea.getX(), (float) -cardArea.getY()));
        drawGlassCard (lg, { cx, cy, cw, ch }, accent);

        float y = cy + 20.0f;
        if (brandLine.isNotEmpty())
        {
            const auto pieces = juce::StringArray::fromTokens (brandLine, "|", "");
            const auto left = pieces[0].trim().toUpperCase();
            const auto right = pieces.size() > 1 ? pieces[1].trim().toUpperCase() : juce::String();
            const auto font = kerned (10.0f, true, 0.26f);
            lg.setFont (font);
            const float wl = font.getStringWidthFloat (left), wr = font.getStringWidthFloat (right);
            // The 34 is a gap of 9, the 16 wide rule and another gap of 9, so both texts and the
            // rule are centred as one: widths 60 and 40 start 67 left of the centre.
            const float x0 = cx + cw / 2.0f - (wl + wr + 34.0f) / 2.0f;
            lg.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xf0));
            lg.drawText (left, juce::Rectangle<float> (x0, y, wl + 2, 12), juce::Justification::centredLeft, false);
            lg.setColour (accent.withAlpha ((juce::uint8) (0x8c)));
            lg.fillRect (x0 + wl + 9, y + 6, 16.0f, 1.0f);
            lg.setColour (accent.withAlpha ((juce::uint8) (0xf2)));
            lg.drawText (right, juce::Rectangle<float> (x0 + wl + 34, y, wr + 2, 12), juce::Justification::centredLeft, false);
            y += 22.0f;
        }

        lg.setColour (juce::Colour (0xfff6f0fa));
        lg.setFont (kerned (16.0f, true, 0.06f));
        lg.drawText (title.toUpperCase(), juce::Rectangle<float> (cx, y + 4, cw, 20), juce::Justification::centred, false);

        lg.setColour (juce::Colour (0xffc6bcd1));
        lg.setFont (inter (12.8f, false));
        // Up to three lines; the minimum scale of 1 keeps the letters from being squeezed to fit.
        lg.drawFittedText (body, juce::roundToInt (cx + 24), juce::roundToInt (y + 32), juce::roundToInt (juce::jmax (0.0f, cw - 48)), 52,
                           juce::Justification::centredTop, 3, 1.0f);
    });

    buttonRects.clearQuick();
    // The 32 high buttons end 24 above the card's bottom edge.
    const int by = (int) (cy + ch) - 56;
    const int bx0 = (int) (cx + cw / 2) - row / 2;
    g.setFont (buttonFont);
    for (int i = 0; i < n; ++i)
    {
        const juce::Rectangle<int> r (bx0 + i * step, by, bw, 32);
        buttonRects.add (r);
        const bool hovered = r.contains (mouse);
        const auto rf = r.toFloat();
        if (i == 0)
        {
            g.setColour (accent.withAlpha ((juce::uint8) (hovered ? 0x57 : 0x33)));
            g.fillRoundedRectangle (rf, 6.0f);
            g.setColour (accent.withAlpha ((juce::uint8) (hovered ? 0xff : 0xcc)));
            g.drawRoundedRectangle (rf, 6.0f, 1.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xf7));
        }
        else
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (hovered ? 0x21 : 0x0d)));
            g.fillRoundedRectangle (rf, 6.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (hovered ? 0x6b : 0x33)));
            g.drawRoundedRectangle (rf, 6.0f, 1.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (hovered ? 0xf7 : 0xb8)));
        }
        g.drawText (buttons[i].toUpperCase(), r, juce::Justification::centred, false);
    }
}
}
