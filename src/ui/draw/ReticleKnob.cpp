/*
 * Paints a round gauge in layers, later ones over earlier: glow, two bracket arcs, value arc, four
 * ticks, needle, bright tip and hub, then an optional dot. drawReticleKnob first reduces the box
 * to a Geometry and the position to one angle, which the value arc, needle and tip share. Arcs are
 * sampled by reticleStepAngles, placed on the circle by arcPoints and handed to lmhStroke as point
 * lists. Every stroke gets the same slowed clock and a strength scaled by the same flicker level,
 * so the figure dims and brightens as one.
 */
#include "ui/draw/ReticleKnob.h"
#include "ui/draw/DirectFill.h"
#include "ui/draw/HoloMath.h"
#include "ui/draw/HoloStroke.h"
#include "ui/look/Palette.h"

#include <cmath>
#include <vector>

namespace lm
{
namespace
{
using holo::hash;
using holo::valueNoise;

constexpr float kKeep = 0.88f;
constexpr float kJitter = 1.8f;
constexpr float kChroma = 1.6f;
constexpr float kKnobPi = juce::MathConstants<float>::pi;

struct Geometry
{
    float cx, cy, r, R;

    // Angle 0 points right and grows clockwise, since y runs downwards.
    juce::Point<float> at (float angle, float radius) const noexcept
    {
        return { cx + radius * std::cos (angle), cy + radius * std::sin (angle) };
    }
};

// Points on the circle of radius R from `from` in steps of `step` while the angle is <= `to`.
std::vector<juce::Point<float>> arcPoints (const Geometry& geo, float from, float to, float step)
{
    std::vector<juce::Point<float>> points;
    for (float theta : reticleStepAngles (from, to, step))
        points.push_back (geo.at (theta, geo.R));
    return points;
}

// Both sizes are in fixed units and do not grow with the knob; the halo goes over the square and
// tints it.
void fillSquareAndHalo (juce::Graphics& g, juce::Point<float> centre, float squareAlpha, juce::Colour accent, float haloAlpha)
{
    g.setColour (kHoloPale.withAlpha (holo::clamp01 (squareAlpha)));
    g.fillRect (juce::Rectangle<float> (2.6f, 2.6f).withCentre (centre));
    g.setColour (accent.withAlpha (holo::clamp01 (haloAlpha)));
    g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (centre));
}
}

std::vector<float> reticleStepAngles (float from, float to, float step)
{
    std::vector<float> angles;
    // The step must be above zero or the loop would not end; `to` below `from` gives an empty
    // list. From 0.3 to 2.6 by 0.16 gives 15 angles, the last about 2.54.
    for (float theta = from; theta <= to; theta += step)
        angles.push_back (theta);
    return angles;
}

juce::Colour reticleAccent (juce::Colour tint, bool bypassed)
{
    // Only the hue survives, so a grey tint, whose hue is 0, gives a red accent.
    const auto c = juce::Colour::fromHSV (tint.getHue(), 0.55f, 0.95f, 1.0f);
    if (! bypassed)
        return c;
    return juce::Colour::greyLevel (c.getPerceivedBrightness());
}

void drawReticleKnob (juce::Graphics& g, float x, float y, float width, float height, const ReticleParams& params)
{
    // The floor at zero keeps the radius from going negative in a box under 8 wide or high.
    const juce::Rectangle<float> content { x + 4.0f, y + 4.0f, juce::jmax (width - 8.0f, 0.0f), juce::jmax (height - 8.0f, 0.0f) };
    const float r = juce::jmin (content.getWidth(), content.getHeight()) / 2.0f;
    const Geometry geo { content.getCentreX(), content.getCentreY(), r, 0.86f * r };

    // Rotary angles count from up but Geometry::at counts from the right, hence the quarter turn
    // taken off: rotary 0 becomes -pi/2, straight up.
    const float a0 = params.rotaryStartAngle - kKnobPi / 2.0f;
    const float a1 = params.rotaryEndAngle - kKnobPi / 2.0f;
    const float v = a0 + params.position * (a1 - a0);

    const float t = (float) params.time;
    const float s = 0.3f * t;
    const float u = 3.0f * s;
    const float L = 0.93f + 0.05f * valueNoise (u);
    const auto c = reticleAccent (params.tint, params.bypassed);

    // Gesture halo.
    if (params.gestureGlow > 0.001f)
    {
        const float a = holo::clamp01 (params.gestureGlow);
        // The gradient reaches zero alpha at 1.3 r, exactly the disc's radius, so no rim shows.
        juce::ColourGradient halo (c.withAlpha (0.38f * a), geo.cx, geo.cy, c.withAlpha (0.0f), geo.cx + 1.3f * r, geo.cy, true);
        g.setGradientFill (halo);
        // Filled straight into the software renderer's image where it allows
        // (the same pixels as fillEllipse gives): it shows on every knob with
        // a playing lane, on every tick.
        juce::Path disc;
        disc.addEllipse (juce::Rectangle<float> (2.6f * r, 2.6f * r).withCentre ({ geo.cx, geo.cy }));
        if (! DirectFill (g).fillRadialPath (disc))
            g.fillPath (disc);
    }

    // Lower and upper brackets.
    lmhStroke (g, arcPoints (geo, 0.3f, 2.6f, 0.16f), s, kHoloPale, holo::clamp01 (0.55f * L), 1.3f, 3.0f, kChroma, kKeep, kJitter);
    lmhStroke (g, arcPoints (geo, 3.3f, 5.9f, 0.16f), s, kHoloPale, holo::clamp01 (0.55f * L), 1.3f, 4.0f, kChroma, kKeep, kJitter);

    // Value arc up to the last step that does not pass the value.
    lmhStroke (g, arcPoints (geo, a0, v, 0.12f), s, c, holo::clamp01 (0.95f * L), 2.4f, 9.0f, kChroma, kKeep, kJitter);

    // Four ticks: right, bottom, left, top.
    for (int j = 0; j < 4; ++j)
    {
        const float jf = (float) j;
        // The floored clock holds each outcome for 2/3 of a second (5 * 0.3 = 1.5 changes a
        // second); the 7.7 * j term gives each tick its own draw.
        if (hash (7.7f * jf + std::floor (5.0f * s)) > 0.92f)
            continue;
        const float theta = jf * kKnobPi / 2.0f + 0.12f * (valueNoise (u + jf) - 0.5f);
        lmhStroke (g, { geo.at (theta, 1.16f * geo.R), geo.at (theta, 1.3f * geo.R) }, s, c,
                   holo::clamp01 (0.5f * L), 1.2f, 5.0f * jf, 0.0f, kKeep, kJitter);
    }

    // Needle.
    const auto tip = geo.at (v, geo.R);
    // Drawn at the exact value, whereas the stepped arc may end up to 0.12 radians short of it.
    lmhStroke (g, { geo.at (v, 0.42f * geo.R), tip }, s, kHoloPale, holo::clamp01 (0.7f * L), 1.4f, 11.0f, kChroma, kKeep, kJitter);

    // Tip and hub.
    const float F = 0.5f + 0.5f * hash (std::floor (13.0f * s));
    fillSquareAndHalo (g, tip, F * L, c, 0.18f * L);
    const float hubLevel = 0.45f * L;
    fillSquareAndHalo (g, { geo.cx, geo.cy }, F * hubLevel, c, 0.18f * hubLevel);

    // Gesture dot.
    if (params.hasGesture)
    {
        // Runs on the unslowed time: q swings 0..1 about every 2.9 seconds, taking the radius from
        // 2.3 to 2.9.
        const float q = 0.5f + 0.5f * std::sin (2.2f * t);
        const float radius = 2.3f + 0.6f * q;
        g.setColour (juce::Colours::white.withAlpha (holo::clamp01 (0.55f + 0.35f * q)));
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre ({ geo.cx + r + 7.0f, geo.cy + 0.55f * r }));
    }
}
}
