#pragma once

#include "ui/draw/ClipReplay.h"
#include "ui/draw/DirectBlit.h"

#include <juce_graphics/juce_graphics.h>

// Graphics::reduceClipRegion (path) for a path clip taken again and again
// under the same clip and transform (a page's outline, every paint): the
// software renderer builds the path's coverage table and cuts it by the clip
// each time; here the clip it made is kept and handed back while the clip of
// rectangles it was made from, the transform and the path stay the same. The
// renderer copies a clip it shares before changing it, so the kept one stays
// as it was made: the same region, so the same pixels.
namespace lm
{
class PathClipCache
{
public:
    void reduce (juce::Graphics& g, const juce::Path& path)
    {
        using State = juce::RenderingHelpers::SoftwareRendererSavedState;
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        auto* state = renderer != nullptr ? directblit::RendererAccess::stateOf (*renderer) : nullptr;
        const auto* rectangles = state != nullptr && state->clip != nullptr
                                     ? dynamic_cast<const State::RectangleListRegionType*> (state->clip.get())
                                     : nullptr;
        if (rectangles == nullptr)
        {
            g.reduceClipRegion (path);
            return;
        }
        const auto transform = state->transform.getTransformWith ({});
        if (made != nullptr && transform == madeTransform && sameRectangles (rectangles->clip, madeFrom) && path == madePath)
        {
            // The Graphics saves a state only once something changes it: an
            // identity transform added makes it save the one pending, so the
            // clip set here goes with the state a ScopedSaveState restores.
            g.addTransform ({});
            state = directblit::RendererAccess::stateOf (*renderer);
            state->clip = made;
            return;
        }
        madeFrom = rectangles->clip;
        madeTransform = transform;
        madePath = path;
        g.reduceClipRegion (path);
        made = state->clip;
    }

    void clear() noexcept { made = nullptr; }

private:

    juce::RenderingHelpers::SoftwareRendererSavedState::BaseRegionType::Ptr made;
    juce::RectangleList<int> madeFrom;
    juce::AffineTransform madeTransform;
    juce::Path madePath;
};
}
