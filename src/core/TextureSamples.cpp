#include "core/PluginProcessor.h"
#include "dsp/common/WavReader.h"

#include <BinaryData.h>

#include <new>

namespace
{
// An override file is read whole into memory; anything larger than this is not
// a texture recording and is left alone.
constexpr juce::int64 kMaxOverrideFileBytes = 64 * 1024 * 1024;

// Decodes one candidate into the sample store. True when the sample may be played.
bool decodeInto (lm::TextureSampleSet& set, size_t k, const void* data, size_t size)
{
    double rate = 44100.0;
    if (! lm_loadWavMemory (data, size, set.textureSamples[k], rate))
        return false;

    set.textureSampleRate[k] = rate;
    set.textureSampleLoaded[k] = set.textureSamples[k].getNumSamples() > 1;
    return set.textureSampleLoaded[k];
}

bool readWholeFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    const auto expected = file.getSize();
    if (expected <= 0 || expected > kMaxOverrideFileBytes)
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    try
    {
        bytes.setSize ((size_t) expected, false);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    // The read counts only when it delivers exactly the size the file stated.
    return in.read (bytes.getData(), (int) expected) == (int) expected && in.isExhausted();
}
}

void LarkmoorAudioProcessor::loadTextureSamples()
{
    static constexpr const char* files[lm::kNumTextureSamples] = {
        "Solar_Wind.wav", "Dead_Signal.wav", "Cavern.wav", "Broken_Signal.wav",
        "Fallout.wav",    "Rain.wav",        "Thunder.wav", "Artifact.wav",
    };

    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                            .getChildFile ("Lark Moor")
                            .getChildFile ("Textures");
    if (! folder.isDirectory())
        folder.createDirectory();   // a folder that cannot be made only means no overrides

    auto& set = textureSamples;

    // Play positions go back to the start in the HARMONIC engine's own preparation,
    // which runs right after this.
    for (size_t k = 0; k < (size_t) lm::kNumTextureSamples; ++k)
    {
        set.textureSampleLoaded[k] = false;

        const auto overrideFile = folder.getChildFile (files[k]);
        if (overrideFile.existsAsFile())
        {
            juce::MemoryBlock bytes;
            if (readWholeFile (overrideFile, bytes))
                decodeInto (set, k, bytes.getData(), bytes.getSize());
        }

        if (set.textureSampleLoaded[k])
            continue;

        const auto resourceName = juce::String (files[k]).replaceCharacter ('.', '_');
        int resourceSize = 0;
        if (const auto* resource = BinaryData::getNamedResource (resourceName.toRawUTF8(), resourceSize))
            decodeInto (set, k, resource, (size_t) resourceSize);
    }
}
