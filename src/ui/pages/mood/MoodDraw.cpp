/*
 * Gives the page's widgets a common font, clock, focus tests and set of hologram-style drawing
 * routines. Most of the drawing is stateless: the caller passes in time, colour and geometry. The
 * automation marks instead take their pulse from the component's own clock through autoPulse, so a
 * dot and an outline on the same component brighten together. KeptRoundedStroke is the one piece
 * with state, holding a rasterised outline between paints for lmAutoOutline.
 */
#include "ui/pages/mood/MoodDraw.h"

#include "ui/draw/DirectBlit.h"
#include "ui/draw/HoloMath.h"
#include "ui/draw/HoloStroke.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/UiClock.h"

#include <cmath>
#include <vector>

namespace lm
{
juce::Font moodFont (float size, float kerning)
{
    auto f = inter (size, true);
    // A negative factor leaves the font's kerning as it is, while 0 sets it explicitly.
    return kerning >= 0.0f ? f.withExtraKerningFactor (kerning) : f;
}

double moodSeconds (const juce::Component& c)
{
    return hologramTime (c);
}

double moodMillis (const juce::Component& c)
{
    return hologramTime (c) * 1000.0;
}

bool moodWindowInactive (const juce::Component& c)
{
    // The search starts at the component itself, and the nearest time source decides. Without one
    // around it, the component counts as active.
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (auto* source = dynamic_cast<const HologramTimeSource*> (p))
            return source->isHologramFrozen();
    return false;
}

bool moodWindowUnfocused (const juce::Component& c)
{
    auto* peer = c.getPeer();
    return peer != nullptr && ! peer->isFocused();
}

juce::Colour moodBrighten (juce::Colour c, float amount)
{
    // With amount 1, a channel of 100 becomes 255 - 155 / 2 = 177.5, stored as 177. Amount 0
    // changes nothing and 255 stays 255. The amount must stay above -1, where the divisor reaches
    // zero.
    auto ch = [amount] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) / (1.0f + amount)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

void lmhFitText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                 juce::Justification justification, float size)
{
    auto font = moodFont (size);
    const float width = font.getStringWidthFloat (text);
    // One proportional step is enough, as width grows with size: 120 px of text at size 12 in a 60
    // px area is drawn at 6. In a 40 px area the result would be 4, so the floor of 5 applies and
    // the text no longer fits.
    if (width > (float) area.getWidth() && width > 0.1f)
        font = moodFont (juce::jmax (5.0f, size * (float) area.getWidth() / width));
    g.setFont (font);
    g.drawText (text, area, justification, false);
}

namespace
{
float autoPulse (const juce::Component* c)
{
    // The pulse runs from 0 to 1 and back in about 2.9 seconds. Without a component it falls back
    // to the plain UI clock.
    const double t = c != nullptr ? moodSeconds (*c) : uiMillis() / 1000.0;
    return 0.5f + 0.5f * (float) std::sin (2.2 * t);
}
}

void lmAutoDot (const juce::Component* c, juce::Graphics& g, float cx, float cy, float r)
{
    const float p = autoPulse (c);
    g.setColour (moodAlpha (juce::Colours::white, 0.9f + 0.1f * p));
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
}

void KeptRoundedStroke::draw (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize, float lineThickness)
{
    // Only the software renderer exposes the state used below, so other contexts stroke the shape
    // in the ordinary way.
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (software == nullptr)
    {
        g.drawRoundedRectangle (r, cornerSize, lineThickness);
        return;
    }
    auto& state = *directblit::RendererAccess::stateOf (*software);
    if (state.clip == nullptr)
        return;
    // As Graphics::strokePath and the renderer's fillPath make it: the stroke
    // flattened for the pixel scale, its table over the clip's bounds.
    const auto now = state.transform.getTransformWith ({});
    const auto clipBounds = state.clip->getClipBounds();
    const float scale = software->getPhysicalPixelScaleFactor();
    // Everything that shapes the coverage is part of this test. The colour is not, so a pulsing
    // alpha reuses the table. Any new input to the stroke must be compared and stored here too, or
    // stale pixels would be drawn.
    if (! made || now != transform || clipBounds != clip || r != rect || cornerSize != corner || lineThickness != thickness
        || scale != pixelScale)
    {
        made = true;
        transform = now;
        clip = clipBounds;
        rect = r;
        corner = cornerSize;
        thickness = lineThickness;
        pixelScale = scale;
        // Cleared first, so a stroke that misses the clip leaves null, and later calls with the
        // same inputs return early without stroking again.
        table.reset();
        juce::Path shape, stroke;
        shape.addRoundedRectangle (r, cornerSize);
        juce::PathStrokeType (lineThickness).createStrokedPath (stroke, shape, {}, scale);
        if (! stroke.isEmpty() && stroke.getBoundsTransformed (now).getSmallestIntegerContainer().intersects (clipBounds))
            table = std::make_unique<juce::EdgeTable> (clipBounds, stroke, now);
    }
    if (table == nullptr)
        return;
    // The renderer clips a copy of the table to its clip. Where the clip's
    // rectangles hold all of the table, that copy is the table itself: it is
    // filled as it stands.
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    if (auto* rectangles = dynamic_cast<const State::RectangleListRegionType*> (state.clip.get());
        rectangles != nullptr && state.fillType.isColour())
    {
        juce::RectangleList<int> outside (table->getMaximumBounds());
        // subtract returns true when something is left over. A table spanning x 0 to 100 over clip
        // rectangles 0 to 40 and 60 to 100 leaves 40 to 60, so it must take the clipping path
        // below.
        if (! outside.subtract (rectangles->clip))
        {
            if (! table->isEmpty())
                state.fillWithSolidColour (*table, state.fillType.colour.getPixelARGB(), false);
            return;
        }
    }
    // The region is reference counted and is released by the pointer that fillShape takes.
    state.fillShape (*new State::EdgeTableRegionType (*table), false);
}

void lmAutoOutline (const juce::Component* c, juce::Graphics& g, juce::Rectangle<float> r, float corner, float thickness,
                    std::array<KeptRoundedStroke, 2>* kept)
{
    const float p = autoPulse (c);
    auto stroke = [&] (int i, juce::Rectangle<float> area, float cornerSize, float lineThickness)
    {
        // Each slot must see the same shape on every paint, or its table is rebuilt each time. One
        // array therefore serves one outline: slot 0 is the wide halo, slot 1 the line.
        if (kept != nullptr)
            (*kept)[(size_t) i].draw (g, area, cornerSize, lineThickness);
        else
            g.drawRoundedRectangle (area, cornerSize, lineThickness);
    };
    g.setColour (moodAlpha (juce::Colours::white, 0.14f + 0.18f * p));
    stroke (0, r.expanded (2.5f), corner + 2.5f, 3.0f * thickness);
    g.setColour (moodAlpha (juce::Colours::white, 0.55f + 0.35f * p));
    stroke (1, r.expanded (0.5f), corner, 1.3f * thickness);
}

void lmhRing (juce::Graphics& g, float cx, float cy, float rx, float ry, float t, juce::Colour colour, float alpha,
              float thickness, float seed)
{
    std::vector<juce::Point<float>> pts;
    pts.reserve (41);
    // The 40 steps of 0.16 reach 6.4 radians, slightly more than a full turn of 6.283, so the ends
    // overlap and the ring closes.
    for (int i = 0; i < 41; ++i)
    {
        const float a = 0.16f * (float) i;
        pts.push_back ({ cx + std::cos (a) * rx, cy + std::sin (a) * ry });
    }
    lmhStroke (g, pts, t, colour, alpha, thickness, seed, 1.6f, 0.88f, 1.8f);
}

void lmhGrit (juce::Graphics& g, juce::Rectangle<float> r, float t)
{
    using holo::hash;
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (r.toNearestInt());
    const float step6 = std::floor (6.0f * t), step15 = std::floor (1.5f * t);
    // Lines sit 3 px apart and drift down at 18 px per second. The offset wraps at one spacing, so
    // the pattern continues without a visible jump.
    for (float y = r.getY() + std::fmod (18.0f * t, 3.0f); y < r.getBottom(); y += 3.0f)
    {
        const float h = hash (y * 3.1f + step15) > 0.965f ? 2.0f : 1.0f;
        g.setColour (moodAlpha (juce::Colours::black, 0.05f + 0.07f * hash (y * 1.7f + step6)));
        g.fillRect (r.getX(), y, r.getWidth(), h);
    }
    // The seed changes 24 times a second, and the sparkles hold their places in between.
    const float s = std::floor (24.0f * t);
    for (int i = 0; i < 40; ++i)
    {
        const float fi = (float) i;
        g.setColour (moodAlpha (juce::Colours::white, 0.012f + 0.04f * hash (s + fi)));
        g.fillRect (r.getX() + hash (7.1f * fi + s) * r.getWidth(), r.getY() + hash (13.7f * fi + s + 99.0f) * r.getHeight(), 1.0f, 1.0f);
    }
}

void moodMarker (juce::Graphics& g, float px, float py, float t13, juce::Colour tint, float b, float dim)
{
    // The flicker level changes only when t13 passes a whole number. It affects the square, while
    // the halo stays steady.
    const float m = 0.5f + 0.5f * holo::hash (std::floor (t13));
    g.setColour (moodAlpha (mvPK, m * b * dim));
    g.fillRect (px - 1.3f, py - 1.3f, 2.6f, 2.6f);
    g.setColour (moodAlpha (tint, 0.18f * b * dim));
    g.fillEllipse (px - 6.0f, py - 6.0f, 12.0f, 12.0f);
}
}
