/*
 * Converts parameter values to the text a host shows, and typed text back to values. The text
 * functions first map the stored 0 to 100 position onto the unit shown, often along a curve, and
 * then round or truncate it. The parse functions read a leading number and, where the text used a
 * curve, apply its inverse, so both directions must be changed together. Number reading is
 * lenient: units after the number are ignored, and text without a number counts as zero.
 */
#include "core/ParameterText.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace lm::text
{
namespace
{
    bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

    // The longest prefix (after white space) that reads as a decimal number.
    std::string numberPrefix (const juce::String& text)
    {
        auto p = text.getCharPointer();
        while (! p.isEmpty() && juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        std::string s;
        if (*p == '+' || *p == '-')
            s += (char) p.getAndAdvance();

        int digits = 0;
        while (isDigit (*p)) { s += (char) p.getAndAdvance(); ++digits; }

        if (*p == '.')
        {
            auto q = p;
            ++q;
            // A point needs a digit on at least one side: "5." and ".5" are numbers, a lone "." is
            // not.
            if (isDigit (*q) || digits > 0)
            {
                s += (char) p.getAndAdvance();
                while (isDigit (*p)) { s += (char) p.getAndAdvance(); ++digits; }
            }
        }

        if (digits == 0)
            return {};

        if (*p == 'e' || *p == 'E')
        {
            // Reads ahead on a copy, so an 'e' without digits after it is left out: "2e" yields
            // "2", "2e3" is taken whole.
            auto q = p;
            std::string e (1, (char) *q);
            ++q;
            if (*q == '+' || *q == '-')
                e += (char) q.getAndAdvance();
            if (isDigit (*q))
            {
                while (isDigit (*q)) e += (char) q.getAndAdvance();
                s += e;
            }
        }
        return s;
    }

    float roundHalfAway (float v) noexcept { return std::round (v); }

    // Whole number text of an already rounded or truncated value.
    juce::String wholeText (float v) { return juce::String ((long long) v); }
}

double leadingNumber (const juce::String& text)
{
    const auto s = numberPrefix (text);
    if (s.empty())
        return 0.0;
    return std::strtod (s.c_str(), nullptr);   // an overflowing exponent gives infinity
}

// Like leadingNumber, but text beginning with "inf" or "nan", with or without a sign, gives NaN
// instead of 0, so a caller can tell it from a real zero.
double fieldNumber (const juce::String& text)
{
    auto t = text.trimStart();
    if (t.startsWithChar ('+') || t.startsWithChar ('-'))
        t = t.substring (1);
    if (t.startsWithIgnoreCase ("inf") || t.startsWithIgnoreCase ("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    return leadingNumber (text);
}

int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (! p.isEmpty() && juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (p.getAndAdvance() == '-');

    long long v = 0;
    while (isDigit (*p))
    {
        v = v * 10 + (long long) (p.getAndAdvance() - '0');
        // Holding the value at 2147483648 keeps long digit strings from overflowing, and is one
        // above the largest int so that -2147483648 can still be reached after the sign is
        // applied.
        if (v > (long long) std::numeric_limits<int>::max() + 1)
            v = (long long) std::numeric_limits<int>::max() + 1;
    }
    if (negative)
        v = -v;
    return (int) juce::jlimit ((long long) std::numeric_limits<int>::min(),
                               (long long) std::numeric_limits<int>::max(), v);
}

juce::String fixedDecimals (float value, int decimals)
{
    const float scale = decimals == 1 ? 10.0f : (decimals == 2 ? 100.0f : std::pow (10.0f, (float) decimals));
    // Rounds halves away from zero before formatting, so the string is made from a value already
    // at the wanted precision.
    const float rounded = roundHalfAway (value * scale) / scale;
    return juce::String (rounded, decimals);
}

// Truncates, so 99.9 reads "99%" and 100% appears only at the full value.
juce::String percentText (float v, int)      { return wholeText (std::trunc (v)) + "%"; }
juce::String delayMsText (float v, int)      { return fixedDecimals (v, 1) + " ms"; }

juce::String preDelayText (float v, int)
{
    // The square gives fine steps at the short end: 50 gives 0.25 * 200, shown as "50.0 ms".
    const float x = v / 100.0f;
    return fixedDecimals (x * x * 200.0f, 1) + " ms";
}

juce::String holdText (float v, int)
{
    // Runs from 5 to 800 ms; the default of 20.5 shows "38.4 ms".
    const float x = v / 100.0f;
    return fixedDecimals (x * x * 795.0f + 5.0f, 1) + " ms";
}

juce::String releaseText (float v, int)
{
    const float x = v / 100.0f;
    return fixedDecimals (x * x * 199.0f + 1.0f, 1) + " ms";
}

juce::String dropStepsText (float v, int)
{
    // Seven steps share the 0 to 100 range, so 42.857 is step 3 and reads "-3 ST".
    auto n = (int) roundHalfAway (v / 100.0f * 7.0f);
    n = n <= 0 ? 0 : juce::jmin (n, 7);
    return "-" + juce::String (n) + " ST";
}

juce::String outputDbText (float v, int)
{
    if (v <= -59.9f)
        return "-inf";
    return fixedDecimals (v, 1) + " dB";
}

juce::String mixPercentText (float v, int) { return wholeText (std::nearbyint (v)) + " %"; }

juce::String grainShapeText (float v, int)
{
    // The limits themselves belong to the middle: 34 and 66 both read "SOFT".
    if (v < 34.0f) return "PLUCK";
    if (v > 66.0f) return "SWELL";
    return "SOFT";
}

juce::String tailWidthText (float v, int)
{
    if (v < 1.0f)
        return "MONO";
    return wholeText (roundHalfAway (2.0f * v)) + "%";
}

juce::String directionText (float v, int) { return wholeText (roundHalfAway (v)) + "% FWD"; }

juce::String grainLengthText (float v, int)
{
    // Exponential from 5 ms at 0 to 800 ms at 100; the default of 90.9 shows "504 ms".
    const float t = 5.0f * std::pow (160.0f, v / 100.0f);
    if (t < 100.0f)
        return fixedDecimals (t, 1) + " ms";
    return wholeText (std::trunc (t)) + " ms";
}

juce::String modifyPitchText (float v, int)
{
    // The centre, 50, is no shift and each end is 12 semitones away: 75 gives "+6 st".
    const auto n = (int) roundHalfAway ((v / 50.0f - 1.0f) * 12.0f);
    if (n == 0) return "UNISON";
    if (n > 0)  return "+" + juce::String (n) + " st";
    return "-" + juce::String (-n) + " st";
}

juce::String toneHzText (float v, int)
{
    const float x = v / 100.0f;
    // Runs from 400 Hz to 20 kHz along a square; 50 gives 5300 and reads "5.30 kHz".
    const float f = x * x * 19600.0f + 400.0f;
    if (f < 1000.0f)
        return wholeText (std::trunc (f)) + " Hz";
    return fixedDecimals (f / 1000.0f, 2) + " kHz";
}

float numberParse (const juce::String& text) { return (float) leadingNumber (text); }

float dropStepsParse (const juce::String& text)
{
    auto s = text.trim().removeCharacters (" ST%");
    // The sign is dropped because the display always carries a minus: "-3 ST" and "3" both give
    // about 42.86.
    auto x = std::abs ((float) leadingNumber (s));
    x = juce::jmin (x, 7.0f);
    return x / 7.0f * 100.0f;
}

float grainLengthParse (const juce::String& text)
{
    const float x = (float) leadingNumber (text);
    // Inverse of grainLengthText: 100 ms gives log(20) / log(160), about 59.0. The floor of 0.001
    // keeps zero and negative input out of the logarithm, and the clamp then turns it into 0.
    const float v = std::log (juce::jmax (x / 5.0f, 0.001f)) / std::log (160.0f) * 100.0f;
    return juce::jlimit (0.0f, 100.0f, v);
}

float toneHzParse (const juce::String& text)
{
    float x = (float) leadingNumber (text);
    // A k anywhere in the text means kilohertz, so "5.30 kHz" becomes 5300 and then 50. Anything
    // below 400 Hz gives 0, since the square root must not see a negative number.
    if (text.containsAnyOf ("kK"))
        x *= 1000.0f;
    const float v = std::sqrt (juce::jmax (0.0f, (x - 400.0f) / 19600.0f)) * 100.0f;
    return juce::jmin (v, 100.0f);
}
}
