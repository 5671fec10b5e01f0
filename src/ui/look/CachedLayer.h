#pragma once

#include <juce_graphics/juce_graphics.h>

#include "ui/draw/DeviceGrid.h"
#include "ui/draw/DirectBlit.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace lm
{
// A still layer painted once into an image at the screen's pixel scale and
// drawn from there until its key, its area or that scale changes. `fill`
// paints in the area's own coordinates (its top-left at 0, 0). Message thread only.
class CachedLayer
{
public:
    template <typename Fill>
    void draw (juce::Graphics& g, juce::Rectangle<int> area, std::uint64_t key, Fill&& fill)
    {
        draw (g, area, key, std::forward<Fill> (fill), [] (juce::Image&) {});
    }

    template <typename Fill>
    void drawOnGrid (juce::Graphics& g, juce::Rectangle<int> area, std::uint64_t key, juce::Point<float> phase, Fill&& fill)
    {
        drawOnGrid (g, area, key, phase, std::forward<Fill> (fill), [] (juce::Image&) {});
    }

    // As draw(), for a component whose corner lies `phase` device pixels past
    // the device grid (see gridPhase): the picture is painted that far right
    // and down in its image, whose corner is then laid on a whole device
    // pixel and copied straight into the software renderer's image where it
    // allows (one to one, never resampled, at any pixel scale).
    template <typename Fill, typename Finish>
    void drawOnGrid (juce::Graphics& g, juce::Rectangle<int> area, std::uint64_t key, juce::Point<float> phase, Fill&& fill,
                     Finish&& finish)
    {
        if (area.isEmpty())
            return;
        const auto at = ensure (g, area, key, phase, fill, finish);
        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (1.0f);
        // The corner's page position: the whole device pixel less the phase,
        // a hair past it (see kGridNudge).
        const auto placement = juce::AffineTransform::translation (at.pixel.x - phase.x + kGridNudge, at.pixel.y - phase.y + kGridNudge)
                                   .scaled (1.0f / at.scale);
        if (! DirectBlit (g).lay (image, image.getBounds(), placement))
            g.drawImageTransformed (image, placement);
    }

    // As the first draw(); `finish` then gets the freshly painted image (to desaturate it, say).
    template <typename Fill, typename Finish>
    void draw (juce::Graphics& g, juce::Rectangle<int> area, std::uint64_t key, Fill&& fill, Finish&& finish)
    {
        if (area.isEmpty())
            return;
        // The image's pixels sit on the screen's pixels: the area's corner is
        // taken down to a whole pixel and the rest of it painted into the image,
        // so drawing it never resamples (text stays sharp at any scale).
        const auto at = ensure (g, area, key, {}, fill, finish);
        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (1.0f);
        g.drawImageTransformed (image, juce::AffineTransform::translation (at.pixel.x, at.pixel.y).scaled (1.0f / at.scale));
    }

    // Paints the picture ahead of its first draw at `scale` physical pixels
    // per unit, a band of its rows a call: band `band` of `bands` (from 0, in
    // turn). `finish` gets it once whole, and the draws for the same key, area
    // and scale then take it up. The bands are the one paint under row clips
    // (the same pixels); a band out of turn starts nothing.
    // (With a `phase`, the picture drawOnGrid makes for it.)
    template <typename Fill, typename Finish>
    void prepareBand (float scale, juce::Rectangle<int> area, std::uint64_t key, int band, int bands, Fill&& fill, Finish&& finish,
                      juce::Point<float> phase = {})
    {
        if (area.isEmpty() || bands < 1 || band < 0 || band >= bands)
            return;
        if (! (scale > 0.0f) || ! std::isfinite (scale))
            scale = 1.0f;
        if (image.isValid() && key == cachedKey && area == cachedArea && scale == cachedScale && phase == cachedPhase)
            return;
        const float deviceX = (float) area.getX() * scale + phase.x, deviceY = (float) area.getY() * scale + phase.y;
        const float pixelX = std::floor (deviceX), pixelY = std::floor (deviceY);
        const int w = juce::jmax (1, (int) std::ceil ((float) area.getWidth() * scale) + 1);
        const int h = juce::jmax (1, (int) std::ceil ((float) area.getHeight() * scale) + 1);
        const int y0 = h * band / bands, y1 = h * (band + 1) / bands;
        if (band == 0)
        {
            pending = juce::Image (juce::Image::ARGB, w, h, true);
            pendingKey = key;
            pendingArea = area;
            pendingScale = scale;
            pendingPhase = phase;
            pendingRows = 0;
        }
        else if (! pending.isValid() || pendingRows != y0 || pendingKey != key || pendingArea != area || pendingScale != scale
                 || pendingPhase != phase)
        {
            pending = {};
            return;
        }
        {
            juce::Graphics ig (pending);
            ig.reduceClipRegion (0, y0, w, y1 - y0);
            ig.addTransform (juce::AffineTransform::scale (scale).translated (deviceX - pixelX, deviceY - pixelY));
            fill (ig);
        }
        pendingRows = y1;
        if (y1 < h)
            return;
        finish (pending);
        image = std::move (pending);
        pending = {};
        cachedKey = key;
        cachedArea = area;
        cachedScale = scale;
        cachedPhase = phase;
        ++builds;
    }

    void release()
    {
        image = {};
        pending = {};
    }
    bool isHeld() const noexcept { return image.isValid(); }
    std::size_t bytes() const noexcept { return image.isValid() ? (std::size_t) image.getWidth() * (std::size_t) image.getHeight() * 4u : 0u; }
    int buildCount() const noexcept { return builds; }

private:
    struct Placed
    {
        float scale;
        juce::Point<float> pixel;   // the whole device pixel the image's corner lies on
    };

    // Paints the picture for `g`'s pixel scale unless the one kept is for the
    // same key, area, scale and phase; says where it lies.
    template <typename Fill, typename Finish>
    Placed ensure (juce::Graphics& g, juce::Rectangle<int> area, std::uint64_t key, juce::Point<float> phase, Fill& fill, Finish& finish)
    {
        float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        if (! (scale > 0.0f) || ! std::isfinite (scale))
            scale = 1.0f;
        const float deviceX = (float) area.getX() * scale + phase.x, deviceY = (float) area.getY() * scale + phase.y;
        const float pixelX = std::floor (deviceX), pixelY = std::floor (deviceY);
        if (! image.isValid() || key != cachedKey || area != cachedArea || scale != cachedScale || phase != cachedPhase)
        {
            image = juce::Image (juce::Image::ARGB, juce::jmax (1, (int) std::ceil ((float) area.getWidth() * scale) + 1),
                                 juce::jmax (1, (int) std::ceil ((float) area.getHeight() * scale) + 1), true);
            {
                juce::Graphics ig (image);
                ig.addTransform (juce::AffineTransform::scale (scale).translated (deviceX - pixelX, deviceY - pixelY));
                fill (ig);
            }
            finish (image);
            cachedKey = key;
            cachedArea = area;
            cachedScale = scale;
            cachedPhase = phase;
            ++builds;
        }
        return { scale, { pixelX, pixelY } };
    }

    juce::Image image;
    std::uint64_t cachedKey = 0;
    juce::Rectangle<int> cachedArea;
    float cachedScale = 0.0f;
    juce::Point<float> cachedPhase;   // past the device grid, of drawOnGrid's pictures
    int builds = 0;
    // The picture being painted ahead (see prepareBand), down to pendingRows.
    juce::Image pending;
    std::uint64_t pendingKey = 0;
    juce::Rectangle<int> pendingArea;
    float pendingScale = 0.0f;
    juce::Point<float> pendingPhase;
    int pendingRows = 0;
};
}
