#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "dsp/texture/TexturePublished.h"
#include "ui/binding/PageContext.h"
#include "ui/binding/ParamRef.h"
#include "ui/gestures/PageGestureLink.h"
#include "ui/draw/EngineHousing.h"
#include "ui/look/Palette.h"
#include "ui/pages/StandInPanel.h"
#include "ui/pages/texture/TextureFace.h"
#include "ui/pages/texture/TextureGlow.h"
#include "ui/pages/texture/TextureLayout.h"
#include "ui/pages/texture/TextureValueMenuLnF.h"

#include <functional>
#include <memory>

namespace lm
{
// The twelve TEXTURE parameters, found by identifier at each use.
struct TextureParams
{
    std::array<ParamRef, tex::numValues> refs {};   // in tex::kParamIds order

    // The parameter with this identifier; unbound when the page has none.
    ParamRef find (const char* id) const;
};

// What the page may ask of the editor besides its parameters.
struct TextureCallbacks
{
    std::function<juce::StringArray()> userPresetNames;   // the user TEXTURE presets, sorted
    std::function<juce::String()> currentPresetName;      // the processor's TEXTURE preset name
    // Applies list entry `index` (0..19 factory, then the user names); false
    // when it could not be read, in which case nothing changed.
    std::function<bool (int index, const juce::String& name)> applyPresetAt;
    // True while the editor's window is not focused (unset: ask the editor above).
    std::function<bool()> isWindowInactive;
};

using TexturePageContext = PageContext<TextureParams, TexturePublished, NoTables, NoStore, TextureCallbacks>;

// The TEXTURE engine's page: one owner-drawn 620 × 620 tape-machine face with
// a glow, its own 33 ms timer, and every pointer action of the page.
class TextureTerminalPanel : public StandInPanel, private juce::Timer
{
public:
    TextureTerminalPanel();
    ~TextureTerminalPanel() override;

    void setContext (TexturePageContext context);
    const TexturePageContext& context() const noexcept { return ctx; }

    // --- component ------------------------------------------------------------------
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void timerCallback() override;
    bool opaqueNearCorners() const noexcept override { return true; }

    // --- values and records -----------------------------------------------------------
    // Sets a parameter from a value on its 0..100 scale (one host gesture, or
    // part of the drag's gesture while one is held).
    void setParam (const char* id, float value);
    // The parameter's value on its 0..100 scale (0 when missing).
    float paramValue (const char* id) const;
    // The rail (MIX widened) or value box under a point, -1 for none.
    int hitRail (juce::Point<int> p) const noexcept { return tex::hitRail (records, p); }
    int hitTestValue (juce::Point<int> p) const noexcept { return tex::hitValueBox (records, p); }
    const TextureHitRecords& hitRecords() const noexcept { return records; }
    // True when a recorder lane bound to the parameter holds data.
    bool texIsAutomated (const juce::String& paramId) const;
    // The frame the next paint draws (values read once, clocks, flags).
    TextureFaceView makeFaceView() const;

    // --- typed entry ------------------------------------------------------------------
    void openValueEditor (int slot);
    void commitValueEditor();
    void cancelValueEditor();
    juce::TextEditor* getValueEditor() const noexcept { return valueEditor.get(); }
    int valueEditorIndex = -1;

    // The look of the page's text fields and their menus.
    TextureValueMenuLnF valueMenuLnF;

    // --- header actions -----------------------------------------------------------------
    std::function<void()> onTextureReset, onTextureRandom;
    // The preset header's hooks: the drawer button (name box) and, when set,
    // the arrows (else they step through the list themselves).
    std::function<void()> onPresetPrev, onPresetNext, onPresetDrawerToggle;

    // --- preset list ----------------------------------------------------------------------
    void syncPresetSelectionFromProcessor();
    void refreshTexUserPresets();
    juce::String texPresetNameAt (int index) const;
    int texPresetTotalCount() const noexcept { return 20 + userPresetNames.size(); }
    // Applies entry i; false (nothing changed) when it could not be read.
    bool texApplyPresetAt (int index);
    void stepPreset (int delta);
    int presetIndex = 0;
    juce::StringArray userPresetNames;
    bool userPresetsLoaded = false;

    // --- the drawer's place ---------------------------------------------------------------
    // The drawer component, hosted by the page in `drawerArea` while it shows.
    void setDrawerView (juce::Component* view);
    // The visible drawer rectangle for a slide position (0 closed .. 1 open).
    static juce::Rectangle<int> drawerAreaFor (float anim) noexcept;
    void openDrawer();
    void closeDrawerFromOutside();
    bool drawerOpen = false;
    float drawerAnim = 0.0f;
    float drawerSlide = 0.0f;   // the frame's name for the slide (kept equal to drawerAnim)
    juce::Rectangle<int> drawerArea;

    // --- gesture recorder -------------------------------------------------------------
    // Connects the recorder to the processor's slots and the `gestureTexture` text.
    void attachGestures (PageGestureLink link);
    // The 16 lanes, one per TEXTURE control (lanes 5, 6, 7 and 11 have none).
    GestureRecorder gestures { GestureRecorderSetup::page (gesturetext::texture), textureLaneTable() };
    // The GESTURE button's look, kept in step with the recorder.
    bool gestureRecording = false, gestureLooping = false;
    float gestureProgress = 0.0f;
    void texGestureStartRecording();
    void texGestureStopRecording();
    void texGestureClearAll();
    void texGestureSerialize();
    void texGestureDeserialize();
    // The processor's gesture slot of a lane, or -1.
    int texGestureSlot (int lane) const;
    // The parameter identifier a lane records ("" for the empty lanes 5, 6, 7, 11).
    static juce::String texGestureParam (int lane);

    // --- state the tests read ---------------------------------------------------------------
    float animPhase = 0.0f;
    float randomFlash = 0.0f, resetFlash = 0.0f, gestureFlash = 0.0f;
    bool ignoreNextClick = false;
    int refocusTicks = 0;
    int activeRail = -1, activeTransport = transportNone, hoverTransport = transportNone;
    float transportDragStartY = 0.0f, transportDragStartValue = 0.0f, railDragStartValue = 0.0f;
    juce::Point<int> mouseDownPos;
    bool dragFine = false;

    // The glow: the literal 25 composites when set (a reference for tests),
    // else the layered equivalent.
    bool referenceGlow = false;
    // The face's offscreen image: its live parts (the whole face with the reference glow).
    const juce::Image& getContentImage() const noexcept { return contentImage; }
    const juce::Image& getHousingImage() const noexcept { return housingImage; }
    const tex::LayeredGlow& layers() const noexcept { return layered; }
    // Redraws the whole housing whenever the bloom moves (a reference for tests).
    bool forceWholeHousing = false;
    // Makes ahead what the page's first paint at `scale` would build, for the
    // bounds it has now (a flip sets them before the page shows): step 0
    // paints the still face (into the images step 5 readies, the ground
    // painted, if it ran for this size), step 1 puts it together with its glow, step 2
    // readies the pictures the housing is drawn from, step 4 draws a third
    // of the housing's rows (without its outer glow), step 3 finishes the
    // housing (drawing what the bands have not), step 6 readies the images
    // the paint composes each frame in, steps 7 to 9 (a third each) those
    // step 1 puts the still picture together in. The paint then finds the
    // still layer and the housing made; its pixels are the same either way.
    void prepareFirstPaint (float scale, int step);

    // How often the still layer has been made (it follows the size and scale only).
    int stillBuildCount() const noexcept { return stillBuilds; }
    size_t imageBytes() const noexcept;

private:
    static std::vector<GestureLaneBinding> textureLaneTable();
    void showGestureState();
    bool windowInactive() const;
    // Asks to repaint what the tick changed: the moving boxes while the clocks
    // run or a shown value changed, the status lines when their text did, all
    // of the face when the housing did.
    void askForRepaint();
    void beginHold (const char* id);
    void endHolds();
    void retireValueEditor();

    TexturePageContext ctx;
    PageGestureLink gestureLink;
    TextureHitRecords records;
    // Redraws the housing layer when the size or the bloom changed; true when it did.
    bool updateHousing (int imageWidth, int imageHeight, float pixelsPerUnit);
    // The face images' size, density and phase for a paint at `scale`.
    struct FaceGeometry
    {
        int width = 1, height = 1;
        float pixelsPerUnit = 1.0f;
        juce::Point<float> phase;
        juce::AffineTransform unitToImage;
    };
    FaceGeometry faceGeometry (float scale) const;
    // Paints the still layer's ground and face (the glow is put together from them).
    void paintStill (const FaceGeometry& geo, const TextureFaceView& view, juce::Image& ground, juce::Image& still);
    void paintGround (const FaceGeometry& geo, juce::Image& ground);
    void paintStillFace (const FaceGeometry& geo, const TextureFaceView& view, juce::Image& still);
    juce::Image aheadGround, aheadStill;   // the still layer's parts painted ahead of its first paint
    FaceGeometry aheadGeometry;
    // The ground painted and a clear, already mapped image for the face,
    // readied a frame before the face is painted ahead.
    juce::Image readyGround, readyStill;
    FaceGeometry readyGeometry;

    juce::Image contentImage;
    static constexpr int kCell = 32;        // pixels a side of the cells the paint works in
    std::vector<juce::uint8> askedCells;    // the cells the current clip reaches
    TextureFaceView askedView;              // the frame as the last tick saw it
    juce::String askedStatus;
    bool askedOnce = false;
    tex::LayeredGlow layered;
    juce::Rectangle<int> stillSize;
    // How far right and down of the device grid the face images are painted
    // (the page corner's own offset from it), now and when each layer was made.
    juce::Point<float> imagePhase, stillPhase, housingPhase;
    int stillBuilds = 0;
    HousingLayers housing;
    juce::Image housingImage;      // the housing, still but for the bloom, kept as one layer
    juce::Image housingBase;       // the same without its outer glow (all the bloom changes)
    float housingBloom = -1.0f;
    // The housing base drawn ahead a band of rows at a time, for the grid it
    // was started on; taken by updateHousing once every row is drawn.
    juce::Image aheadHousingBase;
    FaceGeometry aheadHousingGeometry;
    int aheadHousingRows = 0;
    void drawHousingBaseBand (const FaceGeometry& geo);
    std::unique_ptr<juce::TextEditor> valueEditor, retiredEditor;
    juce::Component::SafePointer<juce::Component> drawerView;
    const char* heldId = nullptr;   // the parameter whose drag gesture is open

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextureTerminalPanel)
};
}
