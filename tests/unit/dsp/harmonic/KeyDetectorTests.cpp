#include "dsp/harmonic/KeyDetector.h"
#include "support/AllocationGuard.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
    constexpr double kPi = 3.14159265358979323846;

    // Equal-amplitude sines at the given MIDI notes.
    std::vector<float> chord (std::initializer_list<int> notes, double seconds, double sr, float amplitude = 0.08f)
    {
        std::vector<float> v ((size_t) (seconds * sr), 0.0f);
        for (int note : notes)
        {
            const double f = 440.0 * std::pow (2.0, (note - 69) / 12.0);
            for (size_t i = 0; i < v.size(); ++i)
                v[i] += amplitude * (float) std::sin (2.0 * kPi * f * (double) i / sr);
        }
        return v;
    }

    // Test signals. Real band-passes leak into neighbouring semitones, so a
    // confident result needs the chord tones spread over several octaves.
    std::vector<float> aMinorTriads (double seconds, double sr)          // A C E in octaves 3 to 5
    {
        return chord ({ 45, 48, 52, 57, 60, 64, 69, 72, 76 }, seconds, sr, 0.05f);
    }
    std::vector<float> cMajorScales (double seconds, double sr)         // C major over octaves 2 to 5
    {
        return chord ({ 36, 38, 40, 41, 43, 45, 47, 48, 50, 52, 53, 55, 57, 59,
                        60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83 }, seconds, sr, 0.02f);
    }
    std::vector<float> cMajorTriads (double seconds, double sr)         // C E G in octaves 2 to 5: a weak C major
    {
        return chord ({ 36, 40, 43, 48, 52, 55, 60, 64, 67, 72, 76, 79 }, seconds, sr, 0.03f);
    }

    struct DetectorRun
    {
        long publishedAt = -1;   // input samples fed when the analysis ended, -1 while it runs
        int countedAtEnd = 0;
    };

    // Feeds the signal block by block the way the frame does, until the analysis ends.
    DetectorRun feed (lm::KeyDetector& d, const std::vector<float>& left, const std::vector<float>* right,
                      double sr, int block = 512)
    {
        const auto snapshot = lmtest::defaultSnapshot();
        DetectorRun run;
        for (size_t done = 0; done < left.size(); done += (size_t) block)
        {
            auto ctx = lmtest::makeContext (snapshot, sr, (int) std::min ((size_t) block, left.size() - done));
            ctx.inputLeft = left.data() + done;
            ctx.inputRight = right != nullptr ? right->data() + done : nullptr;
            const int before = d.getCounted();
            if (d.isRunning())
                d.analyse (ctx);
            if (! d.keyDetectState.keyDetectRunning.load())
            {
                run.publishedAt = (long) (done + (size_t) ctx.numSamples);
                run.countedAtEnd = std::max (before, d.getCounted());
                break;
            }
        }
        return run;
    }

    std::array<double, 12> profile (std::initializer_list<int> pitchClasses)
    {
        std::array<double, 12> c {};
        for (int pc : pitchClasses)
            c[(size_t) pc] = 1.0;
        return c;
    }
}

TEST (KeyDetector, ProfileEvaluationMatchesTheKeyProfiles)
{
    struct Case
    {
        std::array<double, 12> chroma;
        int key, mode;
        double best, second;
        float confidence;
    };
    const Case cases[] = {
        { profile ({ 0, 4, 7 }), 0, 0, 0.834, 0.760, 0.613f },               // C-E-G: C MAJOR
        { profile ({ 9, 0, 4 }), 9, 1, 0.889, 0.521, 0.889f },               // A-C-E: A MINOR
        { profile ({ 0, 2, 4, 5, 7, 9, 11 }), 0, 0, -1.0, -1.0, 0.597f },    // C major scale
    };

    for (const auto& c : cases)
    {
        const auto ev = lm::KeyDetector::evaluateProfile (c.chroma);
        ASSERT_TRUE (ev.decided);
        EXPECT_EQ (ev.key, c.key);
        EXPECT_EQ (ev.mode, c.mode);
        if (c.best > 0.0)
        {
            EXPECT_NEAR (ev.best, c.best, 0.002);
            EXPECT_NEAR (ev.second, c.second, 0.002);
        }
        EXPECT_NEAR (ev.confidence, c.confidence, 0.002f);
    }

    // A flat or empty profile decides nothing.
    std::array<double, 12> flat;
    flat.fill (0.7);
    EXPECT_FALSE (lm::KeyDetector::evaluateProfile (flat).decided);
    EXPECT_FALSE (lm::KeyDetector::evaluateProfile ({}).decided);
}

TEST (KeyDetector, RelativeKeyIsNoRivalButOtherKeysAre)
{
    // C-E-G: the runner-up must not be A minor (which would give a margin near 0).
    const auto ev = lm::KeyDetector::evaluateProfile (profile ({ 0, 4, 7 }));
    EXPECT_GT (ev.best - ev.second, 0.05);
}

TEST (KeyDetector, PreparationSetsWindowsFromTheRate)
{
    lm::KeyDetector d;
    d.prepare (48000.0);
    EXPECT_EQ (d.getShortWindow(), 120000);
    EXPECT_EQ (d.getLongWindow(), 960000);

    d.prepare (0.0);   // falls back to 44100
    EXPECT_EQ (d.getAnalysisRate(), 44100.0);
    EXPECT_EQ (d.getShortWindow(), 110250);
}

TEST (KeyDetector, ClearKeyIsPublishedAtTheSecondAgreeingEvaluation)
{
    struct Case { std::vector<float> (*signal) (double, double); int key, mode; };
    const Case cases[] = { { aMinorTriads, 9, 1 }, { cMajorScales, 0, 0 } };

    for (const auto& c : cases)
        for (double sr : { 44100.0, 48000.0 })
        {
            lm::KeyDetector d;
            d.prepare (sr);
            d.keyDetectState.start();
            const auto run = feed (d, c.signal (6.0, sr), nullptr, sr);

            ASSERT_GE (run.publishedAt, 0) << sr;
            EXPECT_EQ (d.keyDetectState.detectedKey.load(), c.key);
            EXPECT_EQ (d.keyDetectState.detectedScale.load(), c.mode);
            EXPECT_GE (d.keyDetectState.detectConfidence.load(), 0.6f);
            EXPECT_LE (d.keyDetectState.detectConfidence.load(), 1.0f);
            EXPECT_FALSE (d.keyDetectState.detectNoClearKey.load());
            EXPECT_FALSE (d.isRunning());

            // The first evaluation is due at 2.5 s of analysed audio, the agreeing
            // second one 0.5 s later; each waits for the end of its block.
            EXPECT_GE (run.countedAtEnd, (int) (3.0 * sr));
            EXPECT_LT (run.countedAtEnd, (int) (3.0 * sr) + 2 * 512);
        }
}

TEST (KeyDetector, QuietInputNeitherAdvancesNorEnds)
{
    const double sr = 44100.0;
    lm::KeyDetector d;
    d.prepare (sr);
    d.keyDetectState.start();

    // A sine of RMS 0.0007, below the gate of 0.0008 per chunk.
    const auto quiet = chord ({ 60 }, 25.0, sr, 0.0007f * (float) std::sqrt (2.0));
    const auto run = feed (d, quiet, nullptr, sr);

    EXPECT_EQ (run.publishedAt, -1);
    EXPECT_EQ (d.getCounted(), 0);
    EXPECT_EQ (d.keyDetectState.detectInputLevel.load(), 0.0f);
    EXPECT_TRUE (d.keyDetectState.keyDetectRunning.load());
}

TEST (KeyDetector, MonoBusAnalysesChannelZeroStereoTheAverage)
{
    const double sr = 48000.0;
    const auto left = chord ({ 60, 64, 67 }, 0.5, sr);
    std::vector<float> inverted (left.size());
    for (size_t i = 0; i < left.size(); ++i)
        inverted[i] = -left[i];

    lm::KeyDetector stereo, mono;
    for (auto* d : { &stereo, &mono })
    {
        d->prepare (sr);
        d->keyDetectState.start();
    }

    feed (stereo, left, &inverted, sr);   // (L + R) / 2 is silence
    feed (mono, left, nullptr, sr);

    EXPECT_EQ (stereo.getCounted(), 0);
    EXPECT_EQ (mono.getCounted(), 24000);   // every chunk, the short last one included
}

TEST (KeyDetector, ChunksOfOneBlockPassTheGateEachOnItsOwn)
{
    const double sr = 44100.0;
    lm::KeyDetector d;
    d.prepare (sr);
    d.keyDetectState.start();

    // 1000 samples: a loud first chunk of 512, a silent second one of 488.
    auto block = chord ({ 60 }, 1000.0 / sr, sr, 0.3f);
    std::fill (block.begin() + 512, block.end(), 0.0f);
    feed (d, block, nullptr, sr, 1000);
    EXPECT_EQ (d.getCounted(), 512);

    // Loud 488-sample tail only.
    auto tail = chord ({ 60 }, 1000.0 / sr, sr, 0.3f);
    std::fill (tail.begin(), tail.begin() + 512, 0.0f);
    feed (d, tail, nullptr, sr, 1000);
    EXPECT_EQ (d.getCounted(), 512 + 488);
}

TEST (KeyDetector, ProgressFillsNinetyPercentOverTheShortWindow)
{
    const double sr = 44100.0;
    lm::KeyDetector d;
    d.prepare (sr);
    d.keyDetectState.start();

    // An atonal signal keeps the analysis undecided; progress follows the analysed samples.
    const auto noise = [] (int n)
    {
        std::vector<float> v ((size_t) n);
        juce::Random rng (7);
        for (auto& x : v)
            x = 0.2f * (rng.nextFloat() * 2.0f - 1.0f);
        return v;
    };

    feed (d, noise (d.getShortWindow() / 2), nullptr, sr, 441);
    EXPECT_NEAR (d.keyDetectState.detectInputLevel.load(), 0.45f, 0.001f);

    feed (d, noise (d.getShortWindow() - d.getCounted()), nullptr, sr, 441);
    EXPECT_EQ (d.getCounted(), d.getShortWindow());
    EXPECT_NEAR (d.keyDetectState.detectInputLevel.load(), 0.9f, 1e-6f);
}

TEST (KeyDetector, AtonalInputEndsWithNoClearKeyAtTheLongWindow)
{
    const double sr = 44100.0;
    lm::KeyDetector d;
    d.prepare (sr);
    d.keyDetectState.start();

    // All twelve pitch classes at once: a flat profile.
    const auto cluster = chord ({ 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 }, 22.0, sr, 0.03f);
    const auto run = feed (d, cluster, nullptr, sr);

    ASSERT_GE (run.publishedAt, 0);
    EXPECT_TRUE (d.keyDetectState.detectNoClearKey.load());
    EXPECT_EQ (d.keyDetectState.detectedKey.load(), -1);
    EXPECT_EQ (d.keyDetectState.detectedScale.load(), -1);
    EXPECT_GE (run.countedAtEnd, d.getLongWindow());
    EXPECT_NEAR (d.keyDetectState.detectInputLevel.load(), 1.0f, 1e-6f);
}

TEST (KeyDetector, WeakWinnerIsPublishedOnlyAtTheLongWindow)
{
    const double sr = 44100.0;
    lm::KeyDetector d;
    d.prepare (sr);
    d.keyDetectState.start();

    // C major triads: a clear winner, but below 0.6 confidence.
    const auto run = feed (d, cMajorTriads (22.0, sr), nullptr, sr);

    ASSERT_GE (run.publishedAt, 0);
    EXPECT_EQ (d.keyDetectState.detectedKey.load(), 0);
    EXPECT_EQ (d.keyDetectState.detectedScale.load(), 0);
    EXPECT_LT (d.keyDetectState.detectConfidence.load(), 0.6f);
    EXPECT_GT (d.keyDetectState.detectConfidence.load(), 0.0f);
    // Published by the first evaluation at or after 20 s (evaluations come every 0.5 s).
    EXPECT_GE (run.countedAtEnd, d.getLongWindow());
    EXPECT_LT (run.countedAtEnd, d.getLongWindow() + (int) (0.5 * sr) + 512);
}

TEST (KeyDetector, CancelDropsTheAnalysisAndARestartBeginsFromNothing)
{
    const double sr = 48000.0;
    lm::KeyDetector d;
    d.prepare (sr);
    d.keyDetectState.start();

    const auto signal = aMinorTriads (1.0, sr);
    feed (d, signal, nullptr, sr);
    EXPECT_EQ (d.getCounted(), 48000);

    // Cancelled by the page: the next call drops the armed analysis.
    d.keyDetectState.keyDetectRunning = false;
    EXPECT_TRUE (d.isRunning());
    feed (d, signal, nullptr, sr);
    EXPECT_FALSE (d.isRunning());
    EXPECT_EQ (d.getCounted(), 48000);

    d.keyDetectState.start();
    feed (d, std::vector<float> (signal.begin(), signal.begin() + 512), nullptr, sr);
    EXPECT_EQ (d.getCounted(), 512);
}

TEST (KeyDetector, PreparationMidAnalysisRestartsTheCountWithTheSameRequest)
{
    const double sr = 48000.0;
    lm::KeyDetector d;
    d.prepare (sr);
    d.keyDetectState.start();
    feed (d, aMinorTriads (1.0, sr), nullptr, sr);
    ASSERT_EQ (d.getCounted(), 48000);

    d.prepare (sr);
    EXPECT_EQ (d.getCounted(), 0);
    EXPECT_TRUE (d.isRunning());

    const auto run = feed (d, aMinorTriads (6.0, sr), nullptr, sr);
    ASSERT_GE (run.publishedAt, 0);
    EXPECT_GE (run.countedAtEnd, (int) (3.0 * sr));
}

TEST (KeyDetector, RestartAfterAResultClearsThePublishedFields)
{
    const double sr = 48000.0;
    lm::KeyDetector d;
    d.prepare (sr);
    d.keyDetectState.start();
    ASSERT_GE (feed (d, cMajorScales (6.0, sr), nullptr, sr).publishedAt, 0);
    ASSERT_EQ (d.keyDetectState.detectedKey.load(), 0);

    d.keyDetectState.start();
    EXPECT_EQ (d.keyDetectState.detectedKey.load(), -1);
    EXPECT_EQ (d.keyDetectState.detectedScale.load(), -1);
    EXPECT_EQ (d.keyDetectState.detectConfidence.load(), 0.0f);

    // The new analysis hears A minor from scratch.
    const auto run = feed (d, aMinorTriads (6.0, sr), nullptr, sr);
    ASSERT_GE (run.publishedAt, 0);
    EXPECT_EQ (d.keyDetectState.detectedKey.load(), 9);
    EXPECT_EQ (d.keyDetectState.detectedScale.load(), 1);
}

TEST (KeyDetector, NonFiniteInputIsSkippedLikeSilence)
{
    const double sr = 48000.0;
    lm::KeyDetector d;
    d.prepare (sr);
    d.keyDetectState.start();

    auto signal = aMinorTriads (6.0, sr);
    signal[100] = std::numeric_limits<float>::quiet_NaN();   // spoils only its own chunk
    const auto run = feed (d, signal, nullptr, sr);

    ASSERT_GE (run.publishedAt, 0);
    EXPECT_EQ (d.keyDetectState.detectedKey.load(), 9);
    EXPECT_GE (run.countedAtEnd, (int) (3.0 * sr));
    EXPECT_EQ (run.publishedAt, run.countedAtEnd + 512);   // only the spoilt chunk went uncounted
}

TEST (KeyDetector, AnalysisAllocatesNothing)
{
    for (double sr : { 44100.0, 192000.0 })
    {
        lm::KeyDetector d;
        d.prepare (sr);
        const auto signal = aMinorTriads (3.5, sr);
        const std::vector<float> head (signal.begin(), signal.begin() + (long) (1.2 * sr));
        const std::vector<float> right (head);

        lmtest::AllocationGuard guard;
        for (int block : { 1, 64, 4096 })
        {
            d.keyDetectState.start();
            feed (d, head, &right, sr, block);
        }
        // Through to the evaluations and the result.
        const auto run = feed (d, signal, nullptr, sr, 4096);
        EXPECT_EQ (guard.count(), 0u) << sr;
        EXPECT_GE (run.publishedAt, 0);
    }
}
