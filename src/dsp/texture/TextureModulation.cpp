#include "dsp/texture/TextureModulation.h"
#include "dsp/texture/TextureMath.h"

#include <algorithm>
#include <cmath>

namespace lm
{
//==============================================================================
void TextureWarp::prepare (double sampleRate)
{
    const int length = (int) (kWarpRingSeconds * sampleRate) + kWarpRingMargin;
    ring.resize (length);
    clear();
}

void TextureWarp::clear() noexcept
{
    ring.clear();
    writeIndex = 0;
    phase = 0.0f;
    emphasis = t1 = t2 = TexPair {};
}

Frame TextureWarp::process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    const TexPair y = run (TexPair::of (x.l, x.r), c, k);
    return { y.left(), y.right() };
}

//==============================================================================
void TextureFlanger::prepare()
{
    ring.resize (kFlangerRingLength);
    clear();
}

void TextureFlanger::clear() noexcept
{
    ring.clear();
    writeIndex = 0;
    phase = 0.0f;
}

Frame TextureFlanger::process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    const TexPair y = run (TexPair::of (x.l, x.r), c, k);
    return { y.left(), y.right() };
}

//==============================================================================
void TextureBloom::prepare (double sampleRate)
{
    const int length = (int) (kBloomRingSeconds * sampleRate) + kBloomRingMargin;
    ringL.resize (length);
    ringR.resize (length);
    clear();
}

void TextureBloom::clear() noexcept
{
    ringL.clear();
    ringR.clear();
    writeIndex = 0;
    phases = {};
    feedbackL = feedbackR = 0.0f;
}

Frame TextureBloom::process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    const TexPair y = run (TexPair::of (x.l, x.r), c, k);
    return { y.left(), y.right() };
}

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
    ph = _mm_sub_ps (ph, _mm_and_ps (_mm_cmpge_ps (ph, one), one));
    _mm_storeu_ps (phases.data(), ph);
    __m128 sines, cosines;
    texSinCos2Pi4 (ph, sines, cosines);

    const __m128 base = _mm_loadu_ps (blBaseMs.data());
    const __m128 spread = _mm_set1_ps (c.bloomSpreadMs);
    const __m128 toSamples = _mm_set1_ps (0.001f), sr = _mm_set1_ps (k.sampleRate);
    const __m128 dL = _mm_mul_ps (_mm_mul_ps (_mm_add_ps (base, _mm_mul_ps (spread, sines)), toSamples), sr);
    const __m128 dR = _mm_mul_ps (_mm_mul_ps (_mm_add_ps (base, _mm_mul_ps (spread, cosines)), toSamples), sr);

    TextureRing::Taps4 tapsL, tapsR;
    if (TextureRing::place4 (writeIndex, dL, n, tapsL) && TextureRing::place4 (writeIndex, dR, n, tapsR))
    {
        alignas (16) float readL[4], readR[4];
        _mm_store_ps (readL, ringL.read4 (tapsL));
        _mm_store_ps (readR, ringR.read4 (tapsR));
        for (size_t v = 0; v < (size_t) kBloomVoices; ++v)
        {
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
    feedbackL = feedbackL + 0.35f * (bloomL - feedbackL);
    feedbackR = feedbackR + 0.35f * (bloomR - feedbackR);

    if (++writeIndex >= n)
        writeIndex = 0;

    return TexPair::all (c.bloomDry) * in + TexPair::all (c.bloomWet) * TexPair::of (bloomL, bloomR);
}

void TextureBloom::runStretch (TexPair* x, int numSamples, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    if (c.bloomWet == 0.0f)
    {
        for (int i = 0; i < numSamples; ++i)
            x[i] = idle (x[i], c, k);
        return;
    }
    for (int i = 0; i < numSamples; ++i)
        x[i] = voices (x[i], c, k);
}
}
