#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The DELAY page's geometry and its pure rules: the design frame, the pointer
// zones, the chain tiles, the help texts and the value texts. Everything here
// is in design units of the 670-unit frame unless a name says pixels.
namespace lm::delaypage
{
constexpr float kDesignWidth = 670.0f;
constexpr float kShiftUnits = 32.0f;   // the paint shows design row 32 at the page's top edge

// Pixels per design unit for a page of this width.
inline float scaleFor (int pageWidth) noexcept { return (float) pageWidth / kDesignWidth; }

// A pointer at page pixel (x, y) in design units of the frame (y' / s).
struct UnitPoint
{
    float x = 0.0f, y = 0.0f;
};
inline UnitPoint toUnits (float x, float y, float s) noexcept
{
    const float k = s > 0.0f ? s : 1.0f;
    return { x / k, (y + kShiftUnits * k) / k };
}

// An open zone: a < x < b and c < y < d.
inline bool inZone (UnitPoint p, float x0, float x1, float y0, float y1) noexcept
{
    return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1;
}

// What a drag moves.
enum DragTarget : int
{
    dragNone = 0, dragTime = 1, dragFeedback = 2, dragMix = 3, dragSaturation = 4, dragDucking = 5,
    dragRange = 10, dragRate = 11, dragSnap = 12, dragTile = 19, dragBendMix = 21
};

// The page's controls as the pointer finds them.
enum class Control
{
    none, mix, delayTime, divisionMenu, feedback, sync, pingPong, modeTab, saturation, ducking, tile,
    bendToggle, range, rate, snap, pilot, bendMix, presetPrev, presetName, presetNext, random, reset, gesture
};

struct Hit
{
    Control control = Control::none;
    int index = 0;   // the tab, tile, timing button or action button
};

// The control a press at `p` acts on, in the order presses are tried;
// `syncOn` turns the middle of DELAY TIME into the division menu's button.
Hit pressHit (UnitPoint p, bool syncOn) noexcept;

// The control a double click or wheel turn at `p` acts on (DELAY TIME and
// FEEDBACK reach down to 188, PITCH BEND MIX spans 614 to 640).
Hit adjustHit (UnitPoint p) noexcept;

// --- chain tiles -------------------------------------------------------------
constexpr int kNumTiles = 4;
constexpr float kTileWidth = (0.92f * 380.0f - 3.0f * 6.0f) / 4.0f;   // 82.9
constexpr float kTileHeight = 170.0f;
constexpr float kTilePitch = kTileWidth + 6.0f;                         // 88.9
constexpr float kTileTop = 176.0f;
inline float tileLeft (int slot) noexcept { return 16.0f + 0.04f * 380.0f + (float) slot * kTilePitch; }
inline juce::Point<float> tileCentre (int slot) noexcept
{
    return { tileLeft (slot) + kTileWidth * 0.5f, kTileTop + kTileHeight * 0.5f };
}

// The slot whose centre is nearest to `p` (ties: the lower slot).
int nearestTileSlot (juce::Point<float> p) noexcept;

// The order after moving the kind in slot `from` to slot `to` among the first
// four entries (the other three keep their order; entries 4 and 5 stay).
std::array<int, 6> moveTile (const std::array<int, 6>& order, int from, int to) noexcept;

// The position a dragged tile may take (centre of the tile under the pointer).
juce::Point<float> clampTileDrag (juce::Point<float> p) noexcept;

// Stage names, short labels and colours by kind (clamped to 0..5).
const char* stageName (int kind) noexcept;
const char* stageShortLabel (int kind) noexcept;
juce::uint32 stageColour (int kind) noexcept;

// "IN  >  SAT  >  ...  >  OUT" for the first four entries of `order`.
juce::String chainCaption (const std::array<int, 6>& order);

// --- texts -------------------------------------------------------------------
extern const std::array<const char*, 14> kNoteDivisionNames;   // by noteDivision index
extern const std::array<const char*, 4> kModeNames;
extern const std::array<juce::uint32, 4> kModeColours;

// One item of the division menu: its id is the noteDivision index + 1.
struct DivisionItem
{
    const char* section;   // non-null on the first item of a section
    int id;
    const char* shortName;
    const char* longName;
};
extern const std::array<DivisionItem, 14> kDivisionMenu;

// The noteDivision index a menu result picks, or -1 when it picks none.
inline int divisionIndexForMenuResult (int result) noexcept { return result >= 1 && result <= 14 ? result - 1 : -1; }

// The wheel's next division: up gives a longer one (lower index).
int wheelDivision (int index, float delta) noexcept;

// RANGE's three steps: 4TH (0), 5TH (0.5) and OCT (1).
float quantiseRange (float v) noexcept;
const char* rangeName (float rangeDisp) noexcept;
int timingIndex (float pilot) noexcept;     // SYNC 0, LOOSE 1, FREE 2
int pitchBendStateFor (float driftModeNorm) noexcept;

// The DELAY TIME readout: the division's name with sync on, else whole milliseconds.
juce::String delayValueText (bool syncOn, int divIndex, float ms);
// The bend screen's readout: "+12ms", "0ms" (no sign below zero when it truncates to 0).
juce::String bendReadout (float bendNow);
// The lit segments of a 20-segment bar at value m.
inline int litSegments (float m) noexcept { return (int) (20.0f * m + 0.5f); }
// FEEDBACK turns to LOOP from 99.5 %.
inline bool feedbackLoops (float feedbackPercent) noexcept { return feedbackPercent >= 99.5f; }

// The MODE SELECT window's cross-fade after `elapsedMs` of a switch: the old
// emblem fades out in the first 140 ms, the new one in during the last 140.
struct EmblemFade
{
    float out = 0.0f, in = 1.0f;
};
inline EmblemFade emblemCrossFade (double elapsedMs) noexcept
{
    const float f = juce::jlimit (0.0f, 1.0f, (float) (elapsedMs / 280.0));
    if (f >= 1.0f)
        return { 0.0f, 1.0f };
    return { juce::jlimit (0.0f, 1.0f, 1.0f - 2.0f * f), juce::jlimit (0.0f, 1.0f, 2.0f * f - 1.0f) };
}

// --- help texts --------------------------------------------------------------
constexpr const char* kIdleHelp = "LARK MOOR // Hover any control for details.";

// The help text of the zone under `p`.
const char* helpTextAt (UnitPoint p) noexcept;

// A help text as (title, body) for the tip bar.
struct HelpSplit
{
    juce::String title, body;
};
HelpSplit splitHelp (const juce::String& text);

// --- the feedback EQ's press zones ------------------------------------------------
struct EqZones
{
    static bool reset (UnitPoint p) noexcept { return inZone (p, 344, 362, 448, 466); }
    static bool badge (UnitPoint p) noexcept { return inZone (p, 46, 102, 602, 626); }
    // The chip a press picks (-1 none): FREQ, GAIN, Q.
    static int chip (UnitPoint p) noexcept;
    // The chip a wheel turn picks (-1 none).
    static int wheelChip (UnitPoint p) noexcept;
    // The type button under a press (-1 none).
    static int typeButton (UnitPoint p) noexcept;
};
}
