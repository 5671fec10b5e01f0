#pragma once

#include "ui/draw/DirectBlit.h"

#include <juce_graphics/juce_graphics.h>

namespace lm
{
// g.reduceClipRegion (area) for a small piece of the home screen, under a
// saved state the caller holds. A frame that repaints many scattered boxes
// clips to a list of hundreds of rectangles, and the framework cuts such a
// list by copying it whole and then removing, one at a time, every
// rectangle that misses `area`. Where the context only shifts, the
// rectangles that meet `area` are picked out here in one pass instead: the
// same pieces, in the same order, so every fill after it is the same.
inline bool reduceClipToPieces (juce::Graphics& g, juce::Rectangle<int> area)
{
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (software == nullptr)
        return g.reduceClipRegion (area);
    // A saved state is made on the first change after it is asked for:
    // moving the origin by nothing makes it (and changes nothing), so the
    // clip set below is the new state's, not the caller's.
    g.setOrigin (juce::Point<int>());
    auto* state = directblit::RendererAccess::stateOf (*software);
    const auto* rectangles = dynamic_cast<const State::RectangleListRegionType*> (state->clip.get());
    if (rectangles == nullptr || ! state->transform.isOnlyTranslated)
        return g.reduceClipRegion (area);
    const auto device = state->transform.translated (area);
    juce::RectangleList<int> pieces;
    for (const auto& r : rectangles->clip)
        if (const auto piece = r.getIntersection (device); ! piece.isEmpty())
            pieces.addWithoutMerging (piece);
    if (pieces.isEmpty())
    {
        state->clip = nullptr;
        return false;
    }
    state->clip = new State::RectangleListRegionType (pieces);
    return true;
}
}
