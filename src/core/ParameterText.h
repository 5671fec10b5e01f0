#pragma once

#include <juce_core/juce_core.h>

// Value-to-text and text-to-value conversions of the host parameters.
// Every conversion works in single precision and ignores the maximum length.
namespace lm::text
{
    // Leading decimal number of a text: leading white space, optional sign,
    // digits, optional point with digits, optional exponent. 0 when none.
    double leadingNumber (const juce::String& text);

    // As leadingNumber, but a text naming infinity or not-a-number, or one
    // that overflows, gives a non-finite result for the caller to reject.
    double fieldNumber (const juce::String& text);

    // Leading integer of a text (leading blanks, optional sign, digits), 0 when none.
    int leadingInteger (const juce::String& text);

    // Rounded half away from zero, formatted with a fixed number of decimals.
    juce::String fixedDecimals (float value, int decimals);

    juce::String percentText     (float v, int maxLength);
    juce::String delayMsText     (float v, int maxLength);
    juce::String preDelayText    (float v, int maxLength);
    juce::String holdText        (float v, int maxLength);
    juce::String releaseText     (float v, int maxLength);
    juce::String dropStepsText   (float v, int maxLength);
    juce::String outputDbText    (float v, int maxLength);
    juce::String mixPercentText  (float v, int maxLength);
    juce::String grainShapeText  (float v, int maxLength);
    juce::String tailWidthText   (float v, int maxLength);
    juce::String directionText   (float v, int maxLength);
    juce::String grainLengthText (float v, int maxLength);
    juce::String modifyPitchText (float v, int maxLength);
    juce::String toneHzText      (float v, int maxLength);

    float numberParse      (const juce::String& text);
    float dropStepsParse   (const juce::String& text);
    float grainLengthParse (const juce::String& text);
    float toneHzParse      (const juce::String& text);
}
