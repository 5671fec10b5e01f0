#pragma once

#include "ui/editor/FrameState.h"

// The arithmetic of the editor's main view, as plain functions over its state:
// corner scaling, the scale setting file, the card hit test, the card
// animations and the engine order. The editor's mouse handlers and tick call
// them; tests drive them without a window.
namespace lm::frame
{
// --- interface scale -------------------------------------------------------
constexpr float kMinDragScale = 0.6f, kMaxDragScale = 1.5f;
constexpr float kMinStoredScale = 0.5f, kMaxStoredScale = 2.0f;

// The corner whose 16-unit press zone holds `p`: 1 top-left, 2 top-right,
// 3 bottom-left, 4 bottom-right, 0 none.
int cornerAt (juce::Point<int> p) noexcept;

// The diagonal cursor shown over the 36-unit zones: 1 top-left/bottom-right,
// 2 top-right/bottom-left, 0 none.
int cornerCursorAt (juce::Point<int> p) noexcept;

// The scale a corner drag asks for: dragging outward enlarges; clamped to 0.6..1.5.
float dragScale (int corner, float startScale, juce::Point<int> startScreen, juce::Point<int> nowScreen) noexcept;

// A committed scale: rounded to hundredths, half away from zero.
float roundScale (float scale) noexcept;

// The scale kept in `file` (the first `uiScale` attribute of its root, whatever
// the root's tag), else `start`; clamped to 0.5..2.0. Text that is not a
// number reads as 0.
float readScaleSetting (const juce::File& file, float start);

// Writes `scale` into `file`, keeping the root's tag, other attributes and
// children when the file parses; best effort.
bool writeScaleSetting (const juce::File& file, float scale);

// --- cards -----------------------------------------------------------------
constexpr int kCardSize = 185;
constexpr int kCardY = 302;
inline int slotX (int slot) noexcept { return 47 + 155 * slot; }

// The card slot under `p`, or -1: the hovered slot first, then 0..4.
int pickCardSlot (const FrameState& frame, juce::Point<int> p) noexcept;

// The slot whose centre x is nearest `x` (a tie goes to the lower slot).
int nearestDropSlot (float x) noexcept;

// `order` with the card at `from` taken out and put in at `to`.
std::array<int, kNumFrameEngines> moveCard (std::array<int, kNumFrameEngines> order, int from, int to) noexcept;

// Every engine 0..4 exactly once.
bool isEngineOrder (const std::array<int, kNumFrameEngines>& order) noexcept;

// The soloed engine runs and every other engine is bypassed.
bool soloPatternHolds (int soloEngine, const std::array<bool, kNumFrameEngines>& bypassed) noexcept;

// One tick of the card hover, recede and shift easing, the slot offsets while
// a card is dragged and the drop settle. Returns true when anything moved.
bool stepCardAnimations (FrameState& frame) noexcept;

// --- tick values -----------------------------------------------------------------
// How far the open page is revealed over the home screen.
float pageRevealFor (const FrameState& frame) noexcept;

// The summary of the card states the home cache was built for.
int homeStateKeyFor (int soloEngine, const std::array<bool, kNumFrameEngines>& bypassed) noexcept;

// One tick of the logo animation. Returns 0 when settled (nothing to repaint),
// 1 when only the area around the logo changes, 2 when the whole editor must
// be repainted (the power level moves and the cards dim with it).
int stepLogo (FrameState& frame, bool pluginBypassed, const std::array<bool, kNumFrameEngines>& bypassed) noexcept;

// The area repainted around the logo, clipped to the editor.
juce::Rectangle<int> logoRepaintArea (const FrameState& frame, juce::Rectangle<int> editorBounds) noexcept;

// The part of an engine page's bounds (in its parent's coordinates) it covers
// with opaque pixels: all but a thin rim and its rounded corners.
// `nearCorners`: the page's ground is opaque right up to its corner arcs (a
// rounded rectangle with nothing see-through inside it), so more of the corner
// squares is covered. `edgeRim` (when not negative): the ground fills the
// page's whole rectangle with corners of radius 6 at most, so all but a rim
// that wide and the corner squares is covered (the page's outermost pixels
// can be partly see-through: the editor keeps a rim of 2).
juce::RectangleList<int> pageOpaqueInterior (juce::Rectangle<int> pageBounds, bool nearCorners = false,
                                             int edgeRim = -1) noexcept;

// The rim left of such a page's interior (`edgeRim` wide, beside it), which its
// ground covers too. The editor leaves it out only where the page lies on
// whole pixels: elsewhere the clip's rectangles would be cut differently along
// the page's top and bottom rims, and the renderer blends the first pixel of a
// run a little differently.
juce::Rectangle<int> pageLeftRim (juce::Rectangle<int> pageBounds, int edgeRim) noexcept;

// --- work shared over a flip's frames ---------------------------------------
// The part of `left` units of work that frame `frame` takes when what is left
// is shared over the frames [frame, last] in proportion to `weights` (one a
// frame, indexed by frame; a light frame weighs more): rounded up, all that is
// left on the last frame that weighs anything, none outside [0, last] or on a
// frame weighing 0 (those still to come take it).
int weightedShare (int left, const int* weights, int frame, int last) noexcept;

// The pattern number shown for a CHOP seed: 1..16.
inline int chopPatternNumber (int seed) noexcept { return (seed & 15) + 1; }
}
