/*
 * Pins down what the host sees of the parameters: count, order, types, names, ranges, defaults and
 * stepping. Some tests compare the live processor with the parameter table; others use literals
 * written out here, so that a wrong edit to the table shows as well. Values are set and read in
 * real units through the lmtest helpers, while the parameter objects convert to and from the
 * host's 0 to 1 scale.
 */
#include "support/ProcessorFixture.h"
#include "core/ParameterTable.h"

using lmtest::param;

// Compares the host's list with the table row by row, so a moved parameter fails at its position.
// The type counts add up to 116 (92 + 9 + 11 + 4), and as these JUCE classes do not derive from
// one another, no parameter is counted twice.
TEST (ParameterLayout, HostSees116ParametersInTableOrder)
{
    LarkmoorAudioProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 116);

    int floats = 0, ints = 0, bools = 0, choices = 0;
    for (int i = 0; i < params.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        const auto& spec = lm::kParameterTable[(size_t) i];
        EXPECT_EQ (ranged->getParameterID(), spec.id) << i;
        EXPECT_EQ (ranged->getName (100), spec.name) << spec.id;
        EXPECT_EQ (ranged->getVersionHint(), 1) << spec.id;
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_FALSE (ranged->isOrientationInverted());
        // The host gets no unit label; where a value has a unit, it is part of the value text, as
        // in 350.0 ms.
        EXPECT_EQ (ranged->getLabel(), juce::String());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (p.getParameterTree().getGroupsForParameter (ranged).isEmpty()) << spec.id;

        floats += dynamic_cast<juce::AudioParameterFloat*> (ranged) != nullptr;
        ints += dynamic_cast<juce::AudioParameterInt*> (ranged) != nullptr;
        bools += dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr;
        choices += dynamic_cast<juce::AudioParameterChoice*> (ranged) != nullptr;
    }
    EXPECT_EQ (floats, 92);
    EXPECT_EQ (ints, 9);
    EXPECT_EQ (bools, 11);
    EXPECT_EQ (choices, 4);
}

TEST (ParameterLayout, IdentifiersAreUnique)
{
    juce::StringArray ids;
    // A repeated identifier is not added again, so the list would end up shorter than the table.
    for (auto& spec : lm::kParameterTable)
        ids.addIfNotAlreadyThere (spec.id);
    EXPECT_EQ (ids.size(), lm::kNumParameters);
}

TEST (ParameterLayout, EveryParameterStartsAtItsDefault)
{
    LarkmoorAudioProcessor p;
    for (auto& spec : lm::kParameterTable)
    {
        auto& prm = param (p, spec.id);
        // The parameter keeps its default on the 0 to 1 scale, so it is converted back first. The
        // check after this one reads the current value, which is separate from the default.
        EXPECT_FLOAT_EQ (prm.convertFrom0to1 (prm.getDefaultValue()), spec.defaultValue) << spec.id;
        EXPECT_FLOAT_EQ (lmtest::realValue (p, spec.id), spec.defaultValue) << spec.id;
    }
}

TEST (ParameterLayout, RangesAndDefaultsFromTheTable)
{
    struct Case { const char* id; float start, end, step, def; };
    // Defaults have to lie on the step grid counted from the start, or snapping would move them:
    // chopTexture is 15 + 59 x 0.5 = 44.5.
    const Case cases[] = {
        { "delayTime", 1.0f, 2000.0f, 0.1f, 350.0f },     { "outputGain", -60.0f, 6.0f, 0.1f, 0.0f },
        { "globalMix", 0.0f, 100.0f, 1.0f, 100.0f },      { "chopTexture", 15.0f, 80.0f, 0.5f, 44.5f },
        { "harmVowelMotionAngle", 0.0f, 360.0f, 0.1f, 0.0f }, { "diffHold", 0.0f, 100.0f, 0.1f, 20.5f },
        { "moodLength", 0.0f, 100.0f, 0.1f, 90.9f },      { "moodTimeDly", 0.0f, 100.0f, 0.1f, 61.7f },
        { "chopShuffle", 0.0f, 100.0f, 0.1f, 50.2f },     { "chopFlip", 0.0f, 100.0f, 0.1f, 50.3f },
        { "chopSpray", 0.0f, 100.0f, 0.1f, 52.8f },       { "driftGravity", 0.0f, 100.0f, 0.1f, 20.8f },
        { "driftStep1", 0.0f, 100.0f, 0.1f, 40.8f },      { "texFlangManual", 0.0f, 100.0f, 0.1f, 10.4f },
        { "moodAmtDly", 0.0f, 100.0f, 0.1f, 44.5f },
    };
    LarkmoorAudioProcessor p;
    for (auto& c : cases)
    {
        auto& range = param (p, c.id).getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, c.start) << c.id;
        EXPECT_FLOAT_EQ (range.end, c.end) << c.id;
        EXPECT_FLOAT_EQ (range.interval, c.step) << c.id;
        EXPECT_FLOAT_EQ (lmtest::realValue (p, c.id), c.def) << c.id;
    }

    struct IntCase { const char* id; int min, max, def; };
    // Both limits are inclusive. For noteDivision, 0 to 13 covers the 14 names of
    // getNoteDivisionNames, and the default 5 is 1/4.
    const IntCase intCases[] = { { "delayMode", 0, 3, 0 }, { "noteDivision", 0, 13, 5 }, { "harmKey", 0, 11, 4 },
                                 { "harmScale", 0, 4, 1 }, { "harmTexture", 0, 8, 0 }, { "harmVowelMotion", 0, 4, 0 },
                                 { "moodWetMode", 0, 2, 0 }, { "driftMode", 0, 2, 1 }, { "chopWetMode", 0, 2, 0 } };
    for (auto& c : intCases)
    {
        auto* prm = dynamic_cast<juce::AudioParameterInt*> (&param (p, c.id));
        ASSERT_NE (prm, nullptr) << c.id;
        EXPECT_EQ (prm->getRange().getStart(), c.min) << c.id;
        EXPECT_EQ (prm->getRange().getEnd(), c.max) << c.id;
        EXPECT_EQ (prm->get(), c.def) << c.id;
    }

    auto* diffMode = dynamic_cast<juce::AudioParameterChoice*> (&param (p, "diffMode"));
    ASSERT_NE (diffMode, nullptr);
    EXPECT_EQ (diffMode->getCurrentChoiceName(), "SHATTER");
    EXPECT_EQ (diffMode->choices, juce::StringArray ({ "AMBIENT", "STORM", "SHATTER" }));
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (&param (p, "diffFreezeLen"))->choices,
               juce::StringArray ({ "1 BAR", "2 BAR", "4 BAR", "8 BAR" }));
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (&param (p, "chopGrid"))->getCurrentChoiceName(), "1/8");
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (&param (p, "moodMode"))->getCurrentChoiceName(), "MOOD");

    // Switches read as 0 or 1, so 0.5 splits them. The three that start on and the eight that
    // start off make up the 11 bools.
    EXPECT_GT (lmtest::realValue (p, "bypassHarmonic"), 0.5f);
    EXPECT_GT (lmtest::realValue (p, "syncMode"), 0.5f);
    EXPECT_GT (lmtest::realValue (p, "moodDelaySync"), 0.5f);
    for (auto* id : { "bypass", "bypassDelay", "bypassDiffusion", "bypassTexture", "bypassMood", "pingPong",
                      "diffFreeze", "moodClockSync" })
        EXPECT_LT (lmtest::realValue (p, id), 0.5f) << id;
}

// With a skew of 0.35 the value is 1 + 1999 x p^(1/0.35). At p = 0.5 the power is about 0.138,
// which gives 276.9 ms, so half the travel goes to the short times. Backwards, the default of 350
// sits at (349/1999)^0.35, about 0.54.
TEST (ParameterLayout, DelayTimeIsSkewed)
{
    LarkmoorAudioProcessor p;
    auto& delayTime = param (p, "delayTime");
    EXPECT_NEAR (delayTime.convertFrom0to1 (0.5f), 1.0f + 1999.0f * std::pow (0.5f, 1.0f / 0.35f), 0.1f);
    EXPECT_NEAR (delayTime.convertFrom0to1 (0.5f), 276.9f, 0.1f);
    EXPECT_NEAR (delayTime.getDefaultValue(), 0.54f, 0.005f);
}

// A value goes to the nearest step counted from the range start and stays within the limits. The
// texWidenRate step is 100/7, about 14.29: 20 is 1.4 steps and goes to 1, while 22 is 1.54 steps
// and goes to 2. For chopTexture, 44.7 is 59.4 steps above 15 and goes to step 59, which is 44.5.
TEST (ParameterLayout, SteppedParametersSnap)
{
    LarkmoorAudioProcessor p;
    struct Case { const char* id; float in, expected; };
    const Case cases[] = {
        { "texWidenRate", 20.0f, 100.0f / 7.0f },  { "texWidenRate", 22.0f, 200.0f / 7.0f },
        { "texWidenRate", 99.0f, 100.0f },         { "texWidenRate", 0.0f, 0.0f },
        { "globalMix", 42.4f, 42.0f },             { "globalMix", 42.6f, 43.0f },
        { "chopTexture", 44.7f, 44.5f },           { "chopTexture", 44.8f, 45.0f },
        { "chopTexture", 5.0f, 15.0f },            { "delayTime", 350.04f, 350.0f },
    };
    for (auto& c : cases)
    {
        lmtest::setReal (p, c.id, c.in);
        EXPECT_NEAR (lmtest::realValue (p, c.id), c.expected, 1.0e-3f) << c.id << " " << c.in;
    }

    // The drop amount takes exactly the eight values 0, 100/7, ..., 100.
    juce::Array<float> seen;
    // Inputs 0.1 apart are far finer than the 14.29 between legal values, so the sweep cannot jump
    // over one.
    for (int i = 0; i <= 1000; ++i)
    {
        lmtest::setReal (p, "texWidenRate", (float) i * 0.1f);
        const auto v = lmtest::realValue (p, "texWidenRate");
        bool known = false;
        for (auto s : seen)
            known = known || std::abs (s - v) < 1.0e-4f;
        if (! known)
            seen.add (v);
    }
    EXPECT_EQ (seen.size(), 8);
}
