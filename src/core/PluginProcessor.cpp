/*
 * Builds the processor with its parameter tree, preset stores and engine chain, fills in the
 * starting tables, and answers the host's questions about name and channel layout. The preset
 * code's calls read and write state that sits beside the parameters, and the engine chain is
 * constructed with several of the same tables. A write to the feedback equaliser also moves a
 * serial number that marks the change.
 */
#include "core/PluginProcessor.h"
#include "core/ParameterTable.h"
#include "dsp/harmonic/HarmonicTables.h"

// Members are built in the order the header declares them, whatever this list says. The tables
// passed to the engine chain must stay declared before engineStorage, and engineStorage before the
// engines reference bound to it.
LarkmoorAudioProcessor::LarkmoorAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout()),
      presetManager (*this),
      texturePresetStore (*this, lm::engineKinds::texture),
      harmonicPresetStore (*this, lm::engineKinds::harmonic),
      moodPresetStore (*this, lm::engineKinds::mood),
      chopPresetStore (*this, lm::engineKinds::chop),
      delayPresetStore (*this, lm::engineKinds::delay),
      engineStorage (std::make_unique<lm::EngineChain> (lm::EngineChain::SharedInputs {
          feedbackEqBands, feedbackEqSerial, chopUserSeed, chopSweeps, chopGrains, harmNoteMask, textureSamples })),
      engines (*engineStorage)
{
    // Keeps a direct pointer to each parameter's atomic, so takeSnapshot needs no lookup by
    // identifier in every block. An identifier missing from the tree leaves nullptr, which
    // takeSnapshot reads as 0.
    for (int i = 0; i < lm::kNumHostParameters; ++i)
        rawParameters[(size_t) i] = apvts.getRawParameterValue (lm::kParameterTable[(size_t) i].id);

    presetManager.installFactoryPresets();

    gestures.bind (apvts);

    chopPresetStore.seedGetter = [this] { return chopUserSeed.load (std::memory_order_relaxed); };
    chopPresetStore.seedSetter = [this] (int seed) { chopUserSeed.store (seed, std::memory_order_relaxed); };

    // Stored directly rather than through publishFeedbackEq, so this does not move the serial.
    feedbackEqBands.store (lm::defaultFeedbackEqBands());

    // The harmonic note mask starts as C major: C, D, E, F, G, A, B.
    harmNoteMask.store (lm::buildHarmNoteMask (0, 0));

    // The array holds no defined values until the fill, which must therefore precede both stores.
    std::array<int, lm::kNumChopSteps> noSteps;
    noSteps.fill (-1);
    chopSweeps.store (noSteps);
    chopGrains.store (noSteps);
}

LarkmoorAudioProcessor::~LarkmoorAudioProcessor() = default;

const juce::String LarkmoorAudioProcessor::getName() const
{
    return "Lark Moor";
}

// The output must be mono or stereo and the input must match it, so stereo in with mono out is
// refused.
bool LarkmoorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
// The processor as the preset code sees it (lm::PresetHost, message thread).
juce::AudioProcessorValueTreeState& LarkmoorAudioProcessor::parameterTree() noexcept
{
    return apvts;
}

float LarkmoorAudioProcessor::shownValue (const char* id) const
{
    return lmDisplayValue (id);
}

void LarkmoorAudioProcessor::noteStateLoaded()
{
    stateLoadCounter.fetch_add (1);
}

lm::EqBandArray LarkmoorAudioProcessor::feedbackEq() const
{
    return feedbackEqBands.load();
}

void LarkmoorAudioProcessor::publishFeedbackEq (const lm::EqBandArray& bands)
{
    feedbackEqBands.store (bands);
    noteFeedbackEqChanged();
}

void LarkmoorAudioProcessor::noteFeedbackEqChanged()
{
    feedbackEqSerial.fetch_add (1);
}

lm::PresetHost::ChainOrder LarkmoorAudioProcessor::delayChain() const
{
    return delayChainOrder.load();
}

void LarkmoorAudioProcessor::publishDelayChain (const ChainOrder& order)
{
    delayChainOrder.store (order);
}

// A negative group counts as unlocked; testing it first keeps -1 from being cast to a huge index.
bool LarkmoorAudioProcessor::isDelayGroupLocked (int group) const
{
    return group >= 0 && delayLockGroups.get ((size_t) group);
}

lm::PresetHost::NoteMask LarkmoorAudioProcessor::harmonicNoteMask() const
{
    return harmNoteMask.load();
}

void LarkmoorAudioProcessor::publishHarmonicNoteMask (const NoteMask& mask)
{
    harmNoteMask.store (mask);
}

juce::String LarkmoorAudioProcessor::diffusionPresetName() const
{
    return diffPresetName;
}

void LarkmoorAudioProcessor::setDiffusionPresetName (const juce::String& name)
{
    diffPresetName = name;
}

//==============================================================================
// The host's plug-in client creates the processor through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LarkmoorAudioProcessor();
}
