#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace lm
{
struct TexturePublished;

// How a value box shows and reads its value: percent of the 0..100 range, or
// the PITCH drop in semitones (0..7).
enum TexValueKind : int
{
    texKindPercent = 0,
    texKindSemitones = 1
};

// One rail slot of the last painted frame: where it takes clicks, drags,
// wheel steps and its tip, and the parameter it drives (null: no control).
struct TextureRail
{
    juce::Rectangle<int> hitArea;
    const char* paramId = nullptr;
};

// The typed-entry box of the rail with the same slot (an empty box: none).
struct TexValueBox
{
    juce::Rectangle<int> box;
    const char* paramId = nullptr;
    int kind = texKindPercent;
};

// The three draggable parts of the transport drawing.
enum TransportElement : int
{
    transportNone = -1,
    transportLeftReel = 0,    // flanger rate
    transportRightReel = 1,   // bloom drift
    transportHeads = 2        // flanger manual
};

// Everything the face writes while it paints and the pointer handling reads:
// the geometry of the frame on screen.
struct TextureHitRecords
{
    static constexpr int numSlots = 13;
    std::array<TextureRail, numSlots> rails {};
    std::array<TexValueBox, numSlots> valueBoxes {};
    juce::Rectangle<int> randomArea, resetArea, gestureArea;
    juce::Rectangle<int> presetPrevArea, presetNextArea, presetNameArea;
};

namespace tex
{
    // The twelve TEXTURE parameters in the order the face reads them.
    enum Value : int
    {
        swell, warp, darkness, crunch, pitch, manual, rate, depth, res, mix, amount, drift,
        numValues
    };
    extern const std::array<const char*, numValues> kParamIds;
    // The index of a parameter identifier in kParamIds, or -1.
    int valueIndexOf (const char* id) noexcept;

    // The rail slot of each value (slot 9 has no control).
    extern const std::array<int, numValues> kRailSlotOf;

    // RANDOM sets these seven, in this order; RESET all twelve in kResetOrder.
    extern const std::array<const char*, 7> kRandomisedIds;
    extern const std::array<const char*, numValues> kResetOrder;

    // --- fixed geometry (page units of the 620 × 620 square) -------------------
    inline const juce::Rectangle<int> kPresetNameArea { 22, 44, 284, 28 };
    inline const juce::Rectangle<int> kPresetPrevArea { 84, 44, 24, 28 };
    inline const juce::Rectangle<int> kPresetNextArea { 280, 44, 24, 28 };
    inline const juce::Rectangle<int> kRandomArea { 306, 44, 100, 28 };
    inline const juce::Rectangle<int> kResetArea { 406, 44, 94, 28 };
    inline const juce::Rectangle<int> kGestureArea { 500, 44, 98, 28 };
    inline const juce::Rectangle<int> kMixRail { 352, 101, 238, 25 };
    inline const juce::Rectangle<int> kMixBox { 528, 86, 62, 16 };
    constexpr int kMixSlot = 8;
    constexpr int kPitchSlot = 4;

    // A stage tile's rail and box at its top-left corner; a rail row's at its place.
    juce::Rectangle<int> tileRail (int x, int y) noexcept;
    juce::Rectangle<int> tileBox (int x, int y) noexcept;
    juce::Rectangle<int> rowRail (int x, int y, int w) noexcept;
    juce::Rectangle<int> rowBox (int x, int y, int w) noexcept;

    // --- hit tests ------------------------------------------------------------
    // MIX reacts 8 units beyond its hit area on both sides.
    juce::Rectangle<int> widenedMix (juce::Rectangle<int> area) noexcept;
    // The first rail slot (index order) with an id whose area holds p; -1 none.
    int hitRail (const TextureHitRecords& records, juce::Point<int> p) noexcept;
    // The first value box with an id that holds p; -1 none.
    int hitValueBox (const TextureHitRecords& records, juce::Point<int> p) noexcept;
    // The transport element under p (reels strictly inside radius 60), else -1.
    int hitTransport (juce::Point<int> p) noexcept;
    // The parameter a transport element drives.
    const char* transportParamId (int element) noexcept;

    // --- value laws -------------------------------------------------------------
    // A rail's value (0..100) for the pointer x: its position across the area.
    float railAbsoluteValue (juce::Rectangle<int> area, int x) noexcept;
    // A fine (Shift) drag: a quarter of the coarse speed from the drag origin.
    float railFineValue (float startValue, int dx, int width) noexcept;
    // A transport drag: 1.4 units of upward travel per unit (5.6 with Shift).
    float transportDragValue (float startValue, float startY, float y, bool fine) noexcept;
    // The signed step of one wheel event (0 for no vertical movement).
    float wheelStep (float deltaY, bool fine, float interval, bool reversed) noexcept;

    // --- texts --------------------------------------------------------------------
    int roundHalfAway (float v) noexcept;
    juce::String pctText (float v);          // "42" for 41.5
    float rateHz (float rateValue) noexcept; // 0.1 · 80^(v / 100)
    juce::String rateText (float rateValue); // "0.10HZ", "1.0HZ", "8.0HZ"
    int pitchSteps (float pitchValue) noexcept;
    juce::String pitchText (float pitchValue);   // "0 ST", "-3 ST"
    // The peak of every 4th sample of both scope channels (0 without a scope).
    float scopePeak (const TexturePublished* published) noexcept;
    juce::String outText (float peak);           // "-INF" or dB with one decimal
    // The longest prefix that fits with "..." when the name is wider than wMax.
    juce::String fitName (const juce::String& name, const juce::Font& font, float wMax);

    // --- typed entry ------------------------------------------------------------------
    // A strict decimal: optional sign, digits with an optional fraction, an
    // optional exponent, nothing else; finite. "nan", "inf" and overflow are none.
    std::optional<double> parseDecimal (const juce::String& text);
    // The value (0..100) typed text stands for in a box of this kind, clamped;
    // nothing when the text holds no number (the parameter then keeps its value).
    std::optional<float> readTypedValue (const juce::String& text, int kind);
    // What a box's editor opens with for a value (0..100).
    juce::String entryText (float value, int kind);
    // The editor's bounds and font size over a value box of a slot.
    struct EntryPlacement
    {
        juce::Rectangle<int> bounds;
        float fontSize = 11.0f;
    };
    EntryPlacement entryPlacement (int slot, juce::Rectangle<int> box) noexcept;

    // --- help -------------------------------------------------------------------------
    struct Tip
    {
        const char* title = "";
        const char* body = "";
    };
    extern const std::array<Tip, TextureHitRecords::numSlots> kSliderTips;
    extern const std::array<Tip, 3> kTrioTips;
    // The tip for a pointer position (drawer list first when the drawer is open).
    Tip tipAt (const TextureHitRecords& records, juce::Point<int> p, bool drawerOpen,
               juce::Rectangle<int> drawerArea) noexcept;
    // The transport element the pointer hovers (none while the drawer is open).
    int hoverTransportAt (juce::Point<int> p, bool drawerOpen) noexcept;
}
}
