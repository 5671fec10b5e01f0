#pragma once

#include "PresetData.h"

#include <juce_core/juce_core.h>

#include <vector>

class LarkmoorAudioProcessor;

namespace lmbank
{
    // Every factory preset carries this save time: 2025-01-01 00:00 UTC.
    constexpr juce::int64 kFactoryPresetDate = 1735689600000LL;
    constexpr const char* kFactoryAuthor = "Lark Moor";

    struct BankRecord
    {
        juce::String path;   // "<category>/<name>.lmpreset", below the factory folder
        juce::String body;   // the complete preset file
    };

    // Puts the processor back into its constructed state: every parameter at
    // its default, default engine and delay-chain orders, flat feedback EQ,
    // CHOP pattern 1 with empty step tables.
    void resetToDefaults (LarkmoorAudioProcessor& processor);

    // Sets one preset on the processor exactly as the lists say: the common
    // starting point, the engine switches and order, the preset's own values.
    void applyPreset (LarkmoorAudioProcessor& processor, const FactoryLists& lists, const PresetSpec& preset,
                      juce::StringArray& errors);

    // Builds every preset on the processor and writes its file with the
    // library's own document writer. Checks the bank's shape (fifteen
    // categories of twenty, legal and unique names, no two presets alike).
    std::vector<BankRecord> buildBankRecords (LarkmoorAudioProcessor& processor, const FactoryLists& lists,
                                              juce::StringArray& errors);

    // The bank: "LMPRESETS\t2\t<count>\n", then per record in byte order of
    // path: path, tab, byte count, line feed and the body.
    juce::MemoryBlock bankBytes (std::vector<BankRecord> records);

    // The gzip stream (RFC 1952) of `data`.
    juce::MemoryBlock gzip (const juce::MemoryBlock& data);
}
