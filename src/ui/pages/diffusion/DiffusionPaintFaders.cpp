/*
 * Paints the page's ground, header buttons, boxed panels and six vertical faders from a layout of
 * rectangles and a DiffView that carries values, hover, gesture state and time. drawPageHeader
 * lays an opaque ground, so it has to run before the panels; drawFadersPanel then draws its box,
 * the columns and last the label of the hovered column. Parts that stand still go through
 * drawStill with a key of their inputs, while moving parts are drawn directly within tight areas.
 * drawPanelBox and drawVerticalFader work out how far their ink reaches, then hand over to a
 * function ending in Now. The layers and cached clips belong to the caller.
 */
#include "ui/pages/diffusion/DiffusionPaintFaders.h"
#include "ui/pages/diffusion/DiffusionFills.h"
#include "ui/pages/diffusion/DiffusionFonts.h"
#include "ui/draw/TightFill.h"
#include "ui/look/Palette.h"

#include <algorithm>
#include <cmath>

namespace lm::diffpage
{
namespace
{
    using R = juce::Rectangle<float>;

    // Seven tenths of the way from the given colour to white, for the bright parts of glyphs and
    // glows.
    juce::Colour A7 (juce::Colour a) { return a.interpolatedWith (white, 0.7f); }

    // Graphics' rounded rectangle, ellipse and line fills, laid over the
    // shape's own rows only (the same pixels): a fader's moving parts are
    // small against the tall clip of its column.
    // (A gradient straight into the image where DirectFill draws it.)
    void fillRoundedTight (juce::Graphics& g, R r, float corner)
    {
        fillRoundedFast (g, r, corner);
    }

    void fillEllipseTight (juce::Graphics& g, R r)
    {
        fillEllipseFast (g, r);
    }

    void drawLineTight (juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness)
    {
        drawLineFast (g, x1, y1, x2, y2, thickness);
    }

    // Scales each channel by about 0.69 and truncates, so 200 becomes 137. The result is opaque
    // whatever the alpha of the input, so callers set the alpha afterwards.
    juce::Colour darkened45 (juce::Colour a)
    {
        const auto ch = [] (juce::uint8 c) { return (juce::uint8) (int) ((float) c * 0.6896551f); };
        return juce::Colour (ch (a.getRed()), ch (a.getGreen()), ch (a.getBlue()));
    }

    // The gradient runs between y0 and y1, which need not be the edges of the area: a caller can
    // cut the area short and still keep the slope of the full fade.
    void fillVertical (juce::Graphics& g, R area, juce::Colour top, float y0, juce::Colour bottom, float y1)
    {
        g.setGradientFill (juce::ColourGradient (top, 0.0f, y0, bottom, 0.0f, y1, false));
        fillRectGradient (g, area);
    }

    // Shortens the titles of five letters to fit a narrow column; other labels pass unchanged. The
    // match is on capitals, as in the labels drawGlyph compares.
    juce::String shortTitle (const juce::String& label)
    {
        if (label == "SHAPE") return "SHP";
        if (label == "DECAY") return "DCY";
        if (label == "REGEN") return "RGN";
        if (label == "CHAOS") return "CHS";
        if (label == "DRAMA") return "DRM";
        return label;
    }

    // The page's ground, an opaque colour filling a rounded rectangle, under
    // a clip of rectangles: as DirectFill::fillColourPath lays it (the path's
    // table, each clip rectangle taking its own cut of it), but the whole
    // device pixels lying a pixel or more inside the straight sides, which
    // the table covers fully (the colour itself there), are set directly.
    class GroundFill : public DirectBlit
    {
    public:
        using DirectBlit::DirectBlit;

        // Returns true when the ground needs no more drawing, which includes an empty clip, and
        // false when the caller has to fill it another way. The false returns come before the
        // first pixel is written, so a fallback starts from an untouched image. The colour has to
        // be opaque because the direct writes below replace pixels instead of blending them.
        bool fill (const juce::Path& ground, R page, float corner)
        {
            if (state == nullptr || clipEmpty || clipRectangles == nullptr || ! state->fillType.isColour()
                || ! state->fillType.colour.isOpaque())
                return clipEmpty && state != nullptr;
            // With rotation or shear the straight sides would no longer follow pixel rows and
            // columns, and the inner rectangles below would not be fully covered.
            const auto t = state->transform.getTransformWith ({});
            if (t.mat01 != 0.0f || t.mat10 != 0.0f)
                return false;
            const auto area = tightTableArea (state->clip->getClipBounds(), ground, t);
            if (area.isEmpty())
                return true;
            juce::EdgeTable table (area, ground, t);
            juce::RectangleList<int> inside;
            // The page cut by the corner size above and below, then left and right: together the
            // two make a cross that leaves out just the four corner squares, where the coverage is
            // partial.
            for (const auto& side : { page.reduced (0.0f, corner), page.reduced (corner, 0.0f) })
            {
                const auto d = side.transformedBy (t);
                // Rounding inward and then stepping one more pixel keeps clear of the antialiased
                // edge. A side running from 0 to 600 in device pixels gives 1 to 599, and the
                // outermost column on each side is left to the table.
                const int x1 = (int) std::ceil (d.getX()) + 1, y1 = (int) std::ceil (d.getY()) + 1;
                const int x2 = (int) std::floor (d.getRight()) - 1, y2 = (int) std::floor (d.getBottom()) - 1;
                if (x2 > x1 && y2 > y1)
                    inside.add ({ x1, y1, x2 - x1, y2 - y1 });
            }
            // The image is mapped only once there is an area to fill, and the mapping is kept in
            // destData for the pieces that follow.
            if (! destData)
                destData.emplace (state->image, juce::Image::BitmapData::readWrite);
            const auto colour = state->fillType.colour.getPixelARGB();
            SolidFiller filler { *destData, colour };
            for (const auto& r : *clipRectangles)
            {
                const auto piece = r.getIntersection (table.getMaximumBounds());
                if (piece.isEmpty())
                    continue;
                // Starts as the whole piece and loses each part that is set directly, so the table
                // afterwards covers just what is left.
                juce::RectangleList<int> rest (piece);
                for (const auto& in : inside)
                {
                    const auto full = piece.getIntersection (in);
                    if (full.isEmpty())
                        continue;
                    for (int y = full.getY(); y < full.getBottom(); ++y)
                    {
                        auto* row = reinterpret_cast<juce::uint32*> (destData->getLinePointer (y)) + full.getX();
                        // A plain store gives the same pixel as blending here, since the colour is
                        // opaque and the coverage full.
                        std::fill (row, row + full.getWidth(), colour.getNativeARGB());
                    }
                    rest.subtract (full);
                }
                for (const auto& part : rest)
                {
                    // Each remaining part takes its cut from the one table made for the whole
                    // shape, so the edge coverage does not depend on how the clip happens to be
                    // divided.
                    juce::EdgeTable cut (part);
                    cut.clipToEdgeTable (table);
                    if (! cut.isEmpty())
                        cut.iterate (filler);
                }
            }
            return true;
        }
    };

    // Tells whether the hover key belongs to the column with this title. Two columns change their
    // title, but their key stays the same: "pre" also matches RATE and REGEN, and "damp" also
    // matches DRAMA and CHAOS.
    bool faderHovered (const juce::String& key, const juce::String& label)
    {
        // Without this an empty key would match a column with an empty label.
        if (key.isEmpty())
            return false;
        if (key == label.toLowerCase())
            return true;
        if (key == "damp" && (label == "DRAMA" || label == "CHAOS"))
            return true;
        return key == "pre" && (label == "RATE" || label == "REGEN");
    }

    // Draws the moving pattern inside the filled part of a rail, chosen by the column's title. The
    // caller has already clipped to the rounded rail and skips the call for an empty fill. ft and
    // bottom are the top and bottom of the fill, while y is the top of the whole track, which
    // DECAY needs because its trail rises above the fill.
    void drawGlyph (juce::Graphics& g, const juce::String& label, R fill, float v, float ft, float bottom, float h,
                    float cx, float y, juce::Colour A, const DiffView& view)
    {
        const float t = view.t;
        const float fh = fill.getHeight(), fx = fill.getX(), fw = fill.getWidth();
        if (label == "SHAPE")
        {
            // Higher values give thicker bars set closer together: at 0 a bar of 2 with a gap of
            // 8, at 1 a bar of 5 with a gap of 1. The period pb therefore goes from 10 down to 6
            // and cannot reach zero, which fmod below depends on.
            const float bh = 2.0f + 3.0f * v, gap = 1.0f + 7.0f * (1.0f - v), pb = bh + gap;
            g.setColour (withA8 (A, 0xcc));
            for (int n = 0; n < 400; ++n)
            {
                // yn is the lower edge of bar n. It climbs with time and wraps after one period;
                // the loop stops at the top of the fill, and the limit of 400 bounds it for very
                // tall tracks.
                const float yn = bottom - std::fmod (9.0f * t, pb) - (float) n * pb;
                if (yn <= ft)
                    break;
                g.fillRect (R (fx, yn - bh, fw, bh));
            }
            // Above the middle a wash over the whole fill closes the gaps gradually, from nothing
            // at 0.5 to an alpha of 0.45 at 1.
            if (v > 0.5f)
            {
                g.setColour (withA (A, 0.9f * (v - 0.5f)));
                g.fillRect (fill);
            }
        }
        else if (label == "SIZE")
        {
            juce::Graphics::ScopedSaveState s (g);
            // The light band below starts and ends outside the fill, so it is clipped to the fill
            // and not just to the rail.
            g.reduceClipRegion (fill.toNearestInt());
            g.setColour (withA8 (A, 0x80));
            g.fillRect (fill);
            const float phi = std::fmod (0.4f * t, 1.0f);
            // The band is 48 high. At phi 0 its centre is 24 below the fill and at phi 1 it is 24
            // above, so it is wholly out of sight when the cycle wraps and no jump shows.
            const float yc = bottom + 24.0f - (fh + 48.0f) * phi;
            juce::ColourGradient grad (A7 (A).withAlpha ((juce::uint8) 0), 0.0f, yc - 24.0f,
                                       A7 (A).withAlpha ((juce::uint8) 0), 0.0f, yc + 24.0f, false);
            grad.addColour (0.5, A7 (A).withAlpha ((juce::uint8) 0x59));
            g.setGradientFill (grad);
            fillRectGradient (g, R (fx, yc - 24.0f, fw, 48.0f));
        }
        else if (label == "PRE")
        {
            g.setColour (withA8 (A, 0x59));
            g.fillRect (fill);
            g.setColour (withA (A7 (A), 0.35f + 0.6f * juce::jlimit (0.0f, 1.0f, view.transientFlash)));
            g.fillRect (R (fx, bottom - 2.5f, fw, 2.5f));
            // The share of each cycle in which the pulse waits at the bottom. It is held between
            // 0.05 and 0.85, so a short wait and some travel remain even at the ends of the range.
            const float g0 = juce::jlimit (0.05f, 0.85f, v);
            const float phi = std::fmod (0.5f * t, 1.0f);
            if (phi > g0)
            {
                // Rescales what is left of the cycle to a climb from 0 to 1. With a wait of 0.5,
                // phi 0.75 gives q 0.5 and puts the pulse halfway up the fill.
                const float q = (phi - g0) / std::max (1.0f - g0, 0.05f);
                const float yP = bottom - q * fh;
                // The level brightens the pulse, but a quarter of the strength stays in silence so
                // that it remains visible.
                const float kp = 0.25f + 0.75f * juce::jlimit (0.0f, 1.0f, view.levelFast);
                // The tail hangs below the head and is cut at the bottom of the track. Its
                // gradient still spans the full 22, so a short tail keeps its slope while the
                // pulse is leaving the bottom.
                fillVertical (g, R (fx, yP, fw, std::min (bottom - yP, 22.0f)), withA (A, 0.55f * kp), yP,
                              A.withAlpha ((juce::uint8) 0), yP + 22.0f);
                g.setColour (withA (A7 (A), 0.55f + 0.45f * kp));
                fillEllipseFast (g, { cx - 2.2f, yP - 2.2f, 4.4f, 4.4f });
            }
        }
        else if (label == "DECAY")
        {
            g.setColour (withA8 (A, 0xd9));
            g.fillRect (fill);
            // The trail above the fill grows with the value and stops at the top of the track.
            // With h 200 and v 0.5 it is 45 high; at v 1 the fill already reaches the top and no
            // trail is left.
            const float tt = std::max (ft - 0.45f * h * v, y);
            const float lt = ft - tt;
            // This also keeps a zero length out of the fmod and the division below.
            if (lt > 1.0f)
            {
                fillVertical (g, R (fx, tt, fw, lt), A.withAlpha ((juce::uint8) 0), tt, withA8 (A, 0x66), ft);
                for (int n = 0; n < 4; ++n)
                {
                    // Four lines rise from the top of the fill, spaced by 0.27 of the trail and
                    // wrapped at its length. Their alpha falls with the remaining distance to the
                    // trail's top, so a line fades out before it wraps.
                    const float yn = ft - std::fmod (20.0f * t + 0.27f * (float) n * lt, lt);
                    g.setColour (withA (A7 (A), std::max (0.0f, std::min (0.55f, 0.55f * (yn - tt) / lt))));
                    g.fillRect (R (fx, yn, fw, 1.5f));
                }
            }
        }
        else if (label == "MIX")
        {
            fillVertical (g, fill, withA8 (A, 0xf2), ft, withA8 (darkened45 (A), 0xa6), bottom);
            const float p = 0.5f;
            g.setColour (withA (A7 (A), 0.3f + 0.3f * p));
            g.fillRect (R (fx, ft, fw, 1.6f));
        }
        else
        {
            // Titles without a pattern of their own get a still gradient, dark at the top of the
            // fill and bright at the bottom. The accent sits at the share v measured from the top,
            // held off both ends so it does not fall on an end stop.
            juce::ColourGradient grad (juce::Colour (0xeb1e0f2d), 0.0f, ft, withA8 (A7 (A), 0xe6), 0.0f, bottom, false);
            grad.addColour (juce::jlimit (0.05, 0.95, (double) v), withA8 (A, 0xb2));
            g.setGradientFill (grad);
            fillRectGradient (g, fill);
        }
    }
}

namespace
{
    void drawVerticalFaderNow (juce::Graphics& g, R track, float value, const juce::String& label, int index,
                               const DiffView& view, FaderLayers& layers);
    // A null linesClip makes the function build its clip on each call instead of taking it from a
    // cache.
    void drawPanelBoxNow (juce::Graphics& g, R box, const juce::String& title, const juce::String& tag, juce::Colour A,
                          CachedClip* linesClip);
}

void drawPanelBox (juce::Graphics& g, R box, const juce::String& title, const juce::String& tag, juce::Colour A)
{
    // The title's glow reaches 12 units above the box; everything else lies within 2 of it.
    drawWithin (g, box.expanded (2.0f, 13.0f), [&] { drawPanelBoxNow (g, box, title, tag, A, nullptr); });
}

// Draws the same box but keeps the clip of the edge lines between calls. The clip is keyed by the
// box's rectangle, so each box should have a CachedClip of its own; two boxes sharing one would
// keep replacing it.
void drawPanelBox (juce::Graphics& g, R box, const juce::String& title, const juce::String& tag, juce::Colour A,
                   CachedClip& linesClip)
{
    drawWithin (g, box.expanded (2.0f, 13.0f), [&] { drawPanelBoxNow (g, box, title, tag, A, &linesClip); });
}

namespace
{
void drawPanelBoxNow (juce::Graphics& g, R box, const juce::String& title, const juce::String& tag, juce::Colour A,
                      CachedClip* linesClip)
{
    const float x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    // The centres of the right and bottom border lines, half a unit inside the box: a width of 100
    // puts Rx at x + 99.5. The max keeps them from falling left of or above the first line in a
    // box smaller than one unit.
    const float Rx = x + 0.5f + std::max (w - 1.0f, 0.0f), B = y + 0.5f + std::max (h - 1.0f, 0.0f);

    g.setColour (withA8 (A, 0x73));
    drawRoundedFast (g, box, 3.0f, 1.0f);
    {
        juce::Graphics::ScopedSaveState s (g);
        juce::Path clip;
        // The corner grows by the same 1.5 as the box, which keeps it concentric with the border's
        // corner of 3.
        clip.addRoundedRectangle (box.expanded (1.5f), 4.5f);
        if (linesClip != nullptr)
            reduceClipCached (g, *linesClip, clip, StillKey() << box);
        else
            g.reduceClipRegion (clip);
        // Light lines go on the top and right edges and dark ones 2.2 further in, as if lit from
        // the upper right. They start and end about 7 short of the corners, where straight lines
        // would leave the curve.
        g.setColour (withA8 (A.interpolatedWith (white, 0.5f), 0x3d));
        drawLineFast (g, x + 7.5f, y + 0.5f, Rx - 7.0f, y + 0.5f, 1.2f);
        drawLineFast (g, Rx, y + 7.5f, Rx, B - 7.0f, 1.2f);
        g.setColour (black.withAlpha ((juce::uint8) 0x7a));
        drawLineFast (g, x + 7.5f, y + 2.7f, Rx - 7.0f, y + 2.7f, 1.5f);
        drawLineFast (g, Rx - 2.2f, y + 7.5f, Rx - 2.2f, B - 7.0f, 1.5f);
    }

    if (title.isNotEmpty())
    {
        const auto font = monoFont (11.0f, true);
        const float tw = textWidth (font, title);
        const float cx = x + 10.0f + (tw + 24.0f) / 2.0f;
        const float rad = 0.55f * std::max (24.0f, tw + 24.0f);
        // The glow is centred on the caption and fades out at just over half the strip's width, so
        // its sides end softly, while the strip cuts it at 12 above and below the border.
        g.setGradientFill (juce::ColourGradient (withA8 (A, 0x38), cx, y, A.withAlpha ((juce::uint8) 0), cx + rad, y, true));
        fillRectGradient (g, R (x + 10.0f, y - 12.0f, tw + 24.0f, 24.0f));
        // Painted after the border and the glow, the plate opens a gap in the top line for the
        // title to sit in.
        const R plate (x + 12.0f, y - 6.5f, tw + 10.0f, 13.0f);
        g.setColour (::kBg);
        g.fillRect (plate);
        g.setColour (A.interpolatedWith (white, 0.55f));
        g.setFont (font);
        g.drawText (title, plate, juce::Justification::centred, true);
    }
    if (tag.isNotEmpty())
    {
        const auto font = monoFont (10.0f, true);
        const float gw = textWidth (font, tag);
        // Placed from the right: the plate ends 12 short of the box's right edge, matching the 12
        // before the title's plate on the left. A long title and tag are not kept apart here.
        const R plate (x + w - 20.0f - gw, y - 6.0f, gw + 8.0f, 12.0f);
        g.setColour (::kBg);
        g.fillRect (plate);
        g.setColour (withA8 (A, 0x99));
        g.setFont (font);
        g.drawText (tag, plate, juce::Justification::centred, true);
    }
}

}

// Draws one text button of the header. The index picks its press time and is compared with
// hoveredAction, so it has to be the same number the input side uses for that button.
void drawHeaderAction (juce::Graphics& g, R r, const juce::String& text, int index, const DiffView& v)
{
    const float age = v.t - v.actionPressTime[(size_t) index];
    // Falls from 1 to 0 over 0.35 after a press; a press time later than the current time gives a
    // negative age and no pulse. At age 0.07 the pulse is 0.8, which makes the fill below 0.24, or
    // 0.34 with the hover added.
    const float pulse = (age >= 0.0f && age < 0.35f) ? 1.0f - age / 0.35f : 0.0f;
    const bool hovered = v.hoveredAction == index;
    const float fill = std::min (1.0f, 0.3f * pulse + (hovered ? 0.1f : 0.0f));
    if (fill > 0.001f)
    {
        g.setColour (withA (v.accent, fill));
        g.fillRect (r);
    }
    if (hovered)
    {
        // Three nested shapes build a soft glow: each smaller one is a little stronger and lies
        // over the larger ones. The widest spreads 5, which the margin of 6 in drawPageHeader has
        // to cover.
        const float grow[3] = { 5.0f, 10.0f / 3.0f, 5.0f / 3.0f };
        const float corner[3] = { 2.0f, 4.0f / 3.0f, 2.0f / 3.0f };
        const int alpha[3] = { 7, 11, 16 };
        for (int i = 0; i < 3; ++i)
        {
            auto e = r.expanded (grow[i]);
            g.setColour (withA8 (v.accent, alpha[i]));
            fillRoundedFast (g, e.withWidth (std::max (0.0f, e.getWidth())).withHeight (std::max (0.0f, e.getHeight())), corner[i]);
        }
    }
    if (pulse > 0.001f)
    {
        g.setColour (withA (v.accent, 0.85f * pulse));
        g.drawRect (r, 1.0f);
    }
    g.setColour (v.accent);
    g.setFont (uiSemiFont (10.4f));
    g.drawText (text, r, juce::Justification::centred, true);
}

// Draws the lamp and caption in one of three states, with recording taking precedence over
// playing. The two active states move with time; the idle one does not use it, which lets
// drawPageHeader keep it in a still layer.
void drawGestureButton (juce::Graphics& g, R r, const DiffView& v)
{
    const juce::Point<float> c (r.getX() + 18.0f, r.getCentreY());
    const float t = v.t;
    juce::Colour labelColour = v.accent;
    float labelAlpha = 0.92f;
    if (v.gestureRecording)
    {
        const float pA = std::sin (6.0f * t) * 0.5f + 0.5f;
        g.setColour (withA (juce::Colour (0xffff2233), 0.2f * pA + 0.25f));
        fillEllipseFast (g, { c.x - 6.5f, c.y - 6.5f, 13.0f, 13.0f });
        g.setColour (withA (juce::Colour (0xffff2233), 0.15f * pA + 0.85f));
        fillEllipseFast (g, { c.x - 4.0f, c.y - 4.0f, 8.0f, 8.0f });
        // The part of the recording still to come. The arc starts at nine o'clock and shrinks back
        // to that point: progress 0 gives a full ring and 0.75 a quarter. Near the end it is
        // skipped, so no empty arc is stroked.
        const float rem = 1.0f - v.recordProgress;
        if (rem > 0.001f)
        {
            juce::Path arc;
            arc.addCentredArc (c.x, c.y, 8.0f, 8.0f, 0.0f, -juce::MathConstants<float>::halfPi,
                               -juce::MathConstants<float>::halfPi + rem * juce::MathConstants<float>::twoPi, true);
            g.setColour (withA (juce::Colour (0xffff4444), 0.3f * pA + 0.6f));
            strokePathFast (g, arc, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        labelColour = juce::Colour (0xffff4444);
        labelAlpha = 0.3f * pA + 0.7f;
    }
    else if (v.gesturePlaying)
    {
        const float pB = std::sin (3.2f * t) * 0.5f + 0.5f;
        g.setColour (withA (white, 0.2f * pB + 0.8f));
        fillEllipseFast (g, { c.x - 2.6f, c.y - 2.6f, 5.2f, 5.2f });
        // One turn takes 2 units of time; fmod keeps the angle small however long playing goes on.
        // The arc spans a quarter of the circle.
        const float a = std::fmod (juce::MathConstants<float>::pi * t, juce::MathConstants<float>::twoPi);
        juce::Path arc;
        arc.addCentredArc (c.x, c.y, 6.2f, 6.2f, 0.0f, a, a + juce::MathConstants<float>::halfPi, true);
        g.setColour (juce::Colour (0xd9ffffff));
        strokePathFast (g, arc, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        labelColour = white;
        labelAlpha = 0.15f * pB + 0.85f;
    }
    else
    {
        g.setColour (withA8 (v.accent, 0xb2));
        drawEllipseFast (g, { c.x - 4.0f, c.y - 4.0f, 8.0f, 8.0f }, 1.0f);
    }
    // The caption follows the lamp's colour and breathes with it, so in the active states it too
    // has to be redrawn over time.
    g.setColour (withA (labelColour, labelAlpha));
    g.setFont (uiSemiFont (10.4f));
    g.drawText ("GESTURE", R (r.getX() + 28.0f, r.getY(), r.getWidth() - 28.0f, r.getHeight()),
                juce::Justification::centredLeft, true);
}

void drawVerticalFader (juce::Graphics& g, R track, float value, const juce::String& label, int index,
                        const DiffView& view, FaderLayers& layers)
{
    const float x = track.getX(), y = track.getY(), w = track.getWidth(), h = track.getHeight();
    if (h <= 0.0f)
        return;
    // All the fader draws: the cast shadow and the rail's glow, the captions,
    // and the thumb's glow (its widest spread is 19) and fill glow round the thumb.
    const float cx0 = x + w / 2.0f, cw0 = std::max (w / 0.18f, 30.0f);
    // These repeat the shadow's offset and width from drawVerticalFaderNow, as cw0 repeats its
    // column width. If one of those formulas changes, the copy here has to change with it or the
    // reach no longer fits the ink.
    const float s1 = std::max (2.0f * w, 11.0f), s2 = std::max (3.6f * w, 12.0f);
    // The widest of half the thumb, half the fill glow and half the fill, plus 21 for the thumb's
    // glow of at most 19. With w 5 these are 10, 12 and 3.75, so half is 33. The 26 above and
    // below the track likewise covers half a thumb, 4.5, and the 19.
    const float half = std::max ({ std::max (4.0f * w, 20.0f) / 2.0f, 0.4f * cw0, std::max (1.5f * w, 5.0f) / 2.0f }) + 21.0f;
    const R reach = R (cx0 - half, y - 26.0f, 2.0f * half, h + 52.0f)
                        .getUnion (R (cx0 - s1 - s2, y - 8.0f, s2, h + 16.0f))
                        .getUnion (R (x - 0.25f * w, y, 1.5f * w, h).expanded (7.0f))
                        .getUnion (R (cx0 - cw0 / 2.0f - 8.0f, y - 18.0f, cw0 + 16.0f, h + 36.0f));
    drawWithin (g, reach, [&] { drawVerticalFaderNow (g, track, value, label, index, view, layers); });
}

namespace
{
// Draws a fader from back to front: the still parts below, the glyph clipped to the rail, the fill
// glow, the thumb, and the two captions. Still parts and captions come from layers, while the
// middle ones depend on time and are drawn on each call.
void drawVerticalFaderNow (juce::Graphics& g, R track, float value, const juce::String& label, int index,
                           const DiffView& view, FaderLayers& layers)
{
    const float x = track.getX(), y = track.getY(), w = track.getWidth(), h = track.getHeight();
    const juce::Colour A = view.accent;
    const float cx = x + w / 2.0f, cy = y + h / 2.0f, bottom = y + h;
    // The geometry uses the value limited to 0 to 1, with the fill growing up from the bottom. On
    // a track 200 high a value of 0.25 gives a fill of 50, and ft, its top edge, is also the
    // centre line of the thumb.
    const float fh = juce::jlimit (0.0f, 1.0f, value) * h, ft = bottom - fh;
    const R rail (x - 0.25f * w, y, 1.5f * w, h);
    const float rc = std::min (0.6f * w, 3.5f);
    const float fw = std::max (1.5f * w, 5.0f), fx = cx - fw / 2.0f;
    const R fill (fx, ft, fw, fh);
    const float cw = std::max (w / 0.18f, 30.0f);
    // Strength of shadows and highlights, rising across the panel from 0.6 in the first column to
    // 1 in the sixth.
    const float depth = 0.6f + 0.4f * (float) juce::jlimit (0, 5, index) / 5.0f;
    // A slow breath for the glows. The time offset of 0.62 per column makes it travel across the
    // panel; the last column stays at the middle value of 0.5.
    const float p = index < 5 ? 0.5f + 0.5f * std::sin (2.5f * (view.t + 0.62f * (float) index)) : 0.5f;
    const float L = juce::jlimit (0.0f, 1.0f, view.levelFast);
    const bool hovered = faderHovered (view.hoverKey, label);

    juce::Path railPath;
    railPath.addRoundedRectangle (rail, rc);

    // 1-5 do not move while the value, the accent and the hover stay.
    const float s1 = std::max (2.0f * w, 11.0f), s2 = std::max (3.6f * w, 12.0f);
    // The margin of 7 round the rail takes in the hover glow, which spreads 6.
    const R underArea = R (cx - s1 - s2, y - 8.0f, s2, h + 16.0f).getUnion (rail.expanded (7.0f));
    // The key names what the drawing depends on, with index standing for depth. A new input used
    // inside the lambda has to join the key, or the layer would keep showing the old picture. The
    // lambda draws into lg, the layer's context, and not into g.
    drawStill (g, layers.under, underArea, StillKey() << track << A << hovered << index, [&] (juce::Graphics& lg)
    {
    // 1. Cast shadow to the left.
    lg.setGradientFill (juce::ColourGradient (withA (black, 0.4f * depth), cx - s1, cy, black.withAlpha ((juce::uint8) 0),
                                             cx - s1 - s2, cy, false));
    lg.fillRect (R (cx - s1 - s2, y - 8.0f, s2, h + 16.0f));

    // 2-3. Hover glow and rail.
    if (hovered)
    {
        // Four nested shapes, each smaller and stronger than the last, add up to a glow that
        // deepens towards the rail.
        const float grow[4] = { 6.0f, 4.5f, 3.0f, 1.5f }, corner[4] = { 4.0f, 3.0f, 2.0f, 1.0f };
        const int alpha[4] = { 0x0a, 0x0e, 0x12, 0x16 };
        for (int i = 0; i < 4; ++i)
        {
            lg.setColour (withA8 (A, alpha[i]));
            fillRoundedFast (lg, rail.expanded (grow[i]), corner[i]);
        }
    }
    lg.setColour (withA8 (A, hovered ? 0x4c : 0x2e));
    fillRoundedFast (lg, rail, rc);

    {
        // The rounded clip belongs to the two inner shades alone: the tick ladder after this block
        // is drawn without it.
        juce::Graphics::ScopedSaveState s (lg);
        lg.reduceClipRegion (railPath);
        // The top shade covers 6% of the track's height and at least 3 units, so it does not
        // vanish on a short track.
        const float sh = std::max (0.06f * h, 3.0f);
        fillVertical (lg, R (rail.getX(), y, 1.5f * w, sh), black.withAlpha ((juce::uint8) 0x8c), y,
                      black.withAlpha ((juce::uint8) 0), y + sh);
        // The second shade starts at the right edge and fades to nothing after 0.6 of the rail's
        // width towards the left.
        lg.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) 0x4c), rail.getRight(), y,
                                                 black.withAlpha ((juce::uint8) 0), rail.getRight() - 0.6f * rail.getWidth(), y,
                                                 false));
        lg.fillRect (rail);
    }

    // 5. Tick ladder.
    lg.setColour (withA8 (A, 0x80));
    // Marks at each tenth of the track; the two ends are left out because the rail's own edges
    // show them.
    for (int k = 1; k <= 9; ++k)
        drawLineFast (lg, rail.getX(), y + h * (float) k / 10.0f, rail.getRight(), y + h * (float) k / 10.0f, 0.3f);
    });

    // 6. Glyph.
    {
        juce::Graphics::ScopedSaveState s (g);
        // First to a rectangle round the rail (well clear of it, so no edge
        // of the rail's coverage is clamped to the table's sides): the rail's
        // coverage and the glyph's fills are then made over its rows alone.
        g.reduceClipRegion (rail.getSmallestIntegerContainer().expanded (3));
        // The clip's key holds the rail and its corner but not the value, so moving the fader does
        // not make the clip anew.
        reduceClipCached (g, layers.rail, railPath, StillKey() << rail << rc);
        if (fh > 0.0f)
            drawGlyph (g, label, fill, value, ft, bottom, h, cx, y, A, view);
    }

    // 7. Fill glow, within its widest band (W1 is at most 0.8 cw across).
    if (fh > 1.0f)
        drawWithin (g, R (cx - 0.4f * cw, ft, 0.8f * cw, fh), [&]
    {
        // gg is the strength of the outer bands and breathes with p between 0.16 and 0.24; bw is
        // the width of the bright core.
        const float gg = 0.16f + 0.08f * p, bw = std::max (1.5f * w, 6.0f);
        // The widest band adds 15 to the core unless the column is too narrow. With w 5 the core
        // is 7.5 and the limit 24, so W1 is 22.5 and the four widths are 22.5, 17.5, 12.5 and 7.5.
        const float W1 = std::min (0.8f * cw, bw + 15.0f), e = W1 - bw;
        const float widths[4] = { W1, bw + 2.0f * e / 3.0f, bw + e / 3.0f, bw };
        const float tops[3] = { 0.5f, 0.6667f, 0.8333f }, bots[3] = { 0.06f, 0.08f, 0.1f };
        // From the widest band to the core, so the brighter ones lie on top. The fourth pass is
        // the core and takes its own colours, since tops and bots hold three entries.
        for (int b = 0; b < 4; ++b)
        {
            const float bwid = widths[b];
            const juce::Colour top = b < 3 ? withA (A, tops[b] * gg * depth) : withA (A7 (A), 0.9f * depth);
            const juce::Colour bot = b < 3 ? withA (A, bots[b] * gg * depth) : withA (A, 0.3f * depth);
            g.setGradientFill (juce::ColourGradient (top, 0.0f, ft, bot, 0.0f, bottom, false));
            const R band (cx - bwid / 2.0f, ft, bwid, fh);
            const float corner = b < 3 ? 0.45f * bwid : 0.4f * bw;
            juce::Path shape;
            shape.addRoundedRectangle (band, corner);
            // Each band has a cache entry of its own, keyed by shape alone. The colours change
            // with the breath and are taken from the gradient set on g, so they stay out of the
            // key.
            fillLinearCached (g, layers.fillGlow[(size_t) b], shape, StillKey() << band << corner);
        }
    });

    // 8. Thumb: all of it lies within its glow's spread (at least 8) round it
    // (the area a tick asks for it).
    const float TW = std::max (4.0f * w, 20.0f);
    // The thumb is 9 high and centred on the top of the fill, so at the ends of the range half of
    // it stands outside the track.
    const R T (cx - TW / 2.0f, ft - 4.5f, TW, 9.0f);
    // Breath and level both widen and brighten the glow: spread runs from 8 to 19. The reach in
    // drawVerticalFader is sized for that 19, so raising these factors means enlarging it too.
    const float k = 0.5f + 0.3f * p + 0.25f * L, spread = 8.0f + 5.0f * p + 6.0f * L;
    drawWithin (g, T.expanded (spread), [&]
    {
    for (int j = 0; j < 5; ++j)
    {
        // The shells shrink in fifths of the spread, from all of it to a fifth, with rising alpha,
        // so the glow is densest next to the thumb.
        const float ej = spread * (1.0f - 0.2f * (float) j);
        g.setColour (withA (A, k * (0.07f + 0.026f * (float) j)));
        fillRoundedTight (g, T.expanded (ej), 0.6f * ej);
    }
    const float q = 0.32f + 0.16f * depth;
    // The shadow falls to the left and down in three steps, the farthest first. The farthest is
    // also the faintest, at half of q, which softens the outer edge.
    for (float d : { 1.0f, 2.0f / 3.0f, 1.0f / 3.0f })
    {
        g.setColour (withA (black, q * (1.0f - 0.5f * d)));
        fillRoundedTight (g, T.translated (-1.8f * d, 2.8f * d).expanded (0.8f * d), 3.0f + 0.32f * d);
    }
    {
        const auto D = darkened45 (A);
        // The lower edge is darker still than darkened45 gives. The face runs from a lightened
        // accent at the top through the plain accent in the middle to this shade.
        const juce::Colour Dd ((juce::uint8) (int) (D.getRed() * 0.8f), (juce::uint8) (int) (D.getGreen() * 0.8f),
                               (juce::uint8) (int) (D.getBlue() * 0.8f));
        juce::ColourGradient grad (A.interpolatedWith (white, 0.38f * depth), cx, T.getY(), Dd, cx, T.getBottom(), false);
        grad.addColour (0.5, A);
        g.setGradientFill (grad);
        fillRoundedTight (g, T, 3.0f);
    }
    const R Tb = T.reduced (0.7f);
    g.setColour (withA (white, 0.62f * depth));
    // Top and right edges light, bottom and left edges dark: the same light from the upper right
    // as in the panel boxes, and in keeping with the shadow on the left. The ends stop 1.6 short
    // to stay clear of the rounded corners.
    drawLineTight (g, Tb.getX() + 1.6f, Tb.getY(), Tb.getRight() - 1.6f, Tb.getY(), 1.0f);
    drawLineTight (g, Tb.getRight(), Tb.getY() + 1.6f, Tb.getRight(), Tb.getBottom() - 1.6f, 1.0f);
    g.setColour (black.withAlpha ((juce::uint8) 0x80));
    drawLineTight (g, Tb.getX() + 1.6f, Tb.getBottom(), Tb.getRight() - 1.6f, Tb.getBottom(), 1.0f);
    drawLineTight (g, Tb.getX(), Tb.getY() + 1.6f, Tb.getX(), Tb.getBottom() - 1.6f, 1.0f);
    // Three grip grooves 2.6 apart round the thumb's centre line, each a dark line with a thin
    // light one just above it.
    for (float o : { -2.6f, 0.0f, 2.6f })
    {
        g.setColour (::kBg.withAlpha ((juce::uint8) 0x73));
        g.fillRect (R (T.getX() + 2.5f, ft + o - 0.2f, TW - 5.0f, 0.9f));
        g.setColour (withA (white, 0.28f * depth));
        g.fillRect (R (T.getX() + 2.5f, ft + o - 1.0f, TW - 5.0f, 0.7f));
    }
    {
        // A round highlight towards the right end and slightly above the middle. Its radius of
        // 4.95 carries it about 2.4 over the thumb's top edge, still within the glow's area.
        const float lx = T.getX() + 0.76f * TW, ly = ft - 1.98f;
        g.setGradientFill (juce::ColourGradient (withA (white, 0.55f * depth), lx, ly, white.withAlpha ((juce::uint8) 0),
                                                 lx + 4.95f, ly, true));
        fillEllipseTight (g, R (lx - 4.95f, ly - 4.95f, 9.9f, 9.9f));
    }
    });

    // 9-10. The title changes only with the accent and the mode, the value
    // text with the value too. Each is a layer of its own half of the column
    // (the title's glyphs lie above the rail, the value's below it, both far
    // from its middle), so they give the pixels of one layer of both.
    const auto text = faderValueText (label, value);
    const R captions (cx - cw / 2.0f - 8.0f, y - 18.0f, cw + 16.0f, h + 36.0f);
    // The key leaves out the value, so a moving fader does not redraw its title.
    drawStill (g, layers.title, captions.withBottom (cy), StillKey() << track << A << label, [&] (juce::Graphics& lg)
    {
    // 9. Title, all columns at the size the widest short caption allows.
    auto titleFont = uiSemiFont (9.2f);
    // Measures three fixed captions and not this column's own title, so columns of equal width
    // arrive at the same font size whatever mode their titles are in.
    const float widest = std::max ({ textWidth (titleFont, "SIZE"), textWidth (titleFont, "RATE"), textWidth (titleFont, "DAMP") });
    const float limit = std::max (cw - 4.0f, 14.0f);
    if (widest > limit)
        titleFont = titleFont.withHeight (titleFont.getHeight() * limit / widest);
    lg.setColour (A);
    lg.setFont (titleFont);
    lg.drawText (shortTitle (label),
                juce::Rectangle<int> ((int) (cx - (cw - 3.0f) / 2.0f - 4.0f), (int) (y - 17.0f), (int) (cw + 5.0f), 14),
                juce::Justification::centred, true);
    });
    // The key holds the finished text and not the raw value, so a movement too small to change the
    // displayed text keeps the layer.
    drawStill (g, layers.valueText, captions.withTop (cy), StillKey() << track << A << label << text, [&] (juce::Graphics& lg)
    {
    // 10. Value text, in the title's colour.
    lg.setColour (A);
    auto valueFont = uiSemiFont (9.0f);
    // The value is fitted by its own width, unlike the title, so one long text shrinks in its
    // column alone. With a limit of 31, a text 40 wide is scaled to 0.775 of its height.
    const float vw = textWidth (valueFont, text), vlimit = std::max (cw + 1.0f, 14.0f);
    if (vw > vlimit)
        valueFont = valueFont.withHeight (valueFont.getHeight() * vlimit / vw);
    lg.setFont (valueFont);
    lg.drawText (text,
                juce::Rectangle<int> ((int) (cx - (cw - 3.0f) / 2.0f - 2.0f), (int) (bottom + 5.0f), (int) (cw + 1.0f), 12),
                juce::Justification::centred, true);
    });
}

}

// Draws the box, then for each column its gesture ring and fader, and in a second pass the hover
// label, so that the label lies over the neighbouring columns as well.
void drawFadersPanel (juce::Graphics& g, const DiffPageLayout& l, const DiffView& v, FaderPanelLayers& layers)
{
    // The layer's area is a unit taller each way than the reach drawPanelBox uses for itself. As
    // the box is kept whole in this layer, the variant without a cached clip is enough.
    drawStill (g, layers.box, l.fadersPanel.expanded (2.0f, 14.0f), StillKey() << l.fadersPanel << v.accent,
               [&] (juce::Graphics& lg) { drawPanelBox (lg, l.fadersPanel, "DIFF FADERS", "06", v.accent); });
    const float pulse = std::sin (2.2f * v.t) * 0.5f + 0.5f;
    for (int i = 0; i < 6; ++i)
    {
        const auto T = l.faderTracks[(size_t) i];
        const int lane = v.columnLane (i);
        // A negative lane means the column has none, so the sign is tested before the lane is used
        // as an index.
        if (lane >= 0 && v.laneHasGesture[(size_t) lane])
            drawWithin (g, T.expanded (6.0f), [&] {
                auto outer = T.expanded (4.0f);
                g.setColour (withA (white, 0.2f * pulse + 0.16f));
                // Two outlines of different size per column, each with its own cached shape; the
                // pulse changes just their colour.
                auto& rings = layers.laneRings[(size_t) i];
                drawRoundedCached (g, rings[0], outer.withWidth (std::max (0.0f, outer.getWidth())), 8.0f, 3.0f);
                g.setColour (withA (white, 0.35f * pulse + 0.55f));
                drawRoundedCached (g, rings[1], T.expanded (1.5f), 6.0f, 1.4f);
            });
        drawVerticalFader (g, T, v.columnValue (i), v.columnTitle (i), i, v, layers.faders[(size_t) i]);
    }

    // Hover value label over the hovered column.
    static const char* const keys[6] = { "shape", "size", "pre", "decay", "damp", "mix" };
    for (int i = 0; i < 6; ++i)
    {
        // These keys stay with the column when its title changes, while the label below uses the
        // current title.
        if (v.hoverKey != keys[i])
            continue;
        const auto T = l.faderTracks[(size_t) i];
        const float value = v.columnValue (i);
        const auto title = v.columnTitle (i);
        const auto text = title + "  " + faderValueText (title, value, true);
        const auto font = uiSemiFont (10.0f);
        const float bw = textWidth (font, text) + 12.0f;
        const float xc = T.getX() + T.getWidth() / 2.0f - bw / 2.0f;
        const auto& P = l.fadersPanel;
        // Centred on the column, then kept 2 inside the panel's sides. If the label is too wide
        // for both, the last step can still move it past the left side.
        const float bx = xc < P.getX() + 2.0f ? P.getX() + 2.0f : std::min (xc, P.getRight() - bw - 2.0f);
        const float ky = T.getY() + T.getHeight() - value * T.getHeight();
        // The label is 15 high, so it ends 8 above the value's position. If it would come within 2
        // of the panel's top it goes 8 below instead, which happens at high values.
        float by = ky - 23.0f;
        if (by < P.getY() + 2.0f)
            by = ky + 8.0f;
        const R box (bx, by, bw, 15.0f);
        // The one unit of margin leaves room for the outer half of the border line.
        drawWithin (g, box.expanded (1.0f), [&] {
            g.setColour (::kBg.withAlpha ((juce::uint8) 0xf2));
            fillRoundedFast (g, box, 3.0f);
            g.setColour (withA8 (v.accent, 0xb2));
            drawRoundedFast (g, box, 3.0f, 1.0f);
            g.setColour (withA8 (v.accent.interpolatedWith (white, 0.7f), 0xf2));
            g.setFont (font);
            g.drawText (text, box, juce::Justification::centred, true);
        });
    }
}

// Lays the page's ground and the line under the header, then the three header buttons. While a
// press fades or the gesture lamp moves, the buttons are drawn directly; otherwise they come from
// one still layer.
void drawPageHeader (juce::Graphics& g, const DiffPageLayout& l, const DiffView& v, float width, float height,
                     StillLayer& still)
{
    // The ground under a clip of many pieces (the parts a tick asks for):
    // each piece takes its own cut of the shape's coverage.
    g.setColour (::kBg);
    {
        juce::Path ground;
        ground.addRoundedRectangle (R (0.0f, 0.0f, width, height), 6.0f);
        // Three ways to fill the same shape, tried in order, each next one used only when the one
        // before returns false. The corner is limited to half the page's size, as the path limits
        // its own, so that the inner rectangles of GroundFill match the shape on a very small
        // page.
        if (! GroundFill (g).fill (ground, R (0.0f, 0.0f, width, height), std::min ({ 6.0f, 0.5f * width, 0.5f * height }))
            && ! DirectFill (g).fillColourPath (ground))
            fillPathFast (g, ground);
    }
    g.setColour (withA8 (v.accent, 0x8c));
    drawLineFast (g, l.header.getX(), l.header.getBottom(), l.header.getRight(), l.header.getBottom(), 1.0f);

    // The same window of 0.35 as the pulse in drawHeaderAction. The two have to agree: if this one
    // were shorter, the layer could be made in the middle of a fade and hold it there.
    auto pressed = [&v] (int index) {
        const float age = v.t - v.actionPressTime[(size_t) index];
        return age >= 0.0f && age < 0.35f;
    };
    const bool lampMoves = v.gestureRecording || v.gesturePlaying;
    if (pressed (0) || pressed (1) || lampMoves)
    {
        // While only the lamp moves the page asks for little more than the
        // lamp: a button is drawn only where the clip reaches its ink (a
        // hovered button's glow spreads 5 round it, the lamp's arc 1 past
        // the GESTURE button).
        auto reaches = [&g] (R r) { return g.clipRegionIntersects (r.expanded (6.0f).getSmallestIntegerContainer()); };
        if (reaches (l.randomizeButton))
            drawHeaderAction (g, l.randomizeButton, "RANDOMIZE", 0, v);
        if (reaches (l.resetButton))
            drawHeaderAction (g, l.resetButton, "RESET", 1, v);
        if (reaches (l.gestureButton))
            drawGestureButton (g, l.gestureButton, v);
        // Leaves the still layer untouched, so it can serve again once the movement ends.
        return;
    }
    const auto area = l.randomizeButton.getUnion (l.resetButton).getUnion (l.gestureButton).expanded (6.0f);
    // Time is not in the key because nothing here moves: no press is fading and the lamp is idle.
    // The hovered button is in it, since its glow and fill are part of the layer.
    drawStill (g, still, area, StillKey() << v.accent << area << v.hoveredAction, [&] (juce::Graphics& lg)
    {
        drawHeaderAction (lg, l.randomizeButton, "RANDOMIZE", 0, v);
        drawHeaderAction (lg, l.resetButton, "RESET", 1, v);
        drawGestureButton (lg, l.gestureButton, v);
    });
}
}
