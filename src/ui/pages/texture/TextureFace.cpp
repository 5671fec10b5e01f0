/*
 * Paints the texture page's face from a TextureFaceView and fills in the hit records that go with
 * it. paintFace works through the page from the header down and splits its drawing in two: still
 * parts such as captions, grid and dividers, and live parts that follow the values, flashes and
 * clocks. Live parts are also skipped when their box is not visible to the painter. Hit areas set
 * directly in paintFace are written on every call, whichever part is drawn. The jittered lines go
 * through reachStroke and reachLine, which confine each stroke to the area its ink can touch.
 */
#include "ui/pages/texture/TextureFace.h"
#include "ui/draw/CachedText.h"
#include "ui/draw/HoloStroke.h"
#include "ui/look/Fonts.h"

#include <cmath>

namespace lm::tex
{
float hash (float x) noexcept
{
    // Subtracting the floor leaves a fraction from 0 up to 1 for negative products too: -2.25
    // gives 0.75. The same x gives the same result, so it can stand in for a random number that
    // must not change between frames.
    const float s = std::sin (x) * 43758.547f;
    return s - std::floor (s);
}

juce::String flangerStatus (const TextureFaceView& v)
{
    const auto& val = v.values;
    // COMB shows the manual value, the one whose rail is labelled MANUAL on the face.
    return "FLANGER  RATE " + rateText (val[rate]) + "  COMB " + pctText (val[manual]) + "%  DEPTH " + pctText (val[depth])
           + "%  RES " + pctText (val[res]) + "%";
}

juce::String bloomStatus (const TextureFaceView& v)
{
    const auto& val = v.values;
    // The cursor shows while floor(2.2 * phase) is even: from phase 0 to about 0.45 it is on, then
    // off until about 0.91.
    const bool cursor = ((int) std::floor (2.2f * v.phase)) % 2 == 0;
    return "BLOOM  AMOUNT " + pctText (val[amount]) + "%  DRIFT " + pctText (val[drift]) + "%  OUT " + outText (v.outPeak)
           + " DB" + (cursor ? " _" : "");
}

bool sameShownState (const TextureFaceView& a, const TextureFaceView& b) noexcept
{
    // The clocks t and phase and the output peak are not compared, so two views that differ only
    // in those count as the same although the live parts would draw differently. A new field that
    // changes the picture by itself has to be added here. Floats are compared exactly, so even a
    // tiny step in a flash counts as a change.
    return a.width == b.width && a.height == b.height && a.values == b.values && a.automated == b.automated
           && a.presetName == b.presetName && a.randomFlash == b.randomFlash && a.resetFlash == b.resetFlash
           && a.gestureFlash == b.gestureFlash && a.gestureRecording == b.gestureRecording
           && a.gestureLooping == b.gestureLooping && a.gestureProgress == b.gestureProgress
           && a.activeTransport == b.activeTransport && a.hoverTransport == b.hoverTransport;
}

namespace
{
    // The integer rectangle holding a stroke's ink: its points, the wander of
    // the jitter, the chroma pass's offset and the widths, with room for the
    // smoothing of a pixel at the smallest scale.
    juce::Rectangle<int> strokeReach (juce::Rectangle<float> points, float width, float chroma, float jitter)
    {
        // A stroke of width 1 with jitter 1.2 gets a margin of 6.2 on each side. Chroma widens the
        // area to the right only, and a negative one adds nothing. Too small a result would cut
        // ink off, because the callers use this rectangle as their clip.
        const float margin = jitter + width + 1.0f + 3.0f;
        return points.withWidth (points.getWidth() + juce::jmax (0.0f, chroma)).expanded (margin).getSmallestIntegerContainer();
    }
}

void reachStroke (juce::Graphics& g, const std::vector<juce::Point<float>>& points, float time, juce::Colour colour,
                  float alpha, float width, float seed, float chroma, float keep, float jitter)
{
    // Fewer than two points make no line. The next test drops strokes wholly outside the clip
    // before any clipping or stroking work is done.
    if (points.size() < 2)
        return;
    const auto reach = strokeReach (juce::Rectangle<float>::findAreaContainingPoints (points.data(), (int) points.size()),
                                    width, chroma, jitter);
    if (! g.clipRegionIntersects (reach))
        return;
    // Held in a named local so that it lasts until the stroke below has been drawn.
    const ReachClip clip (g, reach);
    lmhStroke (g, points, time, colour, alpha, width, seed, chroma, keep, jitter);
}

void reachLine (juce::Graphics& g, float x1, float y1, float x2, float y2, float time, juce::Colour colour,
                float alpha, float width, float seed, float chroma, int segments, float keep, float jitter)
{
    // The two points may come in any order, since the rectangle is built from opposite corners. A
    // level or upright line has an empty rectangle at first, and the margin gives it an area.
    const auto reach = strokeReach (juce::Rectangle<float> (juce::Point<float> (x1, y1), juce::Point<float> (x2, y2)), width,
                                    chroma, jitter);
    if (! g.clipRegionIntersects (reach))
        return;
    const ReachClip clip (g, reach);
    lmhLine (g, x1, y1, x2, y2, time, colour, alpha, width, seed, chroma, segments, keep, jitter);
}

void FacePainter::frame (float x1, float y1, float x2, float y2, juce::Colour c, float alpha, float thickness,
                         float seed, float jitter) const
{
    // The edges use seed to seed + 3 in the order top, bottom, left, right, so that they need not
    // wander alike. The horizontal edges get 7 segments and the vertical ones 4.
    const float t = view.t;
    reachLine (g, x1, y1, x2, y1, t, c, alpha, thickness, seed, 0.0f, 7, 1.0f, jitter);
    reachLine (g, x1, y2, x2, y2, t, c, alpha, thickness, seed + 1.0f, 0.0f, 7, 1.0f, jitter);
    reachLine (g, x1, y1, x1, y2, t, c, alpha, thickness, seed + 2.0f, 0.0f, 4, 1.0f, jitter);
    reachLine (g, x2, y1, x2, y2, t, c, alpha, thickness, seed + 3.0f, 0.0f, 4, 1.0f, jitter);
}

void FacePainter::text (const juce::String& s, const juce::Font& font, juce::Colour c, juce::Rectangle<float> box,
                        juce::Justification j) const
{
    g.setFont (font);
    g.setColour (c);
    CachedText::draw (g, s, box, j);
}

void FacePainter::segmentMeter (float x, float y, float w, float v, juce::Colour c) const
{
    // The seed comes from the position, so a meter keeps its own wobble without the caller having
    // to choose one.
    frame (x, y, x + w, y + 17.0f, c, 0.45f, 1.0f, 0.7f * x + y, 1.2f);
    // Bars sit 6 units apart inside a 2 unit inset. For w = 238 there is room for floor(234 / 6) =
    // 39, and the last one ends at 3 + 6 * 38 + 5 = 236, still inside the frame. Values outside
    // 0..1 are clamped, so the bars can't run past it.
    const int n = roundHalfAway (juce::jlimit (0.0f, 1.0f, v) * std::floor ((w - 4.0f) / 6.0f));
    RectFill fill (g);
    for (int i = 0; i < n; ++i)
    {
        // A ripple that travels to the right as phase grows, with alpha between 0.54 and 0.9.
        const float a = juce::jlimit (0.0f, 1.0f, 0.9f * (0.8f + 0.2f * std::sin (0.42f * (float) i - 1.9f * view.phase)));
        g.setColour (c.withAlpha (a));
        fill (x + 3.0f + 6.0f * (float) i, y + 3.0f, 5.0f, 11.0f);
    }
}

namespace
{
    const auto bottomLeft = juce::Justification::bottomLeft;
    const auto bottomRight = juce::Justification::bottomRight;

    // A header label brightened by its click flash.
    juce::Colour flashed (juce::Colour base, float flash)
    {
        // The flash shrinks each channel's distance to 255, so a label can only get lighter: at
        // full flash a channel of 68 becomes 255 - 187 / 1.7 = 145. With no flash the channels
        // stay as they are and alpha is 0.9.
        const float f = juce::jlimit (0.0f, 1.0f, flash);
        auto lift = [f] (juce::uint8 c) { return (juce::uint8) (int) (255.0f - (255.0f - (float) c) / (1.0f + 0.7f * f)); };
        const auto alpha = (juce::uint8) juce::roundToInt (255.0f * juce::jlimit (0.0f, 1.0f, 0.9f + 0.1f * f));
        return juce::Colour (lift (base.getRed()), lift (base.getGreen()), lift (base.getBlue()), alpha);
    }
}

// A row of dots at a time: the renderer fills a list of
// rectangles through an edge table with room on every line for all of
// their edges, which for the whole grid at once is megabytes of fresh
// memory touched on each of its lines. The rows' dots touch no pixel in
// common (the vertical lines' dots and a horizontal line's cross only in
// the same row, filled together), so each lands as it would in one fill.
void drawGrid (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x478e4480));
    juce::RectangleList<float> dots;
    // Room for the fullest row: 13 dots of the vertical lines and 72 of a horizontal one, from x =
    // 22 to 590 in steps of 8.
    dots.ensureStorageAllocated (13 + 72);
    for (int y = 40; y <= 592; y += 8)
    {
        dots.clear();
        for (int k = 0; k <= 12; ++k)
            dots.addWithoutMerging ({ 22.0f + 48.0f * (float) k, (float) y, 1.0f, 2.0f });
        // Eleven horizontal lines, at y = 88 to 568. Their spacing of 48 is a multiple of the row
        // step of 8, and 88 is itself a visited row, so each line falls on one. Changing either
        // number on its own can make lines vanish.
        if (y >= 88 && y <= 88 + 48 * 10 && (y - 88) % 48 == 0)
            for (int x = 22; x <= 590; x += 8)
                dots.addWithoutMerging ({ (float) x, (float) y, 2.0f, 1.0f });
        g.fillRectList (dots);
    }
}

void paintFace (juce::Graphics& g, const TextureFaceView& v, TextureHitRecords& rec, FaceLayer layer)
{
    const FacePainter p { g, v, layer };
    const bool still = p.still(), live = p.live();
    const float W = v.width, H = v.height, r = cornerRadius (W);
    const auto accent = texcolours::accent;
    const auto pink = texcolours::accent;
    const auto magenta = texcolours::magenta;
    const auto violet = texcolours::violet;
    const auto f13 = texFont (13.0f / 1.23f, false), f13b = texFont (13.0f / 1.23f, true);
    const auto f14 = texFont (14.3f / 1.23f, false), f15b = texFont (15.6f / 1.23f, true);

    // Header band, underline and outline.
    if (still)
    {
        // The rounded clip rounds the band's top corners. The saved state ends it with this block,
        // so that the underline and outline below are not cut by it.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path band;
        band.addRoundedRectangle (2.0f, 2.0f, W - 4.0f, 22.0f + r, r, r, true, true, false, false);
        g.reduceClipRegion (band);
        g.setColour (accent.withAlpha ((juce::uint8) 0x21));
        g.fillRect (2.0f, 2.0f, W - 4.0f, 22.0f);
    }
    if (still)
    {
        g.setColour (accent);
        if (W - 2.0f > 2.0f)
            g.fillRect (2.0f, 24.0f, W - 4.0f, 1.0f);
        g.drawRoundedRectangle (1.5f, 1.5f, W - 3.0f, H - 3.0f, r, 1.3f);

        p.text ("[ TEXTURE.SYS ]", texFont (11.0f, false), accent, { 14.0f, 2.0f, 200.0f, 22.0f }, juce::Justification::centredLeft);
        p.text ("LM-424 // SERIES 9-K", texFont (9.0f, false), accent, { (float) (int) W - 220.0f, 2.0f, 206.0f, 22.0f },
                juce::Justification::centredRight);

        drawGrid (g);

        // Covers the grid dots behind the preset header, so it has to come after drawGrid and
        // before the header's labels.
        g.setColour (texcolours::background);
        g.fillRect (22, 44, 576, 28);
    }

    // Preset header.
    const bool header = live && p.visible (kMovingBoxes[0]);
    // Moving content is drawn or skipped as a whole with its box in kMovingBoxes. Whatever is
    // added under such a test has to stay inside that box, or it goes missing when only its own
    // spot needs painting.
    if (header)
        p.frame (22.0f, 44.0f, 598.0f, 72.0f, magenta, 0.55f, 1.1f, 151.0f, 1.2f);
    // Set outside the layer tests, so the areas are valid after any call, even one that draws none
    // of the header.
    rec.presetNameArea = kPresetNameArea;
    rec.presetPrevArea = kPresetPrevArea;
    rec.presetNextArea = kPresetNextArea;
    if (still)
    {
        p.text ("PRESET", f13b, juce::Colour (0xf2ffb9e2), { 32.0f, 48.0f, 460.0f, 15.0f }, bottomLeft);
        p.text ("<", f14, juce::Colour (0xe6ffb9e2), { 92.0f, 47.0f, 460.0f, 16.5f }, bottomLeft);
        p.text (">", f14, juce::Colour (0xe6ffb9e2), { 292.0f, 47.0f, 460.0f, 16.5f }, bottomLeft);
    }
    // The text box runs from -40 to 420, which centres the name on x = 190, between the arrows at
    // 92 and 292. The name is fitted to 164 so that it stays clear of them.
    if (header)
        p.text (fitName (v.presetName, f15b, 164.0f), f15b, pink, { -40.0f, 45.5f, 460.0f, 18.0f },
                juce::Justification::centredBottom);

    // RANDOM, RESET, GESTURE: still dividers, labels lit by their flashes.
    rec.randomArea = kRandomArea;
    rec.resetArea = kResetArea;
    rec.gestureArea = kGestureArea;
    if (still)
    {
        g.setColour (juce::Colour (0x808e4480));
        g.fillRect (306, 46, 1, 24);
        g.fillRect (406, 46, 1, 24);
        g.fillRect (500, 46, 1, 24);
    }
    if (header)
    {
        p.text ("RANDOM", f13b, flashed (pink, v.randomFlash), { 320.0f, 48.0f, 460.0f, 15.0f }, bottomLeft);
        p.text ("RESET", f13b, flashed (pink, v.resetFlash), { 414.0f, 48.0f, 460.0f, 15.0f }, bottomLeft);

        juce::String label ("GESTURE");
        juce::Colour base = pink;
        // Recording wins over looping when both are set.
        if (v.gestureRecording)
        {
            label = "REC";
            base = texcolours::record;
            g.setColour (texcolours::record);
            // The outline shrinks from the right as recording goes on: at progress 0.25 it is 0.75
            // * 94 = 70.5 wide, and at 1 it has no width.
            g.drawRect (juce::Rectangle<float> (502.0f, 46.0f, juce::jlimit (0.0f, 1.0f, 1.0f - v.gestureProgress) * 94.0f, 24.0f), 1.5f);
        }
        else if (v.gestureLooping)
        {
            label = "LOOP";
            base = juce::Colours::white;
        }
        p.text (label, f13b, flashed (base, v.gestureFlash), { 508.0f, 48.0f, 460.0f, 15.0f }, bottomLeft);
    }

    // Emptied on each call, so a reused record keeps no old rail or value box in this slot.
    rec.rails[9] = {};
    rec.valueBoxes[9] = {};

    // Caption and status lines.
    const auto& val = v.values;
    if (still)
        p.text ("CHAIN  SWELL > CRUNCH > DARKNESS > WARP > PITCH", f13, juce::Colour (0xebf072d2), { 22.0f, 81.0f, 460.0f, 15.0f }, bottomLeft);
    const auto status = juce::Colour (0xcc8e4480);
    const float pulse = 0.5f + 0.5f * std::sin (2.2f * v.phase);
    // These lines are live because the values in them change, and the second also carries the
    // output peak and the blinking cursor.
    if (live && p.visible (kStatusBox))
    {
        p.text (flangerStatus (v), f13, status, { 22.0f, 94.0f, 460.0f, 15.0f }, bottomLeft);
        p.text (bloomStatus (v), f13, status, { 22.0f, 107.0f, 460.0f, 15.0f }, bottomLeft);
    }

    // MIX.
    const bool mixShown = live && p.visible (kMovingBoxes[1]);
    if (mixShown)
        p.frame (344.0f, 84.0f, 598.0f, 130.0f, violet, 0.5f, 1.0f, 91.0f, 1.2f);
    if (still)
        p.text ("MIX", f13b, juce::Colour (0xf2ffb9e2), { 352.0f, 85.0f, 460.0f, 15.0f }, bottomLeft);
    if (mixShown)
    {
        // The box ends at x = 590, in line with the right end of the meter below (352 + 238).
        p.text (pctText (val[mix]) + "%", f13b, juce::Colour (0xf2ffb9e2), { 130.0f, 85.0f, 460.0f, 15.0f }, bottomRight);
        p.segmentMeter (352.0f, 106.0f, 238.0f, val[mix] / 100.0f, magenta);
    }
    // Recorded even when the MIX box is not drawn, so the rail and its value box can still be hit
    // after a partial paint.
    rec.rails[kMixSlot] = { kMixRail, kParamIds[mix] };
    rec.valueBoxes[kMixSlot] = { kMixBox, kParamIds[mix], texKindPercent };
    if (mixShown && v.automated[mix])
    {
        // The ring of an automated MIX is clipped to its box plus the glow's reach. Its alpha
        // swings between 0.7 and 0.98 with the pulse.
        const ReachClip clip (g, kMovingBoxes[1].expanded (kGlowReach));
        g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, 0.7f + 0.28f * pulse)));
        g.drawRoundedRectangle (346.0f, 86.0f, 250.0f, 42.0f, 4.0f, 1.0f);
    }

    paintTransport (p);

    // CHARACTER.
    const bool character = live && p.visible (kMovingBoxes[3]);
    if (character)
        p.frame (344.0f, 142.0f, 598.0f, 412.0f, violet, 0.5f, 1.0f, 63.0f, 1.2f);
    if (still)
        p.text ("CHARACTER", f13b, juce::Colour (0xe6ffb9e2), { 352.0f, 143.0f, 460.0f, 15.0f }, bottomLeft);
    if (character)
        reachLine (g, 352.0f, 164.0f, 590.0f, 164.0f, v.t, violet, 0.4f, 1.0f, 65.0f, 0.0f, 7, 1.0f, 0.8f);

    // The tiles and rail rows are called without a layer test here; they get the layer and the
    // view through p. The tiles form a two by two grid, 123 apart across and 96 down.
    drawStageTile (p, rec, 0, 352, 174, "SWELL", kParamIds[swell], val[swell], pctText (val[swell]) + "%");
    drawStageTile (p, rec, 1, 475, 174, "CRUNCH", kParamIds[crunch], val[crunch], pctText (val[crunch]) + "%");
    drawStageTile (p, rec, 2, 352, 270, "DARKNESS", kParamIds[darkness], val[darkness], pctText (val[darkness]) + "%");
    drawStageTile (p, rec, 3, 475, 270, "WARP", kParamIds[warp], val[warp], pctText (val[warp]) + "%");

    const auto pitchColour = texcolours::stages[4];
    // The bar takes the raw 0..100 value scaled to 0..1, while the label goes through pitchText,
    // so the bar's length follows the parameter and not the number shown.
    drawRailRow (p, rec, 352.0f, 372.0f, 238.0f, "PITCH", pitchText (val[pitch]), val[pitch] / 100.0f, kPitchSlot,
                 kParamIds[pitch], true, pitchColour, pitchColour);

    // MODULATION.
    const bool modulation = live && p.visible (kMovingBoxes[4]);
    if (modulation)
        p.frame (22.0f, 424.0f, 598.0f, 604.0f, violet, 0.5f, 1.0f, 67.0f, 1.2f);
    if (still)
        p.text ("MODULATION", f13b, juce::Colour (0xe6ffb9e2), { 30.0f, 425.0f, 460.0f, 15.0f }, bottomLeft);
    if (modulation)
        reachLine (g, 30.0f, 446.0f, 590.0f, 446.0f, v.t, violet, 0.4f, 1.0f, 69.0f, 0.0f, 9, 1.0f, 0.8f);

    // The slot numbers do not follow the reading order: the left column uses 5, 6 and 10, the
    // right one 7, 12 and 11. Keep them distinct when adding or moving a row, as a slot identifies
    // the rail and not its place on the face.
    drawRailRow (p, rec, 30.0f, 460.0f, 270.0f, "MANUAL", pctText (val[manual]) + "%", val[manual] / 100.0f, 5,
                 kParamIds[manual], true, pink, magenta);
    drawRailRow (p, rec, 322.0f, 460.0f, 270.0f, "RATE", rateText (val[rate]), val[rate] / 100.0f, 7,
                 kParamIds[rate], false, pink, magenta);
    drawRailRow (p, rec, 30.0f, 506.0f, 270.0f, "DEPTH", pctText (val[depth]) + "%", val[depth] / 100.0f, 6,
                 kParamIds[depth], true, pink, magenta);
    drawRailRow (p, rec, 322.0f, 506.0f, 270.0f, "RES", pctText (val[res]) + "%", val[res] / 100.0f, 12,
                 kParamIds[res], true, pink, magenta);
    // The last two rows belong to the bloom and take its colours. The four above are the
    // flanger's, the same split as in the two status lines.
    drawRailRow (p, rec, 30.0f, 552.0f, 270.0f, "AMOUNT", pctText (val[amount]) + "%", val[amount] / 100.0f, 10,
                 kParamIds[amount], true, texcolours::bloomText, texcolours::bloomBar);
    drawRailRow (p, rec, 322.0f, 552.0f, 270.0f, "DRIFT", pctText (val[drift]) + "%", val[drift] / 100.0f, 11,
                 kParamIds[drift], true, texcolours::bloomText, texcolours::bloomBar);
}
}
