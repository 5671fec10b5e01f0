#pragma once

#include "ui/draw/ExactTableFill.h"
#include "ui/draw/KeptCoverage.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

// Shapes the DELAY page fills in plain colours at the same place on every
// paint (the action buttons' icons and outlines, the preset field, the
// switches' frames, the tiles' grip dots).
// With the software renderer each keeps the coverage table the renderer makes
// of it over the rows and columns fillPathDirect makes it over (the same
// table, so the same pixels) and what that table hands the renderer's filler
// (KeptCoverage): while the transform and the clip's bounds stay, as they do
// from one tick to the next, the shape is filled from them without building
// or walking the table again. Strokes keep their outline too. Message thread only.
namespace lm::delaypaint
{
class KeptShapes
{
public:
    // Fills `path` as fillPathExactOrTight (g, path) would.
    static void fill (juce::Graphics& g, const juce::Path& path) { draw (g, path, nullptr); }

    // Strokes `path` as strokePathExactOrTight (g, path, type) would.
    static void stroke (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type) { draw (g, path, &type); }

    static void fillEllipse (juce::Graphics& g, juce::Rectangle<float> area)
    {
        juce::Path p;
        p.addEllipse (area);
        fill (g, p);
    }

    static void fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize)
    {
        juce::Path p;
        p.addRoundedRectangle (r, cornerSize);
        fill (g, p);
    }

    static void drawRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize, float lineThickness)
    {
        juce::Path p;
        p.addRoundedRectangle (r, cornerSize);
        stroke (g, p, juce::PathStrokeType (lineThickness));
    }

    // drawEllipseExactOrTight's ring of a circle (`area` square).
    static void drawRing (juce::Graphics& g, juce::Rectangle<float> area, float lineThickness)
    {
        jassert (area.getWidth() == area.getHeight());
        juce::Path p;
        p.addEllipse (area.expanded (lineThickness * 0.5f));
        p.addEllipse (area.reduced (lineThickness * 0.5f));
        p.setUsingNonZeroWinding (false);
        fill (g, p);
    }

    // Draws the outline as g.drawRect (r, lineThickness) does: its four sides
    // as one coverage table, kept for the sides' places in device pixels.
    static void drawRect (juce::Graphics& g, juce::Rectangle<float> r, float lineThickness)
    {
        auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
        KeptCoverageFill direct (g);
        juce::RectangleList<float> sides;
        auto rest = r;
        sides.addWithoutMerging (rest.removeFromTop (lineThickness));
        sides.addWithoutMerging (rest.removeFromBottom (lineThickness));
        sides.addWithoutMerging (rest.removeFromLeft (lineThickness));
        sides.addWithoutMerging (rest.removeFromRight (lineThickness));
        if (state == nullptr || ! direct.fillsColour() || state->transform.isRotated || sides.getNumRectangles() < 2)
        {
            g.drawRect (r, lineThickness);
            return;
        }
        if (state->clip == nullptr)
            return;
        // As the renderer's fillRectList places them.
        if (state->transform.isOnlyTranslated)
            sides.offsetAll (state->transform.offset.toFloat());
        else
            sides.transformAll (state->transform.getTransform());
        auto& kept = outlines();
        Outline* o = nullptr;
        for (auto& k : kept)
            if (k.sides.getNumRectangles() == sides.getNumRectangles()
                && std::equal (k.sides.begin(), k.sides.end(), sides.begin()))
                o = &k;
        if (o == nullptr)
        {
            if (kept.size() >= 32)
                kept.clear();
            o = &kept.emplace_back();
            o->sides = sides;
            o->table.emplace (sides);
            o->coverage.record (*o->table);
        }
        direct.fillColourKept (*o->table, o->coverage);
    }

private:
    struct Outline
    {
        juce::RectangleList<float> sides;   // in device pixels
        std::optional<juce::EdgeTable> table;
        KeptCoverage coverage;
    };

    static std::vector<Outline>& outlines()
    {
        static thread_local std::vector<Outline> kept;
        return kept;
    }

    struct Entry
    {
        juce::Path source;
        bool stroked = false;
        float thickness = 0.0f, pixelScale = 0.0f;
        juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::mitered;
        juce::PathStrokeType::EndCapStyle end = juce::PathStrokeType::butt;
        juce::Path shape;   // what is filled: the source, or its outline
        juce::AffineTransform transform;
        juce::Rectangle<int> area;
        std::optional<juce::EdgeTable> table;
        KeptCoverage coverage;
        std::uint64_t lastUse = 0;
    };

    struct Entries
    {
        std::vector<Entry> list;
        std::uint64_t clock = 0;
    };

    static constexpr size_t kMaxEntries = 64;

    static Entries& entries()
    {
        static thread_local Entries kept;
        return kept;
    }

    static void draw (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType* type)
    {
        auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
        KeptCoverageFill direct (g);
        if (state == nullptr || ! direct.fillsColour())
        {
            if (type != nullptr)
                strokePathExactOrTight (g, path, *type);
            else
                fillPathExactOrTight (g, path);
            return;
        }
        if (state->clip == nullptr || path.isEmpty())
            return;
        const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
        auto& e = find (path, type, pixelScale);
        if (e.shape.isEmpty())
            return;
        const auto transform = state->transform.getTransformWith ({});
        // The area fillPathDirect makes the table over.
        const auto area = tightTableArea (state->clip->getClipBounds(), e.shape, transform);
        if (area.isEmpty())
            return;
        if (! e.table || e.area != area || e.transform != transform)
        {
            e.table.emplace (area, e.shape, transform);
            e.coverage.record (*e.table);
            e.area = area;
            e.transform = transform;
        }
        direct.fillColourKept (*e.table, e.coverage);
    }

    static Entry& find (const juce::Path& path, const juce::PathStrokeType* type, float pixelScale)
    {
        auto& kept = entries();
        ++kept.clock;
        const bool stroked = type != nullptr;
        for (auto& e : kept.list)
            if (e.stroked == stroked && e.source == path
                && (! stroked
                    || (e.thickness == type->getStrokeThickness() && e.joint == type->getJointStyle()
                        && e.end == type->getEndStyle() && e.pixelScale == pixelScale)))
            {
                e.lastUse = kept.clock;
                return e;
            }
        if (kept.list.size() >= kMaxEntries)
        {
            size_t oldest = 0;
            for (size_t i = 1; i < kept.list.size(); ++i)
                if (kept.list[i].lastUse < kept.list[oldest].lastUse)
                    oldest = i;
            kept.list.erase (kept.list.begin() + (long) oldest);
        }
        auto& e = kept.list.emplace_back();
        e.source = path;
        e.stroked = stroked;
        e.lastUse = kept.clock;
        if (stroked)
        {
            e.thickness = type->getStrokeThickness();
            e.joint = type->getJointStyle();
            e.end = type->getEndStyle();
            e.pixelScale = pixelScale;
            type->createStrokedPath (e.shape, path, {}, pixelScale);
        }
        else
            e.shape = path;
        return e;
    }
};
}
