/*
 * Computes where everything in the drawer sits and draws it from that. layout() derives one
 * DrawerLayout from the origin, the opening animation, the scroll offset and the filtered entries,
 * and painting and clicks both read it. While the drawer moves, paint() draws it directly; once
 * fully open it shows a stored image, redrawn when pictureKey() changes. Whatever newly affects
 * the drawer's look while open must therefore go into that key. The dialog is painted over the
 * image each time, so its blinking caret never forces a redraw of the drawer.
 */
#include "ui/drawers/EnginePresetDrawer.h"
#include "presets/engine/EnginePrefs.h"
#include "ui/look/Fonts.h"
#include "ui/look/UiClock.h"

#include <array>
#include <cmath>

// The drawer's layout and painting. Sizes are the drawer's own units; the
// host page scales the whole component by its transform.

namespace lm
{
namespace
{
constexpr int kBoxHeight = 232;
constexpr int kRows = DrawerLayout::rowHeight;
constexpr int kList = DrawerLayout::listHeight;

int textWidth (const juce::Font& f, const juce::String& text)
{
    // Rounded up, so a box measured this way is not a fraction narrower than its text.
    return (int) std::ceil (f.getStringWidthFloat (text));
}

juce::Colour alphaTimes (juce::Colour c, float factor)
{
    // Scales the colour's own alpha instead of replacing it, so a translucent colour keeps its
    // character during the fade: 0.8 at factor 0.5 becomes 0.4.
    return c.withAlpha (juce::jlimit (0.0f, 1.0f, c.getFloatAlpha() * factor));
}

juce::Font footerFont() { return inter (11.0f, true); }
juce::Font importFont (bool small) { return small ? inter (9.0f, false) : footerFont(); }

// The pencil after a user preset's name (the font has no such glyph): a
// slanted stroke with a pointed tip, about the size of a 9-point character.
void drawPencil (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour)
{
    const auto c = box.getCentre();
    juce::Path pencil;
    pencil.startNewSubPath (c.x - 3.5f, c.y + 3.5f);
    pencil.lineTo (c.x + 2.5f, c.y - 2.5f);
    pencil.lineTo (c.x + 3.5f, c.y - 1.5f);
    pencil.lineTo (c.x - 2.5f, c.y + 4.5f);
    pencil.lineTo (c.x - 4.0f, c.y + 5.0f);
    pencil.closeSubPath();
    g.setColour (colour);
    g.strokePath (pencil, juce::PathStrokeType (0.9f));
}
}

//==============================================================================
DrawerLayout EnginePresetDrawer::layout() const
{
    // Everything is worked out anew on each call and nothing is stored, so callers see the current
    // state but should keep the result in a local when they need several parts of it.
    DrawerLayout L;
    const int X = drawerOrigin.x, Y = drawerOrigin.y;
    const auto& G = cfg.geometry;
    const float p = anim;
    // Eases the linear progress so that movement starts and ends gently. At p = 0.25, e is 2.5 *
    // 0.0625 = 0.156, giving a box 36 high out of 232; at p = 0.5 it is exactly half.
    const float e = (3.0f - 2.0f * p) * p * p;
    L.ease = e;
    L.box = { X, Y, G.width, (int) ((float) kBoxHeight * e) };
    // The bottom is that of the fully open box. The footer is placed from it, so it stays still
    // and is uncovered as the box grows.
    L.bottom = Y + kBoxHeight;
    // The contents fade in over the last part of the opening: nothing up to e = 0.82, half at
    // 0.91, full at 1.
    L.contentAlpha = juce::jlimit (0.0f, 1.0f, (e - 0.82f) / 0.18f);
    L.contentShown = L.contentAlpha > 0.01f;

    for (int i = 0; i < (int) L.tabs.size(); ++i)
        L.tabs[(size_t) i] = { X, Y + 32 + 20 * i, G.tabWidth, 20 };

    L.list = { X + G.listX, Y + 32, G.listWidth, kList };
    const auto entries = filteredEntries();
    const int n = entries.size();
    L.entryCount = n;
    L.maxScroll = juce::jmax (0, kRows * n - kList);
    // scrollPx can lie past the end after a filter shortens the list. This const method cannot
    // correct it, so a limited copy is used; painting should read L.scroll and not scrollPx.
    L.scroll = juce::jlimit (0, L.maxScroll, scrollPx);

    const int first = L.scroll / kRows;
    // At most nine slots are filled, starting with the entry at the top edge, which may be partly
    // scrolled out. With 40 entries, first = 3 gives 9 slots and first = 35 gives 5.
    L.rows = juce::jlimit (0, 9, n - first);
    const int listTop = Y + 32, listBottom = Y + 32 + kList;
    for (int r = 0; r < L.rows; ++r)
    {
        const int k = first + r;
        const int top = listTop + kRows * k - L.scroll;
        L.rowEntry[(size_t) r] = entries[k];
        // The unclipped top is kept for drawing, so the text of a partly hidden row slides out of
        // view instead of being squeezed into what remains.
        L.rowTop[(size_t) r] = top;
        // Clicks and flat highlights use only the visible part of a row. A slot with no visible
        // part gets an empty rectangle, which contains no point.
        const int y0 = juce::jmax (top, listTop), y1 = juce::jmin (top + kRows, listBottom);
        L.rowRects[(size_t) r] = y1 > y0 ? juce::Rectangle<int> (X + G.rowX, y0, G.rowWidth, y1 - y0) : juce::Rectangle<int>();
        // A star takes clicks only where its row shows.
        L.starRects[(size_t) r] = juce::Rectangle<int> (X + G.starX - 8, top + 1, 16, 16).getIntersection (L.list);
    }

    if (L.maxScroll > 0)
    {
        // The track area that takes clicks is 17 wide, while the painted bar is only 3, so it is
        // easier to hit.
        L.scrollTrack = { (float) (X + G.trackAreaX), (float) listTop, 17.0f, (float) kList };
        // The thumb takes the same share of the track as the list shows of its rows, but at least
        // 16. A list 100 high over 400 of rows gives 100 * 100 / 400 = 25; over 1000 it would be
        // 10 and becomes 16.
        L.thumbLength = juce::jmax (16.0f, (float) (kList * kList) / (float) juce::jmax (kRows * n, 1));
    }

    // Footer.
    const auto fB = footerFont();
    const int wS = textWidth (fB, "SAVE"), wD = textWidth (fB, "DELETE");
    // The label's box may be measured in the footer font even when the label itself is drawn
    // smaller; paintDrawer then aligns the text left in that box instead of right.
    const int wI = textWidth (cfg.importBoxInFooterFont ? fB : importFont (cfg.smallImportLabel), "IMPORT");
    const int fy = L.bottom - 31;
    const bool u = currentIsUser();
    const int nameW = textWidth (fB, footerName());

    if (cfg.look == DrawerLook::delay)
    {
        L.save = { X + 7, L.bottom - 32, wS + 10, 18 };
        L.del = { X + wS + 30, fy, wD, 16 };
        L.nameX = X + wS + 30 + wD + 14;
        // The name gets its own width or the room that is left, whichever is less, and that room
        // is never under 20. A user preset gives up 14 more for the pencil. With wI = 50 and the
        // name starting 130 from X, a user preset has 308 - 50 - 130 - 28 = 100, so a name 140
        // wide is cut to 100.
        L.nameWidth = juce::jmin (nameW, juce::jmax (20, X - wI + 308 - L.nameX - (u ? 28 : 14)));
    }
    else
    {
        // Here each item starts from the right edge of the one before it, so a wider label pushes
        // the later ones along.
        L.save = { X + G.saveX, fy, wS, 16 };
        L.del = { L.save.getRight() + G.deleteGap, fy, wD, 16 };
        L.nameX = L.del.getRight() + G.nameGap;
        L.nameWidth = juce::jmin (nameW, juce::jmax (20, X + (u ? G.nameEndUser : G.nameEndFactory) - L.nameX - wI));
    }
    // For a user preset the clickable area also takes in the 14 units where the pencil is drawn.
    L.rename = cfg.hasRenameArea ? juce::Rectangle<int> (L.nameX, fy, L.nameWidth + (u ? 14 : 0), 16) : juce::Rectangle<int>();
    // IMPORT is fixed at its right edge and grows leftwards, and the folder box follows its left
    // edge.
    L.import = { X + G.importRight - wI, fy, wI, 16 };
    const int folderRight = L.import.getX() - 8;
    L.folder = { folderRight - 18, fy - 2, 21, 20 };
    return L;
}

//==============================================================================
juce::String EnginePresetDrawer::pictureKey (float scale) const
{
    // Joins the state that the stored picture is compared by. The scale is part of it, so a move
    // to a display of another density redraws the image sharply. Each visible row adds its name
    // and favourite mark, so renaming or starring a row on view changes the key.
    const auto L = layout();
    juce::String key;
    key << cfg.tag << '|' << (int) cfg.accent.getARGB() << '|' << scale << '|' << L.box.toString() << '|' << tabIndex << '|' << L.scroll << '|' << current << '|' << hoverRow
        << '|' << users.size() << '|' << currentName();
    for (int r = 0; r < L.rows; ++r)
    {
        const auto name = nameAt (L.rowEntry[(size_t) r]);
        key << '|' << name << (lmIsEngineFav (cfg.tag, name) ? "*" : "");
    }
    return key;
}

void EnginePresetDrawer::paint (juce::Graphics& g)
{
    // Only the drawer at rest uses the picture. During the animation the box differs from frame to
    // frame, so a stored image would be out of date at once.
    if (anim >= 1.0f && drawerOpen)
    {
        const float scale = juce::jmax (0.1f, g.getInternalContext().getPhysicalPixelScaleFactor());
        const auto box = layout().box;
        const auto key = pictureKey (scale);
        if (key != pictureState || ! picture.isValid())
        {
            // The image is sized in physical pixels: a box 300 wide at scale 2 gets 600 pixels,
            // and drawImage fits it back into the box.
            picture = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) box.getWidth() * scale),
                                   juce::roundToInt ((float) box.getHeight() * scale), true);
            juce::Graphics pg (picture);
            // The box's corner is moved to the origin first and the result is scaled afterwards.
            // With the box at x = 40 and scale 2, x = 50 lands at (50 - 40) * 2 = 20.
            pg.addTransform (juce::AffineTransform::translation ((float) -box.getX(), (float) -box.getY()).scaled (scale));
            paintDrawer (pg);
            pictureState = key;
        }
        g.setOpacity (1.0f);
        g.drawImage (picture, box.toFloat());
    }
    else if (anim > 0.001f || drawerOpen)
    {
        paintDrawer (g);
    }

    if (isDialogOpen())
        paintDialog (g);
}

void EnginePresetDrawer::paintDrawer (juce::Graphics& g) const
{
    if (anim <= 0.001f && ! drawerOpen)
        return;

    const auto L = layout();
    const bool delayLook = cfg.look == DrawerLook::delay;
    const int X = L.box.getX(), Y = L.box.getY(), h = L.box.getHeight(), B = Y + h;
    const auto P = cfg.accent;
    const auto& G = cfg.geometry;
    const int W = G.width;
    const float p = anim;

    juce::Graphics::ScopedSaveState outer (g);
    // Everything below is cut at the box's current height, which is what uncovers the contents as
    // the drawer opens.
    g.reduceClipRegion (L.box);

    // The box: body, sheen, scan lines, outline, corner brackets.
    {
        // The delay look opens by height alone; the other looks also fade the box in with the
        // animation.
        const float boxAlpha = delayLook ? 1.0f : p;
        juce::Colour top, bottom;
        if (delayLook)
        {
            top = juce::Colour (0xf0241c14);
            bottom = juce::Colour (0xf5150f0a);
        }
        else
        {
            // The body takes its hue from the accent at half the saturation and almost black,
            // slightly lighter at the top.
            const auto base = P.withSaturation (P.getSaturation() * 0.5f);
            top = base.withBrightness (0.11f).withAlpha ((float) 0xf2 / 255.0f * p);
            bottom = base.withBrightness (0.045f).withAlpha ((float) 0xf7 / 255.0f * p);
        }
        // The lower end is kept at least one unit below the upper one, so the gradient still has a
        // direction when the box has no height yet.
        g.setGradientFill (juce::ColourGradient (top, (float) X + (float) W / 2.0f, (float) Y, bottom, (float) X + (float) W / 2.0f,
                                                 (float) juce::jmax (B, Y + 1), false));
        g.fillRect (L.box);

        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((float) 0x0f / 255.0f * boxAlpha),
                                                 (float) X, (float) Y, juce::Colours::transparentWhite, (float) X,
                                                 (float) Y + 42.0f, false));
        g.fillRect (X, Y, W, 42);

        g.setColour (juce::Colours::black.withAlpha ((float) 0x0d / 255.0f * boxAlpha));
        for (int y = Y; y < B; y += 3)
            g.fillRect (X, y, W, 1);

        g.setColour (juce::Colours::white.withAlpha ((float) 0x33 / 255.0f * boxAlpha));
        g.drawRect (L.box, 1);

        g.setColour (P.withAlpha ((float) 0xd9 / 255.0f * boxAlpha));
        const float x0 = (float) X, x1 = (float) (X + W), y0 = (float) Y, y1 = (float) B;
        // Each entry is a corner followed by signed arm lengths that point into the box, such as
        // -12 across and 12 down for the top right.
        const std::array<std::array<float, 4>, 4> corners { { { x0, y0, 12.0f, 12.0f }, { x1, y0, -12.0f, 12.0f },
                                                              { x0, y1, 12.0f, -12.0f }, { x1, y1, -12.0f, -12.0f } } };
        for (const auto& [cx, cy, dx, dy] : corners)
        {
            g.drawLine (cx, cy, cx + dx, cy, 1.6f);
            g.drawLine (cx, cy, cx, cy + dy, 1.6f);
        }
    }

    if (! L.contentShown)
        return;

    const float c = L.contentAlpha;
    // Accent colour at a given strength times the content fade: A (0.5f) with c at 0.5 has an
    // alpha of 0.25.
    auto A = [&] (float a) { return P.withAlpha (juce::jlimit (0.0f, 1.0f, a * c)); };

    // Header.
    g.setColour (A (0.85f));
    for (int dy : { 9, 13, 17 })
        g.fillRect (X + 12, Y + dy, 10, 2);
    g.setColour (A (1.0f));
    g.setFont (inter (11.0f, true));
    g.drawText ("PRESET LIBRARY", X + 28, Y + 7, W - 40, 14, juce::Justification::centredLeft, true);
    if (delayLook)
    {
        g.setColour (A (0.5f));
        g.setFont (inter (8.0f, false));
        g.drawText (juce::String (totalCount()) + " PRESETS", X, Y + 8, 296, 12, juce::Justification::centredRight, true);
    }
    g.setColour (A (0.4f));
    g.fillRect (X, Y + 26, W, 1);

    // Tabs.
    g.setFont (inter (11.0f, false));
    // Limited to the existing tabs, so an index out of range still highlights one of them.
    const int selected = juce::jlimit (0, kNumDrawerTabs - 1, tabIndex);
    for (int i = 0; i < kNumDrawerTabs; ++i)
    {
        const auto r = L.tabs[(size_t) i];
        const juce::String name (cfg.tabs[(size_t) i]);
        if (i == selected)
        {
            if (delayLook)
            {
                g.setColour (A (0.13f));
                g.fillRoundedRectangle ((float) X + 2.0f, (float) r.getY() + 1.0f, (float) G.tabWidth - 4.0f, 18.0f, 3.0f);
                g.setColour (A (0.95f));
                g.fillRect ((float) X, (float) r.getY() + 2.0f, 2.5f, 16.0f);
            }
            else
            {
                g.setColour (A (0.15f));
                g.fillRect (r);
            }
            g.setColour (alphaTimes (cfg.currentText, c));
            g.drawText ("> " + name, X + G.labelX, r.getY(), G.labelWidth, 20, juce::Justification::centredLeft, true);
        }
        else
        {
            g.setColour (alphaTimes (cfg.tabText, c));
            g.drawText ("  " + name, X + G.labelX, r.getY(), G.labelWidth, 20, juce::Justification::centredLeft, true);
        }
    }
    g.setColour (A (0.3f));
    // The divider runs from the header's line to 3 units above the footer's line, which lies at
    // bottom - 45.
    g.fillRect (X + G.tabWidth, Y + 26, 1, L.bottom - 48 - (Y + 26));

    // The list.
    {
        // The list's clip needs its own saved state; without it the scroll bar and footer below
        // would be clipped to the list too.
        juce::Graphics::ScopedSaveState listClip (g);
        g.reduceClipRegion (L.list);
        g.setFont (inter (12.0f, false));
        const int first = L.scroll / kRows;
        for (int r = 0; r < L.rows; ++r)
        {
            const int entry = L.rowEntry[(size_t) r];
            const int top = L.rowTop[(size_t) r];
            // The whole row, not its visible part: the rounded band of a half-hidden current row
            // is then cut by the clip rather than redrawn with a smaller shape.
            const juce::Rectangle<int> row (X + G.rowX, top, G.rowWidth, kRows);
            const bool isCurrent = entry == current;

            // The separator is left out above the very first entry, not above the first visible
            // slot.
            if (delayLook && first + r > 0)
            {
                g.setColour (juce::Colours::white.withAlpha (0.04f * c));
                g.fillRect (X + G.rowX, top, G.rowWidth, 1);
            }
            // Hover is compared by slot and the current preset by entry; the current row shows no
            // hover tint.
            if (r == hoverRow && ! isCurrent)
            {
                g.setColour (A (0.14f));
                g.fillRect (L.rowRects[(size_t) r]);
            }
            if (isCurrent)
            {
                if (delayLook)
                {
                    const auto band = row.toFloat().reduced (0.0f, 1.0f);
                    g.setGradientFill (juce::ColourGradient (A (0.22f), band.getX(), 0.0f, A (0.05f), band.getRight(), 0.0f, false));
                    g.fillRoundedRectangle (band, 3.0f);
                    g.setColour (A (0.4f));
                    g.drawRoundedRectangle (band, 3.0f, 0.8f);
                }
                else
                {
                    g.setColour (A (0.15f));
                    g.fillRect (L.rowRects[(size_t) r]);
                }
            }

            const auto name = nameAt (entry);
            g.setColour (alphaTimes (isCurrent ? cfg.currentText : cfg.rowText, c));
            g.drawText (name, X + G.nameX, top, G.nameWidth, kRows, juce::Justification::centredLeft, true);

            // An empty name is never looked up as a favourite.
            lmDrawFavStar (g, X + G.starX, top + 9, A (1.0f), name.isNotEmpty() && lmIsEngineFav (cfg.tag, name));

            if (isCurrent)
            {
                // The current row's dot (the font has no bullet glyph).
                const float cx = (float) (X + G.dotX), cy = (float) top + 9.5f;
                const float d = delayLook ? 4.4f : 5.0f;
                if (delayLook)
                {
                    g.setColour (A (0.25f));
                    g.fillEllipse (cx - 4.0f, cy - 4.0f, 8.0f, 8.0f);
                }
                g.setColour (A (1.0f));
                g.fillEllipse (cx - d / 2.0f, cy - d / 2.0f, d, d);
            }
        }
    }

    if (L.maxScroll > 0)
    {
        const float trackY = (float) Y + 32.0f;
        g.setColour (A (0.08f));
        g.fillRoundedRectangle ((float) (X + G.trackX), trackY, 3.0f, (float) kList, 1.5f);
        // The reverse of scrollFromTrack: the thumb travels the track less its own length. With a
        // list of 100, a thumb of 20 and scroll at 50 of 200, it starts 0.25 * 80 = 20 below the
        // top.
        const float t = juce::jlimit (0.0f, 1.0f, (float) L.scroll / (float) L.maxScroll);
        g.setColour (A (0.55f));
        g.fillRoundedRectangle ((float) (X + G.trackX), trackY + ((float) kList - L.thumbLength) * t, 3.0f, L.thumbLength, 1.5f);
    }

    // Footer.
    g.setColour (A (0.5f));
    g.fillRect (X, L.bottom - 45, W, 1);

    const bool u = currentIsUser();
    g.setFont (footerFont());
    if (delayLook)
    {
        const auto s = L.save.toFloat();
        g.setColour (A (0.1f));
        g.fillRoundedRectangle (s, 3.0f);
        g.setColour (A (0.45f));
        g.drawRoundedRectangle (s, 3.0f, 0.8f);
        g.setColour (A (1.0f));
        g.drawText ("SAVE", L.save, juce::Justification::centred, false);
    }
    else
    {
        g.setColour (A (1.0f));
        g.drawText ("SAVE", L.save, juce::Justification::centredLeft, false);
    }

    // DELETE is dimmed for a factory preset, but only in looks: clickAt still calls
    // deleteCurrent().
    g.setColour (alphaTimes (cfg.deleteColour, (u ? 1.0f : 0.35f) * c));
    g.drawText ("DELETE", L.del, juce::Justification::centredLeft, false);

    {
        // A name wider than its room is cut off, without an ellipsis.
        juce::Graphics::ScopedSaveState nameClip (g);
        const juce::Rectangle<int> nameBox (L.nameX, L.bottom - 31, L.nameWidth, 16);
        g.reduceClipRegion (nameBox);
        g.setColour (alphaTimes (delayLook ? juce::Colours::white : cfg.currentText, (u || ! cfg.dimFactoryName ? 1.0f : 0.7f) * c));
        g.drawText (footerName(), nameBox.withWidth (1000), juce::Justification::centredLeft, false);
    }
    if (u && cfg.hasRenameArea)
        drawPencil (g, juce::Rectangle<float> ((float) (L.nameX + L.nameWidth), (float) (L.bottom - 31), 14.0f, 16.0f),
                    alphaTimes (cfg.pencilColour, 0.45f * c));

    // The glyph's x must match folderRight in layout(), or the clickable box drifts away from the
    // picture. A transparent folderColour means the accent is used.
    lmDrawFolderGlyph (g, L.import.getX() - 8, L.bottom - 31,
                       cfg.folderColour.isTransparent() ? A (1.0f) : alphaTimes (cfg.folderColour, c));
    g.setFont (importFont (cfg.smallImportLabel));
    g.setColour (alphaTimes (cfg.importColour, c));
    g.drawText ("IMPORT", L.import, cfg.importBoxInFooterFont ? juce::Justification::centredLeft : juce::Justification::centredRight,
                false);
}

//==============================================================================
void EnginePresetDrawer::paintDialog (juce::Graphics& g) const
{
    if (! isDialogOpen())
        return;

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
    g.fillRect (getLocalBounds());

    // An overwrite question takes precedence over both the rename and the save wording.
    const bool renaming = dialogMode == DialogMode::rename && ! cfg.renameTitledAsSave;
    const juce::String mode = confirmOverwrite ? "OVERWRITE?" : renaming ? "RENAME_PRESET" : "SAVE_PRESET";
    const juce::String confirmLabel = confirmOverwrite ? "OVERWRITE" : renaming ? "RENAME" : "SAVE";
    const auto box = dialogBox();
    const auto rects = drawGlassPresetDialog (g, box, cfg.dialogAccent,
                                              cfg.dialogCaption.isNotEmpty() ? cfg.dialogCaption : juce::String (cfg.tag), mode, confirmLabel, confirmOverwrite,
                                              pendingName);

    // The name is drawn here only when no text field exists to show it, and not during the
    // overwrite question.
    if (! confirmOverwrite && field == nullptr)
    {
        const auto font = inter (12.5f, false);
        const auto nb = rects.nameBox;
        const int w = textWidth (font, dialogText);
        {
            // A long name shows its end, where the typing happens.
            juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (nb);
            g.setFont (font);
            // Moves a long name left so its end and the caret fit. A name 200 wide in a box of 150
            // shifts by 200 + 6 - 150 = 56.
            const int shift = juce::jmax (0, w + 6 - nb.getWidth());
            if (dialogText.isEmpty())
            {
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
                g.drawText ("preset name...", nb, juce::Justification::centredLeft, false);
            }
            else
            {
                const auto textBox = nb.withWidth (w + 8).translated (-shift, 0);
                if (nameSelected)
                {
                    g.setColour (cfg.dialogAccent.withAlpha ((juce::uint8) 0x59));
                    g.fillRect (textBox.getX(), nb.getY() + 8, w, nb.getHeight() - 16);
                }
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xf2));
                g.drawText (dialogText, textBox, juce::Justification::centredLeft, false);
            }
            // The caret is on for 530 ms and off for the next 530, taken from the clock, so the
            // blink needs no state but does need regular repaints.
            if (((juce::int64) uiMillis() / 530) % 2 == 0)
            {
                g.setColour (cfg.caretColour);
                // The caret stands 2 after the text. In the example of 200 in 150, the text ends
                // at 144 and the caret covers 146 to 148, still inside the box.
                g.fillRect (nb.getX() + juce::jmin (w, nb.getWidth() - 6) + 2, nb.getY() + 9, 2, nb.getHeight() - 18);
            }
        }
    }

    if (dialogNote.isNotEmpty())
    {
        g.setFont (texFont (10.0f, false));
        g.setColour (juce::Colour (0xffff6a6a));
        g.drawText (dialogNote, box.getX() + 18, box.getY() + 102, 284, 20, juce::Justification::centredLeft, true);
    }
}
}
