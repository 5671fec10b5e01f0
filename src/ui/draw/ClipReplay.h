#pragma once

#include "ui/draw/DirectBlit.h"

#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <vector>

namespace lm
{
// Whether two clips list the same rectangles in the same order.
inline bool sameRectangles (const juce::RectangleList<int>& a, const juce::RectangleList<int>& b) noexcept
{
    if (a.getNumRectangles() != b.getNumRectangles())
        return false;
    for (int i = 0; i < a.getNumRectangles(); ++i)
        if (a.getRectangle (i) != b.getRectangle (i))
            return false;
    return true;
}

// Replays layers whose result over a clip of rectangles is a function of the
// pixels under them, the clip, the transform and the caller's own key: the
// clip's pixels within the layers' reach are kept as they were before the
// layers and after them; a later paint finding the same key, clip, transform
// and pixels before lays the pixels after instead of drawing the layers.
// Worth it where the clip is a thin part of that reach (a rim round a page).
template <typename Key>
class ClipReplay
{
public:
    // Draws `layers` on `g` (they draw nothing outside `reach`, in the
    // current user space), or lays the pixels they left last time. Returns
    // true where they were replayed.
    template <typename Layers>
    bool draw (juce::Graphics& g, const Key& key, juce::Rectangle<float> reach, Layers&& layers)
    {
        Scene scene;
        if (! sceneOf (g, reach, scene))
        {
            layers();
            return false;
        }
        const auto& seen = partOnly ? scene.part : scene.rectangles->clip;
        if (kept && key == keptKey && scene.transform == transform && sameRectangles (seen, clip)
            && pixels (scene.image, before, part, Op::compare))
        {
            pixels (scene.image, after, part, Op::restore);
            ++replays;
            return true;
        }
        kept = false;
        keptKey = key;
        transform = scene.transform;
        clip = seen;
        part = scene.part;
        before.resize ((size_t) scene.area);
        after.resize ((size_t) scene.area);
        pixels (scene.image, before, part, Op::save);
        layers();
        pixels (scene.image, after, part, Op::save);
        kept = true;
        return false;
    }

    // Lets the kept pixels go.
    void reset()
    {
        kept = false;
        before = {};
        after = {};
        clip.clear();
        part.clear();
    }

    int replays = 0;
    bool enabled = true;   // off: the layers are always drawn (a reference for tests)
    // On: only the clip's part within the reach is compared, and the layers
    // are kept however much of the reach that part fills (for layers whose
    // reach a repaint covers largely the same way each time, while the rest
    // of its clip moves from paint to paint). The reach must then hold every
    // pixel they touch: the part is cut to it exactly.
    bool partOnly = false;

private:
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    struct Scene
    {
        juce::Image image;
        const State::RectangleListRegionType* rectangles = nullptr;
        juce::AffineTransform transform;
        juce::RectangleList<int> part;
        juce::int64 area = 0;
    };

    bool sceneOf (juce::Graphics& g, juce::Rectangle<float> reach, Scene& scene) const
    {
        if (! enabled)
            return false;
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        auto* state = renderer != nullptr ? directblit::RendererAccess::stateOf (*renderer) : nullptr;
        if (state == nullptr || state->image.getFormat() != juce::Image::ARGB)
            return false;
        scene.rectangles = dynamic_cast<const State::RectangleListRegionType*> (state->clip.get());
        if (scene.rectangles == nullptr)
            return false;
        scene.image = state->image;
        scene.transform = state->transform.getTransformWith ({});
        // (A pixel more round it, but for layers kept by their part alone:
        // their reach holds them, and the pixel round it may move.)
        const auto box = reach.transformedBy (scene.transform).getSmallestIntegerContainer().expanded (partOnly ? 0 : 1);
        scene.part = scene.rectangles->clip;
        scene.part.clipTo (box.getIntersection (scene.image.getBounds()));
        for (const auto& r : scene.part)
            scene.area += (juce::int64) r.getWidth() * r.getHeight();
        // Only where the clip is a small part of the reach.
        return scene.area > 0 && (partOnly || 8 * scene.area <= (juce::int64) box.getWidth() * box.getHeight());
    }

    enum class Op { save, restore, compare };
    static bool pixels (juce::Image& target, std::vector<juce::uint32>& store, const juce::RectangleList<int>& area, Op op)
    {
        const juce::Image::BitmapData t (target, op == Op::restore ? juce::Image::BitmapData::readWrite
                                                                   : juce::Image::BitmapData::readOnly);
        size_t at = 0;
        for (const auto& r : area)
            for (int y = r.getY(); y < r.getBottom(); ++y)
            {
                auto* onTarget = t.getPixelPointer (r.getX(), y);
                const auto count = (size_t) r.getWidth() * sizeof (juce::uint32);
                if (op == Op::save)
                    std::memcpy (store.data() + at, onTarget, count);
                else if (op == Op::restore)
                    std::memcpy (onTarget, store.data() + at, count);
                else if (std::memcmp (onTarget, store.data() + at, count) != 0)
                    return false;
                at += (size_t) r.getWidth();
            }
        return true;
    }

    Key keptKey {};
    juce::AffineTransform transform;
    juce::RectangleList<int> clip, part;
    std::vector<juce::uint32> before, after;
    bool kept = false;
};
}
