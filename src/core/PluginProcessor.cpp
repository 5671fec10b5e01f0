#include "core/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"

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
      delayPresetStore (apvts, *this)
{
    presetManager.installFactoryPresets();

    chopPresetStore.seedGetter = [this] { return chopUserSeed.load (std::memory_order_relaxed); };
    chopPresetStore.seedSetter = [this] (int seed) { chopUserSeed.store (seed, std::memory_order_relaxed); };

    feedbackEqBands.store (lm::defaultFeedbackEqBands());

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

void LarkmoorAudioProcessor::prepareToPlay (double, int) {}

void LarkmoorAudioProcessor::releaseResources() {}

void LarkmoorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    midi.clear();

    // Output channels without an input are silenced; the rest pass through.
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

bool LarkmoorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessorEditor* LarkmoorAudioProcessor::createEditor()
{
    return new LarkmoorAudioProcessorEditor (*this);
}

// The host's plug-in client creates the processor through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LarkmoorAudioProcessor();
}
