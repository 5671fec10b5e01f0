/*
 * Draws the current preset's name with its two step arrows and shows whether the parameters have
 * moved away from the loaded preset. captureBaseline stores a hash of the parameter values; paint
 * hashes the live values from time to time and sets the mark when the two differ. Hover glow and
 * brightness also advance inside paint, one step per repaint, so they need something that keeps
 * repainting the bar. Stepping goes through the library, and a new baseline is taken after a
 * successful load.
 */
#include "ui/presets/PresetBar.h"

#include "presets/PresetManager.h"
#include "ui/look/Fonts.h"
#include "ui/look/LookState.h"

#include <cmath>

namespace lm
{
namespace
{
    const juce::Colour kDotAmber { 0xffefb047 };
    const juce::Colour kArrowHalo { 0xff9fd0ff };

    juce::Colour withAlpha (juce::Colour c, float a)
    {
        return c.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, a) * 255.0f));
    }
}

// Values count in steps of a thousandth: 0.5004 and 0.5 both become 500 and hash alike, while
// 0.5006 becomes 501. The order of the values matters, so both hashes must come from the same
// parameter order.
std::uint64_t PresetBar::baselineHashOf (const std::vector<float>& values) noexcept
{
    std::uint64_t hash = 0x14650fb0739d0383ull;
    for (float value : values)
    {
        // value × 1000 in single precision, rounded half to even (the default
        // rounding mode), low 32 bits of the integer.
        const float scaled = value * 1000.0f;
        const auto rounded = (std::int64_t) std::nearbyint (scaled);
        hash ^= (std::uint64_t) (std::uint32_t) rounded;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Call this once the parameters hold their new values. Restarting the countdown keeps the mark off
// for the next five paints; the sixth compares again.
void PresetBar::captureBaseline()
{
    baselineHash = baselineHashOf (parameterValues != nullptr ? parameterValues() : std::vector<float>());
    modifiedMark = false;
    hashCountdown = 6;
}

juce::String PresetBar::shownName() const
{
    return library != nullptr ? library->currentName : presetName;
}

void PresetBar::step (int direction)
{
    if (library == nullptr)
        return;
    library->buildIndex();
    const int n = (int) library->index.size();
    const int target = presetui::steppedIndex (library->currentIndex, n, direction);
    if (target < 0)
        return;   // an empty library: nothing changes, the mark included

    library->currentIndex = target;
    // A copy, so the name is still valid for onLoadFailed after the index has been rebuilt.
    const auto entry = library->index[(size_t) target];
    // Only a preset that really loaded becomes the new unmodified state; a
    // failed load keeps the current preset, its mark, and says so.
    if (library->loadPreset (entry.folder, entry.name))
    {
        captureBaseline();
        repaint();
        if (onPresetChanged != nullptr)
            onPresetChanged();
    }
    else
    {
        // currentIndex was already moved to the entry that failed, so the index is built again.
        library->buildIndex();
        repaint();
        if (onLoadFailed != nullptr)
            onLoadFailed (entry.name);
    }
}

void PresetBar::paint (juce::Graphics& g)
{
    // The live hash walks every parameter: the first paint, then every sixth.
    const int a = hashCountdown--;
    if (a <= 1)
    {
        hashCountdown = 6;
        if (parameterValues != nullptr)
            modifiedMark = baselineHashOf (parameterValues()) != baselineHash;
    }

    layout = presetui::barLayout (getWidth(), getHeight());

    const bool bypassed = lookState (*this).bypassed;
    // Each glow covers a quarter of its remaining distance per paint: 0.25, 0.4375, 0.578 on the
    // way from 0 to 1. The positions are the part numbers of barPartAt; -1 matches none, and all
    // three fade.
    for (size_t i = 0; i < hoverGlow.size(); ++i)
        hoverGlow[i] += ((hoverPart == (int) i ? 1.0f : 0.0f) - hoverGlow[i]) * 0.25f;
    barBrightness += ((bypassed ? 0.0f : 1.0f) - barBrightness) * 0.16f;
    // A bypassed bar dims towards 32 % instead of vanishing.
    const float b = 0.32f + 0.68f * juce::jlimit (0.0f, 1.0f, barBrightness);

    const auto font = inter (13.0769f, true);
    const auto name = shownName();
    const auto& nr = layout.name;
    g.setFont (font);
    g.setColour (withAlpha (juce::Colours::white, (0.92f + 0.08f * hoverGlow[2]) * b));
    g.drawText (name, nr, juce::Justification::centred, true);

    if (modifiedMark && ! bypassed && barBrightness > 0.5f)
    {
        const int tw = (int) std::ceil (font.getStringWidthFloat (name));
        // The dot starts 8 pixels after the centred text, but no further right than 7 short of the
        // name area's edge. In an area from 0 to 200, text 60 wide puts it at 138; text 300 wide
        // gives 193 instead of 258.
        const int x = std::min (nr.getX() + nr.getWidth() - 7, nr.getX() + nr.getWidth() / 2 + tw / 2 + 8);
        const int y = nr.getY() + nr.getHeight() / 2 - 3;
        g.setColour (withAlpha (kDotAmber, 0.35f * b));
        g.fillEllipse ((float) (x - 3), (float) (y - 3), 13.0f, 13.0f);
        g.setColour (withAlpha (kDotAmber, b));
        g.fillEllipse ((float) x, (float) y, 7.0f, 7.0f);
    }

    g.setFont (interRaw (13.0f, true));
    auto arrow = [&] (const juce::Rectangle<int>& r, const juce::String& glyph, float glow)
    {
        g.setColour (withAlpha (kArrowHalo, (0.25f + 0.3f * glow) * b));
        // Four copies shifted by one pixel form the halo; the white glyph goes on last, over their
        // middle.
        for (auto offset : { juce::Point<int> (1, 0), { 0, 1 }, { -1, 0 }, { 0, -1 } })
            g.drawText (glyph, r + offset, juce::Justification::centred, false);
        g.setColour (withAlpha (juce::Colours::white, (0.7f + 0.3f * glow) * b));
        g.drawText (glyph, r, juce::Justification::centred, false);
    };
    arrow (layout.prevArrow, juce::String::charToString ((juce::juce_wchar) 0x25c0), hoverGlow[0]);
    arrow (layout.nextArrow, juce::String::charToString ((juce::juce_wchar) 0x25b6), hoverGlow[1]);
}

void PresetBar::mouseMove (const juce::MouseEvent& e)
{
    if (isWindowInactive != nullptr && isWindowInactive())
        return;
    const int part = presetui::barPartAt (presetui::barLayout (getWidth(), getHeight()), e.getPosition());
    // Movement within one part causes no repaint.
    if (part != hoverPart)
    {
        hoverPart = part;
        repaint();
    }
}

void PresetBar::mouseExit (const juce::MouseEvent&)
{
    if (hoverPart != -1)
    {
        hoverPart = -1;
        repaint();
    }
}

void PresetBar::mouseDown (const juce::MouseEvent& e)
{
    // The arrows' places follow the bar's size even before its first paint.
    const auto l = presetui::barLayout (getWidth(), getHeight());
    const auto p = e.getPosition();
    if (l.prevArrow.contains (p))
        step (-1);
    else if (l.nextArrow.contains (p))
        step (+1);
    else if (onOpenBrowser != nullptr)
        onOpenBrowser();
}
}
