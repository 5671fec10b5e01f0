/*
 * Does the arithmetic behind the EQ graph and its spectrum, apart from any page object. Band
 * records are read from and written to a flat float table, eqBandDB gives the curve of one band
 * and totalResponse adds them up. Graph maps frequency and gain to pixels and back, and eqHitNode
 * uses it to find the node near a point. spectrumLevels turns a ring of samples into display
 * levels, and smoothSpectrum eases such levels from paint to paint. Only the spectrum analysis
 * keeps data between calls, in static buffers.
 */
#include "ui/pages/delay/DelayEq.h"
#include "core/EngineTypes.h"
#include "dsp/delay/FeedbackEq.h"

#include <cmath>

namespace lm::delayeq
{
const std::array<const char*, 6> kTypeNames { "BELL", "LO-SH", "HI-SH", "LO-CUT", "HI-CUT", "NOTCH" };
const std::array<juce::uint32, 6> kNodeColours { 0xffff8c3a, 0xffffd24a, 0xffff5e6e, 0xffc98bff, 0xff4fd6c2, 0xff5aaef5 };

EqBand defaultBand (int index) noexcept
{
    EqBand b;
    // An index out of range gets the nearest band's frequency. The other fields keep the record's
    // own initial values: an enabled bell at 0 dB, hence flat.
    b.freqHz = kDefaultEqFrequencies[(size_t) juce::jlimit (0, kNumEqBands - 1, index)];
    return b;
}

Bands defaultBands() noexcept
{
    Bands out;
    for (int i = 0; i < kNumEqBands; ++i)
        out[(size_t) i] = defaultBand (i);
    return out;
}

namespace
{
    // Casting a NaN, an infinity or a float too large for int is undefined, so those become -1. As
    // a band type, -1 makes eqBandDB answer 0 dB.
    int truncated (float v) noexcept { return std::isfinite (v) && std::abs (v) < 1.0e9f ? (int) v : -1; }
}

Bands fromTable (const EqBandArray& t) noexcept
{
    Bands out;
    for (int i = 0; i < kNumEqBands; ++i)
    {
        // The order of the fields must match toTable. Frequency, gain and Q are taken as they
        // come, with no range check.
        const float* r = t.data() + i * kEqBandFields;
        auto& b = out[(size_t) i];
        b.freqHz = r[0];
        b.gainDb = r[1];
        b.q = r[2];
        b.type = truncated (r[3]);
        b.reserved = truncated (r[4]);
        b.reservedFlag = r[5] > 0.5f;
        b.enabled = r[6] > 0.5f;
    }
    return out;
}

EqBandArray toTable (const Bands& bands) noexcept
{
    EqBandArray t {};
    for (int i = 0; i < kNumEqBands; ++i)
    {
        const auto& b = bands[(size_t) i];
        float* r = t.data() + i * kEqBandFields;
        r[0] = b.freqHz;
        r[1] = b.gainDb;
        r[2] = b.q;
        r[3] = (float) b.type;
        r[4] = (float) b.reserved;
        r[5] = b.reservedFlag ? 1.0f : 0.0f;
        r[6] = b.enabled ? 1.0f : 0.0f;
    }
    return t;
}

int cutOrder (float q) noexcept { return feedbackEqCutSections ((double) q); }

float eqBandDB (const EqBand& band, float f, float f0) noexcept
{
    // The negated comparisons also catch NaN, which a test for f <= 0 would let through to the
    // logarithm.
    if (! band.enabled || band.type < 0 || band.type > 5 || ! (f0 > 0.0f) || ! (f > 0.0f))
        return 0.0f;
    const float r = f / f0;
    // c is the distance from the node in octaves, negative below it.
    const float c = std::log2 (r);
    const float q = juce::jmax (band.q, 0.3f);
    switch (band.type)
    {
        // With Q 1, a 6 dB bell still gives about 3.2 dB one octave away.
        case bell:      return band.gainDb * std::exp (-0.5f * juce::square (c * q / 0.9f));
        // At the node itself r is 1 and a shelf gives half its gain. The two shelves mirror each
        // other: for equal settings they add up to the full gain.
        case lowShelf:  return band.gainDb / (1.0f + std::pow (r, 0.9f * q + 1.2f));
        case highShelf: return band.gainDb * (1.0f - 1.0f / (1.0f + std::pow (r, 0.9f * q + 1.2f)));
        // 12 dB per octave and order, with a floor at -48 dB: order 2 gives -24 dB one octave
        // below the node and reaches the floor at two.
        case lowCut:    return c < 0.0f ? juce::jmax (12.0f * (float) cutOrder (band.q) * c, -48.0f) : 0.0f;
        case highCut:   return c > 0.0f ? juce::jmax (-12.0f * (float) cutOrder (band.q) * c, -48.0f) : 0.0f;
        case notch:     return -16.0f * std::exp (-0.5f * juce::square (c * q / 0.5f));
        default:        return 0.0f;
    }
}

float totalResponse (const Bands& bands, const std::array<float, kNumEqBands>& nodeFreqs, float f) noexcept
{
    float sum = 0.0f;
    for (int i = 0; i < kNumEqBands; ++i)
        sum += eqBandDB (bands[(size_t) i], f, nodeFreqs[(size_t) i]);
    return sum;
}

float Graph::xOf (float f) const noexcept
{
    // 20 Hz and below, and anything not finite, go to the left edge; 20 kHz and above go to the
    // right. The span is three decades, hence the division by 3: 200 Hz sits a third of the way
    // across.
    const float r = f < 20.0f || ! std::isfinite (f) ? 1.0f : juce::jmin (f, 20000.0f) / 20.0f;
    return x0() + width() * std::log10 (r) / 3.0f;
}

float Graph::freqAt (float x) const noexcept
{
    // The inverse of xOf but without its limits: an x outside the graph gives a frequency outside
    // 20 Hz to 20 kHz, so a caller that stores it has to clamp.
    return 20.0f * std::pow (10.0f, 3.0f * (x - x0()) / width());
}

int eqHitNode (const Bands& bands, const std::array<float, kNumEqBands>& nodeFreqs, float x, float y, float s) noexcept
{
    const Graph g { s };
    // Squared distances are compared, which spares a square root; the node's reach is 14 units.
    const float r2 = (14.0f * s) * (14.0f * s);
    for (int i = kNumEqBands - 1; i >= 0; --i)
    {
        const float nx = g.xOf (nodeFreqs[(size_t) i]);
        const float ny = g.yOf (nodeGain (bands[(size_t) i]));
        if (juce::square (x - nx) + juce::square (y - ny) < r2)
            return i;
    }
    return -1;
}

juce::String tagText (float f)
{
    if (f >= 1000.0f)
        return juce::String (f / 1000.0f, 2) + " kHz";
    // Rounded to the nearest whole number, so 999.6 reads "1000 Hz".
    return juce::String ((int) (f + 0.5f)) + " Hz";
}

juce::String freqChipText (float f)
{
    if (f >= 1000.0f)
        return juce::String (f / 1000.0f, 1) + "k";
    // Cut, not rounded: 550.9 reads "550".
    return juce::String ((int) f);
}

juce::String gainChipText (const EqBand& b)
{
    if (isCut (b.type))
        return "--";
    return (b.gainDb >= 0.0f ? "+" : "") + juce::String (b.gainDb, 1);
}

juce::String qChipText (float q) { return juce::String (q, 1); }

juce::String gridFreqLabel (int hz) { return hz >= 1000 ? juce::String (hz / 1000) + "k" : juce::String (hz); }

void spectrumLevels (const float* ring, int pos, double sampleRate, std::array<float, kDisplayPoints>& levels) noexcept
{
    // The message thread is the only user; the buffers stay between paints.
    static float re[kRingSize], im[kRingSize];
    // The Hann window, made on the first call by the library's cosine (an
    // initialiser the compiler works out itself may round a value otherwise).
    static float window[kRingSize];
    static bool windowMade = false;
    if (! windowMade)
    {
        for (int n = 0; n < kRingSize; ++n)
            window[n] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) n / 1023.0f);
        windowMade = true;
    }
    // The mask works as a wrap because the ring size is a power of two.
    const int start = pos & (kRingSize - 1);
    for (int n = 0; n < kRingSize; ++n)
    {
        re[n] = ring[(start + n) & (kRingSize - 1)] * window[n];
        im[n] = 0.0f;
    }

    // In-place radix-2 FFT: bit reversal, then the butterflies.
    for (int i = 1, j = 0; i < kRingSize; ++i)
    {
        // j counts along with i, but with its bits in reverse: i of 1, 2, 3 gives j of 512, 256,
        // 768. Swapping only when i < j keeps a pair from being swapped back.
        int bit = kRingSize >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }
    }
    for (int len = 2; len <= kRingSize; len <<= 1)
    {
        const double angle = -2.0 * juce::MathConstants<double>::pi / len;
        const float wr = (float) std::cos (angle), wi = (float) std::sin (angle);
        for (int i = 0; i < kRingSize; i += len)
        {
            float cr = 1.0f, ci = 0.0f;
            for (int k = 0; k < len / 2; ++k)
            {
                const int a = i + k, b = a + len / 2;
                const float tr = re[b] * cr - im[b] * ci;
                const float ti = re[b] * ci + im[b] * cr;
                // The lower half is written first because it needs the upper half's old values.
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
                const float ncr = cr * wr - ci * wi;
                ci = cr * wi + ci * wr;
                cr = ncr;
            }
        }
    }

    // A rate of 0, or one that is implausibly low, would break the division below.
    const double sr = sampleRate < 1000.0 ? 44100.0 : sampleRate;
    // Each display point's frequency, made once.
    static const std::array<float, kDisplayPoints> frequencies = []
    {
        std::array<float, kDisplayPoints> f {};
        for (int i = 0; i < kDisplayPoints; ++i)
            f[(size_t) i] = displayPointFrequency (i);
        return f;
    }();
    for (int i = 0; i < kDisplayPoints; ++i)
    {
        const float u = (float) i / 287.0f;
        const float f = frequencies[(size_t) i];
        // The fractional FFT bin: 1000 Hz at 48 kHz is bin 21.33. The limit of 510 keeps k + 1
        // inside the lower half of the spectrum, and the 1 leaves out the constant part.
        const float b = juce::jlimit (1.0f, 510.0f, (float) (f * 1024.0 / sr));
        const int k = (int) b;
        const float m0 = std::hypot (re[k], im[k]), m1 = std::hypot (re[k + 1], im[k + 1]);
        const float m = m0 + (b - (float) k) * (m1 - m0);
        // The small term keeps the logarithm finite in silence. 72 dB map to 0..1: a v of 0.001 is
        // -60 dB and gives 0.167.
        const float v = 3.0f * m / 512.0f + 0.000001f;
        const float level = juce::jlimit (0.0f, 1.0f, (20.0f * std::log10 (v) + 72.0f) / 72.0f);
        levels[(size_t) i] = level * (0.55f + 0.45f * u);
    }
}

void smoothSpectrum (const std::array<float, kDisplayPoints>& target, std::array<float, kDisplayPoints>& smooth,
                     std::array<float, kDisplayPoints>& peak) noexcept
{
    for (size_t i = 0; i < (size_t) kDisplayPoints; ++i)
    {
        const float d = target[i] - smooth[i];
        // From 0.2, a target of 1 leads to 0.6 in one paint, while a target of 0 leads only to
        // 0.17.
        smooth[i] += d * (d > 0.0f ? 0.5f : 0.15f);
        peak[i] = juce::jmax (smooth[i], peak[i] - 0.005f);
    }
}
}
