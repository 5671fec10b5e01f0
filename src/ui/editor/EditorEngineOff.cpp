#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"
#include "ui/draw/EngineOffLabel.h"
#include "ui/editor/FrameLogic.h"
#include "ui/editor/TipBar.h"
#include "ui/look/LookState.h"

// The cover over a switched-off engine's page: its picture, its fade and the
// click that turns the engine back on.

namespace
{
    // The flip's frames (counted from 0, as the tick sees them) on which a
    // switched-off HARMONIC page's cover picture is painted ahead, a paint
    // step each: the page's lower layers on lighter frames early in the flip
    // (beside the steps that ready its first paint), the housing and what
    // lies over it on the last flying frame, once the housing's pictures are
    // made (see prepareFlipPageFirstPaint), the picture then desaturated.
    constexpr int kHarmonicOffPictureFrames[lm::HarmonicPS2Panel::kPaintSteps] = { 4, 9, 10, 11, 12, 23 };
    // The frames before the resonator view's step on which its still layers
    // are made (the box, then the scan lines), so that the step finds them.
    constexpr int kHarmonicOffPictureLayersFrames[2] = { 5, 6 };
    // The slide's frames (counted from 1, as the tick sees them once it has
    // moved the slide on) on which a switched-off HARMONIC page's cover
    // picture is painted ahead, a paint step each but the last: the housing,
    // whose glow follows the clock, is painted as the slide lands.
    constexpr int kHarmonicOffPictureSlideFrames[lm::HarmonicPS2Panel::kPaintSteps - 1] = { 2, 3, 4, 5, 6 };
}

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
        // The picture painted ahead during the flip, where the page stands
        // as it was painted for: already desaturated.
        auto& ahead = engineOffAhead;
        const bool alike = ahead.engine == e && e == 3 && ahead.bounds == page->getBounds()
                           && ahead.phase == harmonicPage.harmAnimPhase && ahead.pageOffFade == harmonicPage.engineOffFade
                           && ahead.offFade == engineOffFade() && ahead.lookBypassed == lm::lookState (harmonicPage).bypassed;
        // Painted over a slide but for its last step: that step now, with the
        // glow as it stands (the bloom is read afresh by every paint).
        const bool lastStepNow = alike && ahead.lastStepLeft && ! ahead.whole && ahead.stepsDone == lm::HarmonicPS2Panel::kPaintSteps - 1;
        if (lastStepNow)
            paintEngineOffPictureStep (lm::HarmonicPS2Panel::kPaintSteps - 1);
        if (alike && ahead.whole
            && (lastStepNow || (ahead.pageBloom == harmonicPage.bloomFade && ahead.bloom == uiBloomFade())))
        {
            ++engineOffAheadTaken;
            if (ahead.spread > 0.02f)
            {
                engineOffSnapshot = ahead.picture;
                engineOffOverlay.snapshot = ahead.picture;
            }
            ahead = {};
            return;
        }
        ahead = {};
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

void LarkmoorAudioProcessorEditor::prepareEngineOffPictureAhead (int flipFrame)
{
    const bool slide = frame.switchActive;
    int step = -1;
    if (slide)
    {
        for (int i = 0; i < lm::HarmonicPS2Panel::kPaintSteps - 1; ++i)
            if (kHarmonicOffPictureSlideFrames[i] == flipFrame)
                step = i;
    }
    else
    {
        for (int i = 0; i < lm::HarmonicPS2Panel::kPaintSteps; ++i)
            if (kHarmonicOffPictureFrames[i] == flipFrame)
                step = i;
    }
    const int layers = slide                                       ? 0
                       : flipFrame == kHarmonicOffPictureLayersFrames[0] ? 7
                       : flipFrame == kHarmonicOffPictureLayersFrames[1] ? 8
                                                                         : 0;
    if (step < 0 && ! layers)
        return;
    auto& ahead = engineOffAhead;
    auto& page = harmonicPage;
    const int engine = frame.flipTargetEngine;
    const bool off = engine >= 0 && engine < lm::kNumFrameEngines
                     && (rawParam (lm::kEngineBypassIds[engine]) > 0.5f || (frame.soloEngine >= 0 && frame.soloEngine != engine));
    // Only at a pixel scale of 1, where the picture's paint shares the page's
    // cached layers with the screen's, and for a page without an effect
    // whose children are plain (see the last step below).
    bool plainChildren = true;
    for (auto* child : page.getChildren())
        plainChildren = plainChildren
                        && (! child->isVisible()
                            || (! child->isOpaque() && ! child->isTransformed() && ! child->isPaintingUnclipped()
                                && child->getCachedComponentImage() == nullptr));
    if (engine != 3 || ! off || flipPaintScale != 1.0f || (step > 0 && ahead.stepsDone != step) || ! plainChildren
        || page.getComponentEffect() != nullptr)
    {
        ahead = {};
        return;
    }
    const auto& to = frame.flipToRect.isEmpty() ? lm::FrameState::pageRect() : frame.flipToRect;
    const juce::Rectangle<int> bounds ((int) to.getX(), (int) to.getY(), (int) to.getWidth(), (int) to.getHeight());
    if (layers != 0)
    {
        // The resonator view's still layers, made for the bounds the page's
        // opening gives it.
        if (page.getBounds() == bounds)
            page.prepareFirstPaint (1.0f, layers);
        return;
    }

    // The animation time of the tick the page opens on: the phase moves on
    // and the flip's (or the slide's, already moved by this tick) progress
    // with it, a tick at a time, as the tick moves them.
    double phase = frame.animPhase;
    if (slide)
        for (float progress = frame.switchProgress; progress < 1.0f; progress += 0.07f)
            phase += 0.05;
    else
        for (float progress = frame.flipProgress + 0.04f; progress < 1.0f; progress += 0.04f)
            phase += 0.05;

    if (step == 0)
    {
        // The page gets its bounds now, as its opening will give them.
        page.setBounds (bounds);
        ahead = {};
        ahead.engine = engine;
        ahead.bounds = bounds;
        ahead.phase = (float) phase;
        ahead.pageOffFade = page.engineOffFade;
        ahead.pageBloom = page.bloomFade;
        ahead.offFade = engineOffFade();
        ahead.bloom = uiBloomFade();
        ahead.lookBypassed = lm::lookState (page).bypassed;
        ahead.lastStepLeft = slide;
        ahead.picture = juce::Image (page.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    }
    // Every step painted for the same page, time and looks, or none kept (the
    // bloom, which only the last step draws, moves with the clock over a slide).
    if (ahead.engine != engine || ahead.bounds != page.getBounds() || ahead.bounds != bounds || ahead.phase != (float) phase
        || ahead.pageOffFade != page.engineOffFade || ahead.offFade != engineOffFade() || ahead.lastStepLeft != slide
        || (! slide && (ahead.pageBloom != page.bloomFade || ahead.bloom != uiBloomFade()))
        || ahead.lookBypassed != lm::lookState (page).bypassed)
    {
        ahead = {};
        return;
    }
    paintEngineOffPictureStep (step);
}

void LarkmoorAudioProcessorEditor::paintEngineOffPictureStep (int step)
{
    auto& ahead = engineOffAhead;
    auto& page = harmonicPage;
    const float livePhase = page.harmAnimPhase;
    page.harmAnimPhase = ahead.phase;
    {
        juce::Graphics g (ahead.picture);
        page.paintAhead (g, step);
        // After the page's last step its children, as the page's own paint
        // draws them over it (each through its bounds, from its corner).
        if (step == lm::HarmonicPS2Panel::kPaintSteps - 1)
            for (auto* child : page.getChildren())
                if (child->isVisible())
                {
                    juce::Graphics::ScopedSaveState saved (g);
                    if (g.reduceClipRegion (child->getBounds()))
                    {
                        g.setOrigin (child->getPosition());
                        child->paintEntireComponent (g, false);
                    }
                }
    }
    page.harmAnimPhase = livePhase;
    ahead.stepsDone = step + 1;
    if (ahead.stepsDone == lm::HarmonicPS2Panel::kPaintSteps)
    {
        ahead.spread = lm::lmLuminanceSpread (ahead.picture);
        if (ahead.spread > 0.02f)
            lm::lmDesaturate (ahead.picture);
        ahead.whole = true;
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

    // Once the page stands open (a slide landed) a picture painted ahead has had its use.
    if (frame.pageOpen && ! frame.switchActive && (engineOffAhead.picture.isValid() || engineOffAhead.stepsDone > 0))
        engineOffAhead = {};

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
    // A trail frame rendered ahead on the flip (the engine switched off only
    // since) gives way to the priming's ten.
    moodVisualizer.dropTrailMadeAhead();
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
