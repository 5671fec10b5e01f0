// Loads the built VST3 and LV2 bundles through the framework's own plug-in
// hosting, headless, and drives them the way a host does: scan, instantiate,
// read the parameter list, process audio, save and restore state.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "core/ParameterTable.h"

#include <cmath>
#include <filesystem>
#include <set>

namespace
{
enum class Format { vst3, lv2 };

const char* formatName (Format f) { return f == Format::vst3 ? "VST3" : "LV2"; }
void PrintTo (Format f, std::ostream* os) { *os << formatName (f); }

// The build passes paths with ".." in them; the VST3 scanner wants a clean
// bundle path ending in ".vst3".
juce::File cleanPath (const char* path)
{
    return juce::File (juce::String (std::filesystem::path (path).lexically_normal().string())
                           .trimCharactersAtEnd ("/"));
}

const juce::String lv2ParameterPrefix = juce::String ("des:") + LARKMOOR_LV2_URI + ":";

// A hosted instance together with the format object that made it; the
// instance is released first.
struct HostedPlugin
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;

    HostedPlugin() = default;
    HostedPlugin (HostedPlugin&&) = default;
    ~HostedPlugin() { instance.reset(); }

    juce::AudioPluginInstance* operator->() const { return instance.get(); }
};

HostedPlugin loadPlugin (Format f, const juce::File& location, double sampleRate = 44100.0, int blockSize = 512)
{
    HostedPlugin hosted;
    juce::OwnedArray<juce::PluginDescription> types;

    if (! location.exists())
    {
        hosted.error = juce::String (formatName (f)) + " bundle location does not exist: " + location.getFullPathName()
                     + " (build the plug-in first)";
        return hosted;
    }

    if (f == Format::vst3)
    {
        hosted.format = std::make_unique<juce::VST3PluginFormat>();
        hosted.format->findAllTypesForFile (types, location.getFullPathName());
    }
    else
    {
        // The LV2 scanner reads the folders it is given (and the usual
        // system folders); LV2_PATH plays no part.
        hosted.format = std::make_unique<juce::LV2PluginFormat>();
        const auto uris = hosted.format->searchPathsForPlugins (juce::FileSearchPath (location.getFullPathName()), true, false);

        if (! uris.contains (LARKMOOR_LV2_URI))
        {
            hosted.error = juce::String ("LV2 scan of ") + location.getFullPathName() + " did not find " + LARKMOOR_LV2_URI;
            return hosted;
        }

        hosted.format->findAllTypesForFile (types, LARKMOOR_LV2_URI);
    }

    if (types.isEmpty())
    {
        hosted.error = juce::String (formatName (f)) + " scan found no plug-in in " + location.getFullPathName();
        return hosted;
    }

    hosted.instance = hosted.format->createInstanceFromDescription (*types[0], sampleRate, blockSize, hosted.error);

    if (hosted.instance == nullptr && hosted.error.isEmpty())
        hosted.error = juce::String (formatName (f)) + " instance could not be created";

    return hosted;
}

HostedPlugin loadPlugin (Format f)
{
    return loadPlugin (f, f == Format::vst3 ? cleanPath (LARKMOOR_VST3_PATH) : cleanPath (LARKMOOR_LV2_DIR));
}

#define ASSERT_LOADED(hosted) ASSERT_NE ((hosted).instance, nullptr) << (hosted).error.toStdString()

//==============================================================================
// The text a host should show for a row's default: the row's own text
// function, else what the parameter type shows by itself.
int decimalsForStep (float step)
{
    int places = 0;
    for (auto scaled = (double) step; places < 7 && std::abs (scaled - std::round (scaled)) > 1.0e-6; scaled *= 10.0)
        ++places;
    return places;
}

juce::String expectedDefaultText (const lm::ParamSpec& spec)
{
    if (spec.text != nullptr)
        return spec.text (spec.defaultValue, 1024);

    switch (spec.kind)
    {
        case lm::ParamKind::Int:    return juce::String ((int) spec.defaultValue);
        case lm::ParamKind::Bool:   return spec.defaultValue > 0.5f ? "On" : "Off";
        case lm::ParamKind::Choice: return lm::choiceLabels (spec)[(int) spec.defaultValue];
        case lm::ParamKind::Float:  return juce::String (spec.defaultValue, decimalsForStep (spec.step));
    }
    return {};
}

// The table row behind a hosted parameter: by position in VST3 (the hosted
// VST3 parameter IDs are numeric hashes), by URI in LV2. nullptr for the
// host bypass.
const lm::ParamSpec* tableRowOf (Format f, juce::AudioProcessor& p, juce::AudioProcessorParameter* param)
{
    if (param == p.getBypassParameter())
        return nullptr;

    if (f == Format::vst3)
        return juce::isPositiveAndBelow (param->getParameterIndex(), lm::kNumParameters)
                   ? &lm::kParameterTable[(size_t) param->getParameterIndex()]
                   : nullptr;

    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (param))
        return lm::findParamSpec (hosted->getParameterID().fromFirstOccurrenceOf (lv2ParameterPrefix, false, false));

    return nullptr;
}

// The normalised value nearest to `target` that the plug-in keeps as it is
// (on a step of its range). A VST3 host normalises with the plug-in's own
// range; the LV2 host maps the bundle's minimum..maximum linearly.
float legalValue (Format f, const lm::ParamSpec& spec, float target)
{
    if (spec.kind != lm::ParamKind::Float)
        return target < 0.5f ? 0.0f : 1.0f;

    const juce::NormalisableRange<float> range (spec.start, spec.end, spec.step, f == Format::vst3 ? spec.skew : 1.0f);
    return range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (target)));
}

// Moves every n-th parameter away from where it is, to `low` or `high`.
void moveParameters (Format f, juce::AudioProcessor& p, int every, float low, float high)
{
    const auto& params = p.getParameters();
    for (int i = 0; i < params.size(); i += every)
        if (const auto* spec = tableRowOf (f, p, params[i]))
            params[i]->setValueNotifyingHost (legalValue (f, *spec, params[i]->getValue() < 0.5f ? high : low));
}

std::vector<float> parameterValues (juce::AudioProcessor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    return values;
}

void expectSameValues (const std::vector<float>& expected, const std::vector<float>& actual, juce::AudioProcessor& p)
{
    ASSERT_EQ (expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (expected[i], actual[i], 1.0e-5f)
            << "parameter " << i << " (" << p.getParameters()[(int) i]->getName (64) << ")";
}

juce::MemoryBlock saveState (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Runs a few silent blocks on a prepared plug-in, so that parameter changes
// reach both sides: an LV2 plug-in reports values it took from a state
// through its output port while it runs. (Preparing again would not do: the
// framework's LV2 host makes a new plug-in instance on every prepareToPlay.)
void settle (juce::AudioProcessor& p, int blockSize = 256)
{
    juce::AudioBuffer<float> buffer (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
    }
}

// The layouts a host may ask for. The LV2 bundle declares a fixed stereo
// port pair, so an LV2 host has only the stereo layout to choose.
std::vector<juce::AudioChannelSet> layoutsFor (Format f)
{
    if (f == Format::vst3)
        return { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() };
    return { juce::AudioChannelSet::stereo() };
}

bool applyLayout (juce::AudioProcessor& p, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return p.setBusesLayout (layout);
}

float testSignal (int channel, int64_t n, double sampleRate)
{
    // A different tone per channel, so that a swapped or duplicated channel shows.
    const auto frequency = channel == 0 ? 440.0 : 660.0;
    return (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * (double) n / sampleRate));
}

//==============================================================================
class HostLoad : public ::testing::TestWithParam<Format> {};

std::string formatTestName (const ::testing::TestParamInfo<Format>& info) { return formatName (info.param); }

INSTANTIATE_TEST_SUITE_P (Formats, HostLoad, ::testing::Values (Format::vst3, Format::lv2), formatTestName);
}

//==============================================================================
TEST_P (HostLoad, MissingBundleIsReportedNotCrashed)
{
    // ctest runs the formats side by side in separate processes: a name unique to this run and
    // format keeps one case from creating or deleting the other's folder.
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("larkmoor-host-test-" + juce::String (formatName (GetParam())) + "-"
                                            + juce::Uuid().toString());
    const auto bundle = GetParam() == Format::vst3 ? scratch.getChildFile ("Lark Moor.vst3") : scratch;

    // Neither a location that is not there nor one with no plug-in in it.
    for (const bool exists : { false, true })
    {
        SCOPED_TRACE (exists ? "empty location" : "no location");
        if (exists)
            ASSERT_TRUE (bundle.createDirectory());

        const auto hosted = loadPlugin (GetParam(), bundle);
        EXPECT_EQ (hosted.instance, nullptr);
        EXPECT_TRUE (hosted.error.contains (bundle.getFullPathName())) << hosted.error.toStdString();
    }

    scratch.deleteRecursively();
}

TEST (HostLoadVst3, ExposesEveryParameterInOrderWithItsDefaultText)
{
    auto hosted = loadPlugin (Format::vst3);
    ASSERT_LOADED (hosted);

    const auto& params = hosted->getParameters();

    // The VST3 client adds a host bypass parameter of its own at the end,
    // since the processor names none.
    ASSERT_EQ (params.size(), lm::kNumParameters + 1);
    EXPECT_EQ (params.getLast(), hosted->getBypassParameter());

    for (int i = 0; i < lm::kNumParameters; ++i)
    {
        const auto& spec = lm::kParameterTable[(size_t) i];
        auto* param = params[i];
        SCOPED_TRACE (spec.id);

        EXPECT_EQ (param->getName (1024), juce::String (spec.name));

        const auto expected = expectedDefaultText (spec);
        EXPECT_EQ (param->getText (param->getDefaultValue(), 1024), expected);
        EXPECT_EQ (param->getCurrentValueAsText(), expected);
    }
}

// The framework's LV2 host never asks the plug-in for a text: it labels a
// value from the scale points written into the bundle, or prints the bare
// number. It also sorts the parameters by URI rather than keeping the
// plug-in's order. So for LV2 this checks the set of parameters by URI, the
// names, the defaults as numbers, and the On/Off labels of switches (the only
// scale points that carry the plug-in's own text at the right values).
TEST (HostLoadLv2, ExposesEveryParameterWithItsNameAndDefault)
{
    auto hosted = loadPlugin (Format::lv2);
    ASSERT_LOADED (hosted);

    const auto& params = hosted->getParameters();

    // The extra one is the "enabled" control port, shown as the host bypass.
    ASSERT_EQ (params.size(), lm::kNumParameters + 1);
    ASSERT_NE (hosted->getBypassParameter(), nullptr);

    std::set<juce::String> seen;

    for (auto* param : params)
    {
        if (param == hosted->getBypassParameter())
            continue;

        auto* hostedParam = dynamic_cast<juce::HostedAudioProcessorParameter*> (param);
        ASSERT_NE (hostedParam, nullptr);

        const auto uri = hostedParam->getParameterID();
        ASSERT_TRUE (uri.startsWith (lv2ParameterPrefix)) << uri.toStdString();

        const auto id = uri.fromFirstOccurrenceOf (lv2ParameterPrefix, false, false);
        const auto* spec = lm::findParamSpec (id);
        ASSERT_NE (spec, nullptr) << "unknown parameter " << id.toStdString();
        EXPECT_TRUE (seen.insert (id).second) << "duplicate parameter " << id.toStdString();
        SCOPED_TRACE (spec->id);

        EXPECT_EQ (param->getName (1024), juce::String (spec->name));

        // The host maps the bundle's minimum..maximum linearly onto 0..1.
        const auto expectedDefault = (spec->defaultValue - spec->start) / (spec->end - spec->start);
        EXPECT_NEAR (param->getDefaultValue(), expectedDefault, 1.0e-5f);
        EXPECT_NEAR (param->getValue(), expectedDefault, 1.0e-5f);

        if (spec->kind == lm::ParamKind::Bool)
            EXPECT_EQ (param->getCurrentValueAsText(), expectedDefaultText (*spec));
    }

    EXPECT_EQ ((int) seen.size(), lm::kNumParameters);
}

TEST_P (HostLoad, GivesFiniteOutputForEveryBlockSizeRateAndLayout)
{
    auto hosted = loadPlugin (GetParam());
    ASSERT_LOADED (hosted);
    auto& plugin = *hosted.instance;

    for (const auto& set : layoutsFor (GetParam()))
    {
        plugin.releaseResources();
        ASSERT_TRUE (applyLayout (plugin, set)) << set.getDescription();

        for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
        {
            for (const auto blockSize : { 1, 64, 512, 4096 })
            {
                SCOPED_TRACE (set.getDescription().toStdString() + " " + std::to_string ((int) sampleRate) + " Hz, "
                              + std::to_string (blockSize) + " samples");

                plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
                plugin.prepareToPlay (sampleRate, blockSize);
                ASSERT_EQ (plugin.getTotalNumInputChannels(), set.size());
                ASSERT_EQ (plugin.getTotalNumOutputChannels(), set.size());

                juce::AudioBuffer<float> buffer (set.size(), blockSize);
                juce::MidiBuffer midi;
                const int numBlocks = juce::jmax (4, 8192 / blockSize);
                int64_t position = 0;
                bool allFinite = true;

                for (int b = 0; b < numBlocks && allFinite; ++b)
                {
                    for (int ch = 0; ch < set.size(); ++ch)
                        for (int n = 0; n < blockSize; ++n)
                            buffer.setSample (ch, n, testSignal (ch, position + n, sampleRate));

                    plugin.processBlock (buffer, midi);
                    position += blockSize;

                    for (int ch = 0; ch < set.size(); ++ch)
                        for (int n = 0; n < blockSize; ++n)
                            allFinite = allFinite && std::isfinite (buffer.getSample (ch, n));
                }

                EXPECT_TRUE (allFinite) << "non-finite sample in block at " << position;
                plugin.releaseResources();
            }
        }
    }
}

// At this stage the plug-in passes its input through unchanged; this is the
// check to adapt once the engines shape the sound.
// Sets a hosted parameter, found by its name, to a normalised value.
bool setHostedParameter (juce::AudioPluginInstance& plugin, const juce::String& name, float normalised)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
        {
            p->setValueNotifyingHost (normalised);
            return true;
        }
    return false;
}

// With every engine switched off the output stage alone remains: a smooth
// sine at unity gain passes unchanged.
TEST_P (HostLoad, PassesASineThroughWithEveryEngineOff)
{
    auto hosted = loadPlugin (GetParam());
    ASSERT_LOADED (hosted);
    auto& plugin = *hosted.instance;
    for (auto* name : { "Bypass Delay", "Bypass Diffusion", "Bypass Texture", "Bypass Harmonic", "Bypass Mood" })
        ASSERT_TRUE (setHostedParameter (plugin, name, 1.0f)) << name;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512, numBlocks = 40;

    for (const auto& set : layoutsFor (GetParam()))
    {
        SCOPED_TRACE (set.getDescription().toStdString());
        plugin.releaseResources();
        ASSERT_TRUE (applyLayout (plugin, set));
        plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
        plugin.prepareToPlay (sampleRate, blockSize);

        const int latency = plugin.getLatencySamples();
        juce::AudioBuffer<float> buffer (set.size(), blockSize);
        juce::MidiBuffer midi;
        float worst = 0.0f;

        for (int b = 0; b < numBlocks; ++b)
        {
            const int64_t start = (int64_t) b * blockSize;

            for (int ch = 0; ch < set.size(); ++ch)
                for (int n = 0; n < blockSize; ++n)
                    buffer.setSample (ch, n, testSignal (ch, start + n, sampleRate));

            plugin.processBlock (buffer, midi);

            for (int ch = 0; ch < set.size(); ++ch)
                for (int n = 0; n < blockSize; ++n)
                    if (start + n >= latency)
                        worst = std::max (worst, std::abs (buffer.getSample (ch, n)
                                                           - testSignal (ch, start + n - latency, sampleRate)));
        }

        EXPECT_LT (worst, 1.0e-4f) << "latency " << latency;
        plugin.releaseResources();
    }
}

// The output level, set by the host, reaches the sound: at its bottom the plug-in is silent.
TEST_P (HostLoad, OutputLevelSetByTheHostSilences)
{
    auto hosted = loadPlugin (GetParam());
    ASSERT_LOADED (hosted);
    auto& plugin = *hosted.instance;
    ASSERT_TRUE (setHostedParameter (plugin, "Output", 0.0f));

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    ASSERT_TRUE (setHostedParameter (plugin, "Output", 0.0f));

    juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    float loudest = 0.0f;
    for (int b = 0; b < 20; ++b)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int n = 0; n < blockSize; ++n)
                buffer.setSample (ch, n, testSignal (ch, (int64_t) b * blockSize + n, sampleRate));
        plugin.processBlock (buffer, midi);
        if (b >= 2)
            loudest = std::max (loudest, buffer.getMagnitude (0, blockSize));
    }
    EXPECT_EQ (loudest, 0.0f);
    plugin.releaseResources();
}

TEST_P (HostLoad, StateSurvivesSaveAndRestore)
{
    auto hosted = loadPlugin (GetParam());
    ASSERT_LOADED (hosted);
    auto& plugin = *hosted.instance;
    plugin.prepareToPlay (48000.0, 256);

    const auto initial = saveState (plugin);
    ASSERT_GT (initial.getSize(), 0u);

    // Move a spread of parameters of every kind away from their defaults.
    moveParameters (GetParam(), plugin, 3, 0.1f, 0.8f);
    settle (plugin);

    const auto saved = saveState (plugin);
    const auto savedValues = parameterValues (plugin);
    ASSERT_FALSE (saved == initial) << "the plug-in did not take the host's changes";

    // Change them again, differently, then bring the saved state back.
    moveParameters (GetParam(), plugin, 2, 0.0f, 0.9f);
    settle (plugin);
    ASSERT_FALSE (saveState (plugin) == saved) << "the plug-in did not take the host's changes";

    plugin.setStateInformation (saved.getData(), (int) saved.getSize());
    settle (plugin);
    {
        SCOPED_TRACE ("restored into the same instance");
        expectSameValues (savedValues, parameterValues (plugin), plugin);
    }
    EXPECT_TRUE (saveState (plugin) == saved) << "a second save differs from the first";

    // A new instance, as when a host reopens a project.
    auto reopened = loadPlugin (GetParam());
    ASSERT_LOADED (reopened);
    reopened->prepareToPlay (48000.0, 256);
    reopened->setStateInformation (saved.getData(), (int) saved.getSize());
    settle (*reopened.instance);
    {
        SCOPED_TRACE ("restored into a new instance");
        expectSameValues (savedValues, parameterValues (*reopened.instance), *reopened.instance);
    }

    EXPECT_TRUE (saveState (*reopened.instance) == saved) << "the reopened instance saves a different state";
}
