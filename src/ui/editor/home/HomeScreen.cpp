#include "ui/editor/home/HomeScreen.h"

#include "ui/draw/OneToOneBlit.h"
#include "ui/editor/home/ClipPieces.h"

#include <cmath>

namespace lm
{
namespace
{
// How far a card's side faces and shadow strips reach beyond its rectangle;
// a card drawn through a transparency layer is clipped to this much room.
constexpr int kCardInkReach = 40;

// Where the clip covers a whole rectangle in several pieces (the window's
// repaint region, made of many boxes, cut down to a card's), it is set to
// that one rectangle: the same pixels, but each of the card's many fills is
// then cut by one rectangle instead of by every piece and gap.
void joinWholeClip (juce::Graphics& g)
{
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    const auto* rectangles = state != nullptr ? dynamic_cast<const State::RectangleListRegionType*> (state->clip.get()) : nullptr;
    if (rectangles == nullptr || rectangles->clip.getNumRectangles() < 2)
        return;
    const auto bounds = rectangles->clip.getBounds();
    if (rectangles->clip.containsRectangle (bounds))
        state->clip = new State::RectangleListRegionType (bounds);
}

void drawHomeCard (juce::Graphics& g, HomeScene& scene, int slot, juce::Rectangle<int> card, bool ghost, float opacity = 1.0f)
{
    const int engine = scene.frame.cardOrder[(size_t) slot];
    // Everything the card paints lies in its ink bounds: a repaint elsewhere (a
    // star, the preset bar) leaves it out, and one that takes in many small
    // pieces of the window is cut down to the card's own before its many fills.
    const auto& f = scene.frame;
    const auto ink = cardInkBounds (card, f.cardHover[(size_t) juce::jlimit (0, kNumFrameEngines - 1, slot)], f.animPhase, f.cardTilt);
    if (scene.coveredAbove.containsRectangle (ink))
        return;
    juce::Graphics::ScopedSaveState inkState (g);
    if (! reduceClipToPieces (g, ink))
        return;
    // (The clip reduced above is this saved state's own.)
    joinWholeClip (g);
    if (opacity >= 0.999f)
    {
        drawEngineSquare (g, scene.cards, engine, card, slot, ghost);
        return;
    }
    // The card painter sets its own colours, so a whole-card opacity needs a
    // layer; keeping it to the card's own neighbourhood keeps the layer small.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (card.expanded (kCardInkReach));
    OpacityLayer layer (g, juce::jmax (0.0f, opacity));
    drawEngineSquare (layer.graphics(), scene.cards, engine, card, slot, ghost);
}

juce::Rectangle<int> grownBy (juce::Rectangle<int> r, int u)
{
    return { r.getX() - u, r.getY() - u, juce::jmax (r.getWidth() + 2 * u, 0), juce::jmax (r.getHeight() + 2 * u, 0) };
}

void drawHomeFloorGlow (juce::Graphics& g, HomeScene& scene)
{
    // The one-off render of the blurred picture draws at another density:
    // filling the gradients there keeps the cached images at the screen's.
    if (scene.paintCache != nullptr && ! scene.frame.renderingHomeCache)
        scene.paintCache->drawFloorGlow (g);
    else
        HomePaintCache::fillFloorGlow (g);
}
}

float easeInOut (float t) noexcept
{
    return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
}

juce::String engineTag (int engine)
{
    return engine >= 0 && engine < kNumFrameEngines ? juce::String (kEngineNames[engine]) : juce::String();
}

juce::Rectangle<int> cardSlotRect (const FrameState& f, int i) noexcept
{
    const int homeX = kCardLeft + kCardPitch * i;
    if (i == f.dragSlot && f.dragActive)
        return { (int) f.dragPos.x - kCardHalf, (int) f.dragPos.y - kCardHalf, kCardSize, kCardSize };
    if (i == f.dropSettleSlot && f.dropSettle < 1.0f)
    {
        const float p = f.dropSettle;
        const float e = 1.0f - (1.0f - p) * (1.0f - p) * (1.0f - p);
        const float fx = f.dropPos.x - (float) kCardHalf, fy = f.dropPos.y - (float) kCardHalf;
        return { (int) (fx + e * ((float) homeX - fx)), (int) (fy + e * ((float) kCardTop - fy)), kCardSize, kCardSize };
    }
    return { homeX + (int) std::floor (f.cardSlotOffsetX[(size_t) i]), kCardTop, kCardSize, kCardSize };
}

juce::Rectangle<int> restingCardRect (const FrameState& f, int slot) noexcept
{
    const auto index = (size_t) juce::jlimit (0, kNumFrameEngines - 1, slot);
    const auto r = cardSlotRect (f, slot);
    if (f.cardRecede[index] > 0.02f)
    {
        const float recede = f.cardRecede[index];
        const int u = (int) std::floor ((float) r.getWidth() * recede * 0.06f);
        return { r.getX() + (int) std::floor (f.cardHoverShift[index]) + u, r.getY() + (int) std::floor (6.0f * recede) + u,
                 juce::jmax (r.getWidth() - 2 * u, 0), juce::jmax (r.getHeight() - 2 * u, 0) };
    }
    if (f.cardHover[index] > 0.02f)
        return grownBy (r, (int) std::floor (f.cardHover[index] * (float) r.getWidth() * 0.08f));
    return r;
}

juce::Rectangle<int> hoveredCardRect (const FrameState& f, int slot) noexcept
{
    const auto r = cardSlotRect (f, slot);
    return grownBy (r, (int) std::floor ((float) r.getWidth() * f.cardHover[(size_t) juce::jlimit (0, kNumFrameEngines - 1, slot)] * 0.08f));
}

void addHomeCardsArea (juce::RectangleList<int>& area, const FrameState& f)
{
    for (int s = 0; s < kNumFrameEngines; ++s)
    {
        const float hover = f.cardHover[(size_t) s];
        area.add (cardInkBounds (restingCardRect (f, s), hover, f.animPhase, f.cardTilt));
        area.add (cardInkBounds (hoveredCardRect (f, s), hover, f.animPhase, f.cardTilt));
    }
}

void drawHomeScreen (juce::Graphics& g, HomeScene& scene)
{
    auto& f = scene.frame;

    // 1. The sky, drifting a little away from the card that is opening.
    if (scene.drawStarfield)
    {
        if (f.flipInProgress)
        {
            const float e = easeInOut (f.flipProgress);
            const float from = f.flipFromRect.getX() + f.flipFromRect.getWidth() / 2.0f;
            juce::Graphics::ScopedSaveState state (g);
            g.addTransform (juce::AffineTransform::translation (-(from - 450.0f) * e * 0.03f, -4.0f * e));
            scene.drawStarfield (g);
        }
        else
        {
            scene.drawStarfield (g);
        }
    }

    // 2. The logo.
    scene.title.draw (g, f, scene.switches);

    // 3. The preset bar, while it is not a visible child painting itself.
    if ((f.flipInProgress || f.zoomedEngine >= 0 || f.renderingHomeCache) && scene.paintPresetBar)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::translation ((float) scene.presetBarBounds.getX(),
                                                            (float) scene.presetBarBounds.getY()));
        scene.paintPresetBar (g);
    }

    // 4. The floor glow under the cards.
    drawHomeFloorGlow (g, scene);

    // 5. Where each card is this frame (the hit tests read these).
    for (int i = 0; i < kNumFrameEngines; ++i)
        f.cardSlotRects[(size_t) i] = cardSlotRect (f, i);

    // 6. The card that is flying into or out of a page is the flip's.
    int flipSlot = -1;
    if (f.flipInProgress)
        for (int i = 0; i < kNumFrameEngines && flipSlot < 0; ++i)
            if (f.cardOrder[(size_t) i] == f.flipTargetEngine)
                flipSlot = i;

    const bool dragging = f.dragSlot >= 0 && f.dragActive;
    const bool settling = f.dropSettleSlot >= 0 && f.dropSettle < 1.0f;

    // 7. Resting cards, right to left so each overlaps its right neighbour.
    for (int s = kNumFrameEngines - 1; s >= 0; --s)
    {
        const auto index = (size_t) s;
        if (s == flipSlot || f.cardOrder[index] == f.homeCacheSkipEngine)
            continue;
        if (dragging && s == f.dragSlot)
            continue;
        if (s == f.dropSettleSlot && f.dropSettle < 1.0f)
            continue;
        if (s == f.hoveredCardSlot && ! f.dragActive && f.dropSettleSlot == -1 && ! f.flipInProgress)
            continue;

        const bool ghost = dragging && s != f.dragSlot;
        const auto card = restingCardRect (f, s);
        drawHomeCard (g, scene, s, card, ghost, f.cardRecede[index] > 0.02f ? 1.0f - 0.25f * f.cardRecede[index] : 1.0f);
    }

    // 8. The hovered card, grownBy, over its neighbours.
    const int hovered = f.hoveredCardSlot;
    if (hovered >= 0 && hovered < kNumFrameEngines && ! dragging && hovered != flipSlot && ! f.flipInProgress
        && f.cardOrder[(size_t) hovered] != f.homeCacheSkipEngine)
        drawHomeCard (g, scene, hovered, hoveredCardRect (f, hovered), false);

    // 9. The dragged card, lifted and a little see-through, on top of all.
    if (dragging && f.dragSlot < kNumFrameEngines)
        drawHomeCard (g, scene, f.dragSlot, grownBy (f.cardSlotRects[(size_t) f.dragSlot], 6), false, 0.9f);

    // 10. The dropped card on its way home, shrinking back to its slot size.
    if (settling && f.dropSettleSlot < kNumFrameEngines)
        drawHomeCard (g, scene, f.dropSettleSlot,
                  grownBy (f.cardSlotRects[(size_t) f.dropSettleSlot], (int) ((1.0f - f.dropSettle) * 4.0f)), false);
}

void buildHomeScreenCache (HomeScene& scene)
{
    auto& f = scene.frame;
    const int width = scene.width, height = scene.height;
    if (width < 1 || height < 1)
        return;

    // The picture shows the cards at rest: no hover, drag or drop.
    const auto savedHovered = f.hoveredCardSlot;
    const auto savedDragSlot = f.dragSlot;
    const auto savedDragActive = f.dragActive;
    const auto savedDropSlot = f.dropSettleSlot;
    const auto savedDropSettle = f.dropSettle;
    const auto savedHover = f.cardHover;
    const auto savedRecede = f.cardRecede;
    const auto savedSlotRects = f.cardSlotRects;   // the hit tests keep matching the live screen
    f.hoveredCardSlot = -1;
    f.dragSlot = -1;
    f.dragActive = false;
    f.dropSettleSlot = -1;
    f.dropSettle = 1.0f;
    f.cardHover.fill (0.0f);
    f.cardRecede.fill (0.0f);

    // Drawn at a quarter of the size, blurred there, then scaled back up: the
    // small kernel spreads over a few units of the full picture.
    const int smallW = juce::jmax (1, width / 4), smallH = juce::jmax (1, height / 4);
    juce::Image small (juce::Image::ARGB, smallW, smallH, true);
    {
        juce::Graphics g (small);
        f.renderingHomeCache = true;
        g.fillAll (juce::Colours::black);
        g.addTransform (juce::AffineTransform::scale ((float) smallW / (float) width, (float) smallH / (float) height));
        drawHomeScreen (g, scene);
        f.renderingHomeCache = false;
    }

    juce::Image blurred (juce::Image::ARGB, smallW, smallH, true);
    juce::ImageConvolutionKernel kernel (5);
    kernel.createGaussianBlur (1.8f);
    kernel.applyToImage (blurred, small, small.getBounds());
    {
        // Darkened here rather than after scaling up: the same picture (the
        // scaling blends neighbours linearly) for a sixteenth of the pixels.
        juce::Graphics g (blurred);
        g.fillAll (juce::Colour (0x99000000));
    }

    const float wanted = scene.paintCache != nullptr ? scene.paintCache->homeCacheDensity : 1.0f;
    const float density = std::isfinite (wanted) ? juce::jlimit (0.25f, 2.0f, wanted) : 1.0f;
    juce::Image full (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) width * density)),
                      juce::jmax (1, juce::roundToInt ((float) height * density)), true);
    {
        juce::Graphics g (full);
        g.addTransform (juce::AffineTransform::scale ((float) full.getWidth() / (float) width,
                                                      (float) full.getHeight() / (float) height));
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (blurred, juce::AffineTransform::scale ((float) width / (float) smallW,
                                                                       (float) height / (float) smallH));
        scene.title.draw (g, f, scene.switches);   // the logo stays sharp over the blur
    }
    f.homeCacheImage = full;
    f.homeCacheValid = true;

    f.hoveredCardSlot = savedHovered;
    f.dragSlot = savedDragSlot;
    f.dragActive = savedDragActive;
    f.dropSettleSlot = savedDropSlot;
    f.dropSettle = savedDropSettle;
    f.cardHover = savedHover;
    f.cardRecede = savedRecede;
    f.cardSlotRects = savedSlotRects;
}
}
