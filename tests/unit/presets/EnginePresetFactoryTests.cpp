/*
 * Checks the factory preset tables in three stages: as plain data against the parameter table,
 * then by applying rows to a live processor and reading the parameters back, and last through the
 * lists the preset drawer shows. Applied values are compared with what the parameter would hold
 * after its own rounding, not with the raw table number. Delay rows need more care than the
 * others, since they also carry an equaliser table and a chain order, and leave locked groups of
 * controls alone. In the drawer and the MOOD/CHOP entry call, indices from 20 up mean user
 * presets.
 */
#include <gtest/gtest.h>

#include "support/ProcessorFixture.h"
#include "core/ParameterTable.h"
#include "presets/LibraryPaths.h"
#include "presets/LibraryTables.h"
#include "presets/engine/EngineFactoryPresets.h"
#include "presets/engine/EnginePrefs.h"

#include <algorithm>
#include <memory>

namespace
{
using lmtest::realValue;
using lmtest::setReal;

// The value a parameter holds after being set to `real` (ranges snap and clamp).
float stored (LarkmoorAudioProcessor& p, const char* id, float real)
{
    // Converting to 0..1 and back runs the value through the parameter's range without changing
    // the parameter. A raw table value lying between two steps would otherwise fail the comparison
    // even when the preset was applied correctly.
    auto& prm = lmtest::param (p, id);
    return prm.convertFrom0to1 (prm.convertTo0to1 (real));
}

// Holds every row of a table against the start and end of its column's parameter. The default of
// -1 skips nothing, since no column has that index. An unknown id ends this helper at once,
// because the limits could not be read, but the calling test goes on with its next table.
template <size_t N>
void expectColumnsInRange (const std::array<const char*, N>& ids, const std::array<std::array<float, N>, 20>& rows,
                           int skipColumn = -1)
{
    for (size_t k = 0; k < N; ++k)
    {
        if ((int) k == skipColumn)
            continue;
        const auto* spec = lm::findParamSpec (ids[k]);
        ASSERT_NE (spec, nullptr) << ids[k];
        for (size_t r = 0; r < rows.size(); ++r)
        {
            EXPECT_GE (rows[r][k], spec->start) << ids[k] << " row " << r;
            EXPECT_LE (rows[r][k], spec->end) << ids[k] << " row " << r;
        }
    }
}

//==============================================================================
TEST (EnginePresetFactoryData, RowZeroOfMoodAndChopIsTheParameterDefaults)
{
    // Row 0 must equal the defaults, so choosing it works as a reset. A changed default in the
    // parameter table therefore needs the same change here, and this check fails until both agree.
    for (size_t k = 0; k < lm::kMoodFactoryValues[0].size(); ++k)
        EXPECT_FLOAT_EQ (lm::kMoodFactoryValues[0][k], lm::findParamSpec (lm::kMoodFactoryColumnIds[k])->defaultValue)
            << lm::kMoodFactoryColumnIds[k];

    for (size_t k = 0; k < lm::kChopFactoryValues[0].size(); ++k)
    {
        // The seed is kept in a member of the processor and not compared through the parameter
        // table, so row 0 is checked against a plain 0.
        if ((int) k == lm::kChopSeedColumn)
        {
            EXPECT_EQ (lm::kChopFactoryValues[0][k], 0.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ (lm::kChopFactoryValues[0][k], lm::findParamSpec (lm::kChopFactoryColumnIds[k])->defaultValue)
                << lm::kChopFactoryColumnIds[k];
        }
    }
    // Ties the column number to its id. If a column were inserted before the seed, the skips in
    // these tests would pass over the wrong column, and this line would catch it.
    EXPECT_STREQ (lm::kChopFactoryColumnIds[(size_t) lm::kChopSeedColumn], "chopUserSeed");
}

TEST (EnginePresetFactoryData, EveryColumnNamesAParameterAndStaysInItsRange)
{
    expectColumnsInRange (lm::kTextureFactoryColumnIds, lm::kTextureFactoryValues);
    expectColumnsInRange (lm::kHarmonicFactoryColumnIds, lm::kHarmonicFactoryValues);
    expectColumnsInRange (lm::kMoodFactoryColumnIds, lm::kMoodFactoryValues);
    // The seed column is left out because its values are not held to a parameter's range.
    expectColumnsInRange (lm::kChopFactoryColumnIds, lm::kChopFactoryValues, lm::kChopSeedColumn);

    // The HARMONIC setting order covers exactly the stored columns.
    auto sorted = [] (auto ids)
    {
        // The ids arrive by value, so the constant tables keep their order. Comparing them as
        // strings matters, since comparing the pointers would sort by address and not by text.
        std::sort (ids.begin(), ids.end(), [] (auto* x, auto* y) { return juce::String (x) < juce::String (y); });
        return ids;
    };
    // Once sorted, both lists must show the same text at each position. An id left out of the
    // setting order, or entered twice in place of another, breaks the match.
    const auto inTable = sorted (lm::kHarmonicFactoryColumnIds), inOrder = sorted (lm::kHarmonicFactoryApplyOrder);
    for (size_t i = 0; i < inTable.size(); ++i)
        EXPECT_STREQ (inTable[i], inOrder[i]);

    for (auto& d : lm::kDiffFactoryValues)
    {
        // Diffusion rows hold fractions from 0 to 1, unlike the other tables, whose values are in
        // the parameters' own units.
        for (float v : { d.shape, d.size, d.decay, d.damp, d.mix, d.pre, d.hold, d.release, d.drive, d.surge, d.sense,
                         d.dark, d.field, d.rain, d.lofi })
        {
            EXPECT_GE (v, 0.0f);
            EXPECT_LE (v, 1.0f);
        }
        EXPECT_TRUE (d.mode >= 0 && d.mode <= 2);
        EXPECT_EQ (d.field, 1.0f);
        // Neither value can be negative after the loop above, so a sum of 0 means both are 0.
        EXPECT_EQ (d.rain + d.lofi, 0.0f);
    }

    // Band tables: six bands, a known type, enabled 0 or 1; chains are permutations.
    for (auto& r : lm::kDelayFactoryPresets)
    {
        // A row without its own table falls back to the flat one, so a null pointer here is valid
        // and still gets checked.
        const float* eq = r.eqTable != nullptr ? r.eqTable : lm::kFlatEq.data();
        for (int b = 0; b < lm::kNumEqBands; ++b)
        {
            // Bands lie one after another in a flat array, kEqBandFields values each, so the
            // pointer moves on by that many per band. Field 0 is the frequency, field 3 the type
            // and field 6 the enabled switch.
            const float* band = eq + b * lm::kEqBandFields;
            EXPECT_GE (band[0], 20.0f);
            EXPECT_LE (band[0], 20000.0f);
            EXPECT_TRUE (band[3] >= 0.0f && band[3] <= 5.0f);
            EXPECT_TRUE (band[6] == 0.0f || band[6] == 1.0f);
            EXPECT_EQ (band[4] + band[5], 0.0f);
        }
        if (r.chainTable != nullptr)
        {
            // Sorting a copy leaves the table as it is. The result is 0 to 5 only if every index
            // occurs exactly once, so a repeated or missing stage fails. A row without a chain
            // table skips this.
            std::array<int, 6> c;
            std::copy (r.chainTable, r.chainTable + 6, c.begin());
            std::sort (c.begin(), c.end());
            EXPECT_EQ (c, (std::array<int, 6> { 0, 1, 2, 3, 4, 5 }));
        }
    }
}

//==============================================================================
class EnginePresetFactoryTest : public ::testing::Test
{
protected:
    // Locks, preset names and parameter values start fresh with the new processor. Nothing on disk
    // is cleared, so a test that saves a file has to remove it itself.
    void SetUp() override { processor = std::make_unique<LarkmoorAudioProcessor>(); }
    LarkmoorAudioProcessor& p() { return *processor; }
    std::unique_ptr<LarkmoorAudioProcessor> processor;
};

TEST_F (EnginePresetFactoryTest, EveryFactoryRowLandsInItsParameters)
{
    // All rows go through the same processor one after another, so a row that fails to set a
    // column is exposed wherever the previous row left a different value there.
    for (int row = 0; row < lm::kNumFactoryPresets; ++row)
    {
        p().applyTexturePreset (row);
        for (size_t k = 0; k < lm::kTextureFactoryColumnIds.size(); ++k)
        {
            auto* id = lm::kTextureFactoryColumnIds[k];
            EXPECT_FLOAT_EQ (realValue (p(), id), stored (p(), id, lm::kTextureFactoryValues[(size_t) row][k])) << id << row;
        }

        p().applyHarmonicPreset (row);
        for (size_t k = 0; k < lm::kHarmonicFactoryColumnIds.size(); ++k)
        {
            auto* id = lm::kHarmonicFactoryColumnIds[k];
            EXPECT_FLOAT_EQ (realValue (p(), id), stored (p(), id, lm::kHarmonicFactoryValues[(size_t) row][k])) << id << row;
        }

        p().applyMoodPreset (row);
        // Applying a MOOD row also sets moodMode to 0, and applying a CHOP row sets it to 1. Each
        // is read straight after its own call, before the other can change it.
        EXPECT_EQ (realValue (p(), "moodMode"), 0.0f);
        for (size_t k = 0; k < lm::kMoodFactoryColumnIds.size(); ++k)
        {
            auto* id = lm::kMoodFactoryColumnIds[k];
            EXPECT_FLOAT_EQ (realValue (p(), id), stored (p(), id, lm::kMoodFactoryValues[(size_t) row][k])) << id << row;
        }

        p().applyChopPreset (row);
        EXPECT_EQ (realValue (p(), "moodMode"), 1.0f);
        for (size_t k = 0; k < lm::kChopFactoryColumnIds.size(); ++k)
        {
            auto* id = lm::kChopFactoryColumnIds[k];
            const float v = lm::kChopFactoryValues[(size_t) row][k];
            if ((int) k == lm::kChopSeedColumn)
            {
                // The seed is read from the processor's own member and compared as a whole number,
                // since the table stores it as a float.
                EXPECT_EQ (p().chopUserSeed.load(), (int) v) << row;
            }
            else
            {
                EXPECT_FLOAT_EQ (realValue (p(), id), stored (p(), id, v)) << id << row;
            }
        }
    }

    // Row 0 of MOOD and CHOP are the defaults; a few rows by name.
    for (auto& spec : lm::kParameterTable)
        if (juce::String (spec.id).startsWith ("mood") && juce::String (spec.id) != "moodMode")
            setReal (p(), spec.id, spec.end);
    // All mood parameters except moodMode were just pushed to the end of their range. One that the
    // preset does not set would stay there and fail the check below.
    p().applyMoodPreset (0);
    // This loop does include moodMode, which the MOOD preset sets itself.
    for (auto& spec : lm::kParameterTable)
    {
        if (juce::String (spec.id).startsWith ("mood"))
        {
            EXPECT_FLOAT_EQ (realValue (p(), spec.id), stored (p(), spec.id, spec.defaultValue)) << spec.id;
        }
    }

    // The numbers for these named rows are written out here on purpose. The loop above compares
    // with the same tables the processor applies, so it would not notice a changed table entry.
    p().applyChopPreset (11);   // Sandblaster
    EXPECT_EQ (realValue (p(), "chopGrid"), 3.0f);
    EXPECT_EQ (realValue (p(), "chopWetMode"), 0.0f);
    EXPECT_EQ (p().chopUserSeed.load(), 15);

    p().applyMoodPreset (2);    // Glacier Field
    EXPECT_EQ (realValue (p(), "moodClockSync"), 1.0f);
    EXPECT_EQ (realValue (p(), "moodWetMode"), 0.0f);
    EXPECT_FLOAT_EQ (realValue (p(), "moodTimeRev"), 82.0f);

    p().applyHarmonicPreset (9);   // Storm Wall
    EXPECT_EQ (realValue (p(), "harmTexture"), 7.0f);
    EXPECT_EQ (realValue (p(), "harmVowelMotion"), 3.0f);
    EXPECT_FLOAT_EQ (realValue (p(), "harmVowelMotionAngle"), 20.0f);

    // Out-of-range rows change nothing.
    setReal (p(), "texSwell", 55.0f);
    // Valid rows are 0 to 19, so this is one past the end and the next call is one before the
    // start.
    p().applyTexturePreset (20);
    p().applyTexturePreset (-1);
    EXPECT_FLOAT_EQ (realValue (p(), "texSwell"), 55.0f);
}

TEST_F (EnginePresetFactoryTest, MoodChopEntryFollowsTheLiveBankAndRecordsItsName)
{
    // Entries past the factory rows index this list after subtracting 20, so entry 20 is "Mine".
    const juce::StringArray users { "Mine" };

    setReal (p(), "moodMode", 0.0f);
    // moodMode decides which bank the entry number refers to. At 0, entry 3 is the MOOD row
    // "Undertow", and the CHOP name must stay untouched.
    p().applyMoodChopPresetAt (3, users);
    EXPECT_EQ (p().moodPresetName, "Undertow");
    EXPECT_EQ (p().chopPresetName, "Default");
    EXPECT_EQ (realValue (p(), "moodDirection"), 12.0f);

    setReal (p(), "moodMode", 1.0f);
    p().applyMoodChopPresetAt (5, users);
    EXPECT_EQ (p().chopPresetName, "Deja Vu");
    EXPECT_EQ (p().chopUserSeed.load(), 11);

    // A user entry whose file is missing still becomes the current name.
    setReal (p(), "chopMix", 12.0f);
    // The CHOP store has no file called "Mine". The name still changes, while chopMix staying at
    // 12 shows that no values were applied.
    p().applyMoodChopPresetAt (20, users);
    EXPECT_EQ (p().chopPresetName, "Mine");
    EXPECT_FLOAT_EQ (realValue (p(), "chopMix"), 12.0f);

    // A user file saved in MOOD mode switches the mode back through its ids.
    setReal (p(), "moodMode", 0.0f);
    setReal (p(), "moodClock", 21.0f);
    ASSERT_TRUE (p().moodPresetStore.save ("Mine"));
    // The file was saved with the clock at 21. Moving it to 80 first means a reading of 21 can
    // only come from the file.
    setReal (p(), "moodClock", 80.0f);
    p().applyMoodChopPresetAt (20, users);
    EXPECT_FLOAT_EQ (realValue (p(), "moodClock"), 21.0f);
    EXPECT_EQ (p().moodPresetName, "Mine");
    // The file is on disk and this fixture does not clean the folder, so it would otherwise be
    // left for later tests.
    p().moodPresetStore.remove ("Mine");

    // Past the end: "Default" and nothing applied.
    p().applyMoodChopPresetAt (21, users);
    EXPECT_EQ (p().moodPresetName, "Default");
    EXPECT_FLOAT_EQ (realValue (p(), "moodClock"), 21.0f);
}

//==============================================================================
TEST_F (EnginePresetFactoryTest, DelayFactoryPresetSetsValuesBandsAndChain)
{
    // Every row without locks.
    for (int row = 0; row < lm::kNumFactoryPresets; ++row)
    {
        // Read before each apply, because the serial must rise by exactly 1 per preset. Setting
        // six bands has to count as one change, not six.
        const int serial = p().feedbackEqSerial.load();
        p().applyDelayPreset (row);
        const auto& r = lm::kDelayFactoryPresets[(size_t) row];

        EXPECT_EQ (realValue (p(), "delayMode"), (float) r.delayMode);
        EXPECT_EQ (realValue (p(), "syncMode"), (float) r.syncMode);
        EXPECT_EQ (realValue (p(), "noteDivision"), (float) r.noteDivision);
        EXPECT_NEAR (realValue (p(), "delayTime"), r.delayTime, 0.05f);
        EXPECT_EQ (realValue (p(), "pingPong"), (float) r.pingPong);
        EXPECT_FLOAT_EQ (realValue (p(), "feedback"), stored (p(), "feedback", r.feedback));
        EXPECT_FLOAT_EQ (realValue (p(), "mix"), stored (p(), "mix", r.mix));
        EXPECT_FLOAT_EQ (realValue (p(), "driftStep1"), stored (p(), "driftStep1", r.driftStep1));
        EXPECT_EQ (realValue (p(), "driftMode"), (float) r.driftMode);
        EXPECT_EQ (p().feedbackEqSerial.load(), serial + 1);
        EXPECT_EQ (p().delayPresetName, juce::String (lm::kDelayFactoryNames[(size_t) row]));
    }

    p().applyDelayPreset (0);   // Default: six flat bands, default chain
    // load() returns the whole band set as a flat array with seven values per band, so band 4
    // starts at index 28.
    auto bands = p().feedbackEqBands.load();
    const float freqs[] = { 70, 200, 550, 1500, 4000, 11000 };
    for (int b = 0; b < 6; ++b)
    {
        EXPECT_EQ (bands[(size_t) b * 7], freqs[b]);
        EXPECT_EQ (bands[(size_t) b * 7 + 1], 0.0f);
        EXPECT_EQ (bands[(size_t) b * 7 + 2], 1.0f);
        EXPECT_EQ (bands[(size_t) b * 7 + 3], 0.0f);
        EXPECT_EQ (bands[(size_t) b * 7 + 6], 1.0f);
    }
    EXPECT_EQ (p().delayChainOrder.load(), (std::array<int, 6> { 0, 2, 3, 5, 1, 4 }));

    // Row 5 brings its own chain: compared with the default, 0 and 5 have changed places. Row 8
    // below moves 5 to the front and keeps the rest in default order.
    p().applyDelayPreset (5);
    EXPECT_EQ (p().delayChainOrder.load(), (std::array<int, 6> { 5, 2, 3, 0, 1, 4 }));
    // Index 14 is 2 * 7 + 0, the frequency of band 2 counted from zero.
    EXPECT_NEAR (p().feedbackEqBands.get (14), 409.1612f, 1e-3f);   // EQ_RISE band 2
    p().applyDelayPreset (8);
    EXPECT_EQ (p().delayChainOrder.load(), (std::array<int, 6> { 5, 0, 2, 3, 1, 4 }));

    // Slapback switches sync off and leaves a free 68 ms delay.
    setReal (p(), "syncMode", 1.0f);
    // Sync is switched on first, so reading 0 afterwards shows that the preset turned it off.
    p().applyDelayPreset (1);
    EXPECT_EQ (realValue (p(), "syncMode"), 0.0f);
    EXPECT_NEAR (realValue (p(), "delayTime"), 68.0f, 0.05f);
    EXPECT_EQ (p().feedbackEqBands.get (0), 90.0f);   // EQ_WARM
}

TEST_F (EnginePresetFactoryTest, DelayFactoryPresetKeepsLockedGroupsOnly)
{
    // These three values differ from what the preset would set, so it is visible which of them
    // survive.
    setReal (p(), "saturation", 77.0f);
    setReal (p(), "ducking", 11.0f);
    setReal (p(), "driftRange", 3.0f);
    p().delayLockGroups.set (4, true);   // SAT tile
    p().delayLockGroups.set (7, true);   // DUCK tile
    p().delayLockGroups.set (9, true);   // BEND tile: not consulted by factory presets

    p().applyDelayPreset (3);   // Gate Throw
    // Saturation and ducking sit in locked groups and keep their values. driftRange is locked too,
    // yet goes from 3 to the row's 50, because factory presets ignore group 9.
    EXPECT_FLOAT_EQ (realValue (p(), "saturation"), 77.0f);
    EXPECT_FLOAT_EQ (realValue (p(), "ducking"), 11.0f);
    EXPECT_EQ (realValue (p(), "pingPong"), 1.0f);
    EXPECT_NEAR (realValue (p(), "delayTime"), 375.0f, 0.05f);
    EXPECT_FLOAT_EQ (realValue (p(), "feedback"), 58.0f);
    EXPECT_FLOAT_EQ (realValue (p(), "mix"), 76.0f);
    EXPECT_FLOAT_EQ (realValue (p(), "driftRange"), 50.0f);
    EXPECT_EQ (p().feedbackEqBands.get (0), 180.0f);   // EQ_THROW

    // Groups 1, 2, 10 and 11 keep timing, mode, feedback and mix.
    for (int g : { 1, 2, 10, 11 })
        p().delayLockGroups.set ((size_t) g, true);
    // Feedback 58 and mix 76 are what row 3 left behind, so seeing them again shows the locks held
    // against row 19. The preset name changes all the same, even though much of the row was held
    // back.
    p().applyDelayPreset (19);
    EXPECT_EQ (realValue (p(), "delayMode"), 0.0f);
    EXPECT_EQ (realValue (p(), "pingPong"), 1.0f);
    EXPECT_FLOAT_EQ (realValue (p(), "feedback"), 58.0f);
    EXPECT_FLOAT_EQ (realValue (p(), "mix"), 76.0f);
    EXPECT_EQ (p().delayPresetName, "Resonant Chamber");
}

// Factory presets and whole-plugin loads both find a parameter's tile through
// the one lock table: each entry must name a parameter, and no parameter may
// sit in two tiles.
TEST_F (EnginePresetFactoryTest, LockTableNamesEachParameterInOneGroup)
{
    int entries = 0;
    for (int g = 0; g < lm::kNumDelayLockGroups; ++g)
        for (auto* id : lm::kDelayLockGroups[(size_t) g])
            if (id != nullptr)
            {
                ++entries;
                EXPECT_NE (p().apvts.getParameter (id), nullptr) << id;
                // The lookup gives one group per id. A parameter entered in two groups would
                // therefore fail for at least one of its entries.
                EXPECT_EQ (lm::delayLockGroupOf (id), g) << id;
            }
    // The fixed total catches an entry that was dropped or added unnoticed, which the checks
    // inside the loop cannot see. Change it together with the table.
    EXPECT_EQ (entries, 15);
    // An id outside every group gives -1, and so does a null id, so callers may pass either
    // without checking first.
    EXPECT_EQ (lm::delayLockGroupOf ("feedbackEQ"), -1);
    EXPECT_EQ (lm::delayLockGroupOf (nullptr), -1);
}

TEST_F (EnginePresetFactoryTest, DelayFactoryIndexOutsideTheTableChangesNothing)
{
    const int serial = p().feedbackEqSerial.load();
    setReal (p(), "feedback", 12.0f);
    // A name no factory row would set, so a reset to "Default" or to a row's name would be
    // noticed.
    p().delayPresetName = "Mine";
    p().applyDelayPreset (20);
    p().applyDelayPreset (-1);
    EXPECT_EQ (p().feedbackEqSerial.load(), serial);
    EXPECT_EQ (p().delayPresetName, "Mine");
    EXPECT_FLOAT_EQ (realValue (p(), "feedback"), 12.0f);

    struct Case { int index; const char* category; };
    // An index outside the table falls back to "Clean", the category of row 0, so the function
    // always has an answer for 99 or -1.
    for (auto c : { Case { 0, "Clean" }, Case { 3, "Rhythmic" }, Case { 9, "Vintage" }, Case { 12, "Ambient" },
                    Case { 13, "Vintage" }, Case { 17, "Rhythmic" }, Case { 99, "Clean" }, Case { -1, "Clean" } })
        EXPECT_EQ (LarkmoorAudioProcessor::getDelayPresetCategory (c.index), c.category) << c.index;
}

//==============================================================================
juce::StringArray namesOf (const juce::Array<int>& entries, const lm::FactoryNames& names, const juce::StringArray& users)
{
    // Turns drawer indices back into names: below 20 they point into the factory table, and from
    // 20 on into the user list, so 21 is "Zed".
    juce::StringArray out;
    for (int e : entries)
        out.add (e < 20 ? juce::String (names[(size_t) e]) : users[e - 20]);
    return out;
}

TEST (EnginePresetDrawerLists, TabsListFactoryCategoriesUsersAndFavourites)
{
    lm::presetsRoot().createDirectory();
    const juce::StringArray users { "Bowed Pad", "Zed" };
    // Runs the filter for one tab and translates the result to names, so the expectations below
    // can be read without knowing row numbers.
    auto tab = [&] (const char* t, const char* tag, const lm::FactoryNames& names, const lm::FactoryNames& cats)
    { return namesOf (lm::filterDrawerEntries (t, tag, names, cats, users), names, users); };

    const auto& tn = lm::kTextureFactoryNames;
    const auto& tc = lm::kTextureFactoryCategories;
    // Entries keep the order of the factory table and are not sorted by name, as the "Character"
    // tab below shows.
    EXPECT_EQ (tab ("Pitched", "TEXTURE", tn, tc), juce::StringArray ({ "Baritone", "Deep Sub", "Fifth Below", "Sub Drop" }));
    EXPECT_EQ (tab ("Ambient", "TEXTURE", tn, tc), juce::StringArray ({ "Cathedral Bow", "Bowed Pad" }));   // the factory one only
    // The user preset "Bowed Pad" shares its name with factory row 10. Names alone cannot tell the
    // two apart, so the indices confirm that 10 is listed and 20 is not.
    EXPECT_EQ (lm::filterDrawerEntries ("Ambient", "TEXTURE", tn, tc, users), juce::Array<int> ({ 6, 10 }));
    EXPECT_EQ (tab ("Lo-Fi", "TEXTURE", tn, tc), juce::StringArray ({ "Crushed Velvet", "Lo-Fi Dust", "Radio Ghost" }));
    EXPECT_EQ (tab ("Character", "TEXTURE", tn, tc),
               juce::StringArray ({ "Jet Lead", "Soft Flange", "Metal Jet", "Hollow Body", "Dream Police" }));
    EXPECT_EQ (tab ("User", "TEXTURE", tn, tc), users);
    // 20 factory rows plus 2 users give 22, and with an empty user list only the 20 remain.
    EXPECT_EQ (lm::filterDrawerEntries ("All", "TEXTURE", tn, tc, users).size(), 22);
    EXPECT_EQ (lm::filterDrawerEntries ("All", "TEXTURE", tn, tc, {}).size(), 20);

    EXPECT_EQ (tab ("Glitch", "MOOD", lm::kMoodFactoryNames, lm::kMoodFactoryCategories),
               juce::StringArray ({ "Undertow", "Vertigo", "Inverted Sky", "Backwards Hour", "Eclipse" }));
    EXPECT_TRUE (tab ("Ambient", "CHOP", lm::kChopFactoryNames, lm::kChopFactoryCategories).isEmpty());
    // "Sandblaster" is a CHOP row, found here by name alone, without saying which of the two banks
    // to search.
    EXPECT_EQ (lm::moodChopCategoryOf ("Sandblaster"), "Glitch");
    EXPECT_EQ (lm::moodChopCategoryOf ("Default"), "");
    EXPECT_EQ (lm::factoryCategoryOf (lm::kHarmonicFactoryNames, lm::kHarmonicFactoryCategories, "Storm Wall"), "Dark");
    EXPECT_EQ (lm::factoryCategoryOf (lm::kHarmonicFactoryNames, lm::kHarmonicFactoryCategories, "Default"), "");

    // Favourites: starred factory and user entries, by their tag.
    lmToggleEngineFav ("TEXTURE", "Quicksilver");
    lmToggleEngineFav ("TEXTURE", "Zed");
    lmToggleEngineFav ("HARMONIC", "Default");
    EXPECT_EQ (tab ("Favorite", "TEXTURE", tn, tc), juce::StringArray ({ "Quicksilver", "Zed" }));
    EXPECT_EQ (tab ("Favorite", "HARMONIC", lm::kHarmonicFactoryNames, lm::kHarmonicFactoryCategories),
               juce::StringArray ("Default"));
    // A second toggle takes each star off again. This test has no fixture to clear the
    // preferences, so the stars would otherwise stay set for tests that run later.
    lmToggleEngineFav ("TEXTURE", "Quicksilver");
    lmToggleEngineFav ("TEXTURE", "Zed");
    lmToggleEngineFav ("HARMONIC", "Default");
}
}
