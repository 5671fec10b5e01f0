/*
 * Runs the audio callback and the preparation it relies on. A block normally gathers the host's
 * tempo and position, moves the recorded gestures on, freezes the parameters into one snapshot,
 * and hands that context to the engines, which work in place on the host's buffer. Gestures must
 * advance before the snapshot is taken, since the snapshot reads through their slots.
 */
#include "core/PluginProcessor.h"

void LarkmoorAudioProcessor::prepareToPlay (double sampleRate, int)
{
    preparedSampleRate = sampleRate;
    loadTextureSamples();
    engines.prepare (sampleRate);
}

void LarkmoorAudioProcessor::releaseResources()
{
    engines.releaseResources();
}

// Later writes win: raw values first, then slot readings over the recordable parameters, then the
// four tail controls from their own slots. Swapping the steps would let a knob's raw value hide a
// playing gesture.
void LarkmoorAudioProcessor::takeSnapshot (lm::ParamSnapshot& s) const noexcept
{
    for (size_t i = 0; i < rawParameters.size(); ++i)
        s.values[i] = rawParameters[i] != nullptr ? rawParameters[i]->load (std::memory_order_relaxed) : 0.0f;

    // Recordable parameters read through their slots: the gesture while it plays.
    for (int k = 0; k < lm::kNumGestureSlots; ++k)
        if (const int index = lm::kGestureSlotParameters[(size_t) k]; index != lm::kNoGestureParameter)
            s[index] = gestures.read (k);

    s[lm::P::moodTailTime] = gestures.read (lm::kMoodTailTimeSlot);
    s[lm::P::moodTailAmount] = gestures.read (lm::kMoodTailAmountSlot);
    s[lm::P::chopTailTime] = gestures.read (lm::kChopTailTimeSlot);
    s[lm::P::chopTailAmount] = gestures.read (lm::kChopTailAmountSlot);
}

void LarkmoorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numInputs = getTotalNumInputChannels();
    const int n = buffer.getNumSamples();

    // Output channels with no matching input may hold stale samples. They are silenced before the
    // early return below, so this happens even while the engines are unprepared.
    if (! buffer.hasBeenCleared())
        for (int ch = numInputs; ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, n);

    if (! engines.isPrepared() || numInputs <= 0 || buffer.getNumChannels() <= 0)
        return;

    lm::BlockContext ctx;
    ctx.sampleRate = preparedSampleRate;
    ctx.numSamples = n;

    if (auto* head = getPlayHead())
    {
        if (auto position = head->getPosition())
        {
            ctx.tempo = position->getBpm().orFallback (120.0);
            ctx.playing = position->getIsPlaying();
            if (const auto ppq = position->getPpqPosition())
            {
                ctx.position = *ppq;
                ctx.hasPosition = true;
            }
        }
    }
    published.hostBpm.store ((float) ctx.tempo, std::memory_order_relaxed);
    published.hostPlaying.store (ctx.playing, std::memory_order_relaxed);

    float* left = buffer.getWritePointer (0);
    float* right = numInputs >= 2 && buffer.getNumChannels() >= 2 ? buffer.getWritePointer (1) : nullptr;
    ctx.inputLeft = left;
    ctx.inputRight = right;

    // The detector has to hear the input before the engines overwrite it: ctx.inputLeft and left
    // point to the same memory.
    if (engines.keyDetector.isRunning())
        engines.keyDetector.analyse (ctx);

    gestures.syncTailTargets();
    // The counter moves inside the claim, so an editor that claims playback
    // next sees this block and leaves the slots alone.
    const bool claimed = gestures.tryClaimPlayback();
    if (claimed)
        gestures.advance (n, preparedSampleRate);
    // Written before the counter's acq_rel step, so an editor that reads the new count with
    // acquire also sees this length. Both are published even when the claim failed and the
    // gestures stood still.
    published.lastBlockSamples.store (n, std::memory_order_relaxed);
    published.gestureBlockCounter.fetch_add (1, std::memory_order_acq_rel);
    if (claimed)
        gestures.releasePlayback();

    takeSnapshot (snapshot);
    ctx.params = &snapshot;

    // A playing delay-time gesture scales the synced time against the knob's own value.
    {
        // Read from the raw atomic because the snapshot may already hold the gesture's value
        // instead of the knob's.
        auto* raw = rawParameters[(size_t) lm::P::delayTime];
        engines.delay.setDelayTimeGesture (gestures.gestureSlotActive[0].load (std::memory_order_relaxed),
                                           raw != nullptr ? raw->load (std::memory_order_relaxed) : 0.0f);
    }

    const bool bypassed = snapshot.on (lm::P::bypass);
    published.bypassActive.store (bypassed, std::memory_order_relaxed);
    if (engines.holdBypass (bypassed))
        return;   // the input passes untouched once the bypass has faded in

    // The orders stand for the whole block; a table mid-write keeps last block's copy.
    engineOrder.tryLoadConsistent (engineOrderInBlock);
    // Each table is tried on its own, so one may be refreshed while another keeps its old copy.
    delayChainOrder.tryLoadConsistent (delayChainInBlock);
    delayStageDisabled.tryLoadConsistent (stageDisabledInBlock);
    ctx.engineOrder = engineOrderInBlock;
    ctx.delayChainOrder = delayChainInBlock;
    ctx.delayStageDisabled = stageDisabledInBlock;

    engines.process (ctx, left, right);
}

void LarkmoorAudioProcessor::requestHarmonicRetune() noexcept
{
    engines.harmonic.harmTuningKey.store (-1, std::memory_order_release);
}
