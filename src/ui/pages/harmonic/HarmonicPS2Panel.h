#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/draw/EngineHousing.h"
#include "ui/gestures/PageGestureLink.h"
#include "ui/look/CachedLayer.h"
#include "ui/look/Palette.h"
#include "ui/look/ZidaPopupLookAndFeel.h"
#include "ui/pages/StandInPanel.h"
#include "ui/pages/harmonic/HarmonicContext.h"
#include "ui/pages/harmonic/HarmonicLayout.h"
#include "ui/pages/harmonic/HarmonicPageTables.h"
#include "ui/pages/harmonic/HarmonicStretch.h"
#include "ui/pages/harmonic/HarmonicStrokeCache.h"
#include "ui/pages/harmonic/HarmonicTextCache.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace lm
{
// The unit path of a motion shape (centred on 0, half extent 1) and its glyph
// drawn in the context's current colour.
juce::Path lmMotionPath (int shape);
void lmDrawMotionGlyph (juce::Graphics& g, int shape, float cx, float cy, float sx, float sy);

// One cube and one orb of the resonator view.
struct HarmResonatorCube
{
    float orbitA = 0, orbitB = 0, depth = 0, size = 0, tiltA = 0, tiltB = 0, spinA = 0, spinB = 0;
    float orbitAngle = 0, orbitSpeed = 0, brightness = 0;
    int pitchClass = -1;
    bool dark = false;
    float level = 0;
};
struct HarmOrb
{
    float homeX = 0, homeY = 0, depth = 0;
    juce::uint32 colour = 0;
    float size = 0, phase = 0, speed = 0;
    int pitchClass = -1;
};

// The HARMONIC engine page: one self-drawn component holding the slider
// column, the resonator view, the KEY box with its picker and DETECT, the
// first-run key card, the texture picker, RANDOM / RESET / GESTURE, the vowel
// pad with its motion row, the scale-notes keyboard and the preset header.
// It reaches the processor only through its context. Message thread only.
class HarmonicPS2Panel : public StandInPanel, private juce::Timer
{
public:
    HarmonicPS2Panel();
    ~HarmonicPS2Panel() override;

    void setContext (const HarmonicContext& context);
    // Re-seeds the random generator and the resonator scene (repeatable pictures).
    void reseed (juce::int64 seed);
    const HarmonicContext& getContext() const noexcept { return ctx; }
    const HarmonicPublishedView& pub() const noexcept;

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
    // Makes ahead, for the bounds the page has now (a flip sets them before
    // the page shows) and pixel scale `scale`, what its first paint would
    // make (drawn into a one-pixel picture at that scale): step 0 the
    // pictures the housing is drawn from (step 6 those of all but its
    // frame, step 0 after it the frame's alone), step 1 the housing's glow and
    // still pictures, step 2 the glow picture alone, steps 3, 4 and 5 the
    // still picture a third of its rows at a time, in turn; steps 7 and 8
    // the resonator view's still layers (the box, then the scan lines). That
    // paint then finds them made, its pixels the same.
    void prepareFirstPaint (float scale, int step);

    // The page's paint in kPaintSteps steps, in order (paint runs them all):
    // the backdrop, the resonator view, the title with the slider column, the
    // preset header and the motion row, the pad, the keyboard with the
    // buttons, then the housing and what lies over it. paintAhead runs one
    // step as paint would run it, on a Graphics of the page's own (no cover
    // over the page), so that a picture of the page can be painted a step
    // at a time, its pixels those of one paint.
    static constexpr int kPaintSteps = 6;
    void paintAhead (juce::Graphics& g, int step);

    // One 33 ms step (public so tests can drive the page without a message loop).
    void timerCallback() override;

    // ---- editor-facing members ----------------------------------------------
    ZidaPopupLookAndFeel popupLookAndFeel;
    float harmAnimPhase = 0.0f;   // the editor's animation phase, copied on every focused tick

    // Preset list: the user names, whether they were read, the current entry.
    juce::StringArray harmUserPresets;
    bool harmUserNamesLoaded = false;
    int harmPresetIndex = 0;
    juce::String harmPresetNameAt (int i) const;
    int harmPresetTotalCount() const { return 20 + harmUserPresets.size(); }
    void refreshHarmUserPresets();

    // The preset header's hooks, connected to the preset drawer by the editor.
    std::function<void()> onPresetPrev, onPresetNext, onPresetDrawerToggle;
    juce::Rectangle<int> presetDrawerArea() const;   // where the drawer hangs (320 wide below the name box)
    bool harmDrawerOpen = false;
    float harmDrawerSlide = 0.0f;
    bool harmSaveDialogOpen = false;
    bool drawerHosted = false;   // the editor lays the drawer over the page: no placeholder box
    void closeDrawerFromOutside();

    // RANDOM and RESET of this engine alone.
    void harmRandomizeAll();
    void harmResetAll();

    // The gesture recorder: 13 lanes, one per entry of kHarmGestureIds.
    GestureRecorder gestures { GestureRecorderSetup::page (gesturetext::harmonic), pageLaneTable (harm::kHarmGestureIds) };
    // Connects the recorder to the processor's slots and the `gestureHarmonic` text.
    void attachGestures (PageGestureLink link);
    void harmGestureSerialize();
    void harmGestureDeserialize();
    // The processor's gesture slot of a lane, or -1.
    int harmGestureSlot (int lane) const;
    void harmGestureStartRecording();
    void harmGestureStopRecording();
    void harmGestureClearAll();
    bool harmRecording = false;   // kept in step with the recorder
    float harmRecordProgress() const;

    // ---- page state (public for tests) --------------------------------------
    bool harmSwallowClick = false;
    int harmRefocusTicks = 0;
    bool harmDragging = false;
    int harmDragTarget = 0;
    float harmRowPressPhase = 0, harmDragStartValue = 0;
    int harmDragStartX = 0;
    bool harmDragFine = false;
    int harmHoverKnob = -1, harmHoverButton = -1;
    std::array<float, 8> harmRowFlash;
    std::array<float, 3> harmButtonFlash;
    juce::Random harmRandom;

    bool harmKeyPickerOpen = false;
    harm::DetectState harmDetectState = harm::DetectState::Idle;
    float harmDetectElapsed = 0.0f;
    float harmPromptAlpha = 0.0f;
    bool harmPromptDismissed = false;
    int harmHoverScaleRow = -1;
    bool harmDetectHover = false;
    int harmPromptHover = -1;
    juce::Rectangle<int> harmKeyBoxRect, harmDetectButtonRect, harmPromptCardRect, harmPromptPickerRect,
                         harmPromptDetectRect, harmPromptUseRect;

    bool harmTextureMenuOpen = false;
    int harmTextureMenuHover = -1;
    juce::Rectangle<int> harmTextureBoxRect, harmTextureVolumeRect, harmTextureMenuRect, harmTextureOffRect;
    std::array<juce::Rectangle<int>, 8> harmTextureCellRects;
    float harmTextureBoxCentreX = 0.0f;

    int harmHoverMotion = -1;
    struct DragStart { float value = 0; int y = 0; };
    DragStart harmMixDragStart, harmMotionKnobDragStart;
    juce::Rectangle<int> harmMotionSelectorRect;
    std::array<juce::Rectangle<int>, 5> harmMotionSegmentRects;
    std::array<juce::Rectangle<int>, 3> harmKnobRects, harmKnobCaptionRects;   // RATE, SPIN, MIX

    struct VowelTrail { std::array<float, 12> x {}, y {}; int write = 0; bool filled = false; };
    VowelTrail harmVowelTrail;

    std::array<HarmResonatorCube, 11> harmCubes;
    std::array<HarmOrb, 7> harmOrbs;
    float harmSceneAngle = 0, harmVisEngineLevel = 0;
    std::array<float, 12> harmPitchClassLevel {}, harmPitchClassGlow {};
    float easedMovement = 0, easedDensity = 0, easedAmount = 0, easedDecay = 0, easedShimmer = 0, easedMix = 0,
          easedDistance = 0;

    // Preset header rectangles: previous, next, name box, list icon.
    std::array<juce::Rectangle<int>, 4> harmPresetBarRects;

    // ---- actions ---------------------------------------------------------------
    void harmToggleDetect();
    bool harmKeyPickerClick (juce::Rectangle<float> area, juce::Point<int> p);
    void rebuildMask (int key, int scale);
    void toggleNote (int pitchClass);
    void pickMotionShape (int shape);
    bool harmTextureMenuClick (juce::Point<int> p);
    void resetSliderParam (int row);
    juce::Rectangle<int> menuBtnRect (int i) const;
    int menuBtnHitTest (int x, int y) const;
    int sliderHitTest (int x, int y) const { return harm::sliderHitTest (getHeight(), x, y); }

    // Values the page reads.
    float raw (int param) const;
    float shown (int param) const { return ctx.params[param].shown(); }
    int currentKey() const { return harm::clampIndex (raw (harm::pKey), 12); }
    int currentScale() const { return harm::clampIndex (raw (harm::pScale), 5); }
    int currentTexture() const { return harm::clampIndex (raw (harm::pTexture), 9); }
    int currentMotion() const { return harm::clampIndex (raw (harm::pVowelMotion), 5); }
    std::array<bool, 12> noteMask() const;
    juce::Point<float> currentVowelPoint() const;
    bool laneHasData (int lane) const;
    bool isFocusedForTick() const;
    static juce::Font harmFont (float size, bool bold);
    static juce::Colour harmTextureColour (int v);

    // Painting colours: desaturated while the whole plug-in is bypassed.
    juce::Colour col (juce::Colour c) const { return bypassedLook ? c.withSaturation (0.0f) : c; }
    juce::Colour col (juce::uint32 argb) const { return col (juce::Colour (argb)); }
    juce::Colour col (juce::uint32 rgb, float alpha) const;

    // The picture's static layers and the time of the paint.
    double paintSeconds() const;
    // Bytes held by the pictures kept between paints (still layers and glows).
    std::size_t imageBytes() const noexcept;

private:
    // Painting, by region.
    void paintBackdrop (juce::Graphics&);
    void paintVisualiser (juce::Graphics&);
    void easeVisualiser();
    void paintTitle (juce::Graphics&);
    void paintSliders (juce::Graphics&);
    void paintRowFlashes (juce::Graphics&);
    void paintButtons (juce::Graphics&);
    void paintPresetBar (juce::Graphics&);
    void paintMotionRow (juce::Graphics&);
    void paintPad (juce::Graphics&);
    void paintKeyboard (juce::Graphics&);
    void paintHousing (juce::Graphics&);
    // The housing's glow picture and the area it covers, and the still
    // picture's area (page units); a band of the still picture ahead.
    void ensureHousingGlow (float scale);
    juce::Rectangle<float> housingGlowArea() const;
    juce::Rectangle<float> housingStillArea() const;
    void prepareHousingStillBand (float scale, int band, int bands);
    // The housing's still part (glass, haze, shading, frame), in page units.
    // (`withFrame` false: all but its frame, which is drawn last.)
    void drawHousingStill (juce::Graphics&, juce::Colour colour, bool withFrame = true);
    void paintKeyBox (juce::Graphics&);
    void paintTextureBox (juce::Graphics&);
    void paintKeyPickerPopup (juce::Graphics&);
    void paintKnobBubble (juce::Graphics&);
    void paintDrawerPlaceholder (juce::Graphics&);
    void paintTextureList (juce::Graphics&);
    void paintPrompt (juce::Graphics&);
    void harmDrawKeyPicker (juce::Graphics&, juce::Rectangle<float> area);
    void harmDrawDetectBlock (juce::Graphics&, juce::Rectangle<float> area, float opacity, bool hovered,
                              juce::Rectangle<int>& buttonOut);
    void harmDrawTextureIcon (juce::Graphics&, int type, float cx, float cy, float scale, juce::Colour c) const;
    void harmDrawVowelKnob (juce::Graphics&, float cx, float value, int lane);

    void stepVisualiser();
    // Asks to repaint what a tick moves that can be seen.
    void repaintMoving();
    // The editor's engine-off cover has rounded corners (radius 14): the page
    // shows through squares this big at its corners.
    static constexpr int kCoverCornerShown = 16;
    void paintStep (juce::Graphics& g, int step);
    // The resonator view's still layers (cached): the box with its shadow, and
    // the scan lines with the vignette over it.
    void drawSceneBoxLayer (juce::Graphics& g);
    void drawSceneOverlayLayer (juce::Graphics& g);
    static float screenScale (juce::Graphics&);
    // How far past the screen's pixel grid the page's corner lies, in screen
    // pixels each way (see gridPhase): from the software renderer's transform
    // of `g`, or else from where the page sits in its window at pixel scale
    // `scale`. In 1/256 pixel steps, so the two agree.
    static juce::Point<float> screenPhase (juce::Graphics&);
    juce::Point<float> windowPhase (float scale) const;
    void excludeSceneBox (juce::Graphics&) const;
    void seedScene();
    void sendTip (const juce::String& title, const juce::String& body);
    void hoverTip (juce::Point<int> p);
    bool presetHeaderClick (juce::Point<int> p);
    void startKnobDrag (int target, int param, DragStart& start, float missing, int y);
    void beginDragOn (int param);
    void endDrags();
    void writeNorm (int param, float normalised);
    void writeReal (int param, float value);
    std::array<int, 3> buttonLabelWidths() const;

    HarmonicContext ctx;
    PageGestureLink gestureLink;
    // screenPhase of the paint under way: the still layers and the glows are
    // kept painted that far off their corners, so they land on whole pixels.
    juce::Point<float> pagePhase;
    bool bypassedLook = false;
    lm::HousingLayers housing;
    std::array<int, 2> activeDrags { -1, -1 };   // the parameters a drag holds in one host gesture

    // The housing's still layers (glass, haze, shading, frame) and its outer
    // glow at full strength, built once per size, scale and look.
    lm::CachedLayer housingStillLayer;
    juce::Image housingGlow;
    juce::Rectangle<int> housingFor;
    float housingScale = 0.0f;
    bool housingBypassed = false;

    // Smooth glows painted small and stretched onto the screen: the
    // backdrop's, the resonator view's ground and the orbs' halos.
    harm::SoftPicture backdropPicture, sceneGround, orbHalos;
    harm::StretchScratch stretchScratch;

    // The still layers of the resonator view, the vowel pad's ground and the slider column.
    lm::CachedLayer sceneBoxLayer, sceneOverlayLayer, padGroundLayer, sliderBodyLayer;

    // Outlines that never move, stroked once (their colours still pulse).
    harm::RoundedOutlines stillOutlines;
    // The slider column's value texts, laid out once.
    harm::ValueTexts sliderValueTexts;
};
}
