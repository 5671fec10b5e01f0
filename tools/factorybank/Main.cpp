// Builds the factory preset bank at build time.
//
//   larkmoor_factorybank <lists folder> <output folder>
//
// Reads the readable preset lists, sets every preset on a real processor and
// writes its file with the library's own document writer, then writes the bank
// text (FactoryPresets.txt, for review) and its gzip stream (FactoryPresets.gz,
// embedded as FactoryPresets_gz). An output whose bytes would not change is
// left untouched, so an unchanged bank does not rebuild what embeds it.

#include "BankBuilder.h"
#include "PresetData.h"

#include "core/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace
{
bool writeIfChanged (const juce::File& file, const juce::MemoryBlock& data)
{
    juce::MemoryBlock existing;
    if (file.existsAsFile() && file.loadFileAsData (existing) && existing == data)
        return true;
    return file.replaceWithData (data.getData(), data.getSize());
}

int fail (const juce::StringArray& errors)
{
    for (auto& e : errors)
        std::fprintf (stderr, "factory bank: %s\n", e.toRawUTF8());
    return 1;
}
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: larkmoor_factorybank <lists folder> <output folder>\n");
        return 2;
    }

    const juce::File lists (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    if (! output.createDirectory())
        return fail ({ "cannot create " + output.getFullPathName() });

    // The processor's constructor looks at the user's documents: keep it inside
    // the build tree whatever environment the build runs in.
    const auto home = output.getChildFile ("home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");

    juce::StringArray errors;
    const auto data = lmbank::readFactoryLists (lists, errors);
    if (! errors.isEmpty())
        return fail (errors);

    std::vector<lmbank::BankRecord> records;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        LarkmoorAudioProcessor processor;
        records = lmbank::buildBankRecords (processor, data, errors);
    }
    if (! errors.isEmpty())
        return fail (errors);

    const auto bank = lmbank::bankBytes (records);
    const auto compressed = lmbank::gzip (bank);
    if (! writeIfChanged (output.getChildFile ("FactoryPresets.txt"), bank)
        || ! writeIfChanged (output.getChildFile ("FactoryPresets.gz"), compressed))
        return fail ({ "cannot write the bank into " + output.getFullPathName() });

    std::printf ("factory bank: %d presets, %d bytes, %d compressed\n", (int) records.size(), (int) bank.getSize(),
                 (int) compressed.getSize());
    return 0;
}
