/*
 * Checks the embedded preset bank at three levels: its packed bytes, the files a processor writes
 * from it, and the state reached by loading those files. A small reader unpacks the bank
 * independently of the installer, giving the reference that installed files are compared with byte
 * for byte. Installation happens in the processor's constructor, so the install tests arrange the
 * folder first, construct a processor, and then inspect the disk. Two marker files in the library
 * root, .factoryVersion and .factory_v1, decide whether a start installs, cleans up or leaves
 * everything alone.
 */
#include "support/ProcessorFixture.h"

#include "core/ParameterTable.h"
#include "presets/LibraryPaths.h"
#include "presets/LibraryTables.h"
#include "presets/PresetDocument.h"
#include "presets/Resources.h"

#include <map>
#include <set>

namespace
{
// The embedded bank, unpacked: its header and its records in stored order.
struct Bank
{
    juce::String header;
    std::vector<std::pair<juce::String, juce::MemoryBlock>> records;
};

// Unpacks the gzip resource and walks it: a header line, then for each record a line of path, tab
// and byte count, followed directly by that many bytes. A missing resource gives an empty bank,
// and a malformed record ends the walk, so callers notice damage through the record count.
Bank readEmbeddedBank()
{
    Bank bank;
    const auto resource = lm::findResource ("FactoryPresets_gz");
    if (resource.data == nullptr)
        return bank;

    juce::MemoryBlock bytes;
    {
        // The stream reads the resource in place instead of copying it, and the decompressor below
        // borrows this stream without owning it.
        juce::MemoryInputStream compressed (resource.data, resource.size, false);
        juce::GZIPDecompressorInputStream gzip (&compressed, false, juce::GZIPDecompressorInputStream::gzipFormat);
        // The output stream may over-allocate the block and trims it when destroyed. The enclosing
        // scope must therefore end before the block's size is read.
        juce::MemoryOutputStream out (bytes, false);
        out.writeFromInputStream (gzip, -1);
    }

    const auto* data = static_cast<const char*> (bytes.getData());
    const size_t end = bytes.getSize();
    size_t position = 0;
    // Returns the text up to the next line feed and steps past it. A last line without a line feed
    // would put the position one beyond the end, so it is clamped.
    auto line = [&] {
        auto stop = position;
        while (stop < end && data[stop] != '\n')
            ++stop;
        auto text = juce::String::fromUTF8 (data + position, (int) (stop - position));
        position = juce::jmin (end, stop + 1);
        return text;
    };

    bank.header = line() + "\n";
    while (position < end)
    {
        const auto tokens = juce::StringArray::fromTokens (line(), "\t", {});
        // Indexing a missing token gives an empty string, which reads as 0, so a line without a
        // tab is turned away by the next check.
        const auto size = (size_t) tokens[1].getLargeIntValue();
        // Stops at a line that has not exactly two fields, an empty body, or a body that would run
        // past the data, before anything is copied.
        if (tokens.size() != 2 || size == 0 || position + size > end)
            break;
        bank.records.push_back ({ tokens[0], juce::MemoryBlock (data + position, size) });
        // No separator follows a body; the next record line starts at the very next byte.
        position += size;
    }
    return bank;
}

// The effect and instrument groups in one list, used both to validate a path's first part and to
// count files in each folder.
juce::StringArray categories()
{
    juce::StringArray all;
    for (auto* c : lm::kEffectCategories)
        all.add (c);
    for (auto* c : lm::kInstrumentCategories)
        all.add (c);
    return all;
}

// Handled apart from the other legacy paths: after an upgrade these must exist with the current
// content, while the rest of the old bank must have no counterpart.
const char* const kSharedPaths[] = { "Keys/Rhodes Chorus.lmpreset", "Synths/Arp Bounce.lmpreset",
                                     "Vocals/Vocal Plate.lmpreset", "Vocals/Vocal Slap.lmpreset" };

// Relative path -> content of every file below `folder`.
std::map<juce::String, juce::MemoryBlock> filesBelow (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> files;
    // The search goes into subfolders and returns files only, so empty folders leave no trace in
    // the map. Comparing two such maps therefore compares names and contents together.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        juce::MemoryBlock content;
        entry.getFile().loadFileAsData (content);
        files[entry.getFile().getRelativePathFrom (folder)] = content;
    }
    return files;
}

// Gives each test an empty library and removes it afterwards. It holds no processor, because
// constructing one installs the bank and the tests need to place their own files before that.
struct FactoryBank : ::testing::Test
{
    void SetUp() override
    {
        root = lm::presetsRoot();
        root.deleteRecursively();
    }
    void TearDown() override { root.deleteRecursively(); }

    juce::File factory() const { return root.getChildFile (lm::kFactoryFolder); }

    juce::File root;
};
}

TEST (FactoryBankResource, HoldsThreeHundredPresetsInTheBankFormat)
{
    const auto bank = readEmbeddedBank();
    EXPECT_EQ (bank.header, "LMPRESETS\t2\t300\n");
    // Fatal, since the per-preset checks below would say little about a bank whose walk stopped
    // early.
    ASSERT_EQ (bank.records.size(), 300u);

    std::map<juce::String, int> perCategory;
    std::set<juce::String> lowerCasePaths;
    // Starting from an empty string lets the first path pass, since any non-empty path sorts after
    // it. The strict comparison of UTF-8 bytes also rejects an exact repeat.
    juce::String previous;
    for (auto& [path, body] : bank.records)
    {
        // "<category>/<legal name>.lmpreset", in byte order, each once even on
        // a volume that ignores letter case.
        EXPECT_LT (std::strcmp (previous.toRawUTF8(), path.toRawUTF8()), 0) << path;
        previous = path;
        // Insertion fails if the lower-cased path is already present, so two names differing in
        // case alone are caught although they pass the byte-order check.
        EXPECT_TRUE (lowerCasePaths.insert (path.toLowerCase()).second) << path;

        const auto category = path.upToFirstOccurrenceOf ("/", false, false);
        const auto file = path.fromFirstOccurrenceOf ("/", false, false);
        EXPECT_TRUE (categories().contains (category)) << path;
        EXPECT_TRUE (file.endsWith (".lmpreset")) << path;
        // The suffix has 9 characters, so "Vocal Plate.lmpreset" is checked as "Vocal Plate".
        EXPECT_TRUE (lm::isLegalPresetName (file.dropLastCharacters (9))) << path;
        ++perCategory[category];

        // Bodies are whole documents with "\n" line ends, ending with one.
        const auto text = body.toString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PARAMETERS ")) << path;
        EXPECT_TRUE (text.endsWith ("</PARAMETERS>\n")) << path;
        EXPECT_FALSE (text.containsChar ('\r')) << path;
    }

    // Must come before the loop, because looking up a category that is absent from the map would
    // add it with a count of 0. Fifteen categories of 20 presets make up the 300.
    EXPECT_EQ (perCategory.size(), 15u);
    for (auto& c : categories())
        EXPECT_EQ (perCategory[c], 20) << c;

    // The four paths it shares with the first-generation library, and none of the
    // others, which the legacy clean-up deletes.
    for (auto* shared : kSharedPaths)
        EXPECT_EQ (lowerCasePaths.count (juce::String (shared).toLowerCase()), 1u) << shared;
    std::set<juce::String> shared (std::begin (kSharedPaths), std::end (kSharedPaths));
    for (auto* legacy : lm::kLegacyBank)
    {
        // Exact spelling decides the exemption, while the bank lookup inside uses lower case so
        // that a clash on a case-insensitive volume counts as well.
        if (shared.count (legacy) == 0)
        {
            EXPECT_EQ (lowerCasePaths.count (juce::String (legacy).toLowerCase()), 0u) << legacy;
        }
    }
}

TEST (FactoryBankResource, CategoryPicturesAreDistinct1200By678Pngs)
{
    // One picture for each of the 15 categories and one more for the user's presets.
    const char* const names[] = { "Echo_png",     "Tape_Echo_png", "Reverb_png", "Ambient_png",
                                  "Modulation_png", "Pitch_png",   "Harmonizer_png", "Drive_png",
                                  "Rhythmic_png", "Guitar_png",    "Vocals_png", "Drums_png",
                                  "Synths_png",   "Keys_png",      "Bass_png",   "User_png" };
    std::set<std::string> pictures;
    for (auto* name : names)
    {
        const auto resource = lm::findFactoryResource (name);
        ASSERT_NE (resource.data, nullptr) << name;

        juce::MemoryInputStream in (resource.data, resource.size, false);
        juce::PNGImageFormat png;
        EXPECT_TRUE (png.canUnderstand (in)) << name;
        // The format check has consumed the leading bytes, so the stream must be rewound before
        // decoding.
        in.setPosition (0);
        // A failed decode yields an empty image with width and height 0, which the size checks
        // then report.
        const auto image = png.decodeImage (in);
        EXPECT_EQ (image.getWidth(), 1200) << name;
        EXPECT_EQ (image.getHeight(), 678) << name;
        // The whole encoded picture is the set key, so one picture stored under two names fails
        // here. The explicit length matters because PNG data contains zero bytes.
        EXPECT_TRUE (pictures.insert (std::string (static_cast<const char*> (resource.data), resource.size)).second) << name;
    }

    // Unknown and null names must come back with null data, which the callers here use to
    // recognize a missing resource.
    EXPECT_EQ (lm::findFactoryResource ("Nothing_png").data, nullptr);
    EXPECT_EQ (lm::findFactoryResource (nullptr).data, nullptr);
    EXPECT_EQ (lm::findResource ("Echo_jpg").data, nullptr);
}

TEST_F (FactoryBank, FirstStartWritesTheBankOnceAndNeverOverwrites)
{
    // A user's own file at a factory path before the first start.
    ASSERT_TRUE (lm::writeFileAtomically (factory().getChildFile ("Keys/Rhodes Chorus.lmpreset"), juce::String ("mine")));

    {
        // The constructor performs the installation. The inner scope destroys the processor before
        // the disk is examined.
        LarkmoorAudioProcessor first;
    }

    const auto bank = readEmbeddedBank();
    auto files = filesBelow (factory());
    // Still 300 and not 301: the user's file occupies one of the bank's own paths, so 299 files
    // are written around it. The version marker lies in the root, outside the folder counted here.
    EXPECT_EQ (files.size(), 300u);
    for (auto& c : categories())
        EXPECT_EQ (factory().getChildFile (c).getNumberOfChildFiles (juce::File::findFiles, "*.lmpreset"), 20) << c;
    for (auto* shared : kSharedPaths)
        EXPECT_TRUE (factory().getChildFile (shared).existsAsFile()) << shared;
    EXPECT_EQ (root.getChildFile (".factoryVersion").loadFileAsString(), "2");

    // Every other file is the bank's body byte for byte; the user's file stays.
    for (auto& [path, body] : bank.records)
    {
        if (path != "Keys/Rhodes Chorus.lmpreset")
        {
            // Looking up a missing path inserts an empty block, which differs from the body and
            // fails the comparison. The map is filled anew before it is used again.
            EXPECT_EQ (files[path], body) << path;
        }
    }
    EXPECT_EQ (factory().getChildFile ("Keys/Rhodes Chorus.lmpreset").loadFileAsString(), "mine");

    // A second start writes nothing: a deleted preset stays deleted, an edited one stays edited.
    ASSERT_TRUE (factory().getChildFile ("Echo/Quarter Repeats.lmpreset").deleteFile());
    ASSERT_TRUE (lm::writeFileAtomically (factory().getChildFile ("Bass/Bass Chorus.lmpreset"), juce::String ("edited")));
    // Taken after the deletion and the edit, so this snapshot of 299 files is the state that the
    // second start has to preserve.
    files = filesBelow (factory());
    {
        LarkmoorAudioProcessor second;
    }
    EXPECT_EQ (filesBelow (factory()), files);
    EXPECT_FALSE (factory().getChildFile ("Echo/Quarter Repeats.lmpreset").exists());
    EXPECT_EQ (root.getChildFile (".factoryVersion").loadFileAsString(), "2");
}

TEST_F (FactoryBank, FirstGenerationLibraryIsReplaced)
{
    // Sets up the library as an old installation would have left it, with a recognizable content
    // in each file so that survivors can be told from new ones.
    for (auto* path : lm::kLegacyBank)
        ASSERT_TRUE (lm::writeFileAtomically (factory().getChildFile (path), juce::String ("old")));
    // This marker is empty; its presence is what tells the next start that an old bank lies here.
    // No .factoryVersion exists yet, so the new bank is installed in the same start.
    ASSERT_TRUE (lm::writeFileAtomically (root.getChildFile (".factory_v1"), juce::String()));

    LarkmoorAudioProcessor p;

    EXPECT_FALSE (root.getChildFile (".factory_v1").exists());
    EXPECT_EQ (root.getChildFile (".factoryVersion").loadFileAsString(), "2");
    for (auto* retired : lm::kLegacyFolders)
        EXPECT_FALSE (factory().getChildFile (retired).exists()) << retired;
    // The current bank also uses the Echo folder, so the folder itself stays and the old file in
    // it has to be checked individually.
    EXPECT_FALSE (factory().getChildFile ("Echo/Cavern Return.lmpreset").exists());
    // An exact count also catches leftovers, since one surviving old preset in a category would
    // make it 21.
    for (auto& c : categories())
        EXPECT_EQ (factory().getChildFile (c).getNumberOfChildFiles (juce::File::findFiles, "*.lmpreset"), 20) << c;
    // The paths both banks share now hold the current bank's presets, not the old ones.
    const auto bank = readEmbeddedBank();
    for (auto* shared : kSharedPaths)
    {
        const auto file = factory().getChildFile (shared);
        EXPECT_TRUE (file.existsAsFile()) << shared;
        // Without this flag a shared path absent from the bank would skip the content comparison
        // unnoticed.
        bool found = false;
        for (auto& [path, body] : bank.records)
            if (path == shared)
            {
                found = true;
                juce::MemoryBlock onDisk;
                file.loadFileAsData (onDisk);
                EXPECT_EQ (onDisk, body) << shared;
            }
        EXPECT_TRUE (found) << shared;
    }
}

TEST_F (FactoryBank, SecondGenerationMarkerLeavesTheSharedPathsAlone)
{
    // With the current bank already installed, the clean-up of a left-over
    // first-generation marker changes none of the shared files.
    {
        // Installs the bank and writes .factoryVersion. That marker is what separates this case
        // from the upgrade test, where the same old marker leads to the shared files being
        // replaced.
        LarkmoorAudioProcessor first;
    }
    // The edit must follow the first start, so that it changes an installed preset and can be seen
    // to survive the second.
    ASSERT_TRUE (lm::writeFileAtomically (factory().getChildFile ("Keys/Rhodes Chorus.lmpreset"), juce::String ("edited")));
    ASSERT_TRUE (lm::writeFileAtomically (root.getChildFile (".factory_v1"), juce::String()));
    {
        LarkmoorAudioProcessor second;
    }
    // The old marker is removed even though there is nothing to replace, so later starts do not
    // meet it again.
    EXPECT_FALSE (root.getChildFile (".factory_v1").exists());
    EXPECT_EQ (factory().getChildFile ("Keys/Rhodes Chorus.lmpreset").loadFileAsString(), "edited");
}

// Walks the index once, checking each document as stored and then loading it into one processor to
// compare the live state with it. Uniqueness, the common date and engine use are collected across
// the whole walk, and engine use is judged after it.
TEST_F (FactoryBank, EveryFactoryPresetLoadsWithItsAttributes)
{
    LarkmoorAudioProcessor p;
    auto& manager = p.presetManager;
    manager.buildIndex();
    // The fixture emptied the library, so the index holds the factory presets and nothing else.
    ASSERT_EQ (manager.index.size(), 300u);

    const char* const presetAttributes[] = { "presetName",        "presetFolder", "presetFavorite", "presetAuthor",
                                             "presetDescription", "presetDate",   "presetPack" };
    // Plugin state stored beside the parameters; each document must carry all of these keys.
    const char* const carriedKeys[] = { "harmPattern",    "harmScaleToggles", "lastOpenEngine", "delayChainOrder",
                                        "harmPresetName", "texPresetName",    "delayPresetName", "diffPresetName",
                                        "moodPresetName", "chopPresetName",   "uiScale",        "thermae",
                                        "chopSweeps",     "chopGrains",       "engineOrder",    "feedbackEQ",
                                        "chopUserSeed" };
    // State of a working session rather than of a sound. None of it may appear in a factory
    // document, or loading a preset would bring in somebody else's gestures or preset name.
    const char* const sessionKeys[] = { "harmKeyConfirmed", "masterPresetName", "masterPresetFolder", "gestureDelay",
                                        "gestureTexture",   "gestureHarmonic",  "gestureDiffusion" };

    std::set<juce::String> descriptions, sounds;
    // A negative value means that no date has been seen yet. The first preset sets it and the
    // later ones must match.
    juce::int64 date = -1;
    std::array<int, lm::numEngines> engineUse {};

    for (auto& entry : manager.index)
    {
        const auto where = entry.folder + "/" + entry.name;
        const auto xml = juce::parseXML (manager.getPresetFile (entry.folder, entry.name));
        ASSERT_NE (xml, nullptr) << where;
        EXPECT_EQ (xml->getTagName(), "PARAMETERS") << where;

        // The seven preset attributes close the root, in the file's order.
        const int n = xml->getNumAttributes();
        // Makes sure that the seven attributes have others before them and that the index n - 7 +
        // i is valid. With 24 attributes, positions 17 to 23 are compared.
        ASSERT_GT (n, 7) << where;
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (xml->getAttributeName (n - 7 + i), presetAttributes[i]) << where;
        EXPECT_EQ (xml->getStringAttribute ("presetName"), entry.name) << where;
        EXPECT_EQ (xml->getStringAttribute ("presetFolder"), entry.folder) << where;
        EXPECT_TRUE (entry.folder.startsWith ("Lark Moor Presets/")) << where;
        EXPECT_EQ (xml->getStringAttribute ("presetFavorite"), "0") << where;
        EXPECT_EQ (xml->getStringAttribute ("presetAuthor"), "Lark Moor") << where;
        EXPECT_EQ (xml->getStringAttribute ("presetPack"), "") << where;
        EXPECT_TRUE (descriptions.insert (xml->getStringAttribute ("presetDescription")).second) << where;
        // Text that is not a number reads as 0 and fails the check for a positive date.
        const auto thisDate = xml->getStringAttribute ("presetDate").getLargeIntValue();
        EXPECT_GT (thisDate, 0) << where;
        EXPECT_TRUE (date < 0 || date == thisDate) << where;   // one fixed date for the whole bank
        date = thisDate;

        for (auto* key : carriedKeys)
            EXPECT_TRUE (xml->hasAttribute (key)) << where << " " << key;
        for (auto* key : sessionKeys)
            EXPECT_FALSE (xml->hasAttribute (key)) << where << " " << key;

        // Collects the parameters by identifier. The map's sorted order also makes the sound text
        // below independent of the order in which the document lists them.
        std::map<juce::String, double> values;
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
        for (auto& spec : lm::kParameterTable)
            EXPECT_EQ (values.count (spec.id), 1u) << where << " " << spec.id;

        // No two presets are the same sound.
        juce::String sound;
        for (auto& [id, value] : values)
            sound << id << "=" << value << ";";
        // These attributes shape the sound without being parameters, so two presets may share all
        // parameter values and still count as different.
        for (auto* key : { "engineOrder", "delayChainOrder", "feedbackEQ", "chopUserSeed", "chopSweeps", "chopGrains" })
            sound << xml->getStringAttribute (key) << ";";
        EXPECT_TRUE (sounds.insert (sound).second) << where;

        // Loading it takes the file's values, switches and order, keeping the
        // whole-plugin bypass, key and scale.
        ASSERT_TRUE (manager.loadPreset (entry.folder, entry.name)) << where;
        for (auto& spec : lm::kParameterTable)
        {
            const juce::String id (spec.id);
            // These three belong to the player's current setup, so the document's values for them
            // are deliberately not expected in the processor.
            if (id == "bypass" || id == "harmKey" || id == "harmScale")
                continue;
            EXPECT_NEAR (lmtest::realValue (p, spec.id), values[id], 0.01) << where << " " << id;
        }
        std::array<int, lm::numEngines> order {};
        const auto orderText = juce::StringArray::fromTokens (xml->getStringAttribute ("engineOrder"), ",", {});
        // Fatal, because the loop below reads one token per engine.
        ASSERT_EQ (orderText.size(), lm::numEngines) << where;
        for (int i = 0; i < lm::numEngines; ++i)
            order[(size_t) i] = orderText[i].getIntValue();
        EXPECT_EQ (p.engineOrder.load(), order) << where;
        EXPECT_EQ (manager.currentFolder, entry.folder);
        EXPECT_EQ (manager.currentName, entry.name);

        const auto usage = manager.getPresetEngineUsage (entry.folder, entry.name);
        // The position in this array is the engine number: 0 delay, 1 diffusion, 2 texture, 3
        // harmonic, 4 mood. The engine order uses the same numbers, which is what lets it index
        // this array.
        const bool used[] = { usage.delay, usage.diffusion, usage.texture, usage.harmonic, usage.mood };
        int on = 0;
        for (int e = 0; e < lm::numEngines; ++e)
        {
            on += used[e] ? 1 : 0;
            // Totals over the bank, while the local count says how many leading places of the
            // order must hold running engines. With delay and texture on, an order starting 2,0
            // passes and one starting 0,1 fails at its second place.
            engineUse[(size_t) e] += used[e] ? 1 : 0;
        }
        EXPECT_GE (on, 1) << where;
        // The engines that run come first in the chain.
        for (int i = 0; i < on; ++i)
            EXPECT_TRUE (used[order[(size_t) i]]) << where;
    }

    // Every engine features in a fair share of the bank.
    for (int e = 0; e < lm::numEngines; ++e)
        EXPECT_GE (engineUse[(size_t) e], 30) << "engine " << e;
}

// Builds a user and a factory document from the same prepared state, so the differences between
// them come from the document kind alone.
TEST (FactoryBankDocument, BuildsFromTheLiveStateWithTheAttributesLast)
{
    LarkmoorAudioProcessor p;
    lmtest::setReal (p, "feedback", 63.0f);
    // Puts session data into the state on purpose; otherwise its absence from the factory document
    // would prove nothing.
    p.apvts.state.setProperty ("gestureDelay", "0:1:0.5000|", nullptr);
    p.presetManager.setCurrentPresetName ("Somewhere");

    lm::PresetAttributes attributes;
    attributes.name = "Mine";
    attributes.folder = "User Presets";
    attributes.favourite = true;
    attributes.author = "Me";
    attributes.description = "Notes";
    attributes.date = 1234;

    // Without a kind argument the result is a user document, which keeps the session attributes
    // such as the gesture and the current preset name.
    const auto user = lm::buildPresetDocument (p, attributes);
    ASSERT_NE (user, nullptr);
    EXPECT_EQ (user->getTagName(), "PARAMETERS");
    const int n = user->getNumAttributes();
    const juce::StringArray expected { "presetName", "presetFolder", "presetFavorite", "presetAuthor",
                                       "presetDescription", "presetDate", "presetPack" };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (user->getAttributeName (n - 7 + i), expected[i]);
    EXPECT_EQ (user->getStringAttribute ("presetFavorite"), "1");
    EXPECT_EQ (user->getStringAttribute ("presetDate"), "1234");
    EXPECT_EQ (user->getStringAttribute ("masterPresetName"), "Somewhere");
    EXPECT_EQ (user->getStringAttribute ("gestureDelay"), "0:1:0.5000|");
    EXPECT_TRUE (user->hasAttribute ("harmKeyConfirmed"));
    EXPECT_NEAR (user->getChildByAttribute ("id", "feedback")->getDoubleAttribute ("value"), 63.0, 1.0e-4);
    // Building a document leaves the live state alone.
    EXPECT_FALSE (p.apvts.state.hasProperty ("presetName"));
    // The engine order appears in the documents but not in the live tree, so it has to be added to
    // the document without being written back.
    EXPECT_FALSE (p.apvts.state.hasProperty ("engineOrder"));

    const auto factoryDoc = lm::buildPresetDocument (p, attributes, lm::PresetDocumentKind::factory);
    for (auto* key : { "harmKeyConfirmed", "masterPresetName", "masterPresetFolder", "gestureDelay" })
        EXPECT_FALSE (factoryDoc->hasAttribute (key)) << key;
    EXPECT_TRUE (factoryDoc->hasAttribute ("engineOrder"));

    // Setting the attributes again changes them where they stand.
    attributes.name = "Renamed";
    lm::setPresetAttributes (*factoryDoc, attributes);
    // The first of the seven is still seventh from the end, so the second call neither appended
    // duplicates nor moved the group.
    EXPECT_EQ (factoryDoc->getAttributeName (factoryDoc->getNumAttributes() - 7), "presetName");
    EXPECT_EQ (factoryDoc->getStringAttribute ("presetName"), "Renamed");

    // The two writers differ in line ends: factory text uses bare line feeds like the bank's
    // bodies, the other writer uses carriage return and line feed.
    const auto text = lm::factoryDocumentText (*factoryDoc);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PARAMETERS "));
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_TRUE (lm::toDocumentText (*factoryDoc).contains ("\r\n"));
}
