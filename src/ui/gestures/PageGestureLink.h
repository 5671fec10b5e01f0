#pragma once

#include "ui/gestures/GestureRecorder.h"

#include <functional>
#include <vector>

namespace lm
{
// What the editor hands a page that records its own gestures (TEXTURE,
// HARMONIC, DIFFUSION): the processor's slots, the parameters, and the page's
// state property that keeps its lanes as text.
struct PageGestureLink
{
    GestureSlotBank* slots = nullptr;
    const GestureParameterSource* parameters = nullptr;
    std::function<juce::String()> readText;
    std::function<void (const juce::String&)> writeText;
};

// A page recorder's lane table from its lane identifiers ("" for a lane
// without a control): each lane plays through the first slot of its parameter.
template <typename Ids>
std::vector<GestureLaneBinding> pageLaneTable (const Ids& ids)
{
    std::vector<GestureLaneBinding> table;
    for (const char* id : ids)
        table.push_back ({ juce::String (id), gestureSlotForId (id), 0, nullptr });
    return table;
}

// Connects a page's recorder to the editor: slots, parameters and where the
// text goes after every stop and clear.
inline void linkPageRecorder (GestureRecorder& recorder, const PageGestureLink& link)
{
    recorder.attach (link.slots, link.parameters);
    recorder.storeText = link.writeText;
}

// Reads a page's lanes back from its stored text (nothing without a link).
inline void readPageGestures (GestureRecorder& recorder, const PageGestureLink& link)
{
    if (link.readText)
        recorder.readText (link.readText());
}

// One step of a page's recorder from the page's timer: a record tick while
// recording (the take ends itself at its length), else the take-back of
// moved controls while the lanes play.
inline void pageRecorderStep (GestureRecorder& recorder)
{
    if (recorder.recording)
        recorder.tick();
    else if (recorder.lanesPlaying)
        recorder.overrideTick();
}
}
