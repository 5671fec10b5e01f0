/*
 * Paints the moving backdrop in two stages: four radial gradients go into a reduced picture, which
 * is then stretched into the rounded page outline. The transform from backdropPicture.begin lets
 * the gradients be laid out in full-size component coordinates. Other methods find the display
 * scale and the sub-pixel phase of the panel, and add up the memory held by its pictures.
 */
#include "ui/pages/harmonic/HarmonicPS2Panel.h"

#include "ui/draw/DeviceGrid.h"
#include "ui/draw/DirectBlit.h"

#include <cmath>

// The page's backdrop: a dark ground with four wide, slowly drifting glows.
// The glows are so smooth that an eighth of the screen's resolution holds
// them: they are painted small on every frame and stretched onto the screen.

namespace lm
{
namespace
{
constexpr int kBackdropReduction = 8;   // screen pixels per small-picture pixel, each way
}

float HarmonicPS2Panel::screenScale (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // A zero, negative or non-finite factor falls back to 1, so it can't spoil sizes computed from
    // the scale.
    return scale > 0.0f && std::isfinite (scale) ? scale : 1.0f;
}

namespace
{
juce::Point<float> steppedPhase (juce::Point<float> devicePosition) noexcept
{
    const auto phase = gridPhase (devicePosition);
    // Rounding to 1/256 makes tiny float differences settle on one phase. The limit keeps the
    // result below a whole pixel: 0.999 would round to 1 and becomes 255/256.
    auto step = [] (float f) { return juce::jlimit (0.0f, 255.0f / 256.0f, std::round (f * 256.0f) / 256.0f); };
    return { step (phase.x), step (phase.y) };
}
}

juce::Point<float> HarmonicPS2Panel::screenPhase (juce::Graphics& g)
{
    // The transform is read from the software renderer's own state; with another renderer the
    // phase is zero.
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr)
        return {};
    const auto* state = directblit::RendererAccess::stateOf (*renderer);
    if (state == nullptr)
        return {};
    const auto t = state->transform.getTransformWith ({});
    return steppedPhase ({ t.getTranslationX(), t.getTranslationY() });
}

juce::Point<float> HarmonicPS2Panel::windowPhase (float scale) const
{
    const auto* top = getTopLevelComponent();
    // Scaling comes before the phase is taken, because the phase belongs to physical pixels, not
    // logical ones.
    return top == nullptr ? juce::Point<float>() : steppedPhase (top->getLocalPoint (this, juce::Point<float>()) * scale);
}

void HarmonicPS2Panel::paintBackdrop (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight(), t = harmAnimPhase;
    if (w <= 0.0f || h <= 0.0f)
        return;

    const auto toSmall = backdropPicture.begin (getLocalBounds(), screenScale (g), kBackdropReduction, true, false, pagePhase);
    {
        juce::Graphics s (backdropPicture.small());
        // The opaque fill replaces the previous frame before the translucent glows are blended on
        // top.
        s.fillAll (col (0xff0a0817u));
        s.addTransform (toSmall);
        static constexpr float offsets[] = { 0.0f, 2.1f, 4.2f, 1.0f };
        static constexpr juce::uint32 colours[] = { 0xff4678ffu, 0xff9646dcu, 0xff46dcdcu, 0xff7850ffu };
        const float radius = 0.46f * juce::jmin (w, h);
        for (int k = 0; k < 4; ++k)
        {
            // Centres stay within 15% to 85% of each side. The rates 0.4 and 0.32 differ, so a
            // path closes only after about 78.5 units of t.
            const float gx = w * (0.5f + 0.35f * std::sin (0.4f * t + offsets[k]));
            const float gy = h * (0.5f + 0.35f * std::cos (offsets[k] + 0.32f * t));
            const auto c = col (juce::Colour (colours[k]));
            juce::ColourGradient grad (c.withAlpha ((juce::uint8) 0x2b), gx, gy, c.withAlpha ((juce::uint8) 0), gx + radius, gy, true);
            // The extra stops make the falloff steeper than a straight ramp: alpha is 14 here,
            // where a line from 43 to 0 would give about 30.
            grad.addColour (0.3, c.withAlpha ((juce::uint8) 0x0e));
            grad.addColour (0.6, c.withAlpha ((juce::uint8) 0x03));
            s.setGradientFill (grad);
            // The gradient reaches zero alpha at the radius, so this square holds the whole glow
            // and spares filling the rest.
            s.fillRect (juce::Rectangle<float> (gx - radius, gy - radius, 2 * radius, 2 * radius).getIntersection ({ 0, 0, w, h }));
        }
    }

    // Within the page's rounded outline. The resonator view's box is opaque
    // and painted over it: none of the backdrop shows inside it (kept clear
    // of its rounded corners and edges).
    juce::Graphics::ScopedSaveState state (g);
    // Must follow the saved state, which restores the clip afterwards, and precede the draw it
    // limits.
    excludeSceneBox (g);
    backdropPicture.drawRounded (g, getLocalBounds(), 12.0f, getLocalBounds().toFloat(), stretchScratch);
}

std::size_t HarmonicPS2Panel::imageBytes() const noexcept
{
    // Counts four bytes per pixel; an invalid image adds nothing.
    std::size_t total = housingGlow.isValid() ? (std::size_t) housingGlow.getWidth() * (std::size_t) housingGlow.getHeight() * 4u : 0u;
    for (const auto* layer : { &housingStillLayer, &sceneBoxLayer, &sceneOverlayLayer, &padGroundLayer, &sliderBodyLayer })
        total += layer->bytes();
    for (const auto* picture : { &backdropPicture, &sceneGround, &orbHalos })
        total += picture->bytes();
    return total;
}

void HarmonicPS2Panel::excludeSceneBox (juce::Graphics& g) const
{
    const int boxW = getWidth() - 212, boxH = getHeight() - 316;
    // The minimum keeps both inset rectangles positive in size.
    if (boxW > 40 && boxH > 40)
    {
        // The two rectangles form a cross: one is inset 16 at the sides, the other 16 at top and
        // bottom. The 14 by 14 squares left at the corners still get backdrop behind the rounding.
        g.excludeClipRegion ({ 196 + 16, 54 + 2, boxW - 32, boxH - 4 });
        g.excludeClipRegion ({ 196 + 2, 54 + 16, boxW - 4, boxH - 32 });
    }
}
}
