#pragma once

#include "dsp/ParamIndex.h"

#include <juce_core/juce_core.h>
#include <array>

// The one table of host parameters: position, identifier, name, kind, range,
// default and text conversions, in host order. The layout, the tests and the
// preset tools all read this table. Each row carries its P:: position; a
// compile-time check holds every row against the parameter list
// (dsp/ParamList.h), from which P:: is made.
namespace lm
{
    enum class ParamKind { Float, Int, Bool, Choice };

    using ParamTextFn  = juce::String (*) (float, int);
    using ParamParseFn = float (*) (const juce::String&);

    struct ParamSpec
    {
        int          index;                    // the row's P:: position (and host parameter index)
        const char*  id;
        const char*  name;
        ParamKind    kind;
        float        start, end, step, skew;   // int: min, max; bool: 0, 1; choice: 0, n - 1
        float        defaultValue;             // real value; bool 0/1; choice index
        ParamTextFn  text;                     // nullptr: the parameter type's own text
        ParamParseFn parse;                    // nullptr: the parameter type's own parse
        const char*  choices;                  // choice labels separated by '|', else nullptr
    };

    constexpr int kNumParameters = kNumHostParameters;
    static_assert (kNumParameters == 116, "the host sees 116 parameters; saved states depend on it");

    extern const std::array<ParamSpec, kNumParameters> kParameterTable;

    // The row of an identifier, or nullptr.
    const ParamSpec* findParamSpec (juce::StringRef id) noexcept;

    // Choice labels of a choice row.
    juce::StringArray choiceLabels (const ParamSpec& spec);
}
