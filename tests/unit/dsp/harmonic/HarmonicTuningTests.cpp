#include "dsp/harmonic/HarmonicTables.h"
#include "dsp/harmonic/ResonatorBank.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using lm::Frame;

namespace
{
    constexpr double kPi = 3.14159265358979323846;

    double noteHz (int midi) { return 440.0 * std::pow (2.0, (midi - 69) / 12.0); }

    // Magnitudes of the DTFT of a whole decay at a set of frequencies, in one pass.
    std::vector<double> dtftMagnitudes (const std::vector<float>& x, const std::vector<double>& hz, double sr)
    {
        const size_t k = hz.size();
        std::vector<double> c (k), s (k), pr (k, 1.0), pi (k, 0.0), re (k, 0.0), im (k, 0.0);
        for (size_t j = 0; j < k; ++j)
        {
            c[j] = std::cos (2.0 * kPi * hz[j] / sr);
            s[j] = -std::sin (2.0 * kPi * hz[j] / sr);
        }
        for (const float v : x)
            for (size_t j = 0; j < k; ++j)
            {
                re[j] += (double) v * pr[j];
                im[j] += (double) v * pi[j];
                const double t = pr[j] * c[j] - pi[j] * s[j];
                pi[j] = pr[j] * s[j] + pi[j] * c[j];
                pr[j] = t;
            }
        std::vector<double> m (k);
        for (size_t j = 0; j < k; ++j)
            m[j] = std::sqrt (re[j] * re[j] + im[j] * im[j]);
        return m;
    }

    // The offset in cents from `nearHz` of the largest response on a grid of
    // `count` points `step` cents apart around `centre` cents; a parabola through
    // the best point and its neighbours places it between grid points.
    double peakOnGrid (const std::vector<float>& x, double nearHz, double sr, double centre, double step, int count)
    {
        std::vector<double> cents ((size_t) count), hz ((size_t) count);
        for (int j = 0; j < count; ++j)
        {
            cents[(size_t) j] = centre + step * (j - count / 2);
            hz[(size_t) j] = nearHz * std::pow (2.0, cents[(size_t) j] / 1200.0);
        }
        const auto m = dtftMagnitudes (x, hz, sr);
        const auto best = (size_t) (std::max_element (m.begin(), m.end()) - m.begin());
        if (best == 0 || best + 1 == m.size())
            return cents[best];
        const double denom = m[best - 1] - 2.0 * m[best] + m[best + 1];
        const double shift = denom < 0.0 ? 0.5 * (m[best - 1] - m[best + 1]) / denom : 0.0;
        return cents[best] + step * shift;
    }

    // The frequency a line rings at: the peak of its response within ±60 cents of
    // `nearHz`, found on a 5-cent grid, then on a 0.25-cent grid around it.
    double ringingHz (const std::vector<float>& x, double nearHz, double sr)
    {
        const double coarse = peakOnGrid (x, nearHz, sr, 0.0, 5.0, 25);
        const double fine = peakOnGrid (x, nearHz, sr, coarse, 0.25, 41);
        return nearHz * std::pow (2.0, fine / 1200.0);
    }

    // Builds a bank for a key and scale at a rate (the scale's full mask), gives
    // every line one small impulse and records what each line writes into its loop
    // (left) until it has died down to 1e-4 of its peak.
    struct RungBank
    {
        std::unique_ptr<lm::ResonatorBank> bank = std::make_unique<lm::ResonatorBank>();
        std::vector<std::vector<float>> lines;
    };

    RungBank ringEveryLine (int key, int scale, double sr, float decay)
    {
        // As on the audio thread: the lines that have died down must not crawl
        // through denormals while the lowest ones still ring.
        juce::ScopedNoDenormals noDenormals;

        RungBank r;
        auto& bank = *r.bank;
        bank.reset();
        bank.setBlockRate (sr);
        bank.retune (key, scale, lm::buildHarmNoteMask (key, scale), sr);
        bank.setInputGain (0.2f);

        const int count = bank.lineCount();
        r.lines.assign ((size_t) count, {});
        std::vector<float> peak ((size_t) count, 0.0f), recent ((size_t) count, 0.0f);
        std::vector<bool> done ((size_t) count, false);
        int remaining = count;
        const int limit = (int) (8.0 * sr);

        for (int n = 0; n < limit && remaining > 0; ++n)
        {
            const float drive = n == 0 ? 0.5f : 0.0f;
            bank.process ({ drive, drive }, decay, 0.0f, 0.0f);
            for (int i = 0; i < count; ++i)
            {
                if (done[(size_t) i])
                    continue;
                const float v = bank.lastWritten (i).l;
                auto& line = r.lines[(size_t) i];
                line.push_back (v);
                peak[(size_t) i] = std::max (peak[(size_t) i], std::abs (v));
                recent[(size_t) i] = std::max (recent[(size_t) i], std::abs (v));

                // Checked once a period: stop when the last period stayed below the threshold.
                const int period = bank.lineLength (i);
                if ((int) line.size() % period == 0)
                {
                    if ((int) line.size() > 4 * period && recent[(size_t) i] < 1e-4f * peak[(size_t) i])
                    {
                        done[(size_t) i] = true;
                        --remaining;
                    }
                    recent[(size_t) i] = 0.0f;
                }
            }
        }
        return r;
    }
}

//==============================================================================
// Every line rings at its note: measured from the line's own signal after one
// impulse, for CHROMATIC in three keys (together every note from C2 up to A#6 the
// bank can build) at the four common rates. DECAY 0 damps the loop hardest,
// where the low-pass's falling gain pulls the ringing a little below the tuned
// phase; DECAY 25 rings longer.
TEST (HarmonicTuning, EveryLineRingsWithinThreeCentsOfItsNote)
{
    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
    const float decays[] = { 0.0f, 0.25f };
    const int keys[] = { 0, 6, 11 };
    constexpr int chromatic = 4;

    for (const double sr : rates)
        for (const float decay : decays)
        {
            // Worst deviation per octave (C2 .. B2 is octave 2), for the table below.
            std::map<int, double> worst;
            int measured = 0;

            for (const int key : keys)
            {
                const auto rung = ringEveryLine (key, chromatic, sr, decay);
                const auto& bank = *rung.bank;
                for (int i = 0; i < bank.lineCount(); ++i)
                {
                    const int midi = bank.lineNote (i);
                    const double target = noteHz (midi);
                    const double hz = ringingHz (rung.lines[(size_t) i], target, sr);
                    const double cents = 1200.0 * std::log2 (hz / target);
                    EXPECT_LE (std::abs (cents), 3.0) << "MIDI " << midi << " at " << sr << " Hz, decay " << decay
                                                      << ": " << cents << " cents";

                    auto& w = worst[midi / 12 - 1];
                    if (std::abs (cents) > std::abs (w))
                        w = cents;
                    ++measured;
                }
            }

            EXPECT_GT (measured, 60);
            std::printf ("  %6.1f kHz, decay %.2f, worst cents per octave:", sr / 1000.0, (double) decay);
            for (const auto& [octave, cents] : worst)
                std::printf ("  %d: %+.2f", octave, cents);
            std::printf ("\n");
        }
}
