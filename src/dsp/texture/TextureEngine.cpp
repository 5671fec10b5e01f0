#include "dsp/texture/TextureEngine.h"
#include "dsp/common/DspMath.h"

#include <algorithm>
#include <cmath>

namespace lm
{
void TextureEngine::prepare (double newSampleRate)
{
    runnable = newSampleRate > 0.0 && newSampleRate <= kTextureMaxSampleRate;

    // Rings for an unusable rate get their minimum lengths; the engine then
    // passes its input on.
    const double sizingRate = runnable ? newSampleRate : 0.0;
    pitch.prepare (sizingRate);
    warp.prepare (sizingRate);
    flanger.prepare();
    bloom.prepare (sizingRate);

    rate = TextureRateConstants::forRate ((float) sizingRate);

    std::array<float, kNumTextureControls> start {};
    for (size_t c = 0; c < smoothers.size(); ++c)
    {
        settleSmoother (smoothers[c], sizingRate, kTextureRampSeconds, kTextureControlSpecs[c].startValue);
        start[c] = kTextureControlSpecs[c].startValue;
    }
    current.update (start, rate.sampleRate, true);
    smoothing = false;

    clearSignalState();

    for (auto& channel : published.textureScope)
        for (auto& v : channel)
            v.store (0.0f, std::memory_order_relaxed);
    scopePos = 0;
    published.textureScopePos.store (0, std::memory_order_relaxed);
}

void TextureEngine::clearSignalState() noexcept
{
    fades = {};
    fadesDone = false;
    pitch.clear();
    swell.reset();
    crunch.reset();
    darkness.reset();
    warp.clear();
    flanger.clear();
    bloom.clear();
}

void TextureEngine::beginBlock (const BlockContext& ctx)
{
    // One target per smoother per block: a second call would restart the ramp.
    const auto& p = ctx.p();
    for (size_t c = 0; c < smoothers.size(); ++c)
    {
        const bool bypassedMix = (int) c == texMixAmount && p.on (P::bypassTexture);
        smoothers[c].setTarget (bypassedMix ? 0.0f : p.fraction (kTextureControlSpecs[c].param));
    }

    // Targets change only here: with no ramp under way and nothing jumped
    // (a ramp of zero steps), every sample of the block gives the same values.
    smoothing = false;
    for (size_t c = 0; c < smoothers.size(); ++c)
        smoothing = smoothing || smoothers[c].isSmoothing() || smoothers[c].getCurrent() != current.value[c];
}

void TextureEngine::blockCoefficients (const BlockContext&) {}

void TextureEngine::advanceSmoothers() noexcept
{
    std::array<float, kNumTextureControls> values;
    for (size_t c = 0; c < smoothers.size(); ++c)
        values[c] = smoothers[c].next();
    current.update (values, rate.sampleRate, false);
}

void TextureEngine::idleRun (int numSamples) noexcept
{
    // The derived controls are pure functions of the smoothed values, so the
    // last tick alone needs them.
    if (! smoothing || numSamples <= 0)
        return;
    std::array<LinearSmoother*, kNumTextureControls> all;
    for (size_t c = 0; c < smoothers.size(); ++c)
        all[c] = &smoothers[c];
    LinearSmoother::advanceTogether (all, numSamples - 1);
    advanceSmoothers();
}

Frame TextureEngine::process (Frame in) noexcept
{
    if (! runnable)
        return in;

    const TextureControls& c = current;

    // The stages never see a non-finite sample: one would stay in their
    // envelopes and feedback lines until the next preparation.
    const TexPair dry = TexPair::of (in.l, in.r);
    TexPair x = dry.bothFinite() ? dry : TexPair::of (finiteOrZero (in.l), finiteOrZero (in.r));

    // Once every fade has arrived at 1 it stays there.
    if (! fadesDone)
    {
        for (auto& f : fades)
            f = std::min (f + rate.fadeStep, 1.0f);
        fadesDone = std::all_of (fades.begin(), fades.end(), [] (float f) { return f == 1.0f; });
    }

    auto faded = [] (TexPair from, TexPair y, float f) noexcept { return from + f * (y - from); };

    // A stage whose run test fails leaves x as it is (x + f × 0).
    if (c[texDrop] > kPitchRunThreshold)
    {
        const Frame p = pitch.process ({ x.left(), x.right() }, c);
        x = faded (x, TexPair::of (p.l, p.r), fades[texStagePitch]);
    }

    x = faded (x, swell.run (x, c, rate), fades[texStageSwell]);

    if (c[texCharacterAmount] > kCrunchRunThreshold)
        x = faded (x, crunch.run (x, c, rate), fades[texStageCrunch]);

    x = faded (x, darkness.run (x, c, rate), fades[texStageDarkness]);

    if (c[texWarpAmount] > kWarpRunThreshold)
        x = faded (x, warp.run (x, c, rate), fades[texStageWarp]);

    x = faded (x, flanger.run (x, c, rate), fades[texStageFlanger]);

    x = bloom.run (x, c, rate);

    // The mix, limited: below the knee (the usual case) the limiter passes
    // both channels as they are.
    const TexPair mixed = c.wetGain * x + c.dryGain * dry;
    TexPair out = mixed;
    if (! mixed.bothBelow (0.7f))
        out = TexPair::of (textureSoftLimit (mixed.left()), textureSoftLimit (mixed.right()));

    // The limiter has already turned a non-finite channel into 0; a stage
    // whose state overflowed then starts again from silence.
    if (! x.bothFinite())
        clearSignalState();

    const TexPair magnitude = TexPair::abs (out);
    blockPeak = std::max (blockPeak, std::max (magnitude.left(), magnitude.right()));
    publishScope (out.left(), out.right());
    return { out.left(), out.right() };
}

void TextureEngine::processRun (float* left, float* right, int numSamples) noexcept
{
    int done = 0;
    while (done < numSamples)
    {
        // While a fade moves (just after preparation or a clearing), sample
        // by sample.
        if (! runnable || ! fadesDone)
        {
            runEngineSamples (*this, left + done, right + done, numSamples - done);
            return;
        }

        const int n = std::min (numSamples - done, kStretch);
        float* l = left + done;
        float* r = right + done;
        if (! smoothing)
        {
            const int finished = runStretch<false> (l, r, n);
            done += finished;
            continue;   // after a clearing the fades run again: sample by sample
        }

        // A ramp: every sample's controls are taken first, then the stages
        // run over the stretch, each sample on its own controls.
        for (int i = 0; i < n; ++i)
        {
            advanceSmoothers();
            rampControls[(size_t) i] = current;
        }
        const int finished = runStretch<true> (l, r, n);

        // After a clearing, the rest of the stretch sample by sample on the
        // controls already taken; `current` ends at the last of them.
        for (int i = finished; i < n; ++i)
        {
            current = rampControls[(size_t) i];
            const Frame x { l[i], r[i] };
            const Frame y = guardEngineOutput (process (x), x);
            l[i] = y.l;
            r[i] = y.r;
        }
        done += n;
    }
}

template <bool PerSample>
int TextureEngine::runStretch (float* left, float* right, int n) noexcept
{
    // Every fade is at 1: each stage runs over the stretch in turn, through
    // the same arithmetic per sample as process(). A stage's state depends
    // on its own input only, so running it over the stretch before the next
    // stage starts gives the same numbers, and its loop lets consecutive
    // samples overlap. The controls are the resting ones, or with
    // `PerSample` (a ramp) each sample's own.
    const TextureControls* cs = PerSample ? rampControls.data() : &current;
    auto at = [cs] (int i) noexcept -> const TextureControls& { return cs[PerSample ? i : 0]; };
    TexPair dry[kStretch], x[kStretch];

    for (int i = 0; i < n; ++i)
    {
        dry[i] = TexPair::of (left[i], right[i]);
        x[i] = dry[i].bothFinite() ? dry[i] : TexPair::of (finiteOrZero (left[i]), finiteOrZero (right[i]));
    }

    auto faded = [] (TexPair from, TexPair y, float f) noexcept { return from + f * (y - from); };

    // A stage whose run test fails for a sample leaves it as it is.
    if (PerSample || at (0)[texDrop] > kPitchRunThreshold)
        pitch.processStretch<PerSample> (x, n, cs, fades[texStagePitch]);

    if constexpr (PerSample)
    {
        const float f = fades[texStageSwell];
        for (int i = 0; i < n; ++i)
            x[i] = faded (x[i], swell.run (x[i], at (i), rate), f);
    }
    else
        swell.runStretch (x, n, *cs, rate, fades[texStageSwell]);

    if (PerSample || at (0)[texCharacterAmount] > kCrunchRunThreshold)
        crunch.runStretch<PerSample> (x, n, cs, rate, fades[texStageCrunch]);

    if constexpr (PerSample)
    {
        const float f = fades[texStageDarkness];
        for (int i = 0; i < n; ++i)
            x[i] = faded (x[i], darkness.run (x[i], at (i), rate), f);
    }
    else
        darkness.runStretch (x, n, *cs, rate, fades[texStageDarkness]);

    if constexpr (PerSample)
    {
        const float fw = fades[texStageWarp], ff = fades[texStageFlanger];
        for (int i = 0; i < n; ++i)
            if (at (i)[texWarpAmount] > kWarpRunThreshold)
                x[i] = faded (x[i], warp.run (x[i], at (i), rate), fw);
        for (int i = 0; i < n; ++i)
            x[i] = faded (x[i], flanger.run (x[i], at (i), rate), ff);
        for (int i = 0; i < n; ++i)
            x[i] = bloom.run (x[i], at (i), rate);
    }
    else
    {
        if (at (0)[texWarpAmount] > kWarpRunThreshold)
            warp.runStretch (x, n, *cs, rate, fades[texStageWarp]);
        flanger.runStretch (x, n, *cs, rate, fades[texStageFlanger]);
        bloom.runStretch (x, n, *cs, rate);
    }

    // The mix, the limiter, the clearing after an overflow and the output
    // guard, per sample as in process() and runEngineSamples.
    float peak = blockPeak;
    for (int i = 0; i < n; ++i)
    {
        const TexPair mixed = at (i).wetGain * x[i] + at (i).dryGain * dry[i];
        TexPair out = mixed;
        if (! mixed.bothBelow (0.7f))
            out = TexPair::of (textureSoftLimit (mixed.left()), textureSoftLimit (mixed.right()));

        const TexPair magnitude = TexPair::abs (out);
        peak = std::max (peak, std::max (magnitude.left(), magnitude.right()));

        const Frame in { left[i], right[i] };
        const Frame y = guardEngineOutput ({ out.left(), out.right() }, in);
        left[i] = y.l;
        right[i] = y.r;
        publishScope (out.left(), out.right());

        if (! x[i].bothFinite())
        {
            // The later samples of the stretch went through stages that
            // should have started again from silence here.
            clearSignalState();
            blockPeak = peak;
            return i + 1;
        }
    }
    blockPeak = peak;
    return n;
}

void TextureEngine::endBlock (const BlockContext&) {}
}
