/*
 * Reads the factory folder's text lists into plain records, gathering problems as messages instead
 * of stopping at the first. Files are taken in name order and each line is sorted by its key into
 * a preset field; lines without a key hold id=value tokens, which go through Reader, where they
 * are looked up in the parameter table and turned into floats. Checks that need a whole preset run
 * once its file has been read. The two order functions work separately on finished records: they
 * extend a partial engine or stage list to a full order.
 */
#include "PresetData.h"

#include "core/ParameterTable.h"

#include <map>

namespace lmbank
{
namespace
{
    // The position of a name is the engine id stored in PresetSpec::chain, so the order here is
    // data: DELAY is 0 and MOOD is 4. The literal 4 in the chain and "chop" checks below relies on
    // it.
    const char* const kEngineNames[] = { "DELAY", "DIFFUSION", "TEXTURE", "HARMONIC", "MOOD" };
    // Engine ids in processing order: HARMONIC, TEXTURE, MOOD, DELAY, DIFFUSION. It must hold each
    // id from 0 to 4 exactly once, or engineOrderFor would leave a slot unfilled or write past its
    // array.
    constexpr std::array<int, 5> kDefaultEngineOrder { 3, 2, 4, 0, 1 };
    constexpr std::array<int, 6> kDefaultDelayChain { 0, 2, 3, 5, 1, 4 };

    // Words the lists may use in place of numbers, per parameter. Choice
    // parameters also take their own labels from the parameter table.
    const std::map<juce::String, juce::StringArray>& namedValues()
    {
        // A word's position in its list becomes the parameter's value, so "noteDivision" written
        // as 1/8 gives 8. Keep each list in the parameter's own order and within its range:
        // parseValue returns this index before it reaches the range check.
        static const std::map<juce::String, juce::StringArray> names {
            { "delayMode", { "DIGITAL", "ANALOG", "TAPE", "REVERSE" } },
            { "noteDivision", { "1/1", "1/2d", "1/2", "1/2t", "1/4d", "1/4", "1/4t", "1/8d", "1/8", "1/8t", "1/16d",
                                "1/16", "1/16t", "1/32" } },
            { "moodWetMode", { "REVERB", "DELAY", "PITCH" } },
            { "chopWetMode", { "REVERB", "DELAY", "PITCH" } },
            { "harmTexture", { "NONE", "SOLAR WIND", "DEAD SIGNAL", "CAVERN", "HAILING", "FALLOUT", "RAIN", "THUNDER",
                               "ARTIFACT" } },
            { "harmVowelMotion", { "OFF", "CIRCLE", "SWEEP", "FIGURE 8", "RANDOM" } },
            { "driftMode", { "OFF" } },
        };
        return names;
    }

    // Parameters a list may not set: the chain line owns the engine switches
    // and the MOOD/CHOP mode, every preset load keeps the whole-plugin bypass,
    // key and scale, and a factory sound never starts a field capture.
    bool isReserved (const juce::String& id)
    {
        return id.startsWith ("bypass") || id == "harmKey" || id == "harmScale" || id == "moodMode"
               || id == "diffFreeze";
    }

    // Has to run before getIntValue or getFloatValue, which turn unreadable text into 0 and would
    // let a typo pass as a real zero. Exponent forms such as 1e3 are refused because of the
    // letter.
    bool isNumber (const juce::String& text)
    {
        if (text.isEmpty() || ! text.containsOnly ("0123456789.-+"))
            return false;
        // A lone sign or point passes the character test above, so at least one digit is required
        // as well.
        return text.containsAnyOf ("0123456789");
    }

    // Ignores case and returns the first match, or -1 when the word is absent; callers use -1 as
    // their error signal.
    int indexOfWord (const juce::StringArray& words, const juce::String& word)
    {
        for (int i = 0; i < words.size(); ++i)
            if (words[i].equalsIgnoreCase (word))
                return i;
        return -1;
    }

    // Parses the settings of one file. It keeps a reference to the caller's error list, so
    // messages from several Readers land in the same list and that list must outlive them.
    struct Reader
    {
        juce::String fileName;
        juce::StringArray& errors;

        void fail (int line, const juce::String& message) { errors.add (fileName + ":" + juce::String (line) + ": " + message); }

        // "id=value" tokens; values write blanks as "_".
        void readSettings (const juce::String& text, int line, std::vector<ParamSetting>& out)
        {
            // A bad token is reported and skipped, and the loop goes on, so one run shows the
            // faults of the whole line.
            for (auto& token : juce::StringArray::fromTokens (text, " \t", {}))
            {
                // Splitting does not merge separators: two blanks in a row yield an empty token.
                if (token.isEmpty())
                    continue;
                const auto id = token.upToFirstOccurrenceOf ("=", false, false).trim();
                // Tokens are split at blanks, so a value of several words is written with
                // underscores: harmTexture=SOLAR_WIND is looked up as "SOLAR WIND".
                const auto valueText = token.fromFirstOccurrenceOf ("=", false, false).replaceCharacter ('_', ' ').trim();
                if (! token.containsChar ('=') || id.isEmpty() || valueText.isEmpty())
                {
                    fail (line, "expected id=value, found \"" + token + "\"");
                    continue;
                }

                // The id must match the parameter table before anything else is checked, since
                // parseValue needs the spec for the kind and range.
                const auto* spec = lm::findParamSpec (id);
                if (spec == nullptr)
                {
                    fail (line, "no parameter \"" + id + "\"");
                    continue;
                }
                if (isReserved (id))
                {
                    fail (line, "\"" + id + "\" is not set by a preset list");
                    continue;
                }

                float value = 0.0f;
                if (! parseValue (*spec, valueText, value))
                {
                    fail (line, "\"" + valueText + "\" is not a value of " + id);
                    continue;
                }

                // `out` holds the settings from earlier lines of the same preset too, or of the
                // whole base list, so a repeat is caught across lines. Setting a parameter in both
                // base and a preset is allowed, because those are separate vectors.
                for (auto& earlier : out)
                    if (earlier.id == id)
                        fail (line, id + " is set twice");
                out.push_back ({ id, value, line });
            }
        }

        // Tries the readings from most to least specific: on/off for a Bool, the table's labels
        // for a Choice, the words in namedValues, then a plain number. Returns false without
        // touching `value` only for unknown words; after a range or whole-number failure `value`
        // already holds the rejected number, so callers must look at the result first.
        static bool parseValue (const lm::ParamSpec& spec, const juce::String& text, float& value)
        {
            // A Bool is settled here in either case and never reaches the numeric path, so 0.5 or
            // 2 is refused.
            if (spec.kind == lm::ParamKind::Bool)
            {
                if (text.equalsIgnoreCase ("on") || text == "1")
                    value = 1.0f;
                else if (text.equalsIgnoreCase ("off") || text == "0")
                    value = 0.0f;
                else
                    return false;
                return true;
            }

            if (spec.kind == lm::ParamKind::Choice)
            {
                const auto index = indexOfWord (lm::choiceLabels (spec), text);
                if (index >= 0)
                {
                    value = (float) index;
                    return true;
                }
            }

            const auto& names = namedValues();
            if (auto it = names.find (spec.id); it != names.end())
            {
                const auto index = indexOfWord (it->second, text);
                if (index >= 0)
                {
                    value = (float) index;
                    return true;
                }
            }

            // Words were tried first because some look partly numeric: "1/4" is index 5 of
            // noteDivision, and its slash would fail this test.
            if (! isNumber (text))
                return false;
            value = text.getFloatValue();
            // Both ends of the range are accepted, and the number is compared in the parameter's
            // real units, not as a normalised 0..1 value.
            if (value < spec.start || value > spec.end)
                return false;
            // Stepped parameters take whole numbers only. For a Choice the number is the option's
            // index, so 2 passes and 2.5 is refused.
            if ((spec.kind == lm::ParamKind::Int || spec.kind == lm::ParamKind::Choice) && value != std::floor (value))
                return false;
            return true;
        }
    };

    // Empty pieces are dropped, so "DELAY > > MOOD" gives two words and a caller never sees a
    // blank one.
    juce::StringArray chainWords (const juce::String& text)
    {
        juce::StringArray words;
        for (auto& w : juce::StringArray::fromTokens (text, ">", {}))
            if (w.trim().isNotEmpty())
                words.add (w.trim());
        return words;
    }
}

// The chain must hold distinct ids from 0 to 4, as readFactoryLists ensures, because the fixed
// array is filled without a bounds check. Example: chain {0, 4} is copied first, then the default
// order adds 3, 2 and 1, giving {0, 4, 3, 2, 1}.
std::array<int, 5> engineOrderFor (const std::vector<int>& chain)
{
    std::array<int, 5> order {};
    size_t n = 0;
    for (auto e : chain)
        order[n++] = e;
    for (auto e : kDefaultEngineOrder)
        if (std::find (chain.begin(), chain.end(), e) == chain.end())
            order[n++] = e;
    return order;
}

// Same method as engineOrderFor, with six distinct kinds from 0 to 5. Stages {5} gives {5, 0, 2,
// 3, 1, 4}; an empty list gives the default order.
std::array<int, 6> delayChainOrderFor (const std::vector<int>& stages)
{
    std::array<int, 6> order {};
    size_t n = 0;
    for (auto k : stages)
        order[n++] = k;
    for (auto k : kDefaultDelayChain)
        if (std::find (stages.begin(), stages.end(), k) == stages.end())
            order[n++] = k;
    return order;
}

FactoryLists readFactoryLists (const juce::File& folder, juce::StringArray& errors)
{
    FactoryLists lists;

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.txt");
    // The order in which a folder is listed depends on the file system. Sorting by name fixes the
    // order of the presets in the result.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFileName().compare (b.getFileName()) < 0;
    });

    bool sawBase = false;
    for (auto& file : files)
    {
        Reader reader { file.getFileName(), errors };
        const bool isBase = file.getFileName() == "base.txt";
        sawBase = sawBase || isBase;

        juce::StringArray lines;
        lines.addLines (file.loadFileAsString());

        juce::String category;
        PresetSpec* current = nullptr;
        // Marks where this file's presets begin, so the closing checks below cover only them and
        // report nothing twice.
        const auto firstOfFile = lists.presets.size();

        for (int i = 0; i < lines.size(); ++i)
        {
            const int lineNo = i + 1;
            // Everything from "#" on is a comment, even inside a name or an about text.
            const auto line = lines[i].upToFirstOccurrenceOf ("#", false, false).trim();
            if (line.isEmpty())
                continue;

            if (isBase)
            {
                reader.readSettings (line, lineNo, lists.base);
                continue;
            }

            const auto key = line.upToFirstOccurrenceOf (":", false, false).trim().toLowerCase();
            // Only the first colon separates key from text, so an about line may contain more of
            // them.
            const auto rest = line.fromFirstOccurrenceOf (":", false, false).trim();
            // A key is a single word. The test for "=" keeps a settings line that has a colon
            // somewhere in a value from being taken for a keyed line.
            const bool keyed = line.containsChar (':') && ! key.containsAnyOf (" =");

            if (keyed && key == "category")
            {
                if (category.isNotEmpty())
                    reader.fail (lineNo, "a second category line");
                category = rest;
                continue;
            }
            if (keyed && key == "preset")
            {
                // The preset is still created after this error, so the lines that follow have a
                // record to go to and don't each raise a further message.
                if (category.isEmpty())
                    reader.fail (lineNo, "preset before the category line");
                lists.presets.push_back ({});
                // Points into the vector, and push_back may move its elements. It stays valid
                // because presets are added only here, where the pointer is set again at once.
                current = &lists.presets.back();
                current->category = category;
                current->name = rest;
                current->file = file.getFileName();
                current->line = lineNo;
                continue;
            }
            if (current == nullptr)
            {
                reader.fail (lineNo, "settings outside a preset");
                continue;
            }

            if (keyed && key == "about")
            {
                current->description = rest;
            }
            else if (keyed && key == "chain")
            {
                for (auto& word : chainWords (rest))
                {
                    int engine = -1;
                    for (int e = 0; e < 5; ++e)
                        if (word.equalsIgnoreCase (kEngineNames[e]))
                            engine = e;
                    // CHOP is not an engine of its own but the second mode of engine 4. "MOOD >
                    // CHOP" is therefore reported as an engine listed twice.
                    if (word.equalsIgnoreCase ("CHOP"))
                    {
                        engine = 4;
                        current->chopMode = true;
                    }
                    if (engine < 0)
                        reader.fail (lineNo, "no engine \"" + word + "\"");
                    else if (std::find (current->chain.begin(), current->chain.end(), engine) != current->chain.end())
                        reader.fail (lineNo, "engine listed twice in the chain");
                    else
                        current->chain.push_back (engine);
                }
            }
            else if (keyed && key == "stages")
            {
                // The position is the stage kind. Kinds 1 and 4 have no word, and since chainWords
                // drops blanks no list can name them; delayChainOrderFor puts them in from the
                // default order.
                const juce::StringArray stageNames { "SAT", "", "EQ", "DUCK", "", "BEND" };
                for (auto& word : chainWords (rest))
                {
                    const auto kind = word.isEmpty() ? -1 : indexOfWord (stageNames, word);
                    if (kind < 0)
                        reader.fail (lineNo, "no delay stage \"" + word + "\"");
                    else if (std::find (current->delayStages.begin(), current->delayStages.end(), kind)
                             != current->delayStages.end())
                        reader.fail (lineNo, "stage listed twice");
                    else
                        current->delayStages.push_back (kind);
                }
            }
            else if (keyed && key == "pattern")
            {
                const auto n = rest.getIntValue();
                if (! isNumber (rest) || n < 1 || n > 16)
                    reader.fail (lineNo, "a CHOP pattern is 1..16");
                else
                    current->chopPattern = n;
            }
            else if (keyed && (key == "sweeps" || key == "grains"))
            {
                // One word per CHOP step from the first: "-" leaves a step to
                // the pattern (no sweep, AUTO grain).
                const bool sweeps = key == "sweeps";
                const juce::StringArray words = sweeps ? juce::StringArray { "IN", "OUT", "TRI", "VALLEY", "2P", "3P", "4P", "CURVE" }
                                                       : juce::StringArray { "OFF", "UP", "DOWN" };
                auto& steps = sweeps ? current->chopSweeps : current->chopGrains;
                for (auto& word : juce::StringArray::fromTokens (rest, " \t", {}))
                {
                    if (word.isEmpty())
                        continue;
                    // "-" and an unknown word both give -1, so the error test below has to look at
                    // the word itself. "sweeps: IN - TRI" becomes {0, -1, 2}.
                    const auto index = word == "-" ? -1 : indexOfWord (words, word);
                    if (word != "-" && index < 0)
                        reader.fail (lineNo, "no " + key.dropLastCharacters (1) + " \"" + word + "\"");
                    // Added even after an error, so that later words keep their step numbers.
                    steps.push_back (index);
                }
                if (steps.size() > 32)
                    reader.fail (lineNo, "more than 32 steps");
            }
            else if (keyed && key == "eq")
            {
                const juce::StringArray types { "BELL", "LO-SH", "HI-SH", "LO-CUT", "HI-CUT", "NOTCH" };
                // Exactly one blank or tab may stand between the fields: a doubled one yields an
                // empty part and the count is no longer five.
                const auto parts = juce::StringArray::fromTokens (rest, " \t", {});
                EqSetting band;
                const bool ok = parts.size() == 5 && isNumber (parts[0]) && isNumber (parts[2]) && isNumber (parts[3])
                                && isNumber (parts[4]);
                // Reading before `ok` is tested does no harm, since StringArray returns an empty
                // string for an index out of range. "3 BELL 2500 -4.5 1.2" gives band 2, type 0,
                // 2500 Hz, -4.5 dB and Q 1.2.
                band.band = parts[0].getIntValue() - 1;
                band.type = indexOfWord (types, parts[1]);
                band.frequency = parts[2].getFloatValue();
                band.gainDb = parts[3].getFloatValue();
                band.q = parts[4].getFloatValue();
                if (! ok || band.band < 0 || band.band > 5 || band.type < 0 || band.frequency < 20.0f
                    || band.frequency > 20000.0f || std::abs (band.gainDb) > 18.0f || band.q < 0.3f || band.q > 12.0f)
                    reader.fail (lineNo, "expected eq: <band 1-6> <BELL|LO-SH|HI-SH|LO-CUT|HI-CUT|NOTCH> <Hz> <dB> <Q>");
                else
                    current->eq.push_back (band);
            }
            else if (keyed)
            {
                reader.fail (lineNo, "unknown line \"" + key + ":\"");
            }
            else
            {
                reader.readSettings (line, lineNo, current->params);
            }
        }

        // Also catches a file that could not be read, because it loads as empty text.
        if (! isBase && category.isEmpty())
            reader.fail (1, "no category line");

        // Done after the whole file because the lines of a preset may come in any order: a "chop"
        // setting may stand above the chain line that switches engine 4 on.
        for (auto i = firstOfFile; i < lists.presets.size(); ++i)
        {
            auto& p = lists.presets[i];
            Reader r { p.file, errors };
            if (p.description.isEmpty())
                r.fail (p.line, "\"" + p.name + "\" has no about line");
            if (p.chain.empty())
                r.fail (p.line, "\"" + p.name + "\" switches no engine on");
            const bool moodOn = std::find (p.chain.begin(), p.chain.end(), 4) != p.chain.end();
            for (auto& s : p.params)
                if (! moodOn && s.id.startsWith ("chop"))
                    r.fail (s.line, s.id + " set while the MOOD engine is off");
        }
    }

    // A missing or empty folder has no files to loop over, so this is the message that reports it.
    if (! sawBase)
        errors.add (folder.getFullPathName() + ": no base.txt");
    return lists;
}
}
