/*
 * Checks the conversions between a parameter's real value and the text a user reads or types. A
 * row of the parameter table may carry its own text and parse functions; where it has none, the
 * parameter type's conversion applies. The tests call the row functions directly for results
 * untouched by the range, and also go through the parameter, where the 0 to 1 scale, the limits
 * and the snapping come in.
 */
#include "support/ProcessorFixture.h"
#include "core/ParameterTable.h"
#include "core/ParameterText.h"

using lmtest::param;

// The text of a real value: the row's own conversion, else the parameter type's.
// (Through the parameter a value first snaps to its step, so 99.99 would show as 100.)
static juce::String textOf (LarkmoorAudioProcessor& p, const char* id, float real)
{
    if (auto* spec = lm::findParamSpec (id); spec != nullptr && spec->text != nullptr)
        return spec->text (real, 0);
    auto& prm = param (p, id);
    return prm.getText (prm.convertTo0to1 (real), 0);
}

TEST (ParameterText, ValueToText)
{
    struct Case { const char* id; float value; const char* text; };
    // Feedback is cut, not rounded: 40.9 shows 40%. The diffHold texts fit 5 + 795 x (v/100)^2, so
    // 20.5 gives 38.4 ms. Those of moodLength fit 5 x 160^(v/100), so 50 gives 63.2 ms, and longer
    // times such as 128 ms drop the decimal. Those of moodTone fit 400 + 19600 x (v/100)^2, so 20
    // gives 1184 Hz, shown as 1.18 kHz.
    const Case cases[] = {
        { "feedback", 40.9f, "40%" },          { "feedback", 99.99f, "99%" },        { "feedback", 0.0f, "0%" },
        { "delayTime", 350.0f, "350.0 ms" },
        { "diffPreDelay", 0.0f, "0.0 ms" },    { "diffPreDelay", 100.0f, "200.0 ms" },
        { "diffHold", 0.0f, "5.0 ms" },        { "diffHold", 20.5f, "38.4 ms" },     { "diffHold", 100.0f, "800.0 ms" },
        { "diffHold", 50.0f, "203.8 ms" },
        { "diffRelease", 0.0f, "1.0 ms" },     { "diffRelease", 20.0f, "9.0 ms" },   { "diffRelease", 100.0f, "200.0 ms" },
        { "texWidenRate", 0.0f, "-0 ST" },     { "texWidenRate", 100.0f, "-7 ST" },
        { "texWidenRate", 300.0f / 7.0f, "-3 ST" },
        { "outputGain", 0.0f, "0.0 dB" },      { "outputGain", -12.25f, "-12.3 dB" },
        { "outputGain", -59.9f, "-inf" },      { "outputGain", -60.0f, "-inf" },     { "outputGain", -59.8f, "-59.8 dB" },
        { "globalMix", 100.0f, "100 %" },      { "globalMix", 0.0f, "0 %" },
        { "moodShape", 33.9f, "PLUCK" },       { "moodShape", 34.0f, "SOFT" },       { "moodShape", 66.0f, "SOFT" },
        { "moodShape", 66.1f, "SWELL" },
        { "moodWidth", 0.0f, "MONO" },         { "moodWidth", 1.0f, "2%" },
        { "moodWidth", 50.0f, "100%" },        { "moodWidth", 100.0f, "200%" },
        { "moodDirection", 100.0f, "100% FWD" },
        { "moodLength", 0.0f, "5.0 ms" },      { "moodLength", 50.0f, "63.2 ms" },   { "moodLength", 90.9f, "504 ms" },
        { "moodLength", 100.0f, "800 ms" },    { "moodLength", 63.9f, "128 ms" },
        { "moodModify", 0.0f, "-12 st" },      { "moodModify", 50.0f, "UNISON" },    { "moodModify", 100.0f, "+12 st" },
        { "moodModify", 47.9f, "-1 st" },      { "moodModify", 52.1f, "+1 st" },
        { "moodTone", 0.0f, "400 Hz" },        { "moodTone", 20.0f, "1.18 kHz" },    { "moodTone", 100.0f, "20.00 kHz" },
        { "moodTone", 13.5f, "757 Hz" },
        // the parameter types' own texts
        { "moodClock", 100.0f, "100.0" },      { "moodAmtDly", 44.5f, "44.5" },      { "chopTexture", 44.5f, "44.5" },
        { "harmVowelMotionAngle", 0.0f, "0.0" }, { "harmKey", 4.0f, "4" },           { "bypass", 1.0f, "On" },
        { "bypass", 0.0f, "Off" },             { "diffMode", 2.0f, "SHATTER" },      { "chopGrid", 2.0f, "1/8T" },
    };

    LarkmoorAudioProcessor p;
    for (auto& c : cases)
        EXPECT_EQ (textOf (p, c.id, c.value), c.text) << c.id << " at " << c.value;
}

// Ties the row's functions to the parameter built from that row, so a function that was not passed
// on to the parameter shows up. Rows with a null function are skipped for that direction.
TEST (ParameterText, EachParameterCarriesItsConversions)
{
    LarkmoorAudioProcessor p;
    for (auto& spec : lm::kParameterTable)
    {
        auto& prm = param (p, spec.id);
        if (spec.text != nullptr)
        {
            // The limits and the default are legal values, so the trip through the 0 to 1 scale
            // should not change the text.
            for (float v : { spec.start, spec.defaultValue, spec.end })
                EXPECT_EQ (prm.getText (prm.convertTo0to1 (v), 0), spec.text (v, 0)) << spec.id << " " << v;
        }
        if (spec.parse != nullptr)
        {
            // The expected value is parsed, limited and snapped, in that order. For texWidenRate,
            // 12 parses to 1200/7, about 171.4, and is limited to 100.
            EXPECT_NEAR (prm.convertFrom0to1 (prm.getValueForText ("12")),
                         prm.getNormalisableRange().snapToLegalValue (
                             juce::jlimit (spec.start, spec.end, spec.parse ("12"))),
                         1.0e-3f)
                << spec.id;
        }
    }
}

TEST (ParameterText, ModifyIsUnisonAcrossItsCentreBand)
{
    // Covers 48.0 to 52.0 in tenths, both ends included. Just outside, the cases above expect -1
    // st at 47.9 and +1 st at 52.1.
    for (int i = 480; i <= 520; ++i)
        EXPECT_EQ (lm::text::modifyPitchText ((float) i / 10.0f, 0), "UNISON") << i;
}

TEST (ParameterText, TextToValue)
{
    struct Case { const char* id; const char* text; float value; float tolerance; };
    // Text without a number gives 0. For texWidenRate sign and unit do not matter: 3 is 3 x 100/7.
    // In moodLength 50 means milliseconds, so the value is 100 x ln(50/5) / ln(160) = 45.37, and
    // the tolerance of 0.06 leaves room for the snap to a 0.1 step. In diffHold 50 is the 0 to 100
    // value, not the milliseconds its text shows. Choice names match by letter case, so storm
    // falls back to 0.
    const Case cases[] = {
        { "feedback", "45%", 45.0f, 1e-3f },          { "feedback", " 45", 45.0f, 1e-3f },
        { "delayTime", "45 ms", 45.0f, 1e-3f },       { "feedback", "abc", 0.0f, 1e-3f },
        { "outputGain", "-12.5 dB", -12.5f, 1e-3f },  { "globalMix", "40.4", 40.0f, 1e-3f },
        { "texWidenRate", "3", 300.0f / 7.0f, 1e-3f }, { "texWidenRate", "-3 ST", 300.0f / 7.0f, 1e-3f },
        { "texWidenRate", "3 ST", 300.0f / 7.0f, 1e-3f }, { "texWidenRate", "3%", 300.0f / 7.0f, 1e-3f },
        { "texWidenRate", "3 st", 300.0f / 7.0f, 1e-3f }, { "texWidenRate", "12", 100.0f, 1e-3f },
        { "moodLength", "800", 100.0f, 0.06f },       { "moodLength", "50", 45.37f, 0.06f },
        { "moodLength", "1", 0.0f, 1e-3f },
        { "moodTone", "1.2k", 20.2f, 0.06f },         { "moodTone", "300", 0.0f, 1e-3f },
        { "moodTone", "25 kHz", 100.0f, 1e-3f },
        { "diffHold", "50", 50.0f, 1e-3f },           { "moodShape", "20", 20.0f, 1e-3f },
        { "bypass", "yes", 1.0f, 0.0f },              { "bypass", "FALSE", 0.0f, 0.0f },
        { "bypass", "2", 1.0f, 0.0f },                { "diffMode", "STORM", 1.0f, 0.0f },
        { "diffMode", "storm", 0.0f, 0.0f },          { "harmKey", "7", 7.0f, 0.0f },
    };

    LarkmoorAudioProcessor p;
    for (auto& c : cases)
    {
        auto& prm = param (p, c.id);
        // getValueForText answers on the 0 to 1 scale, but the cases are in real units.
        const auto real = prm.convertFrom0to1 (prm.getValueForText (c.text));
        EXPECT_NEAR (real, c.value, c.tolerance) << c.id << " '" << c.text << "'";
    }
}

// These results are not snapped, hence 42.857 and 45.37. numberParse reads the leading number,
// exponent included, and ignores what follows; a lone sign counts as 0.
TEST (ParameterText, ParseFunctionsBeforeRangeLimits)
{
    EXPECT_NEAR (lm::text::dropStepsParse ("-3 ST"), 42.857f, 1e-3f);
    EXPECT_NEAR (lm::text::grainLengthParse ("50"), 45.37f, 0.01f);
    EXPECT_NEAR (lm::text::toneHzParse ("1.2k"), 20.2f, 0.01f);
    EXPECT_FLOAT_EQ (lm::text::numberParse ("1e2x"), 100.0f);
    EXPECT_FLOAT_EQ (lm::text::numberParse (".5"), 0.5f);
    EXPECT_FLOAT_EQ (lm::text::numberParse ("-"), 0.0f);
}

TEST (ParameterText, NoteDivisionNames)
{
    const juce::StringArray expected { "1/1", "1/2d", "1/2", "1/2t", "1/4d", "1/4", "1/4t",
                                       "1/8d", "1/8", "1/8t", "1/16d", "1/16", "1/16t", "1/32" };
    EXPECT_EQ (LarkmoorAudioProcessor::getNoteDivisionNames(), expected);
    EXPECT_EQ (LarkmoorAudioProcessor::getNoteDivisionNames().size(), 14);
    // Equal addresses show that the list is one shared object and is not built anew for a call.
    EXPECT_EQ (&LarkmoorAudioProcessor::getNoteDivisionNames(), &LarkmoorAudioProcessor::getNoteDivisionNames());
    EXPECT_EQ (LarkmoorAudioProcessor::getNoteDivisionNames()[5], "1/4");
}
