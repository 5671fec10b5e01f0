/*
 * Draws the preset browser from back to front: backdrop, header, category column, preset rows,
 * detail panel, save button and, last, the folder tooltip. Positions come from layout, catRects
 * and rows, and much of the drawing is skipped when the clip region does not reach it. One pulse
 * value and one mouse position are taken at the start of paint and handed on, so a whole frame
 * agrees on both. Painting also writes state: headerLineArea in paint, the shadedBackdrop cache in
 * paintBackdrop, and loadButtonRect, heartRect and chainArea in paintDetail.
 */
#include "ui/presets/PresetBrowser.h"

#include "presets/PresetManager.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/presets/CategoryArt.h"

#include <cmath>

namespace lm
{
using namespace presetui;

namespace
{
    // Used where the alpha is worked out at run time. Fixed tints repeat the same RGB as literals
    // ending in 7fc0f0, so a new accent colour has to be changed in both places.
    const juce::Colour kSky { 0xff7fc0f0 };
    // Indexed by engine number. The order has to match engineFilter, Zida::engineColour and the
    // used array in paintDetail.
    const char* const kEngineShort[] = { "DLY", "DIF", "TEX", "HRM", "MOD" };

    juce::Colour white (juce::uint8 alpha) { return juce::Colours::white.withAlpha (alpha); }
    juce::Colour alphaOf (juce::Colour c, float a)
    {
        // Clamped before the cast, because a byte would wrap: 1.2 would become 306 and end up as
        // 50. The cast also picks the 0 to 255 overload of withAlpha over the float one.
        return c.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, a) * 255.0f));
    }
    juce::Font font (float size, bool bold, float kerning = 0.0f)
    {
        auto f = interRaw (size, bold);
        // The factor is a share of the font height, so 0.22 at 12.39 adds about 2.7 pixels after
        // each character.
        if (kerning != 0.0f)
            f.setExtraKerningFactor (kerning);
        return f;
    }

    // Leaves its colour set on g, as strokeRR does, so callers set the text colour after the box
    // and not before it.
    void fillRR (juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Colour c)
    {
        g.setColour (c);
        g.fillRoundedRectangle (r, radius);
    }
    void strokeRR (juce::Graphics& g, juce::Rectangle<float> r, float radius, float width, juce::Colour c)
    {
        g.setColour (c);
        g.drawRoundedRectangle (r, radius, width);
    }

    // Draws nothing when the content fits the height of area. Otherwise the thumb takes its y and
    // height from scrollThumb, measured from the top of area, and its x and width from track.
    void scrollBar (juce::Graphics& g, float content, float scroll, juce::Rectangle<int> area, juce::Rectangle<int> track)
    {
        const float v = (float) area.getHeight();
        if (content <= v)
            return;
        fillRR (g, track.toFloat(), 2.0f, white (0x1a));
        const auto t = scrollThumb (content, v, scroll, area.getY());
        fillRR (g, juce::Rectangle<int> (track.getX(), t.y, track.getWidth(), t.height).toFloat(), 2.0f, juce::Colour (0x737fc0f0));
    }

    // Ten points, 36 degrees apart, alternate between an outer radius of d / 2 and an inner one of
    // 0.22 * d. Subtracting the cosine makes point 0 the top tip. A 24 by 24 box gives d = 16, so
    // the radii are 8 and 3.52. The height only sets the centre, and a box under 8 pixels wide
    // shrinks the star to a point instead of turning it inside out.
    juce::Path starPath (juce::Rectangle<int> r)
    {
        const float d = (float) std::max (0, r.getWidth() - 8), e = (float) std::max (0, r.getHeight() - 8);
        const float cx = (float) r.getX() + 4.0f + d / 2.0f, cy = (float) r.getY() + 4.0f + e / 2.0f;
        juce::Path p;
        for (int i = 0; i < 10; ++i)
        {
            const float radius = (i % 2 == 0) ? d / 2.0f : 0.22f * d;
            const float angle = juce::MathConstants<float>::pi * (float) i / 5.0f;
            const juce::Point<float> pt (cx + radius * std::sin (angle), cy - radius * std::cos (angle));
            if (i == 0)
                p.startNewSubPath (pt);
            else
                p.lineTo (pt);
        }
        p.closeSubPath();
        return p;
    }

    // Two mirrored curves: from the bottom tip up the left lobe to the notch, then down the right
    // lobe. In the 24 by 24 heartRect s and t are 9, which puts the tip 20.65 and the notch 9.85
    // pixels below the top of the box.
    juce::Path heartPath (juce::Rectangle<int> r)
    {
        const float s = (float) std::max (0, r.getWidth() - 6) / 2.0f, t = (float) std::max (0, r.getHeight() - 6) / 2.0f;
        const float c = (float) r.getX() + 3.0f + s, m = (float) r.getY() + 4.0f + t;
        juce::Path p;
        p.startNewSubPath (c, m + 0.85f * s);
        p.cubicTo (c - 1.4f * s, m - 0.35f * s, c - 0.5f * s, m - 1.15f * s, c, m - 0.35f * s);
        p.cubicTo (c + 0.5f * s, m - 1.15f * s, c + 1.4f * s, m - 0.35f * s, c, m + 0.85f * s);
        p.closeSubPath();
        return p;
    }

    const juce::PathStrokeType thinStroke (float w) { return juce::PathStrokeType (w, juce::PathStrokeType::mitered, juce::PathStrokeType::butt); }
}

// Later steps cover earlier ones, so their order matters. The steps that narrow the clip do so
// inside a ScopedSaveState block, which gives the full clip back to the next step.
void PresetBrowser::paint (juce::Graphics& g)
{
    // Swings between 0 and 1 and is 0.5 at phase 0. It drives the header line, the marks of the
    // loaded row and the used chips of the signal chain.
    const float pulse = 0.5f + 0.5f * std::sin (1.2f * phase);
    const auto mouse = hoverPosition();
    const int W = getWidth();

    // 1. Backdrop and shade.
    paintBackdrop (g);

    // 2. Header. A repaint of a few small areas (what pulses) skips the parts
    // it does not reach.
    const auto hr = layout.header;
    const auto fb = layout.folderButton;
    const bool folderHover = fb.contains (mouse);
    // The two extra pixels take in strokes, which are centred on an edge and so reach past it.
    auto headerArea = hr.getUnion (layout.search).getUnion (fb).getUnion (layout.closeButton).expanded (2);
    for (auto& c : layout.chips)
        headerArea = headerArea.getUnion (c.expanded (2));
    // Set outside the clip test, so it follows the layout even when the header itself is not
    // redrawn. The strip runs from 2 pixels above to 2 below the header's bottom edge, which holds
    // the one-pixel pulsing line.
    headerLineArea = { hr.getX() - 1, hr.getBottom() - 2, hr.getWidth() + 2, 4 };
    if (g.clipRegionIntersects (headerArea))
    {
        g.setColour (juce::Colour (0xf5ffffff));
        g.setFont (font (25.96f, true));
        g.drawText ("PRESETS", hr.getX(), hr.getY(), 260, 34, juce::Justification::centredLeft, true);
        g.setColour (alphaOf (kSky, 0.25f + 0.12f * pulse));
        g.drawLine ((float) hr.getX(), (float) hr.getBottom(), (float) hr.getRight(), (float) hr.getBottom(), 1.0f);

        g.setFont (font (13.806f, true));
        // The chip index doubles as the engine number for the filter, the colour and the label, so
        // there can be no more chips than entries in kEngineShort.
        for (size_t i = 0; i < layout.chips.size(); ++i)
        {
            const auto c = layout.chips[i].toFloat();
            const auto colour = Zida::engineColour ((int) i);
            if (engineFilter[i])
            {
                fillRR (g, c, 4.0f, colour.withAlpha ((juce::uint8) 0x4c));
                strokeRR (g, c, 4.0f, 1.0f, colour);
                g.setColour (juce::Colours::white);
            }
            else
            {
                fillRR (g, c, 4.0f, white (0x0d));
                strokeRR (g, c, 4.0f, 1.0f, white (0x40));
                g.setColour (white (0x80));
            }
            g.drawText (kEngineShort[i], layout.chips[i], juce::Justification::centred, true);
        }

        const auto sr = layout.search;
        fillRR (g, sr.toFloat(), 6.0f, white (0x0f));
        strokeRR (g, sr.toFloat(), 6.0f, 1.0f, white (0x2e));
        g.setColour (white (0x73));
        const float smid = (float) sr.getY() + (float) sr.getHeight() / 2.0f;
        // The magnifier: an 8 pixel ring with a short diagonal handle starting at its lower right
        // edge.
        g.drawEllipse ((float) sr.getX() + 8.0f, smid - 4.5f, 8.0f, 8.0f, 1.2f);
        g.drawLine ((float) sr.getX() + 15.0f, smid + 3.0f, (float) sr.getX() + 18.5f, smid + 6.5f, 1.2f);

        fillRR (g, fb.toFloat(), 6.0f, white (folderHover ? 0x1a : 0x0b));
        strokeRR (g, fb.toFloat(), 6.0f, 1.0f, white (folderHover ? 0x61 : 0x29));
        {
            const float bx = (float) fb.getX(), by = (float) fb.getY();
            // The icon keeps 8 pixels free on each side. The lower limit of 0 stops a button under
            // 16 pixels from giving a negative size and a mirrored outline.
            const float iw = (float) std::max (0, fb.getWidth() - 16), ih = (float) std::max (0, fb.getHeight() - 16);
            juce::Path folder;
            folder.startNewSubPath (bx + 8, by + 8 + ih);
            folder.lineTo (bx + 8, by + 13);
            folder.lineTo (bx + 8 + 0.42f * iw, by + 13);
            folder.lineTo (bx + 8 + 0.54f * iw, by + 10);
            folder.lineTo (bx + 8 + iw, by + 10);
            folder.lineTo (bx + 8 + iw, by + 8 + ih);
            folder.closeSubPath();
            g.setColour (white (folderHover ? 0xeb : 0x8c));
            g.strokePath (folder, thinStroke (1.3f));
        }

        const auto cb = layout.closeButton;
        g.setColour (white (0xa6));
        g.drawLine ((float) cb.getX() + 8, (float) cb.getY() + 8, (float) cb.getRight() - 8, (float) cb.getBottom() - 8, 1.6f);
        g.drawLine ((float) cb.getRight() - 8, (float) cb.getY() + 8, (float) cb.getX() + 8, (float) cb.getBottom() - 8, 1.6f);
    }

    // 3. Category column.
    if (g.clipRegionIntersects (layout.catColumn.getUnion (layout.catScrollBar).expanded (2)))
    {
        const auto col = layout.catColumn;
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (col);
        // cats and catRects run in parallel, and checking both sizes keeps the loop in range if
        // one is shorter.
        for (size_t i = 0; i < cats.size() && i < catRects.size(); ++i)
        {
            const auto& c = cats[i];
            const auto e = catRects[i];
            // The clip test uses the full column width because headings and hints are drawn across
            // the column, whatever the width of their own rectangle.
            if (e.getBottom() < col.getY() || e.getY() > col.getBottom() || ! g.clipRegionIntersects (e.withWidth (col.getWidth()).expanded (2)))
                continue;
            if (c.kind == CatKind::header)
            {
                const auto f = font (12.39f, true, 0.22f);
                g.setFont (f);
                g.setColour (juce::Colour (0xeb7fc0f0));
                g.drawText (c.label, col.getX() + 2, e.getY(), col.getWidth(), 26, juce::Justification::centredLeft, true);
                // The rule beside a heading starts 12 pixels after the measured text and stops 6
                // before the column edge. With the column at x 10, 180 wide, and a 60 pixel label
                // it runs from 82 to 184. It is left out when 8 pixels or less would remain, as
                // with a long label.
                const int x0 = col.getX() + (int) std::ceil (f.getStringWidthFloat (c.label)) + 12, x1 = col.getRight() - 6;
                if (x1 > x0 + 8)
                {
                    g.setGradientFill (juce::ColourGradient (juce::Colour (0x477fc0f0), (float) x0, 0.0f, juce::Colour (0x007fc0f0), (float) x1, 0.0f, false));
                    g.fillRect (x0, e.getY() + 13, x1 - x0, 1);
                }
            }
            else if (c.kind == CatKind::dropHint)
            {
                g.setFont (font (12.98f, false));
                g.setColour (white (0x4c));
                g.drawText (c.label, col.getX() + 12, e.getY(), col.getWidth() - 16, 26, juce::Justification::centredLeft, true);
            }
            else if (! e.isEmpty())
            {
                // selectedCat is an index into cats, so a negative value highlights nothing.
                const bool sel = (int) i == selectedCat;
                if (sel)
                {
                    fillRR (g, e.toFloat(), 5.0f, juce::Colour (0x2e7fc0f0));
                    g.setColour (juce::Colour (0xd97fc0f0));
                    g.fillRect (e.getX(), e.getY() + 4, 3, e.getHeight() - 8);
                }
                g.setFont (font (17.11f, sel, 0.055f));
                g.setColour (white (sel ? 0xf2 : 0xa8));
                g.drawText (c.label, e.getX() + 12, e.getY(), e.getWidth() - 16, e.getHeight(), juce::Justification::centredLeft, true);
            }
        }
        scrollBar (g, catContentHeight, catScroll, col, layout.catScrollBar);
    }

    // 4. Preset list.
    const auto list = layout.list;
    {
        juce::Graphics::ScopedSaveState save (g);
        // The top 26 pixels are kept for the count line, and rows scrolling up are cut off below
        // it. The count line, the shade and the scroll bar come after this block because the
        // narrower clip would cut into them.
        g.reduceClipRegion (list.getX(), list.getY() + 26, list.getWidth(), std::max (0, list.getHeight() - 26));
        const auto marker = alphaOf (kSky, 0.55f + 0.35f * pulse), dot = alphaOf (kSky, 0.85f + 0.15f * pulse);
        const auto nameFont = font (15.93f, true);
        // Without a library both strings stay empty, and the rows can still be drawn.
        const juce::String curFolder = library != nullptr ? library->currentFolder : juce::String();
        const juce::String curName = library != nullptr ? library->currentName : juce::String();
        for (auto& r : rows)
        {
            const auto b = r.bounds;
            if (b.getBottom() < list.getY() || b.getY() > list.getBottom() || ! g.clipRegionIntersects (b.expanded (2)))
                continue;
            // Folder and name are compared together, since two folders can hold the same name.
            // Selected and loaded are separate states, and one row can have both.
            const bool selected = r.folder == selectedFolder && r.name == selectedName;
            const bool loaded = r.folder == curFolder && r.name == curName;
            if (selected)
            {
                fillRR (g, b.toFloat(), 5.0f, juce::Colour (0x297fc0f0));
                strokeRR (g, b.toFloat(), 5.0f, 1.0f, juce::Colour (0x737fc0f0));
            }
            else if (b.contains (mouse))
                fillRR (g, b.toFloat(), 5.0f, white (0x0f));
            // The text moves from 14 to 18 pixels for the loaded row because the dot covers 7 to
            // 11.4.
            int inset = 14;
            if (loaded)
            {
                fillRR (g, { (float) b.getX() + 1.0f, (float) b.getY() + 4.0f, 2.6f, (float) b.getHeight() - 8.0f }, 1.3f, marker);
                g.setColour (dot);
                g.fillEllipse ((float) b.getX() + 7.0f, (float) b.getY() + (float) b.getHeight() / 2.0f - 2.2f, 4.4f, 4.4f);
                inset = 18;
            }
            g.setFont (nameFont);
            // Loaded wins over selected, so the playing preset keeps its blue text while it is
            // highlighted.
            g.setColour (loaded ? juce::Colour (0xfcacd6f5) : selected ? juce::Colours::white : white (0xcc));
            // The last 76 pixels of the row are kept free of text. A loaded row 300 wide gives the
            // name 206 pixels, from 18 to 224.
            g.drawText (r.name, b.getX() + inset, b.getY(), b.getWidth() - inset - 76, b.getHeight(), juce::Justification::centredLeft, true);

            const auto star = starPath (r.starRect);
            // Without a library the star is drawn as an outline, the same as for a preset that is
            // no favourite.
            if (library != nullptr && library->isFavorite (r.folder, r.name))
            {
                g.setColour (juce::Colour (0xffefb047));
                g.fillPath (star);
            }
            else
            {
                g.setColour (white (0x38));
                g.strokePath (star, thinStroke (1.0f));
            }
            if (r.editable)
            {
                g.setColour (white (0x73));
                // The halves are whole-number divisions, so the centre of the three dots lands on
                // a whole pixel.
                const float mx = (float) (r.menuRect.getX() + r.menuRect.getWidth() / 2), my = (float) (r.menuRect.getY() + r.menuRect.getHeight() / 2);
                for (float dx : { -5.0f, 0.0f, 5.0f })
                    g.fillEllipse (mx + dx - 1.2f, my - 1.2f, 2.4f, 2.4f);
            }
        }
        if (rows.empty())
        {
            g.setFont (font (14.16f, false));
            g.setColour (white (0x59));
            g.drawText ("No presets here yet", list, juce::Justification::centred, true);
        }
    }
    // The shade under the count line fades in over the first 14 pixels of scrolling. At 7 pixels f
    // is 0.5 and the top alpha 0.47; at 14 and beyond it stays at 0.94. An unscrolled list gets no
    // shade, so its first row is not dimmed.
    if (const float f = juce::jlimit (0.0f, 1.0f, rowScroll / 14.0f); f > 0.01f)
    {
        const juce::Colour shade (0xff05070e);
        // The end colour is the same shade at alpha 0, so the fade changes only in strength and
        // not in hue.
        juce::ColourGradient grad (alphaOf (shade, 0.94f * f), 0.0f, (float) list.getY() + 26.0f, shade.withAlpha (0.0f), 0.0f, (float) list.getY() + 70.0f, false);
        grad.addColour (0.35, alphaOf (shade, 0.62f * f));
        g.setGradientFill (grad);
        g.fillRect (list.getX(), list.getY() + 26, list.getWidth(), 44);
    }
    g.setFont (font (15.34f, true));
    g.setColour (white (0x8c));
    // Counts the entries in rows, including those scrolled out of view, and not just the ones
    // drawn above.
    g.drawText (presetCountLine ((int) rows.size()), list.getX(), list.getY() + 6, 200, 14, juce::Justification::centredLeft, true);
    scrollBar (g, rowsContentHeight, rowScroll, list, layout.listScrollBar);

    // 5. Detail panel.
    if (g.clipRegionIntersects (layout.detail.expanded (2)))
        paintDetail (g, pulse, mouse);

    // 6. Save button.
    const auto sb = layout.saveButton;
    const bool saveHover = sb.contains (mouse);
    fillRR (g, sb.toFloat(), 6.0f, white (saveHover ? 0x1f : 0x0f));
    strokeRR (g, sb.toFloat(), 6.0f, 1.0f, white (saveHover ? 0x8c : 0x40));
    g.setFont (font (12.98f, true));
    g.setColour (white (0xd9));
    g.drawText ("+  SAVE CURRENT", sb, juce::Justification::centred, true);

    // The folder button's tooltip, over everything else.
    if (folderHover)
    {
        const auto tf = font (12.39f, true);
        const int tw = (int) std::ceil (tf.getStringWidthFloat ("OPEN PRESET FOLDER"));
        const int bw = tw + 20;
        // Centred on the button, then pushed inside the browser. The right limit equals W - bw -
        // 8: with W = 900 and tw = 140 the bubble is 160 wide and starts at 732 at most, ending 8
        // pixels from the edge. The left limit is applied last and wins when the browser is too
        // narrow for both.
        int x = fb.getX() + fb.getWidth() / 2 - bw / 2;
        x = std::max (std::min (x, W - tw - 28), 8);
        // The 24 pixel bubble sits 7 pixels above the button. If that puts it closer than 4 pixels
        // to the top, it goes 7 pixels below instead: a button at y = 30 gives -1 and flips it.
        int y = fb.getY() - 31;
        const bool below = y < 4;
        if (below)
            y = fb.getBottom() + 7;
        const auto bubble = juce::Rectangle<int> (x, y, bw, 24).toFloat();
        fillRR (g, bubble, 5.0f, juce::Colour (0xf70a1f3c));
        // Moved in by half a pixel so that the one-pixel border, centred on its path, stays within
        // the bubble.
        strokeRR (g, { bubble.getX() + 0.5f, bubble.getY() + 0.5f, std::max (0.0f, bubble.getWidth() - 1.0f), 23.0f }, 5.0f, 1.0f, juce::Colour (0x8c7fc0f0));
        // Taken from the button and not from the bubble, so the arrow still points at the button
        // when the bubble was pushed sideways. Its tip ends 2 pixels short of the button on either
        // side.
        const float cx = (float) (fb.getX() + fb.getWidth() / 2);
        juce::Path tri;
        if (below)
            tri.addTriangle (cx - 5, (float) y + 0.5f, cx + 5, (float) y + 0.5f, cx, (float) y - 5);
        else
            tri.addTriangle (cx - 5, (float) y + 23.5f, cx + 5, (float) y + 23.5f, cx, (float) y + 29);
        g.setColour (juce::Colour (0xf70a1f3c));
        g.fillPath (tri);
        g.setFont (tf);
        g.setColour (white (0xf2));
        g.drawText ("OPEN PRESET FOLDER", bubble.toNearestInt(), juce::Justification::centred, false);
    }
}

// Fills the browser with the darkened backdrop, or with the translucent shade alone when there is
// no picture. The scaled and shaded result is cached in shadedBackdrop, so the costly stretch is
// done only when the size in physical pixels changes.
void PresetBrowser::paintBackdrop (juce::Graphics& g)
{
    const juce::Colour shade (0xe005070e);
    if (! backdrop.isValid())
    {
        g.fillAll (shade);
        return;
    }
    // The quarter-size picture stretched over the browser with the shade on
    // top, kept at the size it is drawn in physical pixels: a repaint blits it.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = juce::roundToInt ((float) getWidth() * scale), h = juce::roundToInt ((float) getHeight() * scale);
    // Only the size is compared. A new backdrop at the same size does not cause a rebuild here, so
    // code that changes backdrop has to reset shadedBackdrop too.
    if (shadedBackdrop.getWidth() != w || shadedBackdrop.getHeight() != h)
    {
        // At least 1 by 1, because a JUCE image must not have an empty side.
        shadedBackdrop = juce::Image (backdrop.getFormat(), std::max (1, w), std::max (1, h), true);
        juce::Graphics cg (shadedBackdrop);
        // Lets the next calls use the browser's own coordinates while filling physical pixels: 900
        // by 600 at scale 1.5 fills 1350 by 900.
        cg.addTransform (juce::AffineTransform::scale (scale));
        cg.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        cg.drawImage (backdrop, getLocalBounds().toFloat());
        cg.fillAll (shade);
    }
    // Images are drawn with the current opacity, which an earlier colour may have lowered.
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (shadedBackdrop, getLocalBounds().toFloat());
}

// Lays the panel out from the top down to the signal chain, while the LOAD button is fixed to the
// bottom and the picture fits between them. The rectangles of the heart, the chain and the button
// are stored as they are drawn, so they match what is on screen.
void PresetBrowser::paintDetail (juce::Graphics& g, float pulse, juce::Point<int> mouse)
{
    const auto dr = layout.detail;
    const float px = (float) dr.getX(), py = (float) dr.getY(), pw = (float) dr.getWidth(), ph = (float) dr.getHeight();
    fillRR (g, dr.toFloat(), 8.0f, white (0x0a));
    strokeRR (g, dr.toFloat(), 8.0f, 1.0f, white (0x1a));

    if (selectedName.isEmpty() || library == nullptr)
    {
        g.setFont (font (14.16f, false));
        g.setColour (white (0x4c));
        g.drawText ("Select a preset", dr, juce::Justification::centred, true);
        // Cleared so that the places of the heart, the chain and the button do not outlive the
        // preset they were drawn for.
        loadButtonRect = {};
        heartRect = {};
        chainArea = {};
        return;
    }

    const auto info = library->getPresetInfo (selectedFolder, selectedName);
    const auto usage = library->getPresetEngineUsage (selectedFolder, selectedName);
    // Puts the named flags in engine number order, so one index serves the flag, the label and the
    // colour.
    const std::array<bool, 5> used { usage.delay, usage.diffusion, usage.texture, usage.harmonic, usage.mood };
    const auto tag = categoryTag (selectedFolder);

    g.setFont (font (24.78f, true));
    g.setColour (white (0xf5));
    // Up to two lines. The width stops the name 10 pixels short of the heart.
    g.drawFittedText (selectedName, (int) px + 18, (int) py + 20, (int) pw - 70, 56, juce::Justification::topLeft, 2);

    heartRect = { (int) px + (int) pw - 42, (int) py + 18, 24, 24 };
    const auto heart = heartPath (heartRect);
    if (library->isFavorite (selectedFolder, selectedName))
    {
        g.setColour (juce::Colour (0xffef5a7a));
        g.fillPath (heart);
    }
    else
    {
        g.setColour (white (0x47));
        g.strokePath (heart, thinStroke (1.3f));
    }

    const auto pillFont = font (14.16f, true);
    // The text plus 12 pixels on each side, limited to the inner panel width. In a panel 300 wide
    // an 80 pixel tag gives 104, and a very long one stops at 264.
    const float pillW = std::min (std::ceil (pillFont.getStringWidthFloat (tag)) + 24.0f, pw - 36.0f);
    const juce::Rectangle<float> pill (px + 18, py + 76, pillW, 25);
    fillRR (g, pill, 4.0f, juce::Colour (0x297fc0f0));
    strokeRR (g, pill, 4.0f, 1.0f, juce::Colour (0x8c7fc0f0));
    g.setFont (pillFont);
    g.setColour (juce::Colour (0xf27fc0f0));
    g.drawText (tag, pill, juce::Justification::centred, true);

    // Top of the description, moved down 30 pixels when there is a meta line. The heading and
    // chips below sit at fixed distances from d, so they move with the meta line but not with the
    // length of the description.
    float d = py + 114;
    if (const auto meta = metaLine (info.author, info.date); meta.isNotEmpty())
    {
        g.setFont (font (14.75f, false));
        g.setColour (white (0x94));
        g.drawText (meta, juce::Rectangle<float> (px + 18, py + 114, pw - 36, 18), juce::Justification::centredLeft, true);
        d = py + 144;
    }

    {
        const auto df = font (14.75f, true);
        juce::AttributedString text;
        text.append (info.description.isEmpty() ? juce::String ("No description.") : info.description, df, white (0xe0));
        text.setLineSpacing (0.35f * df.getHeight());
        text.setWordWrap (juce::AttributedString::byWord);
        juce::TextLayout tl;
        tl.createLayout (text, pw - 36);
        tl.draw (g, { px + 18, d, pw - 36, tl.getHeight() + 4 });
    }

    g.setFont (font (12.98f, true));
    g.setColour (white (0x73));
    g.drawText ("SIGNAL CHAIN", juce::Rectangle<float> (px + 18, d + 104, pw - 36, 16), juce::Justification::centredLeft, true);

    // Maps a place in the chain to an engine number, so the chips follow the order stored in the
    // preset file. Each entry is used as an index and has to be 0 to 4.
    const auto order = engineOrderOfFile (library->getPresetFile (selectedFolder, selectedName));
    // One fifth of the inner width. A panel 300 wide gives slots of 52.8: a chip of 48.8 and a gap
    // of 4 for the connecting line.
    const float q = (pw - 36.0f) / 5.0f;
    // At least 2 pixels larger than the row of chips on each side and rounded outwards, so it
    // holds the borders of the pulsing chips.
    chainArea = juce::Rectangle<float> (px + 16, d + 126, pw - 32, 40).getSmallestIntegerContainer();
    for (int i = 0; i < 5; ++i)
    {
        const int e = order[(size_t) i];
        const juce::Rectangle<float> chip (px + 18 + (float) i * q, d + 128, q - 4, 36);
        const auto colour = Zida::engineColour (e);
        if (used[(size_t) e])
        {
            fillRR (g, chip, 4.0f, alphaOf (colour, 0.22f + 0.10f * pulse));
            strokeRR (g, chip, 4.0f, 1.2f, colour.withAlpha ((juce::uint8) 0xd9));
            g.setColour (white (0xf2));
        }
        else
        {
            fillRR (g, chip, 4.0f, white (0x0a));
            strokeRR (g, chip, 4.0f, 1.0f, white (0x1a));
            g.setColour (white (0x38));
        }
        g.drawText (kEngineShort[e], chip, juce::Justification::centred, true);
        if (i < 4)
        {
            // The connection is bright only when the engines on both sides of the gap are used.
            const bool lit = used[(size_t) e] && used[(size_t) order[(size_t) i + 1]];
            g.setColour (white (lit ? 0x73 : 0x1f));
            g.drawLine (chip.getRight(), d + 146, chip.getRight() + 4, d + 146, 1.0f);
        }
    }

    const float a = pw - 36;
    const float b = std::nearbyint (a * 9.0f / 16.0f);
    // The 16:9 picture is meant to end 14 pixels above the LOAD button, but never starts less than
    // 20 pixels below the chips. For a panel 356 by 600 with a meta line, a is 320 and b is 180;
    // the choice is between 328 and 350 below the panel top, and 350 is taken.
    const float top = std::max (d + 184, py + ph - 70 - b);
    const juce::Rectangle<float> P (px + 18, top, a, b);
    // Drawn first, so a dark frame remains when there is no valid picture for the category.
    fillRR (g, P, 6.0f, juce::Colour (0x38000000));
    strokeRR (g, P, 6.0f, 1.0f, white (0x0f));
    {
        // The picture is kept at the size it is drawn, in physical pixels.
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        // Asked for in physical pixels, so it needs no further scaling: 320 by 180 at scale 1.5
        // becomes 480 by 270.
        const auto art = categoryArtAtSize (categoryArtKey (selectedFolder), juce::roundToInt (a * scale), juce::roundToInt (b * scale));
        if (art.isValid())
        {
            juce::Graphics::ScopedSaveState save (g);
            juce::Path clip;
            clip.addRoundedRectangle (P, 6.0f);
            // Rounds the corners of the picture. The clip ends with this block, before the LOAD
            // button is drawn.
            g.reduceClipRegion (clip);
            g.setOpacity (1.0f);
            g.drawImage (art, P);
            strokeRR (g, P, 6.0f, 1.0f, white (0x24));
        }
    }

    // Set before the hover test, so the mouse is checked against this frame's position and not the
    // last one's.
    loadButtonRect = { (int) px + 18, (int) (py + ph) - 56, (int) pw - 36, 38 };
    const bool loadHover = loadButtonRect.contains (mouse);
    fillRR (g, loadButtonRect.toFloat(), 6.0f, juce::Colour (loadHover ? 0x527fc0f0 : 0x2e7fc0f0));
    strokeRR (g, loadButtonRect.toFloat(), 6.0f, 1.2f, juce::Colour (loadHover ? 0xf27fc0f0 : 0x997fc0f0));
    g.setFont (font (16.52f, true));
    g.setColour (juce::Colours::white);
    g.drawText ("LOAD", loadButtonRect, juce::Justification::centred, true);
}
}
