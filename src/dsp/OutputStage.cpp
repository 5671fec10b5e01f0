/*
 * Turns the chain's wet signal into the final output: it blends in the dry input, applies the
 * gain, replaces lone spikes with a median, clips, and records peaks and a thinned waveform for
 * display. A block sets its targets and clears the peaks, passes its samples through in order,
 * then publishes the meters. The single-sample path and the four-lane run path share the ramps and
 * the filter history and have to match bit for bit, so a change to one needs the same change in
 * the other.
 */
#include "dsp/OutputStage.h"
#include "dsp/common/DspMath.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <limits>

namespace lm
{
namespace
{
    float median3 (float a, float b, float c) noexcept
    {
        // The middle value without sorting: 0.9, 0.1, 0.2 gives min 0.1 and min (0.9, 0.2) = 0.2,
        // and the larger of these, 0.2, is the median.
        return std::max (std::min (a, b), std::min (std::max (a, b), c));
    }


    void relaxedStore (std::atomic<float>& a, float v) noexcept { a.store (v, std::memory_order_relaxed); }
    float relaxedLoad (const std::atomic<float>& a) noexcept { return a.load (std::memory_order_relaxed); }
}

void OutputStage::prepare (double sampleRate) noexcept
{
    outputGain.reset (sampleRate, kRampSeconds);
    mix.reset (sampleRate, kRampSeconds);
    outputGain.snapToNextTarget();
    mix.snapToNextTarget();

    for (auto& v : published.waveformRing)
        v.exchange (0.0f);
    published.waveformRingPos.exchange (0);
}

void OutputStage::setBlockValues (float outputGainDb, float globalMixPercent) noexcept
{
    // At -59.9 dB and below the output is fully silent rather than at a gain near 0.001; -6 dB
    // gives about 0.501.
    const float gain = outputGainDb <= -59.9f ? 0.0f : std::pow (10.0f, outputGainDb / 20.0f);
    const float mixFraction = std::clamp (globalMixPercent / 100.0f, 0.0f, 1.0f);
    outputGain.setTarget (gain);
    mix.setTarget (mixFraction);
}

Frame OutputStage::process (Frame wet, Frame dry, int indexInBlock) noexcept
{
    const float m = mix.next();
    const float gain = outputGain.next();

    Frame o = wet;
    // Near full mix the wet signal passes as it is and the dry input stays out of the arithmetic:
    // an infinite dry sample times 0 would give NaN.
    if (m < 0.9995f)
    {
        o.l = dry.l * (1.0f - m) + wet.l * m;
        o.r = dry.r * (1.0f - m) + wet.r * m;
    }

    // Has to come before the filter: an infinite sample in the history would lift the envelope to
    // infinity, and the fall from there computes NaN.
    const float gL = finiteOrZero (o.l * gain);
    const float gR = finiteOrZero (o.r * gain);

    auto& f = outputSpikeFilter;
    // Only past samples feed the envelope, so a spike cannot raise the threshold it is judged by.
    const float peak = std::max (std::abs (f.left1), std::abs (f.right1));
    float envelope = f.envelope;
    // Rises at once and falls by 0.15% of the gap per sample, a time constant of about 667
    // samples.
    if (envelope < peak)
        envelope = peak;
    else
        envelope = envelope + (peak - envelope) * 0.0015f;

    // Runs from 0.12 in silence to 0.12 + 2.38 = 2.5 once the envelope reaches 0.1, so steps in
    // loud material pass while a click in a quiet stretch stands out.
    const float threshold = 0.12f + 23.8f * std::min (envelope, 0.1f);
    const float mL = median3 (gL, f.left1, f.left2);
    const float mR = median3 (gR, f.right1, f.right2);

    // After silence a lone 1.0 has median 0 and differs by more than 0.12, so 0 goes out. If 0.9
    // follows, the envelope is already 1.0 and the threshold 2.5, so it passes: a real onset loses
    // one sample.
    Frame out { std::abs (gL - mL) > threshold ? mL : gL, std::abs (gR - mR) > threshold ? mR : gR };

    // The history keeps the gained input, not the filtered output; otherwise a real onset would go
    // on looking like a spike. The older value has to move first.
    f.left2 = f.left1;
    f.left1 = gL;
    f.right2 = f.right1;
    f.right1 = gR;
    f.envelope = envelope;

    out.l = std::clamp (out.l, -4.0f, 4.0f);
    out.r = std::clamp (out.r, -4.0f, 4.0f);

    blockPeakL = std::max (blockPeakL, std::abs (out.l));
    blockPeakR = std::max (blockPeakR, std::abs (out.r));

    if ((indexInBlock & 3) == 0)
    {
        auto pos = published.waveformRingPos.load (std::memory_order_relaxed);
        relaxedStore (published.waveformRing[(size_t) pos], (out.l + out.r) * 0.5f);
        published.waveformRingPos.store ((pos + 1) % kWaveformRingSize, std::memory_order_relaxed);
    }
    return out;
}

namespace
{
    // std::min (a, b) and std::max (a, b) for four lanes, the same value in every
    // case (signed zeros and NaN included): minps/maxps return their second
    // operand unless the comparison holds, so the operands go in swapped.
    __m128 stdMin (__m128 a, __m128 b) noexcept { return _mm_min_ps (b, a); }
    __m128 stdMax (__m128 a, __m128 b) noexcept { return _mm_max_ps (b, a); }
    __m128 select (__m128 mask, __m128 whenSet, __m128 otherwise) noexcept
    {
        // Needs masks whose lanes are all ones or all zeros, as the compare instructions give.
        return _mm_or_ps (_mm_and_ps (mask, whenSet), _mm_andnot_ps (mask, otherwise));
    }
    __m128 absLanes (__m128 x) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), x); }

    // The ramps' values for a run: constant once a ramp is done.
    void rampValues (LinearSmoother& s, float* out, int n) noexcept
    {
        if (s.isSmoothing())
        {
            for (int i = 0; i < n; ++i)
                out[i] = s.next();
        }
        else
        {
            std::fill (out, out + n, s.getTarget());
        }
    }
}

void OutputStage::processRun (float* left, float* right, const float* dryLeft, const float* dryRight, int numSamples,
                              int indexOfFirst) noexcept
{
    // Pass by pass over pieces of a run: the mix and gain, then the spike
    // filter's envelope (the one chain from sample to sample; it reads only
    // the gained input), then the median, clip and meters four lanes at a time.
    constexpr int piece = 64;
    auto& f = outputSpikeFilter;
    for (int done = 0; done < numSamples; done += piece)
    {
        const int n = std::min (piece, numSamples - done);
        float* wl = left + done;
        float* wr = right + done;
        const float* dl = dryLeft + done;
        const float* dr = dryRight + done;

        // The aligned loads below need the 16-byte alignment; the history arrays are read at
        // shifted offsets and so use unaligned loads.
        alignas (16) float mixes[piece], gains[piece], thresholds[piece];
        // Gained input with the filter's two previous samples in front:
        // sample i at [i + 2].
        alignas (16) float hl[piece + 2], hr[piece + 2];
        rampValues (mix, mixes, n);
        rampValues (outputGain, gains, n);
        hl[0] = f.left2;
        hl[1] = f.left1;
        hr[0] = f.right2;
        hr[1] = f.right1;

        int i = 0;
        const __m128 mixLimit = _mm_set1_ps (0.9995f), one = _mm_set1_ps (1.0f);
        const __m128 infinity = _mm_set1_ps (std::numeric_limits<float>::infinity());
        for (; i + 4 <= n; i += 4)
        {
            const __m128 m = _mm_load_ps (mixes + i), g = _mm_load_ps (gains + i);
            const __m128 blend = _mm_cmplt_ps (m, mixLimit), dryShare = _mm_sub_ps (one, m);
            __m128 l = _mm_loadu_ps (wl + i), r = _mm_loadu_ps (wr + i);
            // Both sides are computed for all lanes and the mask picks one, so a NaN from an
            // unused blend is dropped.
            l = select (blend, _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (dl + i), dryShare), _mm_mul_ps (l, m)), l);
            r = select (blend, _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (dr + i), dryShare), _mm_mul_ps (r, m)), r);
            l = _mm_mul_ps (l, g);
            r = _mm_mul_ps (r, g);
            // Not finite (NaN or infinite) becomes +0.
            _mm_storeu_ps (hl + 2 + i, _mm_and_ps (_mm_cmplt_ps (absLanes (l), infinity), l));
            _mm_storeu_ps (hr + 2 + i, _mm_and_ps (_mm_cmplt_ps (absLanes (r), infinity), r));
        }
        for (; i < n; ++i)
        {
            const float m = mixes[i];
            float l = wl[i], r = wr[i];
            if (m < 0.9995f)
            {
                l = dl[i] * (1.0f - m) + wl[i] * m;
                r = dr[i] * (1.0f - m) + wr[i] * m;
            }
            hl[i + 2] = finiteOrZero (l * gains[i]);
            hr[i + 2] = finiteOrZero (r * gains[i]);
        }

        float envelope = f.envelope;
        for (i = 0; i < n; ++i)
        {
            // Index i + 1 holds the sample before sample i, the value left1 and right1 have in
            // process().
            const float peak = std::max (std::abs (hl[i + 1]), std::abs (hr[i + 1]));
            if (envelope < peak)
                envelope = peak;
            else
                envelope = envelope + (peak - envelope) * 0.0015f;
            thresholds[i] = 0.12f + 23.8f * std::min (envelope, 0.1f);
        }
        f.envelope = envelope;

        const auto filterAndClip = [] (__m128 x, __m128 x1, __m128 x2, __m128 threshold) noexcept
        {
            const __m128 median = stdMax (stdMin (x, x1), stdMin (stdMax (x, x1), x2));
            const __m128 spike = _mm_cmpgt_ps (absLanes (_mm_sub_ps (x, median)), threshold);
            const __m128 y = select (spike, median, x);
            return _mm_max_ps (_mm_set1_ps (-4.0f), _mm_min_ps (_mm_set1_ps (4.0f), y));
        };
        // Starts from the peaks so far, because a block may take several pieces and runs.
        __m128 peakL = _mm_set1_ps (blockPeakL), peakR = _mm_set1_ps (blockPeakR);
        for (i = 0; i + 4 <= n; i += 4)
        {
            const __m128 threshold = _mm_load_ps (thresholds + i);
            // The three loads are one window shifted by a sample each. They read the history
            // arrays, not the wet buffer, so writing the output in place does not disturb the
            // filter.
            const __m128 l = filterAndClip (_mm_loadu_ps (hl + i + 2), _mm_loadu_ps (hl + i + 1), _mm_loadu_ps (hl + i), threshold);
            const __m128 r = filterAndClip (_mm_loadu_ps (hr + i + 2), _mm_loadu_ps (hr + i + 1), _mm_loadu_ps (hr + i), threshold);
            peakL = _mm_max_ps (peakL, absLanes (l));
            peakR = _mm_max_ps (peakR, absLanes (r));
            _mm_storeu_ps (wl + i, l);
            _mm_storeu_ps (wr + i, r);
        }
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, peakL);
        blockPeakL = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
        _mm_store_ps (lanes, peakR);
        blockPeakR = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
        for (; i < n; ++i)
        {
            const float gL = hl[i + 2], gR = hr[i + 2];
            const float mL = median3 (gL, hl[i + 1], hl[i]);
            const float mR = median3 (gR, hr[i + 1], hr[i]);
            const float outL = std::clamp (std::abs (gL - mL) > thresholds[i] ? mL : gL, -4.0f, 4.0f);
            const float outR = std::clamp (std::abs (gR - mR) > thresholds[i] ? mR : gR, -4.0f, 4.0f);
            blockPeakL = std::max (blockPeakL, std::abs (outL));
            blockPeakR = std::max (blockPeakR, std::abs (outR));
            wl[i] = outL;
            wr[i] = outR;
        }

        // The last two inputs become the next piece's history. With n = 1, hl[1] is still the old
        // left1, which moves to left2.
        f.left2 = hl[n];
        f.left1 = hl[n + 1];
        f.right2 = hr[n];
        f.right1 = hr[n + 1];

        // Every fourth sample of the block into the editor's waveform ring.
        auto pos = published.waveformRingPos.load (std::memory_order_relaxed);
        // Finds the first sample whose index in the block is a multiple of four: at position 6, 4
        // - 2 = 2, so i = 2 is index 8; at position 8 the outer mask turns 4 into 0.
        for (i = (4 - ((indexOfFirst + done) & 3)) & 3; i < n; i += 4)
        {
            relaxedStore (published.waveformRing[(size_t) pos], (wl[i] + wr[i]) * 0.5f);
            pos = (pos + 1) % kWaveformRingSize;
        }
        published.waveformRingPos.store (pos, std::memory_order_relaxed);
    }
}

void OutputStage::publishMeters (const std::array<float, numEngines>& engineBlockPeaks) noexcept
{
    // Takes a higher peak at once and otherwise falls to 85% per call: a level of 1.0 with a block
    // peak of 0.5 becomes 0.85. The fall follows the number of blocks, not time.
    relaxedStore (published.outputPeak[0], std::max (relaxedLoad (published.outputPeak[0]) * 0.85f, blockPeakL));
    relaxedStore (published.outputPeak[1], std::max (relaxedLoad (published.outputPeak[1]) * 0.85f, blockPeakR));

    for (size_t e = 0; e < published.engineLevels.size(); ++e)
        relaxedStore (published.engineLevels[e], std::max (relaxedLoad (published.engineLevels[e]) * 0.88f, engineBlockPeaks[e]));
}
}
