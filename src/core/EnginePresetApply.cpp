/*
 * Writes a chosen factory preset row into the plugin's parameters, with one apply method per
 * engine. Those methods return before changing anything when the index is outside the factory
 * range. Values that are not parameters, such as the feedback EQ bands, the chain order and the
 * chop seed, go to members of the processor instead. applyMoodChopPresetAt sits above the mood and
 * chop methods: it reads the selected bank, records the name, then applies a factory row or loads
 * a user preset by name.
 */
#include "core/PluginProcessor.h"
#include "presets/LibraryTables.h"
#include "presets/engine/EngineFactoryPresets.h"
#include "presets/engine/EnginePresetFiles.h"

namespace
{
bool validFactoryIndex (int index) noexcept
{
    // One comparison covers both ends: a negative index becomes a huge unsigned number, so -1
    // turns into 4294967295 and fails like an index past the end.
    return (unsigned) index < (unsigned) lm::kNumFactoryPresets;
}

// Column k of a row, looked up by identifier.
template <size_t N>
float columnValue (const std::array<const char*, N>& columnIds, const std::array<float, N>& row, const char* id)
{
    for (size_t k = 0; k < N; ++k)
        if (juce::String (columnIds[k]) == id)
            return row[k];
    // An unknown id raises an assertion in a debug build; in a release build the 0 below is
    // returned and the caller writes it to the parameter.
    jassertfalse;
    return 0.0f;
}
}

//==============================================================================
void LarkmoorAudioProcessor::applyDelayPreset (int index)
{
    if (! validFactoryIndex (index))
        return;

    const auto& r = lm::kDelayFactoryPresets[(size_t) index];
    // A parameter of a locked tile keeps its value; the pitch-bend settings
    // follow every factory preset, locked or not.
    auto locked = [this] (const char* id)
    {
        const int group = lm::delayLockGroupOf (id);
        // The sign test must come first, because a negative group cast to size_t would be a huge
        // index into the lock set.
        return group >= 0 && group != lm::kDelayPitchBendLockGroup && delayLockGroups.get ((size_t) group);
    };
    auto set = [this, &locked] (const char* id, float value)
    {
        if (! locked (id))
            lm::setParameterReal (apvts, id, value);
    };
    auto setSwitch = [this, &locked] (const char* id, bool on)
    {
        if (! locked (id))
            lm::setParameterNormalised (apvts, id, on ? 1.0f : 0.0f);
    };

    set ("delayMode", (float) r.delayMode);
    setSwitch ("syncMode", r.syncMode == 1);
    set ("noteDivision", (float) r.noteDivision);
    set ("delayTime", r.delayTime);
    setSwitch ("pingPong", r.pingPong == 1);
    set ("feedback", r.feedback);
    set ("mix", r.mix);
    set ("saturation", r.saturation);
    set ("ducking", r.ducking);

    set ("driftMode", (float) r.driftMode);
    set ("driftRange", r.driftRange);
    set ("driftRate", r.driftRate);
    set ("driftGravity", r.driftGravity);
    set ("driftStep1", r.driftStep1);
    set ("driftPilot", r.driftPilot);

    // Starting from kFlatEq means a row without an EQ table replaces the previous preset's bands
    // instead of leaving them in force. A row's table must hold at least bands.size() values,
    // since that many are copied.
    lm::EqBandArray bands = lm::kFlatEq;
    if (r.eqTable != nullptr)
        std::copy (r.eqTable, r.eqTable + bands.size(), bands.begin());
    feedbackEqBands.store (bands);
    feedbackEqSerial.fetch_add (1);

    std::array<int, lm::kNumDelayStages> chain = lm::kDefaultDelayChainOrder;
    if (r.chainTable != nullptr)
        for (size_t i = 0; i < chain.size(); ++i)
            chain[i] = (int) r.chainTable[i];
    // A row with a repeated or out-of-range stage, such as 0,1,2,3,4,4, ends up as the default
    // order here.
    delayChainOrder.store (lm::validDelayChainOrder (chain));

    delayPresetName = lm::kDelayFactoryNames[(size_t) index];
}

juce::String LarkmoorAudioProcessor::getDelayPresetCategory (int index)
{
    return validFactoryIndex (index) ? juce::String (lm::kDelayFactoryCategories[(size_t) index])
                                     : juce::String ("Clean");
}

//==============================================================================
void LarkmoorAudioProcessor::applyTexturePreset (int index)
{
    if (! validFactoryIndex (index))
        return;

    // Values are looked up by id, so the table's columns need not be in the order of
    // kTexturePresetIds.
    const auto& row = lm::kTextureFactoryValues[(size_t) index];
    // The eleven sound controls in file order, then the mix column.
    for (auto* id : lm::kTexturePresetIds)
        if (juce::String (id) != "texMix")
            lm::setParameterReal (apvts, id, columnValue (lm::kTextureFactoryColumnIds, row, id));
    lm::setParameterReal (apvts, "texMix", columnValue (lm::kTextureFactoryColumnIds, row, "texMix"));
}

void LarkmoorAudioProcessor::applyHarmonicPreset (int index)
{
    if (! validFactoryIndex (index))
        return;

    const auto& row = lm::kHarmonicFactoryValues[(size_t) index];
    for (auto* id : lm::kHarmonicFactoryApplyOrder)
        lm::setParameterReal (apvts, id, columnValue (lm::kHarmonicFactoryColumnIds, row, id));
    // Requested once, after the last value, so the retune follows the complete row.
    requestHarmonicRetune();
}

void LarkmoorAudioProcessor::applyMoodPreset (int index)
{
    if (! validFactoryIndex (index))
        return;

    lm::setParameterReal (apvts, "moodMode", 0.0f);
    const auto& row = lm::kMoodFactoryValues[(size_t) index];
    // Ids and values are paired by position here, so kMoodFactoryColumnIds must list the columns
    // in the order of the row.
    for (size_t k = 0; k < row.size(); ++k)
        lm::setParameterReal (apvts, lm::kMoodFactoryColumnIds[k], row[k]);
}

void LarkmoorAudioProcessor::applyChopPreset (int index)
{
    if (! validFactoryIndex (index))
        return;

    lm::setParameterReal (apvts, "moodMode", 1.0f);
    const auto& row = lm::kChopFactoryValues[(size_t) index];
    // The seed shares the row with the parameters but is not one, so its column is skipped and
    // stored in chopUserSeed below.
    for (size_t k = 0; k < row.size(); ++k)
        if ((int) k != lm::kChopSeedColumn)
            lm::setParameterReal (apvts, lm::kChopFactoryColumnIds[k], row[k]);
    chopUserSeed.store ((int) row[(size_t) lm::kChopSeedColumn]);
}

bool LarkmoorAudioProcessor::isChopBankSelected() const
{
    if (auto* raw = apvts.getRawParameterValue ("moodMode"))
        return raw->load() > 0.5f;
    return false;
}

void LarkmoorAudioProcessor::applyMoodChopPresetAt (int index, const juce::StringArray& userNames)
{
    const bool chop = isChopBankSelected();
    const auto& names = chop ? lm::kChopFactoryNames : lm::kMoodFactoryNames;

    // The index runs through the factory names first and the user names after them, so
    // kNumFactoryPresets itself means userNames[0]. A negative index or one past the end keeps
    // "Default", which is still recorded as the bank's name.
    juce::String name ("Default");
    if (validFactoryIndex (index))
        name = names[(size_t) index];
    else if (index >= lm::kNumFactoryPresets && index - lm::kNumFactoryPresets < userNames.size())
        name = userNames[index - lm::kNumFactoryPresets];

    (chop ? chopPresetName : moodPresetName) = name;

    if (validFactoryIndex (index))
    {
        if (chop)
            applyChopPreset (index);
        else
            applyMoodPreset (index);
        return;
    }

    // A user entry (an index past the end names no file and applies nothing).
    if (index >= lm::kNumFactoryPresets && index - lm::kNumFactoryPresets < userNames.size())
        (chop ? chopPresetStore : moodPresetStore).load (name);
}
