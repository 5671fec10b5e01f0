#pragma once

#include <juce_core/juce_core.h>
#include <array>

// The one table of host parameters: identifier, name, kind, range, default
// and text conversions, in host order. The layout, the tests and the preset
// tools all read this table.
namespace lm
{
    enum class ParamKind { Float, Int, Bool, Choice };

    using ParamTextFn  = juce::String (*) (float, int);
    using ParamParseFn = float (*) (const juce::String&);

    struct ParamSpec
    {
        const char*  id;
        const char*  name;
        ParamKind    kind;
        float        start, end, step, skew;   // int: min, max; bool: 0, 1; choice: 0, n - 1
        float        defaultValue;             // real value; bool 0/1; choice index
        ParamTextFn  text;                     // nullptr: the parameter type's own text
        ParamParseFn parse;                    // nullptr: the parameter type's own parse
        const char*  choices;                  // choice labels separated by '|', else nullptr
    };

    constexpr int kNumParameters = 116;

    extern const std::array<ParamSpec, kNumParameters> kParameterTable;

    // The row of an identifier, or nullptr.
    const ParamSpec* findParamSpec (juce::StringRef id) noexcept;

    // Choice labels of a choice row.
    juce::StringArray choiceLabels (const ParamSpec& spec);
}
