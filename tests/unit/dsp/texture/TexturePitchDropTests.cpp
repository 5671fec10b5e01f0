// The TEXTURE pitch drop measured on audio: the pitch that comes out, its
// level against the undropped input, and the absence of dead notes.

#include <gtest/gtest.h>

#include "dsp/texture/TextureEngine.h"
#include "dsp/texture/TexturePitch.h"
#include "support/EngineHarness.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace lm;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Only the drop works; everything else is neutral and the engine fully wet.
ParamSnapshot dropOnly (float widenRate)
{
    auto s = lmtest::defaultSnapshot();
    s[P::texWidenRate] = widenRate;
    s[P::texSwell] = 0.0f;
    s[P::texCharacter] = 0.0f;
    s[P::texDarkness] = 0.0f;
    s[P::texWarp] = 0.0f;
    s[P::texFlangDepth] = 0.0f;
    s[P::texBloomOpen] = 0.0f;
    s[P::texMix] = 100.0f;
    s[P::bypassTexture] = 0.0f;
    return s;
}

float widenRateFor (int semitones) { return 100.0f * (float) semitones / 7.0f; }

double rms (const float* x, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += (double) x[i] * x[i];
    return n > 0 ? std::sqrt (s / n) : 0.0;
}

double decibels (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1.0e-12)); }

// Mean frequency from the rising zero crossings (interpolated): the rate at
// which whole cycles come out, so every cycle a splice loses or adds counts.
double zeroCrossingFrequency (const float* x, int n, double sr)
{
    double first = -1.0, last = 0.0;
    int crossings = 0;
    for (int i = 1; i < n; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * sr / (last - first) : 0.0;
}

struct DropMeasure
{
    double heard = 0.0;      // Hz
    double level = 0.0;      // dB against the input, over the whole tail
    double lowest = 0.0;     // dB against the input, the quietest window of the tail
};

// Runs `in` (both channels) through the engine with the drop set and
// measures the output from 0.6 s on: the controls have long finished their
// 0.2 s ramp and the heads have made several hand-overs by then. The
// quietest window shows a hand-over that dips, however short the dip.
DropMeasure measureDrop (const std::vector<float>& in, float widenRate, double sr, double windowSeconds = 0.01)
{
    TextureEngine engine;
    engine.prepare (sr);
    lmtest::RenderOptions o;
    o.sampleRate = sr;
    o.blockSize = 256;
    const auto out = lmtest::render (engine, dropOnly (widenRate), in, in, o);

    const int from = (int) (0.6 * sr), n = (int) in.size() - from;
    const float* y = out.getReadPointer (0) + from;
    const double inLevel = rms (in.data() + from, n);

    DropMeasure m;
    m.heard = zeroCrossingFrequency (y, n, sr);
    m.level = decibels (rms (y, n) / inLevel);
    const int window = (int) (windowSeconds * sr);
    m.lowest = 1000.0;
    for (int i = 0; i + window <= n; i += window / 2)
        m.lowest = std::min (m.lowest, decibels (rms (y + i, window) / inLevel));
    return m;
}
}

//==============================================================================
TEST (TexturePitchDrop, SinesComeOutAtTheDroppedPitchAtFullLevel)
{
    // The notes of the drop's examples and the old dead notes (every 4 / 70 ms
    // = 57.14 Hz from 200 Hz, where four heads a quarter window apart cancel).
    const double notes[] = { 200.0, 261.63, 440.0, 659.26, 257.14, 314.29, 371.43 };
    for (double sr : { 44100.0, 48000.0, 96000.0 })
        for (int semitones : { 1, 7 })
            for (double f : notes)
            {
                const auto in = lmtest::sine ((int) (2.6 * sr), f, sr, 0.3f);
                const auto m = measureDrop (in, widenRateFor (semitones), sr);
                const double expected = f * std::pow (2.0, -semitones / 12.0);
                const double cents = 1200.0 * std::log2 (m.heard / expected);
                SCOPED_TRACE (testing::Message() << f << " Hz down " << semitones << " at " << sr << ": heard "
                                                 << m.heard << " Hz (" << cents << " cents), level " << m.level
                                                 << " dB, quietest 10 ms " << m.lowest << " dB");
                EXPECT_NEAR (cents, 0.0, 2.0);
                EXPECT_GT (m.level, -1.0);
                EXPECT_LT (m.level, 0.5);
                // A splice that lines the heads up never dips; one half a
                // period off would cancel halfway through its cross-fade.
                EXPECT_GT (m.lowest, -1.5);
            }
}

TEST (TexturePitchDrop, TheExamplesOfTheDrop)
{
    // 440 Hz: 293.66 Hz seven semitones down, 415.30 Hz one semitone down.
    const struct { int semitones; double hz; } cases[] = { { 7, 293.66 }, { 1, 415.30 } };
    for (double sr : { 48000.0, 192000.0 })
        for (const auto& c : cases)
        {
            const auto m = measureDrop (lmtest::sine ((int) (3.0 * sr), 440.0, sr, 0.3f), widenRateFor (c.semitones), sr);
            EXPECT_NEAR (m.heard, c.hz, 0.1) << c.semitones << " semitones at " << sr;
            EXPECT_NEAR (m.level, 0.0, 0.5) << c.semitones << " semitones at " << sr;
        }
}

TEST (TexturePitchDrop, MixturesKeepTheirLevel)
{
    // Material without one period: a chord and noise. The splice cannot line
    // every partial up, so a cross-fade may dip, but the level never collapses.
    const double sr = 48000.0;
    const int n = (int) (2.6 * sr);

    std::vector<float> chord ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const double t = (double) i / sr;
        chord[(size_t) i] = (float) (0.15 * std::sin (2.0 * kPi * 220.0 * t) + 0.12 * std::sin (2.0 * kPi * 277.18 * t)
                                     + 0.1 * std::sin (2.0 * kPi * 329.63 * t));
    }

    std::vector<float> noise ((size_t) n);
    std::mt19937 gen (7);
    std::uniform_real_distribution<float> d (-0.3f, 0.3f);
    for (auto& v : noise)
        v = d (gen);

    // The stage's own three-point median already takes about 2 dB off white
    // noise, and reading between samples about as much again; the drop is
    // measured against the noise after such a median.
    std::vector<float> medianNoise (noise);
    for (size_t i = 2; i < noise.size(); ++i)
        medianNoise[i] = std::max (std::min (noise[i - 2], noise[i - 1]),
                                   std::min (std::max (noise[i - 2], noise[i - 1]), noise[i]));
    const int from = (int) (0.6 * sr);
    const double noiseLoss = decibels (rms (medianNoise.data() + from, n - from) / rms (noise.data() + from, n - from));

    for (int semitones : { 1, 7 })
    {
        const auto c = measureDrop (chord, widenRateFor (semitones), sr, 0.1);
        const auto w = measureDrop (noise, widenRateFor (semitones), sr, 0.1);
        EXPECT_NEAR (c.level, 0.0, 1.0) << "chord down " << semitones;
        EXPECT_GT (c.lowest, -3.0) << "chord down " << semitones;
        EXPECT_GT (w.level, noiseLoss - 3.0) << "noise down " << semitones;
        EXPECT_LT (w.level, 1.0) << "noise down " << semitones;
        EXPECT_GT (w.lowest, noiseLoss - 3.0) << "noise down " << semitones;
    }
}
