#pragma once

#include "ui/editor/FrameState.h"

#include <vector>

namespace lm
{
// The glowing "LARK MOOR" logo at the top of the home screen. Holds the glow
// images of its letters, rebuilt only when the glow radii change.
class TitleBar
{
public:
    // Draws the logo and publishes its hit rectangle in frame.logoRect.
    void draw (juce::Graphics& g, FrameState& frame, const EngineSwitches& switches);

    // The title text, its font, and the fixed geometry of its letter boxes.
    static const char* text() noexcept { return "LARK MOOR"; }
    static juce::Font font();
    static constexpr int kCentreX = 450;
    static constexpr int kLetterTop = 10;
    static constexpr int kLetterHeight = 50;
    static constexpr int kGlowMargin = 44;

    // The measured width of the whole title in its font, rounded up.
    static int measuredWidth();
    // The logo's hit rectangle for a title of measured width w: the text widened
    // by 12 on each side, from y = 6 to y = 64.
    static juce::Rectangle<int> logoRectFor (int w) noexcept { return { 438 - w / 2, 6, w + 24, 58 }; }

    // The letter colours: the colours of the switched-on engines in the fixed
    // order DELAY, TEXTURE, DIFFUSION, HARMONIC, MOOD (not the card order), or
    // a white-ish pair when none is on.
    static std::vector<juce::Colour> colourList (const EngineSwitches& switches);
    // The colour of the letter whose box starts at x and is cw wide, in a
    // title of measured width w: the list sampled at the box centre.
    static juce::Colour colourAt (const std::vector<juce::Colour>& list, float x, int cw, int w);

    // The glow radii (tight, wide) for a glow strength.
    static int innerRadiusFor (float strength) noexcept;
    static int outerRadiusFor (float strength) noexcept;

    // A single-channel copy of `glyph`'s alpha softened like a drop shadow of
    // `radius` (the shape of the glow images), computed as running-sum blurs.
    static juce::Image glowMask (const juce::Image& glyph, int radius);

    // How many times the glow images were built (for tests of the cache key).
    int glowBuilds() const noexcept { return glowBuildCount; }

private:
    void rebuildGlow (const juce::Font& titleFont, int r1, int r2);
    void drawLive (juce::Graphics& g, const FrameState& frame, const std::vector<juce::Colour>& colours, int w);

    // The whole logo as one picture at the screen's density, reused while
    // what it shows stays the same from one frame to the next.
    struct Look
    {
        std::vector<juce::Colour> colours;
        float power = -1.0f, glow = -1.0f, hover = -1.0f, pixelScale = 0.0f;
        bool operator== (const Look& o) const noexcept
        {
            return colours == o.colours && power == o.power && glow == o.glow && hover == o.hover && pixelScale == o.pixelScale;
        }
    };
    Look lastLook, pictureLook;
    juce::Image picture;
    juce::Rectangle<int> pictureArea;

    juce::Array<juce::Image> titleGlowImages;
    int titleGlowInnerRadius = -1;
    int titleGlowOuterRadius = -1;
    int titleGlowTextHeight = -1;
    int glowBuildCount = 0;
};
}
