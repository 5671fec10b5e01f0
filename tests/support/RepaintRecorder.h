#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace lmtest
{
// What the editor asks to repaint between two frames, collected as the
// window's peer collects it: a frame then paints only that region, the way a
// real window does. Installed as the editor's cached-image hook, which every
// repaint() in the editor and its children passes through; the editor is
// painted directly (as the top-level component), so the hook never paints.
class RepaintRecorder final : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        everything = true;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        region.add (area);
        return true;
    }
    void releaseResources() override {}

    // The region asked for since the last call, in the editor's coordinates,
    // limited to `bounds`.
    juce::RectangleList<int> take (juce::Rectangle<int> bounds)
    {
        juce::RectangleList<int> result;
        if (everything)
            result.add (bounds);
        else
        {
            result = region;
            result.clipTo (bounds);
        }
        region.clear();
        everything = false;
        return result;
    }

private:
    juce::RectangleList<int> region;
    bool everything = false;
};

// The region in the pixels of a canvas painted at `scale` whose top-left
// corner sits at `origin` (editor coordinates), rounded out to whole pixels
// as the peer rounds it.
inline juce::RectangleList<int> toCanvasPixels (const juce::RectangleList<int>& region, float scale,
                                                juce::Point<float> origin = {})
{
    juce::RectangleList<int> pixels;
    const juce::Point<float> offset (std::floor (origin.x * scale), std::floor (origin.y * scale));
    for (const auto& r : region)
        pixels.add ((r.toFloat() * scale - offset).getSmallestIntegerContainer());
    return pixels;
}
}

namespace lmtest
{
// A window's picture of a component kept across frames: each frame paints
// only the region asked for since the last, over what the earlier frames
// left, as a real window does. Comparing it with a fresh whole paint shows
// any part that changed without asking to be repainted.
class WindowCanvas
{
public:
    WindowCanvas (juce::Component& topLevel, juce::Rectangle<int> area, float scale = 1.0f)
        : top (topLevel), region (area), factor (scale),
          canvas (juce::Image::ARGB, (int) std::ceil ((float) area.getWidth() * scale),
                  (int) std::ceil ((float) area.getHeight() * scale), true)
    {
        top.setCachedComponentImage (recorder = new RepaintRecorder());
        top.setVisible (true);
        paintRegion (juce::RectangleList<int> (area), canvas);
    }

    ~WindowCanvas() { top.setCachedComponentImage (nullptr); }

    // Paints what was asked since the last frame; returns that region.
    juce::RectangleList<int> frame()
    {
        auto asked = recorder->take (region);
        if (! asked.isEmpty())
            paintRegion (asked, canvas);
        return asked;
    }

    const juce::Image& picture() const noexcept { return canvas; }

    // The area painted afresh, whole.
    juce::Image freshPicture()
    {
        juce::Image fresh (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
        paintRegion (juce::RectangleList<int> (region), fresh);
        return fresh;
    }

    // Pixels of the kept picture that differ from a fresh paint by more than
    // `tolerance` in any channel.
    int stalePixels (int tolerance = 2)
    {
        const auto fresh = freshPicture();
        int count = 0;
        for (int y = 0; y < canvas.getHeight(); ++y)
            for (int x = 0; x < canvas.getWidth(); ++x)
            {
                const auto a = canvas.getPixelAt (x, y), b = fresh.getPixelAt (x, y);
                if (std::abs (a.getRed() - b.getRed()) > tolerance || std::abs (a.getGreen() - b.getGreen()) > tolerance
                    || std::abs (a.getBlue() - b.getBlue()) > tolerance || std::abs (a.getAlpha() - b.getAlpha()) > tolerance)
                    ++count;
            }
        return count;
    }

private:
    void paintRegion (const juce::RectangleList<int>& asked, juce::Image& target)
    {
        // The window clears what it repaints, then paints it.
        const auto pixels = toCanvasPixels (asked, factor, region.getPosition().toFloat());
        for (const auto& r : pixels)
            target.clear (r);
        juce::Graphics g (target);
        g.reduceClipRegion (pixels);
        g.addTransform (juce::AffineTransform::scale (factor));
        g.addTransform (juce::AffineTransform::translation (-std::floor ((float) region.getX() * factor) / factor,
                                                            -std::floor ((float) region.getY() * factor) / factor));
        top.paintEntireComponent (g, true);
    }

    juce::Component& top;
    juce::Rectangle<int> region;
    float factor;
    juce::Image canvas;
    RepaintRecorder* recorder = nullptr;
};
}

namespace lmtest
{
// Ticks the timer of every visible widget under `parent` (the MOOD page's
// widgets sit on the editor itself). Off the desktop no widget counts as
// showing, so those that start their timer only while showing never
// started: every visible one is ticked.
inline void tickVisibleTimers (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (! child->isVisible())
            continue;
        if (auto* timer = dynamic_cast<juce::Timer*> (child))
            timer->timerCallback();
        tickVisibleTimers (*child);
    }
}
}
