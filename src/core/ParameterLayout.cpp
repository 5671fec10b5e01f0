/*
 * Turns the rows of the parameter table into JUCE parameters and hands them to the processor's
 * value tree as one layout. createParameterLayout walks the table in order, and makeParameter
 * picks the JUCE class by the row's kind, so a range, default or text conversion is changed in the
 * table and not here. The note division labels are kept apart, because that parameter is a plain
 * integer that indexes them.
 */
#include "core/ParameterTable.h"
#include "core/PluginProcessor.h"

namespace
{
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const lm::ParamSpec& p)
{
    // The 1 is JUCE's version hint, the same for each row; the identifier is also the key by which
    // saved states find the parameter.
    const juce::ParameterID pid { p.id, 1 };

    switch (p.kind)
    {
        case lm::ParamKind::Float:
        {
            auto attributes = juce::AudioParameterFloatAttributes();
            // Without a text function the attributes stay untouched and JUCE formats the value
            // itself; the parser below works the same way.
            if (p.text != nullptr)
                attributes = attributes.withStringFromValueFunction (p.text);
            if (p.parse != nullptr)
                attributes = attributes.withValueFromStringFunction (p.parse);
            // A skew below 1 gives the low end more travel: delayTime (1 to 2000, skew 0.35)
            // stands at about 277 ms at half travel. The final false keeps the skew from being
            // mirrored around the centre.
            return std::make_unique<juce::AudioParameterFloat> (
                pid, p.name, juce::NormalisableRange<float> (p.start, p.end, p.step, p.skew, false),
                p.defaultValue, attributes);
        }
        case lm::ParamKind::Int:
            return std::make_unique<juce::AudioParameterInt> (pid, p.name, (int) p.start, (int) p.end,
                                                              (int) p.defaultValue);
        case lm::ParamKind::Bool:
            return std::make_unique<juce::AudioParameterBool> (pid, p.name, p.defaultValue > 0.5f);
        // The range comes from the number of labels alone; the row's start and end are not read
        // here.
        case lm::ParamKind::Choice:
            return std::make_unique<juce::AudioParameterChoice> (pid, p.name, lm::choiceLabels (p),
                                                                 (int) p.defaultValue);
    }
    return nullptr;
}
}

juce::AudioProcessorValueTreeState::ParameterLayout LarkmoorAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The order of adding sets the host's parameter index, so it has to follow the table, whose
    // rows sit at their P:: positions.
    for (auto& spec : lm::kParameterTable)
        layout.add (makeParameter (spec));
    return layout;
}

// Indexed by noteDivision, whose range 0 to 13 matches these 14 labels; its default of 5 selects
// "1/4". Adding or removing a label means changing that range too.
const juce::StringArray& LarkmoorAudioProcessor::getNoteDivisionNames()
{
    // Built once, on first use, and kept for the life of the program.
    static const juce::StringArray names { "1/1", "1/2d", "1/2", "1/2t", "1/4d", "1/4", "1/4t",
                                           "1/8d", "1/8", "1/8t", "1/16d", "1/16", "1/16t", "1/32" };
    return names;
}
