// The TEXTURE engine's stretch path (processRun) against the sample-by-sample
// path (tick, process, output guard): the same samples, bit for bit.

#include <gtest/gtest.h>

#include "dsp/texture/TextureEngine.h"
#include "support/EngineHarness.h"

#include <cstring>
#include <random>
#include <vector>

using namespace lm;

namespace
{
struct Setting
{
    const char* name;
    std::vector<std::pair<int, float>> params;
};

// Blocks of varying size, each split into stretches the way the chain
// hands them over, cycling through the stretch lengths.
void renderBoth (TextureEngine& byRun, TextureEngine& bySample, const ParamSnapshot& snapshot,
                 std::vector<float>& runL, std::vector<float>& runR, std::vector<float>& sampleL, std::vector<float>& sampleR,
                 double sr)
{
    static constexpr int kStretches[] = { 1, 3, 64, 256, 200, 17 };
    const int total = (int) runL.size();
    int done = 0, pick = 0;
    while (done < total)
    {
        const int block = std::min (total - done, kStretches[pick % 6] + kStretches[(pick + 2) % 6]);
        const auto ctx = lmtest::makeContext (snapshot, sr, block);
        for (TextureEngine* e : { &byRun, &bySample })
        {
            e->beginBlock (ctx);
            e->blockPeak = 0.0f;
            e->blockCoefficients (ctx);
        }

        int offset = 0;
        while (offset < block)
        {
            const int n = std::min (block - offset, kStretches[pick++ % 6]);
            byRun.processRun (runL.data() + done + offset, runR.data() + done + offset, n);
            for (int i = done + offset; i < done + offset + n; ++i)
            {
                bySample.tick();
                const Frame x { sampleL[(size_t) i], sampleR[(size_t) i] };
                const Frame y = guardEngineOutput (bySample.process (x), x);
                sampleL[(size_t) i] = y.l;
                sampleR[(size_t) i] = y.r;
            }
            offset += n;
        }
        ASSERT_EQ (std::memcmp (&byRun.blockPeak, &bySample.blockPeak, sizeof (float)), 0) << "block at " << done;
        byRun.endBlock (ctx);
        bySample.endBlock (ctx);
        done += block;
    }
}

void expectBitEqual (const std::vector<float>& a, const std::vector<float>& b, const char* what)
{
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (std::memcmp (&a[i], &b[i], sizeof (float)), 0) << what << " differs at " << i << ": " << a[i] << " vs " << b[i];
}
}

TEST (TextureRun, StretchesGiveTheSameBitsAsSampleBySample)
{
    const std::vector<Setting> settings {
        { "defaults", {} },
        { "neutral", { { P::texCharacter, 0.0f }, { P::texWarp, 0.0f }, { P::texFlangDepth, 0.0f } } },
        { "heavy",
          { { P::texWidenRate, 100.0f }, { P::texSwell, 80.0f }, { P::texCharacter, 100.0f }, { P::texDarkness, 80.0f },
            { P::texWarp, 100.0f }, { P::texFlangRate, 70.0f }, { P::texFlangDepth, 100.0f }, { P::texFlangRes, 100.0f },
            { P::texBloomOpen, 100.0f }, { P::texBloomShimmer, 100.0f }, { P::texMix, 70.0f } } },
        { "drop and bloom", { { P::texWidenRate, 30.0f }, { P::texBloomOpen, 40.0f }, { P::texFlangManual, 0.0f } } },
        { "swell, dark, half mix", { { P::texSwell, 100.0f }, { P::texDarkness, 100.0f }, { P::texMix, 50.0f } } },
    };

    for (double sr : { 44100.0, 96000.0 })
    {
        for (const auto& setting : settings)
        {
            SCOPED_TRACE (setting.name);
            // Loud onsets, a chord, silence and a quiet tail: the crunch's
            // level moves both ways, the limiter's knee is crossed and the
            // pitch drop's gate opens and closes.
            const int total = (int) (1.5 * sr);
            std::vector<float> l ((size_t) total), r ((size_t) total);
            std::mt19937 gen (5);
            std::uniform_real_distribution<float> d (-1.0f, 1.0f);
            for (int i = 0; i < total; ++i)
            {
                const double t = i / sr;
                const float env = t < 0.5 ? (float) std::exp (-std::fmod (t, 0.25) * 12.0) * 1.6f : (t < 1.0 ? 0.3f : 0.0f);
                const float tone = (float) std::sin (2.0 * 3.14159265358979 * 220.0 * t);
                l[(size_t) i] = t < 0.5 ? env * d (gen) : env * tone;
                r[(size_t) i] = t < 0.5 ? env * d (gen) : env * (float) std::sin (2.0 * 3.14159265358979 * 331.0 * t);
            }
            l[(size_t) (total / 3)] = std::numeric_limits<float>::quiet_NaN();   // one non-finite input sample

            TextureEngine byRun, bySample;
            byRun.prepare (sr);
            bySample.prepare (sr);

            // Settled at the start values, then a jump to the setting (the
            // stretch path waits out the ramp and the fades), settled again.
            auto snapshot = lmtest::defaultSnapshot();
            snapshot[P::bypassTexture] = 0.0f;
            std::vector<float> runL = l, runR = r, sampleL = l, sampleR = r;
            const size_t first = (size_t) total / 6;
            std::vector<float> aL (l.begin(), l.begin() + (long) first), aR (r.begin(), r.begin() + (long) first);
            std::vector<float> bL = aL, bR = aR;
            renderBoth (byRun, bySample, snapshot, aL, aR, bL, bR, sr);
            expectBitEqual (aL, bL, "left before the change");
            expectBitEqual (aR, bR, "right before the change");

            for (const auto& [param, value] : setting.params)
                snapshot[param] = value;
            std::vector<float> cL (l.begin() + (long) first, l.end()), cR (r.begin() + (long) first, r.end());
            std::vector<float> dL = cL, dR = cR;
            renderBoth (byRun, bySample, snapshot, cL, cR, dL, dR, sr);
            expectBitEqual (cL, dL, "left");
            expectBitEqual (cR, dR, "right");

            // Both paths hand the page the same scope: the newest 2048 outputs.
            ASSERT_EQ (byRun.published.textureScopePos.load(), bySample.published.textureScopePos.load());
            const int pos = bySample.published.textureScopePos.load();
            for (int k = 1; k <= TexturePublished::scopeSize; ++k)
            {
                const auto slot = (size_t) ((pos - k + TexturePublished::scopeSize) % TexturePublished::scopeSize);
                const auto i = dL.size() - (size_t) k;
                ASSERT_EQ (byRun.published.textureScope[0][slot].load(), bySample.published.textureScope[0][slot].load()) << k;
                ASSERT_EQ (byRun.published.textureScope[1][slot].load(), bySample.published.textureScope[1][slot].load()) << k;
                ASSERT_EQ (bySample.published.textureScope[0][slot].load(), dL[i]) << k;
                ASSERT_EQ (bySample.published.textureScope[1][slot].load(), dR[i]) << k;
            }
        }
    }
}

TEST (TextureRun, AnOverflowInsideAStretchRestartsTheStagesAtTheSameSample)
{
    // A burst that overflows the warp's pre-emphasis part-way through
    // stretches: the stretch path must clear the board right after the
    // sample that overflowed, as the sample path does, with the controls
    // at rest and while they ramp.
    const double sr = 44100.0;
    const int total = 22050, burst = 9001;
    std::vector<float> l ((size_t) total), r ((size_t) total);
    std::mt19937 gen (9);
    std::uniform_real_distribution<float> d (-0.3f, 0.3f);
    for (int i = 0; i < total; ++i)
    {
        l[(size_t) i] = d (gen);
        r[(size_t) i] = d (gen);
    }
    for (int i = burst; i < burst + 69; ++i)
        l[(size_t) i] = r[(size_t) i] = (i % 2 == 0 ? 1.0f : -1.0f) * 3.0e38f;

    for (bool ramping : { false, true })
    {
        SCOPED_TRACE (ramping ? "ramping" : "at rest");
        auto snapshot = lmtest::defaultSnapshot();
        snapshot[P::bypassTexture] = 0.0f;
        snapshot[P::texCharacter] = 0.0f;
        snapshot[P::texWarp] = 100.0f;
        snapshot[P::texWidenRate] = 0.0f;
        snapshot[P::texSwell] = 0.0f;

        TextureEngine byRun, bySample;
        byRun.prepare (sr);
        bySample.prepare (sr);
        // Let the ramp from the start values and the fades finish first.
        std::vector<float> settleL (8820, 0.1f), settleR = settleL, settleL2 = settleL, settleR2 = settleL;
        renderBoth (byRun, bySample, snapshot, settleL, settleR, settleL2, settleR2, sr);

        // Up to shortly before the burst, then (ramping) a new setting whose
        // ramp is under way when the burst comes.
        const size_t split = (size_t) burst - 300;
        std::vector<float> runL (l.begin(), l.begin() + (long) split), runR (r.begin(), r.begin() + (long) split);
        std::vector<float> sampleL = runL, sampleR = runR;
        renderBoth (byRun, bySample, snapshot, runL, runR, sampleL, sampleR, sr);
        expectBitEqual (runL, sampleL, "left before the burst");

        if (ramping)
        {
            snapshot[P::texFlangDepth] = 90.0f;
            snapshot[P::texMix] = 80.0f;
        }
        std::vector<float> restL (l.begin() + (long) split, l.end()), restR (r.begin() + (long) split, r.end());
        std::vector<float> rest2L = restL, rest2R = restR;
        renderBoth (byRun, bySample, snapshot, restL, restR, rest2L, rest2R, sr);
        expectBitEqual (restL, rest2L, "left");
        expectBitEqual (restR, rest2R, "right");
    }
}

TEST (TextureRun, PreparationClearsTheScope)
{
    TextureEngine engine;
    engine.prepare (48000.0);
    auto snapshot = lmtest::defaultSnapshot();
    snapshot[P::bypassTexture] = 0.0f;
    const auto tone = lmtest::sine (3000, 440.0, 48000.0);
    lmtest::render (engine, snapshot, tone, tone);
    EXPECT_EQ (engine.published.textureScopePos.load(), 3000 % TexturePublished::scopeSize);

    engine.prepare (44100.0);
    EXPECT_EQ (engine.published.textureScopePos.load(), 0);
    for (const auto& channel : engine.published.textureScope)
        for (const auto& v : channel)
            ASSERT_EQ (v.load(), 0.0f);
}

TEST (TextureRun, ABypassedStretchMovesTheControlsAsItsTicksDo)
{
    // Bypassed, the engine only moves its controls: through the ramp from
    // the start values, a change half-way through it and blocks that split
    // into uneven stretches. Switched on afterwards, the engine idled a
    // stretch at a time plays the same bits as the one ticked sample by sample.
    const double sr = 48000.0;
    auto snapshot = lmtest::defaultSnapshot();
    snapshot[P::bypassTexture] = 1.0f;
    snapshot[P::texDarkness] = 80.0f;
    snapshot[P::texFlangRate] = 30.0f;
    snapshot[P::texWidenRate] = 60.0f;
    TextureEngine idled, ticked;
    idled.prepare (sr);
    ticked.prepare (sr);
    static constexpr int kBlocks[] = { 256, 300, 17, 1, 512 };
    for (int b = 0; b < 60; ++b)
    {
        if (b == 12)
        {
            snapshot[P::texSwell] = 90.0f;
            snapshot[P::texBloomOpen] = 70.0f;
        }
        const int n = kBlocks[b % 5];
        const auto ctx = lmtest::makeContext (snapshot, sr, n);
        for (TextureEngine* e : { &idled, &ticked })
        {
            e->beginBlock (ctx);
            e->blockCoefficients (ctx);
        }
        for (int s = 0; s < n; s += 256)
            idled.idleRun (std::min (256, n - s));
        for (int i = 0; i < n; ++i)
            ticked.tick();
        for (int c = 0; c < kNumTextureControls; ++c)
            ASSERT_EQ (idled.controls()[c], ticked.controls()[c]) << "block " << b << " control " << c;
    }

    snapshot[P::bypassTexture] = 0.0f;

    const auto tone = lmtest::sine (12000, 330.0, sr);
    std::vector<float> aL = tone, aR = tone, bL = tone, bR = tone;
    renderBoth (idled, ticked, snapshot, aL, aR, bL, bR, sr);
    expectBitEqual (aL, bL, "left");
    expectBitEqual (aR, bR, "right");
}
