/*
 * Draws the page in six ordered steps, from state held in the panel and parameter values read
 * through the context, and stores the hit rectangles it works out on the way. paint sets the
 * bypass look and the pixel offset, narrows the clip under a cover and then runs paintStep for
 * each step; paintAhead runs a single step, and prepareFirstPaint fills kept pictures beforehand.
 * Movement comes from harmAnimPhase: pulses are sines of it, and flashes compare it with a stored
 * start phase. Parts that hold still go into cached layers, with the moving parts drawn live over
 * them. Some rectangles written while painting are read by later drawing, which ties layout to
 * paint order.
 */
#include "ui/pages/harmonic/HarmonicPS2Panel.h"
#include "ui/pages/harmonic/HarmonicDrawMath.h"

#include "ui/draw/CachedText.h"
#include "ui/look/LookState.h"
#include "ui/look/ScaledImageCache.h"
#include "presets/engine/EngineFactoryPresets.h"

#include <cmath>

// The page's paint order and the regions of its upper half: title, slider
// column, action buttons, preset header, housing, KEY box, key picker,
// first-run key card and the knobs' value bubble.

namespace lm
{
using namespace harm;

namespace
{

float harmTextWidth (const juce::Font& f, const juce::String& s)
{
    return f.getStringWidthFloat (s);
}
}

void HarmonicPS2Panel::prepareFirstPaint (float scale, int step)
{
    // Written as a negated comparison so that a NaN scale is turned away along with zero and
    // negative ones.
    if (getWidth() <= 0 || getHeight() <= 0 || ! (scale > 0.0f))
        return;
    // Set before any drawing because col() reads it: a picture made with the wrong look would hold
    // the wrong colours.
    bypassedLook = lookState (*this).bypassed;
    // The phase is worked out from the window because the Graphics below draws into a picture of
    // its own and knows nothing of where the page sits on screen.
    pagePhase = windowPhase (scale);
    // The pixel itself is thrown away. What lasts are the member pictures that the drawing calls
    // fill, and the scale transform is what tells those calls which resolution to make them at.
    juce::Image pixel (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (pixel);
    g.addTransform (juce::AffineTransform::scale (scale));
    // The order of the tests matters: "step <= 5" counts on 0, 1 and 2 having been taken already,
    // which leaves 3, 4 and 5 to become bands 0, 1 and 2 of three. Steps 7 and 8 do nothing on a
    // page at most 213 wide or at most 317 high.
    if (step == 0)
        drawHousingStill (g, col (Zida::engHarmonic));
    else if (step == 6)
        drawHousingStill (g, col (Zida::engHarmonic), false);
    else if (step == 1)
        paintHousing (g);
    else if (step == 2)
        ensureHousingGlow (juce::jmax (0.25f, g.getInternalContext().getPhysicalPixelScaleFactor()));
    else if (step <= 5)
        prepareHousingStillBand (g.getInternalContext().getPhysicalPixelScaleFactor(), step - 3, 3);
    else if (step == 7 && getWidth() > 213 && getHeight() > 317)
        drawSceneBoxLayer (g);
    else if (step == 8 && getWidth() > 213 && getHeight() > 317)
        drawSceneOverlayLayer (g);
}

// The look and the phase come first because colours and cached layers depend on them, and the clip
// is narrowed before the first step so that it holds for all six. The saved state puts the
// caller's clip back at the end.
void HarmonicPS2Panel::paint (juce::Graphics& g)
{
    bypassedLook = lookState (*this).bypassed;
    pagePhase = screenPhase (g);
    // The names are read at the first paint that needs them, since the preset header shows their
    // count and may show one of them.
    if (! harmUserNamesLoaded)
        refreshHarmUserPresets();

    // Under the editor's engine-off cover, fully up, only the corners show.
    // On the paint the cover first comes up on (before its fade is handed
    // to the page) the page's outermost pixels are kept too: the cover's
    // anti-aliased rim lets them through.
    juce::Graphics::ScopedSaveState covered (g);
    // The two excluded bands form a cross. On a 600 by 400 page they take x 16 to 584 at full
    // height and y 16 to 384 at full width, which leaves four 16 pixel squares, one in each
    // corner.
    if (engineOffFade >= 1.0f)
    {
        const int c = kCoverCornerShown;
        g.excludeClipRegion ({ c, 0, getWidth() - 2 * c, getHeight() });
        g.excludeClipRegion ({ 0, c, getWidth(), getHeight() - 2 * c });
    }
    else if (ctx.callbacks.coverFullyUp && ctx.callbacks.coverFullyUp())
    {
        // The same cross, pulled in by one pixel at its ends, so a one pixel frame around the page
        // survives together with the corner squares.
        const int c = kCoverCornerShown, rim = 1;
        g.excludeClipRegion ({ c, rim, getWidth() - 2 * c, getHeight() - 2 * rim });
        g.excludeClipRegion ({ rim, c, getWidth() - 2 * rim, getHeight() - 2 * c });
    }

    for (int step = 0; step < kPaintSteps; ++step)
        paintStep (g, step);
}

// Each call refreshes the look and loads the names if needed, because steps may be run apart from
// each other and any of them may be the first.
void HarmonicPS2Panel::paintAhead (juce::Graphics& g, int step)
{
    bypassedLook = lookState (*this).bypassed;
    if (! harmUserNamesLoaded)
        refreshHarmUserPresets();
    paintStep (g, step);
}

// Steps go from back to front, so a later step covers an earlier one where they overlap. Only
// drawing is skipped by the clip tests; a method that writes hit rectangles must not be put behind
// one, or clicks would go by an outdated layout after a partial repaint.
void HarmonicPS2Panel::paintStep (juce::Graphics& g, int step)
{
    // Parts the asked region misses are left out (a window repaints only what
    // changed). Those that lay out hit areas while they paint always run.
    const int W = getWidth(), H = getHeight();
    auto shows = [&g] (juce::Rectangle<int> r) { return g.clipRegionIntersects (r); };
    switch (step)
    {
        case 0:
            paintBackdrop (g);
            break;
        case 1:
            paintVisualiser (g);
            break;
        case 2:
            if (shows ({ 20, 10, 150, 56 }))
                paintTitle (g);
            if (shows ({ 0, 60, 200, 8 * rowHeight (H) + 50 }))
                paintSliders (g);
            paintPresetBar (g);
            paintMotionRow (g);
            break;
        case 3:
            if (shows ({ 0, H - 300, W, 212 }))
                paintPad (g);
            break;
        case 4:
            if (shows ({ 10, H - 104, W - 20, 94 }))
                paintKeyboard (g);
            if (shows ({ 0, 60, 200, 8 * rowHeight (H) + 50 }))
                paintRowFlashes (g);
            // Grown by 8 because the drawing passes the button rectangles: the label glow goes one
            // pixel beyond, and the recording ring is centred 6 inside the left edge with a reach
            // of 8.
            if (shows (menuBtnRect (0).getUnion (menuBtnRect (1)).getUnion (menuBtnRect (2)).expanded (8)))
                paintButtons (g);
            break;
        // The order is fixed twice over. paintKeyBox writes the rectangle the key picker hangs
        // from, so it has to run before the popup, and the overlays are stacked so that the
        // first-run card, which dims the whole page, ends up on top.
        default:
            paintHousing (g);
            paintKeyBox (g);
            paintTextureBox (g);
            if (harmKeyPickerOpen)
                paintKeyPickerPopup (g);
            if (harmHoverKnob >= 0 && ! harmSaveDialogOpen)
                paintKnobBubble (g);
            if ((harmDrawerOpen || harmDrawerSlide > 0.001f) && ! drawerHosted)
                paintDrawerPlaceholder (g);
            if (harmTextureMenuOpen)
                paintTextureList (g);
            if (harmPromptAlpha > 0.002f)
                paintPrompt (g);
            break;
    }
}

//==============================================================================
void HarmonicPS2Panel::paintTitle (juce::Graphics& g)
{
    const float t = harmAnimPhase;
    {
        const auto font = harmFont (21.0f, true);
        g.setFont (font);
        float x = 26.0f;
        const juce::String word ("Harmonic");
        for (int i = 0; i < word.length(); ++i)
        {
            const auto letter = word.substring (i, i + 1);
            // The negative half of the wave is cut off, so part of the word stays white while
            // colour travels through the rest. At t = 0 letter 2 gets 0.6 * sin(1.6), about 0.6 of
            // its colour, and letter 4 gets sin(3.2), which is below zero, so none.
            const float s = juce::jmax (0.0f, 0.6f * std::sin (0.8f * (float) i + 0.6f * t));
            const auto tc = juce::Colour (kHarmTitleColours[(size_t) i]);
            // Below this the halo's alpha would be at most 0.08 * 0.1 = 0.008, too faint to be
            // worth an ellipse.
            if (s > 0.1f)
            {
                g.setColour (col (tc.withAlpha (clamp01 (0.08f * s))));
                g.fillEllipse (x - 2.0f, 17.0f, 18.0f, 26.0f);
            }
            g.setColour (col (juce::Colours::white.interpolatedWith (tc, s)));
            g.drawText (letter, juce::Rectangle<float> (x, 14.0f, 20.0f, 28.0f), juce::Justification::centredLeft, false);
            // Letters are placed one at a time because each has its own colour. The advance is the
            // letter's measured width plus half a pixel; the 20 wide box only has to be roomy
            // enough, and neighbouring boxes overlap.
            x += harmTextWidth (font, letter) + 0.5f;
        }
    }
    {
        const auto font = harmFont (17.0f, false);
        g.setFont (font);
        float x = 26.0f;
        const juce::String word ("Engine");
        for (int i = 0; i < word.length(); ++i)
        {
            const auto letter = word.substring (i, i + 1);
            const float s = juce::jmax (0.0f, 0.55f * std::sin (0.9f * (float) i + 0.5f * t + 2.0f));
            g.setColour (col (juce::Colour (0xffe4e0f8).interpolatedWith (juce::Colour (kHarmTitleColours[(size_t) i]), s)));
            g.drawText (letter, juce::Rectangle<float> (x, 39.0f, 18.0f, 22.0f), juce::Justification::centredLeft, false);
            x += harmTextWidth (font, letter) + 0.3f;
        }
    }
}

//==============================================================================
void HarmonicPS2Panel::paintSliders (juce::Graphics& g)
{
    const int rh = rowHeight (getHeight());
    const float t = harmAnimPhase;
    // Drag targets that are not slider rows, such as the pad or a knob, become -1 here, so no row
    // is treated as active for them.
    const int activeRow = harmDragTarget >= 0 && harmDragTarget < 8 ? harmDragTarget : -1;

    // What does not move: the soft glow behind each title (steady unless the
    // row is the active one) and each track's shadow and dark body. The rows
    // keep their order: a title's glow still lies over the row above's shadow.
    const juce::Rectangle<int> column (11, 70, 176, 7 * rh + 44);
    // Packs what the picture depends on into separate bits: the look in bit 0, the active row plus
    // one (0 to 8) in bits 1 to 4, and the row height from bit 8 up. Row 2 active at height 44
    // without bypass gives 6 + 11264 = 11270. Anything else that changes this picture has to join
    // the key, or an old picture would be shown.
    const auto key = (std::uint64_t) (bypassedLook ? 1 : 0) | ((std::uint64_t) (activeRow + 1) << 1) | ((std::uint64_t) rh << 8);
    sliderBodyLayer.drawOnGrid (g, column, key, pagePhase, [&] (juce::Graphics& s)
    {
        // Moves page coordinates into the layer, so that the column's corner (11, 70) lands on (0,
        // 0) and the code below can use the same numbers as the live drawing.
        s.addTransform (juce::AffineTransform::translation (-(float) column.getX(), -(float) column.getY()));
        s.setFont (harmFont (14.0f, true));
        for (int i = 0; i < 8; ++i)
        {
            const auto& row = kSliderRows[(size_t) i];
            const float y = (float) (72 + i * rh);
            const float tr = (float) (90 + i * rh);
            // The active row's glow pulses, so it is left out of the picture and drawn live in the
            // second loop. Drawing it here too would double it.
            if (i != activeRow)
            {
                s.setColour (col (juce::Colour (row.colour)).withAlpha (0.16f));
                for (auto off : { juce::Point<float> (17, y), { 19, y }, { 18, y - 1 }, { 18, y + 1 } })
                    s.drawText (row.title, juce::Rectangle<float> (off.x, off.y, 100, 16), juce::Justification::centredLeft, false);
            }
            // Four translucent shapes, each smaller and higher than the last, add up to a soft
            // shadow. In the last row the largest ends at 112.2 + 7 * rh, just inside the column's
            // bottom of 114 + 7 * rh; a deeper shadow would need a taller column.
            s.setColour (juce::Colour (0x21000000));
            s.fillRoundedRectangle (12.0f, tr + 5.6f, 173.0f, 16.6f, 3.0f);
            s.fillRoundedRectangle (12.5f, tr + 4.2f, 172.0f, 16.2f, 3.0f);
            s.fillRoundedRectangle (13.0f, tr + 2.8f, 171.0f, 15.8f, 3.0f);
            s.fillRoundedRectangle (13.5f, tr + 1.4f, 170.0f, 15.4f, 3.0f);
            s.setColour (col (0xcc080619u));
            s.fillRoundedRectangle (14.0f, tr, 169.0f, 15.0f, 3.0f);
        }
    });

    for (int i = 0; i < 8; ++i)
    {
        // The row under a clip of its own, with room to spare: the renderer
        // builds each shape's coverage over the whole height of the clip, so
        // its small shapes would cost as much as large ones under the page's.
        juce::Graphics::ScopedSaveState rowClip (g);
        g.reduceClipRegion (0, 62 + i * rh, 200, rh + 56);
        const auto& row = kSliderRows[(size_t) i];
        const auto c = col (juce::Colour (row.colour));
        // A slow pulse from 0 to 1 in which each row lags the one above by 0.4 radians, so the
        // shimmer runs down the column.
        const float p = 0.5f + 0.5f * std::sin (2.0f * t - 0.4f * (float) i);
        const bool active = harmDragTarget == i;
        // Brightness of the active row. It is held at full during a drag and otherwise swings
        // between 0.5 and 1, with a peak where the phase equals harmRowPressPhase.
        const float b = harmDragging ? 1.0f : 0.75f + 0.25f * std::cos (2.0f * (t - harmRowPressPhase));
        const float v = clamp01 (shown (row.param) / 100.0f);
        // Number of lit bars out of 33, rounded down: 50 gives 16, 100 gives 33, and a value of 3
        // gives 0, so such a row shows neither bars nor thumb.
        const int n = (int) (33.0f * v);
        const float y = (float) (72 + i * rh);
        const float tr = (float) (90 + i * rh);

        // Title with a soft glow (the glow of a row at rest is in the picture
        // above). Their glyphs are kept (CachedText): the row's hue stays,
        // its pulse changes only the alpha.
        const juce::String title (row.title);
        g.setFont (harmFont (active ? 15.0f : 14.0f, true));
        if (active)
        {
            g.setColour (c.withAlpha (clamp01 (0.22f * b)));
            for (auto off : { juce::Point<float> (17, y), { 19, y }, { 18, y - 1 }, { 18, y + 1 } })
                CachedText::draw (g, title, juce::Rectangle<float> (off.x, off.y, 100, 16), juce::Justification::centredLeft);
        }
        g.setColour (c.withAlpha (active ? juce::jmin (1.0f, 0.97f * b) : juce::jmin (1.0f, 0.95f + 0.05f * p)));
        CachedText::draw (g, title, juce::Rectangle<float> (18, y, 100, 16), juce::Justification::centredLeft);

        // Value.
        g.setFont (harmFont (14.0f, true));
        g.setColour (c.withAlpha (active ? clamp01 (0.9f * b) : clamp01 (0.5f + 0.1f * p)));
        // The small addition guards the truncation: after dividing by 100 and multiplying back, a
        // whole number can come out a hair low and would then be shown as one less.
        sliderValueTexts.draw (g, i, juce::jlimit (0, 100, (int) (v * 100.0f + 1.0e-4f)), juce::Rectangle<float> (109, y, 72, 16),
                               juce::Justification::centredRight);

        // The track and its marks under a clip of their own band (every
        // shape below lies within three pixels of the track, above and below).
        juce::Graphics::ScopedSaveState trackClip (g);
        g.reduceClipRegion (0, (int) tr - 6, 200, 28);

        // Track outline (its shadow and body are in the picture above).
        g.setColour (c.withAlpha (active ? clamp01 (0.3f * b) : clamp01 (0.18f + 0.03f * p)));
        stillOutlines.draw (g, { 14.0f, tr, 169.0f, 15.0f }, 3.0f, 1.0f);

        // The glow is sized to the lit bars, which sit 5 pixels apart from x = 16. With n = 16 the
        // last bar ends at 95, the inner glow at 97 and the outer one at 99.
        if (n > 0)
        {
            const float gl = active ? 0.8f + 0.4f * p : 0.85f;
            juce::Path glow;
            glow.addRoundedRectangle (13.0f, tr - 2.0f, 5.0f * (float) n + 6.0f, 19.0f, 3.0f);
            g.setColour (c.withAlpha (clamp01 (0.14f * gl)));
            fillPathDirect (g, glow);
            glow.clear();
            glow.addRoundedRectangle (15.0f, tr, 5.0f * (float) n + 2.0f, 15.0f, 3.0f);
            g.setColour (c.withAlpha (clamp01 (0.1f * gl)));
            fillPathDirect (g, glow);
        }
        const float m = active ? (1.0f + 0.3f * p) * b : 1.0f;
        for (int k = 0; k < 33; ++k)
        {
            // Lit bars grow stronger to the right: with n = 16 the alpha runs from 0.5 up to 0.5 +
            // 0.4 * 15 / 16 = 0.875 before m is applied. The division by n is reached only when k
            // < n, so n = 0 does no harm.
            g.setColour (k < n ? c.withAlpha (clamp01 ((0.5f + 0.4f * (float) k / (float) n) * m)) : c.withAlpha (5.0f / 255.0f));
            g.fillRect (16.0f + 5.0f * (float) k, (float) (92 + i * rh), 4.0f, 11.0f);
        }
        if (n > 0)
        {
            // A paler version of the row's colour: each channel's distance from 255 is divided by
            // 1.3. A channel of 90 becomes 255 - 165 / 1.3, about 128. It starts from c, so it
            // stays grey under bypass.
            const auto light = juce::Colour::fromRGB ((juce::uint8) (255 - (255 - c.getRed()) / 1.3f),
                                                      (juce::uint8) (255 - (255 - c.getGreen()) / 1.3f),
                                                      (juce::uint8) (255 - (255 - c.getBlue()) / 1.3f));
            // The left edge of the last lit bar: 16 + 5 * (n - 1) is the same as 5 * n + 11. The
            // thumb covers that bar and stands one pixel taller at both ends.
            const float thumbX = 5.0f * (float) n + 11.0f;
            g.setColour (light.withAlpha (active ? clamp01 (0.7f * b) : 0.4f));
            g.fillRect (thumbX, (float) (91 + i * rh), 4.0f, 13.0f);
            if (active)
            {
                g.setColour (c.withAlpha (clamp01 (0.12f * b)));
                g.fillEllipse (thumbX + 2.0f - 10.5f, (float) (91 + i * rh) + 6.5f - 10.5f, 21.0f, 21.0f);
            }
        }
        if (active)
        {
            g.setColour (c.withAlpha (clamp01 (0.55f + 0.3f * p)));
            g.fillRect (11.0f, tr, 2.0f, 15.0f);
            g.setColour (c.withAlpha (clamp01 (0.1f * b)));
            g.fillEllipse (8.0f, (float) (88 + i * rh), 10.0f, 19.0f);
        }
        // A recorded gesture is marked by two breathing white outlines around the track. The
        // lookup uses row.lane because the rows are not in lane order.
        if (laneHasData (row.lane))
        {
            const float q = 0.5f + 0.5f * std::sin (2.2f * t);
            g.setColour (col (juce::Colours::white.withAlpha (clamp01 (0.14f + 0.14f * q))));
            stillOutlines.draw (g, { 12.0f, tr - 2.0f, 173.0f, 19.0f }, 4.0f, 1.6f);
            g.setColour (col (juce::Colours::white.withAlpha (clamp01 (0.55f + 0.35f * q))));
            stillOutlines.draw (g, { 13.5f, tr - 0.5f, 170.0f, 16.0f }, 3.0f, 1.0f);
        }
    }
}

// Runs in a later step than paintSliders, so a flash lies over the finished row. Nothing here
// clears a flash: it simply stops being drawn once the phase has moved on far enough.
void HarmonicPS2Panel::paintRowFlashes (juce::Graphics& g)
{
    const int rh = rowHeight (getHeight());
    for (int i = 0; i < 8; ++i)
    {
        // Age of the flash in phase units. A negative age, from a start that lies ahead of the
        // current phase, is skipped like one that has run out, since f would otherwise rise above
        // 1.
        const float d = harmAnimPhase - harmRowFlash[(size_t) i];
        if (d < 0.0f || d >= 0.35f)
            continue;
        // Fades in a straight line from 1 to 0: at an age of 0.07 it is 0.8, which gives a fill
        // alpha of 0.28 and an outline alpha of 0.68.
        const float f = 1.0f - d / 0.35f;
        const juce::Rectangle<float> r (15.0f, (float) (71 + i * rh), 174.0f, (float) (rh + 2));
        g.setColour (col (Zida::engHarmonic.withAlpha (clamp01 (0.35f * f))));
        g.fillRect (r);
        g.setColour (col (Zida::engHarmonic.withAlpha (clamp01 (0.85f * f))));
        g.drawRect (r, 1.0f);
    }
}

//==============================================================================
std::array<int, 3> HarmonicPS2Panel::buttonLabelWidths() const
{
    // Has to be the same font that paintButtons draws with. These widths feed both menuBtnRect and
    // menuBtnHitTest, so another size here would shift the buttons and their click areas away from
    // their labels.
    const auto f = harmFont (13.0f, true);
    return { (int) f.getStringWidthFloat (kButtonLabels[0]), (int) f.getStringWidthFloat (kButtonLabels[1]),
             (int) f.getStringWidthFloat (kButtonLabels[2]) };
}

juce::Rectangle<int> HarmonicPS2Panel::menuBtnRect (int i) const
{
    return harm::menuBtnRect (getWidth(), getHeight(), i, buttonLabelWidths());
}

int HarmonicPS2Panel::menuBtnHitTest (int x, int y) const
{
    return harm::menuBtnHitTest (getWidth(), getHeight(), x, y, buttonLabelWidths());
}

void HarmonicPS2Panel::paintButtons (juce::Graphics& g)
{
    const float t = harmAnimPhase;
    const auto font = harmFont (13.0f, true);
    for (int i = 0; i < 3; ++i)
    {
        const auto r = menuBtnRect (i).toFloat();
        juce::Colour a (kHarmButtonColours[(size_t) i]);
        // Recording is tested first, so red wins over the white of playing lanes when both are
        // true.
        if (i == 2 && harmRecording)
            a = juce::Colour (0xffff4444);
        else if (i == 2 && gestures.lanesPlaying)
            a = juce::Colours::white;
        a = col (a);
        // A press flashes for 0.35 of a phase unit on top of the resting strength. k is 0.82 at
        // rest, 1 under the pointer and up to 1.4 for a fresh flash there, so it has to be limited
        // before use as an alpha.
        const float d = t - harmButtonFlash[(size_t) i];
        const float f = (d >= 0.0f && d < 0.35f) ? 1.0f - d / 0.35f : 0.0f;
        const float k = 0.4f * f + (i == harmHoverButton ? 1.0f : 0.82f);

        if (i == 2)
        {
            const float cx = r.getX() + 6.0f, cy = r.getY() + 12.0f;
            const float u = 0.5f + 0.5f * std::sin (6.0f * t);
            // The record / play glyph reaches at most 8 from its centre.
            juce::Graphics::ScopedSaveState glyphClip (g);
            g.reduceClipRegion (juce::Rectangle<float> (cx - 12.0f, cy - 12.0f, 24.0f, 24.0f).getSmallestIntegerContainer());
            if (harmRecording)
            {
                g.setColour (a.withAlpha (clamp01 (0.25f + 0.2f * u)));
                g.fillEllipse (cx - 5.6f, cy - 5.6f, 11.2f, 11.2f);
                g.setColour (a.withAlpha (0.9f));
                g.fillEllipse (cx - 3.6f, cy - 3.6f, 7.2f, 7.2f);
                // The ring shows the recording time left. It starts as a full circle and shrinks
                // back to its start at 9 o'clock: at a progress of 0.25, rest is 0.75 and the arc
                // runs clockwise from 9 o'clock to 6 o'clock. The last sliver is skipped.
                const float rest = 1.0f - harmRecordProgress();
                if (rest > 0.001f)
                {
                    juce::Path arc;
                    // JUCE measures arc angles clockwise from 12 o'clock, as the look asks.
                    arc.addCentredArc (cx, cy, 7.2f, 7.2f, 0.0f, -juce::MathConstants<float>::halfPi,
                                       -juce::MathConstants<float>::halfPi + juce::MathConstants<float>::twoPi * rest, true);
                    g.setColour (a.withAlpha (clamp01 (0.7f + 0.3f * u)));
                    g.strokePath (arc, juce::PathStrokeType (1.6f));
                }
            }
            else if (gestures.lanesPlaying)
            {
                g.setColour (a.withAlpha ((juce::uint8) 0xd9));
                g.fillEllipse (cx - 2.6f, cy - 2.6f, 5.2f, 5.2f);
                // A quarter arc that turns once every 2 phase units. The remainder keeps the angle
                // within one turn, however large the phase has grown.
                const float start = std::fmod (juce::MathConstants<float>::pi * t, juce::MathConstants<float>::twoPi);
                juce::Path arc;
                arc.addCentredArc (cx, cy, 6.0f, 6.0f, 0.0f, start, start + juce::MathConstants<float>::halfPi, true);
                g.strokePath (arc, juce::PathStrokeType (1.4f));
            }
            else
            {
                g.setColour (col (0xb246ff82u));
                g.drawEllipse (cx - 3.6f, cy - 3.6f, 7.2f, 7.2f, 1.0f);
            }
        }

        // The label and its glow keep their glyphs (CachedText): a button's
        // hue stays while its flash and hover change only the alpha.
        const float tx = i == 2 ? r.getX() + 15.0f : r.getX();
        const juce::Rectangle<float> box (tx, r.getY(), r.getRight() - tx, 24.0f);
        const juce::String name (kButtonLabels[(size_t) i]);
        g.setFont (font);
        // The glow follows the button's strength only up to 0.2, so a flash brightens the label
        // more than its glow: 0.164 at rest against 0.2 from k = 1 upwards.
        g.setColour (a.withAlpha (k < 1.0f ? clamp01 (0.2f * k) : 0.2f));
        for (auto off : { juce::Point<float> (-1, 0), { 1, 0 }, { 0, -1 }, { 0, 1 } })
            CachedText::draw (g, name, box + off, juce::Justification::centredLeft);
        g.setColour (a.withAlpha (juce::jmin (1.0f, k)));
        CachedText::draw (g, name, box, juce::Justification::centredLeft);
    }
}

//==============================================================================
void HarmonicPS2Panel::paintPresetBar (juce::Graphics& g)
{
    const int W = getWidth();
    const int N = juce::jmax (1, harmPresetTotalCount());
    // Limited and then counted from one. With three user presets, index 20 is shown as "21 / 23".
    const int k = juce::jlimit (0, N - 1, harmPresetIndex) + 1;
    const auto name = harmPresetNameAt (harmPresetIndex).toUpperCase();
    // The first 20 entries are the factory presets, the same 20 that harmPresetTotalCount adds, so
    // both numbers have to change together.
    const auto category = harmPresetIndex >= 20 ? juce::String ("USER")
                                                 : factoryCategoryOf (kHarmonicFactoryNames, kHarmonicFactoryCategories,
                                                                      harmPresetNameAt (harmPresetIndex)).toUpperCase();
    const auto position = juce::String (k) + " / " + juce::String (N);

    // From the right end: next arrow, previous arrow, list icon, name box.
    const float nextX = (float) W - 18.0f - 24.0f;
    // Everything is placed leftwards from the right edge. At a width of 600 the next arrow is at
    // 558, this one at 532 and the list icon at 497, and the name box ends about two pixels before
    // the icon.
    const float prevX = nextX - 26.0f;
    const int iconX = juce::roundToInt (prevX - 4.0f) - 31;
    const auto nameFont = harmFont (13.0f, true), smallFont = harmFont (9.5f, true);
    // The box takes the wider of its two lines and so grows to the left for a long name. Category
    // and position are drawn separately from opposite ends of the same line, and measuring them
    // joined with a gap keeps them from touching.
    const float nameW = juce::jmax (harmTextWidth (nameFont, name), harmTextWidth (smallFont, "PRESET  " + category + "   " + position));
    const float textX = (float) iconX - 6.0f - nameW;
    const juce::Rectangle<int> nameBox ((int) (textX - 4.0f), 13, (int) (nameW + 8.0f), 30);
    // These rectangles depend on the measured name, so they are renewed each time this runs;
    // presetDrawerArea reads entry 2. This is why paintStep calls the method without a clip test.
    harmPresetBarRects[0] = { juce::roundToInt (prevX - 4.0f), 14, 28, 28 };
    harmPresetBarRects[1] = { juce::roundToInt (nextX - 4.0f), 14, 28, 28 };
    harmPresetBarRects[2] = nameBox;
    harmPresetBarRects[3] = { iconX, 13, 27, 30 };

    const bool lit = harmDrawerOpen;
    g.setColour (col (juce::Colour (0x660a0820)));
    g.fillRoundedRectangle (nameBox.toFloat(), 5.0f);
    g.setColour (col (Zida::engHarmonic.withAlpha (lit ? 0.75f : 0.4f)));
    g.drawRoundedRectangle (nameBox.toFloat().reduced (0.5f), 5.0f, 1.0f);
    g.setFont (smallFont);
    g.setColour (col (juce::Colour (0x99c8beff)));
    g.drawText ("PRESET  " + category, juce::Rectangle<float> (textX, 14.0f, nameW, 11.0f), juce::Justification::centredLeft, false);
    g.drawText (position, juce::Rectangle<float> (textX, 14.0f, nameW, 11.0f), juce::Justification::centredRight, false);
    g.setFont (nameFont);
    g.setColour (col (juce::Colour (0xf2f0ebff)));
    g.drawText (name, juce::Rectangle<float> (textX, 25.0f, nameW, 16.0f), juce::Justification::centredLeft, true);

    // The list icon: three bars.
    g.setColour (col (juce::Colour (0xe6dcd2ff).withAlpha (lit ? 1.0f : 0.8f)));
    for (int b = 0; b < 3; ++b)
        g.fillRoundedRectangle ((float) iconX + 7.0f, 21.5f + 5.5f * (float) b, 13.0f, 1.8f, 0.9f);

    // The arrows.
    g.setColour (col (juce::Colour (0xe6dcd2ff)));
    for (int a = 0; a < 2; ++a)
    {
        const float x = a == 0 ? prevX : nextX;
        // Mirrors one triangle for both arrows: the tip lies 4.2 to the side that dir points to
        // and the base 4.2 to the other.
        const float dir = a == 0 ? -1.0f : 1.0f;
        juce::Path tri;
        tri.addTriangle (x + 10.0f + 4.2f * dir, 28.0f, x + 10.0f - 4.2f * dir, 23.8f, x + 10.0f - 4.2f * dir, 32.2f);
        g.fillPath (tri);
    }
}

juce::Rectangle<int> HarmonicPS2Panel::presetDrawerArea() const
{
    const auto box = harmPresetBarRects[2];
    int x = box.getX();
    // Keeps 8 pixels free on the right: at a page width of 600, a box at x = 400 would reach 720,
    // so the drawer moves to 272. The left limit comes afterwards and so wins on a page too narrow
    // for both margins.
    if (x + 320 > getWidth() - 8)
        x = getWidth() - 328;
    x = juce::jmax (8, x);
    const float s = harmDrawerSlide;
    // The height follows a curve that eases at both ends, reaching 232: a slide of 0.25 gives 36
    // and 0.5 gives 116. The top, 43, is the bottom edge of the name box.
    return { x, 43, 320, (int) (232.0f * s * s * (3.0f - 2.0f * s)) };
}

void HarmonicPS2Panel::paintDrawerPlaceholder (juce::Graphics& g)
{
    // The drawer itself is hosted here by the editor; until then its box shows.
    const auto r = presetDrawerArea();
    if (r.getHeight() <= 0)
        return;
    g.setColour (col (juce::Colour (0xf20a0820)));
    g.fillRoundedRectangle (r.toFloat(), 6.0f);
    g.setColour (col (juce::Colours::white.withAlpha ((juce::uint8) 0x33)));
    g.drawRoundedRectangle (r.toFloat().reduced (0.5f), 6.0f, 1.0f);
    if (r.getHeight() > 30)
    {
        g.setFont (harmFont (12.0f, true));
        g.setColour (col (Zida::engHarmonic));
        g.drawText ("PRESET LIBRARY", r.withHeight (28).reduced (12, 0).toFloat(), juce::Justification::centredLeft, false);
    }
}

//==============================================================================
//==============================================================================
void HarmonicPS2Panel::paintKeyBox (juce::Graphics& g)
{
    // Lays out three parts from left to right, "KEY", the note name and the scale name, each
    // starting where the measured width of the one before it ends. Each text is drawn twice, first
    // as a dark copy one pixel down and to the right, so that it stays readable over what lies
    // behind it.
    const int key = currentKey(), scale = currentScale();
    auto keyLabelFont = harmFont (10.0f, true).withExtraKerningFactor (0.22f);
    const int k = (int) keyLabelFont.getStringWidthFloat ("KEY");
    g.setFont (keyLabelFont);
    g.setColour (juce::Colour (0x8c04030c));
    g.drawText ("KEY", juce::Rectangle<float> (210, 64, (float) k + 2, 20), juce::Justification::centredLeft, false);
    g.setColour (col (0xb8beb4ebu));
    g.drawText ("KEY", juce::Rectangle<float> (209, 63, (float) k + 2, 20), juce::Justification::centredLeft, false);

    const auto big = harmFont (16.0f, true);
    g.setFont (big);
    const juce::String keyText = juce::String (kHarmNoteNames[(size_t) key]) + " ";
    // The width is cut to whole pixels, so 2 are added to keep the last letter from being clipped.
    const int kw = (int) big.getStringWidthFloat (keyText) + 2;
    g.setColour (juce::Colour (0x8c04030c));
    g.drawText (keyText, juce::Rectangle<float> ((float) (221 + k), 64, (float) kw, 20), juce::Justification::centredLeft, false);
    g.setColour (col (0xf246ffffu));
    g.drawText (keyText, juce::Rectangle<float> ((float) (220 + k), 63, (float) kw, 20), juce::Justification::centredLeft, false);

    const juce::String scaleText (lmScaleNames[(size_t) scale]);
    // With a KEY width of 30 and a note width of 28 the scale name starts at 278; if it is 60
    // wide, end becomes 338.
    const int sx = 220 + k + kw;
    const int sw = (int) big.getStringWidthFloat (scaleText) + 2;
    g.setColour (juce::Colour (0x8c04030c));
    g.drawText (scaleText, juce::Rectangle<float> ((float) sx + 1, 64, (float) sw, 20), juce::Justification::centredLeft, false);
    g.setColour (col (0xf2c878ffu));
    g.drawText (scaleText, juce::Rectangle<float> ((float) sx, 63, (float) sw, 20), juce::Justification::centredLeft, false);
    const int end = sx + sw;

    const float cx = (float) end + 8.0f;
    juce::Path caret;
    // Points up while the picker is open and down while it is closed.
    if (harmKeyPickerOpen)
        caret.addTriangle (cx - 3.6f, 75.16f, cx + 3.6f, 75.16f, cx, 70.48f);
    else
        caret.addTriangle (cx - 3.6f, 70.84f, cx + 3.6f, 70.84f, cx, 75.52f);
    g.setColour (col (0xd9a08cffu));
    g.fillPath (caret);
    // Starts at 204 and ends 16 past the text, which takes in the caret: an end of 338 gives a
    // width of 150 and a right edge of 354. The picker popup hangs from the bottom of this
    // rectangle, so it has to be set before the popup is drawn.
    harmKeyBoxRect = { 204, 60, end - 188, 26 };
}

void HarmonicPS2Panel::paintKeyPickerPopup (juce::Graphics& g)
{
    // The popup's right edge is fixed at 507, whatever the page width. With the key box ending at
    // 86, the popup covers y 92 to 464, the picker draws from 92 and the detect block starts at
    // 420, below the last scale row, which ends at 409.
    const float R = 507.0f, B = (float) harmKeyBoxRect.getBottom();
    const juce::Rectangle<float> popup (R - 298.0f, B + 6.0f, 298.0f, 372.0f);
    g.setColour (col (0xf0080619u));
    g.fillRoundedRectangle (popup, 6.0f);
    g.setColour (col (0x4c826ef0u));
    g.drawRoundedRectangle (popup, 6.0f, 0.8f);
    harmDrawKeyPicker (g, { R - 298.0f, B + 6.0f, 298.0f, 330.0f });
    harmDrawDetectBlock (g, { R - 288.0f, B + 334.0f, 278.0f, 36.0f }, 1.0f, harmDetectHover, harmDetectButtonRect);
}

// Shared by the popup and the first-run card, so its layout follows from the area passed in alone.
// Both pass 298 by 330; the vertical positions are fixed offsets, and only the widths follow the
// area.
void HarmonicPS2Panel::harmDrawKeyPicker (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth();
    const float kw = (w - 16.0f) / 7.0f, x0 = x + 8.0f;
    const int key = currentKey(), scale = currentScale();
    const float t = harmAnimPhase;
    const float P = std::sin (2.4f * t) * 0.5f + 0.5f;
    const auto white = juce::Colours::white;

    g.setFont (harmFont (11.0f, true));
    g.setColour (col (0x8c46ffffu));
    g.drawText ("SELECT KEY", juce::Rectangle<float> (x + 10, y + 6, 100, 14), juce::Justification::centredLeft, false);

    // Four rounded shapes are laid from the widest and faintest to the narrowest and strongest, so
    // the light builds up towards the key. It has to come before the key's own fill, which goes
    // over its middle.
    auto halo = [&] (juce::Rectangle<float> r)
    {
        const float a = 0.032f + 0.022f * P;
        const float grow[] = { 8, 6, 4, 2 }, corner[] = { 8, 7, 6, 5 }, alpha[] = { a / 4, a / 3, a / 2, a };
        for (int i = 0; i < 4; ++i)
        {
            g.setColour (col (white.withAlpha (clamp01 (alpha[i]))));
            g.fillRoundedRectangle (r.expanded (grow[i]), corner[i]);
        }
    };
    auto keyTag = [&] (float tx, float ty, float tw, float size)
    {
        g.setFont (harmFont (size, true).withExtraKerningFactor (0.18f));
        g.setColour (col (white.withAlpha (clamp01 (0.55f + 0.35f * P))));
        g.drawText ("KEY", juce::Rectangle<int> ((int) tx, (int) ty, (int) tw, (int) (size + 5.0f)), juce::Justification::centred, false);
    };

    // White keys are drawn in the first pass and black keys in the second, because the black ones
    // lie on top of them.
    for (int pass = 0; pass < 2; ++pass)
    {
        const bool black = pass == 1;
        for (int i = 0; i < (black ? 5 : 7); ++i)
        {
            const int pc = black ? kHarmBlackKeys[(size_t) i] : kHarmWhiteKeys[(size_t) i];
            const float kx = x0 + (float) i * kw;
            const float bw = 0.6f * kw;
            const float bx = black ? x0 + (float) lmBlackOff[(size_t) i] * kw - 0.3f * kw + 0.5f * kw : 0.0f;
            const juce::Rectangle<float> r = black ? juce::Rectangle<float> (bx, y + 22, bw, 43.5f)
                                                   : juce::Rectangle<float> (kx + 1, y + 22, kw - 2, 75);
            // Adding 12 keeps the index from going negative. With key A (9) in MINOR, C gives (0 -
            // 9 + 12) % 12 = 3, which that pattern marks as 1, so C is lit.
            const bool inScale = lmScalePatterns[(size_t) scale][(size_t) ((pc - key + 12) % 12)] != 0;
            const bool root = pc == key;
            const float p = std::sin (0.4f * (float) pc + 2.0f * t) * 0.5f + 0.5f;
            const auto C = col (juce::Colour (kHarmPitchColours[(size_t) pc]));

            if (root)
                halo (r);
            if (root)
                g.setColour (C.withAlpha (clamp01 (black ? 0.6f + 0.15f * p : 0.55f + 0.12f * p)));
            else if (inScale)
                g.setColour (C.withAlpha (clamp01 (black ? 0.28f + 0.05f * p : 0.22f + 0.05f * p)));
            else
                g.setColour (col (black ? 0xe00a0819u : 0xa6231e46u));
            g.fillRoundedRectangle (r, 3.0f);
            if (root)
            {
                g.setColour (col (white.withAlpha (clamp01 (0.10f + 0.06f * P))));
                g.fillRoundedRectangle (r, 3.0f);
                g.setColour (col (white.withAlpha (clamp01 (0.85f + 0.15f * P))));
                g.drawRoundedRectangle (r, 3.0f, black ? 2.4f : 2.6f);
            }
            else if (inScale)
            {
                g.setColour (C.withAlpha (clamp01 (0.5f + 0.1f * p)));
                g.drawRoundedRectangle (r, 3.0f, black ? 1.0f : 1.2f);
            }
            else
            {
                g.setColour (col (black ? 0x1a463c8cu : 0x1a6455c8u));
                g.drawRoundedRectangle (r, 3.0f, 0.4f);
            }
            // Each scale pattern has a 1 at distance 0, so the root counts as in scale too. It is
            // ruled out here because it gets its own larger dot and KEY tag below.
            if (inScale && ! root)
            {
                if (! black)
                {
                    g.setColour (C.brighter (0.3f).withAlpha ((juce::uint8) 0x1a));
                    g.fillRoundedRectangle (kx + 3, y + 23, kw - 6, 3, 2.0f);
                    g.setColour (C.withAlpha (clamp01 (0.65f + 0.2f * p)));
                    g.fillEllipse (kx + kw / 2 - 3.5f, y + 71, 7, 7);
                    g.setColour (col (white.withAlpha ((juce::uint8) 0x40)));
                    g.fillEllipse (kx + kw / 2 - 1.5f, y + 73, 3, 3);
                }
                else
                {
                    g.setColour (C.withAlpha (clamp01 (0.6f + 0.2f * p)));
                    g.fillEllipse (bx + bw / 2 - 3, y + 41.5f, 6, 6);
                    g.setColour (col (white.withAlpha ((juce::uint8) 0x33)));
                    g.fillEllipse (bx + bw / 2 - 1.5f, y + 42.5f, 3, 3);
                }
            }
            if (root)
            {
                if (! black)
                {
                    keyTag (kx + 1, y + 25, kw - 2, 7.0f);
                    g.setColour (col (white.withAlpha (clamp01 (0.88f + 0.12f * P))));
                    g.fillEllipse (kx + kw / 2 - 4, y + 67, 8, 8);
                }
                else
                {
                    keyTag (bx, y + 24, bw, 6.5f);
                    g.setColour (col (white.withAlpha (clamp01 (0.88f + 0.12f * P))));
                    g.fillEllipse (bx + bw / 2 - 3.5f, y + 38.5f, 7, 7);
                }
            }
            const juce::String name (kHarmNoteNames[(size_t) pc]);
            const juce::Rectangle<int> nameBox = black ? (root ? juce::Rectangle<int> ((int) bx, (int) (y + 48), (int) bw, 16)
                                                               : juce::Rectangle<int> ((int) bx - 3, (int) (y + 48), (int) bw + 6, 16))
                                                       : juce::Rectangle<int> ((int) (kx + 1), (int) (y + 77), (int) (kw - 2), 18);
            if (root)
            {
                g.setFont (harmFont (15.0f, true));
                g.setColour (col (white.withAlpha ((juce::uint8) 0x47)));
                // Four faint copies, one pixel off in each direction, form a glow behind the
                // root's name; the sharp copy follows in full white.
                for (auto off : { juce::Point<int> (-1, 0), { 1, 0 }, { 0, -1 }, { 0, 1 } })
                    g.drawText (name, nameBox + off, juce::Justification::centred, false);
                g.setColour (col (white));
            }
            else
            {
                g.setFont (harmFont (12.0f, inScale));
                g.setColour (col (white.withAlpha ((juce::uint8) (black ? (inScale ? 0xd9 : 0xbf) : (inScale ? 0xcc : 0x52)))));
            }
            g.drawText (name, nameBox, juce::Justification::centred, false);
        }
    }

    g.setColour (col (0x1a7864e6u));
    g.drawLine (x + 10, y + 105, x + w - 10, y + 105, 0.5f);
    g.setFont (harmFont (11.0f, true));
    g.setColour (col (0x8cc878ffu));
    g.drawText ("SELECT SCALE", juce::Rectangle<float> (x + 10, y + 109, 120, 14), juce::Justification::centredLeft, false);

    for (int i = 0; i < 5; ++i)
    {
        // Rows are 36 high with a gap of 3. The fifth starts at y + 281 and ends at y + 317,
        // inside the 330 that callers allow.
        const float rowY = y + 125.0f + 39.0f * (float) i;
        const juce::Rectangle<float> r (x + 10, rowY, w - 20, 36);
        const float q = std::sin (0.5f * (float) i + 1.5f * t) * 0.5f + 0.5f;
        const bool selected = i == scale;
        const bool hovered = ! selected && i == harmHoverScaleRow;
        // Each branch below also leaves its font and text colour set on g, and the drawText after
        // them relies on that. Drawing anything else in between would change how the scale name
        // looks.
        float dotAlpha = 0.25f;
        if (selected)
        {
            g.setColour (col (0xc878ffu, 0.12f + 0.05f * q));
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (col (0xc878ffu, 0.45f + 0.15f * q));
            g.drawRoundedRectangle (r, 4.0f, 1.0f);
            g.setColour (col (0xc878ffu, 0.5f + 0.3f * q));
            g.fillRect (x + 10, rowY + 4, 2.0f, 28.0f);
            g.setFont (harmFont (12.0f, true));
            g.setColour (col (0xebf0e6ffu));
            dotAlpha = 0.6f + 0.15f * q;
        }
        else if (hovered)
        {
            g.setColour (col (0x14a082f0u));
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (col (0x33a082f0u));
            g.drawRoundedRectangle (r, 4.0f, 0.8f);
            g.setColour (col (0x4ca082f0u));
            g.fillRect (x + 10, rowY + 4, 2.0f, 28.0f);
            g.setFont (harmFont (11.0f, true));
            g.setColour (col (0xb2dcd2f5u));
            dotAlpha = 0.4f;
        }
        else
        {
            g.setColour (col (0x8c14122du));
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (col (0x145a4bb4u));
            g.drawRoundedRectangle (r, 4.0f, 0.5f);
            g.setFont (harmFont (11.0f, true));
            g.setColour (col (0x73b4aadcu));
        }
        g.drawText (lmScaleNames[(size_t) i], juce::Rectangle<float> (x + 18, rowY + 2, w - 36, 16), juce::Justification::centredLeft, false);
        const int iw = (int) (w - 40.0f);
        for (int pc = 0; pc < 12; ++pc)
        {
            // Both divisions are on whole numbers. For a width of 298, iw is 258, so the dots
            // start at x + 25 and follow every 21 pixels, the last one ending at x + 262.
            const float dx = x + (float) (iw / 24) + 15.0f + (float) pc * (float) (iw / 12);
            // The dots stand for fixed notes from C to B, so a new key changes which of them light
            // up. For D MAJOR, dot 1 (C#) reads column 11 and is on, while dot 0 (C) reads column
            // 10 and is off.
            const bool on = lmScalePatterns[(size_t) i][(size_t) ((pc - key + 12) % 12)] != 0;
            g.setColour (on ? col (juce::Colour (kHarmPitchColours[(size_t) pc]).withAlpha (clamp01 (dotAlpha))) : col (0x40282346u));
            g.fillEllipse (dx, rowY + 19, 6, 6);
        }
    }
}

// Splits its area into a button and a caption line and hands the button's rectangle back through
// buttonOut, so that each caller keeps its own click area. The opacity multiplies the alphas used
// here, which lets the first-run card fade the block without a separate layer.
void HarmonicPS2Panel::harmDrawDetectBlock (juce::Graphics& g, juce::Rectangle<float> area, float opacity, bool hovered,
                                            juce::Rectangle<int>& buttonOut)
{
    const float o = clamp01 (opacity);
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // 14 of the height goes to the caption: the popup's 36 leaves a button of 22 and the card's 48
    // one of 34. The lower limit stops a small area from giving a negative height.
    const juce::Rectangle<float> b (x, y, w, juce::jmax (0.0f, h - 14.0f));
    buttonOut = { (int) x, (int) y, (int) w, (int) juce::jmax (0.0f, h - 14.0f) };
    // Green once a key was heard, orange when none was clear, and cyan in the other states. The
    // alpha is left out because each use below adds its own.
    const juce::uint32 S = harmDetectState == DetectState::Heard ? 0x46ff96u
                           : harmDetectState == DetectState::NoClearKey ? 0xff966eu : 0x46ffffu;
    const float t = harmAnimPhase;
    // The detector's data may be missing; the level then reads 0 and the key -1, and the block
    // still draws.
    auto* d = pub().detect;
    const float level = d != nullptr ? d->detectInputLevel.load (std::memory_order_relaxed) : 0.0f;

    g.setColour (col (S, (hovered ? 0.16f : 0.09f) * o));
    g.fillRoundedRectangle (b, 6.0f);
    g.setColour (col (S, (hovered ? 0.75f : 0.45f) * o));
    g.drawRoundedRectangle (b, 6.0f, 1.1f);

    // While listening, the button doubles as a level meter filled from the left. The clip to the
    // button's outline keeps the square fills from showing past its round corners.
    if (harmDetectState == DetectState::Listening && b.getHeight() > 0.0f)
    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (b, 6.0f);
        g.reduceClipRegion (clip);
        g.setColour (col (S, 0.2f * o));
        g.fillRect (x, y, clamp01 (level) * w, b.getHeight());
        // Left edge of a 54 wide band of light that swings back and forth. The travel is shortened
        // by the band's width, so for a button 278 wide it covers 224 and stays inside.
        const float u = x + (w - 54.0f) * (std::sin (3.0f * t) * 0.5f + 0.5f);
        juce::ColourGradient sweep (col (S, 0.0f), u, y, col (S, 0.0f), u + 54.0f, y, false);
        sweep.addColour (0.5, col (S, 0.16f * o));
        g.setGradientFill (sweep);
        g.fillRect (b);
    }

    // The key is read first and with acquire: if the writer stores it last with release, the scale
    // and confidence read afterwards are at least as new as that key. A negative key means no
    // result, and the other two are then not read.
    const int key = d != nullptr ? d->detectedKey.load (std::memory_order_acquire) : -1;
    const int scale = key >= 0 ? d->detectedScale.load (std::memory_order_relaxed) : -1;
    const float confidence = key >= 0 ? d->detectConfidence.load (std::memory_order_relaxed) : 0.0f;
    // The text shrinks with a low button: 22 high gives a size of 9.7, while 34 high reaches the
    // limit of 12.
    g.setFont (harmFont (juce::jmin (b.getHeight() * 0.44f, 12.0f), true).withExtraKerningFactor (0.12f));
    g.setColour (col (S, 0.95f * o));
    g.drawText (detectMainText (harmDetectState, level, harmDetectElapsed, t, key, scale), b, juce::Justification::centred, false);
    g.setFont (harmFont (11.5f, false));
    g.setColour (col (0xaaa5cdu, 0.85f * o));
    g.drawText (detectSubText (harmDetectState, confidence, key, scale), juce::Rectangle<float> (x, b.getBottom() + 2.0f, w, 14.0f),
                juce::Justification::centred, true);
}

void HarmonicPS2Panel::paintPrompt (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    // The alpha is limited here once and then multiplied into the card's colours, so the whole
    // card fades as one.
    const float a = juce::jmin (harmPromptAlpha, 1.0f);
    juce::Graphics::ScopedSaveState state (g);
    juce::Path outline;
    outline.addRoundedRectangle (0.0f, 0.0f, (float) W, (float) H, 12.0f);
    // The dimming is cut to the page's rounded outline, so it does not darken the corners outside
    // it.
    g.reduceClipRegion (outline);
    g.setColour (col (0x04030cu, 0.88f * a));
    g.fillRect (getLocalBounds());

    // Centred, but never closer than 12 to the top: a height of 600 gives 44, and anything below
    // 536 stays at 12.
    const int cx = (W - 360) / 2, cy = juce::jmax (12, (H - 512) / 2);
    harmPromptCardRect = { cx, cy, 360, 512 };
    // The shadow is built from eight translucent shapes, the widest first. Each extends 1.2 * s to
    // the sides but 2.8 * s below, with its top 0.4 * s lower than the card's, so the shadow
    // appears to fall downwards; at s = 8 it reaches 22.4 below the card.
    for (int s = 8; s >= 1; --s)
    {
        g.setColour (juce::Colours::black.withAlpha (clamp01 (0.1f * a)));
        g.fillRoundedRectangle ((float) cx - 1.2f * (float) s, (float) cy + 0.4f * (float) s, 360.0f + 2.4f * (float) s,
                                512.0f + 2.4f * (float) s, 12.0f + (float) s);
    }
    const auto card = harmPromptCardRect.toFloat();
    g.setColour (col (0x0a0820u, 0.98f * a));
    g.fillRoundedRectangle (card, 10.0f);
    g.setColour (col (0x9682ffu, 0.42f * a));
    g.drawRoundedRectangle (card, 10.0f, 1.2f);

    g.setFont (harmFont (15.0f, true).withExtraKerningFactor (0.05f));
    g.setColour (col (juce::Colours::white.withAlpha (clamp01 (0.96f * a))));
    g.drawText ("WHAT KEY IS YOUR TRACK IN?", juce::Rectangle<int> (cx, cy + 20, 360, 20), juce::Justification::centred, false);
    g.setFont (harmFont (12.5f, false));
    g.setColour (col (0xc4bcebu, 0.88f * a));
    g.drawText ("HARMONIC only rings the notes that belong to this key.", juce::Rectangle<int> (cx + 14, cy + 45, 332, 16),
                juce::Justification::centred, false);
    g.drawText ("Set it to your track's key, or it will fight the mix.", juce::Rectangle<int> (cx + 14, cy + 62, 332, 16),
                juce::Justification::centred, false);

    harmDrawDetectBlock (g, { (float) cx + 26, (float) cy + 88, 308, 48 }, a, harmPromptHover == 0, harmPromptDetectRect);

    harmPromptPickerRect = { cx + 31, cy + 132, 298, 330 };
    // The picker takes no opacity, so during the fade it is drawn into a layer that is blended as
    // a whole. Once the card is practically solid, the layer is left out, which saves an offscreen
    // picture on each paint.
    if (a < 0.999f)
    {
        g.beginTransparencyLayer (a);
        harmDrawKeyPicker (g, harmPromptPickerRect.toFloat());
        g.endTransparencyLayer();
    }
    else
        harmDrawKeyPicker (g, harmPromptPickerRect.toFloat());

    harmPromptUseRect = { cx + 26, cy + 474, 308, 32 };
    // In harmPromptHover, 0 stands for the detect button and 1 for this one.
    const bool hovered = harmPromptHover == 1;
    g.setColour (col (0x9682ffu, (hovered ? 0.30f : 0.18f) * a));
    g.fillRoundedRectangle (harmPromptUseRect.toFloat(), 6.0f);
    g.setColour (col (0xb4a5ffu, (hovered ? 0.9f : 0.6f) * a));
    g.drawRoundedRectangle (harmPromptUseRect.toFloat(), 6.0f, 1.2f);
    g.setFont (harmFont (12.5f, true).withExtraKerningFactor (0.12f));
    g.setColour (col (juce::Colours::white.withAlpha (clamp01 (0.96f * a))));
    // The label shows the current parameter values, so it follows a choice made in the picker
    // above it at the next paint.
    g.drawText (juce::String ("USE ") + kHarmNoteNames[(size_t) currentKey()] + " " + lmScaleNames[(size_t) currentScale()],
                harmPromptUseRect, juce::Justification::centred, false);
}

//==============================================================================
void HarmonicPS2Panel::paintKnobBubble (juce::Graphics& g)
{
    const int knob = harmHoverKnob;
    if (knob < 0 || knob > 3)
        return;
    // Knobs 0 to 2 match the order of harmKnobRects, and 3 is the texture volume, which keeps its
    // own rectangle. kKnobParams uses the same order, so the bubble sits by the knob whose value
    // it shows.
    const auto r = knob == 3 ? harmTextureVolumeRect : harmKnobRects[(size_t) (knob == 0 ? 0 : knob == 1 ? 1 : 2)];
    const auto* p = ctx.params[kKnobParams[(size_t) knob]].getParameter();
    // An empty rectangle means there is no knob to point at, and a null parameter has no text to
    // show; both leave the bubble out.
    if (r.getWidth() <= 0 || r.getHeight() <= 0 || p == nullptr)
        return;
    // The parameter formats its own normalised value, so the bubble shows the same units as the
    // parameter's text elsewhere; 32 is the length limit asked for.
    const auto text = p->getText (p->getValue(), 32);
    const auto font = harmFont (11.0f, true);
    // Room for the text, at least 18, plus 6 on each side, so the bubble is no narrower than 30
    // even for a single digit.
    const int bw = juce::jmax ((int) std::ceil (font.getStringWidthFloat (text)), 18) + 12;
    int bx = r.getX() + r.getWidth() / 2 - bw / 2;
    // Keeps 4 pixels free at the right: on a page 600 wide, a bubble of 40 starts at 556 at most.
    // The left limit is applied last and so wins when there is not enough room for both.
    bx = juce::jmin (bx, juce::jmax (getWidth() - bw, 8) - 4);
    if (bx <= 3)
        bx = 4;
    // The bubble normally sits above the knob with a gap of 4: a knob at y = 100 puts it at 80 to
    // 96. A knob within 21 of the top has no room above, so it goes below.
    const int by = r.getY() <= 21 ? r.getBottom() + 4 : r.getY() - 20;
    const juce::Rectangle<float> bubble ((float) bx, (float) by, (float) bw, 16.0f);
    g.setColour (col (0xf00e0b22u));
    g.fillRoundedRectangle (bubble, 4.0f);
    g.setColour (col (0x8c9682ffu));
    g.drawRoundedRectangle (bubble, 4.0f, 1.0f);
    g.setFont (font);
    g.setColour (col (0xffeeeaffu));
    g.drawText (text, bubble, juce::Justification::centred, false);
}
}
