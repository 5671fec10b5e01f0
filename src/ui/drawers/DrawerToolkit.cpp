/*
 * Paints the glass preset dialog and two small glyphs, and builds and answers the preset row menu.
 * The dialog is painted back to front at a fixed 320 by 172 from the area's top left corner, with
 * its button places taken from glassDialogRects and returned to the caller. The row menu goes from
 * buildEnginePresetRowMenu through lm::showMenu to runEnginePresetRowMenuResult, which toggles a
 * favourite itself but leaves renaming and deleting to the callbacks.
 */
#include "ui/drawers/DrawerToolkit.h"
#include "presets/engine/EnginePrefs.h"
#include "ui/look/Fonts.h"
#include "ui/look/GlassPopupLookAndFeel.h"
#include "ui/look/MenuPresenter.h"
#include "ui/look/UiClock.h"

#include <cmath>

using lm::texFont;

namespace
{
const juce::Colour kOverwriteRed { 0xffff6a6a };

// Replaces the colour's alpha rather than multiplying it. The limit comes before the narrowing
// cast, so 300 gives 255 and does not wrap to 44.
juce::Colour withAlphaByte (juce::Colour c, int alpha)
{
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, alpha));
}

// The colour's own alpha multiplied by `factor`, rounded, at most 255.
juce::Colour scaledAlpha (juce::Colour c, float factor)
{
    // An opaque colour at 0.95 gives 242.25, so 242.
    return withAlphaByte (c, (int) std::lround ((float) c.getAlpha() * factor));
}

juce::Font withKerning (juce::Font f, float kerning)
{
    f.setExtraKerningFactor (kerning);
    return f;
}

void fillRounded (juce::Graphics& g, float x, float y, float w, float h, float r)
{
    g.fillRoundedRectangle (x, y, w, h, r);
}

// The colour `c` matters to the primary button alone; the other is drawn in faint white. Each
// branch leaves its label colour set for the text drawn at the end.
void drawDialogButton (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& label, bool primary,
                       juce::Colour c)
{
    const auto bx = (float) r.getX(), by = (float) r.getY(), bw = (float) r.getWidth(), bh = (float) r.getHeight();
    if (primary)
    {
        // Four nested shapes at about 5% each build up a glow of roughly 19% next to the button,
        // fading outwards in steps. Each radius is the button's 6 plus the spread, which keeps the
        // corners parallel. The glow reaches 8 pixels beyond the button.
        g.setColour (withAlphaByte (c, 0x0d));
        fillRounded (g, bx - 8, by - 8, bw + 16, bh + 16, 14);
        fillRounded (g, bx - 6, by - 6, bw + 12, bh + 12, 12);
        fillRounded (g, bx - 4, by - 4, bw + 8, bh + 8, 10);
        fillRounded (g, bx - 2, by - 2, bw + 4, bh + 4, 8);
        g.setColour (withAlphaByte (c, 0x21));
        fillRounded (g, bx, by, bw, bh, 6);
        g.setColour (withAlphaByte (c, 0xc7));
        // The half pixel inset puts the one pixel line on pixel centres, so it stays sharp and
        // inside the button.
        g.drawRoundedRectangle (bx + 0.5f, by + 0.5f, bw - 1, bh - 1, 6, 1.0f);
        g.setColour (lm::towardWhite (c, 20, 31));
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x26));
        g.drawRoundedRectangle (bx + 0.5f, by + 0.5f, bw - 1, bh - 1, 6, 1.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    }
    g.setFont (texFont (11.0f, false));
    g.drawText (label, r, juce::Justification::centred, true);
}
}

namespace lm
{
juce::Colour glassDialogStateColour (juce::Colour accent, bool overwrite) noexcept
{
    return overwrite ? kOverwriteRed : accent;
}

// Only the area's top left corner counts; its size is ignored. When overwriting, nameBox stays
// empty, as there is no name to type. The confirm button ends at x + 302, level with the right
// edge of the name field's frame.
GlassDialogRects glassDialogRects (juce::Rectangle<int> area, bool overwrite) noexcept
{
    const int x = area.getX(), y = area.getY();
    GlassDialogRects r;
    if (! overwrite)
        r.nameBox = { x + 42, y + 64, 254, 34 };
    r.cancel = { x + 110, y + 128, 90, 30 };
    r.confirm = { x + 212, y + 128, 90, 30 };
    return r;
}

// num / den is the share of the distance to white that is kept, so a smaller fraction gives a
// lighter colour: 106 at 20/31 keeps 96 of its 149 and becomes 159. It needs a den above zero and
// a num from 0 to den to stay in range; alpha is unchanged.
juce::Colour towardWhite (juce::Colour c, int num, int den) noexcept
{
    auto lift = [num, den] (juce::uint8 v) { return (juce::uint8) (255 - (255 - (int) v) * num / den); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

juce::String glassDialogTitle (const juce::String& engineLabel, const juce::String& modeLabel)
{
    return ">" + engineLabel.toUpperCase() + " // " + modeLabel.toUpperCase();
}

juce::PopupMenu buildEnginePresetRowMenu (const char* tag, const juce::String& name, bool isUser)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lmGlassLnF());
    menu.addSectionHeader (name);
    // The wording reflects the favourite state when the menu is built; the toggle itself happens
    // once a result comes back.
    menu.addItem (rowMenuFavourite, lmIsEngineFav (tag, name) ? "Remove from Favorites" : "Add to Favorites");
    if (isUser)
    {
        menu.addSeparator();
        menu.addItem (rowMenuRename, "Rename...");
        menu.addItem (rowMenuDelete, "Delete");
    }
    return menu;
}

// A dismissed menu gives 0, which matches no item and does nothing. Any of the callbacks may be
// empty.
void runEnginePresetRowMenuResult (int result, const juce::String& tag, const juce::String& name,
                                   const std::function<void()>& onChanged, const std::function<void()>& onRename,
                                   const std::function<void()>& onDelete)
{
    switch (result)
    {
        case rowMenuFavourite:
            // The toggle comes first, so an onChanged that reads the favourites again sees the new
            // state.
            lmToggleEngineFav (tag.toRawUTF8(), name);
            if (onChanged) onChanged();
            break;
        case rowMenuRename:
            if (onRename) onRename();
            break;
        case rowMenuDelete:
            if (onDelete) onDelete();
            break;
        default:
            break;
    }
}
}

//==============================================================================
GlassDialogRects drawGlassPresetDialog (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent,
                                        const juce::String& engineLabel, const juce::String& modeLabel,
                                        const juce::String& confirmLabel, bool overwrite,
                                        const juce::String& existingName)
{
    const auto x = (float) area.getX(), y = (float) area.getY();
    const int ix = area.getX(), iy = area.getY();
    // S colours the glow, accent line and confirm button, T the title and caret. Both are the same
    // red when overwriting; otherwise T is the accent lightened.
    const auto S = lm::glassDialogStateColour (accent, overwrite);
    const auto T = overwrite ? kOverwriteRed : lm::towardWhite (accent, 20, 27);

    // 1-3: glow, shadow, body.
    g.setColour (withAlphaByte (S, 0x08));
    // Eight shapes at about 3% each, spreading from 24 pixels down to 3, add up to roughly 22% at
    // the dialog's edge. The glow lies outside `area`, so a clip tighter than 24 pixels around it
    // cuts it off.
    for (int d = 24; d >= 3; d -= 3)
        fillRounded (g, x - (float) d, y - (float) d, 320.0f + 2.0f * (float) d, 172.0f + 2.0f * (float) d, 12.0f + (float) d);
    // The body drawn next covers all but a sliver of this shadow at the right and bottom.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    fillRounded (g, x + 1.5f, y + 2.0f, 320, 172, 12);
    g.setColour (juce::Colour (0xfa0a0e16));
    fillRounded (g, x, y, 320, 172, 12);

    // 4-6: gloss, rim, accent line.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x14), x, y,
                                             juce::Colours::white.withAlpha ((juce::uint8) 0), x, y + 55.04f, false));
    // The gloss covers the top 32% of the height (172 * 0.32 = 55.04) and fades to nothing there,
    // so its lower edge does not show.
    fillRounded (g, x, y, 320, 55.04f, 12);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x29));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, 319, 171, 12, 1.0f);
    {
        juce::ColourGradient line (withAlphaByte (S, 0), x + 14, y, withAlphaByte (S, 0), x + 306, y + 1.5f, false);
        // The line is clear at both ends, in the state colour 18% in from each, and whitish in the
        // middle.
        line.addColour (0.18, withAlphaByte (S, 0xd9));
        line.addColour (0.5, juce::Colours::white.withAlpha ((juce::uint8) 0x8c));
        line.addColour (0.82, withAlphaByte (S, 0xd9));
        g.setGradientFill (line);
        fillRounded (g, x + 14, y, 292, 2, 1);
    }

    // 7-8: title with its faint halo, then the blinking block caret.
    const auto title = lm::glassDialogTitle (engineLabel, modeLabel);
    const auto titleFont = withKerning (texFont (13.5f, true), 0.06f);
    g.setFont (titleFont);
    const juce::Rectangle<int> titleBox (ix + 18, iy + 17, 284, 18);
    // A ring of eight shifts, each two steps from the centre. The title is drawn at about 7% at
    // each, then once sharply on top.
    static constexpr int offsets[8][2] = { { 2, 0 }, { 1, 1 }, { 0, 2 }, { -1, 1 }, { -2, 0 }, { -1, -1 }, { 0, -2 }, { 1, -1 } };
    g.setColour (withAlphaByte (T, 0x12));
    for (auto& o : offsets)
        g.drawText (title, titleBox.translated (o[0], o[1]), juce::Justification::centredLeft, true);
    g.setColour (T);
    g.drawText (title, titleBox, juce::Justification::centredLeft, true);

    // The caret is on for 530 ms and off for 530: at 1000 ms the quotient is 1 and it is hidden,
    // at 1100 it is 2 and it shows. It blinks only if the dialog is repainted in the meantime.
    if (((juce::int64) lm::uiMillis() / 530) % 2 == 0)
    {
        // Measured with the title's own font, kerning included, and rounded up; the caret then
        // starts 5 pixels after the text.
        const auto w = (int) std::ceil (titleFont.getStringWidthFloat (title));
        g.setColour (T);
        g.fillRect (ix + 23 + w, iy + 19, 8, 14);
    }

    // The buttons are painted from these same rectangles, so what the caller gets back matches the
    // picture.
    const auto rects = lm::glassDialogRects (area, overwrite);
    if (overwrite)
    {
        g.setFont (texFont (11.0f, false));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd1));
        g.drawText ("\"" + existingName + "\" already exists.", ix + 18, iy + 56, 284, 16,
                    juce::Justification::centredLeft, true);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x8c));
        g.drawText ("Overwrite it?", ix + 18, iy + 76, 284, 16, juce::Justification::centredLeft, true);
    }
    else
    {
        g.setFont (withKerning (texFont (9.5f, false), 0.06f));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x73));
        g.drawText ("PRESET NAME", ix + 18, iy + 48, 284, 12, juce::Justification::centredLeft, true);

        // The field is a dark well, an accent tint one pixel inside it, and an outline on top.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x61));
        fillRounded (g, x + 18, y + 64, 284, 34, 6);
        g.setColour (withAlphaByte (accent, 0x17));
        fillRounded (g, x + 19, y + 65, 282, 32, 5);
        g.setColour (withAlphaByte (accent, 0x80));
        g.drawRoundedRectangle (x + 18.5f, y + 64.5f, 283, 33, 6, 1.0f);

        g.setFont (texFont (12.5f, true));
        g.setColour (lm::towardWhite (accent, 5, 6));
        // The prompt's box ends at x + 41, just short of nameBox at x + 42. The name itself is not
        // painted here.
        g.drawText (">", ix + 27, iy + 64, 14, 34, juce::Justification::centredLeft, false);
    }

    drawDialogButton (g, rects.cancel, "CANCEL", false, S);
    drawDialogButton (g, rects.confirm, confirmLabel, true, S);
    return rects;
}

// The returned point is 8 pixels left of and above the centre, clear of the star's outer radius of
// 6.4.
juce::Point<int> lmDrawFavStar (juce::Graphics& g, int cx, int cy, juce::Colour colour, bool filled)
{
    juce::Path star;
    // Ten corners 36 degrees apart, alternating tip and notch. Angle 0 points straight up, so the
    // first tip is at (cx, cy - 6.4) and the first notch near (cx + 1.8, cy - 2.5).
    for (int i = 0; i < 10; ++i)
    {
        const float r = (i % 2 == 0) ? 6.4f : 3.1f;
        const float a = juce::MathConstants<float>::pi / 5.0f * (float) i;
        const juce::Point<float> p ((float) cx + r * std::sin (a), (float) cy - r * std::cos (a));
        if (i == 0)
            star.startNewSubPath (p);
        else
            star.lineTo (p);
    }
    star.closeSubPath();

    if (filled)
    {
        g.setColour (scaledAlpha (colour, 0.95f));
        g.fillPath (star);
    }
    else
    {
        g.setColour (scaledAlpha (colour, 0.3f));
        g.strokePath (star, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    return { cx - 8, cy - 8 };
}

// Placed by its right edge: with `right` at 100 the outline runs from 85.5 to 99.5. The outer
// edges lie on half pixels, which keeps the thin stroke crisp.
juce::Point<int> lmDrawFolderGlyph (juce::Graphics& g, int right, int top, juce::Colour colour)
{
    const float x0 = (float) right - 14.5f, t = (float) top;
    juce::Path folder;
    folder.startNewSubPath (x0, t + 13.5f);
    folder.lineTo (x0, t + 5.0f);
    folder.lineTo (x0 + 5.88f, t + 5.0f);
    // The slope up to the taller right part runs from 42% to 56% of the 14 pixel width.
    folder.lineTo (x0 + 7.84f, t + 2.5f);
    folder.lineTo (x0 + 14.0f, t + 2.5f);
    folder.lineTo (x0 + 14.0f, t + 13.5f);
    folder.closeSubPath();

    g.setColour (scaledAlpha (colour, 0.65f));
    g.strokePath (folder, juce::PathStrokeType (1.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    return { right - 18, top - 2 };
}

void lmShowEnginePresetRowMenu (const char* tag, const juce::String& name, bool isUser,
                                juce::Rectangle<int> rowScreenArea, std::function<void()> onChanged,
                                std::function<void()> onRename, std::function<void()> onDelete)
{
    // Without a name no menu opens and none of the callbacks runs.
    if (name.isEmpty())
        return;

    // The `tag` pointer is used directly only while the menu is built; the callback works from a
    // String copy, so the pointer need not outlive this call.
    auto menu = lm::buildEnginePresetRowMenu (tag, name, isUser);
    // The callback keeps its own copies: the row may be gone when the menu closes.
    lm::showMenu (menu, juce::PopupMenu::Options().withTargetScreenArea (rowScreenArea),
                  [tagText = juce::String (tag), name, onChanged = std::move (onChanged),
                   onRename = std::move (onRename), onDelete = std::move (onDelete)] (int result)
                  { lm::runEnginePresetRowMenuResult (result, tagText, name, onChanged, onRename, onDelete); });
}
