#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"
#include "ui/editor/FrameLogic.h"
#include "ui/look/Palette.h"

namespace
{
    // True while the preset browser is open, opaque and over the whole editor:
    // nothing beneath it shows.
    bool browserCoversEditor (const lm::PresetBrowser& browser, juce::Rectangle<int> editorBounds)
    {
        return browser.isVisible() && browser.isOpaque() && browser.getBounds().contains (editorBounds);
    }
}

// The editor's 33 ms tick: a fixed sequence of duties. The first half runs on
// every tick; the second only while the window has a focused peer, so an
// inactive window freezes the main view.

bool LarkmoorAudioProcessorEditor::isWindowFocusedForTick()
{
    auto* peer = getPeer();
    return peer != nullptr && peer->isFocused();
}

void LarkmoorAudioProcessorEditor::timerCallback()
{
    tickSteps.clear();

    traceStep (1);
    runDeveloperProbes();

    traceStep (2);
    {
        auto* peer = getPeer();
        lm::updateWindowInactivity (frame.windowInactive, frame.inactiveSince, peer != nullptr,
                                    peer != nullptr && isWindowFocusedForTick(), juce::Time::getMillisecondCounterHiRes() * 0.001);
    }

    traceStep (3);
    idleGesturePlayback();
    traceStep (4);
    pageBloomBookkeeping();
    if (firstTick)
    {
        traceStep (5);
        firstTickLaneRestore();
    }
    traceStep (6);
    rereadGestureTexts();
    traceStep (7);
    harmonicMirrorFlags();

    traceStep (8);
    if (frame.pendingScaleFlag)
    {
        frame.pendingScaleFlag = false;
        applyScale (frame.pendingScale);
    }
    firstTick = false;

    traceStep (9);
    syncCardOrderFromProcessor();

    traceStep (10);
    frame.windowFocused = isWindowFocusedForTick();
    if (! frame.windowFocused)
    {
        frame.refocusClickPending = true;
        gestureTickRecord();
        return;
    }

    traceStep (11);
    gestureTickRecord();
    traceStep (12);
    showLaneGestures();
    traceStep (13);
    updateTipFromMouse();

    traceStep (14);
    frame.animPhase += 0.05;
    zidaLookAndFeel.phase = (float) frame.animPhase;

    traceStep (15);
    applyMoodTint();

    traceStep (16);
    const bool bypassed = processor.published.bypassActive.load (std::memory_order_relaxed);
    if (bypassed != look.bypassed)
        lm::setMoodWidgetsEffect (moodWidgets, bypassed ? &moodBypassLook : nullptr);
    look.bypassed = bypassed;
    zidaLookAndFeel.bypassed = bypassed;
    const auto switches = readSwitches();

    traceStep (17);
    soloCheck (switches);

    traceStep (18);
    frame.pageReveal = lm::frame::pageRevealFor (frame);

    traceStep (19);
    homeCacheUpkeep (switches);

    traceStep (20);
    masterStrip.phase = frame.animPhase;
    masterStrip.repaint();
    resizeGrip.phase = frame.animPhase;
    publishPageLooks();
    if (frame.zoomedEngine < 0 && ! browserCoversEditor (presetBrowser, getLocalBounds()))
        presetBar.repaint();
    if (presetBrowser.isVisible())
        presetBrowser.animationTick();
    for (auto* button : { &randomButton, &resetButton, &settingsButton })
        if (button->flash > 0.0f)
        {
            button->flash = lm::decayFlash (button->flash);
            button->repaint();
        }

    traceStep (21);
    clickShieldUpkeep();

    traceStep (22);
    logoAnimation (switches);

    traceStep (23);
    laneKnobPhases();
    traceStep (24);
    delayGestureView();
    traceStep (25);
    moodWidgetSync();

    traceStep (26);
    // At rest the cards' easing is part of the home screen's motion.
    if (lm::frame::stepCardAnimations (frame) && frame.zoomedEngine < 0 && ! homeScreenAtRest())
        repaint();

    traceStep (27);
    navigationStep();

    traceStep (28);
    cardArtAndSkyStep();

    traceStep (29);
    veilStep();

    traceStep (30);
    starfield.step (random);

    traceStep (31);
    repaintDecision();

    traceStep (32);
    engineOffOverlayStep();
}

void LarkmoorAudioProcessorEditor::syncCardOrderFromProcessor()
{
    if (frame.dragSlot >= 0)
        return;
    const auto order = processor.engineOrder.load();
    if (order == frame.cardOrder || ! lm::frame::isEngineOrder (order))
        return;
    frame.cardOrder = order;
    frame.cardHoverShift.fill (0.0f);
    frame.cardSlotOffsetX.fill (0.0f);
    repaint();
}

void LarkmoorAudioProcessorEditor::soloCheck (const lm::EngineSwitches& switches)
{
    if (frame.soloEngine >= 0 && ! lm::frame::soloPatternHolds (frame.soloEngine, switches.bypassed))
    {
        frame.soloEngine = -1;
        repaint();
    }
}

void LarkmoorAudioProcessorEditor::homeCacheUpkeep (const lm::EngineSwitches& switches)
{
    const int key = lm::frame::homeStateKeyFor (frame.soloEngine, switches.bypassed);
    if (key != frame.homeStateKey)
    {
        if (frame.homeStateKey >= 0)
        {
            if (frame.zoomedEngine < 0)
            {
                frame.homeCacheValid = false;
                repaint();
            }
            else
            {
                frame.homeCachePrevious = frame.homeCacheImage;
                frame.homeCacheSkipEngine = frame.zoomedEngine;
                buildHomeScreenCache();
                frame.homeCacheSkipEngine = -1;
                if (frame.homeCachePrevious.isValid())
                    frame.homeCacheFade = 0.0f;
            }
        }
        frame.homeStateKey = key;
    }

    if (frame.homeCacheFade < 1.0f)
    {
        frame.homeCacheFade = juce::jmin (frame.homeCacheFade + 0.08f, 1.0f);
        if (frame.homeCacheFade >= 1.0f)
            frame.homeCachePrevious = {};
        repaint();
    }
}

void LarkmoorAudioProcessorEditor::clickShieldUpkeep()
{
    const bool wanted = settingsOpen || modal.isOpen;
    if (wanted)
    {
        if (! clickShield.isVisible())
            clickShield.setVisible (true);
        clickShield.toFront (false);
    }
    else if (clickShield.isVisible())
    {
        clickShield.setVisible (false);
    }
}

void LarkmoorAudioProcessorEditor::logoAnimation (const lm::EngineSwitches& switches)
{
    const int repaintKind = lm::frame::stepLogo (frame, switches.pluginBypassed, switches.bypassed);
    // While the logo changes it is drawn live; once still it is drawn at its
    // last look, then from its picture: two more paints of its area.
    logoStillTicks = repaintKind != 0 ? 0 : juce::jmin (logoStillTicks + 1, 3);
    if ((repaintKind == 0 && logoStillTicks > 2) || frame.zoomedEngine >= 0)
        return;
    if (repaintKind == 2)
        repaint();
    else if (const auto area = lm::frame::logoRepaintArea (frame, getLocalBounds()); ! area.isEmpty())
        repaint (area);
}

void LarkmoorAudioProcessorEditor::repaintDecision()
{
    const bool settled = frame.flipInProgress && frame.pageOpen && ! frame.switchActive && frame.pageReveal >= 0.999f
                         && frame.homeCacheValid && frame.veilAlpha <= 0.0f && frame.pageFlash <= 0.0f
                         && frame.homeCacheFade >= 1.0f && uiBloomFade() >= 0.999f;
    // On the home screen at rest only what moves is asked for. Once a page
    // stands open, the MOOD tint colours only the MOOD page (its glow and widgets).
    const auto tint = zidaLookAndFeel.tint;
    if (! settled)
    {
        if (tint == frame.lastPaintedTint && homeScreenAtRest())
            repaintHomeMotion();
        else
            repaint();
    }
    else if (tint != frame.lastPaintedTint && frame.flipTargetEngine == 4)
        repaint (frame.flipToRect.getSmallestIntegerContainer());
    frame.lastPaintedTint = tint;
}

bool LarkmoorAudioProcessorEditor::homeScreenAtRest() const noexcept
{
    return frame.zoomedEngine < 0 && ! frame.flipInProgress && ! frame.switchActive && frame.pageReveal <= 0.0f
           && ! frame.dragActive && frame.dragSlot < 0 && ! (frame.dropSettleSlot >= 0 && frame.dropSettle < 1.0f)
           && frame.homeCacheFade >= 1.0f && frame.pageFlash <= 0.0f && frame.veilAlpha <= 0.0f
           // what the editor paints over its children follows the mouse
           && ! settingsOpen && ! modal.isOpen && ! fileDragOver;
}

void LarkmoorAudioProcessorEditor::repaintHomeMotion()
{
    // What moves now, and what moved at the last tick (to be painted away).
    juce::RectangleList<int> now;
    // Under an opaque preset browser nothing of the home screen shows; closing
    // the browser repaints what it covered.
    const bool covered = browserCoversEditor (presetBrowser, getLocalBounds());
    if (! covered)
    {
        lm::addHomeCardsArea (now, frame);
        starfield.addMovingArea (now, frame.animPhase);
    }
    auto asked = homeMotionAsked;
    asked.add (now);
    homeMotionAsked = std::move (now);
    // No consolidate(): on this many small pieces it costs milliseconds per
    // tick, and the window merges what it is asked to repaint anyway.
    for (const auto& r : asked)
        repaint (r);

    // The tip's title, the resize grip and the pill buttons pulse with the clock.
    tipBar.repaint (0, 0, tipBar.getWidth(), 22);
    resizeGrip.repaint();
    if (! covered)
        for (auto* button : { static_cast<juce::Component*> (&resetButton), static_cast<juce::Component*> (&randomButton),
                              static_cast<juce::Component*> (&settingsButton) })
            button->repaint();
}
