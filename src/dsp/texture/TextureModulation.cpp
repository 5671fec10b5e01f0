/*
 * Mixes a stereo signal with delayed copies of itself, read from ring buffers at delays swept by
 * periodic phases: one tap each for the warp and the flanger, four averaged taps per channel for
 * the bloom. process() wraps run() for a single frame, while runStretch() works on a block in
 * place and leaves the same kind of state behind, so calls to either can follow one another. With
 * SSE2, tap positions are worked out ahead of the audio because they depend on phase and write
 * index alone; ring writes, reads and filters stay in sample order. prepare() has to come first,
 * since it sets the ring lengths the wraps rely on.
 */
#include "dsp/texture/TextureModulation.h"
#include "dsp/texture/TextureMath.h"

#include <algorithm>
#include <cmath>

namespace lm
{
//==============================================================================
void TextureWarp::prepare (double sampleRate)
{
    // The cast truncates the product to whole samples before the margin is added, so the margin is
    // never rounded away. Call this again when the sample rate changes, or the ring no longer
    // spans kWarpRingSeconds.
    const int length = (int) (kWarpRingSeconds * sampleRate) + kWarpRingMargin;
    ring.resize (length);
    clear();
}

void TextureWarp::clear() noexcept
{
    ring.clear();
    writeIndex = 0;
    phase = 0.0f;
    // The filter memories are reset along with the ring, otherwise the first output would still
    // carry the old signal. Phase 0 is the bottom of the triangle, so the sweep restarts near its
    // shortest delay, 7.5 ms minus the depth.
    emphasis = t1 = t2 = TexPair {};
}

Frame TextureWarp::process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    const TexPair y = run (TexPair::of (x.l, x.r), c, k);
    return { y.left(), y.right() };
}

#if LM_TEXTURE_SSE2
namespace
{
    // Where each sample of a stretch reads a modulated line: its LFO phase
    // and write index first (sample by sample), then the delays and tap
    // positions four at a time, lane by lane the arithmetic of the
    // one-sample forms.
    struct StretchTaps
    {
        // Aligned to 16 bytes because the groups of four use aligned loads and stores. The
        // rounded-up count must fit too, so n, taken to the next multiple of four, may not exceed
        // kTextureStretch.
        alignas (16) float phase[kTextureStretch];
        // Whole numbers held as floats for the vector arithmetic; they are exact up to 2^24, so
        // the cast back to int in the fallback recovers the same index.
        alignas (16) float write[kTextureStretch];
        alignas (16) int first[kTextureStretch];
        alignas (16) int second[kTextureStretch];
        alignas (16) float frac[kTextureStretch];

        TextureRing::Tap tap (int i) const noexcept { return { first[i], second[i], frac[i] }; }
    };

    // Fills the taps for n samples, with n at least 1. The phase is advanced by reference, but
    // writeIndex comes by value: the caller then walks the same indices itself while writing the
    // ring. delayOf turns four phases into four delays in samples.
    template <typename DelayOf>
    void placeStretchTaps (StretchTaps& t, float& phase, float phaseStep, int writeIndex, int length, int n, DelayOf delayOf) noexcept
    {
        float ph = phase;
        int w = writeIndex;
        for (int i = 0; i < n; ++i)
        {
            // Accumulated one step at a time, as in run(), because computing phase + i × step
            // directly would round differently. One subtraction is enough to wrap while the step
            // is below 1: 0.98 + 0.03 becomes 1.01, then 0.01.
            ph = ph + phaseStep;
            if (ph >= 1.0f)
                ph -= 1.0f;
            t.phase[i] = ph;
            t.write[i] = (float) w;
            if (++w >= length)
                w = 0;
        }
        phase = ph;
        // The last group's unused lanes repeat the last sample.
        const int padded = (n + 3) & ~3;
        // For n = 5, padded is 8 and lanes 5 to 7 copy sample 4. The copies keep uninitialised
        // values out of the arithmetic, and a padding lane can't make place4() refuse a group that
        // its real samples would pass.
        for (int i = n; i < padded; ++i)
        {
            t.phase[i] = t.phase[n - 1];
            t.write[i] = t.write[n - 1];
        }

        for (int i = 0; i < padded; i += 4)
        {
            const __m128 d = delayOf (_mm_load_ps (t.phase + i));
            TextureRing::Taps4 t4;
            // place4() reports whether it could place the whole group; when it can't, all four
            // lanes go through the scalar place() instead, so the caller never needs to know which
            // way was taken.
            if (TextureRing::place4 (_mm_load_ps (t.write + i), d, length, t4))
            {
                _mm_store_si128 ((__m128i*) (t.first + i), _mm_load_si128 ((const __m128i*) t4.first));
                _mm_store_si128 ((__m128i*) (t.second + i), _mm_load_si128 ((const __m128i*) t4.second));
                _mm_store_ps (t.frac + i, t4.frac);
            }
            else
            {
                alignas (16) float delays[4];
                _mm_store_ps (delays, d);
                for (int j = 0; j < 4; ++j)
                {
                    const TextureRing::Tap one = TextureRing::place ((int) t.write[i + j], delays[j], length);
                    t.first[i + j] = one.first;
                    t.second[i + j] = one.second;
                    t.frac[i + j] = one.frac;
                }
            }
        }
    }
}
#endif

void TextureWarp::runStretch (TexPair* x, int n, const TextureControls& c, const TextureRateConstants& k, float fade) noexcept
{
    // placeStretchTaps() reads element n - 1, so an empty stretch has to leave here, with the
    // state untouched.
    if (n <= 0)
        return;
#if LM_TEXTURE_SSE2
    // The taps of the whole stretch first, then the ring and the smoothers
    // sample by sample (the write before the read, as in run()), the state
    // in locals.
    const int len = ring.length();
    const __m128 depth = _mm_set1_ps (c.warpDepthMs), sr = _mm_set1_ps (k.sampleRate);
    StretchTaps taps;
    // On return, phase already holds its value for the end of the stretch, while writeIndex still
    // marks the start for the loop below.
    placeStretchTaps (taps, phase, c.warpPhaseStep, writeIndex, len, n, [depth, sr] (__m128 p) noexcept
    {
        // Both slopes are computed and the mask picks one per lane. The triangle is -1 at phase 0,
        // 0 at 0.25, 1 at 0.5 and 0 at 0.75. With a depth of 2 ms, phase 0 gives 5.5 ms, or 264
        // samples at 48 kHz.
        const __m128 four = _mm_set1_ps (4.0f);
        const __m128 rising = _mm_sub_ps (_mm_mul_ps (four, p), _mm_set1_ps (1.0f));
        const __m128 falling = _mm_sub_ps (_mm_set1_ps (3.0f), _mm_mul_ps (four, p));
        const __m128 firstHalf = _mm_cmplt_ps (p, _mm_set1_ps (0.5f));
        const __m128 tri = _mm_or_ps (_mm_and_ps (firstHalf, rising), _mm_andnot_ps (firstHalf, falling));
        return _mm_mul_ps (_mm_mul_ps (_mm_add_ps (_mm_set1_ps (7.5f), _mm_mul_ps (tri, depth)), _mm_set1_ps (0.001f)), sr);
    });

    int w = writeIndex;
    TexPair emph = emphasis, s1 = t1, s2 = t2;
    for (int i = 0; i < n; ++i)
    {
        const TexPair in = x[i];
        // Uses emph from before this sample; updating it first would weaken the boost. For a step
        // from 0 to 1 the ring receives 1.45, then 1.2025, settling towards 1.
        const TexPair emphasised = in + 0.45f * (in - emph);
        emph = emph + 0.55f * (in - emph);
        ring.write (w, emphasised);

        const TexPair tapped = ring.read (taps.tap (i));
        s1 = s1 + 0.55f * (tapped - s1);
        // s2 is still the previous sample's value here. From rest, a tapped value of 1 gives s1 =
        // 0.55 and wet = 0.55 - 0.45 × 0.55 = 0.3025.
        const TexPair wet = s1 - 0.45f * (s1 - s2);
        s2 = s2 + 0.55f * (s1 - s2);

        if (++w >= len)
            w = 0;

        const TexPair y = c.warpDry * in + c.warpWet * wet;
        // A fade of 0 leaves the input and 1 gives the effect. The ring, filters and phase advance
        // whatever the fade, so the effect is already running when it is faded in.
        x[i] = in + fade * (y - in);
    }

    writeIndex = w;
    emphasis = emph;
    t1 = s1;
    t2 = s2;
#else
    // run() takes its argument by value and x[i] is assigned last, so both uses of x[i] see the
    // dry input.
    for (int i = 0; i < n; ++i)
        x[i] = x[i] + fade * (run (x[i], c, k) - x[i]);
#endif
}

//==============================================================================
void TextureFlanger::prepare()
{
    // This length doesn't follow the sample rate, so it has to hold the 9.5 ms cap at the highest
    // rate in use: 456 samples at 48 kHz, 1824 at 192 kHz.
    ring.resize (kFlangerRingLength);
    clear();
}

void TextureFlanger::clear() noexcept
{
    ring.clear();
    writeIndex = 0;
    // Phase 0 has a sine of 0, so the sweep restarts near the centre delay.
    phase = 0.0f;
}

Frame TextureFlanger::process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    const TexPair y = run (TexPair::of (x.l, x.r), c, k);
    return { y.left(), y.right() };
}

void TextureFlanger::runStretch (TexPair* x, int n, const TextureControls& c, const TextureRateConstants& k, float fade) noexcept
{
    if (n <= 0)
        return;
#if LM_TEXTURE_SSE2
    // As the warp: the taps of the whole stretch first, then the ring sample
    // by sample (a read before its own sample's write, as in run()).
    const int len = ring.length();
    const __m128 centre = _mm_set1_ps (c.flangerCentreMs), sweep = _mm_set1_ps (c.flangerSweepMs);
    const __m128 sr = _mm_set1_ps (k.sampleRate);
    StretchTaps taps;
    placeStretchTaps (taps, phase, c.flangerPhaseStep, writeIndex, len, n, [centre, sweep, sr] (__m128 p) noexcept
    {
        __m128 sines, cosines;
        texSinCos2Pi4 (p, sines, cosines);
        const __m128 delayMs = _mm_add_ps (centre, _mm_mul_ps (sweep, sines));
        // delaySeconds(): pinned below 0.2 ms, capped at 9.5 ms.
        const __m128 pinned = _mm_cmplt_ps (delayMs, _mm_set1_ps (0.2f));
        // The cap applies before the division, and the division by 1000 is kept rather than a
        // multiplication by 0.001, which could round differently from delaySeconds(). A centre of
        // 1 ms with a sweep of 1.2 ms dips to -0.2 ms; the mask turns that into 0.2 ms, 9.6
        // samples at 48 kHz.
        const __m128 capped = _mm_div_ps (_mm_min_ps (delayMs, _mm_set1_ps (9.5f)), _mm_set1_ps (1000.0f));
        const __m128 seconds = _mm_or_ps (_mm_and_ps (pinned, _mm_set1_ps (0.0002f)), _mm_andnot_ps (pinned, capped));
        return _mm_mul_ps (seconds, sr);
    });

    int w = writeIndex;
    for (int i = 0; i < n; ++i)
    {
        const TexPair in = x[i];
        // The read must come first because the value written below contains it. That write happens
        // even with flangerEngage at 0, so the line stays filled with recent signal.
        const TexPair tapped = ring.read (taps.tap (i));
        const TexPair fed = in + c.flangerFeedback * tapped;
        ring.write (w, fed);

        if (++w >= len)
            w = 0;

        // Engage moves from the input to an equal mix of input and tap. With in = 1 and tapped =
        // 0, an engage of 0.5 gives 0.75 and 1 gives 0.5.
        const TexPair y = in + c.flangerEngage * ((0.5f * in + 0.5f * tapped) - in);
        x[i] = in + fade * (y - in);
    }
    writeIndex = w;
#else
    for (int i = 0; i < n; ++i)
        x[i] = x[i] + fade * (run (x[i], c, k) - x[i]);
#endif
}

//==============================================================================
void TextureBloom::prepare (double sampleRate)
{
    const int length = (int) (kBloomRingSeconds * sampleRate) + kBloomRingMargin;
    // Both rings get the same length, because they share one write index and the wrap tests look
    // at ringL alone.
    ringL.resize (length);
    ringR.resize (length);
    clear();
}

void TextureBloom::clear() noexcept
{
    ringL.clear();
    ringR.clear();
    writeIndex = 0;
    // The voices restart in step and move apart only as far as their entries in bloomPhaseStep
    // differ.
    phases = {};
    feedbackL = feedbackR = 0.0f;
}

Frame TextureBloom::process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    const TexPair y = run (TexPair::of (x.l, x.r), c, k);
    return { y.left(), y.right() };
}

// Writes input plus feedback, moves the phases, reads four taps per channel and averages them. The
// feedback written here was computed on the previous sample, so the loop always has at least one
// sample of delay beyond the taps. runStretch() repeats this arithmetic, so a change here belongs
// there too.
TexPair TextureBloom::voices (TexPair in, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    const Frame x { in.left(), in.right() };
    ringL.write (writeIndex, x.l + c.bloomFeedback * feedbackL);
    ringR.write (writeIndex, x.r + c.bloomFeedback * feedbackR);

    static_assert (kBloomVoices == 4, "the voices' drift is computed four at a time");
    const int n = ringL.length();
    float sumL = 0.0f, sumR = 0.0f;

#if LM_TEXTURE_SSE2
    // The four voices side by side, lane by lane the same arithmetic as the
    // one-voice-at-a-time form below; the sums keep the voices' order.
    const __m128 one = _mm_set1_ps (1.0f);
    __m128 ph = _mm_add_ps (_mm_loadu_ps (phases.data()), _mm_loadu_ps (k.bloomPhaseStep.data()));
    // The comparison mask keeps 1.0 only in lanes that reached 1, so the others subtract 0.
    ph = _mm_sub_ps (ph, _mm_and_ps (_mm_cmpge_ps (ph, one), one));
    _mm_storeu_ps (phases.data(), ph);
    __m128 sines, cosines;
    texSinCos2Pi4 (ph, sines, cosines);

    const __m128 base = _mm_loadu_ps (blBaseMs.data());
    const __m128 spread = _mm_set1_ps (c.bloomSpreadMs);
    const __m128 toSamples = _mm_set1_ps (0.001f), sr = _mm_set1_ps (k.sampleRate);
    // Left follows the sine and right the cosine of the same phase, so the two channels sweep a
    // quarter turn apart. At phase 0 the left delay is the base and the right is the base plus the
    // full spread.
    const __m128 dL = _mm_mul_ps (_mm_mul_ps (_mm_add_ps (base, _mm_mul_ps (spread, sines)), toSamples), sr);
    const __m128 dR = _mm_mul_ps (_mm_mul_ps (_mm_add_ps (base, _mm_mul_ps (spread, cosines)), toSamples), sr);

    TextureRing::Taps4 tapsL, tapsR;
    // The vector path needs both sides placed. If the left one fails, the right is not even tried
    // and tapsR stays unset, so the fallback uses neither.
    if (TextureRing::place4 (writeIndex, dL, n, tapsL) && TextureRing::place4 (writeIndex, dR, n, tapsR))
    {
        alignas (16) float readL[4], readR[4];
        _mm_store_ps (readL, ringL.read4 (tapsL));
        _mm_store_ps (readR, ringR.read4 (tapsR));
        for (size_t v = 0; v < (size_t) kBloomVoices; ++v)
        {
            // Added one voice at a time because float addition depends on order; a pairwise vector
            // sum could differ in the last bits from the scalar form.
            sumL += readL[v];
            sumR += readR[v];
        }
    }
    else
    {
        alignas (16) float s[4], co[4];
        _mm_store_ps (s, sines);
        _mm_store_ps (co, cosines);
        for (size_t v = 0; v < (size_t) kBloomVoices; ++v)
        {
            const float vL = (blBaseMs[v] + c.bloomSpreadMs * s[v]) * 0.001f * k.sampleRate;
            const float vR = (blBaseMs[v] + c.bloomSpreadMs * co[v]) * 0.001f * k.sampleRate;
            sumL += ringL.read (TextureRing::place (writeIndex, vL, n));
            sumR += ringR.read (TextureRing::place (writeIndex, vR, n));
        }
    }
#else
    for (size_t v = 0; v < (size_t) kBloomVoices; ++v)
    {
        const float ph = phases[v] + k.bloomPhaseStep[v];
        phases[v] = ph >= 1.0f ? ph - 1.0f : ph;
    }
    std::array<float, kBloomVoices> sines, cosines;
    texSinCos2Pi4 (phases.data(), sines.data(), cosines.data());

    for (size_t v = 0; v < (size_t) kBloomVoices; ++v)
    {
        const float dL = (blBaseMs[v] + c.bloomSpreadMs * sines[v]) * 0.001f * k.sampleRate;
        const float dR = (blBaseMs[v] + c.bloomSpreadMs * cosines[v]) * 0.001f * k.sampleRate;
        sumL += ringL.read (TextureRing::place (writeIndex, dL, n));
        sumR += ringR.read (TextureRing::place (writeIndex, dR, n));
    }
#endif

    const float bloomL = 0.25f * sumL;
    const float bloomR = 0.25f * sumR;
    // A one-pole smoother that takes 35 % of the distance per sample: for a constant average of 1
    // it goes 0.35, 0.5775 and on towards 1. It dulls the signal a little more on each pass round
    // the loop.
    feedbackL = feedbackL + 0.35f * (bloomL - feedbackL);
    feedbackR = feedbackR + 0.35f * (bloomR - feedbackR);

    if (++writeIndex >= n)
        writeIndex = 0;

    return TexPair::all (c.bloomDry) * in + TexPair::all (c.bloomWet) * TexPair::of (bloomL, bloomR);
}

void TextureBloom::runStretch (TexPair* x, int numSamples, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    // Tested once for the whole stretch, since the controls don't change within it; run() makes
    // the same choice for each sample.
    if (c.bloomWet == 0.0f)
    {
#if LM_TEXTURE_SSE2
        // idle() with the four drift phases kept in one register.
        const int len = ringL.length();
        int w = writeIndex;
        const __m128 one = _mm_set1_ps (1.0f), step = _mm_loadu_ps (k.bloomPhaseStep.data());
        __m128 ph = _mm_loadu_ps (phases.data());
        for (int i = 0; i < numSamples; ++i)
        {
            ringL.write (w, x[i].left());
            ringR.write (w, x[i].right());
            ph = _mm_add_ps (ph, step);
            ph = _mm_sub_ps (ph, _mm_and_ps (_mm_cmpge_ps (ph, one), one));
            if (++w >= len)
                w = 0;
            x[i] = c.bloomDry * x[i];
        }
        _mm_storeu_ps (phases.data(), ph);
        writeIndex = w;
        // Cleared once after the loop rather than per sample, because the loop never reads the
        // feedback.
        feedbackL = feedbackR = 0.0f;
#else
        for (int i = 0; i < numSamples; ++i)
            x[i] = idle (x[i], c, k);
#endif
        return;
    }
#if LM_TEXTURE_SSE2
    // The voices' drift and tap positions of a run of samples first (they
    // depend on the phases alone), then the rings, the reads and the
    // feedback sample by sample: lane by lane and in order the arithmetic
    // of voices().
    constexpr int kRun = 64;
    const int len = ringL.length();
    const __m128 one = _mm_set1_ps (1.0f), step = _mm_loadu_ps (k.bloomPhaseStep.data());
    const __m128 base = _mm_loadu_ps (blBaseMs.data());
    const __m128 spread = _mm_set1_ps (c.bloomSpreadMs);
    const __m128 toSamples = _mm_set1_ps (0.001f), sr = _mm_set1_ps (k.sampleRate);
    __m128 ph = _mm_loadu_ps (phases.data());
    int w = writeIndex;
    float fbL = feedbackL, fbR = feedbackR;

    // Working in runs bounds the tap arrays on the stack whatever numSamples is: 150 samples
    // become runs of 64, 64 and 22. Phases, write index and feedback carry over from one run to
    // the next.
    for (int start = 0; start < numSamples; start += kRun)
    {
        const int m = std::min (kRun, numSamples - start);
        TextureRing::Taps4 tapsL[kRun], tapsR[kRun];
        alignas (16) float sines[kRun][4], cosines[kRun][4];
        bool placed[kRun];

        // A look-ahead index that visits the positions w will take in the second loop. If the two
        // fell out of step, taps would be read relative to the wrong write position.
        int wj = w;
        for (int j = 0; j < m; ++j)
        {
            ph = _mm_add_ps (ph, step);
            ph = _mm_sub_ps (ph, _mm_and_ps (_mm_cmpge_ps (ph, one), one));
            __m128 sv, cv;
            texSinCos2Pi4 (ph, sv, cv);
            const __m128 dL = _mm_mul_ps (_mm_mul_ps (_mm_add_ps (base, _mm_mul_ps (spread, sv)), toSamples), sr);
            const __m128 dR = _mm_mul_ps (_mm_mul_ps (_mm_add_ps (base, _mm_mul_ps (spread, cv)), toSamples), sr);
            placed[j] = TextureRing::place4 (wj, dL, len, tapsL[j]) && TextureRing::place4 (wj, dR, len, tapsR[j]);
            // The sines and cosines are kept so that a sample whose taps couldn't be placed as a
            // group can rebuild its delays per voice in the second loop.
            _mm_store_ps (sines[j], sv);
            _mm_store_ps (cosines[j], cv);
            if (++wj >= len)
                wj = 0;
        }

        for (int j = 0; j < m; ++j)
        {
            const TexPair in = x[start + j];
            // Written before the reads, as in voices(), with the feedback left by the previous
            // sample. This dependency is why the second loop can't be spread across samples.
            ringL.write (w, in.left() + c.bloomFeedback * fbL);
            ringR.write (w, in.right() + c.bloomFeedback * fbR);

            float sumL = 0.0f, sumR = 0.0f;
            if (placed[j])
            {
                alignas (16) float readL[4], readR[4];
                _mm_store_ps (readL, ringL.read4 (tapsL[j]));
                _mm_store_ps (readR, ringR.read4 (tapsR[j]));
                for (size_t v = 0; v < (size_t) kBloomVoices; ++v)
                {
                    sumL += readL[v];
                    sumR += readR[v];
                }
            }
            else
            {
                for (size_t v = 0; v < (size_t) kBloomVoices; ++v)
                {
                    const float vL = (blBaseMs[v] + c.bloomSpreadMs * sines[j][v]) * 0.001f * k.sampleRate;
                    const float vR = (blBaseMs[v] + c.bloomSpreadMs * cosines[j][v]) * 0.001f * k.sampleRate;
                    sumL += ringL.read (TextureRing::place (w, vL, len));
                    sumR += ringR.read (TextureRing::place (w, vR, len));
                }
            }

            const float bloomL = 0.25f * sumL;
            const float bloomR = 0.25f * sumR;
            fbL = fbL + 0.35f * (bloomL - fbL);
            fbR = fbR + 0.35f * (bloomR - fbR);

            if (++w >= len)
                w = 0;

            x[start + j] = TexPair::all (c.bloomDry) * in + TexPair::all (c.bloomWet) * TexPair::of (bloomL, bloomR);
        }
    }

    _mm_storeu_ps (phases.data(), ph);
    writeIndex = w;
    feedbackL = fbL;
    feedbackR = fbR;
#else
    for (int i = 0; i < numSamples; ++i)
        x[i] = voices (x[i], c, k);
#endif
}
}
