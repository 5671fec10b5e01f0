#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// Drawing helpers and clocks shared by the MOOD page's widgets.
namespace lm
{
// The page's font: bold Inter at a quoted size, with an extra kerning factor when given.
juce::Font moodFont (float size, float kerning = -1.0f);

// Animation time of a component in seconds: the clock, or, while the editor's
// window is inactive, the moment it became inactive (so the picture stands still).
double moodSeconds (const juce::Component& c);
// The same time in milliseconds (the frozen moment is kept in seconds and
// converted here, so a widget that counts in ms does not jump when frozen).
double moodMillis (const juce::Component& c);
// Whether the editor around the component counts its window as inactive.
bool moodWindowInactive (const juce::Component& c);
// Whether the component's window exists and lacks the keyboard focus (no window: focused).
bool moodWindowUnfocused (const juce::Component& c);

// The colour with its alpha replaced (fraction clamped to 0..1).
inline juce::Colour moodAlpha (juce::Colour c, float a) { return c.withAlpha (juce::jlimit (0.0f, 1.0f, a)); }
inline juce::Colour moodAlphaByte (juce::Colour c, int a) { return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, a)); }
// Each channel c moved to 255 − (255 − c) / (1 + amount), truncated.
juce::Colour moodBrighten (juce::Colour c, float amount);

// Draws text in bold Inter at `size`, shrunk (never below 5) to fit the area's width.
void lmhFitText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                 juce::Justification justification, float size);

// A stroked rounded rectangle kept as the software renderer's coverage table
// for the device transform and clip it was made under: while those and the
// shape hold, each paint fills the kept table with the current colour (the
// same pixels as drawRoundedRectangle, without stroking and scanning again).
class KeptRoundedStroke
{
public:
    void draw (juce::Graphics& g, juce::Rectangle<float> r, float corner, float thickness);

private:
    juce::AffineTransform transform;
    juce::Rectangle<int> clip;
    juce::Rectangle<float> rect;
    float corner = 0.0f, thickness = 0.0f, pixelScale = 0.0f;
    bool made = false;
    std::unique_ptr<juce::EdgeTable> table;   // null where the stroke misses the clip
};

// The pulsing marks of a parameter that a recorded gesture plays. The
// outline's alpha moves every frame while its shape stands: given `kept`, its
// two strokes are filled from kept coverage tables.
void lmAutoDot (const juce::Component* c, juce::Graphics& g, float cx, float cy, float r);
void lmAutoOutline (const juce::Component* c, juce::Graphics& g, juce::Rectangle<float> r, float corner, float thickness,
                    std::array<KeptRoundedStroke, 2>* kept = nullptr);

// A glowing hologram ellipse.
void lmhRing (juce::Graphics& g, float cx, float cy, float rx, float ry, float t, juce::Colour colour, float alpha,
              float thickness, float seed);
// Scanlines and sparkles over a control body.
void lmhGrit (juce::Graphics& g, juce::Rectangle<float> r, float t);
// The small value marker: a bright square and a soft halo (dim scales both).
void moodMarker (juce::Graphics& g, float px, float py, float t13, juce::Colour tint, float b, float dim = 1.0f);
}
