// DELAY's card picture: an echo wavefront sweeping diagonally across a field
// of faint lines, the newest echo bright, older ones fading behind it.
#include "ui/editor/home/CardArt.h"

#include "ui/editor/home/CardPaint.h"

#include <cmath>

namespace lm
{
namespace
{
using namespace cardpaint;
using DelayPt = juce::Point<float>;

// One over the square root of 2: a distance d along the diagonal moves x and y by 0.7071 d each.
constexpr float kDelayDiag = 0.7071f;

// Each channel times 10/11, truncated.
juce::Colour dimmedTenElevenths (juce::Colour c)
{
    // Widened to int because 255 x 10 does not fit in eight bits; 255 gives 231. The resulting
    // colour is opaque.
    auto channel = [] (juce::uint8 v) { return (juce::uint8) ((int) v * 10 / 11); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()));
}
}

void drawDelayTexture (juce::Graphics& g, const CardScene& scene, juce::Rectangle<int> area, juce::Colour C)
{
    const double P = scene.frame.animPhase;
    const float x = (float) area.getX(), y = (float) area.getY(), w = (float) area.getWidth(), h = (float) area.getHeight();
    // L is the area's diagonal, so a line reaching L to both sides of its centre spans the area.
    // The extra 80 lets the sweep start 40 before one corner and end 40 past the other: 300 x 400
    // gives L = 500 and a run from -40 to 540.
    const float L = std::sqrt (w * w + h * h), D = L + 80.0f;
    const float wobble = 6.0f * fsin (0.12 * P);

    // The field: seven faint diagonal lines, gently breathing.
    const auto fieldColour = mixWhite (C, 10.0f / 11.0f);
    const DelayPt across (-kDelayDiag * L, kDelayDiag * L);
    for (int k = 0; k <= 6; ++k)
    {
        const float d = (D * (float) k / 6.0f - 40.0f + wobble) * kDelayDiag;
        const DelayPt c (x + d, y + d);
        g.setColour (at (fieldColour, 0.05f + 0.025f * fsin (0.3 * P + 1.3 * k)));
        line (g, c + across, c - across, 1.0f);
    }

    const auto bandColour = juce::Colours::white.interpolatedWith (mixWhite (C, 5.0f / 7.0f), 0.55f);
    const auto trailColour = mixWhite (C, 20.0f / 29.0f);
    const auto olderBase = mixWhite (C, 2.0f / 3.0f);

    // Oldest echo first, so the newest is painted on top.
    for (int i = 4; i >= 0; --i)
    {
        // Strength falls with age: 1 for the newest, 0.11 for i = 4.
        const float f = (1.0f - (float) i / 6.0f) * (1.0f - (float) i / 6.0f);
        // Each echo trails the one before by 0.14 of a cycle; at cycle 0.1 the second lands on
        // -0.04 and wraps to 0.96.
        float t = scene.art.delayArtCycle - 0.14f * (float) i;
        if (t < 0.0f)
            t += 1.0f;
        const float s = t * D - 40.0f;
        // Older echoes lean slightly away from 45 degrees, and n runs along the front, at right
        // angles to its travel.
        const auto u = unit ({ kDelayDiag - 0.012f * (float) i, kDelayDiag + 0.012f * (float) i });
        const DelayPt n (-u.y, u.x);
        const auto F = DelayPt (x, y) + u * s;
        auto front = [&] (float e, float thickness)
        {
            const auto mid = F + u * e;
            line (g, mid + n * L, mid - n * L, thickness);
        };

        // The band: the front line drawn over itself with a tapering alpha
        // for every shift j; the overlapping copies composite to one stroke
        // of their combined coverage.
        const float Lb = (0.5f * f + 0.5f) * 34.0f;
        // The share of background still showing through: two copies of alpha 0.5 would leave 0.25,
        // so one stroke of 0.75 replaces them.
        float clearLeft = 1.0f;
        for (int j = -(int) Lb; j <= (int) Lb; ++j)
        {
            const float taper = juce::jmax (1.0f - (float) std::abs (j) / Lb, 0.0f);
            const float a = taper * taper * 0.6f * f;
            if (a >= 0.004f)
                clearLeft *= 1.0f - a;
        }
        if (clearLeft < 1.0f)
        {
            g.setColour (at (bandColour, 1.0f - clearLeft));
            front (0.0f, 1.8f * f);
        }

        for (int m = 1; m <= 5; ++m)
        {
            const float a = 0.18f * f * (float) (6 - m) / 6.0f;
            if (a < 0.01f)
                continue;
            g.setColour (at (trailColour, a));
            front (-7.0f * (float) m, 2.0f + 0.6f * (float) m);
        }

        // The newest front gets a white core under two wider, fainter halos and skips the older
        // echoes' styling below.
        if (i == 0)
        {
            g.setColour (juce::Colour (0xe6ffffff));
            front (0.0f, 2.6f);
            g.setColour (mixWhite (C, 5.0f / 8.0f).withAlpha ((juce::uint8) 0x66));
            front (0.0f, 7.0f);
            g.setColour (mixWhite (C, 5.0f / 6.0f).withAlpha ((juce::uint8) 0x1f));
            front (0.0f, 16.0f);
            break;
        }

        g.setColour (at (dimmedTenElevenths (olderBase.interpolatedWith (C, 1.0f - f)), 0.55f * f));
        front (0.0f, 1.5f * f + 0.5f);
        g.setColour (at (C, 0.07f * f));
        front (0.0f, 5.0f * f);
    }
}
}
