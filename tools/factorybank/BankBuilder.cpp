/*
 * Turns the parsed preset lists into the bytes of a preset bank. buildBankRecords drives a single
 * processor through the presets in turn: applyPreset sets its state, and a document is then built
 * from that state. bankBytes sorts the records and joins them into one block, and gzip compresses
 * a block. Problems are collected as text in the caller's errors array instead of stopping the
 * run, so records can come back alongside errors and the caller has to look at both.
 */
#include "BankBuilder.h"

#include "core/ParameterTable.h"
#include "core/PluginProcessor.h"
#include "presets/LibraryPaths.h"
#include "presets/LibraryTables.h"
#include "presets/PresetDocument.h"

#include <set>

namespace lmbank
{
namespace
{
    // Indexed by engine number, so the order must match the numbers used in a preset's chain.
    const char* const kEngineBypassIds[] = { "bypassDelay", "bypassDiffusion", "bypassTexture", "bypassHarmonic",
                                             "bypassMood" };

    // Takes the value in the parameter's own units. An unknown id adds an error and changes
    // nothing.
    void setReal (LarkmoorAudioProcessor& p, const juce::String& id, float value, int line, const juce::String& where,
                  juce::StringArray& errors)
    {
        auto* param = p.apvts.getParameter (id);
        if (param == nullptr)
        {
            errors.add (where + ":" + juce::String (line) + ": the processor has no parameter " + id);
            return;
        }
        param->setValueNotifyingHost (param->convertTo0to1 (value));

        // The parameter snaps to its step; anything further off means the
        // table and the processor disagree.
        const auto spec = lm::findParamSpec (id);
        const auto stored = param->convertFrom0to1 (param->getValue());
        // Half a step allows for rounding, and 0.001 for float noise: a step of 0.1 accepts a
        // difference of up to 0.051, as does a parameter without a spec.
        const auto tolerance = (spec != nullptr ? spec->step * 0.5f : 0.05f) + 0.001f;
        if (std::abs (stored - value) > tolerance)
            errors.add (where + ":" + juce::String (line) + ": " + id + " " + juce::String (value) + " is stored as "
                        + juce::String (stored));
    }

    juce::StringArray allCategories()
    {
        juce::StringArray categories;
        for (auto* c : lm::kEffectCategories)
            categories.add (c);
        for (auto* c : lm::kInstrumentCategories)
            categories.add (c);
        return categories;
    }

    // The four paths the bank shares with the first-generation library on purpose.
    const char* const kSharedPaths[] = { "Keys/Rhodes Chorus.lmpreset", "Synths/Arp Bounce.lmpreset",
                                         "Vocals/Vocal Plate.lmpreset", "Vocals/Vocal Slap.lmpreset" };

    // Other first-generation paths: the legacy clean-up deletes them, so the
    // current bank must not reuse them.
    bool isRetiredPath (const juce::String& path)
    {
        // This match is case-sensitive while the legacy one is not, so a shared path respelled in
        // another case is still compared with the legacy list.
        for (auto* shared : kSharedPaths)
            if (path == shared)
                return false;
        for (auto* legacy : lm::kLegacyBank)
            if (path.equalsIgnoreCase (legacy))
                return true;
        return false;
    }

    // The state part of a document, without the attributes that name the preset.
    juce::String soundOf (const juce::XmlElement& document)
    {
        // Works on a copy because the caller still writes the full document, names included.
        juce::XmlElement copy (document);
        for (auto* key : { "presetName", "presetFolder", "presetFavorite", "presetAuthor", "presetDescription",
                           "presetDate", "presetPack" })
            copy.removeAttribute (key);
        return copy.toString (juce::XmlElement::TextFormat().singleLine());
    }
}

void resetToDefaults (LarkmoorAudioProcessor& p)
{
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost (param->getDefaultValue());

    // These values are stored apart from the parameters, so the loop above does not reset them.
    p.engineOrder.store (lm::kDefaultEngineOrder);
    p.delayChainOrder.store (lm::kDefaultDelayChainOrder);
    p.feedbackEqBands.store (lm::defaultFeedbackEqBands());
    p.chopUserSeed.store (0);

    std::array<int, lm::kNumChopSteps> noSteps;
    noSteps.fill (-1);
    p.chopSweeps.store (noSteps);
    p.chopGrains.store (noSteps);
}

// Layers are applied from general to specific, and later ones win: defaults, base.txt, the engine
// switches and moodMode, then the preset's own parameters. Starting from the defaults keeps the
// previous preset from leaking into this one.
void applyPreset (LarkmoorAudioProcessor& p, const FactoryLists& lists, const PresetSpec& preset,
                  juce::StringArray& errors)
{
    resetToDefaults (p);

    for (auto& s : lists.base)
        setReal (p, s.id, s.value, s.line, "base.txt", errors);

    for (int e = 0; e < lm::numEngines; ++e)
    {
        // A chain of {0, 2} stores 0 for bypassDelay and bypassTexture and 1 for the other three.
        const bool on = std::find (preset.chain.begin(), preset.chain.end(), e) != preset.chain.end();
        setReal (p, kEngineBypassIds[e], on ? 0.0f : 1.0f, preset.line, preset.file, errors);
    }
    setReal (p, "moodMode", preset.chopMode ? 1.0f : 0.0f, preset.line, preset.file, errors);

    for (auto& s : preset.params)
        setReal (p, s.id, s.value, s.line, preset.file, errors);

    p.engineOrder.store (engineOrderFor (preset.chain));
    p.delayChainOrder.store (delayChainOrderFor (preset.delayStages));
    // The lists count patterns from 1 and the processor from 0, so pattern 1 gives the same seed
    // as a reset.
    p.chopUserSeed.store (preset.chopPattern - 1);

    std::array<int, lm::kNumChopSteps> sweeps, grains;
    sweeps.fill (-1);
    grains.fill (-1);
    // A shorter list leaves -1 in the remaining steps; entries beyond the last step are ignored.
    for (size_t i = 0; i < preset.chopSweeps.size() && i < sweeps.size(); ++i)
        sweeps[i] = preset.chopSweeps[i];
    for (size_t i = 0; i < preset.chopGrains.size() && i < grains.size(); ++i)
        grains[i] = preset.chopGrains[i];
    p.chopSweeps.store (sweeps);
    p.chopGrains.store (grains);

    auto bands = lm::defaultFeedbackEqBands();
    for (auto& band : preset.eq)
    {
        // The bands lie in one flat array, so band.band must be a valid zero-based row. Fields not
        // written here, and bands the preset does not list, keep their defaults.
        auto* row = bands.data() + band.band * lm::kEqBandFields;
        row[0] = band.frequency;
        row[1] = band.gainDb;
        row[2] = band.q;
        row[3] = (float) band.type;
        row[6] = 1.0f;
    }
    p.feedbackEqBands.store (bands);
}

std::vector<BankRecord> buildBankRecords (LarkmoorAudioProcessor& p, const FactoryLists& lists,
                                          juce::StringArray& errors)
{
    const auto categories = allCategories();
    std::map<juce::String, int> perCategory;
    std::set<juce::String> paths;
    std::map<juce::String, juce::String> sounds;
    std::vector<BankRecord> records;

    for (auto& preset : lists.presets)
    {
        const auto where = preset.file + ":" + juce::String (preset.line) + ": ";
        if (! categories.contains (preset.category))
            errors.add (where + "\"" + preset.category + "\" is not a factory category");
        if (! lm::isLegalPresetName (preset.name) || preset.name != preset.name.trim())
            errors.add (where + "\"" + preset.name + "\" is not a legal preset name");

        const auto path = preset.category + "/" + preset.name + ".lmpreset";
        // Lower-casing makes paths that differ only in case collide, as their files would on a
        // case-insensitive disk.
        if (! paths.insert (path.toLowerCase()).second)
            errors.add (where + "\"" + path + "\" appears twice");
        if (isRetiredPath (path))
            errors.add (where + "\"" + path + "\" is a first-generation path that the legacy clean-up removes");
        ++perCategory[preset.category];

        applyPreset (p, lists, preset, errors);

        lm::PresetAttributes attributes;
        attributes.name = preset.name;
        attributes.folder = juce::String (lm::kFactoryFolder) + "/" + preset.category;
        attributes.favourite = false;
        attributes.author = kFactoryAuthor;
        attributes.description = preset.description;
        attributes.date = kFactoryPresetDate;
        attributes.pack = {};

        // Reads the processor's current state, so applyPreset must have run for this same preset
        // first.
        auto document = lm::buildPresetDocument (p, attributes, lm::PresetDocumentKind::factory);
        if (document == nullptr)
        {
            errors.add (where + "no document for \"" + preset.name + "\"");
            continue;
        }

        const auto sound = soundOf (*document);
        // emplace keeps the first path for a sound, so later duplicates are reported against that
        // one.
        if (auto [it, fresh] = sounds.emplace (sound, path); ! fresh)
            errors.add (where + "\"" + path + "\" sounds exactly like \"" + it->second + "\"");

        records.push_back ({ path, lm::factoryDocumentText (*document) });
    }

    for (auto& c : categories)
        if (perCategory[c] != 20)
            errors.add ("category " + c + " holds " + juce::String (perCategory[c]) + " presets, not 20");
    for (auto* shared : kSharedPaths)
        if (paths.count (juce::String (shared).toLowerCase()) == 0)
            errors.add (juce::String ("the bank lacks ") + shared + ", which it shares with the first-generation library");
    if (perCategory.size() != (size_t) categories.size())
        errors.add ("the lists name a category that is not a factory category");

    return records;
}

juce::MemoryBlock bankBytes (std::vector<BankRecord> records)
{
    // Comparing raw UTF-8 bytes gives an order that depends on neither locale nor input order;
    // capitals sort before lower case.
    std::sort (records.begin(), records.end(), [] (const BankRecord& a, const BankRecord& b) {
        return std::strcmp (a.path.toRawUTF8(), b.path.toRawUTF8()) < 0;
    });

    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out << "LMPRESETS\t2\t" << juce::String ((int) records.size()) << "\n";
    for (auto& r : records)
    {
        const auto utf8 = r.body.toUTF8();
        // sizeInBytes counts the terminating null, which is not written: "é" reports 3 and writes
        // 2. The size must be exact because the next record follows the body without a separator.
        const auto size = utf8.sizeInBytes() - 1;
        out << r.path << "\t" << juce::String ((juce::int64) size) << "\n";
        out.write (utf8.getAddress(), size);
    }
    // The stream over-allocates as it grows; flushing trims the block to the bytes written.
    out.flush();
    return block;
}

juce::MemoryBlock gzip (const juce::MemoryBlock& data)
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        // Level 9 is zlib's strongest compression; 15 selects the 32 KB window and adding 16 asks
        // for a gzip wrapper instead of a zlib one.
        juce::GZIPCompressorOutputStream zip (out, 9, 15 + 16);
        zip.write (data.getData(), data.getSize());
        // Finishes the compressed stream. The inner scope then destroys both streams, trimming the
        // block before it is returned.
        zip.flush();
    }
    return block;
}
}
