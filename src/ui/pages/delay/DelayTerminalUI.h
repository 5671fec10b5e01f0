#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/look/Palette.h"
#include "ui/look/ZidaPopupLookAndFeel.h"
#include "ui/pages/StandInPanel.h"
#include "ui/pages/delay/DelayEq.h"
#include "ui/pages/delay/DelayLayout.h"
#include "ui/pages/delay/DelayPageContext.h"
#include "ui/pages/delay/DelayPaint.h"

#include <array>
#include <functional>

namespace lm
{
// What the editor's tick tells the DELAY page about its recorded gestures;
// the page's paint reads it.
struct DelayGestureView
{
    bool gestureRecording = false;
    float gestureRecordProgress = 0.0f;                 // 0..1
    bool gestureHasData = false;
    bool gesturePlaying = false;
    std::array<bool, 8> gestureLaneHasData {};          // lanes 0..7
    bool gestureLaneGroupHasData = false;               // any of lanes 27..30
};

// The DELAY engine's page: one owner-drawn component in a 670-unit design
// frame (scale = width / 670, the frame shown shifted up by 32 units). It
// reads and writes through its context only; every press writes one host
// gesture and every drag one gesture from press to release.
class DelayTerminalUI : public StandInPanel, public DelayGestureView, private juce::Timer
{
public:
    DelayTerminalUI();
    ~DelayTerminalUI() override;

    // Binds the page: parameters, the engine's published values and the
    // shared tables. Reads the chain order, the stage flags and the locks.
    void setContext (DelayPageContext newContext);
    const DelayPageContext& getContext() const noexcept { return context; }

    // Closes the page's preset drawer and any open dialog of it at once.
    void closeDrawerFromOutside()
    {
        drawerOpen = false;
        drawerSlide = 0.0f;
    }

    static constexpr const char* idleHintText = "LARK MOOR DELAY ENGINE // Hover over any control for info.";

    // The page's parameters in lookup order (null when absent): delayTime,
    // feedback, mix, saturation, ducking, delayMode, syncMode, noteDivision,
    // pingPong, driftMode, driftRange, driftRate, driftGravity, driftPilot, driftStep1.
    std::array<juce::RangedAudioParameter*, 15> parameters {};
    const std::atomic<float>* duckGain = nullptr;       // read by the DUCKING display
    const std::atomic<float>* bendDisplay = nullptr;    // read by the PITCH BEND display

    ZidaPopupLookAndFeel popupLookAndFeel;
    juce::String hintText { idleHintText };

    // The six stages in their processing order (the first four have tiles),
    // and whether the tiles stand at their places yet (cleared: place them at
    // once instead of sliding).
    std::array<int, 6> chainOrder = kDefaultDelayChainOrder;
    bool chainLayoutDone = false;
    std::array<bool, 6> stageDisabled {}, stageLock {}, soloSavedDisabled {};
    int soloKind = -1;

    // The preset drawer's state as far as the page and closing it from outside touch it.
    bool drawerOpen = false;
    float drawerSlide = 0.0f;

    // Actions the page cannot perform by itself.
    std::function<void()> onDelayRandom, onDelayReset, onDelayGestureStop, onDelayGestureOverdub, onDelayGestureClear;
    std::function<void (bool)> onDelayGesturePlayToggle;
    std::function<void()> delayPresetPrev, delayPresetNext;
    std::function<juce::StringArray()> delayPresetFactoryNames, delayPresetUserNames;
    std::function<int()> delayPresetCurrentIndex;
    std::function<void (int)> delayPresetLoadFactory;
    std::function<juce::String()> delayPresetCurrentName, delayPresetCategoryLabel;
    std::function<void (const juce::String&)> delayPresetSaveUser, delayPresetLoadUser, delayPresetDeleteUser;
    std::function<bool (const juce::String&)> delayPresetUserExists;
    std::function<void (const juce::String&, const juce::String&)> delayPresetRenameUser;
    // The preset drawer opened (a press on the preset name) or closed (a
    // press elsewhere on the page); the drawer's owner shows or hides it.
    std::function<void (bool open)> onPresetDrawerChanged;

    // Where the preset drawer goes: the preset box (24, 52, 364, 108) in page pixels.
    juce::Rectangle<int> presetDrawerArea() const noexcept;

    // --- state the tests and the paint read ---------------------------------------
    int pitchBendState = 0;
    float rangeDisp = 0.5f, rateDisp = 0.25f, snapDisp = 0.4f, pilotDisp = 0.5f, mixDisp = 1.0f;
    float animPhase = 0.0f, chainSweep = 0.0f;
    std::array<float, 3> buttonFlash {};
    std::array<float, 6> tilePosX {}, tilePosY {};   // design units, by kind
    int tileDragSlot = -1;
    juce::Point<float> tileDragPos;                  // design units
    int dragTarget = delaypage::dragNone;
    float dragStartX = 0.0f, dragStartY = 0.0f, dragStartValue = 0.0f;   // pixels of the design frame
    bool dragShift = false;
    bool divisionMenuOpen = false;
    bool refocusSwallow = false;
    int refocusTicks = 0;
    int hoverTab = -1;
    std::array<float, 120> duckHistory {};
    int duckHistoryCount = 0;
    std::array<float, 80> bendHistory {};
    int bendHistoryCount = 0;

    // The last order the page saw in the shared table (a drop made while
    // another writer changed it is dropped in favour of theirs).
    std::array<int, 6> chainOrderSeen = kDefaultDelayChainOrder;

    // The feedback EQ's editor state.
    delayeq::Bands eqBands = delayeq::defaultBands();
    bool eqSynced = false;
    int eqSeenSerial = -1;
    int eqSelected = 0, eqDragNode = -1, eqHoverNode = -1, eqChipDrag = -1;
    float eqChipStartValue = 0.0f, eqChipStartY = 0.0f;
    bool eqResetHover = false;
    std::array<float, kNumEqBands> eqNodeFreqs {};

    // The last help text sent (title, body), for the tests.
    delaypage::HelpSplit lastHelp;

    // The paint's memory (trails, fades, caches), kept between paints.
    DelayPaintMemory paintMemory;

    // When the moving areas of a tick cover more than half the page the tick
    // asks for the whole page, which paints faster than the many pieces
    // (tests turn this off to check the areas themselves).
    bool wholeWhenMostMoves = true;

    // The page's timer step, callable from tests.
    void timerCallback() override;

    // Runs the EQ's hand-over with the processor (pull on change, node
    // frequencies); the paint calls it first and pushes at its end.
    void eqSyncIn();
    void eqPushToProcessor();

    // The division menu's result handler (0: dismissed).
    void divisionMenuCallback (int result);

    // The tile action of a press on tile k.
    void chainTileAction (int k, bool rightButton, bool ctrl);

    // Fills the view the painters draw from (the EQ's spectrum only when asked).
    void fillView (DelayView& view, bool withSpectrum = true) const;
    // Makes ahead, for the bounds the page has now (a flip sets them before
    // the page shows) and pixel scale `ps`, part of what its first paint
    // would build (see delaypaint::prepareFirstPaint).
    void prepareFirstPaint (float ps, int step);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    float scale() const noexcept { return delaypage::scaleFor (getWidth()); }
    bool windowInactive() const;
    void syncChainFromTables();
    void writeStageFlags();
    void openDivisionMenu();
    void setDrift (const ParamRef& ref, float& display, float v);
    void setDriftRange (float v);
    void pressAction (int button, bool rightButton);
    bool eqMouseDown (const juce::MouseEvent& e, delaypage::UnitPoint u, float x, float y);
    bool eqWheel (delaypage::UnitPoint u, float x, float y, float dy);
    void eqStepQ (delayeq::EqBand& band, float dy);
    void sendHelp (const char* text);
    const ParamRef* refForDrag (int target) const noexcept;

    void setDrawerOpen (bool open);
    // Asks to repaint what the tick moved: the moving parts, or the whole
    // page when anything else the paint reads changed.
    void repaintMoved();

    DelayPageContext context;
    const ParamRef* dragRef = nullptr;   // the parameter whose host gesture a drag holds until release
    mutable std::array<float, delayeq::kRingSize> spectrumRing {};
    mutable std::array<float, delayeq::kDisplayPoints> spectrumTarget {};

    // The view of the last tick and its still key (none yet: repaint whole).
    DelayView tickView;
    std::uint64_t tickKey = 0;
    float tickPixelScale = 0.0f;
    bool tickSeen = false;
};
}
