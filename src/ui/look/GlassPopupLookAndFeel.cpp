/*
 * Draws popup menus and alert windows as dark panels with translucent white highlights, outlines
 * and text. The constructor sets the colours that the framework's own drawing of fields, buttons
 * and labels looks up, while the overrides paint the alert box, the menu background and the menu
 * items directly. Fonts come from inter, and one shared instance is made by lmGlassLnF on first
 * use.
 */
#include "ui/look/GlassPopupLookAndFeel.h"
#include "ui/look/Fonts.h"
#include "ui/look/SharedUiResources.h"

std::unique_ptr<GlassPopupLookAndFeel> gGlassLnF;

GlassPopupLookAndFeel& lmGlassLnF()
{
    // The resource is noted only when the object is really made. The returned reference is valid
    // until gGlassLnF is reset, so callers should ask again instead of storing it.
    if (gGlassLnF == nullptr)
    {
        gGlassLnF = std::make_unique<GlassPopupLookAndFeel>();
        lm::noteSharedUiResourceMade();
    }
    return *gGlassLnF;
}

namespace
{
// The alpha is a byte, not a fraction: 0x2e is 46 / 255, about 0.18.
juce::Colour glassWhite (juce::uint8 alpha) { return juce::Colours::white.withAlpha (alpha); }
const juce::Colour kGlassBody { 0xff0a0e16 };
}

GlassPopupLookAndFeel::GlassPopupLookAndFeel()
{
    setColour (juce::AlertWindow::backgroundColourId, kGlassBody);
    setColour (juce::AlertWindow::textColourId, glassWhite (0xeb));
    setColour (juce::AlertWindow::outlineColourId, glassWhite (0x2e));
    setColour (juce::TextEditor::backgroundColourId, glassWhite (0x0f));
    setColour (juce::TextEditor::textColourId, glassWhite (0xf2));
    setColour (juce::TextEditor::outlineColourId, glassWhite (0x2e));
    // The leading 0x99 is the alpha, 153 / 255 = 0.6, so the focus outline is a translucent pale
    // blue.
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x999fe0ff));
    setColour (juce::TextEditor::highlightColourId, glassWhite (0x38));
    setColour (juce::CaretComponent::caretColourId, glassWhite (0xcc));
    setColour (juce::Label::textColourId, glassWhite (0xcc));
    setColour (juce::TextButton::buttonColourId, glassWhite (0x12));
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::TextButton::textColourOffId, glassWhite (0xd9));
    setColour (juce::PopupMenu::backgroundColourId, kGlassBody);
    setColour (juce::PopupMenu::textColourId, glassWhite (0xe6));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, glassWhite (0x1f));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
}

GlassPopupLookAndFeel::~GlassPopupLookAndFeel() = default;

void GlassPopupLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                          const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    // Only the window's size is needed, so the static painter can also run without an AlertWindow.
    paintAlertBox (g, (float) alert.getWidth(), (float) alert.getHeight(), textArea, textLayout);
}

void GlassPopupLookAndFeel::paintAlertBox (juce::Graphics& g, float w, float h, const juce::Rectangle<int>& textArea,
                                           juce::TextLayout& textLayout)
{
    // The shadow goes down first, shifted right and down, so that the body painted next covers it
    // except along those two edges.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.fillRoundedRectangle (1.5f, 2.0f, w, h, 10.0f);
    g.setColour (juce::Colour (0xf70a0e16));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);

    // The sheen fades to nothing exactly where its fill ends, so no edge shows: with h = 200 both
    // stop at y = 60.
    g.setGradientFill (juce::ColourGradient (glassWhite (0x14), w / 2.0f, 0.0f, glassWhite (0x00), w / 2.0f, 0.3f * h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, juce::jmax (0.3f * h, 0.0f), 10.0f);

    g.setColour (glassWhite (0x2e));
    // The half-pixel inset centres the 1 pixel stroke on 0.5, so it covers 0 to 1 and is not cut
    // off at the window's edge.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 10.0f, 1.0f);
    g.setColour (glassWhite (0x40));
    g.fillRoundedRectangle (8.0f, 2.0f, w - 16.0f, 1.5f, 1.0f);

    g.setColour (glassWhite (0xe6));
    textLayout.draw (g, textArea.toFloat());
}

int GlassPopupLookAndFeel::getAlertWindowButtonHeight() { return 26; }
// Dividing by 1.3 cancels the factor inside inter, so the design size 14 ends as a height of
// 11.48.
juce::Font GlassPopupLookAndFeel::getAlertWindowTitleFont() { return inter (14.0f / 1.3f, true); }
juce::Font GlassPopupLookAndFeel::getAlertWindowMessageFont() { return inter (12.5f / 1.3f, false); }
juce::Font GlassPopupLookAndFeel::getPopupMenuFont() { return inter (12.5f / 1.3f, true); }
// With no border the items reach the menu's edges, and so does the highlight strip.
int GlassPopupLookAndFeel::getPopupMenuBorderSize() { return 0; }

void GlassPopupLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const float w = (float) width, h = (float) height;
    // The opaque base is painted before the translucent sheen, which needs it underneath.
    g.setColour (kGlassBody);
    g.fillRect (0.0f, 0.0f, w, h);
    g.setGradientFill (juce::ColourGradient (glassWhite (0x0f), w / 2.0f, 0.0f, glassWhite (0x00), w / 2.0f, 0.35f * h, false));
    g.fillRect (0.0f, 0.0f, w, juce::jmax (0.35f * h, 0.0f));
}

float GlassPopupLookAndFeel::itemTextAlpha (bool isActive, bool isHighlighted) noexcept
{
    // Inactive wins over highlighted: an item that is both still gets 0.55.
    if (! isActive)
        return 0.55f;
    return isHighlighted ? 1.0f : 0.92f;
}

void GlassPopupLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                               bool isActive, bool isHighlighted, bool, bool,
                                               const juce::String& text, const juce::String&,
                                               const juce::Drawable*, const juce::Colour*)
{
    const auto r = area.toFloat();
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    if (isSeparator)
    {
        // A separator is a hairline at mid height with 10 pixels free on each side, so a 200 wide
        // row has it from 10 to 190. It returns early because a separator has no text.
        g.setColour (glassWhite (0x1f));
        g.fillRect (x + 10.0f, y + h / 2.0f, w - 20.0f, 0.6f);
        return;
    }

    if (isActive && isHighlighted)
    {
        g.setColour (glassWhite (0x1f));
        g.fillRect (r);
    }

    // Only the text is drawn: the tick, submenu, shortcut, icon and custom colour arguments are
    // ignored.
    g.setFont (getPopupMenuFont());
    g.setColour (juce::Colours::white.withAlpha (itemTextAlpha (isActive, isHighlighted)));
    // The text keeps 16 pixels free on each side and is shortened with an ellipsis when it does
    // not fit; rows under 32 wide get a zero width instead of a negative one.
    g.drawText (text, juce::Rectangle<float> (x + 16.0f, y, juce::jmax (w - 32.0f, 0.0f), h),
                juce::Justification::centredLeft, true);
}
