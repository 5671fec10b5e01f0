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
    ringL.resize (length);
    ringR.resize (length);
    clear();
}

void TextureWarp::clear() noexcept
{
    ringL.clear();
    ringR.clear();
    writeIndex = 0;
    phase = 0.0f;
    emphasis = t1 = t2 = TexPair {};
}

Frame TextureWarp::process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    // Both channels side by side, each through the same steps as alone.
    const TexPair in = TexPair::of (x.l, x.r);
    const TexPair emphasised = in + 0.45f * (in - emphasis);
    emphasis = emphasis + 0.55f * (in - emphasis);
    ringL.write (writeIndex, emphasised.left());
    ringR.write (writeIndex, emphasised.right());

    phase = phase + c.warpPhaseStep;
    if (phase >= 1.0f)
        phase -= 1.0f;
    const float tri = phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;

    const float d = (7.5f + tri * c.warpDepthMs) * 0.001f * k.sampleRate;
    const auto tap = TextureRing::place (writeIndex, d, ringL.length());
    const TexPair tapped = TexPair::of (ringL.read (tap), ringR.read (tap));

    // Two gentle smoothing steps with a little lift in between.
    t1 = t1 + 0.55f * (tapped - t1);
    const TexPair wet = t1 - 0.45f * (t1 - t2);
    t2 = t2 + 0.55f * (t1 - t2);

    if (++writeIndex >= ringL.length())
        writeIndex = 0;

    const TexPair y = c.warpDry * in + c.warpWet * wet;
    return { y.left(), y.right() };
}

//==============================================================================
void TextureFlanger::prepare()
{
    ringL.resize (kFlangerRingLength);
    ringR.resize (kFlangerRingLength);
    clear();
}

void TextureFlanger::clear() noexcept
{
    ringL.clear();
    ringR.clear();
    writeIndex = 0;
    phase = 0.0f;
}

float TextureFlanger::delaySeconds (float delayMs) noexcept
{
    return delayMs < 0.2f ? 0.0002f : std::min (delayMs, 9.5f) / 1000.0f;
}

Frame TextureFlanger::process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    phase = phase + c.flangerPhaseStep;
    if (phase >= 1.0f)
        phase -= 1.0f;

    const float delayMs = c.flangerCentreMs + c.flangerSweepMs * texSin2Pi (phase);
    const float d = delaySeconds (delayMs) * k.sampleRate;

    const auto tap = TextureRing::place (writeIndex, d, ringL.length());
    const TexPair in = TexPair::of (x.l, x.r);
    const TexPair tapped = TexPair::of (ringL.read (tap), ringR.read (tap));
    const TexPair fed = in + c.flangerFeedback * tapped;
    ringL.write (writeIndex, fed.left());
    ringR.write (writeIndex, fed.right());

    if (++writeIndex >= ringL.length())
        writeIndex = 0;

    const TexPair y = in + c.flangerEngage * ((0.5f * in + 0.5f * tapped) - in);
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

Frame TextureBloom::idle (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    // With the wet level at exactly 0 nothing the voices read is heard. The
    // ring keeps the input without the feedback, so when the bloom opens its
    // voices find the recent signal at once and the feedback builds up from
    // there (while the wet level itself ramps up from 0). The drift phases
    // keep moving as in the full form.
    ringL.write (writeIndex, x.l);
    ringR.write (writeIndex, x.r);
    feedbackL = feedbackR = 0.0f;

    for (size_t v = 0; v < (size_t) kBloomVoices; ++v)
    {
        const float ph = phases[v] + k.bloomPhaseStep[v];
        phases[v] = ph >= 1.0f ? ph - 1.0f : ph;
    }

    if (++writeIndex >= ringL.length())
        writeIndex = 0;

    return { c.bloomDry * x.l, c.bloomDry * x.r };
}

Frame TextureBloom::process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    if (c.bloomWet == 0.0f)
        return idle (x, c, k);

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

    return { c.bloomDry * x.l + c.bloomWet * bloomL, c.bloomDry * x.r + c.bloomWet * bloomR };
}
}
