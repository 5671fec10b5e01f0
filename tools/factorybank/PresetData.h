#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// The factory preset lists (resources/factory/*.txt) read into plain records.
// Every value is checked against the parameter table here, so a typo in a list
// stops the build with the file and line instead of shipping a wrong sound.
namespace lmbank
{
    struct ParamSetting
    {
        juce::String id;
        float value = 0.0f;   // real value, inside the parameter's range
        int line = 0;
    };

    struct EqSetting
    {
        int band = 0;         // 0..5
        int type = 0;         // EqBandType: 0 BELL .. 5 NOTCH
        float frequency = 0.0f, gainDb = 0.0f, q = 1.0f;
    };

    struct PresetSpec
    {
        juce::String category, name, description;
        juce::String file;
        int line = 0;

        std::vector<int> chain;           // EngineIds switched on, in processing order
        bool chopMode = false;            // the MOOD engine runs as CHOP
        std::vector<ParamSetting> params; // in the order written
        std::vector<int> delayStages;     // DelayStageKinds placed first, in order (may be empty)
        int chopPattern = 1;              // 1..16
        std::vector<int> chopSweeps;      // per step from step 0: -1 none, 0..7 the sweep shapes
        std::vector<int> chopGrains;      // per step from step 0: -1 AUTO, 0 OFF, 1 up, 2 down
        std::vector<EqSetting> eq;
    };

    struct FactoryLists
    {
        std::vector<ParamSetting> base;   // applied to every preset before its own settings
        std::vector<PresetSpec> presets;  // in the order of the files and of their entries
    };

    // Reads every "*.txt" list of `folder`: "base.txt" holds the common starting
    // point, each other file one category. Problems are appended to `errors`
    // ("file:line: message"); the result is only usable when none were found.
    FactoryLists readFactoryLists (const juce::File& folder, juce::StringArray& errors);

    // The engine order a chain gives: the listed engines first, the others after
    // them in the default order.
    std::array<int, 5> engineOrderFor (const std::vector<int>& chain);

    // The delay chain order: the listed stages first, the rest in the default order.
    std::array<int, 6> delayChainOrderFor (const std::vector<int>& stages);
}
