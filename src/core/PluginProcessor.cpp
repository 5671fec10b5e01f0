#include "core/PluginProcessor.h"
#include "core/ParameterTable.h"
#include "dsp/harmonic/HarmonicTables.h"

LarkmoorAudioProcessor::LarkmoorAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout()),
      presetManager (apvts),
      texturePresetStore (apvts),
      harmonicPresetStore (apvts),
      moodPresetStore (apvts, false),
      chopPresetStore (apvts, true),
      delayPresetStore (apvts, *this),
      engineStorage (std::make_unique<lm::EngineChain> (lm::EngineChain::SharedInputs {
          feedbackEqBands, feedbackEqSerial, chopUserSeed, chopSweeps, chopGrains, harmNoteMask, textureSamples })),
      engines (*engineStorage)
{
    for (int i = 0; i < lm::kNumHostParameters; ++i)
        rawParameters[(size_t) i] = apvts.getRawParameterValue (lm::kParameterTable[(size_t) i].id);

    presetManager.installFactoryPresets();

    gestures.bind (apvts);

    chopPresetStore.seedGetter = [this] { return chopUserSeed.load (std::memory_order_relaxed); };
    chopPresetStore.seedSetter = [this] (int seed) { chopUserSeed.store (seed, std::memory_order_relaxed); };

    feedbackEqBands.store (lm::defaultFeedbackEqBands());

    // The harmonic note mask starts as C major: C, D, E, F, G, A, B.
    harmNoteMask.store (lm::buildHarmNoteMask (0, 0));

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

bool LarkmoorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

// The host's plug-in client creates the processor through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LarkmoorAudioProcessor();
}
