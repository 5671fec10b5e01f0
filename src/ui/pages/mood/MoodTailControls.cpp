/*
 * Draws the two tail controls as small animations and supplies their parameter ids, captions,
 * values and input rules. The wet mode picks the picture: 0 is the reverb, 1 the delay, and the
 * remaining branch the pitch shifter. Each body derives its motion from the current time and the
 * shown value, storing no animation state between paints. Text and value laws come from moodtext,
 * while generic dragging and nudging stay in MoodMiniCtl. The amount control adds snapping to the
 * seven pitch steps on top of that.
 */
#include "ui/pages/mood/MoodMiniControls.h"

#include "ui/draw/HoloMath.h"
#include "ui/draw/HoloStroke.h"
#include "ui/look/Palette.h"
#include "ui/pages/mood/MoodDraw.h"
#include "ui/pages/mood/MoodTexts.h"

#include <cmath>
#include <vector>

// The two tail controls: each call works out the engine mode and its wet mode
// afresh, so the host, a preset or a playing gesture retargets them at once.
namespace lm
{
namespace
{
// Slow and fast noise added to a 0.86 base; the result scales the alpha of the strokes so that
// they shimmer together.
float tailFlicker (float t) { return 0.86f + 0.1f * holo::valueNoise (7.0f * t) + 0.04f * holo::valueNoise (23.0f * t); }
constexpr float kTailTwoPi = juce::MathConstants<float>::twoPi;
}

juce::String MoodTailTimeCtl::livePid() const
{
    // Builds the id from the modes: CHOP with wet mode 1 gives "chopTimeDly" here and "chopAmtDly"
    // in the amount control.
    return moodtext::tailParamId (true, moodctx::chopMode (ctx), moodctx::wetMode (ctx));
}
juce::String MoodTailAmtCtl::livePid() const
{
    return moodtext::tailParamId (false, moodctx::chopMode (ctx), moodctx::wetMode (ctx));
}
juce::String MoodTailTimeCtl::capText() const { return moodtext::tailCaption (true, moodctx::wetMode (ctx)); }
juce::String MoodTailAmtCtl::capText() const { return moodtext::tailCaption (false, moodctx::wetMode (ctx)); }
juce::String MoodTailTimeCtl::getTooltip() { return moodtext::tailTooltip (true, moodctx::wetMode (ctx)); }
juce::String MoodTailAmtCtl::getTooltip() { return moodtext::tailTooltip (false, moodctx::wetMode (ctx)); }
// The sync chip belongs to the delay only; the other wet modes have no note grid for their time
// value.
bool MoodTailTimeCtl::chipVisible() const { return moodctx::wetMode (ctx) == 1; }
bool MoodTailTimeCtl::chipOn() const { return moodctx::raw (ctx, "moodDelaySync") > 0.5f; }

void MoodTailTimeCtl::chipToggle()
{
    // Writes the opposite of the state chipOn reads, through the same id in both engine modes.
    moodctx::param (ctx, "moodDelaySync").setNorm (chipOn() ? 0.0f : 1.0f);
}

juce::String MoodTailTimeCtl::valueText() const
{
    return moodtext::tailTimeText (moodctx::wetMode (ctx), shownValue(), chipOn());
}

juce::String MoodTailAmtCtl::valueText() const
{
    return moodtext::tailAmountText (moodctx::wetMode (ctx), shownValue());
}

void MoodTailAmtCtl::nudge (float step)
{
    // Reverb and delay amounts are continuous and keep the base step; only pitch moves by zones.
    if (moodctx::wetMode (ctx) != 2)
    {
        MoodMiniCtl::nudge (step);
        return;
    }
    // The step counts zones here and its fraction is dropped: from 50 (zone 3) a step of +1 gives
    // zone 4 and writes 67.5. The clamp stops at the end zones instead of wrapping.
    const int zone = juce::jlimit (0, 6, moodtext::pitchZone (shownValue()) + (int) step);
    live().setValue (moodtext::kPitchStepMid[(size_t) zone]);
}

void MoodTailAmtCtl::mouseDrag (const juce::MouseEvent& e)
{
    // The base drag runs first because the snap below starts from the value it leaves in dragRef.
    MoodMiniCtl::mouseDrag (e);
    if (chipPressed || ! dragRef.isBound() || moodctx::wetMode (ctx) != 2)
        return;
    // Snaps to the closest step centre, so 60 becomes 67.5 (7.5 away) and not 50 (10 away).
    writeValue (moodtext::nearestPitchMid (dragRef.shown()));
}

void MoodTailTimeCtl::drawBody (juce::Graphics& g, juce::Rectangle<float> a)
{
    const float t = (float) moodSeconds (*this), b = tailFlicker (t);
    const float f = juce::jlimit (0.0f, 1.0f, shownValue() / 100.0f);
    const float x = a.getX(), y = a.getY(), w = a.getWidth(), h = a.getHeight();
    const int wm = moodctx::wetMode (ctx);
    if (wm == 0)
    {
        // A larger size gives wider and slower rings: the period P runs from 0.7 to 1.6 seconds.
        const float P = 0.9f * f + 0.7f, cx = a.getCentreX(), cy = a.getCentreY();
        const float Rx = 0.47f * w * (0.6f * f + 0.55f), Ry = 0.47f * h * (0.6f * f + 0.55f);
        for (int k = 0; k < 4; ++k)
        {
            // The four rings share one cycle a quarter apart. As q goes from 0 to 1 a ring grows
            // and fades to nothing, which hides the jump back to the centre.
            const float q = holo::fract (t / P + (float) k / 4.0f);
            if (Rx * q < 3.0f)
                continue;
            lmhRing (g, cx, cy, Rx * q, Ry * q, t, k == 0 ? mvPK : accent, (1.0f - q) * 0.8f * b, k == 0 ? 1.4f : 1.1f, 13.0f * (float) k);
        }
        // The centre marker starts each cycle 11 units up and settles within the first fifth of P,
        // in step with the birth of ring 0.
        const float d = -11.0f * juce::jmax (0.0f, 1.0f - 5.0f * std::fmod (t, P) / P);
        moodMarker (g, cx, cy + d, 13.0f * t, accent, b);
    }
    else if (wm == 1)
    {
        // The unsynced law is the one tailTimeText prints, so picture and text agree: f = 0.5
        // gives 0.25 × 1990 + 10 = 507.5 ms.
        const double ms = chipOn() ? moodtext::syncedDelayMs (shownValue(), moodctx::hostBpm (ctx)) : (double) (f * f * 1990.0f + 10.0f);
        // A full swing lasts two delays, so the bob reaches one end or the other once per delay.
        // The limits keep very short delays from blurring and long ones from stalling: 507.5 ms
        // swings in 1.015 s.
        const float Pd = juce::jlimit (0.22f, 2.6f, 2.0f * (float) ms / 1000.0f);
        const juce::Point<float> pv (x + w / 2.0f, y + 2.0f);
        const float L = juce::jmax (h - 12.0f, 12.0f);
        const float theta = 0.62f * std::sin (kTailTwoPi * std::fmod (t, Pd) / Pd);
        std::vector<juce::Point<float>> arc;
        arc.reserve (23);
        for (int i = 0; i <= 22; ++i)
        {
            const float an = -0.62f + 1.24f * (float) i / 22.0f;
            arc.push_back ({ pv.x + L * std::sin (an), pv.y + L * std::cos (an) });
        }
        lmhStroke (g, arc, t, accent, 0.18f * b, 1.0f, 7.0f, 1.6f, 0.88f, 1.8f);
        // 0.8138785 and 0.581035 are the cosine and sine of the 0.62 radian swing limit. They
        // place the end ticks on the arc and must change together with 0.62.
        const float yE = pv.y + 0.8138785f * L;
        for (int side = 0; side < 2; ++side)
        {
            const float xs = pv.x + (side == 0 ? -0.581035f : 0.581035f) * L;
            // A tick lights while the bob is within 0.1 radian of that end; the left end is at
            // -0.62.
            const bool lit = std::abs (theta + (side == 0 ? 0.62f : -0.62f)) < 0.1f;
            lmhLine (g, xs, yE - 6.0f, xs, yE + 6.0f, t, accent, lit ? 0.95f * b : 0.28f * b, lit ? 1.7f : 1.0f,
                     side == 0 ? 2.0f : 11.0f, 0.0f, 3, 0.88f, 1.8f);
        }
        const juce::Point<float> B (pv.x + L * std::sin (theta), pv.y + L * std::cos (theta));
        lmhLine (g, pv.x, pv.y, B.x, B.y, t, accent, 0.5f * b, 1.2f, 3.0f, 1.6f, 7, 0.88f, 1.8f);
        moodMarker (g, pv.x, pv.y, 13.0f * t, accent, b, 0.65f);
        // Painted after the string and before the ring, so the dark disc covers the string's end
        // inside the bob.
        g.setColour (juce::Colour (0xe605070f));
        g.fillEllipse (B.x - 6.5f, B.y - 6.5f, 13.0f, 13.0f);
        lmhRing (g, B.x, B.y, 6.0f, 6.0f, t, mvPK, 0.9f * b, 1.3f, 5.0f);
        moodMarker (g, B.x, B.y, 13.0f * t, accent, b);
    }
    else
    {
        const float cy = y + h / 2.0f;
        // Both strokes below call this with u measured from the left edge, so the bright slice
        // lies exactly on the dim wave.
        auto wave = [cy, h] (float u) { return cy + std::sin (0.34f * u) * std::sin (0.07f * u + 1.2f) * std::sin (0.021f * u) * 0.36f * h; };
        std::vector<juce::Point<float>> pts;
        pts.reserve ((size_t) (w / 2.4f) + 2);
        for (float u = 0.0f; u <= w; u += 2.4f)
            pts.push_back ({ x + u, wave (u) });
        lmhStroke (g, pts, t, accent, 0.34f * b, 1.0f, 31.0f, 1.6f, 0.88f, 1.8f);
        // The full width stands for one second. At f = 0.5 the chunk is 0.25 × 980 + 20 = 265 ms
        // and the window covers 26.5% of the body, but never less than 6 units.
        const float s = (f * f * 980.0f + 20.0f) / 1000.0f;
        const float cw = s * w < 6.0f ? 6.0f : juce::jmin (w, s * w);
        // The window travels from -cw to w, so it enters and leaves completely out of the body
        // before it wraps.
        const float x0 = (w + cw) * holo::fract (0.42f * t) - cw;
        pts.clear();
        // Only the part of the window inside the body is sampled, since the wave is drawn for 0..w
        // alone.
        for (float u = juce::jmax (x0, 0.0f); u <= juce::jmin (x0 + cw, w); u += 2.4f)
            pts.push_back ({ x + u, wave (u) });
        lmhStroke (g, pts, t, mvPK, 0.95f * b, 1.5f, 31.0f, 1.6f, 0.88f, 1.8f);
        const float xa = x + x0, xb = xa + cw, yT = y + 2.0f, yB = y + h - 2.0f;
        lmhLine (g, xa, yT, xb, yT, t, accent, 0.55f * b, 1.1f, 17.0f, 1.6f, 6, 0.88f, 1.8f);
        lmhLine (g, xb, yT, xb, yB, t, accent, 0.55f * b, 1.1f, 18.0f, 1.6f, 4, 0.88f, 1.8f);
        lmhLine (g, xb, yB, xa, yB, t, accent, 0.55f * b, 1.1f, 19.0f, 1.6f, 6, 0.88f, 1.8f);
        lmhLine (g, xa, yB, xa, yT, t, accent, 0.55f * b, 1.1f, 20.0f, 1.6f, 4, 0.88f, 1.8f);
    }
    lmhGrit (g, a, t);
}

void MoodTailAmtCtl::drawBody (juce::Graphics& g, juce::Rectangle<float> a)
{
    const float t = (float) moodSeconds (*this), b = tailFlicker (t);
    const float v = shownValue(), f = juce::jlimit (0.0f, 1.0f, v / 100.0f);
    const float x = a.getX(), y = a.getY(), w = a.getWidth(), h = a.getHeight();
    const int wm = moodctx::wetMode (ctx);
    if (wm == 0)
    {
        // r sets the steepness of the decay. The 0.02 floor keeps its logarithm finite when the
        // amount is zero.
        const float r = juce::jmax (0.45f * f, 0.02f), yB = y + h - 3.0f;
        std::vector<juce::Point<float>> pts;
        pts.reserve (45);
        for (int i = 0; i <= 44; ++i)
        {
            const float u = (float) i / 44.0f;
            pts.push_back ({ x + u * w, yB - std::pow (r, 3.2f * u) * (h - 6.0f) });
        }
        lmhStroke (g, pts, t, mvPK, 0.8f * b, 1.4f, 21.0f, 1.6f, 0.88f, 1.8f);
        const float s = juce::jlimit (0.0f, 1.0f, moodctx::shown (ctx, "moodTimeRev") / 100.0f);
        const float Tq = (55.0f * s + 45.0f) * 2.4f;
        const float Q = juce::jlimit (2.2f, 7.0f, std::log (0.001f) / std::log (r) * Tq / 1000.0f);
        const float u = std::fmod (t, Q) / Q;
        // Uses the same formula as the curve points above; change both together or the marker
        // leaves the line.
        const juce::Point<float> D (x + u * w, yB - std::pow (r, 3.2f * u) * (h - 6.0f));
        lmhLine (g, D.x, D.y, D.x, yB, t, accent, 0.22f * b, 1.0f, 5.0f, 0.0f, 4, 0.88f, 1.8f);
        lmhRing (g, D.x, D.y, 4.5f, 4.5f, t, mvPK, 0.85f * b, 1.2f, 9.0f);
        moodMarker (g, D.x, D.y, 13.0f * t, accent, b);
    }
    else if (wm == 1)
    {
        const float ft = juce::jlimit (0.0f, 1.0f, moodctx::shown (ctx, "moodTimeDly") / 100.0f);
        const double ms = moodctx::raw (ctx, "moodDelaySync") > 0.5f
                              ? moodtext::syncedDelayMs (moodctx::shown (ctx, "moodTimeDly"), moodctx::hostBpm (ctx))
                              : (double) (ft * ft * 1990.0f + 10.0f);
        // Each bounce takes one delay time, held to a watchable 0.16 to 1.1 seconds.
        const float sp = juce::jlimit (0.16f, 1.1f, (float) ms / 1000.0f);
        // gk is the height ratio between successive bounces; below 1, so the bounces always
        // shrink.
        const float gk = juce::jlimit (0.1f, 0.94f, 0.98f * f), yB = y + h - 3.0f, x0 = x + 8.0f;
        const float dx = (w - 16.0f) / 7.0f, H = h - 22.0f;
        lmhLine (g, x + 2.0f, yB, x + w - 2.0f, yB, t, accent, 0.3f * b, 1.2f, 11.0f, 1.6f, 7, 0.88f, 1.8f);
        // The picture restarts after seven bounces. With sp = 0.5 and ph = 1.2, n = 2 bounces are
        // complete and fr = 0.4 of the third has passed.
        const float ph = std::fmod (t, 7.0f * sp);
        const int n = (int) (ph / sp);
        const float fr = std::fmod (ph, sp) / sp;
        // Crosses mark the peaks of the bounces begun so far; the cap at 6 keeps them to the seven
        // slots even if the division rounds up to 7.
        for (int k = 0; k <= juce::jmin (n, 6); ++k)
        {
            const float bx = x0 + ((float) k + 0.5f) * dx, top = yB - std::pow (gk, (float) k) * H;
            lmhLine (g, bx - 3.0f, top, bx + 3.0f, top, t, accent, 0.3f * b, 1.0f, 5.0f * (float) k, 0.0f, 2, 0.88f, 1.8f);
            lmhLine (g, bx, top - 3.0f, bx, top + 3.0f, t, accent, 0.3f * b, 1.0f, 5.0f * (float) k + 1.0f, 0.0f, 2, 0.88f, 1.8f);
        }
        // The half sine touches the floor at fr = 0 and 1 and peaks at 0.5, exactly where the loop
        // above puts the cross.
        const juce::Point<float> E (x0 + ((float) n + fr) * dx,
                                    yB - std::pow (gk, (float) n) * std::sin (juce::MathConstants<float>::pi * fr) * H);
        lmhRing (g, E.x, E.y, 5.0f, 5.0f, t, mvPK, 0.9f * b, 1.3f, 3.0f);
        moodMarker (g, E.x, E.y, 13.0f * t, accent, b);
    }
    else
    {
        // Zones 0 to 2 are the ones with negative speeds in kPitchStepSpeed, so colour, trail and
        // rotation all follow this test.
        const int z = moodtext::pitchZone (v);
        const bool reverse = z < 3;
        const auto rim = reverse ? mvVI : mvPK;
        const auto spoke = reverse ? mvVI : accent;
        const juce::Point<float> C (x + w / 2.0f, y + h / 2.0f - 6.0f);
        const float R = 0.33f * juce::jmin (w, h);
        // Maps an angle and radius onto a circle flattened to 0.62 of its height; the rings below
        // use the same ratio, so spokes end on the rim.
        auto at = [C] (float an, float rho) { return juce::Point<float> (C.x + rho * std::cos (an), C.y + 0.62f * rho * std::sin (an)); };
        // Unison turns at 1.7 radians per second, and zone 0 at -3.4, backwards.
        const float A = moodtext::kPitchStepSpeed[(size_t) z] * 1.7f * t;
        lmhRing (g, C.x, C.y, R, 0.62f * R, t, rim, 0.8f * b, 1.4f, 3.0f);
        lmhRing (g, C.x, C.y, 0.33f * R, 0.62f * 0.33f * R, t, spoke, 0.45f * b, 1.1f, 17.0f);
        for (int k = 0; k < 3; ++k)
        {
            const float an = A + kTailTwoPi * (float) k / 3.0f;
            const auto p0 = at (an, 0.33f * R), p1 = at (an, R);
            lmhLine (g, p0.x, p0.y, p1.x, p1.y, t, spoke, 0.34f * b, 1.0f, 7.0f * (float) k, 1.6f, 4, 0.88f, 1.8f);
        }
        // The sign keeps the trail behind the head in either direction.
        const float d = reverse ? -1.0f : 1.0f;
        for (int i = 0; i < 6; ++i)
        {
            // Dots run from 1.2 radians behind the head to 0.2, growing and brightening as they
            // near it.
            const float s = 1.2f - 0.2f * (float) i, rad = 0.92f + 0.28f * (float) i;
            const auto p = at (A - d * s, R);
            g.setColour (moodAlpha (rim, 0.06f * (float) (i + 1) * b));
            g.fillEllipse (p.x - rad, p.y - rad, 2.0f * rad, 2.0f * rad);
        }
        const auto p0 = at (A, 0.33f * R), head = at (A, R);
        lmhLine (g, p0.x, p0.y, head.x, head.y, t, rim, 0.9f * b, 1.7f, 29.0f, 1.6f, 4, 0.88f, 1.8f);
        moodMarker (g, head.x, head.y, 13.0f * t, accent, b);
        moodMarker (g, C.x, C.y, 13.0f * t, accent, b);
        for (int k = 0; k < 7; ++k)
        {
            const bool current = k == z;
            // The 5 × t step holds each flicker choice for 0.2 seconds, and 7.7 × k separates the
            // ticks. The current zone's tick is exempt, so the selection stays visible.
            if (! current && holo::hash (std::floor (5.0f * t) + 7.7f * (float) k) > 0.86f)
                continue;
            const float tx = x + 5.0f + (float) k * (w - 10.0f) / 6.0f;
            lmhLine (g, tx, y + h - 8.0f, tx, y + h, t, k < 3 ? mvVI : accent, current ? 0.95f * b : 0.3f * b,
                     current ? 1.7f : 1.0f, 4.0f * (float) k, 0.0f, 2, 0.88f, 1.8f);
        }
    }
    lmhGrit (g, a, t);
}
}
