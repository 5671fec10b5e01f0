/*
 * Colours the looped field one sample at a time: short pitched-up grains read from the loop are
 * added first, and the sum then passes through a wobbling delay, a sample-rate and bit-depth
 * reducer, a band-limiting filter and added hiss. Because the grains join before the delay, they
 * receive the same degradation as the loop. Grains and hiss draw from one random generator, so the
 * order and number of draws shape everything that follows. Preparation must come first, as it
 * sizes the ring and derives the rate-dependent steps.
 */
#include "dsp/diffusion/FieldColour.h"
#include "dsp/common/DspMath.h"
#include "dsp/diffusion/DiffusionMath.h"

#include <algorithm>
#include <cmath>

namespace lm::diffusion
{
namespace
{
}

void FieldColour::prepare (double sr)
{
    sampleRate = sr;
    const double rate = std::min (std::max (sr, 0.0), kMaxBufferRate);
    // At 48 kHz the ring holds 1920 samples. The base delay is 576, and the wobble at full level
    // moves it by at most about 87, so the read stays well inside.
    ringLength = std::max (256, (int) (0.04 * rate));
    ringL.assign ((size_t) ringLength, 0.0f);
    ringR.assign ((size_t) ringLength, 0.0f);
    writeIndex = 0;
    wowPhase = flutterPhase = ratePhase = 0.0f;
    held = toneLow = toneFloor = {};
    lfoPhase = kLofiLfoStartPhases;

    const double inv = sr > 0.0 ? 1.0 / sr : 0.0;
    for (size_t k = 0; k < lfoIncrement.size(); ++k)
        lfoIncrement[k] = (float) (kLofiLfoRates[k] * inv);
    wowIncrement = (float) (0.5 * inv);
    flutterIncrement = (float) (4.0 * inv);
    baseDelay = (float) (0.012 * sr);
    wobbleDepth = (float) (0.0013 * sr);
    // Differs from the level of 0 set below, so the first sample computes the filter coefficients.
    lastToneLevel = -1.0f;

    rainLevel = lofiLevel = 0.0f;
    rainCountdown = 0;
    drops.fill (RainDrop {});
}

// The countdown is set before a slot is sought, so when every slot is busy this drop is skipped
// and the next is still scheduled. At level 1 and a draw of 0.5 the spacing is 48000 / 23.5, about
// 2042 samples.
void FieldColour::startDrop (const FieldView& view, std::atomic<int>& dropCounter) noexcept
{
    const double divisor = 22.0 * (double) rainLevel + 1.5;
    const double spacing = (0.4 + 1.2 * (double) rainRandom.nextFloat()) * sampleRate / divisor;
    rainCountdown = std::max (1, (int) std::min (spacing, 1.0e9));

    RainDrop* drop = nullptr;
    for (auto& d : drops)
        if (! d.active)
        {
            drop = &d;
            break;
        }
    if (drop == nullptr)
        return;

    drop->ratio = kRainRatios[(size_t) rainRandom.nextInt (3)];
    drop->length = std::max (8, (int) std::min ((25.0 + 45.0 * (double) rainRandom.nextFloat()) * 0.001 * sampleRate, 1.0e9));
    // The cosine and sine gains keep the summed power constant across the pan.
    const float theta = rainRandom.nextFloat() * (float) (kPi * 0.5);
    drop->gainLeft = std::cos (theta);
    drop->gainRight = std::sin (theta);
    // A drop consumes length × ratio samples of the loop, so it starts early enough to finish
    // before the end: 2400 samples at ratio 2 in a loop of 96000 leave 91200. Very short loops
    // fall back to a range of 1.
    const int s = view.length - (int) ((float) drop->length * drop->ratio);
    const int range = (s >= 4 ? s : 3) - 2;
    drop->position = rainRandom.nextFloat() * (float) range;
    drop->age = 0;
    drop->active = true;
    dropCounter.fetch_add (1, std::memory_order_relaxed);
}

Frame FieldColour::rain (const FieldView& view, std::atomic<int>& dropCounter) noexcept
{
    const int old = rainCountdown;
    rainCountdown = old - 1;
    // Starting before the mixing loop lets a new drop sound on this same sample. A countdown of N
    // brings the next start exactly N samples later.
    if (old < 2)
        startDrop (view, dropCounter);

    Frame sum;
    for (auto& d : drops)
    {
        if (! d.active)
            continue;
        const float t = (float) d.age / (float) d.length;
        // Rises to 1 over the first tenth of the drop, then falls linearly to 0; at t = 0.55 it is
        // 0.5.
        const float env = t < 0.1f ? 10.0f * t : 1.0f - (t - 0.1f) / 0.9f;
        const Frame f = view.read (d.position);
        const float mono = 0.5f * (f.l + f.r);
        sum.l += mono * env * d.gainLeft;
        sum.r += mono * env * d.gainRight;
        d.position += d.ratio;
        if (++d.age >= d.length)
            d.active = false;
    }
    return sum;
}

// The exponentials are recomputed only when the level changes. From level 0 to 1 the upper cutoff
// falls from 19 kHz to 6 kHz and the lower one rises from 20 Hz to 150 Hz.
void FieldColour::updateToneCoefficients (float lf) noexcept
{
    if (lf == lastToneLevel)
        return;
    lastToneLevel = lf;
    a1 = 1.0f - (float) std::exp (-kTwoPi * (double) (19000.0f - 13000.0f * lf) / sampleRate);
    a2 = 1.0f - (float) std::exp (-kTwoPi * (double) (20.0f + 130.0f * lf) / sampleRate);
}

Frame FieldColour::lofi (Frame field) noexcept
{
    const float lf = lofiLevel;

    for (size_t k = 0; k < lfoPhase.size(); ++k)
    {
        lfoPhase[k] += lfoIncrement[k];
        if (lfoPhase[k] >= 1.0f)
            lfoPhase[k] -= 1.0f;
    }

    // With the level at zero every modulation below is multiplied away.
    float m0 = 1.0f, m1 = 1.0f, m2 = 1.0f, m3 = 1.0f;
    if (lf != 0.0f)
    {
        m0 = 1.0f + 0.4f * lf * std::sin (kTwoPiF * lfoPhase[0]);
        m1 = 1.0f + 0.12f * lf * std::sin (kTwoPiF * lfoPhase[1]);
        // Not scaled by the level here, because each use below multiplies it by lf.
        m2 = 1.0f + 0.1f * std::sin (kTwoPiF * lfoPhase[2]);
        m3 = 1.0f + 0.2f * lf * std::sin (kTwoPiF * lfoPhase[3]);
    }

    ringL[(size_t) writeIndex] = field.l;
    ringR[(size_t) writeIndex] = field.r;

    wowPhase += wowIncrement;
    if (wowPhase >= 1.0f)
        wowPhase -= 1.0f;
    flutterPhase += flutterIncrement * m3;
    if (flutterPhase >= 1.0f)
        flutterPhase -= 1.0f;

    float readPos = (float) writeIndex - baseDelay;
    if (lf != 0.0f)
    {
        const float wobble = 0.8f * std::sin (kTwoPiF * wowPhase) + 0.2f * std::sin (kTwoPiF * flutterPhase);
        readPos -= wobbleDepth * lf * m0 * wobble;
    }
    const float m = (float) ringLength;
    while (readPos < 0.0f)
        readPos += m;
    // Adding the length to a tiny negative position can round to exactly the length, which this
    // brings back to 0.
    while (readPos >= m)
        readPos -= m;
    const int i = std::min ((int) readPos, ringLength - 1);
    const int i1 = i + 1 < ringLength ? i + 1 : 0;

    writeIndex = writeIndex + 1 < ringLength ? writeIndex + 1 : 0;

    const float sr = (float) sampleRate;
    // A new sample is taken each time the phase reaches 1. At 48 kHz, level 0 adds 1 and takes
    // every sample; level 1 with m2 at 1 adds 0.25 and holds each for four.
    ratePhase += std::max (8000.0f, sr - lf * m2 * (sr - 12000.0f)) / sr;
    if (ratePhase >= 1.0f)
    {
        const float frac = readPos - (float) i;
        const float s[2] = { (1.0f - frac) * ringL[(size_t) i] + frac * ringL[(size_t) i1],
                             (1.0f - frac) * ringR[(size_t) i] + frac * ringR[(size_t) i1] };
        // Dividing the tanh by the same drive k keeps quiet signals at their level and bends only
        // loud ones. At level 1 with m2 at 1 the rounding uses 1024 steps per unit.
        const float k = (1.0f + 2.2f * lf) * m1;
        const float levels = lf != 0.0f ? std::exp2 (16.0f - 6.0f * lf * m2) : 65536.0f;
        float h[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            const float shaped = lf != 0.0f ? (1.0f - lf) * s[ch] + lf * tanhFloat (k * s[ch]) / k : s[ch];
            h[ch] = std::round (shaped * levels) / levels;
        }
        held = { h[0], h[1] };
        ratePhase -= 1.0f;
    }

    updateToneCoefficients (lf);
    // Runs on every sample, not just on new held ones, so it smooths the steps. Subtracting the
    // slow follower removes the lowest frequencies.
    toneLow.l += a1 * (held.l - toneLow.l);
    toneLow.r += a1 * (held.r - toneLow.r);
    toneFloor.l += a2 * (toneLow.l - toneFloor.l);
    toneFloor.r += a2 * (toneLow.r - toneFloor.r);
    Frame out { toneLow.l - toneFloor.l, toneLow.r - toneFloor.r };

    // The hiss draws two values on every playback sample, whatever the level.
    const float hissL = 2.0f * rainRandom.nextFloat() - 1.0f;
    const float hissR = 2.0f * rainRandom.nextFloat() - 1.0f;
    out.l += lf * 0.001f * hissL;
    out.r += lf * 0.001f * hissR;
    return out;
}

LM_DIFFUSION_HOT Frame FieldColour::process (Frame field, const FieldView& view, std::atomic<int>& dropCounter) noexcept
{
    // At or below the threshold the countdown and any active drops stand still and resume where
    // they were when the level rises.
    if (rainLevel > kRainThreshold)
    {
        const Frame r = rain (view, dropCounter);
        field.l += 1.1f * r.l;
        field.r += 1.1f * r.r;
    }
    return lofi (field);
}
}
