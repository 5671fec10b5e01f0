/*
 * Turns the editor's writes into host change gestures; the list of held parameters decides whether
 * a write joins an open gesture or gets its own.
 */
#include "ui/binding/ChangeWriter.h"

#include <algorithm>

namespace lm
{
ChangeWriter::~ChangeWriter()
{
    endAll();
}

void ChangeWriter::beginDrag (juce::RangedAudioParameter& parameter)
{
    // A second begin would add a duplicate entry, and endDrag erases only the first match.
    if (isDragging (parameter))
        return;
    held.push_back (&parameter);
    parameter.beginChangeGesture();
}

void ChangeWriter::write (juce::RangedAudioParameter& parameter, float normalised)
{
    const float value = juce::jlimit (0.0f, 1.0f, normalised);
    if (isDragging (parameter))
    {
        parameter.setValueNotifyingHost (value);
        return;
    }
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

void ChangeWriter::endDrag (juce::RangedAudioParameter& parameter)
{
    const auto it = std::find (held.begin(), held.end(), &parameter);
    if (it == held.end())
        return;
    // Erased before the host is told, so a callback that asks isDragging already gets false.
    held.erase (it);
    parameter.endChangeGesture();
}

bool ChangeWriter::isDragging (const juce::RangedAudioParameter& parameter) const noexcept
{
    return std::find (held.begin(), held.end(), &parameter) != held.end();
}

void ChangeWriter::endAll()
{
    // Taken out first: a host callback cannot see a half-emptied list.
    auto open = std::move (held);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
    held.clear();
    for (auto* parameter : open)
        parameter->endChangeGesture();
}
}
