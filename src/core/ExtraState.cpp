/*
 * Saves the plugin state that lives outside the parameters as properties of a value tree, and
 * restores it. writeExtraState and readExtraState are a pair: separators, field order and property
 * names must stay the same in both. A preset load skips the sections that belong to the session,
 * such as the note list, the note mask and the interface scale. The parameters must already be
 * restored when readExtraState runs, because the note mask is recorded together with the current
 * key and scale. What a missing property does differs by section: some values are reset, others
 * stay as they are.
 */
#include "core/DelayChainText.h"
#include "core/ParameterText.h"
#include "core/PluginProcessor.h"

#include <cmath>

namespace
{
namespace keys
{
    // These strings are the saved format itself: changing one makes the value stored under the old
    // name unreadable.
    const juce::Identifier harmPattern ("harmPattern"), chopUserSeed ("chopUserSeed"),
        harmScaleToggles ("harmScaleToggles"), harmKeyConfirmed ("harmKeyConfirmed"),
        engineOrder ("engineOrder"), lastOpenEngine ("lastOpenEngine"), delayChainOrder ("delayChainOrder"),
        harmPresetName ("harmPresetName"), texPresetName ("texPresetName"), delayPresetName ("delayPresetName"),
        diffPresetName ("diffPresetName"), moodPresetName ("moodPresetName"), chopPresetName ("chopPresetName"),
        masterPresetName ("masterPresetName"), masterPresetFolder ("masterPresetFolder"), uiScale ("uiScale"),
        feedbackEQ ("feedbackEQ"), thermae ("thermae"), chopSweeps ("chopSweeps"), chopGrains ("chopGrains");
}

// Pieces of a text split at every separator; an empty text gives none.
juce::StringArray tokens (const juce::String& text, const char* separator)
{
    // Empty pieces between separators are kept, so "1,,3" gives three pieces and later fields do
    // not shift to an earlier position.
    juce::StringArray out;
    if (text.isEmpty())
        return out;
    out.addTokens (text, separator, {});
    return out;
}

// Going through text makes a number and its written form read alike, which matters because a tree
// restored from XML holds its properties as strings.
int intValue (const juce::var& v) { return lm::text::leadingInteger (v.toString()); }
double numberValue (const juce::String& s) { return lm::text::fieldNumber (s); }

bool boolValue (const juce::var& v)
{
    // Any non-zero leading integer counts as true, and so do "true" and "yes" in any letter case;
    // a missing value reads as false.
    const auto text = v.toString();
    const auto trimmed = text.trim();
    return lm::text::leadingInteger (text) != 0 || trimmed.equalsIgnoreCase ("true")
           || trimmed.equalsIgnoreCase ("yes");
}

template <size_t N>
juce::String joinInts (const std::array<int, N>& values)
{
    juce::StringArray parts;
    for (auto v : values)
        parts.add (juce::String (v));
    return parts.joinIntoString (",");
}

// A complete permutation of 0 .. N-1 written as N comma-separated integers.
template <size_t N>
bool readPermutation (const juce::String& text, std::array<int, N>& out)
{
    // The result is collected in a local array and copied to `out` only at the end, so a rejected
    // text leaves the caller's order untouched. With N = 3, "2,0,1" is accepted, while "0,2,2"
    // fails at the repeated 2 and "0,1" fails on its length.
    const auto parts = tokens (text, ",");
    if (parts.size() != (int) N)
        return false;

    std::array<bool, N> seen {};
    std::array<int, N> values {};
    for (size_t i = 0; i < N; ++i)
    {
        const auto v = lm::text::leadingInteger (parts[(int) i]);
        // The range is tested before `seen` is indexed, so a negative or too large entry never
        // reaches the array.
        if (v < 0 || v >= (int) N || seen[(size_t) v])
            return false;
        seen[(size_t) v] = true;
        values[i] = v;
    }
    out = values;
    return true;
}

juce::String nameOrDefault (const juce::ValueTree& tree, const juce::Identifier& key)
{
    // The fallback passed to getProperty covers a missing property, and the test below covers one
    // that is present but empty.
    const auto name = tree.getProperty (key, "Default").toString();
    return name.isEmpty() ? juce::String ("Default") : name;
}

}

void LarkmoorAudioProcessor::writeExtraState (juce::ValueTree& tree) const
{
    // Each note becomes row:start:length:velocity and notes are joined by commas, for example
    // "3:0:4:100,5:4:2:80".
    juce::StringArray notes;
    for (int i = 0; i < harmPatternCount; ++i)
    {
        auto& n = harmPatternNotes[(size_t) i];
        notes.add (juce::String (n.row) + ":" + juce::String (n.start) + ":" + juce::String (n.length) + ":"
                   + juce::String (n.velocity));
    }
    tree.setProperty (keys::harmPattern, notes.joinIntoString (","), nullptr);
    tree.setProperty (keys::chopUserSeed, chopUserSeed.load(), nullptr);

    // One character per pitch class, in mask order and without separators; the reader relies on
    // the position alone.
    juce::String toggles;
    for (auto on : harmNoteMask.load())
        toggles << (on ? "1" : "0");
    tree.setProperty (keys::harmScaleToggles, toggles, nullptr);
    tree.setProperty (keys::harmKeyConfirmed, harmKeyConfirmed.load(), nullptr);
    tree.setProperty (keys::engineOrder, joinInts (engineOrder.load()), nullptr);
    tree.setProperty (keys::lastOpenEngine, lastOpenEngine, nullptr);
    tree.setProperty (keys::delayChainOrder, joinInts (delayChainOrder.load()), nullptr);
    tree.setProperty (keys::harmPresetName, harmPresetName, nullptr);
    tree.setProperty (keys::texPresetName, texPresetName, nullptr);
    tree.setProperty (keys::delayPresetName, delayPresetName, nullptr);
    tree.setProperty (keys::diffPresetName, diffPresetName, nullptr);
    tree.setProperty (keys::moodPresetName, moodPresetName, nullptr);
    tree.setProperty (keys::chopPresetName, chopPresetName, nullptr);
    tree.setProperty (keys::masterPresetName, presetManager.getCurrentPresetName(), nullptr);
    tree.setProperty (keys::masterPresetFolder, presetManager.getCurrentFolder(), nullptr);
    tree.setProperty (keys::uiScale, (double) uiScale, nullptr);

    // The bands are loaded once, so the whole text comes from a single copy. Fields are written
    // with four decimals, so finer detail is lost in a save: 0.70711 comes back as 0.7071.
    const auto bands = feedbackEqBands.load();
    juce::StringArray bandTexts;
    for (int b = 0; b < lm::kNumEqBands; ++b)
    {
        juce::StringArray fields;
        for (int f = 0; f < lm::kEqBandFields; ++f)
            fields.add (juce::String (bands[(size_t) (b * lm::kEqBandFields + f)], 4));
        bandTexts.add (fields.joinIntoString (":"));
    }
    tree.setProperty (keys::feedbackEQ, bandTexts.joinIntoString (";"), nullptr);

    // Seven floats come first and eight integers follow in the same ":" list. Nothing in the text
    // marks the boundary, so the reader finds it by counting.
    juce::StringArray thermae;
    for (auto v : thermaeSettings.floats)
        thermae.add (juce::String (v, 4));
    for (auto v : thermaeSettings.ints)
        thermae.add (juce::String (v));
    tree.setProperty (keys::thermae, thermae.joinIntoString (":"), nullptr);

    tree.setProperty (keys::chopSweeps, joinInts (chopSweeps.load()), nullptr);
    tree.setProperty (keys::chopGrains, joinInts (chopGrains.load()), nullptr);
}

void LarkmoorAudioProcessor::readExtraState (const juce::ValueTree& tree, bool isPresetLoad)
{
    const bool hostLoad = ! isPresetLoad;
    auto text = [&tree] (const juce::Identifier& key) { return tree.getProperty (key).toString(); };

    // 1. CHOP pattern seed
    chopUserSeed.store (tree.hasProperty (keys::chopUserSeed) ? intValue (tree[keys::chopUserSeed]) : 0);

    // 2. Harmonic note list
    if (hostLoad)
    {
        // The list is cleared before the text is looked at, so host state without any notes leaves
        // an empty pattern rather than the previous one.
        harmPatternCount = 0;
        harmPatternNotes.fill ({ 0, 0, 1, 100 });

        auto notes = tokens (text (keys::harmPattern), ",");
        for (int i = 0; i < juce::jmin (notes.size(), lm::kMaxPatternNotes); ++i)
        {
            auto fields = tokens (notes[i], ":");
            if (fields.size() < 3)
                continue;
            // The count goes up only for an entry with at least three fields, so a skipped entry
            // leaves no gap in the array. The loop limit of kMaxPatternNotes pieces keeps the
            // index in range.
            auto& n = harmPatternNotes[(size_t) harmPatternCount++];
            n.row = lm::text::leadingInteger (fields[0]);
            n.start = lm::text::leadingInteger (fields[1]);
            n.length = lm::text::leadingInteger (fields[2]);
            // An entry of three fields gets full velocity: "3:0:4" reads as 100, while "3:0:4:2"
            // is raised to 5.
            n.velocity = fields.size() > 3 ? juce::jlimit (5, 100, lm::text::leadingInteger (fields[3])) : 100;
        }
    }

    // 3. Harmonic note mask
    if (hostLoad)
    {
        const auto toggles = text (keys::harmScaleToggles);
        if (toggles.isNotEmpty())
        {
            // Starting from the current mask means a text shorter than the mask changes only the
            // leading notes.
            auto mask = harmNoteMask.load();
            for (int i = 0; i < juce::jmin (toggles.length(), lm::kNumPitchClasses); ++i)
                mask[(size_t) i] = toggles[i] == '1';
            harmNoteMask.store (mask);

            // The restored mask belongs to the restored key and scale: record
            // that pair, so neither the engine nor a newly opened editor
            // rebuilds it from the scale (which would drop hand-edited notes),
            // and let the lines retune to it.
            auto rawValue = [this] (const char* id)
            {
                const auto* value = apvts.getRawParameterValue (id);
                return value != nullptr ? (int) value->load() : 0;
            };
            const int key = juce::jlimit (0, 11, rawValue ("harmKey"));
            const int scaleValue = rawValue ("harmScale");
            // An unknown scale falls back to 0 instead of the nearest valid one, so 7 becomes 0,
            // whereas a key of 14 is limited to 11.
            const int scale = scaleValue >= 0 && scaleValue <= 4 ? scaleValue : 0;
            engines.harmonic.harmMaskKey.store (key, std::memory_order_release);
            engines.harmonic.harmMaskScale.store (scale, std::memory_order_release);
            requestHarmonicRetune();
        }
    }

    // 4. Key confirmation
    if (hostLoad)
        harmKeyConfirmed.store (tree.hasProperty (keys::harmKeyConfirmed) && boolValue (tree[keys::harmKeyConfirmed]));

    // 5. CHOP step tables
    auto readSteps = [&] (const juce::Identifier& key, lm::SharedTable<int, lm::kNumChopSteps>& table, int top)
    {
        // Without any text the table keeps its steps. A short text replaces only the leading
        // steps, because the current table is loaded first and then overwritten in place.
        const auto parts = tokens (text (key), ",");
        if (parts.isEmpty())
            return;
        auto steps = table.load();
        for (int i = 0; i < juce::jmin (parts.size(), lm::kNumChopSteps); ++i)
            steps[(size_t) i] = juce::jlimit (-1, top, lm::text::leadingInteger (parts[i]));
        table.store (steps);
    };
    // The last argument is the highest step value allowed: a sweep of 9 becomes 7 and a grain of 5
    // becomes 2, while -1 is the lowest for both.
    readSteps (keys::chopSweeps, chopSweeps, 7);
    readSteps (keys::chopGrains, chopGrains, 2);

    // 6. Engine order
    {
        // A text that is not a full permutation leaves the current engine order in force; there is
        // no fallback to a default here, unlike the delay chain.
        std::array<int, lm::numEngines> order {};
        if (readPermutation (text (keys::engineOrder), order))
            engineOrder.store (order);
    }

    // 7. Last open page
    if (hostLoad)
    {
        // A missing property gives -1, which passes the test and is stored; a number outside the
        // range leaves the last page as it was.
        const auto page = tree.hasProperty (keys::lastOpenEngine) ? intValue (tree[keys::lastOpenEngine]) : -1;
        if (page >= -1 && page < lm::numEngines)
            lastOpenEngine = page;
    }

    // 8. DELAY chain order: the same rule as the engine presets, so any order
    // that is accepted survives the next save.
    if (const auto order = lm::delayChainOrderFromText (text (keys::delayChainOrder)))
        delayChainOrder.store (*order);

    // 9. Engine preset names
    harmPresetName = nameOrDefault (tree, keys::harmPresetName);
    texPresetName = nameOrDefault (tree, keys::texPresetName);
    delayPresetName = nameOrDefault (tree, keys::delayPresetName);
    diffPresetName = nameOrDefault (tree, keys::diffPresetName);
    moodPresetName = nameOrDefault (tree, keys::moodPresetName);
    chopPresetName = nameOrDefault (tree, keys::chopPresetName);

    // 10. Library position and interface scale
    if (hostLoad)
    {
        presetManager.setCurrentPresetName (nameOrDefault (tree, keys::masterPresetName));
        presetManager.setCurrentFolder (text (keys::masterPresetFolder));

        auto scale = tree.hasProperty (keys::uiScale) ? numberValue (text (keys::uiScale)) : 1.0;
        // NaN fails both comparisons inside jlimit and would pass through unchanged, so it is
        // turned into 0 first and then ends up as 0.5.
        if (std::isnan (scale))
            scale = 0.0;
        uiScale = (float) juce::jlimit (0.5, 2.0, scale);
    }

    // 11. Feedback EQ: a field that is not a finite number keeps its value;
    // the rest stay inside the ranges the EQ editor offers.
    {
        // The current bands are loaded first because the reader overwrites only the fields that
        // the text gives.
        auto bands = feedbackEqBands.load();
        if (lm::readFeedbackEqText (text (keys::feedbackEQ), bands))
            feedbackEqBands.store (bands);
        feedbackEqSerial.fetch_add (1);
    }

    // 12. The opaque thermae block
    {
        const auto fields = tokens (text (keys::thermae), ":");
        for (int i = 0; i < juce::jmin (fields.size(), lm::kThermaeFloats + lm::kThermaeInts); ++i)
        {
            // Position decides the type: fields 0 to 6 are floats and field 7 is ints[0]. Fields
            // past the fifteenth are ignored, and values without a field stay as they are.
            if (i < lm::kThermaeFloats)
            {
                const auto v = (float) numberValue (fields[i]);
                if (std::isfinite (v))
                    thermaeSettings.floats[(size_t) i] = v;
            }
            else
            {
                thermaeSettings.ints[(size_t) (i - lm::kThermaeFloats)] = lm::text::leadingInteger (fields[i]);
            }
        }
    }
}
