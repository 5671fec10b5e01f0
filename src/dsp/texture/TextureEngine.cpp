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
    return { out.left(), out.right() };
}

void TextureEngine::endBlock (const BlockContext&) {}
}
