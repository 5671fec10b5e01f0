#pragma once

#include "ui/binding/ChangeWriter.h"
#include "ui/binding/ParamRef.h"
#include "ui/pages/diffusion/DiffusionContext.h"
#include "ui/pages/mood/MoodPageContext.h"

class LarkmoorAudioProcessor;

namespace lm
{
    // The editor's one link from its pages to the processor: it makes the
    // ParamRefs (and, as pages arrive, the rest of their contexts) from the
    // processor, and owns the ChangeWriter they all write through. Apart from
    // the editor's construction this is the only editor code that knows the
    // processor class. Lives in the editor, which the processor outlives.
    class ProcessorBinding final : private GestureReader
    {
    public:
        explicit ProcessorBinding (LarkmoorAudioProcessor& processor);
        ~ProcessorBinding() override;

        // The parameter with this identifier; unbound when there is none.
        ParamRef param (const juce::String& id);

        // The MOOD and CHOP page's context: its parameters, what the MOOD engine
        // publishes, the CHOP step tables and pattern index, and the gesture marks.
        void fillMoodContext (MoodPageContext& context);

        // The DIFFUSION page's parameters and, with `feeds`, what its engine
        // publishes, the output ring and the capture abort request.
        void fillDiffusionContext (DiffusionContext& context, bool feeds = true);

        ChangeWriter& getWriter() noexcept { return writer; }
        const GestureReader& getGestureReader() const noexcept { return *this; }

    private:
        bool playedValue (const juce::RangedAudioParameter& parameter, float& value) const override;

        LarkmoorAudioProcessor& processor;
        ChangeWriter writer;

        JUCE_DECLARE_NON_COPYABLE (ProcessorBinding)
    };
}
