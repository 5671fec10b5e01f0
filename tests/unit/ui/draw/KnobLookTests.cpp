#include <gtest/gtest.h>

#include "support/RenderHarness.h"
#include "ui/widgets/NumericValueLabel.h"
#include "ui/look/Palette.h"
#include "ui/draw/ReticleKnob.h"
#include "ui/look/TerminalPopupLookAndFeel.h"
#include "ui/look/ZidaLookAndFeel.h"
#include "ui/look/UiClock.h"
#include "ui/widgets/ZidaSlider.h"

#include <cmath>

namespace
{
const juce::Colour kDark { 0xff000000 };

// A stand-in for the editor: publishes the window's inactive state.
struct FakeEditor : juce::Component, lm::HologramTimeSource
{
    bool frozen = false;
    double frozenAt = 0.0;
    bool isHologramFrozen() const override { return frozen; }
    double hologramFrozenAt() const override { return frozenAt; }
};

// A knob as the editor sets one up, in the reticle style.
struct KnobFixture
{
    TerminalPopupLookAndFeel terminal { false };
    ZidaLookAndFeel look;
    FakeEditor editor;
    ZidaSlider knob;

    KnobFixture()
    {
        // As the editor does it: look installed, knob added, then set up (the
        // value box is made by the look when the text-box style is set).
        look.menuLookAndFeel = &terminal;
        editor.setLookAndFeel (&look);
        editor.addAndMakeVisible (knob);
        knob.getProperties().set (ZidaLookAndFeel::reticleProperty, true);
        knob.getProperties().set (ZidaLookAndFeel::moodCrtProperty, true);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 55, 12);
        knob.setRange (0.0, 100.0, 0.1);
        editor.setBounds (0, 0, 100, 92);
        knob.setBounds (0, 0, 100, 92);
    }

    ~KnobFixture() { editor.setLookAndFeel (nullptr); }

    juce::Image render() { return lmtest::renderComponent (knob, 100, 92, 2.0f, kDark); }

    // The rotary area only (the value box below is left out).
    juce::Image renderKnobArea() { return render().getClippedImage ({ 0, 0, 200, 160 }).createCopy(); }
};

// The knob's geometry inside its 100 × 80 rotary area (the slider paints it at (0, 0)).
struct Geometry
{
    float cx = 50.0f, cy = 40.0f, r = 36.0f;
    float R() const { return 0.86f * r; }
    juce::Point<int> at (float angle, float radius, float scale = 2.0f) const
    {
        return { juce::roundToInt ((cx + radius * std::cos (angle)) * scale), juce::roundToInt ((cy + radius * std::sin (angle)) * scale) };
    }
};

// Saturated accent pixels around a point of the rendered knob.
int accentPixelsNear (const juce::Image& image, juce::Point<int> centre, float minSaturation = 0.3f)
{
    return lmtest::countPixels (image, juce::Rectangle<int> (10, 10).withCentre (centre), [&] (juce::Colour c)
    {
        return c.getBrightness() > 0.2f && c.getSaturation() > minSaturation && c.getRed() > c.getBlue();
    });
}

//==============================================================================
TEST (KnobLook, AccentTakesTheTintHueAndGreysWhenBypassed)
{
    const auto accent = lm::reticleAccent (Zida::engDelay, false);
    EXPECT_NEAR (accent.getHue(), Zida::engDelay.getHue(), 0.005f);
    EXPECT_NEAR (accent.getSaturation(), 0.55f, 0.01f);
    EXPECT_NEAR (accent.getBrightness(), 0.95f, 0.01f);
    EXPECT_TRUE (accent.isOpaque());

    const auto grey = lm::reticleAccent (Zida::engDelay, true);
    EXPECT_EQ (grey.getRed(), grey.getGreen());
    EXPECT_EQ (grey.getGreen(), grey.getBlue());
    EXPECT_NEAR (grey.getFloatRed(), accent.getPerceivedBrightness(), 1.0f / 255.0f);
}

TEST (KnobLook, ValueArcStartsAtOneStepAndFollowsTheValue)
{
    lmtest::ScopedUiClock clock;
    KnobFixture f;
    f.look.tint = Zida::engDelay;
    const Geometry geo;
    const float a0 = f.knob.getRotaryParameters().startAngleRadians - juce::MathConstants<float>::halfPi;

    // A point on the arc in the gap between the two brackets (θ ≈ 2.95, left of centre).
    const auto gapPoint = geo.at (2.95f, geo.R());
    ASSERT_GT (2.95f, a0 + 0.3f);

    f.knob.setValue (0.0);
    EXPECT_EQ (accentPixelsNear (f.render(), gapPoint), 0);

    f.knob.setValue (100.0);
    EXPECT_GT (accentPixelsNear (f.render(), gapPoint), 5);

}

TEST (KnobLook, ArcStepsAndBracketPointCounts)
{
    // The brackets: 15 and 17 points.
    EXPECT_EQ (lm::reticleStepAngles (0.3f, 2.6f, 0.16f).size(), 15u);
    EXPECT_EQ (lm::reticleStepAngles (3.3f, 5.9f, 0.16f).size(), 17u);

    // p = 0 and less than one step of travel: a single point, so no arc.
    EXPECT_EQ (lm::reticleStepAngles (2.2f, 2.2f, 0.12f).size(), 1u);
    EXPECT_EQ (lm::reticleStepAngles (2.2f, 2.31f, 0.12f).size(), 1u);
    EXPECT_EQ (lm::reticleStepAngles (2.2f, 2.33f, 0.12f).size(), 2u);

    // The arc stops at the last step that does not pass the value: up to 0.12 short.
    const auto angles = lm::reticleStepAngles (2.2f, 7.2f, 0.12f);
    EXPECT_LE (angles.back(), 7.2f);
    EXPECT_GT (angles.back(), 7.2f - 0.12f);
}

TEST (KnobLook, DisplayOverrideReplacesTheValueClampedToOne)
{
    lmtest::ScopedUiClock clock;
    KnobFixture f;

    f.knob.setValue (100.0);
    const auto atMax = f.renderKnobArea();
    f.knob.setValue (20.0);
    const auto atTwenty = f.renderKnobArea();
    ASSERT_GT (lmtest::differingPixels (atMax, atTwenty), 50);

    f.knob.displayOverride = 1.7f;
    EXPECT_EQ (lmtest::differingPixels (f.renderKnobArea(), atMax), 0);

    f.knob.displayOverride = -1.0f;
    EXPECT_EQ (lmtest::differingPixels (f.renderKnobArea(), atTwenty), 0);
}

TEST (KnobLook, InactiveWindowFreezesTheAnimation)
{
    lmtest::ScopedUiClock clock (5'000'000.0);
    KnobFixture f;
    f.knob.setValue (50.0);

    const auto live1 = f.render();
    clock.advance (1370.0);
    const auto live2 = f.render();
    EXPECT_GT (lmtest::differingPixels (live1, live2), 0);

    f.editor.frozen = true;
    f.editor.frozenAt = 4321.0;
    const auto frozen1 = f.render();
    clock.advance (2890.0);
    const auto frozen2 = f.render();
    EXPECT_EQ (lmtest::differingPixels (frozen1, frozen2), 0);

    // Reactivated, it draws from the live counter again.
    f.editor.frozen = false;
    EXPECT_GT (lmtest::differingPixels (f.render(), frozen2), 0);
    EXPECT_DOUBLE_EQ (lm::hologramTime (f.knob), clock.seconds());

    // Without an editor in the parent chain the live counter is used.
    ZidaSlider loose;
    EXPECT_DOUBLE_EQ (lm::hologramTime (loose), clock.seconds());
}

TEST (KnobLook, BypassGreysTheAccentButNotThePaleStrokes)
{
    lmtest::ScopedUiClock clock;
    KnobFixture f;
    f.look.tint = Zida::engDelay;
    f.knob.setValue (100.0);
    const Geometry geo;
    const auto gapPoint = geo.at (2.95f, geo.R());

    const auto live = f.render();
    f.look.bypassed = true;
    const auto bypassed = f.render();

    EXPECT_GT (accentPixelsNear (live, gapPoint), 5);
    EXPECT_EQ (accentPixelsNear (bypassed, gapPoint, 0.15f), 0);

    // The deep-blue chroma passes of brackets and needle keep their colour.
    const auto blue = [] (juce::Colour c) { return c.getBlue() > c.getRed() + 30 && c.getBlue() > 40; };
    EXPECT_GT (lmtest::countPixels (bypassed, bypassed.getBounds(), blue), 20);
    EXPECT_GE (lmtest::countPixels (bypassed, bypassed.getBounds(), blue),
               lmtest::countPixels (live, live.getBounds(), blue));   // where the orange arc covered them, now more show
}

TEST (KnobLook, GestureDotShowsWhenTheLaneHoldsARecording)
{
    lmtest::ScopedUiClock clock;
    KnobFixture f;
    const Geometry geo;
    const juce::Point<int> dot { juce::roundToInt ((geo.cx + geo.r + 7.0f) * 2.0f), juce::roundToInt ((geo.cy + 0.55f * geo.r) * 2.0f) };
    const auto white = [] (juce::Colour c) { return c.getBrightness() > 0.5f && c.getSaturation() < 0.1f; };

    EXPECT_EQ (lmtest::countPixels (f.render(), juce::Rectangle<int> (6, 6).withCentre (dot), white), 0);
    f.knob.hasGesture = true;
    EXPECT_EQ (lmtest::countPixels (f.render(), juce::Rectangle<int> (6, 6).withCentre (dot), white), 36);
}

TEST (KnobLook, LabelsUseBoldInterWhateverTheirOwnFont)
{
    ZidaLookAndFeel look;
    juce::Label label;
    label.setFont (juce::Font (5.0f));
    const auto font = look.getLabelFont (label);
    EXPECT_NEAR (font.getHeight(), 11.0f * 1.3f * 0.82f, 1.0e-4f);
    EXPECT_TRUE (font.isBold() || font.getTypefacePtr()->getStyle().containsIgnoreCase ("Bold"));
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.07f);
}

TEST (KnobLook, ValueBoxTakesTheMoodStyleFromTheProperty)
{
    KnobFixture f;
    auto* box = dynamic_cast<NumericValueLabel*> (f.knob.findValueBox());
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->glowStyle);
    EXPECT_EQ (box->glowColour, juce::Colour (0xff5fd0ff));
    EXPECT_EQ (box->menuLookAndFeel, &f.terminal);
    ASSERT_TRUE ((bool) box->colourSource);
    f.look.tint = Zida::engHarmonic;
    EXPECT_EQ (box->colourSource(), Zida::engHarmonic);
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);

    // The glow keeps the saturation and brightness of its own colour and takes the tint's hue.
    const auto glow = box->currentGlowColour();
    EXPECT_NEAR (glow.getHue(), Zida::engHarmonic.getHue(), 0.005f);
    EXPECT_NEAR (glow.getSaturation(), juce::Colour (0xff5fd0ff).getSaturation(), 0.01f);

    // Without the property: a plain box in the slider's text-box colours.
    ZidaSlider plain;
    plain.setColour (juce::Slider::textBoxTextColourId, juce::Colours::orange);
    plain.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 55, 12);
    plain.setLookAndFeel (&f.look);
    auto* plainBox = dynamic_cast<NumericValueLabel*> (plain.findValueBox());
    ASSERT_NE (plainBox, nullptr);
    EXPECT_FALSE (plainBox->glowStyle);
    EXPECT_EQ (plainBox->menuLookAndFeel, nullptr);
    EXPECT_FALSE ((bool) plainBox->colourSource);
    EXPECT_EQ (plainBox->findColour (juce::Label::textColourId), juce::Colours::orange);
    plain.setLookAndFeel (nullptr);
}

TEST (KnobLook, GlowingValueIsDrawnInTheTintedColour)
{
    lmtest::ScopedUiClock clock;
    KnobFixture f;
    f.look.tint = Zida::engDelay;
    f.knob.setValue (42.0);
    auto* box = f.knob.findValueBox();
    ASSERT_NE (box, nullptr);
    ASSERT_EQ (box->getText(), "42.0");

    const auto image = lmtest::renderComponent (*box, box->getWidth(), box->getHeight(), 4.0f, kDark);
    const auto expected = dynamic_cast<NumericValueLabel*> (box)->currentGlowColour();
    const int strong = lmtest::countPixels (image, image.getBounds(), [&] (juce::Colour c)
    {
        return std::abs (c.getRed() - expected.getRed()) < 12 && std::abs (c.getGreen() - expected.getGreen()) < 12
            && std::abs (c.getBlue() - expected.getBlue()) < 12;
    });
    EXPECT_GT (strong, 20);
}
}
