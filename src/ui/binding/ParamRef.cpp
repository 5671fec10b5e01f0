/*
 * Reads one parameter and passes writes to the shared ChangeWriter. Plain reads need only the
 * parameter, writes need the writer too, and shown values prefer what a gesture is playing.
 */
#include "ui/binding/ParamRef.h"
#include "ui/binding/ChangeWriter.h"

namespace lm
{
ParamRef::ParamRef (juce::RangedAudioParameter* p, ChangeWriter* w, const GestureReader* g) noexcept
    : parameter (p), writer (w), gestures (g)
{
}

float ParamRef::value() const
{
    // The stored value is normalised: on a linear 0 to 200 range, 0.25 reads as 50.
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

float ParamRef::norm() const
{
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

float ParamRef::defaultNorm() const
{
    return parameter != nullptr ? parameter->getDefaultValue() : 0.0f;
}

float ParamRef::shown() const
{
    float played = 0.0f;
    // The null checks must come first, since the call uses both pointers; `played` counts only
    // when the reader returns true.
    if (parameter != nullptr && gestures != nullptr && gestures->playedValue (*parameter, played))
        return played;
    return value();
}

float ParamRef::shownNorm() const
{
    float played = 0.0f;
    if (parameter != nullptr && gestures != nullptr && gestures->playedValue (*parameter, played))
        return juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (played));
    return norm();
}

bool ParamRef::gesturePlaying() const
{
    float played = 0.0f;
    return parameter != nullptr && gestures != nullptr && gestures->playedValue (*parameter, played);
}

void ParamRef::setNorm (float normalised) const
{
    if (isBound())
        writer->write (*parameter, normalised);
}

void ParamRef::setValue (float valueInUnits) const
{
    if (isBound())
        writer->write (*parameter, parameter->convertTo0to1 (valueInUnits));
}

void ParamRef::resetToDefault() const
{
    if (isBound())
        writer->write (*parameter, parameter->getDefaultValue());
}

void ParamRef::beginDrag() const
{
    if (isBound())
        writer->beginDrag (*parameter);
}

void ParamRef::endDrag() const
{
    if (isBound())
        writer->endDrag (*parameter);
}

bool ParamRef::isDragging() const
{
    return isBound() && writer->isDragging (*parameter);
}
}
