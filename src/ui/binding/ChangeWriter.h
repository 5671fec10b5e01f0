#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace lm
{
    // The one way the editor writes a parameter. Every write reaches the host
    // inside a change gesture (begin, value, end), so a host that records
    // automation in touch or latch mode knows when the user takes hold of a
    // control and when they let go:
    //  - a drag is one gesture from press to release, whatever number of
    //    values it writes in between;
    //  - a write outside a drag (a click, a wheel step, a typed value, a reset)
    //    is a gesture of its own around its single value.
    // Message thread only. The parameters must outlive the writer (they belong
    // to the processor, which outlives its editor).
    class ChangeWriter
    {
    public:
        ChangeWriter() = default;
        // Ends every gesture still open, so closing the editor in the middle of
        // a drag does not leave the host holding the control.
        ~ChangeWriter();

        // Opens the parameter's gesture; nothing when it is already open.
        void beginDrag (juce::RangedAudioParameter& parameter);

        // Writes a normalised value (clamped to 0..1), inside the open gesture
        // or, when none is open, inside one of its own.
        void write (juce::RangedAudioParameter& parameter, float normalised);

        // Closes the parameter's gesture; nothing when none is open.
        void endDrag (juce::RangedAudioParameter& parameter);

        bool isDragging (const juce::RangedAudioParameter& parameter) const noexcept;

        // Closes every open gesture.
        void endAll();

        ChangeWriter (const ChangeWriter&) = delete;
        ChangeWriter& operator= (const ChangeWriter&) = delete;

    private:
        std::vector<juce::RangedAudioParameter*> held;   // parameters with an open gesture
    };
}
