/*
 * Draws pill buttons and keeps the two levels that animate them. A press sets the flash to 1 and
 * calls the callback; decayFlash() is the step that brings it down again. Each paint moves the
 * active level one step towards its bypass target, then passes both levels to paintPill(), which
 * keeps no state. The caption does double duty, as the text drawn and as the key that selects
 * colours and icon.
 */
#include "ui/widgets/PillButton.h"
#include "ui/look/Fonts.h"
#include "ui/look/LookState.h"
#include "ui/look/Palette.h"

#include <cmath>

namespace lm
{
// Captions that match neither name get the die icon and its colours.
PillStyle pillStyleFor (const juce::String& text)
{
    if (text.equalsIgnoreCase ("SETTINGS"))
        return { juce::Colour (0xff7fc0f0), juce::Colour (0xff9fd4ff), PillIcon::gear };
    if (text.equalsIgnoreCase ("RESET"))
        return { juce::Colour (0xff4a8fff), juce::Colour (0xff6fa8ff), PillIcon::ring };
    return { juce::Colour (0xffa88fff), juce::Colour (0xffc0aaff), PillIcon::die };
}

float easeActiveLevel (float activeLevel, bool bypassed) noexcept
{
    const float target = bypassed ? 0.0f : 1.0f;
    // From 1 while bypassed, the level goes 0.84, 0.7056 and so on. It approaches the target in
    // ever smaller steps rather than by a fixed amount.
    return activeLevel + (target - activeLevel) * 0.16f;
}

float decayFlash (float flash) noexcept
{
    if (flash <= 0.0f)
        return flash;
    flash *= 0.92f;
    // Multiplying alone would never reach zero, so small values are cut off. A flash of 1 becomes
    // exactly 0 on the 56th call.
    return flash < 0.01f ? 0.0f : flash;
}

void paintPill (juce::Graphics& g, int width, int height, const juce::String& text, float flash,
                float activeLevel, bool hover)
{
    // Leaves 1.5 pixels on each side for the glow; the lower limit stops a tiny component from
    // giving a negative size.
    const float W = juce::jmax ((float) width - 3.0f, 0.0f);
    const float H = juce::jmax ((float) height - 3.0f, 0.0f);

    auto style = pillStyleFor (text);
    const float k = activeLevel < 0.0f ? 0.0f : juce::jmin (activeLevel, 1.0f);
    // A negative level counts as fully inactive. A level of 0.25 gives a grey share of 0.75, so
    // the colours are three quarters of the way to grey.
    const float grey = activeLevel < 0.0f ? 1.0f : 1.0f - k;
    if (grey > 0.001f)
    {
        style.outline = style.outline.interpolatedWith (juce::Colour (0xff3a3f4e), grey);
        style.icon = style.icon.interpolatedWith (juce::Colour (0xff676b76), grey);
    }

    // Overall strength, from 0.4 when inactive to 1 when active, so a bypassed pill is dimmed but
    // still visible.
    const float I = 0.6f * k + 0.4f;
    const float r = H / 2.0f;
    const juce::Rectangle<float> pill { 1.5f, 1.5f, W, H };

    g.setColour (juce::Colour (0xd90c1018));
    g.fillRoundedRectangle (pill, r);

    if (flash > 0.01f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.22f * flash));
        g.fillRoundedRectangle (pill, r);
    }

    // The glow fills the whole component; its radius is 1.5 larger than the pill's, matching the
    // margin around it.
    g.setColour (style.outline.withAlpha ((0.12f * flash + (hover ? 0.1f : 0.05f)) * I));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, r + 1.5f);

    g.setColour (style.outline.withAlpha (juce::jmin ((0.35f * flash + (hover ? 0.6f : 0.42f)) * I, 1.0f)));
    g.drawRoundedRectangle (pill, r, 1.2f);

    // Icon.
    const float cx = 0.55f * H + 1.5f, cy = H / 2.0f + 1.5f, s = 0.24f * H;
    g.setColour (style.icon.withAlpha ((hover ? 1.0f : 0.9f) * I));
    const auto dot = [&] (float x, float y, float diameter)
    {
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre ({ x, y }));
    };
    switch (style.glyph)
    {
        case PillIcon::die:
            g.drawRoundedRectangle (cx - s, cy - s, 2.0f * s, 2.0f * s, 0.42f * s, 1.8f);
            dot (cx - 0.5f * s, cy - 0.5f * s, 0.4f * s);
            dot (cx, cy, 0.4f * s);
            dot (cx + 0.5f * s, cy + 0.5f * s, 0.4f * s);
            break;
        case PillIcon::ring:
            g.drawEllipse (cx - s, cy - s, 2.0f * s, 2.0f * s, 1.8f);
            dot (cx, cy, 0.64f * s);
            break;
        case PillIcon::gear:
            g.drawEllipse (cx - 0.62f * s, cy - 0.62f * s, 1.24f * s, 1.24f * s, 1.7f);
            // Six teeth, 60 degrees apart, start just outside the gear's ring of radius 0.62 s and
            // end at 1.15 s.
            for (int spoke = 0; spoke < 6; ++spoke)
            {
                const float angle = juce::degreesToRadians (60.0f * (float) spoke);
                const float c = std::cos (angle), sn = std::sin (angle);
                g.drawLine (cx + 0.72f * s * c, cy + 0.72f * s * sn, cx + 1.15f * s * c, cy + 1.15f * s * sn, 1.7f);
            }
            break;
    }

    // Caption.
    g.setFont (inter (0.42f * H / 1.3f, false));
    // Flash and hover together can add up to 1.18 at full strength, so the alpha is capped at 1.
    g.setColour (juce::Colours::white.withAlpha (juce::jmin (I * (0.2f * flash + (hover ? 0.98f : 0.85f)), 1.0f)));
    // The caption starts 6 pixels past the icon's half size and is shortened with an ellipsis if
    // it does not fit.
    const float tx = cx + s + 6.0f;
    g.drawText (text, juce::Rectangle<int> (juce::roundToInt (tx), 2, juce::roundToInt ((float) width - 5.5f - tx), juce::roundToInt (H)),
                juce::Justification::centredLeft, true);
}
}

RandomizeButton::RandomizeButton (const juce::String& caption) : text (caption) {}
RandomizeButton::~RandomizeButton() = default;

// paint() reads the hover state itself, so entering and leaving need only ask for a repaint.
void RandomizeButton::mouseEnter (const juce::MouseEvent&) { repaint(); }
void RandomizeButton::mouseExit (const juce::MouseEvent&) { repaint(); }

// Acts on the press, not on the release, and with whichever mouse button was used.
void RandomizeButton::mouseDown (const juce::MouseEvent&)
{
    flash = 1.0f;
    if (onClick)
        onClick();
    repaint();
}

void RandomizeButton::paint (juce::Graphics& g)
{
    // The fade advances by one step per paint, so its speed depends on how often the button is
    // repainted.
    activeLevel = lm::easeActiveLevel (activeLevel, lm::lookState (*this).bypassed);
    lm::paintPill (g, getWidth(), getHeight(), text, flash, activeLevel, isMouseOver());
}
