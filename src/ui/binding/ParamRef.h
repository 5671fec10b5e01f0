#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace lm
{
    class ChangeWriter;

    // Where the editor sees what a recorded gesture lane is playing. The
    // editor's link to the processor implements it over the gesture slots.
    class GestureReader
    {
    public:
        virtual ~GestureReader() = default;

        // True while a gesture slot plays `parameter`; `value` then receives the
        // played value in the parameter's own units.
        virtual bool playedValue (const juce::RangedAudioParameter& parameter, float& value) const = 0;
    };

    // A page's handle on one parameter: reads its value, the value shown to the
    // user (the played gesture while one plays, so knobs follow the recording),
    // and writes through the editor's one ChangeWriter so every click and every
    // drag reaches the host as one change gesture.
    // A default-made (unbound) ref reads 0 and writes nothing, so a page keeps
    // working when a parameter is missing. Cheap to copy; message thread only.
    class ParamRef
    {
    public:
        ParamRef() = default;
        ParamRef (juce::RangedAudioParameter* parameter, ChangeWriter* writer,
                  const GestureReader* gestures = nullptr) noexcept;

        bool isBound() const noexcept { return parameter != nullptr && writer != nullptr; }
        explicit operator bool() const noexcept { return isBound(); }
        juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

        // The parameter's own value: in its units, and normalised 0..1.
        float value() const;
        float norm() const;
        float defaultNorm() const;

        // The value in effect: the gesture's played value while one plays,
        // else the parameter's own. In its units, and normalised 0..1.
        float shown() const;
        float shownNorm() const;
        bool gesturePlaying() const;

        // Writes. Outside a drag each call is one host gesture of its own (a
        // click); between beginDrag and endDrag all writes share one.
        void setNorm (float normalised) const;
        void setValue (float valueInUnits) const;
        void resetToDefault() const;
        void beginDrag() const;
        void endDrag() const;
        bool isDragging() const;

    private:
        juce::RangedAudioParameter* parameter = nullptr;
        ChangeWriter* writer = nullptr;
        const GestureReader* gestures = nullptr;
    };
}
