#pragma once

#include "ui/draw/ClipReplay.h"
#include "ui/draw/KeptCoverage.h"
#include "ui/pages/diffusion/DiffusionFills.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>

// A solid outline drawn at the same place every paint, only its colour
// changing (a playing lane's ring round a fader): the renderer's coverage
// table of the stroke, built as g.fillPath builds it (over the clip's bounds,
// in device space), is kept and filled again while the outline, the
// transform and the clip's bounds stay the same. The same pixels as the
// Graphics, without stroking and tabling the outline every paint; what the
// table hands the renderer's filler is kept too (KeptCoverage), so while the
// clip holds the whole table it is blended from that, without walking the
// table or copying it into a clipped region.
namespace lm::diffpage
{
struct CachedOutline
{
    std::unique_ptr<juce::EdgeTable> table;
    KeptCoverage coverage;   // what `table` hands a filler
    juce::Rectangle<float> area;
    float corner = 0.0f, thickness = 0.0f, scale = 0.0f;
    juce::AffineTransform transform;
    juce::Rectangle<int> clipBounds;
    bool touchesClip = false;
};

// g.drawRoundedRectangle (area, corner, thickness) with the current colour.
inline void drawRoundedCached (juce::Graphics& g, CachedOutline& cache, juce::Rectangle<float> area, float corner,
                               float thickness)
{
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
    if (state == nullptr || state->clip == nullptr || ! state->fillType.isColour())
    {
        drawRoundedFast (g, area, corner, thickness);
        return;
    }

    const auto transform = state->transform.getTransformWith ({});
    const auto clipBounds = state->clip->getClipBounds();
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (cache.table == nullptr || cache.area != area || cache.corner != corner || cache.thickness != thickness
        || cache.scale != scale || cache.transform != transform || cache.clipBounds != clipBounds)
    {
        juce::Path outline, stroke;
        outline.addRoundedRectangle (area, corner);
        juce::PathStrokeType (thickness).createStrokedPath (stroke, outline, {}, scale);
        cache.touchesClip = ! stroke.isEmpty()
                            && stroke.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (clipBounds);
        cache.table = std::make_unique<juce::EdgeTable> (clipBounds, stroke, transform);
        cache.coverage.record (*cache.table);
        cache.area = area;
        cache.corner = corner;
        cache.thickness = thickness;
        cache.scale = scale;
        cache.transform = transform;
        cache.clipBounds = clipBounds;
    }
    if (cache.touchesClip && ! KeptCoverageFill (g).fillColourKept (*cache.table, cache.coverage))
        state->fillShape (*new State::EdgeTableRegionType (*cache.table), false);
}

// A shape filled with a linear gradient at the same place every paint, only
// the gradient's colours changing (a fader's fill glow, pulsing): its table,
// made as DirectFill::fillLinearPath makes it (over the path's own rows of the
// clip's bounds, in device space, clipped as the renderer clips it), is kept
// and filled again while the path (named by a key), the transform and the
// clip's rectangles stay the same. The same pixels as fillPathFast.
struct CachedGradientShape
{
    std::unique_ptr<juce::EdgeTable> table;   // null where nothing of the shape shows
    std::uint64_t key = 0;
    juce::AffineTransform transform;
    juce::RectangleList<int> clip;
    bool built = false;
};

namespace shapecache
{
    class GradientTable : public DirectFill
    {
    public:
        using DirectFill::DirectFill;

        // A linear gradient under a clip of rectangles.
        bool applies() const noexcept
        {
            return state != nullptr && ! clipEmpty && clipRectangles != nullptr && state->fillType.isGradient()
                   && ! state->fillType.gradient->isRadial;
        }
        const juce::RectangleList<int>& clip() const noexcept { return *clipRectangles; }
        juce::AffineTransform transform() const { return state->transform.getTransformWith ({}); }

        std::unique_ptr<juce::EdgeTable> tableOf (const juce::Path& path) const
        {
            const auto t = transform();
            const auto area = tightTableArea (state->clip->getClipBounds(), path, t);
            if (area.isEmpty() || path.isEmpty())
                return {};
            auto table = std::make_unique<juce::EdgeTable> (area, path, t);
            if (! clipToRegion (*table))
                return {};
            return table;
        }

        void fill (const juce::EdgeTable& table) { fillTableWithLinearGradient (table); }
    };
}

// fillPathFast (g, path) with the Graphics' linear gradient, `key` naming the path.
inline void fillLinearCached (juce::Graphics& g, CachedGradientShape& cache, const juce::Path& path, std::uint64_t key)
{
    shapecache::GradientTable fill (g);
    if (! fill.applies())
    {
        cache.built = false;
        fillPathFast (g, path);
        return;
    }
    const auto transform = fill.transform();
    if (! cache.built || cache.key != key || cache.transform != transform || ! sameRectangles (cache.clip, fill.clip()))
    {
        cache.table = fill.tableOf (path);
        cache.key = key;
        cache.transform = transform;
        cache.clip = fill.clip();
        cache.built = true;
    }
    if (cache.table != nullptr)
        fill.fill (*cache.table);
}

// A path clip laid the same way every paint (the frame's outside, a fader's
// rail): the renderer's coverage table of the path, built as
// g.reduceClipRegion builds it (over the clip's bounds, in device space), is
// kept and intersected with the clip again while the path (named by a key),
// the transform and the clip's bounds stay the same. The same clip as the
// Graphics makes, without tabling the path every paint.
struct CachedClip
{
    std::unique_ptr<juce::EdgeTable> table;
    std::uint64_t key = 0;
    juce::AffineTransform transform;
    juce::Rectangle<int> clipBounds;

    // The kept table for `path` under `state`'s transform and clip, made
    // again only when one of them (or the key) has changed.
    const juce::EdgeTable& tableFor (const juce::RenderingHelpers::SoftwareRendererSavedState& state, const juce::Path& path,
                                     std::uint64_t pathKey)
    {
        const auto deviceTransform = state.transform.getTransformWith ({});
        const auto bounds = state.clip->getClipBounds();
        if (table == nullptr || key != pathKey || transform != deviceTransform || clipBounds != bounds)
        {
            table = std::make_unique<juce::EdgeTable> (bounds, path, deviceTransform);
            key = pathKey;
            transform = deviceTransform;
            clipBounds = bounds;
        }
        return *table;
    }
};

// g.reduceClipRegion (path), `key` naming the path (the same key, the same path).
inline void reduceClipCached (juce::Graphics& g, CachedClip& cache, const juce::Path& path, std::uint64_t key)
{
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
    if (state == nullptr || state->clip == nullptr)
    {
        g.reduceClipRegion (path);
        return;
    }
    // The Graphics saves a state it was asked to save only on the first change
    // made through it: moving the origin by nothing makes it save that state
    // (then the renderer's current one is the state to cut).
    g.setOrigin ({ 0, 0 });
    state = directblit::RendererAccess::stateOf (*software);
    if (state->clip == nullptr)
        return;

    const auto& table = cache.tableFor (*state, path, key);
    state->cloneClipIfMultiplyReferenced();
    state->clip = state->clip->clipToEdgeTable (table);
}

// The same, where the path covers none of the device pixels of `uncovered`:
// those are left out of the clip before it is cut by the kept table (built
// over the whole clip's bounds as before), so the same pixels keep the same
// levels and the cut has fewer rectangles to go through.
inline void reduceClipCached (juce::Graphics& g, CachedClip& cache, const juce::Path& path, std::uint64_t key,
                              const juce::RectangleList<int>& uncovered)
{
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
    if (state == nullptr || state->clip == nullptr || uncovered.isEmpty())
    {
        reduceClipCached (g, cache, path, key);
        return;
    }
    g.setOrigin ({ 0, 0 });
    state = directblit::RendererAccess::stateOf (*software);
    if (state->clip == nullptr)
        return;

    const auto& table = cache.tableFor (*state, path, key);
    auto cut = state->clip->clone();
    for (const auto& r : uncovered)
        if (cut != nullptr)
            cut = cut->excludeClipRectangle (r);
    state->clip = cut != nullptr ? cut->clipToEdgeTable (table) : nullptr;
}
}
