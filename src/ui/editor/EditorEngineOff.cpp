#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"
#include "ui/draw/EngineOffLabel.h"
#include "ui/editor/FrameLogic.h"
#include "ui/editor/TipBar.h"

// The cover over a switched-off engine's page: its picture, its fade and the
// click that turns the engine back on.

void LarkmoorAudioProcessorEditor::onEngineOffClick()
{
    if (frame.refocusClickPending)
    {
        frame.refocusClickPending = false;
        return;
    }
    const int e = engineOffOverlay.engine;
    if (e < 0 || e >= lm::kNumFrameEngines)
        return;
    if (frame.soloEngine >= 0 && frame.soloEngine != e)
        frame.soloEngine = -1;
    setParamNotifying (lm::kEngineBypassIds[e], 0.0f);
    repaint();
}

void LarkmoorAudioProcessorEditor::takeEngineOffPicture (int e)
{
    engineOffOverlay.setVisible (false);
    juce::Image picture;

    auto* page = e >= 0 && e < 4 ? pageComponent (e) : nullptr;
    if (page != nullptr && page->isVisible() && page->getWidth() > 8)
    {
        engineOffOverlay.setBounds (page->getBounds());
        picture = page->createComponentSnapshot (page->getLocalBounds(), false, 1.0f);
    }
    else
    {
        const juce::Rectangle<int> area ((int) frame.flipToRect.getX(), (int) frame.flipToRect.getY(),
                                         (int) frame.flipToRect.getWidth(), (int) frame.flipToRect.getHeight());
        engineOffOverlay.setBounds (area);
        if (e == 4)
            cardArt.moodArtFade = 1.0f;
        const bool veilWasVisible = veil.isVisible();
        if (veilWasVisible)
            veil.setVisible (false);
        const auto whole = createComponentSnapshot (getLocalBounds(), true, 1.0f);
        if (veilWasVisible)
            veil.setVisible (true);
        const auto crop = area.getIntersection (whole.getBounds());
        if (! crop.isEmpty())
        {
            picture = juce::Image (juce::Image::ARGB, crop.getWidth(), crop.getHeight(), true);
            juce::Graphics g (picture);
            g.drawImageAt (whole, -crop.getX(), -crop.getY());
        }
    }

    if (picture.isValid() && lm::lmLuminanceSpread (picture) > 0.02f)
    {
        lm::lmDesaturate (picture);
        engineOffSnapshot = picture;
        engineOffOverlay.snapshot = picture;
    }
}

void LarkmoorAudioProcessorEditor::engineOffOverlayStep()
{
    const int e = frame.zoomedEngine;
    const float prev = engineOffFadeAmount;

    bool off = false;
    if (e >= 0 && e < lm::kNumFrameEngines && frame.pageOpen)
        off = rawParam (lm::kEngineBypassIds[e]) > 0.5f || (frame.soloEngine >= 0 && frame.soloEngine != e);

    if (frame.switchActive)
    {
        engineOffFadeAmount = 0.0f;
        engineOffFrames = 0;
        if (engineOffOverlay.isVisible())
            engineOffOverlay.setVisible (false);
        return;
    }

    if (! off)
    {
        engineOffFadeAmount *= 0.78f;
        if (engineOffFadeAmount < 0.003f)
            engineOffFadeAmount = 0.0f;
        if (engineOffFadeAmount == 0.0f)
        {
            engineOffEngine = -1;
            engineOffFrames = 0;
            engineOffOverlay.snapshot = {};
            engineOffSnapshot = {};
        }
    }
    else
    {
        if (engineOffEngine != e)
        {
            engineOffEngine = e;
            engineOffFrames = 0;
        }
        engineOffOverlay.label = lm::kEngineNames[e];
        engineOffOverlay.engine = e;
        if (engineOffFrames < 61)
            ++engineOffFrames;
        bool canTakePicture = true;
        if (e == 4)
        {
            cardArt.moodArtFade = 1.0f;
            // A visualiser that has not painted since its last resize is primed
            // first, so the picture shows it running.
            canTakePicture = primeMoodVisualizer();
        }

        // A page that shows nothing yet (a blank picture) is tried again on the
        // next ticks, but only until the cover would show without a picture.
        if (canTakePicture && ! engineOffOverlay.snapshot.isValid() && engineOffFrames < 27)
            takeEngineOffPicture (e);

        if (engineOffOverlay.snapshot.isValid() || engineOffFrames >= 27)
            engineOffFadeAmount = 1.0f;
    }

    engineOffOverlay.opacity = engineOffFadeAmount;
    engineOffOverlay.phase = frame.animPhase;
    const bool show = engineOffFadeAmount > 0.002f;
    if (show != engineOffOverlay.isVisible())
        engineOffOverlay.setVisible (show);
    engineOffOverlay.setInterceptsMouseClicks (engineOffFadeAmount > 0.5f, false);
    if (show)
        engineOffOverlay.repaint();
    if (std::abs (engineOffFadeAmount - prev) > 0.0005f)
        repaint();
}

bool LarkmoorAudioProcessorEditor::primeMoodVisualizer()
{
    if (moodVisualizer.hasPainted)
        return true;
    if (! moodVisualizer.isVisible())
        return false;
    if (moodVisualizer.getWidth() > 7 && moodVisualizer.getHeight() > 7)
    {
        juce::Image scratch (juce::Image::ARGB, moodVisualizer.getWidth(), moodVisualizer.getHeight(), true);
        for (int i = 0; i < 10; ++i)
        {
            ++moodVisualizer.frameCounter;   // each paint renders a new frame into the trail
            juce::Graphics g (scratch);
            moodVisualizer.paintEntireComponent (g, false);
        }
    }
    return moodVisualizer.hasPainted;
}
