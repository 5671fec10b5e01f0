/*
 * Shows a tip as a title, a body and an optional hint, and fades each new text in. setTip() stores
 * the texts and sets the fade back to zero, repeated stepFade() calls bring it towards one, and
 * both report through changed(); paint() multiplies its alphas by the fade. splitHelpText() is a
 * separate helper that cuts one help string into title and body.
 */
#include "ui/editor/TipBar.h"
#include "ui/draw/CachedText.h"
#include "ui/look/Fonts.h"

namespace lm
{
const juce::StringArray kEngineDescriptions {
    "Tape, analog and digital delay with time drift, ducking and a 6-band feedback EQ. Audio flows left to right through the cards - drag one to change the order.",
    "Reverb built from a diffusion field - shape, size, decay and damping, plus infinite freeze capture. Audio flows left to right - drag a card to reorder.",
    "Pedalboard of textures: swell, warp, darkness, character, flanger and bloom. Audio flows left to right through the cards - drag one to change the order.",
    "Tuned resonators that pitch the signal into a key and scale, with vowel morphing. Audio flows left to right - drag a card to reorder the chain.",
    "Looping ambience and the CHOP beat-slicer, driven by an X/Y hologram pad. Audio flows left to right through the cards - drag one to change the order.",
};

HelpText splitHelpText (const juce::String& raw)
{
    const auto text = raw.trim();
    HelpText out;
    if (text.isEmpty())
        return out;

    // The spaces around the dash keep hyphenated words such as "6-band" whole. This test comes
    // first, so "Mix: dry - wet" splits into "Mix: dry" and "wet".
    if (text.contains (" - "))
    {
        out.title = text.upToFirstOccurrenceOf (" - ", false, false);
        out.body = text.fromFirstOccurrenceOf (" - ", false, false);
    }
    else if (text.contains (": ") && text.upToFirstOccurrenceOf (":", false, false).length() <= 20)
    {
        // The 20-character limit keeps a sentence with a late colon from becoming a long title;
        // "Size: room length" gives "Size" and "room length".
        out.title = text.upToFirstOccurrenceOf (":", false, false);
        out.body = text.fromFirstOccurrenceOf (": ", false, false);
    }
    else if (text.containsChar ('\n'))
    {
        out.title = text.upToFirstOccurrenceOf ("\n", false, false);
        out.body = text.fromFirstOccurrenceOf ("\n", false, false);
    }
    else
    {
        out.title = text;
    }
    // Trimming also removes the carriage return left on the title when a "\r\n" text was cut at
    // its "\n".
    out.title = out.title.trim();
    // Pairs go first so that "\r\n" becomes one space, not two; any lone "\r" or "\n" then becomes
    // a space of its own.
    out.body = out.body.trim().replace ("\r\n", " ").replaceCharacters ("\r\n", "  ").trim();
    return out;
}

TipBar::TipBar()
{
    setInterceptsMouseClicks (false, false);
}

void TipBar::setTip (const juce::String& newTitle, const juce::String& newBody, const juce::String& newHint)
{
    // Setting the same texts again must not restart the fade, or repeated calls would hold the tip
    // invisible.
    if (newTitle == title && newBody == body && newHint == hint)
        return;
    title = newTitle;
    body = newBody;
    hint = newHint;
    fade = 0.0f;
    changed();
}

void TipBar::stepFade()
{
    if (fade >= 0.999f)
        return;
    // Each step closes a quarter of the remaining gap: 0.25, 0.4375, 0.578 and so on. The value
    // never quite reaches one, so the threshold above ends the updates, after 25 steps.
    fade += (1.0f - fade) * 0.25f;
    changed();
}

void TipBar::changed()
{
    // A set onFade replaces the repaint, so its handler has to get the bar redrawn.
    if (onFade)
        onFade();
    else
        repaint();
}

void TipBar::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float a = juce::jlimit (0.0f, 1.0f, fade);
    const float pulse = 0.9f + 0.1f * (float) std::sin (1.7 * phase);
    const juce::Colour titleColour (0xff9fe8ff), bodyColour (0xff6fb6d8);

    auto titleFont = inter (12.0f, true);
    titleFont.setExtraKerningFactor (0.16f);
    g.setFont (titleFont);
    // Four faint copies, each one pixel from the title's own place at (2, 1), make a soft glow
    // around it.
    g.setColour (titleColour.withAlpha (0.16f * a));
    // The title is drawn every tick in a pulsing alpha: its glyphs are kept
    // (CachedText keeps them whatever the alpha), and where a repaint of what
    // lies under the bar's top (the page above it) meets none of them, nothing
    // of them is drawn.
    for (const auto offset : { juce::Point<int> (1, 1), juce::Point<int> (3, 1), juce::Point<int> (2, 0), juce::Point<int> (2, 2) })
        CachedText::draw (g, title, juce::Rectangle<int> (offset.x, offset.y, w - 6, 18).toFloat(), juce::Justification::centredLeft);
    g.setColour (titleColour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.95f * a * pulse)));
    CachedText::draw (g, title, juce::Rectangle<int> (2, 1, w - 6, 18).toFloat(), juce::Justification::centredLeft);

    auto bodyFont = inter (11.5f, false);
    bodyFont.setExtraKerningFactor (0.04f);
    g.setFont (bodyFont);
    g.setColour (bodyColour.withAlpha (0.96f * a));
    // The hint takes 15 pixels and one of the body's three lines. The body then ends at h - 17,
    // exactly where the hint starts.
    const int k = hint.isNotEmpty() ? 15 : 0;
    g.drawFittedText (body, 2, 21, w - 6, h - 23 - k, juce::Justification::topLeft, hint.isNotEmpty() ? 2 : 3, 1.0f);

    if (hint.isNotEmpty())
    {
        auto hintFont = inter (9.5f, true);
        hintFont.setExtraKerningFactor (0.03f);
        g.setFont (hintFont);
        // Two faint copies, one pixel up and one pixel right, give the hint its glow before the
        // bright text goes on top.
        g.setColour (juce::Colours::white.withAlpha (0.18f * a));
        g.drawFittedText (hint, 2, h - 18, w - 6, 15, juce::Justification::topLeft, 1, 0.8f);
        g.drawFittedText (hint, 3, h - 17, w - 6, 15, juce::Justification::topLeft, 1, 0.8f);
        g.setColour (juce::Colours::white.withAlpha (0.97f * a));
        g.drawFittedText (hint, 2, h - 17, w - 6, 15, juce::Justification::topLeft, 1, 0.8f);
    }
}
}
