#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/editor/FrameState.h"
#include "ui/editor/DeveloperProbes.h"
#include "ui/editor/EditorModal.h"
#include "ui/editor/EngineOffOverlay.h"
#include "ui/editor/MasterStrip.h"
#include "ui/editor/SettingsPanel.h"
#include "ui/editor/FrameWidgets.h"
#include "ui/editor/TipBar.h"
#include "ui/editor/UpdateCheck.h"
#include "ui/editor/ProcessorBinding.h"
#include "ui/editor/home/HomeScreen.h"
#include "ui/editor/home/Starfield.h"
#include "ui/gestures/EditorLanes.h"
#include "ui/gestures/IdlePlayback.h"
#include "ui/look/DesaturateEffect.h"
#include "ui/look/LookState.h"
#include "ui/look/TerminalPopupLookAndFeel.h"
#include "ui/look/UiClock.h"
#include "ui/look/ZidaLookAndFeel.h"
#include "ui/pages/delay/DelayTerminalUI.h"
#include "ui/pages/diffusion/DiffusionFieldUI.h"
#include "ui/pages/harmonic/HarmonicPS2Panel.h"
#include "ui/pages/mood/MoodPageLayout.h"
#include "ui/pages/mood/MoodWidgets.h"
#include "ui/pages/mood/ZidaSegmentBar.h"
#include "ui/pages/texture/TextureTerminalPanel.h"
#include "ui/drawers/EnginePresetDrawer.h"
#include "ui/presets/PresetBar.h"
#include "ui/presets/PresetBrowser.h"
#include "ui/widgets/ClickShield.h"
#include "ui/widgets/PillButton.h"

class LarkmoorAudioProcessor;

namespace lm
{
// Counts this editor among the open ones for its whole life and, as the last
// one closes, releases the interface resources all editors share. Declared
// first in the editor, so it is destroyed after every member that uses them.
struct SharedUiGuard
{
    SharedUiGuard();
    ~SharedUiGuard();
    SharedUiGuard (const SharedUiGuard&) = delete;
    SharedUiGuard& operator= (const SharedUiGuard&) = delete;
};
}

// The plug-in's editor window: a 900 x 750 frame under one uniform scale,
// with the home screen of engine cards, the flip into the engine pages, the
// frame's buttons and strips, and the 33 ms tick that moves all of it.
class LarkmoorAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::FileDragAndDropTarget,
                                     public lm::HologramTimeSource,
                                     public lm::LookStateSource,
                                     private lm::MoodArtSource,
                                     private juce::Timer
{
public:
    explicit LarkmoorAudioProcessorEditor (LarkmoorAudioProcessor&);
    ~LarkmoorAudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray&, int, int) override;
    void timerCallback() override;
    void setScaleFactor (float newScale) override;

    // The hologram drawing freezes while the window is inactive.
    bool isHologramFrozen() const override { return frame.windowInactive; }
    double hologramFrozenAt() const override { return frame.inactiveSince; }

    // This editor's own look state, which its widgets find by walking up to it.
    const lm::LookState& getLookState() const noexcept override { return look; }

    // Sets the MOOD tint of this editor's widgets and knob look.
    void setMoodTint (juce::Colour tint) noexcept;

    // The pages' way to the processor: their parameters and the change writer.
    lm::ProcessorBinding& getBinding() noexcept { return binding; }

    ZidaLookAndFeel& getZidaLookAndFeel() noexcept { return zidaLookAndFeel; }
    TerminalPopupLookAndFeel& getTerminalLookAndFeel() noexcept { return terminalLookAndFeel; }

    static constexpr int baseWidth = 900;
    static constexpr int baseHeight = 750;
    static constexpr int tickMs = 33;

    // --- interface scale -----------------------------------------------------
    // Applies and stores a scale, and writes it to the settings file.
    void applyScale (float scale);
    // Where the scale is kept between openings of the editor.
    static juce::File settingsFile();

    // --- navigation --------------------------------------------------------------
    void setEngineControlsVisible (int engine, bool show);
    void layoutFlipControls (int engine);
    // On the flying frames of a flip, makes ahead (at the paint's pixel scale)
    // some of what the target page's first paint would build.
    void prepareFlipPageFirstPaint (juce::Graphics& g);
    int flipPagePreparedStep = -1;   // the last flip frame that did so
    void openEngineFromSlot (int slot);
    // openEngineFromSlot without readying the flip's pictures (for a page
    // opened without a flip); false for no such slot.
    bool armFlipFromSlot (int slot);
    // Makes the memory of the pictures an armed flip draws (the home screen
    // under it, its card's two faces) ahead, so its frames only draw them.
    void readyFlipPictures();
    void reopenLastEngine (int engine);
    void exitZoom();
    void switchZoomedEngine (int delta);
    void toggleSolo (int engine);
    void toggleEngineBypass (int engine);
    int pickCardSlot (juce::Point<int> p) const noexcept;

    // --- knobs and gesture lanes -------------------------------------------------
    // Makes a captioned knob a visible child: rotary, both drag directions, an
    // editable 55 x 12 value box below, no value pop-up, a centred bold caption.
    void setupKnob (juce::Slider& knob, juce::Label& caption, const juce::String& text);
    // The double-click on a lane knob: empties that lane, its slot and its display.
    void onKnobGestureClear (int lane);
    // The 57 editor lanes to and from the state property `gestureDelay`.
    void deserializeDelayGestures();
    void serializeDelayGestures();
    const lm::EditorLanes& editorLanes() const noexcept { return lanes; }
    // The editor's recorder, for the DELAY page (group 0) and the MOOD page's
    // MOOD (1) and CHOP (2) modes: a fresh take, an overdub (a fresh take when
    // the group holds no data), the stop, the play rule and the clear of a group.
    // Locks or frees the knobs of an engine (0 DELAY .. 4 MOOD): a locked
    // knob's lane is neither committed nor taken back by the recorder.
    void onEngineLockToggle (int engine, bool locked);
    void gestureStartRecording (int group);
    void gestureStartOverdub (int group);
    void gestureStopRecording();
    void gesturePushPlaybackState (int group);
    void gestureClearAll (int group);

    // --- help and questions ----------------------------------------------------------
    // Shows the in-editor modal; `onResult` gets the button's index, or -1 for Escape.
    void showModal (const juce::String& title, const juce::String& body, const juce::StringArray& buttons,
                    std::function<void (int)> onResult);
    void showBrandedModal (const juce::String& brandLine, const juce::String& title, const juce::String& body,
                           const juce::StringArray& buttons, juce::Colour accent, std::function<void (int)> onResult);
    // Offers a click to the modal: true (the click is taken) while one is open.
    bool handleModalClick (juce::Point<int> position);
    const lm::EditorModal& editorModal() const noexcept { return modal; }
    // Picks the help text for the mouse position and hands it to the tip bar.
    void updateTipFromMouse();
    // Shows a report (a load that failed, what an import did) in the tip bar
    // at once, and holds it there for a few seconds over the hover texts.
    void showTipReport (const juce::String& title, const juce::String& body);
    const lm::TipBar& getTipBar() const noexcept { return tipBar; }
    const lm::MasterStrip& getMasterStrip() const noexcept { return masterStrip; }
    lm::EngineOffOverlay& getEngineOffOverlay() noexcept { return engineOffOverlay; }

    // How far the switched-off cover shows over the open page (the pages dim with it).
    float engineOffFade() const noexcept { return engineOffFadeAmount; }
    // Whether the cover's picture for the page a flip opens has been painted
    // whole ahead (see prepareEngineOffPictureAhead).
    bool engineOffPictureReadyAhead() const noexcept { return engineOffAhead.whole; }
    // How many times an opening page's cover took up such a picture.
    int engineOffPicturesTakenAhead() const noexcept { return engineOffAheadTaken; }

    const lm::Starfield& getStarfield() const noexcept { return starfield; }

    bool isSettingsOpen() const noexcept { return settingsOpen; }
    const lm::SettingsPanel& getSettingsPanel() const noexcept { return settingsPanel; }
    bool hasUpdate() const noexcept { return updateAvailable; }
    // The developer probes: on in development builds only, looking for their
    // trigger files in an owner-only folder of the user's application data.
    bool probesEnabled = lm::kDeveloperProbesBuiltIn;
    juce::File probeFolder = lm::defaultProbeFolder();

    // The main view's state, read by tests.
    const lm::FrameState& frameState() const noexcept { return frame; }
    lm::FrameState& frameState() noexcept { return frame; }

    // The duties the last tick ran, by their number in the tick's order.
    const std::vector<int>& lastTickSteps() const noexcept { return tickSteps; }

    // --- whole-plugin presets ------------------------------------------------------
    // After a whole-plugin load: the engine pages follow the processor's preset names.
    void refreshAfterPresetLoad();
    // A new unmodified baseline for the preset bar, then the pages follow.
    void browserPresetLoaded();
    // Files the dropped paths into the library (mode 0 keeps both, 1 replaces) and reports.
    void performPresetImport (const juce::StringArray& files, int mode);
    lm::PresetBar& getPresetBar() noexcept { return presetBar; }
    lm::PresetBrowser& getPresetBrowser() noexcept { return presetBrowser; }
    lm::PresetNamePanel& getPresetNamePanel() noexcept { return presetNamePanel; }
    bool isDropHovering() const noexcept { return fileDragOver; }
    const juce::String& getDropLabel() const noexcept { return dropLabel; }
    const juce::String& shownDelayPresetName() const noexcept { return delayPresetName; }
    int shownDelayFactoryIndex() const noexcept { return delayFactoryIndex; }
    const lm::HarmonicPS2Panel& getHarmonicPage() const noexcept { return harmonicPage; }

    // Renders the blurred home picture behind an open page.
    void buildHomeScreenCache();
    // Bytes held in the main view's images (caches, snapshots, glows).
    size_t imageBytes() const;

    // The engine page components, for layout tests.
    juce::Component* pageComponent (int engine) noexcept;

protected:
    // Whether the window counts as focused for this tick (tests override it:
    // a window under a display without a window manager may never get focus).
    virtual bool isWindowFocusedForTick();

private:
    // --- parameter access ------------------------------------------------------
    float rawParam (const char* id) const noexcept;
    void setParamNotifying (const char* id, float normalised);
    lm::EngineSwitches readSwitches() const noexcept;
    void writeEngineOrder (const std::array<int, lm::kNumFrameEngines>& order);

    // --- the tick's duties -------------------------------------------------------
    void traceStep (int step) { tickSteps.push_back (step); }
    void syncCardOrderFromProcessor();
    void homeCacheUpkeep (const lm::EngineSwitches& switches);
    void clickShieldUpkeep();
    void logoAnimation (const lm::EngineSwitches& switches);
    void soloCheck (const lm::EngineSwitches& switches);
    void navigationStep();
    void veilStep();
    void repaintDecision();
    // The home screen shows alone and still but for its own motion (no page,
    // flip, slide, drag or drop): a frame asks only for what moves.
    bool homeScreenAtRest() const noexcept;
    void repaintHomeMotion();
    // Hooks of the duties that come with the rest of the frame: developer
    // probes, gesture upkeep, tips, tint, bloom, the sky and the engine-off cover.
    void runDeveloperProbes();
    void idleGesturePlayback();
    void pageBloomBookkeeping();
    void firstTickLaneRestore();
    // Gives the TEXTURE, HARMONIC and DIFFUSION recorders the slots, the parameters and their texts.
    void linkPageRecorders();
    void rereadGestureTexts();
    void harmonicMirrorFlags() {}
    void gestureTickRecord();
    void showLaneGestures();
    void applyMoodTint();
    void laneKnobPhases() {}
    void delayGestureView();
    void moodWidgetSync();
    void cardArtAndSkyStep() { lm::advanceCardArt (cardArt, random); }
    void engineOffOverlayStep();
    void takeEngineOffPicture (int engine);
    // On the flying frames of a flip into a switched-off HARMONIC page, paints
    // the cover's picture ahead, a paint step a frame (see
    // HarmonicPS2Panel::paintAhead), at the animation time of the tick the
    // page will open on; takeEngineOffPicture then takes it up.
    // Over a slide onto it, the same on the slide's frames but for the last
    // step, which takeEngineOffPicture paints as the slide lands.
    void prepareEngineOffPictureAhead (int flipFrame);
    // Paints one step of that picture (desaturating it after the last).
    void paintEngineOffPictureStep (int step);
    // Paints a MOOD visualiser that has not painted since its last resize ten
    // times off-screen, so its trail is full when it shows; false while it
    // cannot (hidden).
    bool primeMoodVisualizer();
    float uiBloomFade() const;

    // --- global actions --------------------------------------------------------
    void onGlobalRandom();
    void onGlobalReset();
    // The pages' own randomisers and gesture clears (they come with the pages).
    void textureRandomizeAll();
    void textureResetAll();
    void harmRandomizeAll() { harmonicPage.harmRandomizeAll(); }
    void moodRandomizeAll();
    void onShieldClick (juce::Point<float> position);
    void onSettingsButton();
    void onEngineOffClick();
    void onHoverTip (juce::Component* source, const juce::String& title, const juce::String& body);
    void onTipBarFade() { repaint(); }
    bool settingsHandleClick (juce::Point<float> position);
    void closeSettings();
    void onUpdateAnswer (const juce::String& version, const juce::String& url);

    // --- the TEXTURE page's wiring ------------------------------------------------------
    void buildTexturePage();

    // --- the whole-plugin preset library -------------------------------------------------
    void buildPresetLibrary();

    // --- the engine preset drawers ---------------------------------------------------------
    void buildEngineDrawers();
    lm::EngineDrawerConfig moodDrawerConfig (bool chop);
    void showMoodDrawerState();
    void moodDrawerUpkeep();
    void closeEngineDrawers();
    std::unique_ptr<lm::EnginePresetDrawer> textureDrawer, delayDrawer, harmonicDrawer, moodDrawer, diffusionDrawer;
    // Points the DIFFUSION drawer at the page bank's current preset (after its arrows or a load).
    void syncDiffusionDrawer();
    bool moodDrawerChop = false;

    // --- the DELAY page's context and callbacks -------------------------------------
    void buildDelayPage();

    // --- the MOOD page's widgets ---------------------------------------------------
    void buildMoodPage();
    void buildHarmonicPage();

    void buildDiffusionPage();
    void setMoodControlsVisible (bool show);
    void layoutMoodControls();
    void tintMoodWidgets (juce::Colour tint);
    void syncMoodBars();
    // The MOOD page's actions: RESET, GESTURE, and the preset arrows of the current bank.
    int moodPageGroup() const noexcept;
    void onMoodReset();
    void onMoodGesture();
    void publishPageLooks();

    // --- painting --------------------------------------------------------------
    lm::HomeScene makeScene (lm::EngineSwitches& switches, lm::CardScene& cards, lm::FlipScene& flip);
    void handleZoomedPress (const juce::MouseEvent& e, bool wasRefocusClick);
    void updateZoomHover (juce::Point<int> p);

    // The large MOOD artwork's live readings.
    float outputPeak() const override;
    float rawParameter (const char* id) const override;
    juce::Point<float> mouseInEditor() const override;

    // ===== members, in construction order ===============================
    lm::SharedUiGuard sharedUi;

    bool settingsOpen = false;
    LmClickShield clickShield;
    lm::SettingsPanel settingsPanel;
    juce::String updateVersion, updateUrl;
    bool updateCheckStarted = false, updateAvailable = false;
    lm::UpdateCheck updateCheck;
    lm::EditorModal modal;

    LarkmoorAudioProcessor& processor;
    lm::LookState look;
    lm::ProcessorBinding binding { processor };

    // Look-and-feels before every component, so they outlive them.
    ZidaLookAndFeel zidaLookAndFeel;
    TerminalPopupLookAndFeel terminalLookAndFeel { true };

    // Frame and animation state.
    lm::FrameState frame;
    lm::FrameRandom random;
    lm::CardArtState cardArt;
    lm::Starfield starfield;
    lm::TitleBar titleBar;
    lm::HomePaintCache homePaintCache;
    juce::RectangleList<int> homeMotionAsked;   // what moved on the home screen at the last tick
    int logoStillTicks = 3;   // ticks since the logo last changed (3: long still)
    float hostScale = 1.0f;
    std::vector<int> tickSteps;
    bool firstTick = true;
    lm::IdlePlayback idlePlayback;
    int lastStateLoadCounter = 0;
    int lastMoodGroup = -1;

    lm::PresetBar presetBar;
    lm::PresetBrowser presetBrowser;
    lm::PresetNamePanel presetNamePanel;

    RandomizeButton randomButton { "RANDOM" }, resetButton { "RANDOM" }, settingsButton { "RANDOM" };

    lm::DelayTerminalUI delayPage;
    lm::DiffusionFieldUI diffusionPage;
    lm::EditorLanes lanes;   // the hidden mirrors with their attachments, and the 57 lanes
    std::unique_ptr<lm::TreeParameterSource> pageGestureParameters;   // what the pages' recorders read
    juce::String delayPresetName;
    bool delayUserActive = false;
    int delayFactoryIndex = 0;
    lm::TextureTerminalPanel texturePage;
    lm::HarmonicPublishedView harmonicPublished;
    lm::HarmonicPS2Panel harmonicPage;

    // The MOOD page: its widgets are the editor's own children, laid out by mode.
    lm::MoodPageContext moodContext;
    std::array<int, 2> moodPresetIndex { 0, 0 };   // the MOOD and the CHOP bank's current entry
    lm::MoodActionButtons moodActionButtons;
    lm::MoodPresetBar moodPresetBar;
    lm::MoodXYVisualizer moodVisualizer;
    lm::MoodGrainLane moodGrainLane;
    lm::MoodShapeCtl moodShapeCtl { "moodShape", "SHAPE", lm::kMoodStartAccent };
    lm::MoodSpreadCtl moodSpreadCtl { "moodSpread", "SPREAD", lm::kMoodStartAccent };
    lm::MoodDirCtl moodDirCtl { "moodDirection", "DIRECTION", lm::kMoodStartAccent };
    lm::MoodPitchCtl moodPitchCtl { "moodModify", "MODIFY", lm::kMoodStartAccent };
    lm::MoodTailTimeCtl moodTailTimeCtl { "moodTimeRev", "TIME", lm::kMoodStartAccent };
    lm::MoodTailAmtCtl moodTailAmtCtl { "moodAmtRev", "AMOUNT", lm::kMoodStartAccent };
    lm::MoodStripFader moodMixFader { "moodMix", "MIX", lm::kMoodStartAccent };
    lm::MoodStripFader chopMixFader { "chopMix", "MIX", lm::kMoodStartAccent };
    lm::MoodStripFader moodToneFader { "moodTone", "TONE", lm::kMoodStartAccent };
    lm::MoodStripFader chopSizeFader { "chopSize", "CHOP", lm::kMoodStartAccent };
    lm::MoodStripFader chopDensityFader { "chopDensity", "DENSITY", lm::kMoodStartAccent };
    lm::MoodStripFader chopShuffleFader { "chopShuffle", "SHUFFLE", lm::kMoodStartAccent };
    lm::MoodStripFader chopRepeatFader { "chopRepeat", "REPEAT", lm::kMoodStartAccent };
    lm::MoodStripFader chopFlipFader { "chopFlip", "REVERSE", lm::kMoodStartAccent };
    lm::MoodStripFader chopGateFader { "chopGate", "GATE", lm::kMoodStartAccent };
    juce::Label moodDampLabel, moodWidthLabel, chopDampLabel, chopWidthLabel;
    lm::ZidaSegmentBar wetModeBar, moodModeBar, chopGridBar, chopPatternBar;
    lm::ChopVoiceModule chopVoiceModule;
    lm::MoodPageWidgets moodWidgets;
    lm::DesaturateEffect moodBypassLook;   // the MOOD widgets' look while the plug-in is bypassed

    lm::MasterStrip masterStrip { binding.param ("globalMix"), binding.param ("outputGain") };
    lm::EngineOffOverlay engineOffOverlay;
    juce::Image engineOffSnapshot;
    // The cover's picture painted ahead, and what it was painted for.
    struct EngineOffPictureAhead
    {
        juce::Image picture;   // desaturated once whole
        int engine = -1, stepsDone = 0;
        juce::Rectangle<int> bounds;
        float phase = 0.0f, pageOffFade = 0.0f, pageBloom = 0.0f, offFade = 0.0f, bloom = 0.0f, spread = 0.0f;
        bool lookBypassed = false, whole = false;
        bool lastStepLeft = false;   // painted over a slide: the last step left to its landing
    } engineOffAhead;
    int engineOffAheadTaken = 0;
    float flipPaintScale = 0.0f;   // the pixel scale the editor's frames (a flip's, a slide's) are painted at
    int engineOffEngine = -1;
    float engineOffFadeAmount = 0.0f;
    int engineOffFrames = 0;
    lm::ResizeGrip resizeGrip;
    lm::TipBar tipBar;

    juce::String hoverTipTitle, hoverTipBody;
    juce::String tipReportTitle, tipReportBody;
    double tipReportUntilMs = 0.0;
    juce::Component::SafePointer<juce::Component> hoverTipSource;

    lm::VeilOverlay veil;

    bool fileDragOver = false;
    juce::String dropLabel;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LarkmoorAudioProcessorEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LarkmoorAudioProcessorEditor)
};
