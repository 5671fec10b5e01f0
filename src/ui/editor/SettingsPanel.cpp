/*
 * Draws the settings card centred over the editor and turns clicks into actions. paint() lays
 * everything out from the card's corner, draws the still parts through a cached layer and the
 * buttons live, and stores each control's rectangle; clickAt() reads those rectangles, so it
 * answers for the last painted layout. Hover and click share the same contains() test, which keeps
 * the highlighted control and the clicked one in step.
 */
#include "ui/editor/SettingsPanel.h"
#include "ui/draw/GlassCard.h"
#include "ui/look/CachedLayer.h"
#include "ui/editor/MakerLinks.h"
#include "ui/look/Fonts.h"

namespace lm
{
namespace
{
    const juce::Colour kAccent (0xff7fc0f0), kUpdateAccent (0xff3fe0a0), kInk (0xffede7f2), kMuted (0xff6e6280);

    juce::Font raw (float size, bool bold, float kerning = 0.0f)
    {
        auto font = interRaw (size, bold);
        font.setExtraKerningFactor (kerning);
        return font;
    }

    // The right and bottom edges are outside, so an empty rectangle contains no point. Controls
    // that have not been drawn can therefore never be hit.
    bool contains (juce::Rectangle<float> r, juce::Point<float> p)
    {
        return p.x >= r.getX() && p.x < r.getRight() && p.y >= r.getY() && p.y < r.getBottom();
    }

    void drawSectionHeader (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text)
    {
        g.setColour (kMuted);
        g.setFont (raw (15.0f, true, 0.18f));
        g.drawText (text.toUpperCase(), area, juce::Justification::centredLeft, false);
    }

    void drawPanelButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label, bool selected,
                          juce::Colour accent, juce::Point<int> mouse)
    {
        const bool hovered = contains (area, mouse.toFloat());
        // Selected wins over hovered. The uint8 type matters: it picks the withAlpha overload that
        // takes 0 to 255 rather than the 0 to 1 float one, so 0x42 is 66/255, about 26% opacity.
        const juce::uint8 fill = selected ? 0x42 : hovered ? 0x29 : 0x12;
        const juce::uint8 line = selected ? 0xff : hovered ? 0xbf : 0x61;
        g.setColour (accent.withAlpha (fill));
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (accent.withAlpha (line));
        g.drawRoundedRectangle (area, 3.0f, 1.0f);
        g.setColour (selected || hovered ? juce::Colours::white : accent.withAlpha ((juce::uint8) 0xd9));
        g.setFont (raw (15.0f, true, 0.12f));
        g.drawText (label, area, juce::Justification::centred, false);
    }

    // The maker's mark and wordmark: four solid letters, four outlined.
    void drawWordmark (juce::Graphics& g, float x, float baseline)
    {
        static const char* letters[] = { "B", "R", "I", "N", "W", "A", "L", "D" };
        // Extra space after each letter as a fraction of the 15-unit font size: 0.15 after the
        // first, growing to 3.6 after the seventh, and none after the last.
        static const float track[] = { 0.01f, 0.04f, 0.07f, 0.11f, 0.15f, 0.19f, 0.24f, 0.0f };
        for (int i = 0; i < 8; ++i)
        {
            const auto font = raw (15.0f, i < 4);
            if (i < 4)
            {
                g.setFont (font);
                g.drawSingleLineText (letters[i], juce::roundToInt (x), juce::roundToInt (baseline));
            }
            else
            {
                // Text drawing only fills glyphs, so an outlined letter is first turned into a
                // path and then stroked.
                juce::GlyphArrangement glyphs;
                glyphs.addLineOfText (font, letters[i], x, baseline);
                juce::Path outline;
                glyphs.createPath (outline);
                g.strokePath (outline, juce::PathStrokeType (0.825f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            }
            // The advance is measured in the font the letter was drawn in, because bold and
            // regular widths differ.
            x += font.getStringWidthFloat (letters[i]) + 15.0f * track[i];
        }
    }
}

void SettingsPanel::paint (juce::Graphics& g, int width, int height, juce::Point<int> mouse, float editorScale,
                           bool updateAvailable, const juce::String& updateVersion)
{
    const float W = (float) width, H = (float) height;
    // Half of the 680 x 520 card is taken off the editor's centre. The content starts 38 in from
    // the card's left, which leaves 680 - 2 * 38 = 604, the width used by the text rows and the
    // rule. In an editor 1000 wide, px is 160 and ax is 198.
    const float px = W / 2 - 340, py = H / 2 - 260, ax = px + 38;
    panelRect = { px, py, 680, 520 };

    // The dimmed backdrop, the card with its glow and every still text: one
    // cached layer while the panel shows; the controls are drawn live over it.
    layer.draw (g, { 0, 0, width, height }, 0, [&] (juce::Graphics& lg)
    {
        // Nothing in this lambda may depend on the mouse, the current scale or the update state,
        // as a kept image would not follow them. The gradient is radial, its radius reaching from
        // the centre to a corner.
        lg.setGradientFill (juce::ColourGradient (juce::Colour (0xf70b1626), W / 2, H / 2, juce::Colour (0xfb03050c), 0, H, true));
        lg.fillRect (0.0f, 0.0f, W, H);
        drawGlassCard (lg, panelRect, kAccent);

        lg.setColour (kInk);
        lg.fillEllipse (ax + 2.34f - 2.08f, py + 43 - 2.08f, 4.16f, 4.16f);
        // Each pair is a centre offset from ax and a diameter; the first ring runs from 8.58 -
        // 1.82 = 6.76 to 10.4.
        const std::pair<float, float> rings[] = { { 8.58f, 3.64f }, { 15.86f, 3.12f }, { 24.44f, 2.6f } };
        for (const auto& [dx, d] : rings)
            lg.drawEllipse (ax + dx - d / 2, py + 43 - d / 2, d, d, 0.9f);
        drawWordmark (lg, ax + 39.6f, py + 48);

        lg.setColour (kInk);
        lg.setFont (raw (42.0f, true));
        lg.drawText ("Settings", juce::Rectangle<float> (ax, py + 62, 604, 42), juce::Justification::centredLeft, false);
        lg.setColour (juce::Colour (0x4c7fc0f0));
        lg.fillRect (ax, py + 118, 604.0f, 1.0f);

        drawSectionHeader (lg, { ax, py + 227, 604, 14 }, "Interface size");
        lg.setColour (kMuted);
        lg.setFont (raw (17.0f, false));
        lg.drawText ("You can also drag any corner of the window.", juce::Rectangle<float> (ax, py + 297, 604, 22),
                     juce::Justification::centredLeft, false);
        drawSectionHeader (lg, { ax, py + 339, 604, 14 }, "Help");

        lg.setColour (kMuted);
        lg.setFont (raw (15.0f, true, 0.16f));
        lg.drawText (juce::String ("LARK MOOR  v") + maker::version + juce::String::fromUTF8 ("   \xc2\xb7   ") + maker::webDomain,
                     juce::Rectangle<float> (ax, py + 476, 604, 18), juce::Justification::centredLeft, false);
    });

    closeRect = { px + 634, py + 22, 24, 24 };
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (contains (closeRect, mouse.toFloat()) ? 0xf2 : 0x73)));
    const auto c = closeRect;
    g.drawLine (c.getX() + 8, c.getY() + 8, c.getX() + 16, c.getY() + 16, 1.5f);
    g.drawLine (c.getX() + 16, c.getY() + 8, c.getX() + 8, c.getY() + 16, 1.5f);

    static const char* labels[] = { "75%", "100%", "125%", "150%" };
    for (int i = 0; i < 4; ++i)
    {
        // A step of 104 with a width of 94 leaves gaps of 10 that belong to no button. The labels
        // must stay in the order of scales, since the same index serves both.
        scaleButtonRects[(size_t) i] = { ax + 104.0f * (float) i, py + 249, 94, 38 };
        // The tolerance absorbs float rounding; a window dragged to a scale of 1.1 matches no
        // preset, so no button is lit.
        drawPanelButton (g, scaleButtonRects[(size_t) i], labels[i], std::abs (editorScale - scales[(size_t) i]) < 0.01f, kAccent, mouse);
    }
    downloadButtonRect = { ax, py + 362, 192, 36 };
    supportButtonRect = { ax + 202, py + 362, 192, 36 };
    drawPanelButton (g, downloadButtonRect, "DOWNLOADS", false, kAccent, mouse);
    drawPanelButton (g, supportButtonRect, "EMAIL SUPPORT", false, kAccent, mouse);

    // Emptied on each paint, so that a button shown earlier leaves no clickable area once the
    // update is no longer offered.
    updateButtonRect = {};
    if (updateAvailable)
    {
        const auto label = "UPDATE AVAILABLE  v" + updateVersion;
        // Measured with wider kerning (0.16) than drawPanelButton uses (0.12), so the label fits
        // with room to spare. The width grows leftwards from the content's right edge.
        const float bw = std::ceil (raw (15.0f, true, 0.16f).getStringWidthFloat (label)) + 26.0f;
        updateButtonRect = { ax + 604 - bw, py + 471, bw, 26 };
        drawPanelButton (g, updateButtonRect, label, false, kUpdateAccent, mouse);
    }
}

void SettingsPanel::releaseImages()
{
    layer.release();
}

std::size_t SettingsPanel::imageBytes() const noexcept
{
    return layer.bytes();
}

// Tests run from the controls to the card to the backdrop. The controls lie inside panelRect, so
// testing the card first would swallow their clicks. Only setScale carries an index, which points
// into scales; the others give -1.
SettingsPanel::Click SettingsPanel::clickAt (juce::Point<float> p) const
{
    if (contains (closeRect, p))
        return { Action::close, -1 };
    for (int i = 0; i < 4; ++i)
        if (contains (scaleButtonRects[(size_t) i], p))
            return { Action::setScale, i };
    if (updateButtonRect.getWidth() > 0 && updateButtonRect.getHeight() > 0 && contains (updateButtonRect, p))
        return { Action::openUpdate, -1 };
    if (contains (downloadButtonRect, p))
        return { Action::openDownloads, -1 };
    if (contains (supportButtonRect, p))
        return { Action::copySupport, -1 };
    if (contains (panelRect, p))
        return { Action::none, -1 };
    // Outside the card a click closes the panel. Before the first paint every rectangle is empty,
    // so any click ends here.
    return { Action::close, -1 };
}
}
