/*
 * Renders a test signal through a single engine, block by block. A snapshot of parameter values
 * and the transport settings go into a block context. The render loop hands that context to the
 * engine's block calls and sends the samples through between them. The engine keeps its state from
 * one render to the next, so a test can change the snapshot and carry on with the same engine. The
 * context holds pointers to the snapshot and the input, not copies, so both must outlive its use.
 */
#pragma once

#include "core/ParameterTable.h"
#include "dsp/BlockContext.h"
#include "dsp/common/Frame.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

#include <type_traits>

// Drives one engine alone, in the frame's order of calls.
namespace lmtest
{
    // Engines that own the shared line position (DELAY) advance it after every sample.
    template <typename T, typename = void>
    struct requires_advance_ring : std::false_type {};
    // Chosen when a call of advanceRing() on a T compiles; other types fall back to the false case
    // above.
    template <typename T>
    struct requires_advance_ring<T, std::void_t<decltype (std::declval<T&>().advanceRing())>> : std::true_type {};

    // Every parameter at its table default; the tail entries follow the default wet modes.
    inline lm::ParamSnapshot defaultSnapshot()
    {
        lm::ParamSnapshot s;
        for (int i = 0; i < lm::kNumHostParameters; ++i)
            s[i] = lm::kParameterTable[(size_t) i].defaultValue;
        // These copies come after the loop because they read entries that it fills in.
        s[lm::P::moodTailTime] = s[lm::P::moodTimeRev];
        s[lm::P::moodTailAmount] = s[lm::P::moodAmtRev];
        s[lm::P::chopTailTime] = s[lm::P::chopTimeRev];
        s[lm::P::chopTailAmount] = s[lm::P::chopAmtRev];
        return s;
    }

    // The context keeps the address of the snapshot, so passing a temporary leaves a dangling
    // pointer once the full expression ends. The input pointers are left for the caller to set.
    inline lm::BlockContext makeContext (const lm::ParamSnapshot& snapshot, double sampleRate, int numSamples,
                                         double tempo = 120.0, bool playing = false, double position = 0.0,
                                         bool hasPosition = true)
    {
        lm::BlockContext ctx;
        ctx.sampleRate = sampleRate;
        ctx.numSamples = numSamples;
        ctx.tempo = tempo;
        ctx.playing = playing;
        ctx.position = position;
        ctx.hasPosition = hasPosition;
        ctx.params = &snapshot;
        // Both orders are permutations: 0 to 4 for the engines and 0 to 5 for the delay stages.
        ctx.engineOrder = { 3, 2, 4, 0, 1 };
        ctx.delayChainOrder = { 0, 2, 3, 5, 1, 4 };
        ctx.delayStageDisabled = {};
        return ctx;
    }

    struct RenderOptions
    {
        double sampleRate = 48000.0;
        int blockSize = 256;
        double tempo = 120.0;
        bool playing = false;
        double startPosition = 0.0;   // quarter notes; advances with the rendered time while playing
        bool runEngine = true;        // false: the engine is bypassed (tick only)
    };

    // Renders `left`/`right` (equal lengths) through `engine` in blocks and
    // returns the output. The snapshot may be changed between calls.
    template <typename Engine>
    juce::AudioBuffer<float> render (Engine& engine, const lm::ParamSnapshot& snapshot,
                                     const std::vector<float>& left, const std::vector<float>& right,
                                     const RenderOptions& o = {})
    {
        // The length comes from the left channel, and the right one is read up to the same index.
        // Empty input still gives a buffer of one silent sample.
        const int total = (int) left.size();
        juce::AudioBuffer<float> out (2, juce::jmax (total, 1));
        out.clear();
        int done = 0;
        // Empty input makes one pass with n = 0, so beginBlock and endBlock run without samples;
        // the break below then ends the loop.
        while (done < total || total == 0)
        {
            // The last block takes what is left: 600 samples in blocks of 256 give 256, 256 and
            // 88. The block size must be positive, or done would not grow.
            const int n = juce::jmin (o.blockSize, total - done);
            // Worked out from the sample count, so rounding does not add up over the blocks. At
            // 48000 Hz and 120 bpm, 24000 samples are 0.5 s, or 1 quarter note.
            const double beats = o.startPosition + (double) done / o.sampleRate * o.tempo / 60.0;
            auto ctx = makeContext (snapshot, o.sampleRate, n, o.tempo, o.playing, beats);
            ctx.inputLeft = left.data() + done;
            ctx.inputRight = right.data() + done;

            engine.beginBlock (ctx);
            engine.blockPeak = 0.0f;
            if (n > 0)
            {
                engine.blockCoefficients (ctx);
                for (int i = 0; i < n; ++i)
                {
                    // The tick and the ring advance below also run for a bypassed engine, so its
                    // clocked state keeps moving while the input is copied through.
                    engine.tick();
                    lm::Frame x { left[(size_t) (done + i)], right[(size_t) (done + i)] };
                    const lm::Frame y = o.runEngine ? engine.process (x) : x;
                    out.setSample (0, done + i, y.l);
                    out.setSample (1, done + i, y.r);
                    if constexpr (requires_advance_ring<Engine>::value)
                        engine.advanceRing();
                }
            }
            engine.endBlock (ctx);
            done += n;
            if (total == 0)
                break;
        }
        return out;
    }

    // Signals
    inline std::vector<float> impulse (int length, int at = 0, float height = 1.0f)
    {
        std::vector<float> v ((size_t) length, 0.0f);
        if (at >= 0 && at < length)
            v[(size_t) at] = height;
        return v;
    }

    inline std::vector<float> sine (int length, double frequency, double sampleRate, float amplitude = 0.5f)
    {
        std::vector<float> v ((size_t) length);
        // The phase is computed in double from the index, so long signals do not gather rounding
        // error.
        for (int i = 0; i < length; ++i)
            v[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate);
        return v;
    }
}
