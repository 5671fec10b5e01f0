#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"
#include "ui/draw/EngineOffLabel.h"
#include "ui/editor/FrameLogic.h"
#include "ui/editor/home/FlatCardPicture.h"
#include "ui/look/HousingArt.h"

#include <cmath>
#include <vector>

// Between the home screen and the engine pages: the flip into a page and back,
// the slide from page to page, and which widgets each page shows.

namespace
{
    juce::Rectangle<int> truncated (juce::Rectangle<float> r)
    {
        return { (int) r.getX(), (int) r.getY(), (int) r.getWidth(), (int) r.getHeight() };
    }

    // Readies what the page a flip opens would otherwise build on the frame
    // it first shows: the shared housing pictures its frame is drawn from,
    // decoded band by band, the bands left shared over the flying frames
    // (evenly, DELAY's by the weights below) (the first pictures the home screen, the last opens the page).
    // `frameIndex` counts the flip's frames from 0.
    // The last of a flip's frames on which the card flies (the next opens the page).
    constexpr int kLastFlyingFrame = 23;
    // The DIFFUSION background's work units a home-screen tick spends ahead
    // (a dozen rows of its picture).
    constexpr int kDiffusionHomeWork = 24;
    // How the DIFFUSION background's work is shared over the flying frames
    // (indexed by frame): by the room each frame leaves, the card's own
    // drawing and the other prepare steps being heavier on frames 1-3 and 6-8
    // (the card large and turning) and on 18 and 21-23 (the housing frame
    // re-hued, the frame overlay drawn). The picture's last rows and its
    // copy's start (the hue scan) fall about frames 19-20; the light tail
    // takes the copy.
    constexpr int kDiffusionBackgroundWeights[kLastFlyingFrame + 1] = { 0,  12, 27, 31, 55, 37, 23, 9,  13, 70, 59, 63,
                                                                        57, 59, 51, 61, 53, 59, 15, 59, 30, 12, 14, 8 };

    // How DELAY's housing pictures are shared over its flying frames (indexed
    // by frame): none on the frames that draw its back layer (3-5 and 9), less
    // on those where the card's own drawing is heavier (7-8), the rest by the room left.
    constexpr int kDelayHousingWeights[kLastFlyingFrame + 1] = { 0,  20, 22, 0,  0,  0,  30, 23, 22, 0,  45, 50,
                                                                 30, 30, 32, 36, 0,  0,  0,  0,  0,  0,  0,  0 };
    // Shared evenly.
    constexpr int kEvenWeights[kLastFlyingFrame + 1] = { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };

    // DIFFUSION's frame overlay is painted ahead in this many bands of rows,
    // over its last three flying frames: those before each frame's end (its
    // lower rows cost more, and the frames before have more of the background
    // and the rim's re-hue to do).
    constexpr int kDiffusionOverlayBands = 16;
    constexpr int kDiffusionOverlayBandEnds[3] = { 6, 11, 16 };

    // The step of the flip's parts table that gives the MOOD visualiser its
    // bounds and layout inputs (the others are its own prepare steps).
    constexpr int kMoodLayoutStep = 10;

    void prepareFlipPage (int engine, int frameIndex)
    {
        // Done two frames before the last flying one, whose paints draw
        // from them (see prepareFlipPageFirstPaint); for TEXTURE four, HARMONIC
        // five and DELAY eight, their housings drawn a band a frame over the
        // last three flying frames (HARMONIC's over the three before the last,
        // which paints its engine-off picture's top layers; DELAY's frame
        // re-hued over the three frames before its other pictures); for
        // DIFFUSION six, its frame re-hued over the four frames after (see
        // navigationStep).
        const int lastFlyingFrame = kLastFlyingFrame - (engine == 0 ? 8 : engine == 1 ? 6 : engine == 3 ? 5 : engine == 2 ? 4 : 2);
        if (frameIndex < 1 || frameIndex > lastFlyingFrame)
            return;
        using Layer = lm::HousingLayer;
        // DELAY, TEXTURE and HARMONIC draw the whole housing, DIFFUSION its
        // haze and rim; MOOD none of it.
        std::vector<Layer> layers;
        if (engine == 1)
            layers = { Layer::haze, Layer::rim };
        else if (engine >= 0 && engine < 4)
            layers = { Layer::haze, Layer::rim, Layer::grain };

        int left = 0;
        for (auto layer : layers)
            left += lm::housingLayerBandsLeft (layer);
        int bands = lm::frame::weightedShare (left, engine == 0 ? kDelayHousingWeights : kEvenWeights, frameIndex, lastFlyingFrame);
        if (bands <= 0)
            return;
        for (auto layer : layers)
        {
            const int before = lm::housingLayerBandsLeft (layer);
            lm::decodeHousingLayerAhead (layer, bands);
            bands -= before - lm::housingLayerBandsLeft (layer);
            if (bands <= 0)
                break;
        }
    }
}

void LarkmoorAudioProcessorEditor::setEngineControlsVisible (int engine, bool show)
{
    if (! show)
    {
        delayPage.closeDrawerFromOutside();
        texturePage.closeDrawerFromOutside();
        harmonicPage.closeDrawerFromOutside();
        diffusionPage.closeDrawerFromOutside();
        closeEngineDrawers();
    }
    if (! (show && engine == 2))
        texturePage.setVisible (false);
    if (! (show && engine == 1))
        diffusionPage.setVisible (false);

    if (engine == 4)
        setMoodControlsVisible (show);
    else if (auto* page = pageComponent (engine))
        page->setVisible (show);

    if (show)
        layoutFlipControls (engine);
}

void LarkmoorAudioProcessorEditor::layoutFlipControls (int engine)
{
    const auto r = truncated (frame.flipToRect.isEmpty() ? lm::FrameState::pageRect() : frame.flipToRect);
    if (engine == 4)
        layoutMoodControls();
    else if (auto* page = pageComponent (engine))
        page->setBounds (r);

    engineOffOverlay.toFront (false);
    tipBar.toFront (false);
    masterStrip.toFront (false);
    resizeGrip.toFront (false);
}

void LarkmoorAudioProcessorEditor::prepareFlipPageFirstPaint (juce::Graphics& g)
{
    {
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        flipPaintScale = std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
    }
    if (! frame.flipInProgress || ! frame.flipOpening || frame.switchActive)
    {
        flipPagePreparedStep = -1;
        return;
    }
    // Some of the page's first-paint work, on flying frames: TEXTURE's frame
    // images (on a light early frame), its still
    // layer's images (on the light frame before), its still face, the images
    // its glow is put together in (a third on each of the two light frames
    // before those and on the one after), then its glow, and DELAY's back layer (a quarter of its rows at a
    // time, on frames that decode no housing pictures, the last and heaviest
    // quarter on the lightest) on the lighter frames (the card still small,
    // its face pictures drawn), then its opaque copy (on the light frame as
    // its frame's re-hue starts), its kept pieces (the EQ's, the bend
    // panel's, the tiles', the left column's, the mode panel's) each on a
    // light frame of its own, DELAY's other still
    // layers on the last flying frame (the lightest, before its housing is
    // finished); the pictures DELAY's,
    // HARMONIC's and TEXTURE's housings are drawn from, then the housings, on
    // the last flying frames, once the housing pictures are decoded (see
    // prepareFlipPage): HARMONIC's glow six frames before the last, its
    // pictures in two halves (all but the frame's, then the frame's) on the
    // next two, its still housing in thirds on the three after (the last
    // left to its engine-off picture, see prepareEngineOffPictureAhead); DELAY's and TEXTURE's
    // pictures three frames before the last (DELAY's frame re-hued, a third
    // of its rows a frame, on the three frames before, its haze's picture in
    // halves with the last two), their housings a third of the rows a frame over the next
    // three, and finished on the frame after; MOOD's visualiser's background
    // and vignette in halves, its bounds and its layers' ground on the light
    // first frames (the card still small), its static layers, its slow
    // layers in two parts and its trail's first frame on the light frames
    // between the last flying ones (see below); DIFFUSION's frame overlay in
    // sixteen bands over the last three. The page gets its bounds first, so that opening it changes none.
    struct Part { int engine, frameIndex, step; };
    constexpr Part parts[] = { { 2, 2, 7 }, { 2, 3, 8 }, { 2, 4, 6 }, { 2, 5, 5 }, { 2, 6, 0 }, { 2, 7, 9 }, { 2, 10, 1 }, { 2, kLastFlyingFrame - 3, 2 }, { 2, kLastFlyingFrame - 2, 4 },
                               { 2, kLastFlyingFrame - 1, 4 }, { 2, kLastFlyingFrame, 4 }, { 2, kLastFlyingFrame + 1, 3 },
                               { 0, 4, 3 }, { 0, 5, 3 }, { 0, 6, 3 }, { 0, 10, 3 }, { 0, kLastFlyingFrame - 5, 8 },
                               { 0, kLastFlyingFrame - 6, 5 }, { 0, kLastFlyingFrame - 5, 5 }, { 0, kLastFlyingFrame - 5, 6 },
                               { 0, kLastFlyingFrame - 4, 5 }, { 0, kLastFlyingFrame - 4, 6 },
                               { 0, kLastFlyingFrame - 3, 1 }, { 0, kLastFlyingFrame - 2, 4 },
                               { 0, kLastFlyingFrame - 1, 4 }, { 0, kLastFlyingFrame, 4 },
                               { 0, kLastFlyingFrame + 1, 0 }, { 0, kLastFlyingFrame + 1, 2 },
                               { 0, 5, 12 }, { 0, 6, 11 }, { 0, 9, 13 }, { 0, kLastFlyingFrame - 2, 9 }, { 0, kLastFlyingFrame, 10 },
                               { 3, kLastFlyingFrame - 5, 2 }, { 3, kLastFlyingFrame - 4, 6 }, { 3, kLastFlyingFrame - 3, 0 }, { 3, kLastFlyingFrame - 2, 3 },
                               { 3, kLastFlyingFrame - 1, 4 }, { 3, kLastFlyingFrame, 5 },
                               { 1, kLastFlyingFrame - 8, 6 }, { 1, kLastFlyingFrame - 4, 3 }, { 1, kLastFlyingFrame - 3, 5 },
                               { 1, kLastFlyingFrame - 2, 4 },
                               { 1, kLastFlyingFrame - 1, 0 }, { 1, kLastFlyingFrame, 1 }, { 1, kLastFlyingFrame + 1, 2 },
                               { 4, 2, 0 }, { 4, 3, 1 }, { 4, 4, 5 }, { 4, 5, 6 }, { 4, 6, kMoodLayoutStep }, { 4, 7, 2 },
                               { 4, kLastFlyingFrame - 5, 3 }, { 4, kLastFlyingFrame - 3, 8 }, { 4, kLastFlyingFrame - 2, 9 },
                               { 4, kLastFlyingFrame, 7 } };
    const int engine = frame.flipTargetEngine;
    const int frameIndex = juce::roundToInt (frame.flipProgress / 0.04f);
    if (frameIndex == flipPagePreparedStep)
        return;
    // A frame may take more than one part, in the table's order.
    for (const auto& part : parts)
    {
        if (part.engine != engine || part.frameIndex != frameIndex)
            continue;
        flipPagePreparedStep = frameIndex;
        float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        scale = std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
        if (engine == 4)
        {
            // MOOD's visualiser: its background texture and its vignette in
            // halves for the size the page gives it, then its bounds and layout
            // inputs (the widgets staying hidden), then its cached layers (the
            // slow ones in halves) and its trail's first frame. A switched-off
            // MOOD page's trail is left to the priming that fills it before its
            // cover's picture is taken.
            const auto layout = lm::layoutMoodPage (lm::pageLayoutRect (frame.flipToRect.isEmpty() ? lm::FrameState::pageRect()
                                                                                                  : frame.flipToRect),
                                                    rawParam ("moodMode") > 0.5f);
            if (part.step == kMoodLayoutStep)
                lm::applyMoodVisualiserLayout (layout, moodWidgets);
            else if (part.step != 7 || ! (rawParam (lm::kEngineBypassIds[4]) > 0.5f || (frame.soloEngine >= 0 && frame.soloEngine != 4)))
                moodVisualizer.prepareFirstPaint ({ layout.visualizer.getWidth(), layout.visualizer.getHeight() }, scale, part.step);
            continue;
        }
        if (engine == 1)
        {
            // DIFFUSION's frame overlay in thirds, once its frame is re-hued
            // (see navigationStep), its REVERB MODES buttons' pictures on the
            // frame the rim's re-hue leaves lightest and its DIFF FADERS' on
            // the next lightest, its GRIT section's and gate meter's on the
            // frame between the two and its INFINITE FIELD panel's on a light
            // frame before, under the transform its page will paint with.
            const auto page = truncated (frame.flipToRect.isEmpty() ? lm::FrameState::pageRect() : frame.flipToRect);
            juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (page.getPosition());
            if (part.step >= 3)
                diffusionPage.prepareStillLayers (g, page.getWidth(), page.getHeight(), part.step - 3);
            else
                for (int band = part.step == 0 ? 0 : kDiffusionOverlayBandEnds[part.step - 1];
                     band < kDiffusionOverlayBandEnds[part.step]; ++band)
                    diffusionPage.prepareFrameLayers (g, page.getWidth(), page.getHeight(), band, kDiffusionOverlayBands);
            continue;
        }
        pageComponent (engine)->setBounds (truncated (frame.flipToRect.isEmpty() ? lm::FrameState::pageRect() : frame.flipToRect));
        if (engine == 2)
            texturePage.prepareFirstPaint (scale, part.step);
        else if (engine == 3)
            harmonicPage.prepareFirstPaint (scale, part.step);
        else
            delayPage.prepareFirstPaint (scale, part.step);
    }
}

void LarkmoorAudioProcessorEditor::openEngineFromSlot (int slot)
{
    if (armFlipFromSlot (slot))
        readyFlipPictures();
}

void LarkmoorAudioProcessorEditor::readyFlipPictures()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    lm::readyFlatCardPictures (cardArt, frame, homePaintCache.paintDensity);
    homePaintCache.readyFlipSnapshot (getWidth(), getHeight());
}

bool LarkmoorAudioProcessorEditor::armFlipFromSlot (int slot)
{
    if (slot < 0 || slot >= lm::kNumFrameEngines)
        return false;
    const int engine = frame.cardOrder[(size_t) slot];

    frame.homeCacheSkipEngine = engine;
    buildHomeScreenCache();
    frame.homeCacheSkipEngine = -1;

    frame.flipInProgress = true;
    frame.flipOpening = true;
    frame.pageOpen = false;
    frame.flipClosing = false;
    frame.flipTargetEngine = engine;
    frame.flipProgress = 0.0f;
    lm::releaseFlatCardPictures (cardArt);
    // The card flies from where it was last drawn (its resting place before any paint).
    auto from = frame.cardSlotRects[(size_t) slot];
    if (from.isEmpty())
        from = { lm::frame::slotX (slot), lm::frame::kCardY, lm::frame::kCardSize, lm::frame::kCardSize };
    frame.flipFromRect = from.toFloat();
    frame.flipToRect = lm::FrameState::pageRect();
    frame.zoomedEngine = engine;
    frame.hoveredCardSlot = -1;

    presetBar.setVisible (false);
    processor.lastOpenEngine = engine;
    if (engine == 4)
        cardArt.moodArtFade = 0.0f;
    repaint();
    return true;
}

void LarkmoorAudioProcessorEditor::reopenLastEngine (int engine)
{
    if (engine < 0 || engine >= lm::kNumFrameEngines)
        return;
    const auto* at = std::find (frame.cardOrder.begin(), frame.cardOrder.end(), engine);
    if (at == frame.cardOrder.end())
        return;
    armFlipFromSlot ((int) (at - frame.cardOrder.begin()));
    frame.flipProgress = 1.0f;
    frame.flipOpening = false;
    frame.pageOpen = true;
    setEngineControlsVisible (engine, true);
    layoutFlipControls (engine);
    if (auto* page = pageComponent (engine); page != nullptr && engine < 4)
        page->setTransform ({});
    repaint();
}

void LarkmoorAudioProcessorEditor::exitZoom()
{
    if (frame.zoomedEngine >= 0)
        setEngineControlsVisible (frame.zoomedEngine, false);

    frame.switchActive = false;
    frame.queuedSwitchSteps = 0;
    frame.switchOutImage = {};
    frame.switchInImage = {};
    processor.lastOpenEngine = -1;

    if (frame.flipTargetEngine >= 0 && frame.flipTargetEngine < lm::kNumFrameEngines)
    {
        const auto* at = std::find (frame.cardOrder.begin(), frame.cardOrder.end(), frame.flipTargetEngine);
        if (at != frame.cardOrder.end())
        {
            const auto r = frame.cardSlotRects[(size_t) (at - frame.cardOrder.begin())];
            if (r.getWidth() > 0 && r.getHeight() > 0)
                frame.flipFromRect = r.toFloat();
        }
    }

    frame.pageOpen = false;
    for (int e = 0; e < 4; ++e)
        if (auto* page = pageComponent (e))
            page->setTransform ({});
    frame.flipClosing = true;
    lm::releaseFlatCardPictures (cardArt);
    readyFlipPictures();

    frame.veilAlpha = 1.0f;
    veil.setBounds (truncated (frame.flipToRect));
    veil.colour = lm::engineIdentityColour (frame.flipTargetEngine);
    veil.alpha = 1.0f;
    veil.setVisible (true);
    veil.toFront (false);

    frame.homeCacheValid = false;
    frame.homeStateKey = -1;
    repaint();
}

void LarkmoorAudioProcessorEditor::switchZoomedEngine (int delta)
{
    if (frame.zoomedEngine < 0 || ! frame.pageOpen || frame.switchActive)
        return;
    const auto* at = std::find (frame.cardOrder.begin(), frame.cardOrder.end(), frame.zoomedEngine);
    if (at == frame.cardOrder.end())
        return;
    const int slot = (int) (at - frame.cardOrder.begin());
    const int target = ((slot + delta) % lm::kNumFrameEngines + lm::kNumFrameEngines) % lm::kNumFrameEngines;
    const int engine = frame.cardOrder[(size_t) target];
    if (engine == frame.zoomedEngine)
        return;

    frame.switchSnapRect = truncated (frame.flipToRect);
    frame.switchOutImage = createComponentSnapshot (frame.switchSnapRect, true, 1.0f);

    engineOffOverlay.setVisible (false);
    engineOffOverlay.snapshot = {};
    engineOffSnapshot = {};
    engineOffEngine = -1;
    engineOffFadeAmount = 0.0f;
    engineOffFrames = 0;
    setEngineControlsVisible (frame.zoomedEngine, false);

    frame.zoomedEngine = engine;
    frame.flipTargetEngine = engine;
    processor.lastOpenEngine = engine;
    if (engine == 4)
        cardArt.moodArtFade = 1.0f;

    setEngineControlsVisible (engine, true);
    layoutFlipControls (engine);
    frame.switchInImage = createComponentSnapshot (frame.switchSnapRect, true, 1.0f);
    setEngineControlsVisible (engine, false);

    // An engine that is off enters as a grey picture with its label.
    const auto switches = readSwitches();
    if (switches.bypassed[(size_t) engine] || (frame.soloEngine >= 0 && frame.soloEngine != engine))
    {
        lm::lmDesaturate (frame.switchInImage);
        juce::Graphics g (frame.switchInImage);
        lm::lmDrawEngineOffLabel (g, frame.switchInImage.getBounds().toFloat(), lm::kEngineNames[engine], (float) frame.animPhase, 1.0f);
    }

    frame.homeCachePrevious = frame.homeCacheImage;
    frame.homeCacheSkipEngine = engine;
    buildHomeScreenCache();
    frame.homeCacheSkipEngine = -1;
    if (frame.homeCachePrevious.isValid())
        frame.homeCacheFade = 0.0f;

    frame.switchDirection = delta < 0 ? -1 : 1;
    frame.switchProgress = 0.0f;
    frame.switchActive = true;
    repaint();
}

void LarkmoorAudioProcessorEditor::navigationStep()
{
    // On the home screen, two bands of the housing pictures a tick (under two
    // milliseconds), so that a flip finds them decoded; and a band of the
    // DIFFUSION page's field background (a dozen rows, under a millisecond).
    if (! frame.flipInProgress && frame.zoomedEngine < 0)
    {
        lm::decodeHousingLayersAhead (2);
        diffusionPage.prepareFirstPaint (kDiffusionHomeWork);
    }

    if (frame.flipInProgress && frame.flipOpening)
    {
        const int flipFrame = juce::roundToInt (frame.flipProgress / 0.04f);
        prepareFlipPage (frame.flipTargetEngine, flipFrame);
        prepareEngineOffPictureAhead (flipFrame);
        // What is left of the DIFFUSION page's background, shared over the
        // flying frames still to come by their weights (the page's first frame
        // then only draws it).
        if (frame.flipTargetEngine == 1 && flipFrame >= 1 && flipFrame <= kLastFlyingFrame)
        {
            diffusionPage.prepareFirstPaint (lm::frame::weightedShare (diffusionPage.firstPaintWorkLeft(), kDiffusionBackgroundWeights,
                                                                       flipFrame, kLastFlyingFrame));
            // Its housing frame re-hued, a quarter of its rows a frame, once
            // the housing pictures are decoded.
            if (flipFrame >= kLastFlyingFrame - 5 && flipFrame <= kLastFlyingFrame - 2)
                diffusionPage.prepareFrameRim();
        }
        frame.flipProgress += 0.04f;
        if (frame.flipProgress >= 0.82f && frame.pageFlash <= 0.0f)
            frame.pageFlash = 1.4f;
        if (frame.flipProgress >= 1.0f)
        {
            frame.flipProgress = 1.0f;
            frame.flipOpening = false;
            frame.pageOpen = true;
            // The page's first frame shows the blurred picture whole (as the
            // frames after it), rather than the reveal of the frame before:
            // the live home screen under it would be drawn for 2 % of it.
            frame.pageReveal = lm::frame::pageRevealFor (frame);
            setEngineControlsVisible (frame.flipTargetEngine, true);
            layoutFlipControls (frame.flipTargetEngine);
            if (auto* page = pageComponent (frame.flipTargetEngine); page != nullptr && frame.flipTargetEngine < 4)
                page->setTransform ({});
            frame.pageFlash = 1.4f;
        }
    }
    else if (frame.flipInProgress && ! frame.pageOpen && frame.flipClosing)
    {
        frame.flipProgress -= 0.04f;
        if (frame.flipProgress <= 0.0f)
        {
            frame.flipProgress = 0.0f;
            frame.flipInProgress = false;
            frame.flipClosing = false;
            frame.zoomedEngine = -1;
            frame.pageReveal = 0.0f;
            presetBar.setVisible (true);
            presetBar.repaint();
        }
    }
    else if (frame.flipInProgress && frame.pageOpen && frame.switchActive)
    {
        frame.switchProgress += 0.07f;
        // A switched-off HARMONIC page's cover picture, painted ahead on the
        // slide's first frames.
        if (frame.switchProgress < 1.0f)
            prepareEngineOffPictureAhead (juce::roundToInt (frame.switchProgress / 0.07f));
        if (frame.switchProgress >= 1.0f)
        {
            frame.switchProgress = 1.0f;
            frame.switchActive = false;
            setEngineControlsVisible (frame.zoomedEngine, true);
            layoutFlipControls (frame.zoomedEngine);
            frame.switchOutImage = {};
            frame.switchInImage = {};
            if (frame.queuedSwitchSteps != 0)
            {
                const int steps = frame.queuedSwitchSteps;
                frame.queuedSwitchSteps = 0;
                switchZoomedEngine (steps);
            }
        }
        repaint();
    }
}

void LarkmoorAudioProcessorEditor::veilStep()
{
    if (frame.pageFlash > 0.0f)
    {
        frame.pageFlash = juce::jmax (0.0f, frame.pageFlash - 0.025f);
        repaint();
    }
    if (frame.veilAlpha > 0.0f)
    {
        frame.veilAlpha = juce::jmax (0.0f, frame.veilAlpha - 0.09f);
        repaint();
    }

    if (frame.flipInProgress && frame.pageOpen)
    {
        if (! frame.veilShownForOpen)
        {
            frame.veilAlpha = 1.0f;
            frame.veilShownForOpen = true;
        }
    }
    else
    {
        frame.veilShownForOpen = false;
    }

    if (frame.veilAlpha > 0.0f)
    {
        veil.setBounds (truncated (frame.flipToRect));
        veil.colour = lm::engineIdentityColour (frame.flipTargetEngine);
        veil.alpha = frame.veilAlpha;
        veil.setVisible (true);
        veil.toFront (false);
        veil.repaint();
    }
    else if (veil.isVisible())
    {
        veil.setVisible (false);
    }
}
