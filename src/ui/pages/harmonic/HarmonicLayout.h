#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The HARMONIC page's geometry and value laws as plain functions of the page
// size and the pointer, so the mouse handlers and the painters agree and
// tests can check them without a window.
namespace lm::harm
{
// The slider rows' height: 26 below H 482, else (H - 300) / 7 up to 36.
int rowHeight (int H) noexcept;

// The row under a point for hover-free uses (wheel, right-click, double-click):
// 14 <= x < 190 and 70 + i*rh <= y < 74 + (i + 1)*rh, first row wins; -1 none.
int sliderHitTest (int H, int x, int y) noexcept;

// The row a press or a hover takes: x <= 185 and strictly inside a band; -1 none.
int sliderPressRow (int H, float x, float y) noexcept;

// A press or a coarse drag at x: 12 gives 0, 177 gives 1.
float sliderValueAt (float x) noexcept;
// A fine (shift) drag: a quarter of the coarse speed from where it was anchored.
float sliderFineValue (float startValue, float startX, float x) noexcept;

// RANDOM, RESET, GESTURE from the widths of their labels (truncated).
juce::Rectangle<int> menuBtnRect (int W, int H, int button, const std::array<int, 3>& labelWidths) noexcept;
int menuBtnHitTest (int W, int H, int x, int y, const std::array<int, 3>& labelWidths) noexcept;

// The vowel pad: (p, d) in 0..1 to the page and back, both clamped.
juce::Point<float> padToScreen (int W, int H, float p, float d) noexcept;
juce::Point<float> screenToPad (int W, int H, float x, float y) noexcept;
bool inPad (int W, int H, int x, int y) noexcept;

// The motion path's handles in page units, and the angle handle's offset.
struct MotionHandles
{
    juce::Point<float> width, height, angle;
    float angleOffset = 0.0f;
};
MotionHandles motionHandles (int W, int H, int shape, float widthParam, float heightParam, float theta,
                             float P, float D) noexcept;
// The handle a press at `at` takes (28 angle, 27 height, 26 width), 0 for none.
int pickHandle (const MotionHandles& handles, int shape, juce::Point<float> at) noexcept;

// The key picker drawn in `area`: the pitch class of the key under a point,
// or -1; the scale row under it, or -1.
int pickerKeyAt (juce::Rectangle<float> area, juce::Point<int> p) noexcept;
int pickerScaleRowAt (juce::Rectangle<float> area, juce::Point<int> p) noexcept;

// The scale-notes keyboard: the pitch class under a point, or -1.
int keyboardKeyAt (int W, int H, int x, int y) noexcept;

// A knob drag: 160 units upwards cover the whole range.
float knobDragValue (float startValue, int startY, int y) noexcept;

// A wheel step through a list of `count` choices: up (d = +1) goes to the
// previous one, wrapping at both ends.
int wheelStep (int current, int d, int count) noexcept;

// Whether cube j (0..7 lit by pitch class, 8..10 dark) shows at THICKEN `density` (0..1).
bool cubeVisible (int j, float density) noexcept;

// The texture list's left edge for the item's centre.
int textureListX (float itemCentreX, int W) noexcept;

// The detection display's texts.
enum class DetectState { Idle = 0, Listening = 1, Heard = 2, NoClearKey = 3 };
juce::String detectMainText (DetectState state, float inputLevel, float elapsed, float t, int key, int scale);
juce::String detectSubText (DetectState state, float confidence, int key, int scale);
}
