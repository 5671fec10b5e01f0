/*
 * Colours a stereo signal with a swept filter, moving delays and a distance effect, then blends it
 * with the unprocessed input and limits the sum. setBlock() must come first at a new rate or mix,
 * since the stages read its gains, caps and delay scale. Samples pass through colour() and then
 * mixAndLimit(), or through the two run versions, which work on short stretches. Both routes
 * advance the same filter states, rings, sweeps and limiter gain, so a caller can switch between
 * them from one stretch to the next.
 */
#include "dsp/harmonic/OutputStages.h"
#include "dsp/common/DspMath.h"
#include "dsp/harmonic/HarmonicMath.h"

#include <algorithm>
#include <cmath>

namespace lm
{
namespace
{
    // Serves as both the limiter's threshold and its saturator's scale, so the two must stay the
    // same number.
    constexpr float kLimit = 0.72f;

    // Linear interpolation between two neighbouring slots. The cast truncates towards zero, so pos
    // must not be negative. The mask needs a power-of-two ring and joins its ends: position 4095.5
    // blends slot 4095 with slot 0.
    inline float readRing (const std::array<float, OutputStages::kRingSize>& ring, float pos) noexcept
    {
        constexpr int mask = OutputStages::kRingSize - 1;
        const int i0 = (int) pos;
        const float frac = pos - (float) i0;
        const float a = ring[(size_t) (i0 & mask)];
        const float b = ring[(size_t) ((i0 + 1) & mask)];
        return a + frac * (b - a);
    }

    // Turns a delay behind the write slot into a non-negative position for readRing(). With write
    // 100 and delay 160 the difference is -60, which wraps to 4036.
    inline float ringPosition (int write, float delay) noexcept
    {
        float pos = (float) write - delay;
        while (pos < 0.0f)
            pos += (float) OutputStages::kRingSize;
        return pos;
    }
}

void OutputStages::setBlock (float mix, double sampleRate) noexcept
{
    movementSweep.resync();
    thickenSweep.resync();

    sr = sampleRate;
    float d = 1.0f - 0.4f * mix;
    float w = 1.15f * mix;
    // Scales the pair so that dry² + wet² = 1. At mix 1, 0.6 and 1.15 become about 0.46 and 0.89;
    // at mix 0 the pair stays 1 and 0.
    const float n = std::sqrt (d * d + w * w);
    if (n > 0.0f)
    {
        d /= n;
        w /= n;
    }
    dry = d;
    wet = w;
    // At full movement the sweep tops out at 320 + 4700 = 5020 Hz, so this cap only bites at rates
    // below about 27.9 kHz.
    movementCap = (float) (0.18 * sampleRate);
    // The upper bound keeps the taps inside the ring: the longest THICKEN delay, 740 samples,
    // becomes 2960 of 4096 at scale 4.
    rateScale = (float) std::clamp (sampleRate / kReferenceRate, 0.0, kMaxRateScale);
    // No control in 0..1 equals -1, so the next distanceStage() call must work out its coefficient
    // again for the new rate.
    lastDistance = -1.0f;
}

Frame OutputStages::colour (Frame x, float movement, float density, float distance) noexcept
{
    // Written as a negation so that a NaN rate is turned away along with zero and negative ones;
    // the stages divide by sr.
    if (! (sr > 0.0))
        return x;
    // A skipped stage is frozen, not cleared: its sweep, filter and ring resume from where they
    // stopped.
    if (movement > 0.001f)
        x = movementStage (x, movement);
    if (density > 0.001f)
        x = thickenStage (x, density);
    // This control runs the other way: 1 means no effect and 0 the strongest.
    if (distance < 0.999f)
        x = distanceStage (x, distance);
    return x;
}

Frame OutputStages::movementStage (Frame x, float mv) noexcept
{
    const float lfo = (float) (0.5 + 0.5 * movementSweep.next ((0.08 + 0.65 * (double) mv) / sr));
    const float fc = std::min (320.0f + lfo * (500.0f + 4200.0f * mv), movementCap);
    // The angle stays below 0.18 pi (fc is at most 0.18 sr), where harmSin is its sine kernel.
    const float f = (float) (2.0 * harmmath::sinKernel (kPi * (double) fc / sr));

    float* ch[2] = { &x.l, &x.r };
    for (size_t c = 0; c < 2; ++c)
    {
        const float in = *ch[c];
        // The order matters: high uses the previous low and band, band then takes high, and low
        // takes the band just updated. The 0.42 share of band is the damping, so lowering it
        // sharpens the resonance.
        const float high = in - svfLow[c] - 0.42f * svfBand[c];
        svfBand[c] += f * high;
        svfLow[c] += f * svfBand[c];
        *ch[c] = (1.0f - 0.9f * mv) * in + 0.9f * mv * svfLow[c];
    }
    return x;
}

Frame OutputStages::thickenStage (Frame x, float d) noexcept
{
    const int w = thickenWrite;
    thickenLeft[(size_t) w] = x.l;
    thickenRight[(size_t) w] = x.r;

    // The left and right delays add up to 900 reference samples, so one lengthens while the other
    // shortens.
    const float s = (float) (260.0 * thickenSweep.next (0.55 / sr) + 420.0);

    // At 48 kHz the left delay sweeps 160..680 samples while the right sweeps
    // 740..220 (3.3..14.2 ms against 15.4..4.6 ms), at every rate the same times.
    const float tapL = readRing (thickenLeft, ringPosition (w, s * rateScale));
    const float tapR = readRing (thickenRight, ringPosition (w, (900.0f - s) * rateScale));
    thickenWrite = (w + 1) & (kRingSize - 1);

    return { (1.0f - 0.45f * d) * x.l + 0.45f * d * tapL, (1.0f - 0.45f * d) * x.r + 0.45f * d * tapR };
}

Frame OutputStages::distanceStage (Frame x, float distance) noexcept
{
    const float nd = 1.0f - distance;

    if (distance != lastDistance)
    {
        // The square keeps the cutoff low over much of the range: 550 Hz at 0, 5300 Hz at 0.5 and
        // 19550 Hz at 1.
        const double cutoff = 550.0 + 19000.0 * (double) distance * (double) distance;
        distanceCoeff = (float) (1.0 - std::exp (-kTwoPi * cutoff / sr));
        lastDistance = distance;
    }
    distanceLp[0] += distanceCoeff * (x.l - distanceLp[0]);
    distanceLp[1] += distanceCoeff * (x.r - distanceLp[1]);

    // The ring stores the low-passed signal, so the echo is darkened too.
    const int w = distanceWrite;
    distanceLeft[(size_t) w] = distanceLp[0];
    distanceRight[(size_t) w] = distanceLp[1];

    harmAdvancePhase (distancePhase, (0.4 + 0.7 * (double) nd) / sr);
    const double theta = kTwoPi * distancePhase;
    // The two sines together reach at most 1.3, and 26 × 1.3 is about 34 samples at 48 kHz, which
    // gives the 0.7 ms below.
    const float wob = (float) (harmSin (theta) + 0.3 * harmSin (2.3 * theta + 1.1));

    // About 4.2 ms, wobbling by up to 0.7 ms.
    const float pos = ringPosition (w, (200.0f + 26.0f * nd * wob) * rateScale);
    const float tapL = readRing (distanceLeft, pos);
    const float tapR = readRing (distanceRight, pos);
    distanceWrite = (w + 1) & (kRingSize - 1);

    // At distance 0 this is 0.4 of the filtered signal plus 0.6 of the echo; the saturated share
    // added next then reaches 0.4.
    const float aL = (1.0f - 0.6f * nd) * distanceLp[0] + 0.6f * nd * tapL;
    const float aR = (1.0f - 0.6f * nd) * distanceLp[1] + 0.6f * nd * tapR;
    return { (1.0f - 0.4f * nd) * aL + 0.4f * nd * harmTanh (1.6f * aL),
             (1.0f - 0.4f * nd) * aR + 0.4f * nd * harmTanh (1.6f * aR) };
}

Frame OutputStages::mixAndLimit (Frame input, Frame x, float& levelPeak) noexcept
{
    const float levelL = wet * x.l, levelR = wet * x.r;
    // Only ever raised here, so the caller decides when the peak starts afresh. It is taken before
    // the dry signal and the limiter.
    levelPeak = std::max (levelPeak, std::max (std::abs (levelL), std::abs (levelR)));

    const Frame o { dry * input.l + levelL, dry * input.r + levelR };

    const float peak = std::max (std::abs (o.l), std::abs (o.r));
    const float target = peak > kLimit ? kLimit / peak : 1.0f;
    // Falls by a fifth of the gap per sample but recovers by only 0.12% of it. A peak of 1.44 sets
    // the target to 0.5, and a gain of 1 drops to 0.9 on the first sample.
    harmLimiterGain += (target - harmLimiterGain) * (harmLimiterGain > target ? 0.2f : 0.0012f);

    // The saturator catches what the gain has not yet pulled down: 1.44 at gain 0.9 enters as 1.8
    // and leaves at about 0.68. It also bends quieter samples slightly.
    return { kLimit * harmTanh (harmLimiterGain * o.l / kLimit), kLimit * harmTanh (harmLimiterGain * o.r / kLimit) };
}

// Works in place, and m must not exceed kMaxRun, the size of the stack arrays. The thresholds and
// formulas repeat those of colour() and its stages, so a change to one must be made in both.
void OutputStages::colourRun (float* left, float* right, const float* movement, const float* density, const float* distance,
                              int m) noexcept
{
    if (! (sr > 0.0))
        return;

    // MOVEMENT and THICKEN side by side (each stage keeps its own state, so
    // the samples are the same as stage after stage, and the two sweeps' and
    // the two stages' chains of dependent steps overlap): first both sweeps,
    // the movement coefficient's sines two samples a register, then per sample
    // the filter and the ring.
    //
    // The movement sweep's step is worked out again only when the control
    // moves (the same division, so the same value); the angles' divisions go
    // two a register.
    alignas (16) float coeff[kMaxRun];
    // The spare room lets an odd stretch load its last angle as half of a pair.
    alignas (16) double arg[kMaxRun + 2];
    alignas (16) float sweep[kMaxRun];
    bool anyMovement = false, anyThicken = false;
    // Cannot match a control above 0.001, so the first active sample works out the step.
    float stepFor = -1.0f;
    double sweepStep = 0.0;
    const double thickenStep = 0.55 / sr;
    // The sweeps run on local copies (put back after the loop), whose phases,
    // sines and cosines stay in registers from one sample to the next.
    HarmSweep moveSweep = movementSweep, thickSweep = thickenSweep;
    for (int t = 0; t < m; ++t)
    {
        const float mv = movement[t];
        // Samples without movement still pass through the paired sine below, so they need a
        // defined angle; their coefficient is never used.
        arg[t] = 0.0;
        if (mv > 0.001f)
        {
            anyMovement = true;
            if (mv != stepFor)
            {
                sweepStep = (0.08 + 0.65 * (double) mv) / sr;
                stepFor = mv;
            }
            const float lfo = (float) (0.5 + 0.5 * moveSweep.next (sweepStep));
            const float fc = std::min (320.0f + lfo * (500.0f + 4200.0f * mv), movementCap);
            arg[t] = kPi * (double) fc;   // divided by the rate below
        }
        if (density[t] > 0.001f)
        {
            anyThicken = true;
            // Left unset where density is too low, so the later loop must test the same threshold
            // before reading it.
            sweep[t] = (float) (260.0 * thickSweep.next (thickenStep) + 420.0);
        }
    }
    movementSweep = moveSweep;
    thickenSweep = thickSweep;
    // Fills the second half of the last pair when m is odd.
    arg[m] = 0.0;
    if (anyMovement)
    {
#if defined(__SSE2__)
        const __m128d rate = _mm_set1_pd (sr);
        for (int t = 0; t < m; t += 2)
        {
            alignas (16) double value[2];
            _mm_store_pd (value, _mm_mul_pd (_mm_set1_pd (2.0), harmmath::sinKernel2 (_mm_div_pd (_mm_load_pd (arg + t), rate))));
            coeff[t] = (float) value[0];
            coeff[t + 1] = (float) value[1];
        }
#else
        for (int t = 0; t < m; ++t)
            coeff[t] = (float) (2.0 * harmmath::sinKernel (arg[t] / sr));
#endif
    }
    if (anyMovement || anyThicken)
    {
        // The filter states stay in registers along the stretch.
        float lowL = svfLow[0], lowR = svfLow[1], bandL = svfBand[0], bandR = svfBand[1];
        for (int t = 0; t < m; ++t)
        {
            const float mv = movement[t];
            if (mv > 0.001f)
            {
                const float f = coeff[t];
                const float inL = left[t], inR = right[t];
                const float highL = inL - lowL - 0.42f * bandL;
                const float highR = inR - lowR - 0.42f * bandR;
                bandL += f * highL;
                bandR += f * highR;
                lowL += f * bandL;
                lowR += f * bandR;
                left[t] = (1.0f - 0.9f * mv) * inL + 0.9f * mv * lowL;
                right[t] = (1.0f - 0.9f * mv) * inR + 0.9f * mv * lowR;
            }

            const float d = density[t];
            if (d > 0.001f)
            {
                const int w = thickenWrite;
                // Takes the sample after the movement filter has rewritten it, which keeps the
                // stage order of colour().
                thickenLeft[(size_t) w] = left[t];
                thickenRight[(size_t) w] = right[t];
                const float sw = sweep[t];
                const float tapL = readRing (thickenLeft, ringPosition (w, sw * rateScale));
                const float tapR = readRing (thickenRight, ringPosition (w, (900.0f - sw) * rateScale));
                thickenWrite = (w + 1) & (kRingSize - 1);
                left[t] = (1.0f - 0.45f * d) * left[t] + 0.45f * d * tapL;
                right[t] = (1.0f - 0.45f * d) * right[t] + 0.45f * d * tapR;
            }
        }
        svfLow = { lowL, lowR };
        svfBand = { bandL, bandR };
    }

    // DISTANCE can wait for its own pass because nothing it produces feeds back into the two
    // earlier stages.
    for (int t = 0; t < m; ++t)
    {
        if (distance[t] < 0.999f)
        {
            const Frame y = distanceStage ({ left[t], right[t] }, distance[t]);
            left[t] = y.l;
            right[t] = y.r;
        }
    }
}

void OutputStages::mixAndLimitRun (const float* inputLeft, const float* inputRight, float* left, float* right, int m,
                                   float& levelPeak) noexcept
{
    // The limiter's gain sample after sample, then its saturator on all the
    // samples at once (left and right side by side).
    alignas (16) float args[2 * kMaxRun + 4];
    float gain = harmLimiterGain, levels = levelPeak;
    for (int t = 0; t < m; ++t)
    {
        const float levelL = wet * left[t], levelR = wet * right[t];
        levels = std::max (levels, std::max (std::abs (levelL), std::abs (levelR)));

        // left and right still hold the coloured signal here; they are overwritten only in the
        // last loop, once all the gains are known.
        const Frame o { dry * inputLeft[t] + levelL, dry * inputRight[t] + levelR };

        const float peak = std::max (std::abs (o.l), std::abs (o.r));
        const float target = peak > kLimit ? kLimit / peak : 1.0f;
        gain += (target - gain) * (gain > target ? 0.2f : 0.0012f);

        // Interleaved as left, right, so sample t sits at 2t and 2t + 1 and a register covers two
        // stereo samples.
        args[2 * t] = gain * o.l / kLimit;
        args[2 * t + 1] = gain * o.r / kLimit;
    }
    harmLimiterGain = gain;
    levelPeak = levels;

#if defined(__SSE2__)
    int k = 0;
    // Whole groups of four first, then the rest singly: m = 5 gives ten values, two registers and
    // two scalar steps.
    for (; k + 4 <= 2 * m; k += 4)
        _mm_store_ps (args + k, _mm_mul_ps (_mm_set1_ps (kLimit), harmTanh4 (_mm_load_ps (args + k))));
    for (; k < 2 * m; ++k)
        args[k] = kLimit * harmTanh (args[k]);
#else
    for (int k = 0; k < 2 * m; ++k)
        args[k] = kLimit * harmTanh (args[k]);
#endif
    for (int t = 0; t < m; ++t)
    {
        left[t] = args[2 * t];
        right[t] = args[2 * t + 1];
    }
}
}
