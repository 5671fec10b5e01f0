#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lm
{
    // The part of an editor's look that changes while it is open: the
    // whole-plugin bypass, which greys the drawing, and the MOOD tint. Each
    // editor owns one and its tick keeps it up to date; widgets find theirs by
    // walking up to their editor. Nothing of it is process-wide, so two open
    // instances of the plug-in never grey or tint each other's windows.
    struct LookState
    {
        bool bypassed = false;               // the whole plug-in is bypassed
        juce::Colour tint { 0xffaef0ff };    // the MOOD visualiser's current tint
    };

    // Implemented by the editor.
    class LookStateSource
    {
    public:
        virtual ~LookStateSource() = default;
        virtual const LookState& getLookState() const noexcept = 0;
    };

    // The look state of the editor that holds `component`: the component itself
    // or its nearest ancestor that is a source. A component that sits in no
    // editor gets the defaults (not bypassed, the starting tint). Message thread.
    const LookState& lookState (const juce::Component& component) noexcept;
}
