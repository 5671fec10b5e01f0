/*
 * Computes the main view's scaling, card picking, card order, animation steps and repaint areas
 * from the values passed in. The two step functions advance a FrameState by one tick and report
 * whether anything needs repainting. Picking reads the hover amounts that the card step eases, so
 * a card's hit area follows its animation. Only the scale setting functions reach outside their
 * arguments, to a file.
 */
#include "ui/editor/FrameLogic.h"
#include "presets/LibraryPaths.h"
#include "ui/editor/home/EngineCard.h"

#include <cmath>

namespace lm::frame
{
namespace
{
    // v moves (target - v) * rate toward its target and snaps within `snap`.
    bool ease (float& v, float target, float rate, float snap) noexcept
    {
        // An exact compare is enough, because the snap below lands on the target itself. The tick
        // that snaps still returns true, so the final position gets painted.
        if (v == target)
            return false;
        v += (target - v) * rate;
        if (std::abs (target - v) < snap)
            v = target;
        return true;
    }
}

int cornerAt (juce::Point<int> p) noexcept
{
    // The limits are base units of the 900 x 750 editor, so p must not carry the interface scale.
    const bool left = p.x < 16, right = p.x >= 885, top = p.y < 16, bottom = p.y >= 735;
    if (left && top) return 1;
    if (right && top) return 2;
    if (left && bottom) return 3;
    if (right && bottom) return 4;
    return 0;
}

int cornerCursorAt (juce::Point<int> p) noexcept
{
    const bool left = p.x < 36, right = p.x >= 865, top = p.y < 36, bottom = p.y >= 715;
    if ((left && top) || (right && bottom)) return 1;
    if ((right && top) || (left && bottom)) return 2;
    return 0;
}

float dragScale (int corner, float startScale, juce::Point<int> startScreen, juce::Point<int> nowScreen) noexcept
{
    float dx = (float) (nowScreen.x - startScreen.x);
    float dy = (float) (nowScreen.y - startScreen.y);
    // Flips the signs so that outward is positive at each corner. Dragging corner 1 by (-45, -45)
    // gives 90 / 900, taking a start scale of 1.0 to 1.1.
    if (corner == 1 || corner == 3)
        dx = -dx;
    if (corner == 1 || corner == 2)
        dy = -dy;
    return juce::jlimit (kMinDragScale, kMaxDragScale, startScale + (dx + dy) / 900.0f);
}

float roundScale (float scale) noexcept
{
    return (float) (std::round ((double) scale * 100.0) / 100.0);
}

float readScaleSetting (const juce::File& file, float start)
{
    float value = start;
    if (file.existsAsFile())
        if (auto xml = juce::parseXML (file))
            for (int i = 0; i < xml->getNumAttributes(); ++i)
                if (xml->getAttributeName (i) == "uiScale")
                {
                    const double read = xml->getAttributeValue (i).getDoubleValue();
                    // A value that reads as 0 ends at the lower clamp of 0.5, not at start.
                    value = std::isfinite (read) ? (float) read : 0.0f;
                    break;
                }
    // Needed before the clamp: comparisons with NaN are false, so jlimit would pass it through. It
    // also catches a start that is not finite.
    if (! std::isfinite (value))
        value = 0.0f;
    return juce::jlimit (kMinStoredScale, kMaxStoredScale, value);
}

bool writeScaleSetting (const juce::File& file, float scale)
{
    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory())
        return false;

    std::unique_ptr<juce::XmlElement> root;
    if (file.existsAsFile())
        root = juce::parseXML (file);
    // Reached when there is no file or its text does not parse; the file then ends up holding a
    // new root with only this attribute.
    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> ("LarkmoorSettings");
    root->setAttribute ("uiScale", (double) scale);
    return writeFileAtomically (file, toDocumentText (*root));
}

int pickCardSlot (const FrameState& f, juce::Point<int> p) noexcept
{
    const auto hits = [&] (int slot)
    {
        auto r = f.cardSlotRects[(size_t) slot];
        const float v = f.cardHover[(size_t) slot];
        if (slot == f.hoveredCardSlot)
        {
            // Grows the hovered card on each side by 8% of its width times its hover amount: 185
            // wide at full hover gives 14 px a side, so 213 in all.
            const int g = (int) std::floor ((float) r.getWidth() * v * 0.08f);
            r = { r.getX() - g, r.getY() - g, juce::jmax (0, r.getWidth() + 2 * g), juce::jmax (0, r.getHeight() + 2 * g) };
        }
        return cardQuadContains (r, v, f.animPhase, f.cardTilt, p.toFloat());
    };

    // Slots are 155 apart and cards 185 wide, so neighbours overlap. Asking the hovered slot first
    // keeps the hover from jumping to a lower slot inside the overlap.
    if (f.hoveredCardSlot >= 0 && f.hoveredCardSlot < kNumFrameEngines && hits (f.hoveredCardSlot))
        return f.hoveredCardSlot;
    for (int slot = 0; slot < kNumFrameEngines; ++slot)
        if (hits (slot))
            return slot;
    return -1;
}

int nearestDropSlot (float x) noexcept
{
    int best = 0;
    // 92 is half a card's width, rounded down, so the first two centres are 139 and 294. At 216.5
    // the distances tie, and the strict compare below keeps slot 0.
    float bestDistance = std::abs (x - (float) (slotX (0) + 92));
    for (int i = 1; i < kNumFrameEngines; ++i)
        if (const float d = std::abs (x - (float) (slotX (i) + 92)); d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    return best;
}

std::array<int, kNumFrameEngines> moveCard (std::array<int, kNumFrameEngines> order, int from, int to) noexcept
{
    if (from < 0 || from >= kNumFrameEngines || to < 0 || to >= kNumFrameEngines || from == to)
        return order;
    const int moving = order[(size_t) from];
    // Closes the gap by shifting the cards between the two slots by one. Moving 1 to 3 turns {0,
    // 1, 2, 3, 4} into {0, 2, 3, 1, 4}.
    if (from < to)
        for (int i = from; i < to; ++i)
            order[(size_t) i] = order[(size_t) i + 1];
    else
        for (int i = from; i > to; --i)
            order[(size_t) i] = order[(size_t) i - 1];
    order[(size_t) to] = moving;
    return order;
}

bool isEngineOrder (const std::array<int, kNumFrameEngines>& order) noexcept
{
    // Five entries, each in range and none repeated, must include every engine, so no separate
    // check for a missing one is needed.
    std::array<bool, kNumFrameEngines> seen {};
    for (int e : order)
    {
        if (e < 0 || e >= kNumFrameEngines || seen[(size_t) e])
            return false;
        seen[(size_t) e] = true;
    }
    return true;
}

bool soloPatternHolds (int soloEngine, const std::array<bool, kNumFrameEngines>& bypassed) noexcept
{
    // With soloEngine at -1 this holds only if all engines are bypassed.
    for (int e = 0; e < kNumFrameEngines; ++e)
        if (bypassed[(size_t) e] == (e == soloEngine))
            return false;
    return true;
}

bool stepCardAnimations (FrameState& f) noexcept
{
    bool moved = false;
    const int h = f.hoveredCardSlot;
    for (int i = 0; i < kNumFrameEngines; ++i)
    {
        const auto si = (size_t) i;
        float recedeTarget = 0.0f, shiftTarget = 0.0f;
        // Farther cards recede more but shift less: a distance of 1 gives 0.48 and 16.8 px, a
        // distance of 2 gives 0.66 and 11.55 px. Leaving out the hovered card also keeps the
        // divisor above zero.
        if (h >= 0 && i != h)
        {
            const int distance = std::abs (i - h);
            recedeTarget = juce::jmin (1.0f, 0.3f + 0.18f * (float) distance);
            shiftTarget = 35.0f * recedeTarget / (float) distance * (i < h ? -1.0f : 1.0f);
        }
        // Uses |= rather than a short-circuiting || so that every value is eased even after one
        // has moved.
        moved |= ease (f.cardHover[si], i == h ? 1.0f : 0.0f, 0.09f, 0.003f);
        moved |= ease (f.cardRecede[si], recedeTarget, 0.09f, 0.003f);
        moved |= ease (f.cardHoverShift[si], shiftTarget, 0.18f, 0.3f);

        float offsetTarget = 0.0f;
        // Previews the result of moveCard: dragging slot 1 over slot 3 slides slots 2 and 3 left
        // by one slot pitch of 155. Without an active drag the target stays 0 and the cards ease
        // back.
        const int s = f.dragSlot, t = f.dropTargetSlot;
        if (f.dragActive && s >= 0 && t >= 0 && t != s && i != s)
        {
            if (s < t && i > s && i <= t)
                offsetTarget = -155.0f;
            else if (s > t && i >= t && i < s)
                offsetTarget = 155.0f;
        }
        moved |= ease (f.cardSlotOffsetX[si], offsetTarget, 0.15f, 0.5f);
    }

    if (f.dropSettleSlot >= 0 && f.dropSettle < 1.0f)
    {
        f.dropSettle += 0.1f;
        // Clearing the slot ends the settle, while this tick still counts as movement so that its
        // last frame is drawn.
        if (f.dropSettle >= 1.0f)
        {
            f.dropSettle = 1.0f;
            f.dropSettleSlot = -1;
        }
        moved = true;
    }
    return moved;
}

float pageRevealFor (const FrameState& f) noexcept
{
    // Asked before pageOpen, so a standing page is revealed only while flipInProgress is still
    // set.
    if (! f.flipInProgress)
        return 0.0f;
    if (f.pageOpen)
        return 1.0f;
    const float r = juce::jlimit (0.0f, 1.0f, f.flipProgress);
    // The root makes the reveal run ahead of the flip: progress 0.25 shows 0.5. When closing, the
    // last 18% also fades out, so progress 0.09 gives 0.3 * 0.5 = 0.15.
    float reveal = std::sqrt (r);
    if (f.flipClosing)
        reveal *= juce::jlimit (0.0f, 1.0f, r / 0.18f);
    return reveal;
}

int homeStateKeyFor (int soloEngine, const std::array<bool, kNumFrameEngines>& bypassed) noexcept
{
    // The low five bits hold the bypass flags and the solo choice sits above them, so no two
    // states share a key. Solo 2 with engines 0 and 3 bypassed gives 96 + 1 + 8 = 105. The key is
    // never negative, so it differs from the initial homeStateKey of -1.
    int key = (soloEngine + 1) * 32;
    for (int e = 0; e < kNumFrameEngines; ++e)
        if (bypassed[(size_t) e])
            key += 1 << e;
    return key;
}

int stepLogo (FrameState& f, bool pluginBypassed, const std::array<bool, kNumFrameEngines>& bypassed) noexcept
{
    const bool active = ! pluginBypassed;
    // Only the change from bypassed to active starts the flash, so the previous state must be
    // compared before it is overwritten below.
    if (active && ! f.pluginWasActive)
    {
        f.powerOnFlash = 1.0f;
        f.powerOnGlow = 0.0f;
    }
    f.pluginWasActive = active;

    int mask = 0;
    for (int e = 0; e < kNumFrameEngines; ++e)
        if (! bypassed[(size_t) e])
            mask |= 1 << e;
    // The mask starts at -1, which no real mask equals, so the first call never reports a settled
    // logo.
    const int previousMask = f.engineOnMask;
    f.engineOnMask = mask;

    const float hoverTarget = f.logoHover ? 1.0f : 0.0f;
    const float powerTarget = pluginBypassed ? 0.0f : 1.0f;
    f.logoHoverGlow += (hoverTarget - f.logoHoverGlow) * 0.18f;
    if (std::abs (f.logoHoverGlow - hoverTarget) <= 0.002f)
        f.logoHoverGlow = hoverTarget;   // settles, so the logo's picture can be kept
    f.powerOnAmount += (powerTarget - f.powerOnAmount) * 0.22f;

    if (f.powerOnFlash > 0.001f)
    {
        // The flash fades over about 28 ticks. Meanwhile the glow moves halfway each tick toward a
        // point above 1, then follows it back down: the first tick gives 0.734 on the way to
        // 1.468.
        f.powerOnFlash *= 0.78f;
        f.powerOnGlow += (1.0f + 0.6f * f.powerOnFlash - f.powerOnGlow) * 0.5f;
        if (f.powerOnFlash <= 0.001f)
        {
            f.powerOnFlash = 0.0f;
            f.powerOnGlow = 1.0f;
        }
    }
    else
    {
        f.powerOnGlow = 1.0f;
        // A changed engine mask forces one more repaint even when both eased values are at rest.
        if (std::abs (f.logoHoverGlow - hoverTarget) <= 0.002f && std::abs (f.powerOnAmount - powerTarget) <= 0.002f
            && mask == previousMask)
            return 0;
    }
    return std::abs (f.powerOnAmount - powerTarget) > 0.0015f ? 2 : 1;
}

juce::Rectangle<int> logoRepaintArea (const FrameState& f, juce::Rectangle<int> editorBounds) noexcept
{
    const auto& r = f.logoRect;
    const int w = r.getWidth() + 120, h = r.getHeight() + 100;
    if (w <= 0 || h <= 0)
        return {};
    return juce::Rectangle<int> (r.getX() - 60, r.getY() - 50, w, h).getIntersection (editorBounds);
}

juce::RectangleList<int> pageOpaqueInterior (juce::Rectangle<int> pageBounds, bool nearCorners, int edgeRim) noexcept
{
    // Each page fills its card with an opaque ground; only the rounded corners
    // (under 40 px) and the anti-aliased outer pixels show what lies beneath.
    constexpr int rim = 2, corner = 40;
    juce::RectangleList<int> inside;
    // At 80 px or less on either side the corner squares leave nothing between them, so the list
    // stays empty.
    if (pageBounds.getWidth() <= 2 * corner || pageBounds.getHeight() <= 2 * corner)
        return inside;
    const auto r = pageBounds.reduced (rim);
    // The rim is already off, hence corner - rim. A 620 x 620 page gets two crossing bars, 540 x
    // 616 and 616 x 540.
    inside.add (r.reduced (corner - rim, 0));
    inside.add (r.reduced (0, corner - rim));
    if (nearCorners)
    {
        // Within the corner squares too, away from the arc: such a ground's
        // corner radius is 18/670 of its width (about 17 px), and a pixel 12 px
        // from one edge and 6 px from the other lies well inside that arc.
        inside.add (pageBounds.reduced (12, 6));
        inside.add (pageBounds.reduced (6, 12));
    }
    if (edgeRim >= 0)
    {
        // A ground filling the whole page with corners of radius 6 at most:
        // all but the rim and the corner squares is covered (the curve drawn
        // for such a corner leaves its edge's pixels a little short of opaque
        // up to 14 px from the corner).
        inside.add (pageBounds.reduced (14, edgeRim));
        inside.add (pageBounds.reduced (edgeRim, 14));
    }
    return inside;
}

// The 14 px taken off top and bottom match the side strip in pageOpaqueInterior that this rim
// adjoins. An edgeRim of 0 or less gives an empty rectangle.
juce::Rectangle<int> pageLeftRim (juce::Rectangle<int> pageBounds, int edgeRim) noexcept
{
    // The ground's left edge lies on the page's first column and covers it
    // whole (its right one comes short of the last column: the renderer moves
    // an edge on a coverage table's right side into its last pixel).
    return pageBounds.withWidth (juce::jmax (0, edgeRim)).reduced (0, 14);
}

int weightedShare (int left, const int* weights, int frame, int last) noexcept
{
    if (left <= 0 || frame < 0 || frame > last || weights[frame] <= 0)
        return 0;
    // Summed in 64 bits because left times a weight can exceed an int. The caller must pass what
    // is really left each time: 10 units over weights 1, 3, 1 go out as 2, 6 and 2. Negative
    // weights count as 0.
    juce::int64 total = 0;
    for (int f = frame; f <= last; ++f)
        total += juce::jmax (0, weights[f]);
    return (int) juce::jmin ((juce::int64) left, ((juce::int64) left * weights[frame] + total - 1) / total);
}
}
