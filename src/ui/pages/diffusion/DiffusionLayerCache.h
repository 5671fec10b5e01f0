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
            if (! image.isValid() || key != cachedKey || area != cachedArea || t.mat00 != cachedScale.x || t.mat11 != cachedScale.y
                || std::abs (place.x - cachedPlace.x) > 1.0e-3f || std::abs (place.y - cachedPlace.y) > 1.0e-3f
                || image.getWidth() != device.getWidth() || image.getHeight() != device.getHeight())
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

        // Draws only the image's tiles that hold ink (for a large layer that
        // leaves wide parts clear); set before the first draw.
        void drawInkOnly (bool yes) noexcept { inkOnly = yes; }

        void release() { image = {}; }
        std::size_t bytes() const noexcept { return image.isValid() ? (std::size_t) image.getWidth() * (std::size_t) image.getHeight() * 4u : 0u; }
        int buildCount() const noexcept { return builds; }

    private:
        juce::Image image;
        std::uint64_t cachedKey = 0;
        juce::Rectangle<float> cachedArea;
        juce::Point<float> cachedScale, cachedPlace;
        juce::RectangleList<int> ink;   // pixels of the image: its tiles holding any ink
        bool inkOnly = false;
        int builds = 0;
    };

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
    template <typename Paint>
    void drawWithin (juce::Graphics& g, juce::Rectangle<float> reach, Paint&& paint)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (reach.getSmallestIntegerContainer().expanded (2));
        paint();
    }
}
