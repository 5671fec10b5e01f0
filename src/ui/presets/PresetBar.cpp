#include "ui/presets/PresetBar.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

#include <cmath>

namespace lm
{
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

void PresetBar::captureBaseline()
{
    baselineHash = baselineHashOf (parameterValues != nullptr ? parameterValues() : std::vector<float>());
    modifiedMark = false;
}

juce::Rectangle<float> PresetBar::arrowArea (int direction) const
{
    const auto bounds = getLocalBounds().toFloat().withTrimmedBottom (14.0f);
    return direction < 0 ? bounds.withWidth (30.0f) : bounds.withLeft (bounds.getRight() - 30.0f);
}

juce::Rectangle<float> PresetBar::nameArea() const
{
    return getLocalBounds().toFloat().withTrimmedBottom (14.0f).reduced (34.0f, 2.0f);
}

void PresetBar::paint (juce::Graphics& g)
{
    const auto name = nameArea();
    g.setColour (Zida::bgDeep.withAlpha (0.75f));
    g.fillRoundedRectangle (name, 6.0f);
    g.setColour (Zida::blue.withAlpha (0.5f));
    g.drawRoundedRectangle (name, 6.0f, 1.0f);

    g.setColour (Zida::textBright.withAlpha (0.9f));
    g.setFont (inter (12.0f / 1.3f, true));
    g.drawText (presetName.toUpperCase() + (modifiedMark ? " *" : ""), name, juce::Justification::centred, true);

    // Previous and next arrows.
    g.setColour (Zida::blueBright.withAlpha (0.8f));
    for (int direction : { -1, 1 })
    {
        const auto c = arrowArea (direction).getCentre();
        juce::Path arrow;
        const float d = (float) direction * 5.0f;
        arrow.addTriangle (c.x + d, c.y, c.x - d, c.y - 6.0f, c.x - d, c.y + 6.0f);
        g.fillPath (arrow);
    }

    // Five engine lamps under the name.
    const float lampY = (float) getHeight() - 7.0f;
    for (int e = 0; e < 5; ++e)
    {
        const float lampX = name.getCentreX() + ((float) e - 2.0f) * 14.0f;
        const auto colour = engineOn[(size_t) e] ? Zida::engineColour (e) : juce::Colour (0xff3a4450);
        g.setColour (colour);
        g.fillEllipse (lampX - 3.0f, lampY - 3.0f, 6.0f, 6.0f);
    }
}

void PresetBar::mouseDown (const juce::MouseEvent& e)
{
    if (nameArea().contains (e.position) && onOpenBrowser != nullptr)
        onOpenBrowser();
}
}
