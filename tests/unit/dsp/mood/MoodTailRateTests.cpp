// The MOOD wet tails keep their times at every sample rate: delay echoes,
// pitch chunks, reverb pre-delay and diffusers, and the reverb's decay.

#include "dsp/mood/MoodTails.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using lm::Frame;

namespace
{
constexpr double kRates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };

lm::MoodTailControls controlsAt (lm::MoodWetMode mode, float T, float A, double sr)
{
    lm::MoodTailControls c;
    c.mode = mode;
    c.width = 1.0f;
    c.dampCoefficient = lm::moodTailDampCoefficient (0.0f, sr);
    lm::updateMoodTailControls (c, T, A, sr, false, 500.0);
    return c;
}

// The energy of the tail's output for a short knock, `seconds` long. The knock
// is a raised-cosine pulse of 0.5 ms, the same in time (and spectrum) at every
// rate, so a higher rate adds no ultrasonic energy that would die at once.
std::vector<double> knockResponse (lm::MoodTails& tails, const lm::MoodTailControls& c, double sr, double seconds)
{
    const int n = (int) (seconds * sr);
    const double pulse = 0.0005 * sr;
    std::vector<double> energy ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const float x = (double) i < pulse ? (float) (0.1 * (1.0 - std::cos (6.283185307179586 * i / pulse))) : 0.0f;
        const Frame u = tails.process ({ x, x }, c);
        energy[(size_t) i] = (double) u.l * u.l + (double) u.r * u.r;
    }
    return energy;
}

// RT60 from the backward-integrated energy, by the slope between -5 and -35 dB.
double reverbTime (const std::vector<double>& energy, double sr)
{
    std::vector<double> edc (energy.size());
    double sum = 0.0;
    for (size_t i = energy.size(); i-- > 0;)
        edc[i] = (sum += energy[i]);
    const double total = edc[0];
    double t5 = -1.0, t35 = -1.0;
    for (size_t i = 0; i < edc.size(); ++i)
    {
        const double db = 10.0 * std::log10 (edc[i] / total + 1.0e-300);
        if (t5 < 0.0 && db <= -5.0)
            t5 = (double) i / sr;
        if (t35 < 0.0 && db <= -35.0)
        {
            t35 = (double) i / sr;
            break;
        }
    }
    return t35 > t5 && t5 >= 0.0 ? 2.0 * (t35 - t5) : -1.0;
}
}

// The 48 kHz lengths, in milliseconds, that every rate must keep (the first
// three are clamped at 48 kHz: 95998, 24000, 4094 and 2046 frames).
TEST (MoodTailRates, LengthsKeepTheirTimeAtEveryRate)
{
    struct Case
    {
        const char* what;
        lm::MoodWetMode mode;
        float T;
        double ms;   // at 48 kHz
        int (*frames) (const lm::MoodTailControls&);
    };
    const Case cases[] = {
        { "delay T 1", lm::MoodWetMode::delay, 1.0f, 95998.0 / 48.0, [] (const lm::MoodTailControls& c) { return c.delaySamples; } },
        { "delay T 0.5", lm::MoodWetMode::delay, 0.5f, 507.5, [] (const lm::MoodTailControls& c) { return c.delaySamples; } },
        { "pitch chunk T 1", lm::MoodWetMode::pitch, 1.0f, 500.0, [] (const lm::MoodTailControls& c) { return c.pitchChunk; } },
        { "pitch chunk T 0.3", lm::MoodWetMode::pitch, 0.3f, 108.2, [] (const lm::MoodTailControls& c) { return c.pitchChunk; } },
        { "pre-delay T 1", lm::MoodWetMode::reverb, 1.0f, 4094.0 / 48.0, [] (const lm::MoodTailControls& c) { return c.preDelay; } },
        { "pre-delay T 0.2", lm::MoodWetMode::reverb, 0.2f, 56.0, [] (const lm::MoodTailControls& c) { return c.preDelay; } },
        { "diffuser 1 T 1", lm::MoodWetMode::reverb, 1.0f, 11.3 * 2.3, [] (const lm::MoodTailControls& c) { return c.diffuserDelay[0][0]; } },
        { "diffuser 2 right T 0.2", lm::MoodWetMode::reverb, 0.2f, 24.4 * 0.7, [] (const lm::MoodTailControls& c) { return c.diffuserDelay[1][1]; } },
        { "diffuser 3 T 1", lm::MoodWetMode::reverb, 1.0f, 2046.0 / 48.0, [] (const lm::MoodTailControls& c) { return c.diffuserDelay[2][0]; } },
        { "diffuser 3 T 0.5", lm::MoodWetMode::reverb, 0.5f, 2046.0 / 48.0, [] (const lm::MoodTailControls& c) { return c.diffuserDelay[2][0]; } },
    };
    for (const auto& k : cases)
        for (double sr : kRates)
        {
            const auto c = controlsAt (k.mode, k.T, 0.5f, sr);
            const double ms = 1000.0 * k.frames (c) / sr;
            // Within a frame of the 48 kHz time (rounding), and always within 3 %.
            EXPECT_NEAR (ms, k.ms, std::max (1000.0 / sr, 0.0)) << k.what << " at " << sr;
            EXPECT_NEAR (ms / k.ms, 1.0, 0.03) << k.what << " at " << sr;
        }

    // The pitch chunk's edge fade keeps its 1.33 ms from 48 kHz up; below, it
    // stays 64 frames, like the shortest chunk, so a chunk never collapses.
    // The idle reverb's filter states fade by the same amount in 100 ms.
    for (double sr : kRates)
    {
        EXPECT_EQ (controlsAt (lm::MoodWetMode::pitch, 0.0f, 0.5f, sr).pitchFade, std::max (64, (int) (64.0 * sr / 48000.0)));

        const auto c = controlsAt (lm::MoodWetMode::reverb, 0.5f, 0.0f, sr);
        EXPECT_NEAR (std::pow ((double) c.idleDecay, 0.1 * sr) / std::pow (0.99, 4800.0), 1.0, 0.03) << sr;
    }
}

// Echoes heard on audio: the DELAY tail's first repeat and the PITCH tail's
// hold (a constant delay of half a chunk) land at the same time at every rate.
TEST (MoodTailRates, EchoesLandAtTheSameTimeAtEveryRate)
{
    struct Case
    {
        lm::MoodWetMode mode;
        float T, A;
        double ms;
    };
    const Case cases[] = {
        { lm::MoodWetMode::delay, 1.0f, 0.5f, 95998.0 / 48.0 },
        { lm::MoodWetMode::delay, 0.25f, 0.5f, 134.375 },
        { lm::MoodWetMode::pitch, 1.0f, 0.5f, 250.0 },   // chunk 500 ms
    };
    for (const auto& k : cases)
        for (double sr : kRates)
        {
            lm::MoodTails tails;
            tails.prepare (sr);
            const auto c = controlsAt (k.mode, k.T, k.A, sr);
            const auto energy = knockResponse (tails, c, sr, k.ms / 1000.0 + 0.1);
            const int from = (int) (0.005 * sr);   // past the knock itself
            const auto peak = std::max_element (energy.begin() + from, energy.end()) - energy.begin();
            const double ms = 1000.0 * ((double) peak - 0.00025 * sr) / sr;   // less half the knock
            EXPECT_NEAR (ms, k.ms, 0.1) << (int) k.mode << " T " << k.T << " at " << sr;
        }
}

TEST (MoodTailRates, ReverbTimeIsTheSameAtEveryRate)
{
    struct Case
    {
        float T, A;
    };
    for (const Case k : { Case { 0.5f, 1.0f }, Case { 1.0f, 1.0f }, Case { 0.2f, 0.7f } })
    {
        double rt[4] {};
        for (int r = 0; r < 4; ++r)
        {
            const double sr = kRates[r];
            lm::MoodTails tails;
            tails.prepare (sr);
            const auto c = controlsAt (lm::MoodWetMode::reverb, k.T, k.A, sr);
            rt[r] = reverbTime (knockResponse (tails, c, sr, 6.0), sr);
        }
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR (rt[r] / rt[1], 1.0, 0.03) << "T " << k.T << " A " << k.A << " at " << kRates[r] << ": " << rt[r]
                                                   << " s against " << rt[1] << " s at 48 kHz";
    }
}
