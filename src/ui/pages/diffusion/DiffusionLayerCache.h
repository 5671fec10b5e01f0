#pragma once

#include "ui/draw/DirectBlit.h"
#include "ui/draw/InkTiles.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <cmath>
#include <cstring>
#include <utility>

namespace lm::diffpage
{
    // The physical pixels per page unit of a graphics context.
    float physicalScale (juce::Graphics& g);

    // The key of a still layer: a hash of everything its picture depends on.
    class StillKey
    {
    public:
        StillKey& add (const void* data, size_t bytes) noexcept
        {
            const auto* p = static_cast<const unsigned char*> (data);
            for (size_t i = 0; i < bytes; ++i)
                h = (h ^ p[i]) * 1099511628211ull;
            return *this;
        }
        StillKey& operator<< (float v) noexcept { return add (&v, sizeof (v)); }
        StillKey& operator<< (int v) noexcept { return add (&v, sizeof (v)); }
        StillKey& operator<< (bool v) noexcept { return *this << (int) v; }
        StillKey& operator<< (juce::Colour c) noexcept { return *this << (int) c.getARGB(); }
        StillKey& operator<< (juce::Rectangle<float> r) noexcept { return *this << r.getX() << r.getY() << r.getWidth() << r.getHeight(); }
        StillKey& operator<< (std::uint64_t v) noexcept { return add (&v, sizeof (v)); }
        StillKey& operator<< (const juce::String& s) noexcept { return add (s.toRawUTF8(), s.getNumBytesAsUTF8()) << 0x5eed; }
        operator std::uint64_t() const noexcept { return h; }

    private:
        std::uint64_t h = 14695981039346656037ull;
    };

    // Where a graphics context puts its page units on the screen: its
    // current transform when it is the software renderer, else its pixel
    // scale alone. False when the transform turns or skews.
    bool deviceTransform (juce::Graphics& g, juce::AffineTransform& out);

    // A still layer: painted once into an image whose pixels sit exactly on
    // the screen's pixels (scale and sub-pixel position included), then
    // blitted until its key, its area, the scale or that sub-pixel position
    // changes. Drawing it equals painting directly. Message thread only.
    class StillLayer
    {
    public:
        template <typename Paint>
        void draw (juce::Graphics& g, juce::Rectangle<float> area, std::uint64_t key, Paint&& paint)
        {
            juce::AffineTransform t;
            if (area.isEmpty())
                return;
            if (! deviceTransform (g, t))
            {
                paint (g);
                return;
            }
            const auto device = area.transformedBy (t).getSmallestIntegerContainer();
            // Where the area's corner falls inside its first pixel, and the scale: together with the key they fix the picture.
            const auto place = area.getTopLeft().transformedBy (t) - device.getPosition().toFloat();
            if (! builtFor (key, area, t, place, device))
            {
                image = juce::Image (juce::Image::ARGB, juce::jmax (1, device.getWidth()), juce::jmax (1, device.getHeight()), true);
                juce::Graphics ig (image);
                ig.addTransform (t.translated ((float) -device.getX(), (float) -device.getY()));
                paint (ig);
                cachedKey = key;
                cachedArea = area;
                cachedScale = { t.mat00, t.mat11 };
                cachedPlace = place;
                ++builds;
                ink = inkOnly ? inkedTiles (image) : juce::RectangleList<int>();
            }
            juce::Graphics::ScopedSaveState saved (g);
            g.setOpacity (1.0f);
            const auto toPage = t.inverted();
            if (! inkOnly)
            {
                drawImageExact (g, image, juce::AffineTransform::translation ((float) device.getX(), (float) device.getY())
                                              .followedBy (toPage));
                return;
            }
            // The clear tiles would blend to the same pixels, and tiles
            // outside the clip to none: only the others are drawn.
            for (const auto& r : ink)
            {
                const auto at = r + device.getPosition();
                if (! g.clipRegionIntersects (at.toFloat().transformedBy (toPage).getSmallestIntegerContainer().expanded (1)))
                    continue;
                drawImageExact (g, image, r,
                                juce::AffineTransform::translation ((float) at.getX(), (float) at.getY()).followedBy (toPage));
            }
        }

        // Paints the picture ahead of its first draw, a band of its rows a
        // call: band `band` of `bands` (from 0, in turn) under the transform
        // `t` the draw will find in force. Once the last band is painted the
        // picture is the layer's own, for the draws whose key, area, scale and
        // place it was painted for. The bands are the one paint under row
        // clips (the same pixels); a band out of turn starts nothing.
        template <typename Paint>
        void prepareBand (const juce::AffineTransform& t, juce::Rectangle<float> area, std::uint64_t key, int band, int bands, Paint&& paint)
        {
            if (area.isEmpty() || bands < 1 || band < 0 || band >= bands)
                return;
            const auto device = area.transformedBy (t).getSmallestIntegerContainer();
            const auto place = area.getTopLeft().transformedBy (t) - device.getPosition().toFloat();
            if (builtFor (key, area, t, place, device))
                return;
            const int w = juce::jmax (1, device.getWidth()), h = juce::jmax (1, device.getHeight());
            const int y0 = h * band / bands, y1 = h * (band + 1) / bands;
            if (band == 0)
            {
                pending = juce::Image (juce::Image::ARGB, w, h, true);
                pendingKey = key;
                pendingArea = area;
                pendingScale = { t.mat00, t.mat11 };
                pendingPlace = place;
                pendingRows = 0;
            }
            else if (! pending.isValid() || pendingRows != y0 || pendingKey != key || pendingArea != area
                     || pendingScale != juce::Point<float> (t.mat00, t.mat11) || pending.getWidth() != w || pending.getHeight() != h
                     || std::abs (place.x - pendingPlace.x) > 1.0e-3f || std::abs (place.y - pendingPlace.y) > 1.0e-3f)
            {
                pending = {};
                return;
            }
            {
                juce::Graphics ig (pending);
                ig.reduceClipRegion (0, y0, w, y1 - y0);
                ig.addTransform (t.translated ((float) -device.getX(), (float) -device.getY()));
                paint (ig);
            }
            pendingRows = y1;
            if (y1 < h)
                return;
            image = std::move (pending);
            pending = {};
            cachedKey = key;
            cachedArea = area;
            cachedScale = { t.mat00, t.mat11 };
            cachedPlace = place;
            ++builds;
            ink = inkOnly ? inkedTiles (image) : juce::RectangleList<int>();
        }

        // Draws only the image's tiles that hold ink (for a large layer that
        // leaves wide parts clear); set before the first draw.
        void drawInkOnly (bool yes) noexcept { inkOnly = yes; }

        void release()
        {
            image = {};
            pending = {};
        }
        std::size_t bytes() const noexcept
        {
            const auto size = [] (const juce::Image& i) { return i.isValid() ? (std::size_t) i.getWidth() * (std::size_t) i.getHeight() * 4u : 0u; };
            return size (image) + size (pending);
        }
        int buildCount() const noexcept { return builds; }

    private:
        bool builtFor (std::uint64_t key, juce::Rectangle<float> area, const juce::AffineTransform& t, juce::Point<float> place,
                       juce::Rectangle<int> device) const noexcept
        {
            return image.isValid() && key == cachedKey && area == cachedArea && t.mat00 == cachedScale.x && t.mat11 == cachedScale.y
                   && ! (std::abs (place.x - cachedPlace.x) > 1.0e-3f) && ! (std::abs (place.y - cachedPlace.y) > 1.0e-3f)
                   && image.getWidth() == device.getWidth() && image.getHeight() == device.getHeight();
        }

        // The picture being painted ahead (see prepareBand), down to pendingRows.
        juce::Image pending;
        std::uint64_t pendingKey = 0;
        juce::Rectangle<float> pendingArea;
        juce::Point<float> pendingScale, pendingPlace;
        int pendingRows = 0;

        juce::Image image;
        std::uint64_t cachedKey = 0;
        juce::Rectangle<float> cachedArea;
        juce::Point<float> cachedScale, cachedPlace;
        juce::RectangleList<int> ink;   // pixels of the image: its tiles holding any ink
        bool inkOnly = false;
        int builds = 0;
    };

    // Makes the software renderer's clip one rectangle where it is a list of
    // rectangles covering their bounds exactly (the list keeps its rectangles
    // apart, so their areas add up to the bounds' area only then).
    inline void joinTiledClip (juce::Graphics& g)
    {
        using State = juce::RenderingHelpers::SoftwareRendererSavedState;
        auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
        if (state == nullptr || state->clip == nullptr)
            return;
        const auto* list = dynamic_cast<const State::RectangleListRegionType*> (state->clip.get());
        if (list == nullptr || list->clip.getNumRectangles() < 2)
            return;
        const auto bounds = list->clip.getBounds();
        juce::int64 area = 0;
        for (const auto& r : list->clip)
            area += (juce::int64) r.getWidth() * r.getHeight();
        if (area != (juce::int64) bounds.getWidth() * bounds.getHeight())
            return;
        state->cloneClipIfMultiplyReferenced();
        if (auto* own = dynamic_cast<State::RectangleListRegionType*> (state->clip.get()))
            own->clip = juce::RectangleList<int> (bounds);
    }

    template <typename Paint>
    void drawStill (juce::Graphics& g, StillLayer& layer, juce::Rectangle<float> area, std::uint64_t key, Paint&& paint)
    {
        layer.draw (g, area, key, std::forward<Paint> (paint));
    }

    // Runs `paint` clipped to `reach` (in the coordinates in force), which
    // must hold all the ink it draws: the same pixels, but the renderer
    // builds each shape's coverage over the rows of this clip rather than
    // over every row of the clip it was given. Where the clip misses the
    // reach, `paint` still runs (whatever it keeps is kept) and draws nothing.
    //
    // Where the clip left is a list of rectangles that together fill their
    // bounds (a repaint of several overlapping areas, cut to the reach), it
    // becomes that one rectangle: the same pixels, and the fills take their
    // one-rectangle paths rather than cutting each shape by the list.
    template <typename Paint>
    void drawWithin (juce::Graphics& g, juce::Rectangle<float> reach, Paint&& paint)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (reach.getSmallestIntegerContainer().expanded (2));
        joinTiledClip (g);
        paint();
    }
}
