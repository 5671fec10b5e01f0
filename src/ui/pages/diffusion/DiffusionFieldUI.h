#pragma once

#include <optional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/engine/DiffusionPresetBank.h"
#include "ui/look/Palette.h"
#include "ui/draw/ClipReplay.h"
#include "ui/pages/StandInPanel.h"
#include "ui/pages/diffusion/DiffusionContext.h"
#include "ui/pages/diffusion/DiffusionField.h"
#include "ui/pages/diffusion/DiffusionHelp.h"
#include "ui/pages/diffusion/DiffusionLayout.h"
#include "ui/pages/diffusion/DiffusionMenuLook.h"
#include "ui/pages/diffusion/DiffusionPaintInfinite.h"
#include "ui/pages/diffusion/DiffusionPaintFaders.h"
#include "ui/pages/diffusion/DiffusionPaintModes.h"
#include "ui/gestures/PageGestureLink.h"
#include "ui/pages/diffusion/DiffusionTick.h"
#include "ui/pages/diffusion/DiffusionView.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace lm
{
// The DIFFUSION page: six DIFF FADERS, the DIFF FIELD hologram, the INFINITE
// FIELD capture with its rows, the REVERB MODES and the GRIT section, all
// drawn and hit-tested by the page itself. It reaches the processor only
// through its context; its preset header shows the slot name from the user
// bank it owns. The preset drawer (the family's, over this bank) is laid over
// the page by the editor; the page keeps its bar and BARS buttons under it.
class DiffusionFieldUI : public StandInPanel, private juce::Timer
{
public:
    DiffusionFieldUI();
    ~DiffusionFieldUI() override;

    // The look of the page's pop-up menus and its save-dialog name field.
    using DiffMenuLAF = diffpage::DiffMenuLook;
    DiffMenuLAF diffMenuLaf;

    // Draws ahead, within `work` units, the field background the page's first
    // paint would otherwise make (see FieldHologram::prepareAhead), for the
    // mode the parameters hold; and the units still left for it.
    void prepareFirstPaint (int work);
    int firstPaintWorkLeft() const;
    // A quarter of the housing frame re-hued for the page's accent, ahead of
    // the first paint (which re-hues it whole if that is not done by then).
    void prepareFrameRim();
    // Band `band` of `bands` of the frame overlay's cached picture, ahead of
    // the first paint, for a page `width` x `height` whose paint will find
    // the transform of `g` (its origin at the page's corner) in force; once
    // the frame is re-hued (see prepareFrameRim).
    void prepareFrameLayers (juce::Graphics& g, int width, int height, int band, int bands);
    // The cached pictures of one of the page's panels (0 the REVERB MODES
    // buttons, 1 the DIFF FADERS, 2 the GRIT section and its gate meter, 3
    // the INFINITE FIELD panel), ahead of the first paint, for a page
    // `width` x `height` under the transform of `g` (as prepareFrameLayers):
    // the panel drawn as the paint draws it, onto a one-pixel picture, so
    // only what it keeps is made. A paint that finds them made for another
    // look makes them again.
    void prepareStillLayers (juce::Graphics& g, int width, int height, int panel);

    // Hands the page its context: binds the parameters, builds and loads the user bank, syncs once.
    void setContext (const DiffusionContext& context);
    const DiffusionContext& getContext() const noexcept { return ctx; }

    // The bound parameters in slot order: diffShape, diffSize, diffDecay,
    // diffDamp, diffMix, (none), (none), diffPreDelay, diffMode, diffHold,
    // diffRelease, diffDrive, diffSurge, diffSense, diffDark, diffFreeze,
    // diffFieldMix, diffRain, diffLofi. Null slots are tolerated everywhere.
    std::array<juce::RangedAudioParameter*, 19> paramSlots {};

    // State of the field drawing's random generator.
    std::uint64_t fieldRandomState = 20260731ull;

    // The page's gesture recorder: 18 lanes (6, 7 and 10 without a control).
    GestureRecorder gestures { GestureRecorderSetup::page (gesturetext::diffusion), diffusionLaneTable() };
    // Connects the recorder to the processor's slots and the `gestureDiffusion` text.
    void attachGestures (PageGestureLink link);

    // Copies the bound parameters into the page's display values.
    void syncFromParams();
    void diffGestureStartRecording();
    void diffGestureStopRecording();
    void diffGestureClearAll();
    void diffGestureSerialize();
    // Reads the page's lanes from the stored gesture text.
    void diffGestureDeserialize();
    // The processor's gesture slot of a lane, or -1.
    int diffGestureSlot (int lane) const;
    // Reads the user preset slots from disk.
    void loadUserBankFromDisk();

    // Closes the page's preset drawer and any open dialog of it at once.
    void closeDrawerFromOutside();
    bool drawerOpen = false;
    float drawerSlide = 0.0f;

    //==============================================================================
    // The preset header and the hooks of the drawer that another part hosts.
    DiffusionPresetBank* presetBank() noexcept { return bank.get(); }
    juce::String presetName() const;
    // Where the drawer's box lies when fully open (page units): 320 × 232
    // below the preset bar, kept 30 units inside the page's right edge.
    juce::Rectangle<int> presetDrawerArea() const;
    // The mode colour the page has eased to changed: the drawer and its dialog are drawn in it.
    std::function<void (juce::Colour)> onAccentChanged;
    juce::Colour accent() const { return accentColour(); }
    std::function<void()> onPresetDrawerToggle;   // the name was clicked (drawerOpen already flipped)
    std::function<void()> onPresetChanged;         // an arrow loaded another preset
    // Drawer and save dialog painting, hosted by the page over everything else.
    std::function<void (juce::Graphics&, juce::Rectangle<int>)> paintDrawer;
    // The drawer's pointer handling, asked only while the drawer shows; true
    // when it took the event.
    std::function<bool (const juce::MouseEvent&, bool doubleClick)> drawerMouseDown;
    std::function<bool (const juce::MouseEvent&, const juce::MouseWheelDetails&)> drawerWheel;
    // Presses the page keeps while the drawer lies over it: the BARS buttons
    // (even under the save dialog), and the preset bar's arrows and name
    // while no dialog shows.
    bool keepsPressUnderDrawer (juce::Point<int> p, bool dialogShows) const;
    // Steps to the previous (-1) or next (+1) preset.
    void cyclePreset (int direction);

    //==============================================================================
    // The page clock and tick (tests call timerCallback directly).
    void timerCallback() override;
    // Whether the editor window counts as focused for the tick (the editor's peer).
    std::function<bool()> isWindowFocused;

    // Actions behind the pointer handlers.
    void resetControlAt (juce::Point<float> p);
    void randomizePage (juce::Random& random);
    void resetPage();

    // Hover help for a pointer position.
    void updateHover (juce::Point<float> p);

    // The record the painters read, filled from the page's state.
    diffpage::DiffView makeView() const;

    // Parameters of a fader column for the shown mode.
    const ParamRef& columnParam (int column) const;
    const ParamRef& rowParam (int row) const;
    const ParamRef& gritParam (int knob) const;

    diffpage::DiffPageLayout computeLayout() const;

    //==============================================================================
    // State (public for the painters' tests and the drawer's host).
    float animTime = 0.0f;
    diffpage::LevelFollowers levels;
    diffpage::Drops loopDrops {};
    int lastDropCounter = 0;
    std::array<float, 2> gritMeters {};
    juce::Random random { 20260731 };
    diffpage::ModifiedState modified;
    bool focusGuard = false;
    int focusGuardTicks = 0;
    bool tickPhase = false;

    // Display copies.
    float shape = 0, size = 0, decay = 0, damp = 0, mix = 0, preDelay = 0, hold = 0, release = 0, drive = 0, surge = 0,
          sense = 0, dark = 0;
    float density = 0.54f, drift = 0.22f;
    int modeIndex = 2;

    // Hover and pointer state.
    juce::String hoverKey;
    float hoverClearCountdown = 0.0f;
    int hoveredRow = -1, hoveredAction = -1, hoveredMode = -1, gritHovered = -1, gritDragging = -1;
    juce::Point<float> lastMousePos { -1.0f, -1.0f };
    std::array<float, 2> actionPressTime {};
    std::array<float, 3> modePressTime { -10.0f, -10.0f, -10.0f };

    // What the last tick saw when it chose what to repaint: the still state's
    // key, and whether FREEZE, a pressed header button and the GESTURE lamp were moving.
    std::optional<juce::int64> tickStillKey;
    bool tickFreezeWasLive = true, tickPressWasLive = true, tickLampWasLive = true;
    std::array<float, 2> tickGritWas { 1.0f, 1.0f };   // the GRIT meters the last tick asked for (at first their widest)
    float tickSurgeGlowWas = 1.0f;                      // the SURGE orb's glow level the last tick asked for (at first its widest)
    std::array<juce::Rectangle<float>, 6> tickThumbWas {};   // each fader thumb's glow as the last tick asked for it

    // What the last paint stored for the pointer handlers.
    std::array<juce::Rectangle<int>, 4> gritKnobRects {};
    diffpage::PresetBarHits presetHits;
    diffpage::ScreenState screen;

    // Drag state.
    enum class Press { none, fader, row };
    Press pressKind = Press::none;
    int pressIndex = -1;
    juce::Point<float> dragAnchor;
    float dragStartValue = 0.0f;
    bool dragFine = false;
    float gritStartValue = 0.0f, gritStartY = 0.0f;
    ParamRef dragging;   // the parameter a fader or row drag holds in one host gesture

    // The GESTURE button's look, kept in step with the recorder.
    bool gestureRecording = false, gesturePlaying = false;
    float recordProgress = 0.0f;
    void showGestureState();
    static std::vector<GestureLaneBinding> diffusionLaneTable();
    PageGestureLink gestureLink;

    // Painting state.
    std::array<float, 3> accentRGB {};
    bool accentSet = false;
    diffpage::FieldHologram field;
    diffpage::RowMask rowMask;
    diffpage::FrameArt frameArt;
    diffpage::ModeLayers modeLayers;
    diffpage::FaderPanelLayers faderLayers;
    diffpage::StillLayer headerLayer;
    std::array<diffpage::CachedClip, 2> panelBoxClips;   // DIFF FIELD's and REVERB MODES' frames
    // Those frames as the last paint left them, laid again while what lies
    // under them, their part of the clip and their look stay.
    std::array<ClipReplay<std::uint64_t>, 2> panelBoxReplays;
    // While what lies under a frame keeps changing (a played fader's glow
    // beside it) the frame is drawn as it is for a while, without keeping it.
    std::array<int, 2> panelBoxMisses {}, panelBoxPlain {};
    diffpage::GritLayers gritLayers;
    diffpage::GateLayers gateLayers;
    float senseMeter = 0.0f;
    std::array<float, 2> gateLevels {};
    bool presetNameMatched = false;

    // Pointer handlers.
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    // The page's ground (kBg over the whole page, corner radius 6) is opaque up to its edges.
    bool opaqueToEdges() const noexcept override { return true; }

private:
    bool editorWindowInactive() const;
    bool windowFocusedForTick() const;
    juce::Colour accentColour() const;
    // The accent the next paint draws with (it eases one step first).
    juce::Colour accentForNextPaint() const;
    void dragFaderOrRow (const juce::MouseEvent& e);
    void updateTimer();
    // A panel box's frame (see panelBoxReplays).
    void drawPanelBoxKept (juce::Graphics& g, int index, juce::Rectangle<float> box, const char* title, const char* tag,
                           juce::Colour accent);

    DiffusionContext ctx;
    std::unique_ptr<DiffusionPresetBank> bank;
    ParamRef none;

    JUCE_DECLARE_NON_COPYABLE (DiffusionFieldUI)
};
}
