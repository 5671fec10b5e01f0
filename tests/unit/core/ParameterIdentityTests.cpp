/*
 * Checks that the different ways to reach a parameter lead to the same one: table row, host index,
 * identifier and gesture slot. One test walks the parameters and looks up their slots, another
 * walks the slots and looks up their parameters, so a slip on either side shows. Slot numbers are
 * compared with a list written out here, not with the tables under test. The last test covers tail
 * slots, whose target follows a mode parameter once syncTailTargets has run.
 */
#include "support/ProcessorFixture.h"
#include "core/GestureSlots.h"
#include "core/ParameterTable.h"

// A parameter has one identity: its table row, its P:: position, its host
// parameter and its gesture slot must all name the same thing.

namespace
{
// The parameter of every gesture slot, by slot, as recorded gestures store
// them: written out here so that a slot that moves breaks this test.
// clang-format off
const char* const kSlotIdsAsStored[lm::kNumGestureSlots] = {
    "delayTime", "feedback", "mix", "saturation", "ducking", "", "", "",
    "driftRange", "driftRate", "driftGravity", "driftStep1", "", "", "", "", "",
    "harmDensity", "harmMovement", "harmAmount", "harmDecay", "harmShimmer", "harmMix", "harmTexTone",
    "harmTone", "harmVowelPos", "harmVowelDepth", "harmVowelMix", "harmVowelMotionRate", "harmVowelMotionSpin",
    "texSwell", "texWarp", "texDarkness", "texCharacter", "texWidenRate", "", "", "",
    "texBloomOpen", "texBloomShimmer", "texMix", "", "texFlangManual", "texFlangRate", "texFlangDepth",
    "texFlangRes", "moodClock", "moodModify", "moodLength", "moodMix", "", "", "moodTone", "",
    "diffShape", "diffSize", "diffPreDelay", "diffDecay", "diffDamp", "diffMix", "", "",
    "diffHold", "diffRelease", "diffFieldMix", "diffRain", "diffLofi", "diffDrive", "diffSense", "diffDark",
    "diffSurge", "chopSize", "chopDensity", "chopShuffle", "chopRepeat", "chopFlip", "chopGate", "chopGrain",
    "chopDepth", "chopTexture", "chopSpray", "chopBlend", "", "outputGain", "moodShape", "moodSpread",
    "moodDirection", "moodDamp", "moodWidth", "chopMix", "chopDamp", "chopWidth", "", ""
};
// clang-format on
}

// Takes position i and asks the other routes for the same parameter. Identifiers are compared as
// text, but the row, the host parameter and the slot bindings by address, so an equal copy would
// not pass.
TEST (ParameterIdentity, RowPositionHostParameterAndSlotAgree)
{
    LarkmoorAudioProcessor p;
    const auto& hosted = p.getParameters();
    ASSERT_EQ (hosted.size(), lm::kNumHostParameters);

    for (int i = 0; i < lm::kNumHostParameters; ++i)
    {
        const auto& row = lm::kParameterTable[(size_t) i];
        SCOPED_TRACE (row.id);
        EXPECT_EQ (row.index, i);
        EXPECT_STREQ (row.id, lm::kHostParameterIds[i]);
        EXPECT_EQ (lm::findParamSpec (row.id), &row);

        auto* param = p.apvts.getParameter (row.id);
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getParameterIndex(), i);
        EXPECT_EQ (hosted[i], param);

        // Its fixed slot, if it has one, names it back and is bound to it.
        const int slot = lm::gestureSlotOf (i);
        // A negative slot means that the parameter has no fixed slot. It may still be bound to a
        // tail slot, so nothing is claimed about lmModSlotFor in that case.
        if (slot >= 0)
        {
            EXPECT_EQ (lm::kGestureSlotParameters[(size_t) slot], i);
            EXPECT_STREQ (LarkmoorAudioProcessor::lmModParamId (slot), row.id);
            EXPECT_EQ (p.gestures.gestureSlotParam[(size_t) slot].load(), param);
            EXPECT_EQ (p.gestures.gestureSlotRaw[(size_t) slot].load(), p.apvts.getRawParameterValue (row.id));
            EXPECT_EQ (p.lmModSlotFor (i), slot);
            EXPECT_EQ (p.lmModSlotForId (row.id), slot);
        }
    }
}

// The position in the stored list is the slot number: driftRange is slot 8, after five named slots
// and the unbound ones 5 to 7.
TEST (ParameterIdentity, SlotsKeepTheirStoredNumbers)
{
    int bound = 0;
    for (int k = 0; k < lm::kNumGestureSlots; ++k)
    {
        const juce::String stored (kSlotIdsAsStored[k]);
        EXPECT_EQ (juce::String (lm::gestureSlotParamId (k)), stored) << "slot " << k;

        const int index = lm::kGestureSlotParameters[(size_t) k];
        if (stored.isEmpty())
        {
            EXPECT_EQ (index, lm::kNoGestureParameter) << "slot " << k;
            continue;
        }
        ++bound;
        const auto* row = lm::findParamSpec (stored);
        ASSERT_NE (row, nullptr) << stored;
        EXPECT_EQ (index, row->index) << stored;
        EXPECT_EQ (lm::gestureSlotOf (row->index), k) << stored;
    }
    EXPECT_EQ (bound, 74);

    // Parameters without a fixed slot are found by none.
    int unbound = 0;
    // A true comparison adds 1. With 116 host parameters and 74 bound slots, 42 are left without
    // one.
    for (int i = 0; i < lm::kNumHostParameters; ++i)
        unbound += lm::gestureSlotOf (i) < 0;
    EXPECT_EQ (unbound, lm::kNumHostParameters - 74);
    // Numbers just below and just past the range give -1, or a valid empty text and not a null
    // pointer.
    EXPECT_EQ (lm::gestureSlotOf (-1), -1);
    EXPECT_EQ (lm::gestureSlotOf (lm::kNumHostParameters), -1);
    EXPECT_STREQ (lm::gestureSlotParamId (-1), "");
    EXPECT_STREQ (lm::gestureSlotParamId (lm::kNumGestureSlots), "");
}

// The tail parameters are missing from the fixed slot list, yet lmModSlotFor finds a slot for
// those currently bound. With chopWetMode at its default of 0 that is chopAmtRev; at 2 the same
// slot belongs to chopAmtPit, and chopAmtRev gets -1.
TEST (ParameterIdentity, LookupByPositionFollowsTheTailBindings)
{
    LarkmoorAudioProcessor p;
    EXPECT_EQ (p.lmModSlotFor (lm::P::delayMode), -1);
    EXPECT_EQ (p.lmModSlotFor (-1), -1);
    EXPECT_EQ (p.lmModSlotFor (lm::kNumHostParameters), -1);
    EXPECT_EQ (p.lmModSlotFor (lm::P::moodTimeRev), lm::kMoodTailTimeSlot);
    EXPECT_EQ (p.lmModSlotFor (lm::P::chopAmtRev), lm::kChopTailAmountSlot);
    EXPECT_EQ (p.lmModSlotFor (lm::P::chopAmtPit), -1);

    lmtest::setReal (p, "chopWetMode", 2.0f);
    // This call brings the bindings up to date, so it has to come between the mode change and the
    // lookups.
    p.gestures.syncTailTargets();
    EXPECT_EQ (p.lmModSlotFor (lm::P::chopAmtPit), lm::kChopTailAmountSlot);
    EXPECT_EQ (p.lmModSlotFor (lm::P::chopTimePit), lm::kChopTailTimeSlot);
    EXPECT_EQ (p.lmModSlotFor (lm::P::chopAmtRev), -1);

    // An empty identifier names no slot, though unbound slots have one.
    EXPECT_EQ (p.lmModSlotForId (""), -1);
}
