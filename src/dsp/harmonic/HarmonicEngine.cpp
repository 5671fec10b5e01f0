/*
 * Feeds the input and an optional texture sample into a bank of tuned lines, then colours the
 * result and mixes it with the dry signal. beginBlock sets targets, tuning and vowel motion for
 * the samples that follow, and endBlock publishes the note levels. process handles one sample,
 * while processRun cuts a buffer into stretches and passes each through the same stages in the
 * same order. Both paths share the smoothers and the stage states, so each sample must go through
 * exactly one of them. The note mask and tuning key are shared with other threads, so a rebuild
 * that can't get a whole mask is put off to a later block.
 */
#include "dsp/harmonic/HarmonicEngine.h"
#include "dsp/common/DspMath.h"
#include "dsp/harmonic/HarmonicTables.h"

#include <algorithm>
#include <cmath>

namespace lm
{
namespace
{
    constexpr double kSmootherRamp = 0.03;

}

HarmonicEngine::HarmonicEngine (SharedTable<bool, kNumPitchClasses>& harmNoteMaskRef, const TextureSampleSet& samples)
    : harmNoteMask (harmNoteMaskRef), textures (samples), texture (samples)
{
    maskInUse = harmNoteMask.load();
}

// Flushes the bank's levels first so that they take part in this decay. Each call keeps 92
// percent, and the floor ends the tail: a level of 1 reaches exactly 0 on the 83rd call unless it
// is raised again.
void HarmonicEngine::decayNoteLevels() noexcept
{
    bank.flushNoteLevels (published.harmNoteLevels);
    for (auto& level : published.harmNoteLevels)
    {
        const float v = level.load (std::memory_order_relaxed) * 0.92f;
        level.store (v < 0.001f ? 0.0f : v, std::memory_order_relaxed);
    }
}

void HarmonicEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    bank.reset();
    // These three values match no real tuning, so the next block that reads a whole mask retunes
    // the lines after the reset. The mask's own key and scale stay, which keeps a mask that was
    // already built.
    harmTuningKey.store (-1, std::memory_order_relaxed);
    harmTuningScale = -1;
    harmTuningRate = 0.0;

    texture.reset();
    published.harmTextureLevel.store (0.0f, std::memory_order_relaxed);

    settleSmoother (density, sampleRate, kSmootherRamp, 0.5f);
    settleSmoother (movement, sampleRate, kSmootherRamp, 0.4f);
    settleSmoother (texVolume, sampleRate, kSmootherRamp, 1.0f);
    settleSmoother (distance, sampleRate, kSmootherRamp, 1.0f);
    settleSmoother (decay, sampleRate, kSmootherRamp, 0.5f);
    settleSmoother (shimmer, sampleRate, kSmootherRamp, 0.0f);
    settleSmoother (glide, sampleRate, kSmootherRamp, 0.0f);
}

void HarmonicEngine::beginBlock (const BlockContext& ctx)
{
    const auto& p = ctx.p();
    const double sr = ctx.sampleRate;

    // Bypass only stops the audio path. Targets, tuning and vowel motion below are still updated
    // each block.
    bypassed = p.on (P::bypassHarmonic);
    const int key = std::clamp (p.integer (P::harmKey), 0, kNumHarmKeys - 1);
    const int scale = p.integer (P::harmScale);
    // An unknown scale falls back to row 0, whereas an out-of-range key is clamped to the nearest
    // end.
    const int scaleRow = scale >= 0 && scale < kNumHarmScales ? scale : 0;
    mix = p.fraction (P::harmMix);
    amount = p.fraction (P::harmAmount);

    density.setTarget (p.fraction (P::harmDensity));
    movement.setTarget (p.fraction (P::harmMovement));
    texVolume.setTarget (p.fraction (P::harmTexVolume) * 0.7f);
    distance.setTarget (p.fraction (P::harmTexTone));
    decay.setTarget (p.fraction (P::harmDecay));
    shimmer.setTarget (p.fraction (P::harmShimmer));
    glide.setTarget (p.fraction (P::harmTone));

    texture.beginBlock (p.integer (P::harmTexture), sr);

    bank.setBlockRate (sr);
    updateMaskAndTuning (key, scaleRow, sr, ctx.numSamples);

    bank.setInputGain (0.12f + 0.08f * amount);
    // Has to follow texture.beginBlock, which receives this block's selection. With a loaded
    // sample selected, the input drives the lines at 0.25 instead of 0.8.
    inputWeight = texture.loadedSampleSelected() ? 0.25f : 0.8f;
    stages.setBlock (mix, sr);

    advanceMotion (p, ctx.numSamples, sr);
}

void HarmonicEngine::updateMaskAndTuning (int key, int scaleRow, double sr, int) noexcept
{
    // The mask is read whole, or not at all: while the page is writing it the
    // last whole copy stays, and anything that needs the mask waits a block.
    const bool maskCurrent = harmNoteMask.tryLoadConsistent (maskInUse);

    if (harmMaskKey.load (std::memory_order_relaxed) != key || harmMaskScale.load (std::memory_order_relaxed) != scaleRow)
    {
        if (! maskCurrent)
            return;   // rebuilt at a later block, after the page's write

        // The page may be writing the mask at this moment: then try again next block.
        const auto rebuilt = buildHarmNoteMask (key, scaleRow);
        // On failure the stored key and scale stay as they were, so the mismatch is found again
        // and the rebuild retried next block.
        if (! harmNoteMask.tryStore (rebuilt))
            return;
        // Key and scale are stored only after the mask itself, and the local copy is replaced too,
        // so the retune below uses the new notes.
        maskInUse = rebuilt;
        harmMaskKey.store (key, std::memory_order_relaxed);
        harmMaskScale.store (scaleRow, std::memory_order_relaxed);
    }

    int tuningKey = harmTuningKey.load (std::memory_order_acquire);
    const bool retune = tuningKey != key || harmTuningScale != scaleRow || (float) harmTuningRate != (float) sr;
    // Without a whole mask the tuning fields are left unchanged, so the retune remains due.
    if (! retune || ! maskCurrent)
        return;

    // Flushes before the lines change, while the levels still belong to the old tuning.
    bank.flushNoteLevels (published.harmNoteLevels);
    bank.retune (key, scaleRow, maskInUse, sr);
    harmTuningScale = scaleRow;
    harmTuningRate = sr;

    // A -1 stored while the lines were rebuilt stays for the next block.
    harmTuningKey.compare_exchange_strong (tuningKey, key, std::memory_order_acq_rel);
}

void HarmonicEngine::advanceMotion (const ParamSnapshot& p, int numSamples, double sr) noexcept
{
    VowelMotion::Settings s;
    s.shape = p.integer (P::harmVowelMotion);
    s.rate = p.fraction (P::harmVowelMotionRate);
    s.width = p.fraction (P::harmVowelMotionWidth);
    s.height = p.fraction (P::harmVowelMotionHeight);
    s.angleDegrees = p[P::harmVowelMotionAngle];
    s.spin = p.fraction (P::harmVowelMotionSpin);
    s.padX = p.fraction (P::harmVowelPos);
    s.padY = p.fraction (P::harmVowelDepth);

    const bool restart = vowelMotionRestart.exchange (false, std::memory_order_acq_rel);
    // The same point is published and sent to the filter, so the page shows the position that is
    // heard.
    const auto point = motion.advance (s, numSamples, sr, restart);

    published.vowelMotionPos[0].store (point.x, std::memory_order_relaxed);
    published.vowelMotionPos[1].store (point.y, std::memory_order_relaxed);
    published.vowelMotionRotation.store (point.rotation, std::memory_order_relaxed);
    published.vowelMotionPhase.store (point.phase, std::memory_order_relaxed);

    vowel.setBlockTargets (point.x, point.y, p.fraction (P::harmVowelMix), sr);
}

void HarmonicEngine::blockCoefficients (const BlockContext&) {}

Frame HarmonicEngine::process (Frame in) noexcept
{
    if (bypassed)
        return in;

    // A non-finite input sample would stay in the feedback states for good:
    // it passes by without touching them.
    if (! std::isfinite (in.l) || ! std::isfinite (in.r))
        return in;

    // Smoothers advance before the early returns below, so ramps go on while the mix is at zero.
    // Bypassed and non-finite samples do not advance them.
    const float dens = clamp01 (density.next());
    const float mov = clamp01 (movement.next());
    const float vol = clamp01 (texVolume.next());
    const float dist = clamp01 (distance.next());
    const float dec = clamp01 (decay.next());
    const float shim = clamp01 (shimmer.next());
    const float gl = clamp01 (glide.next());

    const bool textureOn = texture.isSelected();
    if (mix < 0.001f && ! textureOn)
        return in;

    Frame tex {};
    if (textureOn)
    {
        tex = texture.process (vol, dist);
        published.harmTextureLevel.store (texture.meanSquare(), std::memory_order_relaxed);
    }

    // Unprocessed texture fades out as the mix rises: 0.55 at mix 0, 0.275 at 0.5 and none at 1.
    const float direct = (1.0f - mix) * 0.55f;

    // With no lines, or with both mix and density near zero, the bank and the later stages are
    // skipped and their states stand still.
    if (bank.lineCount() == 0 || (mix <= 0.001f && dens <= 0.001f))
        return { in.l + tex.l * direct, in.r + tex.r * direct };

    const float w = amount * inputWeight;
    // Only the input is scaled by w; the texture drives the lines at its own level. With amount
    // 0.5 and weight 0.8, the input enters at 0.4.
    const Frame drive { w * in.l + tex.l, w * in.r + tex.r };

    Frame y = bank.process (drive, dec, gl, shim);
    y = vowel.process (y);
    y = stages.colour (y, mov, dens, dist);

    Frame out = stages.mixAndLimit (in, y, blockPeak);
    // Added after the limiter, so the direct texture is not held down by it.
    out.l += tex.l * direct;
    out.r += tex.r * direct;
    return out;
}

void HarmonicEngine::processRun (float* left, float* right, int numSamples) noexcept
{
    // The stretch path needs the lines sounding and the wet path in use; the
    // rest (bypass, the mix at 0, no lines) is the plain per-sample path.
    if (bypassed || ! (mix > 0.001f) || bank.lineCount() == 0)
    {
        runEngineSamples (*this, left, right, numSamples);
        return;
    }

    int done = 0;
    while (done < numSamples)
    {
        // The limit is asked for again on each pass. It has to lie between 1 and kMaxRun: zero
        // would stop the loop from advancing, and more would overrun the buffers in runStretch.
        const int m = std::min (numSamples - done, bank.runLimit());
        float* l = left + done;
        float* r = right + done;

        // A non-finite input sample passes by untouched (see process()): such a
        // sub-stretch goes sample by sample.
        bool finite = true;
        for (int t = 0; t < m; ++t)
            finite = finite && std::isfinite (l[t]) && std::isfinite (r[t]);

        if (finite)
            runStretch (l, r, m);
        else
            runEngineSamples (*this, l, r, m);
        done += m;
    }
}

// Runs each stage over the whole stretch before the next one starts. This matches sample-by-sample
// order because no stage here feeds an earlier one. The caller has already ruled out bypass, a mix
// near zero, an empty bank and non-finite input, so none of these is tested again.
void HarmonicEngine::runStretch (float* left, float* right, int m) noexcept
{
    constexpr int kMax = ResonatorBank::kMaxRun;
    static_assert (kMax <= OutputStages::kMaxRun && kMax <= VowelFilter::kMaxRun && kMax <= TextureLayer::kMaxRun, "the stages take the bank's stretches");
    alignas (16) float dens[kMax], mov[kMax], dist[kMax], dec[kMax], shim[kMax], gl[kMax];
    alignas (16) float driveL[kMax], driveR[kMax], texL[kMax], texR[kMax], wetL[kMax], wetR[kMax];

    alignas (16) float vol[kMax];
    // Takes one step of every smoother per sample, as process() does, so switching between the two
    // paths leaves the ramps unbroken.
    for (int t = 0; t < m; ++t)
    {
        dens[t] = clamp01 (density.next());
        mov[t] = clamp01 (movement.next());
        vol[t] = clamp01 (texVolume.next());
        dist[t] = clamp01 (distance.next());
        dec[t] = clamp01 (decay.next());
        shim[t] = clamp01 (shimmer.next());
        gl[t] = clamp01 (glide.next());
    }

    if (texture.isSelected())
    {
        texture.processRun (vol, dist, texL, texR, m);
        published.harmTextureLevel.store (texture.meanSquare(), std::memory_order_relaxed);
    }
    else
    {
        // The drive and output sums below read these buffers in either case, so they must hold
        // silence when no texture is selected.
        std::fill_n (texL, m, 0.0f);
        std::fill_n (texR, m, 0.0f);
    }

    const float w = amount * inputWeight;
    for (int t = 0; t < m; ++t)
    {
        driveL[t] = w * left[t] + texL[t];
        driveR[t] = w * right[t] + texR[t];
    }

    bank.processRun (driveL, driveR, dec, gl, shim, wetL, wetR, m);

    vowel.processRun (wetL, wetR, m);
    stages.colourRun (wetL, wetR, mov, dens, dist, m);
    // Leaves its result in the wet buffers. The left and right buffers must still hold the dry
    // input here, since the guard below needs it too.
    stages.mixAndLimitRun (left, right, wetL, wetR, m, blockPeak);

    const float direct = (1.0f - mix) * 0.55f;
    for (int t = 0; t < m; ++t)
    {
        // The input is copied before its slot is overwritten, because the guard takes both the
        // finished sample and the dry one.
        const Frame in { left[t], right[t] };
        const Frame out = guardEngineOutput ({ wetL[t] + texL[t] * direct, wetR[t] + texR[t] * direct }, in);
        left[t] = out.l;
        right[t] = out.r;
    }
}

void HarmonicEngine::endBlock (const BlockContext&)
{
    bank.flushNoteLevels (published.harmNoteLevels);
}
}
