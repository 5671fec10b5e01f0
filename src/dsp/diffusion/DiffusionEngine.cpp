#include "dsp/diffusion/DiffusionEngine.h"
#include "dsp/diffusion/DiffusionMath.h"

#include <algorithm>
#include <cmath>

// The tone stage is taken into each sample loop that runs it.
#if defined(__GNUC__)
 #define LM_TONE_INLINE __attribute__ ((always_inline)) inline
#else
 #define LM_TONE_INLINE inline
#endif

namespace lm
{
using namespace diffusion;

DiffusionEngine::DiffusionEngine() = default;

void DiffusionEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    reverb.prepare (sampleRate);
    shatter.prepare();
    capture.prepare (sampleRate);
    colour.prepare (sampleRate);

    diffControls = DiffControls {};
    darkState = {};
    surgeEnv = 0.0f;
    lastDark = -1.0f;
    meters.fill (0.0f);

    settleSmoother (diffMixLevel, sampleRate, kMixRampSeconds, 0.0f);
    mixLevel = diffMixLevel.getCurrent();
    lastClampedMix = -1.0f;
    dryGain = 1.0f;
    wetGain = 0.0f;

    modeFadeLength = std::max (1, (int) std::lround (kModeFadeSeconds * sampleRate));
    modeFadeLeft = 0;
    runSincePrepare = false;

    fieldLevelCoef = 1.0f - poleCoefficient (kFieldLevelSeconds, sampleRate);
    surgeUp = poleCoefficient (0.004, sampleRate);
    surgeDown = poleCoefficient (0.11, sampleRate);

    // Published values, reset so the page never reads a torn value.
    for (auto& m : published.diffMeterLevels)
        m.exchange (0.0f);
    published.diffCaptureState.exchange (0);
    published.gritEnvelope.exchange (0.0f);
    published.diffCaptureProgress.exchange (0.0f);
    published.diffPlayPosition.exchange (0.0f);
    published.diffDropCounter.exchange (0);
    published.diffCaptureSeconds.exchange ((float) ((double) capture.fieldLength / std::max (sampleRate, 1.0)));
    published.diffCaptureOverview.store ({});
    overviewPending = false;

    prepared = true;
}

void DiffusionEngine::beginBlock (const BlockContext& ctx)
{
    const auto& p = ctx.p();

    diffMixLevel.setTarget (p.on (P::bypassDiffusion) ? 0.0f : p.fraction (P::diffMix));

    const int m = p.integer (P::diffMode);
    mode = (m == diffStorm || m == diffShatter) ? m : diffAmbient;
    freezeOn = p.on (P::diffFreeze);
    lengthIndex = p.integer (P::diffFreezeLen);

    sizeTarget = p.fraction (P::diffSize);
    decayTarget = p.fraction (P::diffDecay);
    dampTarget = p.fraction (P::diffDamp);
    shapeTarget = p.fraction (P::diffShape);
    driveTarget = p.fraction (P::diffDrive);
    surgeTarget = p.fraction (P::diffSurge);
    senseTarget = p.fraction (P::diffSense);
    darkTarget = p.fraction (P::diffDark);
    fieldMixTarget = p.fraction (P::diffFieldMix);
    rainTarget = p.fraction (P::diffRain);
    lofiTarget = p.fraction (P::diffLofi);
    chaos = clamp01 (p.fraction (P::diffHold));
    rate = clamp01 (p.fraction (P::diffRelease));

    const float pre = p.fraction (P::diffPreDelay);
    preDelayMs = pre * pre * 200.0f;
}

void DiffusionEngine::blockCoefficients (const BlockContext& ctx)
{
    // The ring holds 200 ms at any rate, so the knob's longest setting is met.
    int n = (int) std::min ((double) preDelayMs * sampleRate / 1000.0, 1.0e9);
    n = std::min (n, reverb.maxPreDelay());
    if (n < 2)
        n = 1;
    preDelayLength = n;
    preDelayOn = mode != diffShatter && preDelayMs > 0.5f;

    reverb.setBlockValues (sampleRate, preDelayLength, preDelayOn);
    shatter.setBlockValues (sampleRate, chaos, rate);
    storm.setBlockValues (sampleRate, rate, chaos);
    capture.setBlockValues (sampleRate, ctx.tempo, lengthIndex);
}

void DiffusionEngine::advanceControls() noexcept
{
    advanceReverbControls (diffControls);
    advanceToneControls();
}

inline void DiffusionEngine::advanceReverbControls (DiffControls& c) const noexcept
{
    constexpr float k = kControlCoefficient;
    c.size += (sizeTarget - c.size) * k;
    c.diffusion += (kConstantDiffusion - c.diffusion) * k;
    c.decay += (decayTarget - c.decay) * k;
    c.damp += (dampTarget - c.damp) * k;
    c.modDepth += (kConstantModDepth - c.modDepth) * k;
    c.shape += (shapeTarget - c.shape) * k;
}

inline void DiffusionEngine::advanceToneControls() noexcept
{
    auto& c = diffControls;
    constexpr float k = kControlCoefficient;
    c.drive += (driveTarget - c.drive) * k;
    c.surge += (surgeTarget - c.surge) * k;
    c.sense += (senseTarget - c.sense) * k;
    c.dark += (darkTarget - c.dark) * k;
    const float fieldTarget = capture.captureState == captureLooping ? 1.0f : 0.0f;
    c.fieldLevel += (fieldTarget - c.fieldLevel) * fieldLevelCoef;
    c.fieldMix += (fieldMixTarget - c.fieldMix) * k;
}

LM_TONE_INLINE Frame DiffusionEngine::applyTone (Frame wet, float inPeak) noexcept
{
    const auto& c = diffControls;

    // DARK.
    if (c.dark > 0.0002f)
    {
        if (c.dark != lastDark)
        {
            lastDark = c.dark;
            const double fc = 18000.0 * std::pow (0.062, (double) c.dark);
            darkCoef = (float) std::exp (-kTwoPi * fc / sampleRate);
        }
        darkState.l = (1.0f - darkCoef) * wet.l + darkCoef * darkState.l;
        darkState.r = (1.0f - darkCoef) * wet.r + darkCoef * darkState.r;
        wet.l = (1.0f - c.dark) * wet.l + c.dark * darkState.l;
        wet.r = (1.0f - c.dark) * wet.r + c.dark * darkState.r;
    }

    // DRIVE.
    float grit = 0.0f;
    if (c.drive > 0.0002f)
    {
        const float d = c.drive;
        const float a = 1.0f + 1.2f * d;
        const float k = 1.0f + 36.0f * d * d;
        wet.l = (1.0f - d) * wet.l + d * tanhFloat (k * wet.l) * a / k;
        wet.r = (1.0f - d) * wet.r + d * tanhFloat (k * wet.r) * a / k;
        grit = std::min (1.0f, (d + 0.6f) * std::max (std::abs (wet.l), std::abs (wet.r)));
    }

    const float peakPre = std::max (std::abs (wet.l), std::abs (wet.r));

    // SURGE.
    float gate = 0.0f, gain = 1.0f;
    if (c.surge > 0.0002f)
    {
        const float coef = inPeak > surgeEnv ? surgeUp : surgeDown;
        surgeEnv = surgeEnv * coef + (1.0f - coef) * inPeak;
        const float th = 0.0015f + 0.18f * (1.0f - c.sense);
        const float t = clamp01 ((surgeEnv - th) / (th + 0.00001f));
        gate = t * t * (3.0f - 2.0f * t) * c.surge;
        gain = 1.0f - c.surge + gate;
        wet.l *= gain;
        wet.r *= gain;
    }

    meters[0] = std::max (meters[0] * kMeterDecay, gate);
    meters[1] = std::max (meters[1] * kGritMeterDecay, grit * gain);
    meters[2] = std::max (meters[2] * kMeterDecay, peakPre);
    meters[3] = std::max (meters[3] * kMeterDecay, std::max (std::abs (wet.l), std::abs (wet.r)));
    return wet;
}

void DiffusionEngine::beginModeChange() noexcept
{
    // The grain stage starts afresh on entering SHATTER, unless it still
    // sounds from a change a moment ago; leaving SHATTER it keeps running
    // while it fades out (entering clears it again).
    const bool shatterSounds = diffLastMode == diffShatter || (modeFadeLeft > 0 && modeFadeFrom == diffShatter);
    if (! shatterSounds)
    {
        shatter.clearDcBlocker();
        if (mode == diffShatter)
            shatter.reset();
    }

    // Cross-fade the characters. Going back to the mode a fade comes from
    // turns that fade round; a third mode fades from whichever of the two
    // is heard more.
    if (! runSincePrepare)
    {
        // Nothing has sounded since preparation: nothing to fade from.
        modeFadeLeft = 0;
    }
    else if (modeFadeLeft > 0 && mode == modeFadeFrom)
    {
        modeFadeLeft = modeFadeLength - modeFadeLeft;
        modeFadeFrom = diffLastMode;
    }
    else
    {
        const bool fromHeardMore = modeFadeLeft > 0 && 2 * modeFadeLeft > modeFadeLength;
        modeFadeFrom = fromHeardMore ? modeFadeFrom : diffLastMode;
        modeFadeLeft = modeFadeLength;
    }
    diffLastMode = mode;
}

LM_DIFFUSION_HOT Frame DiffusionEngine::process (Frame x) noexcept
{
    if (! prepared || ! (sampleRate > 0.0))
        return x;

    // Run rule: with nothing to do every state stands still.
    if (! (freezeOn || mixLevel > 0.001f || diffControls.fieldLevel > kFieldAudible))
        return x;

    // A non-finite input sample counts as silence inside the engine, so it
    // cannot poison the filters, the lines or the captured field.
    const Frame in { finiteOrZero (x.l), finiteOrZero (x.r) };

    if (mode != diffLastMode)
        beginModeChange();

    runSincePrepare = true;

    // Weight of the current mode: 1, or rising across a mode change.
    const bool fading = modeFadeLeft > 0;
    float weight = 1.0f;
    if (fading)
    {
        weight = (float) (modeFadeLength - modeFadeLeft + 1) / (float) modeFadeLength;
        --modeFadeLeft;
    }
    const auto sounds = [&] (int m) { return mode == m || (fading && modeFadeFrom == m); };
    const auto blend = [weight] (Frame from, Frame to)
    {
        return Frame { from.l + (to.l - from.l) * weight, from.r + (to.r - from.r) * weight };
    };

    // What the reverb hears: the grain stage's output in SHATTER, else the input.
    const Frame grains = sounds (diffShatter) ? shatter.process (in) : in;
    const auto sourceOf = [&] (int m) { return m == diffShatter ? grains : in; };
    const Frame source = fading ? blend (sourceOf (modeFadeFrom), sourceOf (mode)) : sourceOf (mode);

    advanceControls();
    colour.moveLevels (rainTarget, lofiTarget);

    const Frame tank = reverb.process (source, diffControls);
    const Frame weather = sounds (diffStorm) ? storm.process (tank) : tank;
    const auto characterOf = [&] (int m)
    {
        if (m == diffStorm)
            return weather;
        if (m == diffShatter)
            return Frame { 0.7f * tank.l + 0.85f * shatter.shatterOut.l, 0.7f * tank.r + 0.85f * shatter.shatterOut.r };
        return tank;
    };
    Frame wet = fading ? blend (characterOf (modeFadeFrom), characterOf (mode)) : characterOf (mode);

    wet = applyTone (wet, std::max (std::abs (in.l), std::abs (in.r)));

    const Frame mixed { in.l * dryGain + wet.l * wetGain, in.r * dryGain + wet.r * wetGain };

    const Frame field = capture.process (mode == diffShatter ? mixed : wet, freezeOn, diffCaptureAbort,
                                         diffControls.fieldLevel, colour, published.diffDropCounter);
    const float g = diffControls.fieldLevel * diffControls.fieldMix;
    const Frame out { mixed.l + g * field.l, mixed.r + g * field.r };

    blockPeak = std::max (blockPeak, std::max (std::abs (out.l), std::abs (out.r))
                                         * std::max (diffControls.fieldLevel, mixLevel));
    return out;
}

LM_DIFFUSION_HOT void DiffusionEngine::processRun (float* left, float* right, int numSamples) noexcept
{
    // The passes below assume the engine runs at every sample of the stretch
    // (the run rule holds whatever the field does) in one character, with no
    // change of character pending or fading; otherwise sample by sample.
    const bool mixRuns = std::min (diffMixLevel.getCurrent(), diffMixLevel.getTarget()) > 0.002f;
    if (! prepared || ! (sampleRate > 0.0) || ! (freezeOn || mixRuns) || mode != diffLastMode || modeFadeLeft > 0)
    {
        runEngineSamples (*this, left, right, numSamples);
        return;
    }

    // In chunks, three passes: per sample the mix gains and the reverb's
    // controls, then the grain stage over the chunk; the reverb over the
    // chunk; per sample the character, tone, mix and field. Nothing in the
    // last pass feeds the first two, and each control keeps its own
    // per-sample steps.
    constexpr int chunk = 64;
    alignas (16) float sourceL[chunk], sourceR[chunk], dry[chunk], wetLevel[chunk], mixAt[chunk];
    alignas (16) float grainsL[chunk], grainsR[chunk];
    DiffControls reverbControls[chunk];
    runSincePrepare = runSincePrepare || numSamples > 0;

    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (chunk, numSamples - done);
        float* const l = left + done;
        float* const r = right + done;
        done += n;

        // The reverb's controls move in a local copy, so each sample's set
        // is stored from registers rather than read back from the stores
        // that just moved it.
        DiffControls moving = diffControls;
        for (int i = 0; i < n; ++i)
        {
            tick();
            dry[i] = dryGain;
            wetLevel[i] = wetGain;
            mixAt[i] = mixLevel;
            sourceL[i] = finiteOrZero (l[i]);
            sourceR[i] = finiteOrZero (r[i]);
            advanceReverbControls (moving);
            reverbControls[i] = moving;
        }
        diffControls = moving;
        if (mode == diffShatter)
        {
            shatter.processRun (sourceL, sourceR, n);
            std::copy (sourceL, sourceL + n, grainsL);
            std::copy (sourceR, sourceR + n, grainsR);
        }

        reverb.processRun (sourceL, sourceR, n, reverbControls);

        // The outputs as the peak takes them, and how much each is heard; the
        // peak follows them after the pass.
        alignas (16) float outL[chunk], outR[chunk], heard[chunk];
        for (int i = 0; i < n; ++i)
        {
            const Frame x { l[i], r[i] };
            const Frame in { finiteOrZero (x.l), finiteOrZero (x.r) };
            advanceToneControls();
            colour.moveLevels (rainTarget, lofiTarget);

            const Frame tank { sourceL[i], sourceR[i] };
            Frame wet = tank;
            if (mode == diffStorm)
                wet = storm.process (tank);
            else if (mode == diffShatter)
                wet = { 0.7f * tank.l + 0.85f * grainsL[i], 0.7f * tank.r + 0.85f * grainsR[i] };

            wet = applyTone (wet, std::max (std::abs (in.l), std::abs (in.r)));
            const Frame mixed { in.l * dry[i] + wet.l * wetLevel[i], in.r * dry[i] + wet.r * wetLevel[i] };
            const Frame field = capture.processOrSilence (mode == diffShatter ? mixed : wet, freezeOn, diffCaptureAbort,
                                                          diffControls.fieldLevel, colour, published.diffDropCounter);
            const float g = diffControls.fieldLevel * diffControls.fieldMix;
            const Frame out { mixed.l + g * field.l, mixed.r + g * field.r };
            outL[i] = out.l;
            outR[i] = out.r;
            heard[i] = std::max (diffControls.fieldLevel, mixAt[i]);
            const Frame y = guardEngineOutput (out, x);
            l[i] = y.l;
            r[i] = y.r;
        }
        float peak = blockPeak;
        for (int i = 0; i < n; ++i)
            peak = std::max (peak, std::max (std::abs (outL[i]), std::abs (outR[i])) * heard[i]);
        blockPeak = peak;
    }
}

void DiffusionEngine::endBlock (const BlockContext&)
{
    if (! prepared)
        return;

    for (size_t i = 0; i < meters.size(); ++i)
        published.diffMeterLevels[i].store (meters[i], std::memory_order_relaxed);
    published.gritEnvelope.store (surgeEnv, std::memory_order_relaxed);

    const auto pub = capture.publish();
    published.diffCaptureState.store (pub.state, std::memory_order_relaxed);
    published.diffCaptureSeconds.store (pub.seconds, std::memory_order_relaxed);
    published.diffCaptureProgress.store (pub.progress, std::memory_order_relaxed);
    published.diffPlayPosition.store (pub.playPosition, std::memory_order_relaxed);
    // The audio thread never waits for the page: when the table is being
    // written elsewhere the new overview goes out with a later block.
    overviewPending = overviewPending || pub.overviewChanged;
    if (overviewPending && published.diffCaptureOverview.tryStore (capture.overview()))
        overviewPending = false;
}
}
