#include "presets/EnginePresetStores.h"
#include "core/DelayChainText.h"
#include "core/ParameterText.h"
#include "core/PluginProcessor.h"
#include "presets/engine/EnginePresetFiles.h"

#include <cmath>

namespace
{
namespace kinds = lm::engineKinds;

template <size_t N>
void addIds (juce::XmlElement& e, const std::array<const char*, N>& ids, juce::AudioProcessorValueTreeState& apvts)
{
    lm::addParameterAttributes (e, ids.data(), (int) N, apvts);
}

template <size_t N>
void applyIds (const juce::XmlElement& e, const std::array<const char*, N>& ids,
               juce::AudioProcessorValueTreeState& apvts)
{
    lm::applyParameterAttributes (e, ids.data(), (int) N, apvts);
}

// A new preset element: root, then `presetName` as passed.
std::unique_ptr<juce::XmlElement> newPreset (const lm::EnginePresetKind& kind, const juce::String& name)
{
    auto e = std::make_unique<juce::XmlElement> (kind.root);
    e->setAttribute ("presetName", name);
    return e;
}

// The file a save of `name` writes, or File() when the name is refused.
juce::File saveTarget (const juce::File& dir, const lm::EnginePresetKind& kind, const juce::String& name)
{
    if (name.trim().isEmpty())
        return {};
    return lm::safePresetFile (dir, name, kind.tag);
}

std::unique_ptr<juce::XmlElement> readUserPreset (const juce::File& dir, const lm::EnginePresetKind& kind,
                                                  const juce::String& name)
{
    const auto f = lm::safePresetFile (dir, name, kind.tag);
    if (f == juce::File())
        return {};
    return lm::readPresetElement (f);
}

// Feedback-EQ fields as the EQ editor bounds them; anything from a file is kept inside.
float clampEqField (int field, float value)
{
    using L = lm::EqLimits;
    switch (field)
    {
        case 0: return juce::jlimit (L::minFrequency, L::maxFrequency, value);
        case 1: return juce::jlimit (L::minGainDb, L::maxGainDb, value);
        case 2: return juce::jlimit (L::minQ, L::maxQ, value);
        case 3: return juce::jlimit (0.0f, L::maxBandType, value);
        default: return value;
    }
}
}

//==============================================================================
juce::File TexturePresetStore::getDir() const { return lm::enginePresetDir (kinds::texture.folder); }
juce::StringArray TexturePresetStore::getUserPresetNames() const { return lm::listUserPresetNames (getDir()); }
bool TexturePresetStore::exists (const juce::String& name) const
{
    return lm::enginePresetExists (getDir(), kinds::texture.tag, name);
}

bool TexturePresetStore::save (const juce::String& name)
{
    const auto file = saveTarget (getDir(), kinds::texture, name);
    if (file == juce::File())
        return false;
    auto e = newPreset (kinds::texture, name);
    addIds (*e, lm::kTexturePresetIds, apvts);
    return lm::writePresetElement (*e, file);
}

bool TexturePresetStore::remove (const juce::String& name)
{
    return lm::removeEnginePreset (getDir(), kinds::texture.tag, name);
}

bool TexturePresetStore::rename (const juce::String& oldName, const juce::String& newName)
{
    return lm::renameEnginePreset (getDir(), kinds::texture.tag, oldName, newName);
}

bool TexturePresetStore::load (const juce::String& name)
{
    auto e = readUserPreset (getDir(), kinds::texture, name);
    if (e == nullptr)
        return false;
    applyIds (*e, lm::kTexturePresetIds, apvts);
    return true;
}

//==============================================================================
juce::File HarmonicPresetStore::getDir() const { return lm::enginePresetDir (kinds::harmonic.folder); }
juce::StringArray HarmonicPresetStore::getUserPresetNames() const { return lm::listUserPresetNames (getDir()); }
bool HarmonicPresetStore::exists (const juce::String& name) const
{
    return lm::enginePresetExists (getDir(), kinds::harmonic.tag, name);
}

bool HarmonicPresetStore::save (const juce::String& name)
{
    const auto file = saveTarget (getDir(), kinds::harmonic, name);
    if (file == juce::File())
        return false;
    auto e = newPreset (kinds::harmonic, name);
    addIds (*e, lm::kHarmonicPresetIds, apvts);
    return lm::writePresetElement (*e, file);
}

bool HarmonicPresetStore::remove (const juce::String& name)
{
    return lm::removeEnginePreset (getDir(), kinds::harmonic.tag, name);
}

bool HarmonicPresetStore::rename (const juce::String& oldName, const juce::String& newName)
{
    return lm::renameEnginePreset (getDir(), kinds::harmonic.tag, oldName, newName);
}

bool HarmonicPresetStore::load (const juce::String& name)
{
    auto e = readUserPreset (getDir(), kinds::harmonic, name);
    if (e == nullptr)
        return false;
    applyIds (*e, lm::kHarmonicPresetIds, apvts);

    // Older files have one vowel control: its depth also sets the vowel mix.
    if (! e->hasAttribute ("harmVowelMix") && e->hasAttribute ("harmVowelDepth"))
    {
        const auto depth = (float) lm::text::fieldNumber (e->getStringAttribute ("harmVowelDepth"));
        if (std::isfinite (depth))
            lm::setParameterReal (apvts, "harmVowelMix", depth);
    }
    return true;
}

//==============================================================================
const lm::EnginePresetKind& MoodPresetStore::kind() const noexcept
{
    return chopBank ? kinds::chop : kinds::mood;
}

juce::File MoodPresetStore::getDir() const { return lm::enginePresetDir (kind().folder); }
juce::StringArray MoodPresetStore::getUserPresetNames() const { return lm::listUserPresetNames (getDir()); }
bool MoodPresetStore::exists (const juce::String& name) const
{
    return lm::enginePresetExists (getDir(), kind().tag, name);
}

bool MoodPresetStore::save (const juce::String& name)
{
    const auto file = saveTarget (getDir(), kind(), name);
    if (file == juce::File())
        return false;

    auto e = newPreset (kind(), name);
    if (chopBank)
    {
        addIds (*e, lm::kChopPresetIds, apvts);
        e->setAttribute ("chopUserSeed", seedGetter != nullptr ? seedGetter() : 0);
    }
    else
    {
        addIds (*e, lm::kMoodPresetIds, apvts);
    }
    return lm::writePresetElement (*e, file);
}

bool MoodPresetStore::remove (const juce::String& name)
{
    return lm::removeEnginePreset (getDir(), kind().tag, name);
}

bool MoodPresetStore::rename (const juce::String& oldName, const juce::String& newName)
{
    return lm::renameEnginePreset (getDir(), kind().tag, oldName, newName);
}

bool MoodPresetStore::load (const juce::String& name)
{
    auto e = readUserPreset (getDir(), kind(), name);
    if (e == nullptr)
        return false;

    if (chopBank)
    {
        applyIds (*e, lm::kChopPresetIds, apvts);
        if (seedSetter != nullptr && e->hasAttribute ("chopUserSeed"))
            seedSetter (lm::text::leadingInteger (e->getStringAttribute ("chopUserSeed")));
    }
    else
    {
        applyIds (*e, lm::kMoodPresetIds, apvts);
    }
    return true;
}

//==============================================================================
juce::File DelayPresetStore::getDir() const { return lm::enginePresetDir (kinds::delay.folder); }
juce::StringArray DelayPresetStore::getUserPresetNames() const { return lm::listUserPresetNames (getDir()); }
bool DelayPresetStore::exists (const juce::String& name) const
{
    return lm::enginePresetExists (getDir(), kinds::delay.tag, name);
}

bool DelayPresetStore::save (const juce::String& name)
{
    const auto file = saveTarget (getDir(), kinds::delay, name);
    if (file == juce::File())
        return false;

    auto e = newPreset (kinds::delay, name);
    addIds (*e, lm::kDelayPresetIds, apvts);
    e->setAttribute ("gestureDelay", apvts.state.getProperty ("gestureDelay").toString());

    const auto bands = processor.feedbackEqBands.load();
    juce::StringArray bandTexts;
    for (int b = 0; b < lm::kNumEqBands; ++b)
    {
        juce::StringArray fields;
        for (int f = 0; f < lm::kEqBandFields; ++f)
            fields.add (lm::fourDecimals ((double) bands[(size_t) (b * lm::kEqBandFields + f)]));
        bandTexts.add (fields.joinIntoString (":"));
    }
    e->setAttribute ("feedbackEQ", bandTexts.joinIntoString (";"));

    juce::StringArray chain;
    for (auto kind : processor.delayChainOrder.load())
        chain.add (juce::String (kind));
    e->setAttribute ("chainOrder", chain.joinIntoString (","));

    return lm::writePresetElement (*e, file);
}

bool DelayPresetStore::remove (const juce::String& name)
{
    return lm::removeEnginePreset (getDir(), kinds::delay.tag, name);
}

bool DelayPresetStore::rename (const juce::String& oldName, const juce::String& newName)
{
    return lm::renameEnginePreset (getDir(), kinds::delay.tag, oldName, newName);
}

bool DelayPresetStore::load (const juce::String& name)
{
    auto e = readUserPreset (getDir(), kinds::delay, name);
    if (e == nullptr)
        return false;

    applyIds (*e, lm::kDelayPresetIds, apvts);

    apvts.state.setProperty ("gestureDelay", e->getStringAttribute ("gestureDelay"), nullptr);

    // Bands: ";" between bands, ":" between a band's values; what the text
    // does not give keeps its value. The whole table reaches the audio thread
    // in one consistent store.
    const auto eqText = e->getStringAttribute ("feedbackEQ");
    if (eqText.isNotEmpty())
    {
        auto bands = processor.feedbackEqBands.load();
        juce::StringArray bandTexts;
        bandTexts.addTokens (eqText, ";", {});
        for (int b = 0; b < juce::jmin (bandTexts.size(), lm::kNumEqBands); ++b)
        {
            juce::StringArray fields;
            fields.addTokens (bandTexts[b], ":", {});
            for (int f = 0; f < juce::jmin (fields.size(), lm::kEqBandFields); ++f)
            {
                const auto v = (float) lm::text::fieldNumber (fields[f]);
                if (std::isfinite (v))
                    bands[(size_t) (b * lm::kEqBandFields + f)] = clampEqField (f, v);
            }
        }
        processor.feedbackEqBands.store (bands);
        processor.feedbackEqSerial.fetch_add (1);
    }

    // Chain: a permutation of the stage kinds, else the default order (the
    // rule the host state follows too).
    if (const auto order = lm::delayChainOrderFromText (e->getStringAttribute ("chainOrder")))
        processor.delayChainOrder.store (*order);
    return true;
}
