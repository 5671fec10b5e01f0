/*
 * Renders the sound of the current step, one frame per call. process() picks the live input, a
 * grain cloud, the straight bar or the chopped slice, shapes it with the gate, edge fades and
 * sweep, and adds the ghost echo. chopped() hands back its own envelope position and an echo send,
 * so repeats are shaped per half step. setBlock() must run first, since it sets the lengths and
 * coefficients the rest divides by or filters with. The echo line, filter states and grain cache
 * carry over from sample to sample.
 */
#include "dsp/mood/ChopVoice.h"
#include "dsp/common/DspMath.h"

#include "dsp/mood/MoodMath.h"

#include <algorithm>
#include <cmath>

namespace lm
{
namespace
{
    // With a power-of-two length, a bitwise and wraps the index, also for a negative difference.
    constexpr int kEchoMask = mood::kGhostLineFrames - 1;
    static_assert ((mood::kGhostLineFrames & kEchoMask) == 0, "the ghost line length must be a power of two");

    double clamp01 (double x) noexcept { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }

    // clamp01 (x / ramp) for a ramp of one sample or more, with no division
    // once x has reached the ramp: x >= ramp gives a quotient of at least 1,
    // and a smaller x one below 1 (it falls short of 1 by more than half a
    // unit in the last place), so the clamp is 1 exactly when x >= ramp.
    double rampOf (double x, double ramp) noexcept { return x >= ramp ? 1.0 : clamp01 (x / ramp); }

    // The 192-sample fades at both ends of a step (or half step).
    double edgeFades (double pos, double length) noexcept
    {
        return rampOf (pos, mood::kChopEdgeRamp) * rampOf (length - pos, mood::kChopEdgeRamp);
    }

    Frame scaled (Frame a, float g) noexcept { return { a.l * g, a.r * g }; }
}

ChopVoice::ChopVoice()
{
    for (auto& c : echoLine)
        c.assign ((size_t) mood::kGhostLineFrames, 0.0f);
    // The entry past the last segment repeats the value at u = 1, so interpolation can read i + 1
    // there.
    for (int i = 0; i <= kWindowSegments + 1; ++i)
    {
        const double u = std::min (1.0, (double) i / kWindowSegments);
        windowTable[(size_t) i] = (float) std::pow (std::max (std::sin (kPi * u), 0.0), 0.6) * mood::kGrainGain;
    }
}

void ChopVoice::setBlock (double sr, float gate) noexcept
{
    sampleRate = sr;
    // Grain and ratchet lengths stay at one sample or more because they are divisors later.
    grainLength = std::max (1.0, mood::kGrainCloudSeconds * sr);
    grainHop = mood::kGrainCloudHop * grainLength;
    ratchetFade = std::max (1.0, mood::kRatchetFadeSeconds * sr);
    // At least one sample, so the echo reads a frame written earlier and not the slot about to be
    // written.
    echoDelay = std::clamp (toInt (mood::kGhostEchoSeconds * sr), 1, mood::kGhostLineFrames - 1);
    sendCoefficient = sr > 0.0 ? (float) (1.0 - std::exp (-2.0 * kPi * mood::kGhostSendHz / sr)) : 1.0f;
    // Staying at 0.45 of the rate or less keeps the tangent in wah() away from its pole at half
    // the rate.
    wahCeiling = std::min (0.45 * sr, 16000.0);
    // A gate of 0 gives 1.0, so the step stays open; a gate of 100 gives 0.15.
    gateStart = 1.0 - 0.0085 * (double) gate;
}

// Works out the fixed choices of grain g once and keeps them in one of four slots. A slot is
// matched by the grain number alone, so grainCloud() must empty the cache whenever the step or its
// settings change.
const ChopVoice::GrainOnset& ChopVoice::grainOnset (int g, const ChopStepContext& c, const ChopStepState& st,
                                                    int src) noexcept
{
    auto& o = onsetCache[(size_t) (g & 3)];
    const int S = c.sliceLength;
    if (o.onset == g)
        return o;
    o.onset = g;

    const double GL = grainLength, H = grainHop;
    const float fg = (float) g, fs = (float) c.step, fsrc = (float) src, fp = (float) st.patternNumber;

    // With a sweep, the grains thin out where the shape is low.
    o.plays = true;
    if (st.sweep >= 0)
    {
        const float t = (float) clamp01 ((double) g * H / c.stepLength);
        // At depth 0.8 a shape of 0 gives 0.2 * 0.75 + 0.25 = 0.4, so about four grains in ten
        // play; a shape of 1 gives 1 and lets them through.
        const float threshold = (chopSweepShape (st.sweep, t) * st.sweepDepth + 1.0f - st.sweepDepth) * 0.75f + 0.25f;
        o.plays = ! (chopHash (fs * 77.7f + fg * 13.1f) > threshold);
    }

    const double rate = st.grainUp ? 2.0 : 0.5;
    // The latest start from which a whole grain still ends inside the slice. With S = 12000, GL =
    // 2400 and rate 2 it is 7198. A slice too short for the grain gives 0.
    const double M = std::max (0.0, (double) S - 2.0 - GL * rate);
    // Up to 26.5 ms either way.
    const double jitter = ((double) chopHash (fsrc * 91.7f + fg * 3.3f) - 0.5) * 0.053 * sampleRate;
    // A stuck step starts its grains around one spot, 12 percent into the slice; otherwise the
    // starts move on with the hops and wrap at the slice's end.
    const double offset = st.stuck ? 0.12 * S : std::fmod ((double) g * H, (double) S);
    o.start = std::clamp (jitter + offset, 0.0, M);
    o.backwards = chopHash (fp + fs * 31.9f + fg * 11.7f) < 0.6f;

    // Odd grains lean right and even ones left, by 0.315 to 0.9. The near side keeps gain 1 and
    // the far side drops: p = 0.9 gives 0.1 left and 1 right.
    const float p = (chopHash (fsrc * 3.7f + fg * 7.9f) * 0.65f + 0.35f) * ((g & 1) != 0 ? 0.9f : -0.9f);
    o.gainL = 1.0f - std::max (p, 0.0f);
    o.gainR = 1.0f + std::min (p, 0.0f);
    return o;
}

float ChopVoice::grainWindow (double u) const noexcept
{
    // The 0.6 power is very steep where the sine nears zero, so straight lines between table
    // points would fit badly at the ends; the curve is worked out directly there.
    if (u < 0.1 || u > 0.9)
        return (float) chopWindowCurve (u) * mood::kGrainGain;
    const double x = u * kWindowSegments;
    const int i = (int) x;
    const float f = (float) (x - (double) i);
    return windowTable[(size_t) i] + f * (windowTable[(size_t) i + 1] - windowTable[(size_t) i]);
}

Frame ChopVoice::process (const ChopStepContext& c, const ChopStepState& st, Frame x, const ChopLoopBuffer& loop,
                          const MoodHistory& history) noexcept
{
    Frame y {}, e {};

    if (! c.captured)
    {
        y = x;   // no bar captured yet: the live input passes
    }
    else if (st.sounding)
    {
        const int S = c.sliceLength;
        double envPos = c.position, envLength = c.stepLength;

        if (st.grain)
        {
            // A step that is not chopped takes its grains from its own place in the bar.
            y = grainCloud (c, st, st.chopped ? st.slice : c.step, loop, history);
        }
        else if (! st.chopped)
        {
            // Straight: the step's own place in the bar.
            if (c.position < (double) S)
                y = loop.read (history, (double) c.step * S + c.position);
        }
        else
        {
            y = chopped (c, st, envPos, envLength, e, loop, history);
        }

        // The gate closes over the end of the step. Well before it (the
        // place a millionth short of the gate's start, far more than the
        // rounding of either side) it stands open with no division.
        double gate = 1.0;
        if (! (envLength > 0.0 && gateStart > 0.0 && envPos < envLength * gateStart * 0.999999))
        {
            const double ph = envPos / envLength;
            // Closes over 2 percent of the envelope length: a start of 0.15 reaches silence at
            // 0.17.
            gate = ph > gateStart ? std::max (0.0, 1.0 - (ph - gateStart) / 0.02) : 1.0;
        }
        double vol = 1.0;
        // Follows the phase of the whole step, even when a repeat has halved the envelope. Depth
        // 0.8 at shape 0 leaves a volume of 0.2.
        if (st.sweep >= 0)
            vol = 1.0 - (double) st.sweepDepth * (1.0 - (double) chopSweepShape (st.sweep, std::min (c.phase, 1.0f)));
        y = scaled (y, (float) (gate * edgeFades (envPos, envLength) * vol));
    }

    // Ghost echo line, every sample whatever the step.
    const int readIndex = (echoIndex - echoDelay) & kEchoMask;
    // The send is filled by chopped() alone; other steps feed zeros and let earlier echoes ring
    // out.
    const float in[2] = { e.l, e.r };
    const float dry[2] = { y.l, y.r };
    float out[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        auto& line = echoLine[(size_t) ch];
        const float rd = line[(size_t) readIndex];
        float& s = send[(size_t) ch];
        // A one-pole low-pass on the send, ahead of the line.
        s = flushTiny (s + (in[ch] - s) * sendCoefficient);
        // The old value was read first, so each pass round the line returns at 0.45 of the one
        // before.
        line[(size_t) echoIndex] = flushTiny (0.45f * rd + s);
        out[ch] = 0.85f * (rd + s) + dry[ch];
    }
    echoIndex = (echoIndex + 1) & kEchoMask;
    return { out[0], out[1] };
}

Frame ChopVoice::chopped (const ChopStepContext& c, const ChopStepState& st, double& envPos, double& envLength,
                          Frame& sendOut, const ChopLoopBuffer& loop, const MoodHistory& history) noexcept
{
    const int S = c.sliceLength;
    const int src = st.slice;

    double Lp = c.stepLength, Pp = c.position, phase = (double) c.phase;
    if (st.repeat)
    {
        // A repeat plays the step as two equal halves. With a length of 12000, position 7000
        // becomes 1000 of 6000.
        Lp = c.stepLength / 2.0;
        Pp = std::fmod (c.position, Lp);
        phase = Pp / Lp;
    }
    const double env = std::min (phase, 1.0);
    envPos = Pp;
    envLength = Lp;

    auto sliceRead = [&] (double r)
    {
        if (st.reverse)
            return loop.read (history, (double) (src + 1) * S - 1.0 - r);
        return loop.read (history, (double) src * S + r);
    };

    Frame y {};
    if (! st.effectsOn)
    {
        if (Pp < (double) S)
            y = sliceRead (Pp);
        // Leaves before the send is written, so the caller's zero send stands.
        return y;
    }

    // Ratchet: the step is cut into segments that each restart the slice.
    double q = Pp, Q = Lp;
    if (st.ratchet)
    {
        static constexpr double threeCuts[] = { 0.0, 0.5, 0.75, 1.0 };
        static constexpr double fourCuts[] = { 0.0, 0.5, 0.75, 0.875, 1.0 };
        const bool four = st.weights[chopFxRatchet] > 0.6f;
        const double* cuts = four ? fourCuts : threeCuts;
        const int segments = four ? 4 : 3;
        // The last segment is the default, which also covers a position on or past the final cut.
        int s = segments - 1;
        for (int i = 0; i < segments - 1; ++i)
            if (Pp < cuts[i + 1] * Lp)
            {
                s = i;
                break;
            }
        // With three cuts over 12000 samples, position 7000 falls in the segment from 6000 to
        // 9000, so q = 1000 and Q = 3000.
        const double start = cuts[s] * Lp;
        q = Pp - start;
        Q = std::max (1.0, cuts[s + 1] * Lp - start);
    }

    // Drag reads at half speed, so the slice sounds an octave lower and covers half as many
    // frames.
    const double r = st.drag ? q * 0.5 : q;
    if (r < (double) S)
        y = sliceRead (r);

    // Each segment restarts the slice, and without these fades the jump would click.
    if (st.ratchet)
        y = scaled (y, (float) (rampOf (q, ratchetFade) * rampOf (Q - q, ratchetFade)));

    const float ghost = st.weights[chopFxGhost];
    if (ghost > 0.02f)
    {
        // The send grows toward the end of the envelope. It is taken before the wah and the
        // ducking below, so the echoes carry neither.
        const double amount = std::pow (env, 1.2) * (double) ghost * 0.95 * edgeFades (Pp, Lp);
        sendOut = scaled (y, (float) amount);
    }

    if (st.weights[chopFxWah] > 0.02f)
        y = wah (y, st, env);

    if (ghost > 0.02f)
        y = scaled (y, (float) (1.0 - 0.85 * (double) ghost * std::pow (env, 1.1)));

    return y;
}

// A resonant low-pass whose cutoff follows the envelope, upward or downward by the latched
// direction. Both channels share the coefficients, and each has its own two states.
Frame ChopVoice::wah (Frame y, const ChopStepState& st, double env) noexcept
{
    if (! (sampleRate > 0.0))
        return y;

    const double w = (double) st.weights[chopFxWah];
    const double sweep = st.wahDirection > 0 ? env : 1.0 - env;
    // The exponent spans 0 to 4.8 at full weight and little more than 0 to 1.2 at a small one.
    const double f = 320.0 * chopExp2 ((3.6 * w + 1.2) * sweep);
    const double cutoff = std::min (std::max (f, 180.0), wahCeiling);
    const double g = std::tan (kPi * cutoff / sampleRate);
    // The damping falls from near 1 at a small weight to 1/9 at full weight, so the resonance
    // grows with it.
    const double k = 1.0 / (8.0 * w + 1.0);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;

    float io[2] = { y.l, y.r };
    for (int ch = 0; ch < 2; ++ch)
    {
        float& s1 = wahState[(size_t) (2 * ch)];
        float& s2 = wahState[(size_t) (2 * ch + 1)];
        const double d = (double) io[ch] - s2;
        const double band = a1 * s1 + a2 * d;
        const double low = s2 + a2 * s1 + a3 * d;
        // Both states are updated after band and low are found, since those need the old values.
        s1 = flushTiny ((float) (2.0 * band - s1));
        s2 = flushTiny ((float) (2.0 * low - s2));
        io[ch] = (float) low;
    }
    return { io[0], io[1] };
}

Frame ChopVoice::grainCloud (const ChopStepContext& c, const ChopStepState& st, int src, const ChopLoopBuffer& loop,
                             const MoodHistory& history) noexcept
{
    const int S = c.sliceLength;
    const double pos = c.position;
    const double GL = grainLength, H = grainHop;
    const double rate = st.grainUp ? 2.0 : 0.5;
    const double sliceStart = (double) src * S;

    // The key holds the step's settings that the onsets depend on; a change in one makes cached
    // grains stale.
    OnsetKey key;
    key.step = c.step;
    key.src = src;
    key.pattern = st.patternNumber;
    key.slice = S;
    key.sweep = st.sweep;
    key.stepLength = c.stepLength;
    key.depth = st.sweepDepth;
    key.stuck = st.stuck;
    key.up = st.grainUp;
    if (! (key == onsetKey))
    {
        onsetKey = key;
        for (auto& o : onsetCache)
            o.onset = -1;
    }

    // The slice plays straight underneath as a bed and holds its last frame once the step outruns
    // it.
    Frame y = scaled (loop.read (history, sliceStart + std::min (pos, (double) (S - 1))), mood::kBedGain);

    const int k = toInt (pos / H);
    // Looks at the newest grain and up to three before it: k = 5 covers 5 to 2, k = 1 covers 1 and
    // 0. Four neighbouring numbers fall in four different cache slots.
    const int last = std::max (k, 3) - 3;
    for (int g = k; g >= last; --g)
    {
        const double age = pos - (double) g * H;
        if (! (age >= 0.0 && age < GL))
            continue;

        // The onset of a grain already under way is in the cache (grainOnset()
        // looks there first too).
        const auto& cached = onsetCache[(size_t) (g & 3)];
        const auto& o = cached.onset == g ? cached : grainOnset (g, c, st, src);
        if (! o.plays)
            continue;

        // A backwards grain reads from its far end, while its window still follows the true age.
        const double a = o.backwards ? GL - age : age;
        const Frame s = loop.read (history, a * rate + sliceStart + o.start);
        // grainWindow(), its table part here in line.
        const double u = age / GL;
        float window;
        if (u < 0.1 || u > 0.9)
        {
            window = grainWindow (u);
        }
        else
        {
            // Must stay the same as the table part of grainWindow(), or the two would shape grains
            // differently.
            const double x = u * kWindowSegments;
            const int i = (int) x;
            const float f = (float) (x - (double) i);
            window = windowTable[(size_t) i] + f * (windowTable[(size_t) i + 1] - windowTable[(size_t) i]);
        }
        y.l += window * s.l * o.gainL;
        y.r += window * s.r * o.gainR;
    }
    return y;
}
}
