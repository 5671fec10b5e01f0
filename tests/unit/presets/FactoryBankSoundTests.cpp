/*
 * Synthesizes one second of deterministic stereo audio and pushes it through the processor once
 * per factory preset, judging the output by level and by how far it departs from the dry input.
 * The test empties the preset library, constructs the processor so that it installs its bank, then
 * loads each preset before preparing and rendering. The limits for silence and change scale with
 * the input's own RMS, so the input is measured before the loop begins.
 */
#include "support/ProcessorFixture.h"

#include "presets/LibraryPaths.h"

#include <cmath>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

// About a second of a small performance, peaking near -6 dBFS: a plucked
// chord, a drum hit, a second chord and a short roll, with silent gaps so
// that tails, gates and duckers all get to act.
juce::AudioBuffer<float> performance()
{
    // At 44.1 kHz one second is 44100 samples, which the renderer cuts into 86 full blocks of 512
    // and a last one of 68.
    const int total = (int) kRate;
    juce::AudioBuffer<float> b (2, total);
    b.clear();
    // The fixed seed makes the noise repeat from run to run. The hits share this generator, so
    // adding or reordering hits changes the noise of the later ones.
    juce::Random random (77);

    // Notes ring to the end of the buffer and are added to what is there, so a later chord
    // overlaps the tail of the earlier one.
    auto pluck = [&] (double start, std::initializer_list<double> notes) {
        for (int i = (int) (start * kRate); i < total; ++i)
        {
            const double t = i / kRate - start;
            const float env = (float) std::exp (-t * 6.0);
            float l = 0.0f, r = 0.0f;
            for (auto f : notes)
            {
                // A bright saw-like tone: three partials.
                for (int k = 1; k <= 3; ++k)
                {
                    const auto w = (float) std::sin (2.0 * juce::MathConstants<double>::pi * f * k * t) / (float) k;
                    l += w;
                    // The right channel is tuned 0.2 percent higher, 220 Hz becoming 220.44 Hz, so
                    // the two sides drift apart and stereo processing has a difference to work on.
                    r += (float) std::sin (2.0 * juce::MathConstants<double>::pi * f * 1.002 * k * t) / (float) k;
                }
            }
            b.addSample (0, i, 0.12f * env * l);
            b.addSample (1, i, 0.12f * env * r);
        }
    };
    auto hit = [&] (double start, float level) {
        // A hit lasts 0.12 s, or 5292 samples. The clamp to the buffer length keeps a hit placed
        // near the end from writing past it.
        for (int i = (int) (start * kRate); i < juce::jmin (total, (int) ((start + 0.12) * kRate)); ++i)
        {
            const double t = i / kRate - start;
            const auto env = (float) std::exp (-t * 40.0);
            const auto body = (float) std::sin (2.0 * juce::MathConstants<double>::pi * (60.0 + 120.0 * std::exp (-t * 30.0)) * t);
            const auto noise = random.nextFloat() * 2.0f - 1.0f;
            b.addSample (0, i, level * env * (0.7f * body + 0.3f * noise));
            // A second random value is drawn here, so the noise differs between left and right
            // while the body stays common to both.
            b.addSample (1, i, level * env * (0.7f * body + 0.3f * (random.nextFloat() * 2.0f - 1.0f)));
        }
    };

    pluck (0.0, { 164.81, 246.94, 329.63 });
    hit (0.25, 0.45f);
    pluck (0.5, { 220.0, 261.63, 329.63 });
    hit (0.75, 0.4f);
    hit (0.8125, 0.3f);
    hit (0.875, 0.35f);
    return b;
}

// Holds measurements gathered over both channels and all blocks of one rendering.
struct Rendered
{
    bool finite = true;
    float peak = 0.0f;
    double rms = 0.0;
    double differenceRms = 0.0;   // against the dry performance
};

// Prepares the processor, then renders block by block on one reused buffer. The preset must
// already be loaded, because this function only prepares and processes.
Rendered play (LarkmoorAudioProcessor& p, const juce::AudioBuffer<float>& input)
{
    p.prepareToPlay (kRate, kBlock);
    juce::AudioBuffer<float> block (2, kBlock);
    juce::MidiBuffer midi;
    Rendered r;
    double sum = 0.0, difference = 0.0;
    const int total = input.getNumSamples();
    for (int start = 0; start < total; start += kBlock)
    {
        const int n = juce::jmin (kBlock, total - start);
        // The last block shrinks to the samples left, so the processor must cope with a length
        // below the prepared maximum. The final argument keeps the existing allocation.
        block.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);
        p.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float y = block.getSample (ch, i);
                // Once a sample is infinite or not a number the flag stays false for the rest of
                // the rendering.
                r.finite = r.finite && std::isfinite (y);
                r.peak = juce::jmax (r.peak, std::abs (y));
                sum += (double) y * y;
                // The output is compared with the input at the same position, so a pure delay
                // counts as a difference too.
                const double d = (double) y - input.getSample (ch, start + i);
                difference += d * d;
            }
    }
    // The sums cover two channels, hence the divisor of twice the length.
    r.rms = std::sqrt (sum / (2.0 * total));
    r.differenceRms = std::sqrt (difference / (2.0 * total));
    return r;
}
}

// Plays every factory preset through the whole processor, each from a fresh
// preparation: the sound must be finite, audible, changed by the preset and
// stay below +6 dBFS.
TEST (FactoryBankSound, EveryPresetPlaysSafely)
{
    const auto input = performance();
    double inputSum = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            inputSum += (double) input.getSample (ch, i) * input.getSample (ch, i);
    const double inputRms = std::sqrt (inputSum / (2.0 * input.getNumSamples()));
    // The limits below are fractions of the input level, so a nearly silent performance would
    // leave them with nothing to prove.
    ASSERT_GT (input.getMagnitude (0, input.getNumSamples()), 0.3f);

    // A fresh library: the processor installs the bank it plays.
    const auto root = lm::presetsRoot();
    root.deleteRecursively();
    // Declared before the processor, so the folder is removed after the processor has been
    // destroyed, also when an assertion leaves the test early.
    const juce::ScopeGuard cleanUp { [root] { root.deleteRecursively(); } };

    LarkmoorAudioProcessor p;
    auto& manager = p.presetManager;
    manager.buildIndex();
    std::vector<PresetManager::PresetEntry> factory;
    for (auto& e : manager.index)
        if (e.folder.startsWith ("Lark Moor Presets/"))
            factory.push_back (e);
    ASSERT_EQ (factory.size(), 300u);

    // A gain of 6 dB is a factor of about 1.995, so samples may pass full scale but must stay
    // below roughly twice it.
    const float ceiling = juce::Decibels::decibelsToGain (6.0f);
    float loudest = 0.0f;
    juce::String loudestName;
    for (auto& e : factory)
    {
        const auto where = e.folder + "/" + e.name;
        ASSERT_TRUE (manager.loadPreset (e.folder, e.name)) << where;
        const auto r = play (p, input);

        EXPECT_TRUE (r.finite) << where;
        EXPECT_LT (r.peak, ceiling) << where;
        // The factor 0.1 allows a drop of up to 20 dB below the input; the next check asks for a
        // difference no more than 40 dB below it.
        EXPECT_GT (r.rms, inputRms * 0.1) << where << " is nearly silent";
        EXPECT_GT (r.differenceRms, inputRms * 0.01) << where << " leaves the signal unchanged";
        if (r.peak > loudest)
        {
            loudest = r.peak;
            loudestName = where;
        }
    }
    std::printf ("loudest factory preset: %s, peak %.2f dBFS\n", loudestName.toRawUTF8(),
                 juce::Decibels::gainToDecibels (loudest));
}
