/*
 * Builds the plug-in's window, lays out its fixed 900 x 750 frame and paints the home screen under
 * whatever page is open. The constructor wires the children's callbacks, restores what the
 * processor remembers and starts the timer; the timer then runs only while the editor can be seen.
 * Painting gathers the switches, the card art and the frame state into a scene, cuts away what
 * opaque pages hide and hands the rest to the main view's painter. The user's scale and the host's
 * scale are multiplied into one transform, so all layout stays in unscaled coordinates.
 */
#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"
#include "presets/LibraryPaths.h"
#include "presets/engine/EnginePrefs.h"
#include "ui/binding/KnobFactory.h"
#include "ui/editor/FrameLogic.h"
#include "ui/editor/home/FlatCardPicture.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/SharedUiResources.h"
#include "ui/platform/Platform.h"

namespace lm
{
SharedUiGuard::SharedUiGuard()
{
    ++lmLiveEditorCount;
}

SharedUiGuard::~SharedUiGuard()
{
    // The count is put back to 0 before the release, so the next editor to open starts from a true
    // zero.
    if (--lmLiveEditorCount <= 0)
    {
        lmLiveEditorCount = 0;
        lmReleaseSharedUiResources();
    }
}
}

LarkmoorAudioProcessorEditor::LarkmoorAudioProcessorEditor (LarkmoorAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), lanes (p.apvts, p.gestures)
{
    // Start-up: the shared preferences, the size, the look and the focus.
    lmPrefs();
    // This calls resized() at once, before any child has been added. The children are members and
    // already exist, so they take their bounds here, while their stacking comes from the order of
    // the add calls below.
    setSize (baseWidth, baseHeight);
    setLookAndFeel (&zidaLookAndFeel);
    zidaLookAndFeel.menuLookAndFeel = &terminalLookAndFeel;
    setWantsKeyboardFocus (true);
    starfield.seed (random);

    // Children, in their stacking order, first added lowest.
    addChildComponent (texturePage);
    buildTexturePage();
    addAndMakeVisible (presetBar);

    // The three buttons are all constructed with the text RANDOM, so these two get their own here.
    resetButton.text = "RESET";
    settingsButton.text = "SETTINGS";
    randomButton.onClick = [this] { onGlobalRandom(); };
    resetButton.onClick = [this] { onGlobalReset(); };
    clickShield.onClick = [this] (juce::Point<float> at) { onShieldClick (at); };
    settingsButton.onClick = [this] { onSettingsButton(); };
    addAndMakeVisible (randomButton);
    addAndMakeVisible (resetButton);
    // The shield spans the whole frame, so its place in the order matters: it lies above RANDOM
    // and RESET, and the settings button, added after it, stays above the shield.
    addAndMakeVisible (clickShield);
    addAndMakeVisible (settingsButton);

    buildHarmonicPage();
    addChildComponent (harmonicPage);
    buildMoodPage();
    addChildComponent (delayPage);
    buildDelayPage();
    addChildComponent (veil);
    buildDiffusionPage();
    addChildComponent (diffusionPage);
    linkPageRecorders();
    addChildComponent (presetBrowser);
    addChildComponent (presetNamePanel);

    randomButton.setTooltip ("RANDOM - Randomise the whole plugin. Levels and bypass states are left alone.");
    resetButton.setTooltip ("RESET - Return every parameter in the plugin to its factory default.");
    presetBar.setTooltip ("PRESET - Click the name to open the full preset browser. Arrows step through presets.");

    engineOffOverlay.onClick = [this] { onEngineOffClick(); };
    addChildComponent (engineOffOverlay);
    addAndMakeVisible (resizeGrip);
    masterStrip.onHoverTip = [this] (const juce::String& t, const juce::String& b) { onHoverTip (&masterStrip, t, b); };
    // Asked at each mouse move, so the strip follows the window's state without being told of
    // changes.
    masterStrip.isWindowInactive = [this] { return frame.windowInactive; };
    addAndMakeVisible (masterStrip);
    addAndMakeVisible (tipBar);

    delayPage.onHoverTip = [this] (const juce::String& t, const juce::String& b) { onHoverTip (&delayPage, t, b); };
    diffusionPage.onHoverTip = [this] (const juce::String& t, const juce::String& b) { onHoverTip (&diffusionPage, t, b); };
    harmonicPage.onHoverTip = [this] (const juce::String& t, const juce::String& b) { onHoverTip (&harmonicPage, t, b); };
    texturePage.onHoverTip = [this] (const juce::String& t, const juce::String& b) { onHoverTip (&texturePage, t, b); };
    tipBar.onFade = [this] { onTipBarFade(); };

    for (int e = 0; e < lm::kNumFrameEngines; ++e)
        setEngineControlsVisible (e, false);

    lm::seedCardArt (cardArt, random);

    // The processor's interface state: the card order (only a full permutation),
    // the scale, the last open page.
    {
        const auto order = processor.engineOrder.load();
        if (lm::frame::isEngineOrder (order))
            frame.cardOrder = order;
    }

    // The DELAY page's chain order: only a permutation of its six stages.
    {
        // One atomic load gives a single consistent order to check and copy, even if the
        // processor's value changes meanwhile.
        const auto chain = processor.delayChainOrder.load();
        std::array<bool, 6> seen {};
        bool permutation = true;
        for (int stage : chain)
        {
            // The range is tested first, because the stage is then used as an index into seen.
            // With 0, 1, 2, 2, 4, 5 the second 2 is already marked, so the order is refused.
            if (stage < 0 || stage >= 6 || seen[(size_t) stage])
                permutation = false;
            else
                seen[(size_t) stage] = true;
        }
        // The stored order is taken whole or not at all: one bad entry puts the default in every
        // place.
        for (size_t i = 0; i < delayPage.chainOrder.size(); ++i)
            delayPage.chainOrder[i] = permutation ? chain[i] : lm::kDefaultDelayChainOrder[i];
        delayPage.chainLayoutDone = false;
    }

    startTimer (tickMs);

    // The page is reopened from a later message, once construction has finished. Without a running
    // message manager the call could not be delivered, so it is not posted.
    if (const int last = processor.lastOpenEngine; last >= 0 && last < lm::kNumFrameEngines)
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->hasStopMessageBeenSent())
        {
            // The host may delete the editor before the message arrives; the weak reference is
            // then null and nothing happens.
            juce::WeakReference<LarkmoorAudioProcessorEditor> weak (this);
            juce::MessageManager::callAsync ([weak, last]
            {
                if (auto* editor = weak.get())
                    editor->reopenLastEngine (last);
            });
        }

    // Gives the normalised 0..1 values in the processor's parameter order, leaving out parameters
    // that are not ranged. Two snapshots can therefore be compared index by index. It is set
    // before captureBaseline() is called below.
    presetBar.parameterValues = [this]
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values.push_back (ranged->getValue());
        return values;
    };
    buildPresetLibrary();
    buildEngineDrawers();
    presetBar.captureBaseline();

    frame.pendingScale = lm::frame::readScaleSetting (settingsFile(), processor.uiScale);
    // The scale is only noted here, not applied. A stored 1.25 raises the flag, while 1.0005
    // counts as unscaled.
    frame.pendingScaleFlag = std::abs (frame.pendingScale - 1.0f) > 0.001f;

    // The recorder stores its lanes after every stop and clear; the knobs'
    // double-click clears their lane.
    lanes.recorder.storeText = [this] (const juce::String& text)
    { processor.apvts.state.setProperty ("gestureDelay", text, nullptr); };
    for (int lane = 0; lane < lm::kNumEditorLanes; ++lane)
        lanes.laneKnob (lane).onDoubleClick = [this] (int index) { onKnobGestureClear (index); };
    deserializeDelayGestures();   // construction reads the text; the first tick may take over the slots instead

    // A state without these properties gives a void value, and the members then keep their
    // defaults.
    if (auto name = processor.apvts.state.getProperty ("delayPresetName"); ! name.isVoid())
        delayPresetName = name.toString();
    if (auto user = processor.apvts.state.getProperty ("delayUserActive"); ! user.isVoid())
        delayUserActive = (bool) user;
}

LarkmoorAudioProcessorEditor::~LarkmoorAudioProcessorEditor()
{
    // The timer is a base class and would outlive the members its callback uses, so the ticks end
    // before anything is torn down.
    stopTimer();
    // A flip cut short by closing the editor leaves its card pictures behind.
    lm::releaseFlatCardPictures (cardArt);
    // The look is a member and is destroyed before the component base that refers to it, so the
    // link is cut here.
    setLookAndFeel (nullptr);
}

void LarkmoorAudioProcessorEditor::setupKnob (juce::Slider& knob, juce::Label& caption, const juce::String& text)
{
    lm::KnobSetup setup;
    setup.caption = &caption;
    setup.captionText = text;
    lm::addKnob (*this, knob, setup);
}

void LarkmoorAudioProcessorEditor::onKnobGestureClear (int lane)
{
    lanes.recorder.clearLane (lane);   // stores the text, so the lane stays cleared
}

void LarkmoorAudioProcessorEditor::deserializeDelayGestures()
{
    // Without the property this passes an empty text.
    lanes.recorder.readText (processor.apvts.state.getProperty ("gestureDelay").toString());
}

void LarkmoorAudioProcessorEditor::serializeDelayGestures()
{
    // Writes the same property as the recorder's storeText callback. The null undo manager keeps
    // lane changes out of any undo history.
    processor.apvts.state.setProperty ("gestureDelay", lanes.recorder.writeText(), nullptr);
}

juce::File LarkmoorAudioProcessorEditor::settingsFile()
{
    return lm::presetsRoot().getChildFile ("settings.xml");
}

//==============================================================================
float LarkmoorAudioProcessorEditor::rawParam (const char* id) const noexcept
{
    // The value is in the parameter's own units, unlike the 0..1 that setParamNotifying() takes.
    // An unknown id has no value to point at and reads as 0.
    if (auto* value = processor.apvts.getRawParameterValue (id))
        return value->load (std::memory_order_relaxed);
    return 0.0f;
}

void LarkmoorAudioProcessorEditor::setParamNotifying (const char* id, float normalised)
{
    // One host change gesture around the single value, as for any click.
    binding.param (id).setNorm (normalised);
}

lm::EngineSwitches LarkmoorAudioProcessorEditor::readSwitches() const noexcept
{
    lm::EngineSwitches switches;
    // A switch parameter is held as a float, 0 or 1, so the middle decides. The whole plug-in's
    // bypass comes from the look state instead of a parameter read here.
    for (int e = 0; e < lm::kNumFrameEngines; ++e)
        switches.bypassed[(size_t) e] = rawParam (lm::kEngineBypassIds[e]) > 0.5f;
    switches.pluginBypassed = look.bypassed;
    return switches;
}

void LarkmoorAudioProcessorEditor::writeEngineOrder (const std::array<int, lm::kNumFrameEngines>& order)
{
    // One write hands the audio thread the whole order.
    processor.engineOrder.store (order);
}

void LarkmoorAudioProcessorEditor::setMoodTint (juce::Colour tint) noexcept
{
    // The tint is held twice: widgets read it from the look state, and the knob drawing from its
    // look-and-feel. Setting only one would leave the two in different colours.
    look.tint = tint;
    zidaLookAndFeel.tint = tint;
}

void LarkmoorAudioProcessorEditor::onHoverTip (juce::Component* source, const juce::String& title, const juce::String& body)
{
    // Only remembers the text and who sent it; nothing is shown from here. The source is a safe
    // pointer, which turns null if that component is deleted.
    hoverTipTitle = title;
    hoverTipBody = body;
    hoverTipSource = source;
}

// MOOD gives only its visualiser, since its other widgets are the editor's own children. Any
// number outside 0..4 gives null, which callers must check.
juce::Component* LarkmoorAudioProcessorEditor::pageComponent (int engine) noexcept
{
    switch (engine)
    {
        case 0: return &delayPage;
        case 1: return &diffusionPage;
        case 2: return &texturePage;
        case 3: return &harmonicPage;
        case 4: return &moodVisualizer;
        default: return nullptr;
    }
}

float LarkmoorAudioProcessorEditor::outputPeak() const
{
    const auto& peaks = processor.engines.output.published.outputPeak;
    // The louder of the two published channels counts, so a signal on one side alone still shows.
    return juce::jmax (peaks[0].load (std::memory_order_relaxed), peaks[1].load (std::memory_order_relaxed));
}

float LarkmoorAudioProcessorEditor::rawParameter (const char* id) const
{
    return rawParam (id);
}

juce::Point<float> LarkmoorAudioProcessorEditor::mouseInEditor() const
{
    // A null source means screen coordinates. The conversion also undoes the editor's transform,
    // so at a total scale of 1.5 a point 300 pixels from the left edge becomes 200.
    return getLocalPoint (nullptr, lm::platform().mouseScreenPosition());
}

//==============================================================================
void LarkmoorAudioProcessorEditor::resized()
{
    // All bounds are in the unscaled 900 x 750 frame. A change of scale goes through the transform
    // and needs no new numbers here.
    presetBar.setBounds (280, 60, 340, 48);
    resetButton.setBounds (590, 710, 90, 34);
    randomButton.setBounds (688, 710, 90, 34);
    settingsButton.setBounds (786, 710, 90, 34);
    clickShield.setBounds (0, 0, 900, 750);
    engineOffOverlay.setBounds (54, 56, 792, 637);
    resizeGrip.setBounds (872, 722, 26, 26);
    // Passing false raises the component without activating it, so a layout does not take the
    // keyboard focus.
    resizeGrip.toFront (false);
    masterStrip.setBounds (644, 18, 242, 30);
    masterStrip.toFront (false);
    tipBar.setBounds (14, 680, 560, 66);
    tipBar.toFront (false);
    presetBrowser.setBounds (0, 0, 900, 750);
    presetBrowser.onModalClick = [this] (juce::Point<int> p) { return handleModalClick (p); };
    auto forwardShowModal = [this] (const juce::String& t, const juce::String& b, const juce::StringArray& buttons,
                                    std::function<void (int)> callback) { showModal (t, b, buttons, std::move (callback)); };
    presetBar.onShowModal = forwardShowModal;
    presetBrowser.onShowModal = forwardShowModal;
    presetNamePanel.setBounds (0, 0, 900, 750);

    if (frame.zoomedEngine >= 0)
    {
        // Laying out the open page comes first. The cover is then raised, and the tip bar, master
        // strip and resize grip after it, so those three stay on top of the cover.
        layoutFlipControls (frame.flipTargetEngine);
        engineOffOverlay.toFront (false);
        tipBar.toFront (false);
        masterStrip.toFront (false);
        resizeGrip.toFront (false);
    }
}

void LarkmoorAudioProcessorEditor::applyScale (float scale)
{
    frame.editorScale = scale;
    // Only the user's scale is stored. The host's factor belongs to the current window and is left
    // out of both the processor and the settings file.
    processor.uiScale = scale;
    lm::frame::writeScaleSetting (settingsFile(), scale);
    // A user scale of 1.25 on a host scale of 2 draws at 2.5, while the bounds below keep the base
    // size.
    setTransform (juce::AffineTransform::scale (scale * hostScale));
    setBounds (getX(), getY(), baseWidth, baseHeight);
}

void LarkmoorAudioProcessorEditor::setScaleFactor (float newScale)
{
    // A host's content scale combines with the user's interface scale.
    hostScale = newScale > 0.0f ? newScale : 1.0f;
    // The user's part is reused unchanged, and nothing is written to the settings file.
    setTransform (juce::AffineTransform::scale (frame.editorScale * hostScale));
    setBounds (getX(), getY(), baseWidth, baseHeight);
}

void LarkmoorAudioProcessorEditor::visibilityChanged()
{
    if (isVisible())
    {
        // Starting a running timer again would restart its interval, hence the test.
        if (! isTimerRunning())
            startTimer (tickMs);
    }
    else
    {
        stopTimer();
    }
}

void LarkmoorAudioProcessorEditor::parentHierarchyChanged()
{
    // Being visible is not enough: a hidden parent also hides the editor, so the timer stops for
    // that case too.
    if (! isShowing())
    {
        stopTimer();
        return;
    }
    if (! isTimerRunning())
        startTimer (tickMs);

    // Focus is taken once in the editor's life. Without a peer there is no window to focus yet, so
    // the flag stays down and the next hierarchy change tries again.
    if (! frame.initialFocusTaken)
        if (auto* peer = getPeer())
        {
            if (! peer->isFocused())
                grabKeyboardFocus();
            frame.initialFocusTaken = true;
        }
}

bool LarkmoorAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // Without the in-editor modal every key belongs to the host.
    if (! modal.isOpen || key != juce::KeyPress::escapeKey)
        return false;
    // The callback is taken out as the modal closes and runs last, so it can open another modal
    // without this code closing that one.
    auto callback = modal.close();
    clickShieldUpkeep();
    repaint();
    if (callback)
        callback (-1);
    return true;
}

//==============================================================================
lm::HomeScene LarkmoorAudioProcessorEditor::makeScene (lm::EngineSwitches& switches, lm::CardScene& cards, lm::FlipScene& flip)
{
    // The scene is built for one drawing call. Its lambdas capture this editor and its cache
    // pointer leads to a member, so it must not outlive the editor.
    lm::HomeScene scene { frame, switches, cards, flip, titleBar };
    scene.width = getWidth();
    scene.height = getHeight();
    scene.presetBarBounds = presetBar.getBounds();
    scene.paintPresetBar = [this] (juce::Graphics& g) { presetBar.paint (g); };
    scene.drawStarfield = [this] (juce::Graphics& g) { starfield.draw (g, frame.animPhase, ! frame.flipInProgress); };
    scene.paintCache = &homePaintCache;
    return scene;
}

void LarkmoorAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The switches are read once, so the cards and the flip in this frame agree even if a
    // parameter changes while painting.
    auto switches = readSwitches();
    lm::CardScene cards { frame, switches, cardArt, this };
    lm::FlipScene flip { cards, frame };
    flip.moodTint = moodVisualizer.currentTint();
    flip.engineOffFade = engineOffFade();
    flip.bloomFade = uiBloomFade();
    auto scene = makeScene (switches, cards, flip);

    // The MOOD page's visualiser paints every pixel of its inside opaquely, so
    // the home picture, the page glow and the vignette under it are left out
    // there (each repaint of a MOOD widget would otherwise redraw them).
    if (moodVisualizer.isVisible() && moodVisualizer.getTransform().isIdentity())
    {
        // The region is in the visualiser's own coordinates and is moved into the editor's. That
        // shift is right only without a transform, which is why a page in flight is not cut out.
        auto covered = moodVisualizer.opaqueInterior();
        covered.offsetAll (moodVisualizer.getPosition());
        for (const auto& r : covered)
            g.excludeClipRegion (r);
    }
    // The same for a page standing in place: whatever the editor draws under
    // its opaque ground (the home picture, the flip card at rest) is never seen.
    frame.cardUnderStillPage = false;
    // Only engines 0 to 3 are checked, as the MOOD visualiser was handled above. A page that is
    // moving or partly see-through still needs the picture beneath it.
    for (int engine = 0; engine < 4; ++engine)
        if (auto* page = pageComponent (engine);
            page != nullptr && page->isVisible() && page->getTransform().isIdentity() && page->getAlpha() >= 1.0f)
        {
            // A page that is not such a panel gives null, and both opacity flags below then stay
            // false.
            const auto* panel = dynamic_cast<const lm::StandInPanel*> (page);
            const bool nearCorners = panel != nullptr && panel->opaqueNearCorners();
            // A page whose ground is opaque to its edges: when all that is
            // painted lies on the page (a repaint the page asked for), the
            // editor leaves out all but its rim too. (Only then: the clip's
            // new rectangles would otherwise split the runs of what is drawn
            // round the page, and the renderer blends a run's first pixel
            // a little differently.)
            const bool toEdges = panel != nullptr && panel->opaqueToEdges() && page->getBounds().contains (g.getClipBounds());
            for (const auto& r : lm::frame::pageOpaqueInterior (page->getBounds(), nearCorners, toEdges ? 2 : -1))
                g.excludeClipRegion (r);
            if (toEdges && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f)
                g.excludeClipRegion (lm::frame::pageLeftRim (page->getBounds(), 2));
            frame.cardUnderStillPage = frame.cardUnderStillPage || nearCorners;
        }
    // The veil laid opaquely over a page as it opens hides the resting cards under it.
    scene.coveredAbove = veil.opaqueInterior();
    lm::paintMainView (g, scene);
    // The frame state is shared with buildHomeScreenCache(), so the flag is lowered again and
    // holds for this painting alone.
    frame.cardUnderStillPage = false;
    prepareFlipPageFirstPaint (g);
}


void LarkmoorAudioProcessorEditor::buildHomeScreenCache()
{
    // Sets up the same kind of scene as paint(), but leaves the flip's tint and fades at their
    // defaults.
    auto switches = readSwitches();
    lm::CardScene cards { frame, switches, cardArt, this };
    lm::FlipScene flip { cards, frame };
    auto scene = makeScene (switches, cards, flip);
    lm::buildHomeScreenCache (scene);
}

size_t LarkmoorAudioProcessorEditor::imageBytes() const
{
    size_t total = 0;
    for (const auto* image : { &frame.homeCacheImage, &frame.homeCachePrevious, &frame.switchOutImage, &frame.switchInImage,
                               &homePaintCache.flipSnapshot.front })
        if (image->isValid())
            total += (size_t) image->getWidth() * (size_t) image->getHeight() * 4;
    return total + settingsPanel.imageBytes() + modal.cardLayer.bytes() + cardArt.faceImageBytes();
}

// The file drop is in EditorPresets.cpp.
