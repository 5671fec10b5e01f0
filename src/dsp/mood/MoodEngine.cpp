/*
 * Turns knob values into smoothed and derived controls, then runs the input through a source
 * (grain looper or step voice), a soft clip, a tail and a dry/wet mix. beginBlock sets the targets
 * and raises dirty flags; blockCoefficients must follow, since it uses values stored there and
 * decides whether the block needs ticks at all. After that, samples go through tick and process
 * one by one, or through processRun, which handles whole stretches stage by stage. Both routes
 * share the input history, the tail state and the derived controls, so each sample's controls must
 * be in place before its stages run.
 */
#include "dsp/mood/MoodEngine.h"
#include "dsp/common/DspMath.h"

#include "dsp/delay/NoteDivisions.h"
#include "dsp/mood/MoodMath.h"

#include <algorithm>
#include <cmath>

namespace lm
{
namespace
{

    int historyFramesFor (double rate) noexcept
    {
        // A negative rate counts as zero, so the result never drops below kMinHistoryFrames.
        return std::max (mood::kMinHistoryFrames, toInt (mood::kHistorySeconds * std::max (rate, 0.0)));
    }
}

// The buffers are allocated before the derived controls are worked out, because
// updateLengthControls asks the grain looper for its longest grain and its reach.
MoodEngine::MoodEngine (std::atomic<int>& chopUserSeedRef, const SharedTable<int, kNumChopSteps>& chopSweepsRef,
                        const SharedTable<int, kNumChopSteps>& chopGrainsRef)
    : chopUserSeed (chopUserSeedRef), chopSweeps (chopSweepsRef), chopGrains (chopGrainsRef)
{
    grainModes.fill (grainAuto);
    patternInputs.grainModes = grainModes;
    clockSmoother.setCurrentAndTarget (mood::kStartClock);
    modifySmoother.setCurrentAndTarget (mood::kStartModify);
    lengthSmoother.setCurrentAndTarget (mood::kStartLength);
    mixSmoother.setCurrentAndTarget (mood::kStartMix);
    timeSmoother.setCurrentAndTarget (mood::kStartTailTime);
    amountSmoother.setCurrentAndTarget (mood::kStartTailAmount);
    toneSmoother.setCurrentAndTarget (mood::kStartTone);
    // Index 12 is the untransposed ratio 1; index 0 gives 0.5 (an octave down) and index 24 gives
    // 2 (an octave up).
    for (int k = -12; k <= 12; ++k)
        semitoneRatios[(size_t) (k + 12)] = std::pow (2.0f, (float) k / 12.0f);
    allocateForRate (sampleRate);
    resetLooper();
    updateClockControls (mood::kStartClock);
    updatePitchControls (mood::kStartModify);
    updateLengthControls (mood::kStartLength);
    updateToneControls (mood::kStartTone);
    updateMoodTailControls (tailCtl, mood::kStartTailTime, mood::kStartTailAmount, sampleRate, delaySync, msPerBeat);
}

// The loop buffer gets as many frames as the history, so a bar clamped to the history size also
// fits the capture. The history is reallocated only when its size changes; its old content is
// cleared by resetLooper, not here.
void MoodEngine::allocateForRate (double rate)
{
    const int frames = historyFramesFor (rate);
    if (frames != history.size())
        history.allocate (frames);
    published.moodLoopBuffer.allocate (frames);
    grains.prepare (rate, frames);
    tails.prepare (rate);
}

// Drops everything heard so far but leaves the smoothers and derived controls alone; prepare
// resets those itself.
void MoodEngine::resetLooper() noexcept
{
    history.clear();
    grains.reset();
    tails.reset();
    clock.prepare();
    published.moodLoopBuffer.abandon();
    published.moodLoopLength.store (0, std::memory_order_relaxed);
    toneState = {};
    holdValue = {};
    holdCounter = 0.0;
}

void MoodEngine::prepare (double newSampleRate)
{
    // Stored first, because the updates that follow turn milliseconds and hertz into samples with
    // this member.
    sampleRate = newSampleRate;
    allocateForRate (newSampleRate);
    resetLooper();

    settleSmoother (clockSmoother, sampleRate, mood::kSmootherRampSeconds, mood::kStartClock);
    settleSmoother (modifySmoother, sampleRate, mood::kSmootherRampSeconds, mood::kStartModify);
    settleSmoother (lengthSmoother, sampleRate, mood::kSmootherRampSeconds, mood::kStartLength);
    settleSmoother (mixSmoother, sampleRate, mood::kSmootherRampSeconds, mood::kStartMix);
    settleSmoother (timeSmoother, sampleRate, mood::kSmootherRampSeconds, mood::kStartTailTime);
    settleSmoother (amountSmoother, sampleRate, mood::kSmootherRampSeconds, mood::kStartTailAmount);
    settleSmoother (toneSmoother, sampleRate, mood::kSmootherRampSeconds, mood::kStartTone);
    mixValue = mood::kStartMix;
    clockValue = mood::kStartClock;
    toneValue = mood::kStartTone;
    // A new rate changes the derived controls even when the smoothed values stay the same. Without
    // the flags, tickControls would find its inputs equal to the used values and keep sample
    // counts from the old rate.
    clockDirty = modifyDirty = lengthDirty = tailsDirty = toneDirty = true;
    controlsAtRest = false;
    tailCtl.invalidate();

    published.samplesPerBar.store (std::max (ChopClock::barSamples (sampleRate, 120.0), mood::kShortestPublishedBar),
                         std::memory_order_relaxed);
    // A bar at 120 BPM stands in until beginBlock brings the real tempo. The clamp is defined only
    // while kShortestChopBar does not exceed the history size.
    chopBar = std::clamp (ChopClock::barSamples (sampleRate, 120.0), mood::kShortestChopBar, history.size());
}

void MoodEngine::beginBlock (const BlockContext& ctx)
{
    const auto& p = ctx.p();
    const bool bypassed = p.on (P::bypassMood);
    controlsAtRest = false;   // set again by blockCoefficients when nothing moves
    chopMode = p[P::moodMode] > 0.5f;

    // Bypass is a mix target of zero, so the engine fades out along the smoother and comes to a
    // stop in process once the floor is reached.
    const float mix = bypassed ? 0.0f : (chopMode ? p.fraction (P::chopMix) : p.fraction (P::moodMix));
    clockSmoother.setTarget (p.fraction (P::moodClock));
    modifySmoother.setTarget (p.fraction (P::moodModify));
    lengthSmoother.setTarget (p.fraction (P::moodLength));
    mixSmoother.setTarget (mix);
    timeSmoother.setTarget (p.fraction (chopMode ? P::chopTailTime : P::moodTailTime));
    amountSmoother.setTarget (p.fraction (chopMode ? P::chopTailAmount : P::moodTailAmount));
    toneSmoother.setTarget (p.fraction (P::moodTone));

    // Values that step at the block.
    const bool newGrainSync = p.on (P::moodClockSync);
    const bool newDelaySync = p.on (P::moodDelaySync);
    // Tempos below 20, zero included, fall back to 500 ms per beat, the value for 120 BPM; a tempo
    // of exactly 20 still gives 3000 ms.
    const double newMsPerBeat = ctx.tempo < 20.0 ? 500.0 : 60000.0 / ctx.tempo;
    // Sync and tempo change the grain interval while the clock knob stands still, so comparing
    // smoothed values would miss them. The tail flag below covers the same case for the delay.
    if (newGrainSync != grainSync || newMsPerBeat != msPerBeat)
        clockDirty = true;
    if (newDelaySync != delaySync || newMsPerBeat != msPerBeat)
        tailsDirty = true;
    grainSync = newGrainSync;
    delaySync = newDelaySync;
    msPerBeat = newMsPerBeat;

    grainCtl.shape = std::clamp (p.fraction (P::moodShape), 0.06f, 0.94f);
    grainCtl.spread = std::clamp (p.fraction (P::moodSpread), 0.0f, 1.0f);
    // The knob is the share of forward grains: a direction of 0.25 gives a reverse probability of
    // 0.75.
    grainCtl.reverseProbability = 1.0f - std::clamp (p.fraction (P::moodDirection), 0.0f, 1.0f);

    const auto wetMode = moodWetModeFor (p.integer (chopMode ? P::chopWetMode : P::moodWetMode));
    if (wetMode != tailCtl.mode)
    {
        tailCtl.mode = wetMode;
        tailCtl.invalidate();
        tailsDirty = true;
    }
    damp = std::clamp (p.fraction (chopMode ? P::chopDamp : P::moodDamp), 0.0f, 1.0f);
    // The middle of the knob, 50, is a width of 1, and 100 reaches the limit of 2.
    tailCtl.width = std::clamp (p[chopMode ? P::chopWidth : P::moodWidth] / 50.0f, 0.0f, 2.0f);

    // CHOP: bar lengths every block, the clock and the pattern while it runs.
    const int bar = ChopClock::barSamples (sampleRate, ctx.tempo);
    published.samplesPerBar.store (std::max (bar, mood::kShortestPublishedBar), std::memory_order_relaxed);
    // Unlike the published length, this one is also capped by the history. At slow tempos the page
    // can therefore show a longer bar than the one captured.
    chopBar = std::clamp (bar, mood::kShortestChopBar, history.size());

    // Leaving CHOP drops the captured loop at once, and the early return leaves the pattern and
    // its inputs as they were. They are compared again on the next CHOP block.
    if (bypassed || ! chopMode)
    {
        clock.stop();
        published.moodLoopBuffer.abandon();
        published.moodLoopLength.store (0, std::memory_order_relaxed);
        return;
    }

    clock.beginBlock (ctx.tempo, sampleRate, ctx.playing,
                      ctx.hasPosition ? std::optional<double> (ctx.position) : std::nullopt);

    chopGrains.tryLoadConsistent (grainModes);
    ChopPatternInputs in;
    in.userSeed = chopUserSeed.load (std::memory_order_relaxed);
    in.grid = p.integer (P::chopGrid);
    in.shuffle = p[P::chopShuffle];
    in.flip = p[P::chopFlip];
    in.repeat = p[P::chopRepeat];
    in.density = p[P::chopDensity];
    in.size = p[P::chopSize];
    in.grain = p[P::chopGrain];
    in.grainModes = grainModes;
    // The pattern is a pure function of these inputs: rebuild it only when one moved.
    if (! patternValid || in != patternInputs)
    {
        pattern = buildChopPattern (in);
        patternInputs = in;
        // The flag forces a build on the first CHOP block, even if its inputs happen to equal the
        // defaults in patternInputs.
        patternValid = true;
    }
    // These weights and the depth are read only when chopSample latches a step, so a knob moved in
    // mid-step is heard from the next step on.
    effects = chopEffectWeights (p[P::chopTexture], p[P::chopSpray], p[P::chopBlend]);
    chopDepth = p.fraction (P::chopDepth);
}

void MoodEngine::blockCoefficients (const BlockContext& ctx)
{
    // Set every block outside the dirty flags. It has to precede any tick, since processRamp
    // copies the whole of tailCtl for each sample.
    tailCtl.dampCoefficient = moodTailDampCoefficient (damp, sampleRate);
    voice.setBlock (sampleRate, ctx.p()[P::chopGate]);

    // With no smoother moving, every tick of the block would give the same
    // values: work them out here once and let the ticks do nothing.
    controlsAtRest = false;
    if (! (clockSmoother.isSmoothing() || modifySmoother.isSmoothing() || lengthSmoother.isSmoothing()
           || mixSmoother.isSmoothing() || timeSmoother.isSmoothing() || amountSmoother.isSmoothing()
           || toneSmoother.isSmoothing()))
    {
        // This tick still matters with every smoother at rest, because a dirty flag may be waiting
        // from beginBlock. The rest flag goes up only afterwards, once the derived controls are
        // current.
        tickControls();
        controlsAtRest = true;
    }
}

// Takes the clock knob as 0..1 and sets both the grain interval and the decimation period, so it
// must run again when either sync or tempo changes.
void MoodEngine::updateClockControls (float c) noexcept
{
    double intervalMs;
    if (grainSync)
    {
        // The knob picks one of the note divisions by rounding: 0.5 gives 6.5, which rounds to
        // index 7. The upper clamp keeps the index inside the table.
        const int index = std::clamp ((int) std::round (13.0f * c), 0, kNumNoteDivisions - 1);
        intervalMs = std::clamp ((double) noteDivisionBeats (index) * msPerBeat, 1.0, 2000.0);
    }
    else
    {
        // An exponential sweep: 2000 ms at 0, 200 ms at 0.5 and 20 ms at 1. At 48 kHz the last is
        // about 960 samples.
        intervalMs = (double) (2000.0f * std::pow (0.01f, c));
    }
    grainCtl.intervalSamples = std::max (1, toInt (intervalMs * 0.001 * sampleRate));

    // Rounding in the log domain makes the period a power of two from 32 down to 1. At c = 0.5,
    // steps is 16.5, its log2 is about 4.04, and the period becomes 16.
    const float steps = 1.0f + 31.0f * (1.0f - c);
    decimation = (int) std::pow (2.0f, std::round (std::log2 (steps)));
}

void MoodEngine::updatePitchControls (float m) noexcept
{
    const float d = 2.0f * m - 1.0f;
    // The pitch snaps to semitones while the depth below stays continuous. With m = 0.75, d is
    // 0.5, the index is 18 and the ratio 2^(6/12), about 1.41; with m = 0.51 the ratio is still 1
    // but the depth is already 0.02.
    grainCtl.ratio = semitoneRatios[(size_t) std::clamp ((int) std::round (12.0f * d) + 12, 0, 24)];
    grainCtl.depth = std::abs (d);
    grainCtl.lfoIncrement = sampleRate > 0.0 ? ((double) grainCtl.depth * 0.5 + 0.05) / sampleRate : 0.0;
}

void MoodEngine::updateLengthControls (float L) noexcept
{
    // Exponential from 5 ms at 0 to 800 ms at 1; the middle gives about 63 ms, or roughly 3036
    // samples at 48 kHz. The upper limit is itself raised to kShortestGrain, so the clamp's bounds
    // cannot cross.
    const double lengthMs = (double) (5.0f * std::pow (160.0f, L));
    grainCtl.grainLength = std::clamp (toInt (lengthMs * 0.001 * sampleRate), mood::kShortestGrain,
                                       std::max (mood::kShortestGrain, grains.longestGrain()));
    // Longer grains get a lower top speed, so that length times rate stays within the looper's
    // reach. It uses the clamped length and so must come after it.
    grainCtl.maxRate = grains.reach() / (float) grainCtl.grainLength;
}

void MoodEngine::updateToneControls (float t) noexcept
{
    // One-pole low-pass coefficient, 1 − exp(−2πf/rate), with a squared knob curve from 400 Hz to
    // 20 kHz. At t = 0.5 the cutoff is 5300 Hz, which gives about 0.5 at 48 kHz. Without a
    // positive rate the coefficient is 1, which passes the input unchanged.
    toneCoefficient = sampleRate > 0.0
                          ? (float) (1.0 - std::exp (-kTwoPi * (double) (400.0f + 19600.0f * t * t) / sampleRate))
                          : 1.0f;
}

// Advances all seven smoothers by exactly one sample, whether or not their values are needed, so
// they stay in step with the audio. Calling it twice for a sample would make the ramps run fast.
void MoodEngine::tickControls() noexcept
{
    clockValue = clockSmoother.next();
    const float m = modifySmoother.next();
    const float L = lengthSmoother.next();
    mixValue = mixSmoother.next();
    const float T = timeSmoother.next();
    const float A = amountSmoother.next();
    toneValue = toneSmoother.next();

    // The derived controls are pure functions of these values (and of a few
    // per-block ones, which raise the dirty flags): work out only what moved.
    if (clockValue != used.clock || clockDirty)
    {
        updateClockControls (clockValue);
        used.clock = clockValue;
        clockDirty = false;
    }
    if (m != used.modify || modifyDirty)
    {
        updatePitchControls (m);
        used.modify = m;
        modifyDirty = false;
    }
    if (L != used.length || lengthDirty)
    {
        updateLengthControls (L);
        used.length = L;
        lengthDirty = false;
    }
    // Time and amount share one update function, so a move of either recomputes the tail controls.
    if (T != used.time || A != used.amount || tailsDirty)
    {
        updateMoodTailControls (tailCtl, T, A, sampleRate, delaySync, msPerBeat);
        used.time = T;
        used.amount = A;
        tailsDirty = false;
    }
    if (toneValue != used.tone || toneDirty)
    {
        updateToneControls (toneValue);
        used.tone = toneValue;
        toneDirty = false;
    }
}

void MoodEngine::idleRun (int numSamples) noexcept
{
    // The derived controls are pure functions of the smoothed values (and of
    // the block's values), so the last tick alone needs to work them out.
    if (controlsAtRest || numSamples <= 0)
        return;
    LinearSmoother::advanceTogether (std::array<LinearSmoother*, 7> { &clockSmoother, &modifySmoother, &lengthSmoother,
                                                                      &mixSmoother, &timeSmoother, &amountSmoother,
                                                                      &toneSmoother },
                                     numSamples - 1);
    // Supplies the last of the numSamples steps: for 64 samples the smoothers advance 63 together
    // and once here. The early return also keeps a negative count away from advanceTogether.
    tickControls();
}

// Expects the caller to have run advanceCopy and then written x to the history, in that order.
// Reads none of the smoothed controls, so it gives the same result whether they move or rest.
Frame MoodEngine::chopSample (Frame x) noexcept
{
    if (clock.advance())
    {
        published.moodLoopBuffer.capture (history, chopBar);
        clock.captured = true;
        // The captured length is kept with the clock because chopBar may change with the tempo in
        // a later block, while this loop keeps its length until the next capture.
        clock.captureLength = published.moodLoopBuffer.captureLength();
        published.moodLoopLength.store (clock.captureLength, std::memory_order_relaxed);
    }

    // Made in place (a copy of the returned context would read it back
    // whole right after its fields were stored one by one, a stall).
    const ChopStepContext c = clock.captured ? clock.locate (pattern.steps, clock.captureLength) : ChopStepContext {};
    if (clock.captured)
    {
        published.chopStep.store (c.step, std::memory_order_relaxed);
        published.chopStepPhase.store (c.phase, std::memory_order_relaxed);
        // Sweep, effects and depth are frozen here for the whole step. The pattern's steps, by
        // contrast, are read by locate on each sample, so a rebuilt pattern can move the current
        // position at once.
        if (c.step != clock.lastStep)
        {
            clock.lastStep = c.step;
            const int sweep = chopSweeps.get ((size_t) std::clamp (c.step, 0, mood::kChopTableSize - 1));
            clock.latched = latchChopStep (pattern, effects, c.step, sweep, chopDepth);
        }
    }
    // Runs even before the first capture, then with a default context, so the voice is called for
    // each sample the engine processes.
    return voice.process (c, clock.latched, x, published.moodLoopBuffer, history);
}

// MOOD mode's tone filter and decimator.
Frame MoodEngine::moodOutputStages (Frame u) noexcept
{
    // Near the top of the knob the filter is skipped, and its state stays where it was until the
    // knob comes back down.
    if (toneValue < 0.99f)
    {
        toneState[0] = flushTiny (toneState[0] + (u.l - toneState[0]) * toneCoefficient);
        toneState[1] = flushTiny (toneState[1] + (u.r - toneState[1]) * toneCoefficient);
        u = { toneState[0], toneState[1] };
    }
    if (clockValue < 0.99f)
    {
        // Sample and hold: with a period of 4, three samples repeat the held frame and the fourth
        // passes through and becomes the new held frame. Subtracting the period instead of zeroing
        // keeps any excess: if the period falls from 32 to 4 with the count at 20, six fresh
        // samples pass before holding resumes.
        holdCounter += 1.0;
        if (holdCounter >= (double) decimation)
        {
            holdCounter -= (double) decimation;
            holdValue = { u.l, u.r };
        }
        else
        {
            u = { holdValue[0], holdValue[1] };
        }
    }
    return u;
}

Frame MoodEngine::process (Frame x) noexcept
{
    const float mix = mixValue;
    // Written as a negated comparison so that a NaN mix also takes this exit. Nothing is written
    // to the history and neither the source, the tail nor the peak moves, so the engine resumes
    // from where it stood.
    if (! (mix > mood::kMixFloor))
        return x;

    if (chopMode)
        published.moodLoopBuffer.advanceCopy (history);   // keeps the copy ahead of the write
    history.write (x);

    Frame v = chopMode ? chopSample (x) : grains.process (history, grainCtl);
    moodFastTanhPair (v.l, v.r);   // soft clip

    Frame u = tails.process (v, tailCtl);

    if (! chopMode)
        u = moodOutputStages (u);

    const float wl = u.l * mix, wr = u.r * mix;
    // The peak measures the wet part after the mix, without the dry signal. It only grows here.
    blockPeak = std::max (blockPeak, std::max (std::abs (wl), std::abs (wr)));
    const float dry = 1.0f - mix;
    return { wl + x.l * dry, wr + x.r * dry };
}

void MoodEngine::processRun (float* left, float* right, int numSamples) noexcept
{
    if (! controlsAtRest)
    {
        processRamp (left, right, numSamples);
        return;
    }

    // At rest the ticks do nothing and every control holds for the stretch.
    const float mix = mixValue;
    if (! (mix > mood::kMixFloor))
        return;   // the frozen engine passes its input, which the guard keeps

    const float dry = 1.0f - mix;
    constexpr int kRun = 256;
    // The four-sample clip starts at multiples of four floats, so 16-byte alignment of the array
    // holds for each of its calls. The sources write here and not into left and right, which must
    // keep the dry input until the final mix.
    alignas (16) float v[2 * kRun];   // left and right in turn
    for (int start = 0; start < numSamples; start += kRun)
    {
        const int n = std::min (kRun, numSamples - start);
        float* const l = left + start;
        float* const r = right + start;

        // The grains or the step voice write and read the history sample by
        // sample; the soft clip then takes two samples per register (the same
        // arithmetic per lane), and the tail runs over the stretch.
        if (chopMode)
        {
            for (int j = 0; j < n; ++j)
            {
                const Frame x { l[j], r[j] };
                published.moodLoopBuffer.advanceCopy (history);   // keeps the copy ahead of the write
                history.write (x);
                const Frame g = chopSample (x);
                v[2 * j] = g.l;
                v[2 * j + 1] = g.r;
            }
        }
        else
        {
            grains.processRun (history, grainCtl, l, r, v, n);
        }
        int i = 0;
        for (; i + 1 < n; i += 2)
            moodFastTanh4 (v + 2 * i);
        // An odd stretch leaves one frame over: with n = 5, the loop takes frames 0 to 3 and this
        // call takes frame 4.
        if (i < n)
            moodFastTanhPair (v[2 * i], v[2 * i + 1]);
        tails.processRun (v, n, tailCtl);

        float peak = blockPeak;
        for (i = 0; i < n; ++i)
        {
            Frame u { v[2 * i], v[2 * i + 1] };
            if (! chopMode)
                u = moodOutputStages (u);
            const float wl = u.l * mix, wr = u.r * mix;
            peak = std::max (peak, std::max (std::abs (wl), std::abs (wr)));
            const Frame x { l[i], r[i] };
            const Frame y = guardEngineOutput ({ wl + x.l * dry, wr + x.r * dry }, x);
            l[i] = y.l;
            r[i] = y.r;
        }
        blockPeak = peak;
    }
}

// Puts one recorded sample's controls back into the live members, which process and
// moodOutputStages read. The index must lie within the stretch processRamp filled last.
void MoodEngine::useTakenControls (int i) noexcept
{
    const auto k = (size_t) i;
    grainCtl = rampGrains[k];
    tailCtl = rampTails[k];
    mixValue = rampOutputs[k].mix;
    toneValue = rampOutputs[k].tone;
    toneCoefficient = rampOutputs[k].toneCoefficient;
    clockValue = rampOutputs[k].clock;
    decimation = rampOutputs[k].decimation;
}

// Must not tick, since processRamp has already advanced the smoothers for these samples. If a fade
// reaches the floor after 40 of 64 samples, process runs the first 40 in full and returns the
// other 24 untouched.
void MoodEngine::processTakenSamples (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        useTakenControls (i);
        const Frame x { left[i], right[i] };
        const Frame y = guardEngineOutput (process (x), x);
        left[i] = y.l;
        right[i] = y.r;
    }
}

void MoodEngine::processRamp (float* left, float* right, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += kRampRun)
    {
        const int n = std::min (kRampRun, numSamples - start);
        float* const l = left + start;
        float* const r = right + start;

        // The ticks depend on the controls alone: all of the stretch's first.
        bool frozen = false;
        for (int i = 0; i < n; ++i)
        {
            // After this loop the live members hold the last sample's controls, so the stages
            // below have to take theirs from the ramp arrays.
            tickControls();
            const auto k = (size_t) i;
            rampGrains[k] = grainCtl;
            rampTails[k] = tailCtl;
            rampOutputs[k] = { mixValue, toneValue, toneCoefficient, clockValue, decimation };
            frozen = frozen || ! (mixValue > mood::kMixFloor);
        }

        // A sample with the mix at the floor leaves the engine standing
        // still: such a stretch goes sample by sample.
        if (frozen)
        {
            // Running the stages over the whole stretch would write the input of standing samples
            // into the history and move the tails. The last sample taken leaves its controls live,
            // as the end of the normal path does.
            processTakenSamples (l, r, n);
            continue;
        }

        // As at rest, with each sample's controls: the grain clock and starts
        // and the tails take them sample by sample, the output stages too.
        alignas (16) float v[2 * kRampRun];
        if (chopMode)
        {
            for (int j = 0; j < n; ++j)
            {
                const Frame x { l[j], r[j] };
                published.moodLoopBuffer.advanceCopy (history);
                history.write (x);
                const Frame g = chopSample (x);
                v[2 * j] = g.l;
                v[2 * j + 1] = g.r;
            }
        }
        else
        {
            // The array gives each sample its own controls; grainCtl alone would apply the end of
            // the ramp to the whole stretch.
            grains.processRun (history, grainCtl, l, r, v, n, rampGrains.data());
        }
        int i = 0;
        for (; i + 1 < n; i += 2)
            moodFastTanh4 (v + 2 * i);
        if (i < n)
            moodFastTanhPair (v[2 * i], v[2 * i + 1]);
        for (i = 0; i < n; ++i)
        {
            const Frame u = tails.process ({ v[2 * i], v[2 * i + 1] }, rampTails[(size_t) i]);
            v[2 * i] = u.l;
            v[2 * i + 1] = u.r;
        }

        float peak = blockPeak;
        for (i = 0; i < n; ++i)
        {
            const auto& o = rampOutputs[(size_t) i];
            Frame u { v[2 * i], v[2 * i + 1] };
            if (! chopMode)
            {
                // moodOutputStages reads these four from the members, so they are restored before
                // each call. CHOP skips that stage and needs only the mix.
                toneValue = o.tone;
                toneCoefficient = o.toneCoefficient;
                clockValue = o.clock;
                decimation = o.decimation;
                u = moodOutputStages (u);
            }
            const float mix = o.mix;
            const float wl = u.l * mix, wr = u.r * mix;
            peak = std::max (peak, std::max (std::abs (wl), std::abs (wr)));
            const float dry = 1.0f - mix;
            const Frame x { l[i], r[i] };
            const Frame y = guardEngineOutput ({ wl + x.l * dry, wr + x.r * dry }, x);
            l[i] = y.l;
            r[i] = y.r;
        }
        blockPeak = peak;
        // Leaves the members as a sample-by-sample run would, with the last sample's controls in
        // force for whatever runs next.
        useTakenControls (n - 1);
    }
}

// No work is left for the end of a block: the peak and the published values are already updated as
// the samples run.
void MoodEngine::endBlock (const BlockContext&) {}
}
