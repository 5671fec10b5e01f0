#include "dsp/delay/FeedbackEq.h"
#include "dsp/common/DspMath.h"
#include "dsp/delay/DelayTypes.h"

#include <algorithm>
#include <cmath>

namespace lm
{
namespace
{

    // Truncation toward zero that tolerates any float (a non-finite or huge
    // value gives `fallback`).
    inline int truncate (float v, int fallback) noexcept
    {
        return std::isfinite (v) && std::abs (v) < 1.0e9f ? (int) v : fallback;
    }

    inline bool finite (const FeedbackEqCoefficients& c) noexcept
    {
        return std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.b2) && std::isfinite (c.a1)
               && std::isfinite (c.a2);
    }
}

void FeedbackEq::reset() noexcept
{
    for (int b = 0; b < numBands; ++b)
        clearBand (b);
}

void FeedbackEq::clearBand (int band) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
        for (int s = 0; s < maxSections; ++s)
            feedbackEqState[ch][band][s][0] = feedbackEqState[ch][band][s][1] = 0.0f;
}

bool FeedbackEq::bandStateFinite (int band) const noexcept
{
    for (int ch = 0; ch < 2; ++ch)
        for (int s = 0; s < maxSections; ++s)
            if (! std::isfinite (feedbackEqState[ch][band][s][0]) || ! std::isfinite (feedbackEqState[ch][band][s][1]))
                return false;
    return true;
}

bool FeedbackEq::bandStateSilent (int band) const noexcept
{
    for (int ch = 0; ch < 2; ++ch)
        for (int s = 0; s < maxSections; ++s)
            if (feedbackEqState[ch][band][s][0] != 0.0f || feedbackEqState[ch][band][s][1] != 0.0f)
                return false;
    return true;
}

FeedbackEqCoefficients FeedbackEq::designBand (const float* r, double sr) noexcept
{
    FeedbackEqCoefficients c;
    c.enabled = r[6] > 0.5f;
    const int type = truncate (r[3], -1);
    c.slope = truncate (r[4], 0);
    c.sections = 1;

    if (! c.enabled)
        return c;   // b0 = 1, the rest 0

    const double f = r[0] < 20.0f ? 20.0 : std::min ((double) r[0], 0.45 * sr);
    const double w = kTwoPi * f / sr;
    const double sinW = std::sin (w), cosW = std::cos (w);

    double q = std::max ((double) r[2], 0.3);
    if (type == eqLowCut || type == eqHighCut)
    {
        // The band's Q picks the slope: 12, 24, 36 or 48 dB per octave of Butterworth sections.
        c.sections = feedbackEqCutSections (q);
        q = 0.70710677;
    }

    const double alpha = sinW / (2.0 * q);
    const double A = std::pow (10.0, (double) r[1] / 40.0);

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
    switch (type)
    {
        case eqBell:
            b0 = 1.0 + alpha * A;
            b1 = -2.0 * cosW;
            b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A;
            a1 = -2.0 * cosW;
            a2 = 1.0 - alpha / A;
            break;

        case eqLowShelf:
        {
            const double k = 2.0 * std::sqrt (A) * alpha;
            b0 = A * ((A + 1.0) - (A - 1.0) * cosW + k);
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cosW);
            b2 = A * ((A + 1.0) - (A - 1.0) * cosW - k);
            a0 = (A + 1.0) + (A - 1.0) * cosW + k;
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cosW);
            a2 = (A + 1.0) + (A - 1.0) * cosW - k;
            break;
        }

        case eqHighShelf:
        {
            const double k = 2.0 * std::sqrt (A) * alpha;
            b0 = A * ((A + 1.0) + (A - 1.0) * cosW + k);
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cosW);
            b2 = A * ((A + 1.0) + (A - 1.0) * cosW - k);
            a0 = (A + 1.0) - (A - 1.0) * cosW + k;
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cosW);
            a2 = (A + 1.0) - (A - 1.0) * cosW - k;
            break;
        }

        case eqLowCut:
            b0 = (1.0 + cosW) / 2.0;
            b1 = -(1.0 + cosW);
            b2 = (1.0 + cosW) / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * cosW;
            a2 = 1.0 - alpha;
            break;

        case eqHighCut:
            b0 = (1.0 - cosW) / 2.0;
            b1 = 1.0 - cosW;
            b2 = (1.0 - cosW) / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * cosW;
            a2 = 1.0 - alpha;
            break;

        case eqNotch:
            b0 = 1.0;
            b1 = -2.0 * cosW;
            b2 = 1.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * cosW;
            a2 = 1.0 - alpha;
            break;

        default:
            break;   // passes unchanged
    }

    if (std::abs (a0) > 1.0e-9)
    {
        c.b0 = (float) (b0 / a0);
        c.b1 = (float) (b1 / a0);
        c.b2 = (float) (b2 / a0);
        c.a1 = (float) (a1 / a0);
        c.a2 = (float) (a2 / a0);
    }
    else
    {
        c.b0 = c.b1 = c.b2 = c.a1 = c.a2 = 0.0f;
    }
    return c;
}

void FeedbackEq::design (const BandTable& bands, double sampleRate) noexcept
{
    // The design is a pure function of the table and the rate: an unchanged
    // table keeps its coefficients.
    if (sampleRate >= 1000.0 && (sampleRate != designedRate || bands != designedBands))
    {
        for (int b = 0; b < numBands; ++b)
            feedbackEqCoefficients[(size_t) b] = designBand (bands.data() + b * bandFields, sampleRate);
        designedBands = bands;
        designedRate = sampleRate;
    }

    for (int b = 0; b < numBands; ++b)
    {
        const auto& c = feedbackEqCoefficients[(size_t) b];
        runBand[(size_t) b] = c.enabled;
        if (! c.enabled)
            continue;

        // A band gone bad (unusable coefficients, or a state that blew up)
        // starts again from silence and sits this block out.
        if (! finite (c) || ! bandStateFinite (b))
        {
            clearBand (b);
            runBand[(size_t) b] = false;
            continue;
        }

        // A band at exactly 0 dB (a bell or shelf) is b0 = 1, b1 = a1,
        // b2 = a2: from a silent state it hands back each input unchanged and
        // its state stays exactly 0, so it need not run. One still ringing
        // from an earlier setting runs until the next block finds it silent.
        if (c.sections == 1 && c.b0 == 1.0f && c.b1 == c.a1 && c.b2 == c.a2 && bandStateSilent (b))
            runBand[(size_t) b] = false;
    }
}

Frame FeedbackEq::process (Frame in) noexcept
{
    float io[2] = { in.l, in.r };

    for (int b = 0; b < numBands; ++b)
    {
        if (! runBand[(size_t) b])
            continue;

        const auto& c = feedbackEqCoefficients[(size_t) b];
        float out[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            float x = io[ch];
            for (int s = 0; s < c.sections; ++s)
            {
                float* st = feedbackEqState[ch][b][s];
                const float y = c.b0 * x + st[0];
                st[0] = c.b1 * x - c.a1 * y + st[1];
                st[1] = c.b2 * x - c.a2 * y;
                x = y;
            }
            out[ch] = x;
        }

        if (std::isfinite (out[0]) && std::isfinite (out[1]))
        {
            io[0] = out[0];
            io[1] = out[1];
        }
        else
        {
            // The band blew up: clear it and let this sample through unfiltered.
            clearBand (b);
            runBand[(size_t) b] = false;
        }
    }
    return { io[0], io[1] };
}
}
