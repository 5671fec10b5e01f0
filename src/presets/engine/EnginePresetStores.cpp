/*
 * Saves and loads one engine's user presets as XML, with the kind given to the constructor
 * selecting folder, tag, root element and id table. A save checks the name, builds the element,
 * adds parameter attributes and then extra keys, and writes the file; a load reads the element,
 * then applies parameters and extra keys in that order. Values that are not in the id tables (the
 * CHOP seed, the DELAY gestures, feedback EQ and stage chain) pass through addExtraKeys and
 * applyExtraKeys, which must agree on attribute names and text forms.
 */
#include "presets/EnginePresetStores.h"
#include "core/DelayChainText.h"
#include "core/ParameterText.h"
#include "presets/engine/EnginePresetFiles.h"
#include "presets/engine/GestureText.h"

#include <cmath>
#include <cstring>

namespace
{
namespace kinds = lm::engineKinds;

// Compares the tag text rather than addresses, so a copied kind still matches. Both tags must be
// non-null.
bool isKind (const lm::EnginePresetKind& kind, const lm::EnginePresetKind& other) noexcept
{
    return std::strcmp (kind.tag, other.tag) == 0;
}

// The parameter ids a kind's files store after `presetName`, in file order.
struct IdList
{
    const char* const* ids;
    int count;
};

// The result only points into `ids`, which must outlive it; the preset tables do, being
// namespace-scope constants.
template <size_t N>
IdList listOf (const std::array<const char*, N>& ids)
{
    return { ids.data(), (int) N };
}

IdList presetIdsOf (const lm::EnginePresetKind& kind)
{
    if (isKind (kind, kinds::texture)) return listOf (lm::kTexturePresetIds);
    if (isKind (kind, kinds::harmonic)) return listOf (lm::kHarmonicPresetIds);
    if (isKind (kind, kinds::mood)) return listOf (lm::kMoodPresetIds);
    if (isKind (kind, kinds::chop)) return listOf (lm::kChopPresetIds);
    if (isKind (kind, kinds::delay)) return listOf (lm::kDelayPresetIds);
    // The assertion stops debug builds only; a release build goes on with the null pointer, paired
    // with a count of 0.
    jassertfalse;   // DIFFUSION keeps its own slot bank
    return { nullptr, 0 };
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
    // Trimming serves this blank test alone; the name travels on as typed, into the file name and
    // into `presetName`.
    if (name.trim().isEmpty())
        return {};
    return lm::safePresetFile (dir, name, kind.tag);
}

// Null stands for a refused name as well as for a file that could not be read, so load answers
// false to both.
std::unique_ptr<juce::XmlElement> readUserPreset (const juce::File& dir, const lm::EnginePresetKind& kind,
                                                  const juce::String& name)
{
    const auto f = lm::safePresetFile (dir, name, kind.tag);
    if (f == juce::File())
        return {};
    return lm::readPresetElement (f);
}

// The bands lie flat in one array, field f of band b at b * kEqBandFields + f. Fields are joined
// by ":" and bands by ";", so two bands of two fields would read "a:b;c:d".
juce::String feedbackEqText (const lm::EqBandArray& bands)
{
    juce::StringArray bandTexts;
    for (int b = 0; b < lm::kNumEqBands; ++b)
    {
        juce::StringArray fields;
        for (int f = 0; f < lm::kEqBandFields; ++f)
            fields.add (lm::fourDecimals ((double) bands[(size_t) (b * lm::kEqBandFields + f)]));
        bandTexts.add (fields.joinIntoString (":"));
    }
    return bandTexts.joinIntoString (";");
}

// Stages 1, 0, 2 give "1,0,2", the form delayChainOrderFromText gets back on loading.
juce::String chainOrderText (const lm::PresetHost::ChainOrder& order)
{
    juce::StringArray chain;
    for (auto stage : order)
        chain.add (juce::String (stage));
    return chain.joinIntoString (",");
}
}

//==============================================================================
EnginePresetStore::EnginePresetStore (lm::PresetHost& h, const lm::EnginePresetKind& k)
    : host (h), presetKind (k)
{
    // The table is looked up once and kept as a borrowed pointer and count, which save and load
    // then share.
    const auto list = presetIdsOf (k);
    ids = list.ids;
    numIds = list.count;
}

bool EnginePresetStore::isChopBank() const noexcept { return isKind (presetKind, kinds::chop); }

// Resolved again on every call, and enginePresetDir creates a missing folder, so even listing
// names can create it.
juce::File EnginePresetStore::getDir() const { return lm::enginePresetDir (presetKind.folder); }
juce::StringArray EnginePresetStore::getUserPresetNames() const { return lm::listUserPresetNames (getDir()); }

bool EnginePresetStore::exists (const juce::String& name) const
{
    return lm::enginePresetExists (getDir(), presetKind.tag, name);
}

bool EnginePresetStore::save (const juce::String& name)
{
    const auto file = saveTarget (getDir(), presetKind, name);
    if (file == juce::File())
        return false;

    auto e = newPreset (presetKind, name);
    lm::addParameterAttributes (*e, ids, numIds, host.parameterTree());
    addExtraKeys (*e);
    return lm::writePresetElement (*e, file);
}

bool EnginePresetStore::remove (const juce::String& name)
{
    return lm::removeEnginePreset (getDir(), presetKind.tag, name);
}

bool EnginePresetStore::rename (const juce::String& oldName, const juce::String& newName)
{
    return lm::renameEnginePreset (getDir(), presetKind.tag, oldName, newName);
}

bool EnginePresetStore::load (const juce::String& name)
{
    // Everything that can fail happens before the first parameter is set, so a failed load leaves
    // the current sound as it was.
    auto e = readUserPreset (getDir(), presetKind, name);
    if (e == nullptr)
        return false;

    lm::applyParameterAttributes (*e, ids, numIds, host.parameterTree());
    applyExtraKeys (*e);
    return true;
}

//==============================================================================
void EnginePresetStore::addExtraKeys (juce::XmlElement& e) const
{
    if (isChopBank())
    {
        // A store without a seed getter still writes the key, with 0.
        e.setAttribute ("chopUserSeed", seedGetter != nullptr ? seedGetter() : 0);
    }
    else if (isKind (presetKind, kinds::delay))
    {
        auto& tree = host.parameterTree();
        e.setAttribute (lm::gesturetext::delay.property, tree.state.getProperty (lm::gesturetext::delay.property).toString());
        e.setAttribute ("feedbackEQ", feedbackEqText (host.feedbackEq()));
        e.setAttribute ("chainOrder", chainOrderText (host.delayChain()));
    }
}

void EnginePresetStore::applyExtraKeys (const juce::XmlElement& e)
{
    if (isKind (presetKind, kinds::harmonic))
    {
        // Older files have one vowel control: its depth also sets the vowel mix.
        if (! e.hasAttribute ("harmVowelMix") && e.hasAttribute ("harmVowelDepth"))
        {
            // A file holding depth 58 and no mix sets the mix to 58. The finite check follows the
            // cast to float, so it covers the value actually passed on.
            const auto depth = (float) lm::text::fieldNumber (e.getStringAttribute ("harmVowelDepth"));
            if (std::isfinite (depth))
                lm::setParameterReal (host.parameterTree(), "harmVowelMix", depth);
        }
    }
    else if (isChopBank())
    {
        // Without the attribute, or without a setter, the current seed stays.
        if (seedSetter != nullptr && e.hasAttribute ("chopUserSeed"))
            seedSetter (lm::text::leadingInteger (e.getStringAttribute ("chopUserSeed")));
    }
    else if (isKind (presetKind, kinds::delay))
    {
        auto& tree = host.parameterTree();
        // Set even when the file lacks the attribute: the text then becomes empty, so gestures of
        // the previously loaded preset do not linger. The null undo manager keeps the change out
        // of any undo history.
        tree.state.setProperty (lm::gesturetext::delay.property,
                                e.getStringAttribute (lm::gesturetext::delay.property), nullptr);

        // What the text does not give keeps its value; the whole table reaches
        // the audio thread in one consistent write.
        auto bands = host.feedbackEq();
        // `bands` is a local copy, so a text the reader turns down changes nothing in the host.
        if (lm::readFeedbackEqText (e.getStringAttribute ("feedbackEQ"), bands))
            host.publishFeedbackEq (bands);

        // Chain: a permutation of the stage kinds, else the default order (the
        // rule the host state follows too).
        if (const auto order = lm::delayChainOrderFromText (e.getStringAttribute ("chainOrder")))
            host.publishDelayChain (*order);
    }
}
