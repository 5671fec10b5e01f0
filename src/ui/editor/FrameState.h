#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace lm
{
// The engines in their fixed numbering (DELAY, DIFFUSION, TEXTURE, HARMONIC, MOOD).
constexpr int kNumFrameEngines = 5;

// Each engine's name as the editor shows it, and its bypass parameter.
inline constexpr const char* kEngineNames[kNumFrameEngines] = { "DELAY", "DIFFUSION", "TEXTURE", "HARMONIC", "MOOD" };
inline constexpr const char* kEngineBypassIds[kNumFrameEngines] = { "bypassDelay", "bypassDiffusion", "bypassTexture",
                                                                    "bypassHarmonic", "bypassMood" };

// The state of the editor's main view that its parts share: the interface
// scale and focus, the home screen's cards, the navigation into the pages,
// the tick's logo values and the cached home picture. Plain data owned by the
// editor; the painters read it and the input and tick logic writes it, so each
// can be driven from a test without a window. Coordinates are base units of
// the 900 x 750 editor.
struct FrameState
{
    // --- scale and focus --------------------------------------------------
    float editorScale = 1.0f;
    int resizeCorner = 0;                 // 0 none, 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right
    float resizeStartScale = 0.0f;
    juce::Point<int> resizeStartScreenPos;
    float pendingScale = 1.0f;
    bool pendingScaleFlag = false;
    bool windowInactive = false;
    double inactiveSince = 0.0;           // seconds
    bool windowFocused = true;
    bool refocusClickPending = false;
    bool initialFocusTaken = false;
    double animPhase = 0.0;               // +0.05 per focused tick, never wrapped

    // --- home screen ------------------------------------------------------
    std::array<int, kNumFrameEngines> cardOrder { 0, 1, 2, 3, 4 };
    std::array<juce::Rectangle<int>, kNumFrameEngines> cardSlotRects {};
    std::array<float, kNumFrameEngines> cardSlotOffsetX {};
    int hoveredCardSlot = -1;
    std::array<float, kNumFrameEngines> cardHover {};
    std::array<float, kNumFrameEngines> cardRecede {};
    std::array<float, kNumFrameEngines> cardHoverShift {};
    int dragSlot = -1;
    int dropTargetSlot = -1;
    juce::Point<float> pressPos, dragPos;
    bool dragActive = false;
    int dropSettleSlot = -1;
    juce::Point<float> dropPos;
    float dropSettle = 0.0f;
    int soloEngine = -1;
    juce::Rectangle<int> logoRect;
    bool logoHover = false;
    int homeCacheSkipEngine = -1;

    // --- engine page navigation ---------------------------------------------
    int zoomedEngine = -1;
    int flipTargetEngine = -1;
    bool flipInProgress = false;
    bool flipOpening = true;
    bool pageOpen = false;
    bool flipClosing = false;
    float flipProgress = 0.0f;
    juce::Rectangle<float> flipFromRect, flipToRect;
    float pageReveal = 0.0f;
    float pageFlash = 0.0f;
    float veilAlpha = 0.0f;
    bool veilShownForOpen = false;
    bool switchActive = false;
    int queuedSwitchSteps = 0;
    int switchDirection = 0;
    float switchProgress = 0.0f;
    juce::Rectangle<int> switchSnapRect;
    juce::Image switchOutImage, switchInImage;
    std::array<juce::Rectangle<int>, 2> arrowRects {};
    int hoverArrow = -1;
    std::array<juce::Rectangle<int>, kNumFrameEngines> miniRects {};
    int hoverMini = -1;
    float cardTilt = 1.0f;                // changed only around the flip's card
    bool cardBackFace = false;
    // The standing page covers the card under it but for its corners' fringe,
    // and does not ask for that fringe each tick: the card lies there without
    // its moving artwork (which would change under pixels no one repaints).
    bool cardUnderStillPage = false;
    bool cardArtHidden = false;           // set only around the drawing of that card

    // --- the tick's logo and bookkeeping values -----------------------------
    int homeStateKey = -1;
    int engineOnMask = -1;
    bool pluginWasActive = true;
    float logoHoverGlow = 0.0f;
    float powerOnFlash = 0.0f;
    float powerOnGlow = 1.0f;
    float powerOnAmount = 1.0f;
    juce::Colour lastPaintedTint { 0x00000000 };
    int shownChopPattern = 0;

    // --- cached home picture --------------------------------------------------
    juce::Image homeCacheImage;
    juce::Image homeCachePrevious;
    bool homeCacheValid = false;
    float homeCacheFade = 1.0f;
    bool renderingHomeCache = false;

    // The page rectangle every page opens into.
    static juce::Rectangle<float> pageRect() noexcept { return { 140.0f, 65.0f, 620.0f, 620.0f }; }
};

// What the main view reads of the processor's switches, gathered by the
// editor from the parameters once per paint or tick.
struct EngineSwitches
{
    std::array<bool, kNumFrameEngines> bypassed {};   // the engine's bypass parameter is above 0.5
    bool pluginBypassed = false;                      // the whole plug-in, as the audio saw it last
};

// The main view's decorative randomness (stars, glow blobs, card-art seeds):
// uniform integers from one source that tests replace with a fixed sequence.
class FrameRandom
{
public:
    FrameRandom();
    explicit FrameRandom (std::function<std::uint32_t()> source) : next (std::move (source)) {}

    // Makes every source made from now on replay one fixed sequence (for
    // repeatable pictures); 0 goes back to real randomness.
    static void useFixedSeed (std::uint32_t seed);

    // A uniform integer in 0 .. maxExclusive - 1 (0 when maxExclusive <= 0).
    int nextInt (int maxExclusive);
    // A uniform float in 0 .. 1.
    float nextFloat();

private:
    std::function<std::uint32_t()> next;
};
}
