#include "dsp/mood/MoodGrains.h"
#include "dsp/common/DspMath.h"
#include "dsp/mood/MoodMath.h"

#include <algorithm>
#include <cmath>

namespace lm
{
namespace
{
    // The level table starts again when the grain length or the shape moves;
    // a length it cannot hold marks it unused (-1).
    void restartTableIfMoved (int grainLength, float shape, size_t tableSize, int& tableLength, float& tableShape,
                              int& tableFilled, float& tableInverse) noexcept
    {
        if (grainLength == tableLength && shape == tableShape)
            return;
        const bool fits = grainLength > 0 && (size_t) grainLength + 4 <= tableSize;
        tableLength = fits ? grainLength : -1;
        tableShape = shape;
        tableFilled = 0;
        tableInverse = (float) (1.0 / (double) std::max (grainLength, 1));
    }

#if defined(LM_MOOD_SSE2)
    // The write guard of four reads at `dist` frames behind the write head of
    // a ring of `size` frames (the shorter way round): reads closer than the
    // guard fade by the square of their share of it.
    inline __m128 writeGuard (__m128i dist, int size) noexcept
    {
        constexpr float guardScale = 1.0f / (float) mood::kWriteGuardFrames;
        const __m128i sizeV = _mm_set1_epi32 (size);
        const __m128i far = _mm_cmpgt_epi32 (dist, _mm_set1_epi32 (size / 2));
        dist = _mm_or_si128 (_mm_and_si128 (far, _mm_sub_epi32 (sizeV, dist)), _mm_andnot_si128 (far, dist));
        const __m128 g = _mm_mul_ps (_mm_cvtepi32_ps (dist), _mm_set1_ps (guardScale));
        const __m128 near = _mm_castsi128_ps (_mm_cmplt_epi32 (dist, _mm_set1_epi32 (mood::kWriteGuardFrames)));
        return _mm_or_ps (_mm_and_ps (near, _mm_mul_ps (g, g)), _mm_andnot_ps (near, _mm_set1_ps (1.0f)));
    }

    // A grain's level at four positions p = age / length, for the shape s with
    // rise and fall scales 0.5 / s and 0.5 / (1 - s): the squared cosine of
    // the ramp from its series, as the sample path works it out.
    inline __m128 grainEnvelope (__m128 p, __m128 sV, __m128 riseV, __m128 fallV, const std::array<float, 7>& cosine) noexcept
    {
        const __m128 halfF = _mm_set1_ps (0.5f), oneF = _mm_set1_ps (1.0f), zeroF = _mm_setzero_ps();
        const __m128 rise = _mm_mul_ps (p, riseV);
        const __m128 fall = _mm_add_ps (halfF, _mm_mul_ps (_mm_sub_ps (p, sV), fallV));
        const __m128 isRise = _mm_cmplt_ps (p, sV);
        __m128 y = _mm_or_ps (_mm_and_ps (isRise, rise), _mm_andnot_ps (isRise, fall));
        y = _mm_sub_ps (_mm_min_ps (_mm_max_ps (y, zeroF), oneF), halfF);
        const __m128 u = _mm_mul_ps (y, y);
        __m128 e = _mm_set1_ps (cosine[0]);
        for (size_t i = 1; i < cosine.size(); ++i)
            e = _mm_add_ps (_mm_mul_ps (e, u), _mm_set1_ps (cosine[i]));
        return _mm_mul_ps (e, e);
    }
#endif
}

MoodGrains::MoodGrains()
{
    for (int count = 0; count <= mood::kNumGrainVoices; ++count)
        countGain[(size_t) count] = count >= 2 ? 1.0f / std::sqrt ((float) count) : 1.0f;
    reset();
}

void MoodGrains::prepare (double newSampleRate, int historyFrames) noexcept
{
    sampleRate = newSampleRate;
    const double rate = std::max (newSampleRate, 0.0);
    longestGrainFrames = std::max (mood::kShortestGrain,
                                   std::min ((int) (mood::kLongestGrainSeconds * rate), historyFrames / 2));
    envelopeTable.assign ((size_t) longestGrainFrames + 4, 0.0f);
    reachFrames = (float) (mood::kGrainReachSeconds * rate);
    reset();
}

void MoodGrains::reset() noexcept
{
    voices = Voices {};
    countdown = 0;
    nextVoice = 0;
    generator = mood::kGrainSeed;
    lfoPhase = 0.0;
    voiceGain = 1.0f;
    tableLength = -1;
    tableFilled = 0;
}

float MoodGrains::draw() noexcept
{
    generator = 1664525u * generator + 1013904223u;
    return (float) (generator & 0xFFFFu) / 65536.0f;
}

void MoodGrains::startGrain (int index, const MoodHistory& history, const MoodGrainControls& c) noexcept
{
    auto& v = voices.fixed[(size_t) index];
    v.age = 0.0;
    v.length = c.grainLength;
    v.inverseLength = 1.0 / (double) std::max (v.length, 1);

    const float r1 = draw(), r2 = draw(), r3 = draw();

    float rate = std::abs (c.ratio + (r1 - 0.5f) * c.depth * 0.05f);
    rate = std::min (rate, c.maxRate);
    if (rate < 0.1f)
        rate = 0.1f;
    v.rate = rate;
    v.reversed = r2 < c.reverseProbability;
    v.pan = (2.0f * r3 - 1.0f) * c.spread;

    const float q = (v.pan + 1.0f) * 0.5f;
    v.gainL = std::sqrt (1.0f - q) * 1.41421356f;
    v.gainR = std::sqrt (q) * 1.41421356f;

    // Start between `back` and `need` samples behind the write head, wherever the LFO stands.
    const float lfo = (float) (0.5 + 0.5 * std::sin (kTwoPi * lfoPhase));
    const int size = history.size();
    const int need = (int) ((double) rate * (double) v.length + 512.0);
    int back = std::max (need + 512, (int) (0.5 * sampleRate));
    back = std::min (back, size / 2);
    const int room = std::max (back - need, 1);
    v.start = history.wrap (history.head() - back + (int) (lfo * (float) room));
    // rate is a float of at least 0.1 and below 4: a whole number of
    // fraction steps, below 2^29.
    const auto k = (size_t) index;
    const auto steps = (std::int64_t) ((double) rate * (double) (1 << kFractionBits));
    const std::int64_t position = ((std::int64_t) v.start << kFractionBits) + (v.reversed ? (std::int64_t) v.length * steps : 0);
    auto& L = voices.lanes;
    L.whole[k] = (std::int32_t) (position >> kFractionBits);
    L.fraction[k] = (std::int32_t) (position & kFractionMask);
    L.step[k] = (std::int32_t) (v.reversed ? -steps : steps);
    L.age[k] = 0;
    L.length[k] = v.length;
    L.inverseLength[k] = (float) v.inverseLength;
    L.gains[2 * k] = v.gainL;
    L.gains[2 * k + 1] = v.gainR;
    L.live[k] = -1;
    v.active = true;
    nextVoice = (index + 1) % mood::kNumGrainVoices;
}

#if defined(__GNUC__) || defined(__clang__)
 #define LM_MOOD_INLINE inline __attribute__ ((always_inline))
#else
 #define LM_MOOD_INLINE inline
#endif

LM_MOOD_INLINE Frame MoodGrains::step (const MoodHistory& history, const MoodGrainControls& c) noexcept
{
    lfoPhase += c.lfoIncrement;
    if (lfoPhase >= 1.0)
        lfoPhase -= 1.0;

    const int old = countdown--;
    if (old <= 1)
    {
        int freeVoice = -1;
        for (int k = 0; k < mood::kNumGrainVoices; ++k)
        {
            const int i = (nextVoice + k) % mood::kNumGrainVoices;
            if (voices.lanes.live[(size_t) i] == 0)
            {
                freeVoice = i;
                break;
            }
        }
        countdown = c.intervalSamples;
        if (freeVoice >= 0)
            startGrain (freeVoice, history, c);
    }

    const int size = history.size();
    const int w = history.head();
    const float s = c.shape;
    const float riseScale = 0.5f / s, fallScale = 0.5f / (1.0f - s);
    constexpr float fractionScale = 1.0f / (float) (1 << kFractionBits);

    // Four lanes at a time (a group with no voice sounding is passed over):
    // where each voice reads, its level from the envelope and the write guard
    // (grains fade when they come close to the write head), the reads two
    // voices (four channels) at a time, and the steps on.
    auto& L = voices.lanes;
    float sumL = 0.0f, sumR = 0.0f;
    int count = 0;
#if defined(LM_MOOD_SSE2)
    static constexpr int kBitsIn[16] = { 0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4 };
    const __m128i sizeV = _mm_set1_epi32 (size), lastV = _mm_set1_epi32 (size - 1);
    const __m128i oneV = _mm_set1_epi32 (1), zeroV = _mm_setzero_si128(), wV = _mm_set1_epi32 (w);
    const __m128i quietEndV = _mm_set1_epi32 (history.quietFrames() + 1);
    const __m128 sV = _mm_set1_ps (s), riseV = _mm_set1_ps (riseScale), fallV = _mm_set1_ps (fallScale);
    const __m128 oneF = _mm_set1_ps (1.0f);
    const auto frameAt = [&history] (std::int32_t i) { return reinterpret_cast<const __m64*> (&history.at (i)); };
    // The envelope of four positions p = age / length.
    const auto envelopeOf = [&] (__m128 p) { return grainEnvelope (p, sV, riseV, fallV, kEnvelopeCos); };

    // The levels of a grain of the current length and shape, by age, are the
    // same for every voice that plays one: the table of them grows by four
    // ages a sample (ahead of the voices, which age by one) and is started
    // again when the length or the shape moves.
    float* const table = envelopeTable.data();
    restartTableIfMoved (c.grainLength, s, envelopeTable.size(), tableLength, tableShape, tableFilled, tableInverse);
    if (tableFilled < tableLength)
    {
        const __m128i ages = _mm_add_epi32 (_mm_set1_epi32 (tableFilled), _mm_setr_epi32 (0, 1, 2, 3));
        _mm_storeu_ps (table + tableFilled, envelopeOf (_mm_mul_ps (_mm_cvtepi32_ps (ages), _mm_set1_ps (tableInverse))));
        tableFilled += 4;
    }
    const __m128i tableLengthV = _mm_set1_epi32 (tableLength), tableFilledV = _mm_set1_epi32 (tableFilled);
    __m128 acc = _mm_setzero_ps();
    for (size_t k = 0; k < (size_t) kLanes; k += 4)
    {
        const auto at = [k] (std::array<std::int32_t, kLanes>& a) { return reinterpret_cast<__m128i*> (a.data() + k); };
        const __m128i live = _mm_load_si128 (at (L.live));
        const int liveBits = _mm_movemask_ps (_mm_castsi128_ps (live));
        if (liveBits == 0)
            continue;
        count += kBitsIn[liveBits];

        const __m128i whole = _mm_load_si128 (at (L.whole));
        const __m128i fraction = _mm_load_si128 (at (L.fraction));
        const __m128i age = _mm_load_si128 (at (L.age));
        const __m128i i0 = _mm_sub_epi32 (whole, _mm_and_si128 (_mm_cmpgt_epi32 (whole, lastV), sizeV));
        __m128i dist = _mm_sub_epi32 (wV, i0);
        dist = _mm_add_epi32 (dist, _mm_and_si128 (_mm_cmplt_epi32 (dist, zeroV), sizeV));

        // Voices that read only zeros (both frames among the newest quiet
        // ones) add a zero of one sign or the other to a sum that starts at
        // +0, which leaves it as it was: a group of them only steps on.
        const __m128i quiet = _mm_and_si128 (_mm_cmpgt_epi32 (dist, oneV), _mm_cmplt_epi32 (dist, quietEndV));
        if (_mm_movemask_ps (_mm_castsi128_ps (_mm_andnot_si128 (quiet, live))) != 0)
        {
            const __m128i next = _mm_add_epi32 (i0, oneV);
            alignas (16) std::int32_t read0[4], read1[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (read0), i0);
            _mm_store_si128 (reinterpret_cast<__m128i*> (read1), _mm_and_si128 (next, _mm_cmplt_epi32 (next, sizeV)));
            const __m128 f4 = _mm_mul_ps (_mm_cvtepi32_ps (fraction), _mm_set1_ps (fractionScale));

            // Every sounding voice of the group has the table's length and an age
            // the table has reached: its level is looked up, else worked out.
            const __m128i tableAge = _mm_and_si128 (age, live);
            const __m128i fromTable = _mm_and_si128 (_mm_cmpeq_epi32 (_mm_load_si128 (at (L.length)), tableLengthV),
                                                     _mm_cmplt_epi32 (tableAge, tableFilledV));
            __m128 env;
            if (_mm_movemask_ps (_mm_castsi128_ps (_mm_andnot_si128 (fromTable, live))) == 0)
            {
                alignas (16) std::int32_t index[4];
                _mm_store_si128 (reinterpret_cast<__m128i*> (index), tableAge);
                env = _mm_setr_ps (table[index[0]], table[index[1]], table[index[2]], table[index[3]]);
            }
            else
            {
                env = envelopeOf (_mm_mul_ps (_mm_cvtepi32_ps (age), _mm_load_ps (L.inverseLength.data() + k)));
            }

            const __m128 amp4 = _mm_mul_ps (writeGuard (dist, size), env);

            for (size_t h = 0; h < 4; h += 2)
            {
                if (((liveBits >> h) & 3) == 0)
                    continue;
                const size_t j = k + h;
                const __m128 f = h == 0 ? _mm_unpacklo_ps (f4, f4) : _mm_unpackhi_ps (f4, f4);
                const __m128 amp = h == 0 ? _mm_unpacklo_ps (amp4, amp4) : _mm_unpackhi_ps (amp4, amp4);
                const __m128 liveTwice = _mm_castsi128_ps (h == 0 ? _mm_unpacklo_epi32 (live, live) : _mm_unpackhi_epi32 (live, live));
                const __m128 a = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), frameAt (read0[h])), frameAt (read0[h + 1]));
                const __m128 b = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), frameAt (read1[h])), frameAt (read1[h + 1]));
                const __m128 x = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (oneF, f), a), _mm_mul_ps (f, b));
                const __m128 v = _mm_mul_ps (_mm_mul_ps (amp, x), _mm_load_ps (L.gains.data() + 2 * j));
                // A silent voice adds nothing, whatever stands where it would read.
                acc = _mm_add_ps (acc, _mm_and_ps (v, liveTwice));
            }
        }

        // The sounding voices step on; one that has played its length falls silent.
        const __m128i moved = _mm_add_epi32 (fraction, _mm_and_si128 (_mm_load_si128 (at (L.step)), live));
        _mm_store_si128 (at (L.whole), _mm_add_epi32 (whole, _mm_srai_epi32 (moved, kFractionBits)));
        _mm_store_si128 (at (L.fraction), _mm_and_si128 (moved, _mm_set1_epi32 (kFractionMask)));
        const __m128i aged = _mm_sub_epi32 (age, live);   // all ones is −1
        _mm_store_si128 (at (L.age), aged);
        _mm_store_si128 (at (L.live), _mm_and_si128 (live, _mm_cmpgt_epi32 (_mm_load_si128 (at (L.length)), aged)));
    }
    {
        float lanesSum[4];
        _mm_storeu_ps (lanesSum, acc);
        sumL = lanesSum[0] + lanesSum[2];
        sumR = lanesSum[1] + lanesSum[3];
    }
#else
    for (size_t k = 0; k < (size_t) kLanes; ++k)
    {
        if (L.live[k] == 0)
            continue;

        int i0 = L.whole[k];
        i0 = i0 >= size ? i0 - size : i0;
        const int i1 = i0 + 1 < size ? i0 + 1 : 0;
        const float f = (float) L.fraction[k] * fractionScale;

        const float p = (float) L.age[k] * L.inverseLength[k];
        const float y = p < s ? p * riseScale : 0.5f + (p - s) * fallScale;
        const float env = envelope (y);

        int dist = w - i0;
        dist = dist < 0 ? dist + size : dist;
        dist = dist > size / 2 ? size - dist : dist;
        const float g = (float) dist * (1.0f / (float) mood::kWriteGuardFrames);
        const float guard = dist < mood::kWriteGuardFrames ? g * g : 1.0f;
        const float amp = guard * env;

        const Frame& a = history.at (i0);
        const Frame& b = history.at (i1);
        const float sl = (1.0f - f) * a.l + f * b.l;
        const float sr = (1.0f - f) * a.r + f * b.r;
        sumL += amp * sl * L.gains[2 * k];
        sumR += amp * sr * L.gains[2 * k + 1];
        ++count;

        const std::int32_t moved = L.fraction[k] + L.step[k];
        L.whole[k] += moved >> kFractionBits;   // arithmetic shift: floor, also going back
        L.fraction[k] = moved & kFractionMask;
        if (++L.age[k] >= L.length[k])
            L.live[k] = 0;
    }
#endif

    const float target = countGain[(size_t) count];
    voiceGain += (target - voiceGain) * 0.002f;
    return { sumL * voiceGain, sumR * voiceGain };
}

Frame MoodGrains::process (const MoodHistory& history, const MoodGrainControls& c) noexcept
{
    return step (history, c);
}

void MoodGrains::processRun (MoodHistory& history, const MoodGrainControls& c, const float* left, const float* right,
                             float* out, int numSamples, const MoodGrainControls* perSample) noexcept
{
#if defined(LM_MOOD_SSE2)
    // Voice by voice over a stretch, where no grain can read a frame the
    // stretch writes: a grain starts at least its reach and 512 frames behind
    // the write head (within half the ring) and falls at most its length
    // further behind as it plays. At rates so low that the shortest history
    // is small beside the reach, the stretch goes sample by sample.
    constexpr int kRun = 128;
    const int size = history.size();
    const std::int64_t farthest = std::max ((std::int64_t) reachFrames + 1024, (std::int64_t) (0.5 * sampleRate));
    if ((double) reachFrames + 1536.0 <= (double) (size / 2) && farthest + longestGrainFrames + 2 * kRun + 8 < size)
    {
        for (int start = 0; start < numSamples; start += kRun)
        {
            const int n = std::min (kRun, numSamples - start);
            const float* const inL = left + start;
            const float* const inR = right + start;
            float* const o = out + 2 * start;

            // First the history, the grain clock and the starts, sample by
            // sample as step() takes them: each start opens a stretch of
            // samples (a segment) over which that voice sounds, from the state
            // it starts in. A voice sounds at sample i while i < endAt.
            struct Segment
            {
                int voice, from;
                std::int32_t whole, fraction, step, age, length;
                float inverseLength, gainL, gainR;
            };
            Segment segments[kRun + kLanes];
            int segmentCount = 0;
            alignas (16) int endAt[kLanes];
            alignas (16) std::int32_t headAt[kRun + 4], quietEnd[kRun + 4];
            float gainAt[kRun];
            auto& L = voices.lanes;
            const auto open = [&] (int k, int from)
            {
                const auto q = (size_t) k;
                segments[segmentCount++] = { k, from, L.whole[q], L.fraction[q], L.step[q], L.age[q], L.length[q],
                                             L.inverseLength[q], L.gains[2 * q], L.gains[2 * q + 1] };
                endAt[k] = from + (L.length[q] - L.age[q]);
            };
            for (int k = 0; k < kLanes; ++k)
            {
                endAt[k] = 0;
                if (L.live[(size_t) k] != 0)
                    open (k, 0);
            }
            // The clock, the countdown and the level are kept in locals over
            // the loop (the history's writes would otherwise make each sample
            // load them again); startGrain() reads the clock from the member.
            static constexpr int kBitsIn[16] = { 0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4 };
            double phase = lfoPhase;
            const MoodGrainControls* const taken = perSample != nullptr ? perSample + start : nullptr;
            int clock = countdown;
            float gain = voiceGain;
            int lastLive = -1;
            bool gainHolds = false;   // the level stands still at the target for `lastLive` voices
            for (int i = 0; i < n; ++i)
            {
                const MoodGrainControls& ci = taken != nullptr ? taken[i] : c;
                history.write ({ inL[i], inR[i] });
                headAt[i] = history.head();
                quietEnd[i] = history.quietFrames() + 1;
                phase += ci.lfoIncrement;
                if (phase >= 1.0)
                    phase -= 1.0;
                const int old = clock--;
                if (old <= 1)
                {
                    int freeVoice = -1;
                    for (int k = 0; k < kLanes; ++k)
                    {
                        const int v = (nextVoice + k) % kLanes;
                        if (endAt[v] <= i)
                        {
                            freeVoice = v;
                            break;
                        }
                    }
                    clock = ci.intervalSamples;
                    if (freeVoice >= 0)
                    {
                        lfoPhase = phase;
                        startGrain (freeVoice, history, ci);
                        open (freeVoice, i);
                    }
                }
                // The voice sum's level glides towards the level for the number
                // of voices sounding; once a step leaves it where it was, it
                // stays there while that number holds.
                const __m128i now = _mm_set1_epi32 (i);
                const int live = kBitsIn[_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpgt_epi32 (_mm_load_si128 (reinterpret_cast<const __m128i*> (endAt)), now)))]
                                 + kBitsIn[_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpgt_epi32 (_mm_load_si128 (reinterpret_cast<const __m128i*> (endAt + 4)), now)))];
                if (live != lastLive || ! gainHolds)
                {
                    const float target = countGain[(size_t) live];
                    const float next = gain + (target - gain) * 0.002f;
                    gainHolds = live == lastLive && next == gain;
                    lastLive = live;
                    gain = next;
                }
                gainAt[i] = gain;
            }
            lfoPhase = phase;
            countdown = clock;
            voiceGain = gain;
            for (int i = n; i < n + 4; ++i)
            {
                headAt[i] = headAt[n - 1];
                quietEnd[i] = 0;
            }

            // Then each voice over its segments. Voices 0, 2, 4, 6 are summed
            // into one store and 1, 3, 5, 7 into the other, each sample taking
            // them in that order, as step() adds them up in its two pairs of
            // lanes; a voice that does not sound adds nothing.
            alignas (16) float sums[2][2 * kRun + 8];
            std::fill (sums[0], sums[0] + 2 * n + 8, 0.0f);
            std::fill (sums[1], sums[1] + 2 * n + 8, 0.0f);
            {
                const int half = size / 2;
                const float sh = c.shape;
                constexpr float fractionScale = 1.0f / (float) (1 << kFractionBits);
                constexpr float guardScale = 1.0f / (float) mood::kWriteGuardFrames;
                const __m128i sizeV = _mm_set1_epi32 (size), lastV = _mm_set1_epi32 (size - 1);
                const __m128i oneV = _mm_set1_epi32 (1), zeroV = _mm_setzero_si128(), countUp = _mm_setr_epi32 (0, 1, 2, 3);
                const __m128i maskV = _mm_set1_epi32 (kFractionMask);
                const __m128 sV = _mm_set1_ps (sh), riseV = _mm_set1_ps (0.5f / sh), fallV = _mm_set1_ps (0.5f / (1.0f - sh));
                const __m128 oneF = _mm_set1_ps (1.0f);
                const auto frameAt = [&history] (std::int32_t i) { return reinterpret_cast<const __m64*> (&history.at (i)); };
                // Five frames in a row from `base` as four samples' pairs of
                // frames (the first two samples' in [0], the last two's in [1]).
                const auto framesInRow = [&history] (int base, __m128* a, __m128* b)
                {
                    const float* const p = &history.at (base).l;
                    a[0] = _mm_loadu_ps (p);
                    b[0] = _mm_loadu_ps (p + 2);
                    a[1] = _mm_loadu_ps (p + 4);
                    b[1] = _mm_loadu_ps (p + 6);
                };
                // The envelope of four positions p = age / length, as step() works it out.
                const auto envelopeOf = [&] (__m128 p) { return grainEnvelope (p, sV, riseV, fallV, kEnvelopeCos); };

                // The level table, started again for a new length or shape as
                // step() does; it is filled here as far as the voices need it.
                float* const table = envelopeTable.data();
                restartTableIfMoved (c.grainLength, sh, envelopeTable.size(), tableLength, tableShape, tableFilled,
                                     tableInverse);

                for (int k = 0; k < kLanes; ++k)
                {
                    float* const sum = sums[k & 1];
                    const Segment* last = nullptr;
                    std::int64_t position = 0;
                    std::int32_t age = 0;
                    for (int g = 0; g < segmentCount; ++g)
                    {
                        const Segment& seg = segments[g];
                        if (seg.voice != k)
                            continue;
                        last = &seg;
                        const int to = std::min (n, seg.from + (seg.length - seg.age));
                        position = ((std::int64_t) seg.whole << kFractionBits) + seg.fraction;
                        age = seg.age;
                        const bool fromTable = seg.length == tableLength;
                        if (fromTable)
                        {
                            const int needed = age + (to - seg.from);
                            while (tableFilled < needed)
                            {
                                const __m128i ages = _mm_add_epi32 (_mm_set1_epi32 (tableFilled), countUp);
                                _mm_storeu_ps (table + tableFilled,
                                               envelopeOf (_mm_mul_ps (_mm_cvtepi32_ps (ages), _mm_set1_ps (tableInverse))));
                                tableFilled += 4;
                            }
                        }
                        const __m128i steps = _mm_setr_epi32 (0, seg.step, 2 * seg.step, 3 * seg.step);
                        const __m128 inverse = _mm_set1_ps (seg.inverseLength);
                        const __m128 gains = _mm_setr_ps (seg.gainL, seg.gainR, seg.gainL, seg.gainR);

                        if (seg.step == (1 << kFractionBits))
                        {
                            // At the unchanged pitch the read advances one frame a
                            // sample, as the write head does: the fraction, the
                            // distance from the head and so the guard stand still
                            // over the segment, and the frames come in a row.
                            const std::int32_t whole0 = seg.whole;
                            int base = whole0 > size - 1 ? whole0 - size : whole0;
                            int dist = headAt[seg.from] - base;
                            dist += dist < 0 ? size : 0;
                            const __m128i distV = _mm_set1_epi32 (dist);
                            const int folded = dist > half ? size - dist : dist;
                            const __m128 gd = _mm_mul_ps (_mm_cvtepi32_ps (_mm_set1_epi32 (folded)), _mm_set1_ps (guardScale));
                            const __m128 guard = folded < mood::kWriteGuardFrames ? _mm_mul_ps (gd, gd) : oneF;
                            const __m128 f4 = _mm_mul_ps (_mm_cvtepi32_ps (_mm_set1_epi32 (seg.fraction)), _mm_set1_ps (fractionScale));
                            const __m128 f = f4, rest = _mm_sub_ps (oneF, f4);
                            for (int j = seg.from; j < to; j += 4, age += 4, base = base + 4 >= size ? base + 4 - size : base + 4)
                            {
                                const int m = std::min (4, to - j);
                                const __m128i valid = _mm_cmplt_epi32 (countUp, _mm_set1_epi32 (m));
                                if (dist > 1)
                                {
                                    const __m128i quiet = _mm_cmpgt_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (quietEnd + j)), distV);
                                    if (_mm_movemask_ps (_mm_castsi128_ps (_mm_andnot_si128 (quiet, valid))) == 0)
                                        continue;
                                }
                                __m128 a[2], b[2];
                                if (base + 4 < size)
                                {
                                    framesInRow (base, a, b);
                                }
                                else
                                {
                                    int at[5];
                                    for (int e = 0; e < 5; ++e)
                                        at[e] = base + e < size ? base + e : base + e - size;
                                    for (int h = 0; h < 2; ++h)
                                    {
                                        a[h] = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), frameAt (at[2 * h])), frameAt (at[2 * h + 1]));
                                        b[h] = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), frameAt (at[2 * h + 1])), frameAt (at[2 * h + 2]));
                                    }
                                }
                                const __m128 env = fromTable ? _mm_loadu_ps (table + age)
                                                             : envelopeOf (_mm_mul_ps (_mm_cvtepi32_ps (_mm_add_epi32 (_mm_set1_epi32 (age), countUp)), inverse));
                                const __m128 amp4 = _mm_mul_ps (guard, env);
                                for (int h = 0; h < 2; ++h)
                                {
                                    const __m128 amp = h == 0 ? _mm_unpacklo_ps (amp4, amp4) : _mm_unpackhi_ps (amp4, amp4);
                                    const __m128 x = _mm_add_ps (_mm_mul_ps (rest, a[h]), _mm_mul_ps (f, b[h]));
                                    __m128 v = _mm_mul_ps (_mm_mul_ps (amp, x), gains);
                                    if (m < 4)
                                        v = _mm_and_ps (v, _mm_castsi128_ps (h == 0 ? _mm_unpacklo_epi32 (valid, valid) : _mm_unpackhi_epi32 (valid, valid)));
                                    float* const into = sum + 2 * (j + 2 * h);
                                    _mm_storeu_ps (into, _mm_add_ps (_mm_loadu_ps (into), v));
                                }
                            }
                            age = seg.age + (to - seg.from);
                            position += (std::int64_t) (to - seg.from) * seg.step;
                            continue;
                        }

                        for (int j = seg.from; j < to; j += 4)
                        {
                            const int m = std::min (4, to - j);
                            const __m128i valid = _mm_cmplt_epi32 (countUp, _mm_set1_epi32 (m));
                            const auto whole0 = (std::int32_t) (position >> kFractionBits);
                            const auto fraction0 = (std::int32_t) (position & kFractionMask);
                            const __m128i moved = _mm_add_epi32 (_mm_set1_epi32 (fraction0), steps);
                            const __m128i whole = _mm_add_epi32 (_mm_set1_epi32 (whole0), _mm_srai_epi32 (moved, kFractionBits));
                            const __m128i fraction = _mm_and_si128 (moved, maskV);
                            const __m128i i0 = _mm_and_si128 (_mm_sub_epi32 (whole, _mm_and_si128 (_mm_cmpgt_epi32 (whole, lastV), sizeV)), valid);
                            __m128i dist = _mm_sub_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (headAt + j)), i0);
                            dist = _mm_add_epi32 (dist, _mm_and_si128 (_mm_cmplt_epi32 (dist, zeroV), sizeV));
                            const __m128i ages = _mm_add_epi32 (_mm_set1_epi32 (age), countUp);
                            position += (std::int64_t) m * seg.step;
                            age += m;

                            // Reads of only the newest quiet frames add zeros.
                            const __m128i quiet = _mm_and_si128 (_mm_cmpgt_epi32 (dist, oneV),
                                                                 _mm_cmplt_epi32 (dist, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (quietEnd + j))));
                            if (_mm_movemask_ps (_mm_castsi128_ps (_mm_andnot_si128 (quiet, valid))) == 0)
                                continue;

                            // The frames each sample reads: at the unchanged pitch and
                            // away from the ring's end, five frames in a row.
                            __m128 a[2], b[2];
                            const int base = whole0 > size - 1 ? whole0 - size : whole0;
                            if (seg.step == (1 << kFractionBits) && base + 4 < size)
                            {
                                framesInRow (base, a, b);
                            }
                            else
                            {
                                const __m128i next = _mm_add_epi32 (i0, oneV);
                                alignas (16) std::int32_t read0[4], read1[4];
                                _mm_store_si128 (reinterpret_cast<__m128i*> (read0), i0);
                                _mm_store_si128 (reinterpret_cast<__m128i*> (read1), _mm_and_si128 (_mm_and_si128 (next, _mm_cmplt_epi32 (next, sizeV)), valid));
                                for (int h = 0; h < 2; ++h)
                                {
                                    a[h] = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), frameAt (read0[2 * h])), frameAt (read0[2 * h + 1]));
                                    b[h] = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), frameAt (read1[2 * h])), frameAt (read1[2 * h + 1]));
                                }
                            }
                            const __m128 f4 = _mm_mul_ps (_mm_cvtepi32_ps (fraction), _mm_set1_ps (fractionScale));
                            const __m128 env = fromTable ? _mm_loadu_ps (table + _mm_cvtsi128_si32 (ages))
                                                         : envelopeOf (_mm_mul_ps (_mm_cvtepi32_ps (ages), inverse));
                            const __m128 amp4 = _mm_mul_ps (writeGuard (dist, size), env);

                            for (int h = 0; h < 4; h += 2)
                            {
                                const __m128 f = h == 0 ? _mm_unpacklo_ps (f4, f4) : _mm_unpackhi_ps (f4, f4);
                                const __m128 amp = h == 0 ? _mm_unpacklo_ps (amp4, amp4) : _mm_unpackhi_ps (amp4, amp4);
                                const __m128 validTwice = _mm_castsi128_ps (h == 0 ? _mm_unpacklo_epi32 (valid, valid) : _mm_unpackhi_epi32 (valid, valid));
                                const __m128 x = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (oneF, f), a[h / 2]), _mm_mul_ps (f, b[h / 2]));
                                const __m128 v = _mm_mul_ps (_mm_mul_ps (amp, x), gains);
                                float* const at = sum + 2 * (j + h);
                                _mm_storeu_ps (at, _mm_add_ps (_mm_loadu_ps (at), _mm_and_ps (v, validTwice)));
                            }
                        }
                    }
                    if (last != nullptr)
                    {
                        const auto q = (size_t) k;
                        L.whole[q] = (std::int32_t) (position >> kFractionBits);
                        L.fraction[q] = (std::int32_t) (position & kFractionMask);
                        L.age[q] = age;
                        L.live[q] = age < last->length ? -1 : 0;
                    }
                }
            }

            for (int i = 0; i < n; ++i)
            {
                const float sumL = sums[0][2 * i] + sums[1][2 * i];
                const float sumR = sums[0][2 * i + 1] + sums[1][2 * i + 1];
                o[2 * i] = sumL * gainAt[i];
                o[2 * i + 1] = sumR * gainAt[i];
            }
        }
        return;
    }
#endif
    for (int i = 0; i < numSamples; ++i)
    {
        history.write ({ left[i], right[i] });
        const Frame g = step (history, perSample != nullptr ? perSample[i] : c);
        out[2 * i] = g.l;
        out[2 * i + 1] = g.r;
    }
}

#undef LM_MOOD_INLINE
}
