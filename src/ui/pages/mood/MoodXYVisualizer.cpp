/*
 * Draws an animated pad whose drags set two parameters, or in chop mode a slicer lane whose blocks
 * open a strip. tick eases the shown position and advances frameCounter; paint renders the trail
 * when that counter has moved, refreshes the cached layers, lays them and draws the live layers on
 * top. The cached images build on one another (base, framed, static, under), each a copy of the
 * one before with more drawn over it, so a change redraws from its own level upward. While the
 * tint moves, a black-tinted and a white-tinted drawing are mixed instead. prepareFirstPaint makes
 * the same images before the first paint, one step per call.
 */
#include "ui/pages/mood/MoodXYVisualizer.h"

#include "ui/draw/DirectBlit.h"
#include "ui/draw/HoloMath.h"
#include "ui/draw/TightFill.h"
#include "ui/look/Palette.h"
#include "ui/look/UiClock.h"
#include "ui/pages/mood/MoodDraw.h"
#include "ui/pages/mood/MoodPadScene.h"
#include "ui/pages/mood/MoodTexts.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
#endif

namespace lm
{
namespace
{
using holo::hash;
using holo::valueNoise;
constexpr float kPadTwoPi = juce::MathConstants<float>::twoPi;

// The darkening toward the edges, over a W x H image (each pixel alike
// whatever the clip, so rows drawn apart hold the pixels of the whole).
void drawVignette (juce::Graphics& g, int W, int H)
{
    // The radius follows the longer side. At 400 x 300 it is 248, and the corners, 250 from the
    // centre, lie just past it and get the full darkening.
    const float r = 0.62f * (float) juce::jmax (W, H);
    juce::ColourGradient vignette (juce::Colours::transparentBlack, (float) W / 2.0f, (float) H / 2.0f, juce::Colour (0x80000000),
                                   (float) W / 2.0f + r, (float) H / 2.0f, true);
    // Without this stop the darkening would begin at the centre; with it the first 45 % of the
    // radius stays clear (about 112 of 248).
    vignette.addColour (0.45, juce::Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.fillAll();
}
}

// Outside chop mode the tint runs from mvVI at 0 through mvICE at 50 to mvNE at 100. A value of 75
// gives s = 0.5, half-way from mvICE to mvNE.
juce::Colour moodPageTint (bool chop, float modifyShown) noexcept
{
    if (chop)
        return juce::Colour (0xffffbe5a);
    const float m = modifyShown / 100.0f;
    // Spreads 0..1 onto -1..1 around the middle. A negative value lands on -1 as 0 does, and one
    // above 100 is held at 1.
    const float s = m < 0.0f ? -1.0f : 2.0f * (juce::jmin (m, 1.0f) - 0.5f);
    return mvICE.interpolatedWith (s < 0.0f ? mvVI : mvNE, juce::jmin (std::abs (s), 1.0f));
}

// Maps a mouse position to 0..1 on both axes, with up as more. The vertical range is the band from
// 0.075 H to 0.448 H: at H = 400 it starts at 30 and is 149.2 tall, so y = 30 gives 1 and y =
// 104.6 gives 0.5. Positions outside the band are held at its ends, so a drag may leave it.
juce::Point<float> padTargetAt (juce::Point<float> mouse, float W, float H) noexcept
{
    // A width under 2 counts as 1, so the division below has no zero to meet.
    const float w = W < 2.0f ? 1.0f : W;
    auto clamp = [] (float v) { return v > 0.0f ? juce::jmin (v, 1.0f) : 0.0f; };   // negative or undefined: 0
    return { clamp (mouse.x / w), clamp (1.0f - (mouse.y - 0.075f * H) / juce::jmax (0.373f * H, 1.0f)) };
}

MoodXYVisualizer::MoodXYVisualizer()
{
    // The animation clock is counted from here: paint and the methods that draw ahead subtract
    // startTime before they use the time.
    startTime = uiMillis() / 1000.0;
    // The strip starts hidden as a child of this component; openStripAt moves it to the parent
    // when there is one.
    addChildComponent (strip);
    // This first timer runs at 16 ms. Once hiding has stopped it, checkTimer starts it again at 33
    // ms.
    startTimer (16);
}

// A drag still open here would leave its parameters held in a gesture, so it is ended before the
// references go.
MoodXYVisualizer::~MoodXYVisualizer()
{
    stopTimer();
    endPadDrag();
}

// The strip works on the same context, so the two are set together.
void MoodXYVisualizer::setContext (MoodPageContext* c)
{
    ctx = c;
    strip.setContext (c);
}

bool MoodXYVisualizer::moodWindowUnfocusedHere() const
{
    return moodWindowUnfocused (*this);
}

// Asks the context for the mode rather than trusting chopMode, which is refreshed at ticks and
// paints and may lag behind. Without a context the modify value is taken as 50, the middle of the
// range, which gives mvICE.
juce::Colour MoodXYVisualizer::currentTint() const
{
    const bool chop = ctx != nullptr ? moodctx::chopMode (ctx) : chopMode;
    return moodPageTint (chop, ctx != nullptr ? moodctx::shown (ctx, "moodModify") : 50.0f);
}

// The pad's vertical axis drives a different parameter for each wet mode; a mode other than 1 or 2
// falls to the last one. The answer can change in the middle of a drag, which is why a drag keeps
// the references it started with.
juce::String MoodXYVisualizer::amountParamId() const
{
    const int wm = (int) moodctx::raw (ctx, "moodWetMode");
    return wm == 1 ? "moodAmtDly" : wm == 2 ? "moodAmtPit" : "moodAmtRev";
}

void MoodXYVisualizer::pushXYToParams()
{
    // Writes the parameters the drag took hold of, even if the wet mode has changed since.
    const auto modify = dragging ? dragModify : moodctx::param (ctx, "moodModify");
    const auto amount = dragging ? dragAmount : moodctx::param (ctx, amountParamId());
    // The pad's 0..1 becomes the parameters' 0..100: a target of (0.25, 0.8) writes 25 and 80.
    modify.setValue (100.0f * padTarget.x);
    amount.setValue (100.0f * padTarget.y);
}

// Ends the gesture on both held parameters and lets go of them. Unbound references are skipped and
// bound ones cleared afterwards, so callers need not know whether a drag is on, and a second call
// does not end a gesture twice.
void MoodXYVisualizer::endPadDrag()
{
    for (auto* ref : { &dragModify, &dragAmount })
    {
        if (ref->isBound())
            ref->endDrag();
        *ref = {};
    }
    dragging = false;
}

// Matches the timer to visibility: hidden, the animation costs no ticks; shown again, it resumes
// from the state it had.
void MoodXYVisualizer::checkTimer()
{
    if (! isShowing())
    {
        stopTimer();
        // The strip may live in the parent, where hiding this component does not hide it, so it is
        // closed by hand.
        strip.setVisible (false);
        endPadDrag();   // a drag cut off by hiding ends its host gestures
    }
    else if (! isTimerRunning())
        startTimer (33);
}

// One step of the animation. Without focus it returns before anything moves or repaints, so the
// picture stands still. With focus it takes the mode first, because the strip, the drag and the
// pad target below depend on it.
void MoodXYVisualizer::tick (bool focused)
{
    if (! focused)
    {
        // The click that brings the window back should not also move a parameter or open a strip,
        // so the next press is marked to be swallowed. The count starts again at each unfocused
        // tick.
        skipClickPending = true;
        skipTicks = 0;
        return;
    }
    // If no press comes, the mark is dropped at the ninth focused tick (skipTicks runs 0 to 7
    // through the first eight), about 0.3 seconds at 33 ms.
    if (skipClickPending && skipTicks++ >= 8)
        skipClickPending = false;

    if (ctx != nullptr)
        chopMode = moodctx::chopMode (ctx);
    if (! chopMode && strip.isVisible())
        strip.setVisible (false);
    // A switch to chop mode in mid-drag ends the gestures at once, as the pad they belong to is no
    // longer drawn.
    if (chopMode && dragging)
        endPadDrag();

    // During a drag the mouse owns the target. Otherwise it follows the parameters, so changes
    // made elsewhere move the reticle too.
    if (! dragging)
        padTarget = { moodctx::shown (ctx, "moodModify") / 100.0f, moodctx::shown (ctx, amountParamId()) / 100.0f };
    // Each tick closes 10.7 % of the remaining distance: a jump from 0 to 1 shows 0.107, then
    // about 0.203, and about 0.9 after twenty ticks. The easing counts ticks, not time, so another
    // timer rate changes its speed.
    padSmoothed += (padTarget - padSmoothed) * 0.107f;
    spin += 0.007f;

    // The counter moves at every second tick, and at every tick during a drag. The repaint below
    // comes at each focused tick regardless, so the live layers move at the full rate while the
    // costlier trail normally renders at half of it.
    const bool wasToggled = tickToggle;
    tickToggle = ! tickToggle;
    if (! wasToggled || dragging)
        ++frameCounter;
    repaint();
}

int MoodXYVisualizer::laneSteps() const
{
    return chopStepsForGrid ((int) moodctx::raw (ctx, "chopGrid"));
}

// Decides which clicks belong here; the rest pass to whatever lies behind. On the pad that is the
// vertical band alone.
bool MoodXYVisualizer::hitTest (int x, int y)
{
    const float H = (float) getHeight();
    // While the strip is open the whole area takes clicks, so that a press beside the blocks
    // reaches mouseDown and closes it.
    if (chopMode)
        return strip.isVisible() || chopStepAt ({ x, y }, (float) getWidth(), H, laneSteps()) >= 0;
    return y >= (int) (0.075f * H) && y <= (int) (0.448f * H);
}

juce::String MoodXYVisualizer::getTooltip()
{
    if (chopMode)
        return "CHOP LANE - Live view of the slicer: each block is one slice of the bar, lit as it fires. Click a block to give that slice its own filter sweep shape.";
    return "HOLOGRAM PAD - Drag anywhere on the scene to move MODIFY (left/right) and SMEAR (up/down) together.";
}

// Opens the strip for one slice, or moves it there if it is open already.
void MoodXYVisualizer::openStripAt (int step)
{
    auto* parent = getParentComponent();
    if (parent != nullptr && strip.getParentComponent() != parent)
        parent->addChildComponent (strip);
    // The strip's bounds must be in the coordinates of the component that holds it: the parent's
    // when it has been moved there, this one's own otherwise.
    const auto area = parent != nullptr ? getBounds() : getLocalBounds();
    // The stored index is held at 31 at most.
    strip.step = juce::jmin (step, 31);
    strip.setBounds (chopStripBounds (step, area, laneSteps()));
    // A cell highlighted for the slice shown before must not stay lit on this one.
    strip.hoverCell = -1;
    strip.setVisible (true);
    strip.toFront (false);
    strip.repaint();
}

void MoodXYVisualizer::mouseDown (const juce::MouseEvent& e)
{
    // The swallowed press starts no drag, so the mouseDrag and mouseUp that follow it do nothing
    // either.
    if (skipClickPending)
    {
        skipClickPending = false;
        return;
    }
    if (chopMode)
    {
        const int step = chopStepAt (e.getPosition(), (float) getWidth(), (float) getHeight(), laneSteps());
        // A press on the slice whose strip is open closes it again, as does a press that hits no
        // slice.
        if (step < 0 || (strip.isVisible() && strip.step == step))
            strip.setVisible (false);
        else
            openStripAt (step);
        return;
    }
    // Ends a drag whose release never arrived before its references are overwritten; its gestures
    // would otherwise stay open.
    endPadDrag();
    dragging = true;
    // Both parameters are chosen here, once. If the wet mode changes before the release, the
    // values and the gesture's end still go to the parameter whose gesture was begun.
    dragModify = moodctx::param (ctx, "moodModify");
    dragAmount = moodctx::param (ctx, amountParamId());
    // The gestures open before pushXYToParams writes the first value, so the whole movement falls
    // between begin and end.
    for (auto* ref : { &dragModify, &dragAmount })
        if (ref->isBound())
            ref->beginDrag();
    padTarget = padTargetAt (e.position, (float) getWidth(), (float) getHeight());
    pushXYToParams();
}

void MoodXYVisualizer::mouseDrag (const juce::MouseEvent& e)
{
    // There may be no drag although the button is down: the press was swallowed, or a mode change
    // or hiding has ended the drag.
    if (! dragging)
        return;
    padTarget = padTargetAt (e.position, (float) getWidth(), (float) getHeight());
    pushXYToParams();
}

void MoodXYVisualizer::mouseUp (const juce::MouseEvent&)
{
    if (dragging)
        endPadDrag();
}

// Makes the images that depend on the size and marks the layers built from them as stale. Sizes
// are in component units, at least 8 each way, so image creation does not meet a zero. The
// background and vignette are taken over if they were drawn ahead for this very size.
void MoodXYVisualizer::resized()
{
    const int W = juce::jmax (8, getWidth()), H = juce::jmax (8, getHeight());
    // The trail images cover the top of the component down to 70 units below the pad, not more
    // than its height. At H = 400 that is 179 + 70 = 249 rows.
    const int bandH = juce::jmax (8, juce::jmin ((int) (0.448f * (float) H) + 70, H));
    // These images are software images because the pixel code reads and writes their rows directly
    // in memory.
    renderImage = juce::Image (juce::Image::ARGB, W, bandH, true, juce::SoftwareImageType());
    trailImage = juce::Image (juce::Image::ARGB, W, bandH, true, juce::SoftwareImageType());
    scratchImage = juce::Image (juce::Image::ARGB, W, bandH, true, juce::SoftwareImageType());
    displayImage = juce::Image (juce::Image::ARGB, W, bandH, true, juce::SoftwareImageType());
    rowScratch.assign ((size_t) W, juce::PixelARGB());
    // The row count must have reached H: an image with just its first half drawn is refused and
    // drawn afresh here.
    if (aheadBackground.isValid() && aheadBackground.getWidth() == W && aheadBackground.getHeight() == H
        && aheadBackgroundRows >= H)
    {
        backgroundImage = aheadBackground;   // drawn ahead, half at a time
    }
    else
    {
        backgroundImage = juce::Image (juce::Image::ARGB, W, H, true, juce::SoftwareImageType());
        juce::Graphics g (backgroundImage);
        pad::drawBackgroundTexture (g, (float) W, (float) H);
    }
    // Image is a counted reference, so letting go of this one leaves backgroundImage with the
    // pixels it took over. An unused one of another size is freed.
    aheadBackground = {};
    aheadBackgroundRows = 0;
    if (aheadVignette.isValid() && aheadVignette.getWidth() == W && aheadVignette.getHeight() == H && aheadVignetteRows >= H)
    {
        vignetteImage = aheadVignette;   // drawn ahead, half at a time
    }
    else
    {
        vignetteImage = juce::Image (juce::Image::ARGB, W, H, true, juce::SoftwareImageType());
        juce::Graphics g (vignetteImage);
        drawVignette (g, W, H);
    }
    aheadVignette = {};
    aheadVignetteRows = 0;
    // Slow layers half made for the old size are not to be continued.
    aheadUnderRows = 0;
    // The new trail images hold no frame yet, so the next paint must render one even if the
    // counter has not moved.
    renderedFrame = -1;
    hasPainted = false;
    trailAhead = false;
    // The ground contains the background texture and is made again by updateLayerCaches; the
    // framed and split layers were copied from it and are void with it.
    baseImage = {};
    splitValid = false;
    framedValid = false;
}

// Renders one step of the trail: the scene is drawn into a cleared image, distorted, blended with
// the trail so far and turned into displayImage. Each call advances the trail, so callers first
// check or move frameCounter; two calls for one count would blend the scene in twice.
void MoodXYVisualizer::renderFrame (float t, float f)
{
    renderedFrame = frameCounter;
    hasPainted = true;
    clearPixels (renderImage);
    {
        juce::Graphics g (renderImage);
        const float W = (float) getWidth(), H = (float) getHeight();
        if (chopMode)
        {
            // The view holds a pointer to the plan, which is why the plan is a member and is read
            // before the view is filled.
            lanePlan = readChopLanePlan (ctx);
            ChopLaneView view;
            view.plan = &lanePlan;
            view.W = W;
            view.H = H;
            view.t = t;
            view.flicker = f;
            view.tint = currentTint();
            if (ctx != nullptr && ctx->published != nullptr)
            {
                // Relaxed loads suffice for a picture, but they promise no order among themselves:
                // step and phase may come from slightly different moments.
                view.currentStep = ctx->published->chopStep.load (std::memory_order_relaxed);
                view.phase = ctx->published->chopStepPhase.load (std::memory_order_relaxed);
                view.loop = &ctx->published->moodLoopBuffer;
                // The length is held to the buffer's capacity, so the lane is not told to read
                // past its end.
                view.loopLength = juce::jmin (ctx->published->moodLoopLength.load (std::memory_order_relaxed),
                                              ctx->published->moodLoopBuffer.capacity());
            }
            view.depth = moodctx::shown (ctx, "chopDepth") / 100.0f;
            // More gate gives a smaller value, but not zero: 0 gives 1, 50 gives 0.575 and 100
            // gives 0.15.
            view.gate = 1.0f - 0.85f * moodctx::shown (ctx, "chopGate") / 100.0f;
            renderChopLane (g, view);
        }
        else
        {
            pad::SceneParams p;
            p.W = W;
            p.H = H;
            p.t = t;
            p.flicker = f;
            // The scene wants the horizontal position as -1..1 with 0 in the middle, and the
            // vertical one as 0..1.
            p.sx = 2.0f * padSmoothed.x - 1.0f;
            p.sy = padSmoothed.y;
            p.spin = spin;
            p.tint = currentTint();
            pad::drawMoodScene (g, p, scenePath);
        }
    }
    // The order matters: the distortion comes before the blend, so it leaves its traces in the
    // trail, and the display is built last from the blended result. The swap makes the newly
    // written image the trail and frees the old one for the next blend.
    pad::applyGlitch (renderImage, t, rowScratch);
    pad::blendTrail (trailImage, renderImage, scratchImage);
    std::swap (scratchImage, trailImage);
    const float H = (float) getHeight();
    // The last argument is the height of the floor line that paintStaticLayers draws (yf), about
    // 158 at H = 400. The two must stay equal.
    pad::buildDisplay (trailImage, displayImage, t, 0.075f * H + 0.86f * 0.373f * H);
}

// Builds up a trail before anything is shown by rendering several frames at one clock time. The
// counter moves with each, so the next paint finds the last one already rendered and does not add
// another.
void MoodXYVisualizer::prerender (int frames)
{
    if (getWidth() < 8 || getHeight() < 8)
        return;
    if (! renderImage.isValid() || renderImage.getWidth() != getWidth())
        resized();
    // The time wraps at 100000 seconds because a float grows coarse: near that value its steps are
    // already about 0.008 seconds.
    const float t = (float) std::fmod (moodSeconds (*this) - startTime, 100000.0);
    // paint and prepareFirstPaint use this same flicker formula. It has to stay the same in all
    // three, or frames made ahead differ from painted ones.
    const float f = 0.86f + 0.1f * valueNoise (7.0f * t) + 0.04f * valueNoise (23.0f * t);
    for (int i = 0; i < frames; ++i)
    {
        ++frameCounter;
        renderFrame (t, f);
    }
}

// Does a part of the first paint's work per call. Steps 0 and 1 draw the background in halves, 5
// and 6 the vignette, 7 the trail's first frame, 8 and 9 the slow layers in two parts, and 2 to 4
// run updateLayerCaches to a growing depth. The background and vignette steps need just the given
// size; the others need the component's own bounds. They pay off when done first, since resized
// takes their images over.
void MoodXYVisualizer::prepareFirstPaint (juce::Point<int> size, float scale, int step)
{
    if (step == 5 || step == 6)
    {
        const int W = juce::jmax (8, size.x), H = juce::jmax (8, size.y);
        if (vignetteImage.isValid() && vignetteImage.getWidth() == W && vignetteImage.getHeight() == H
            && juce::jmax (8, getWidth()) == W && juce::jmax (8, getHeight()) == H)
            return;   // made for this size already
        // A change of size between the two calls starts again from the first row.
        if (! aheadVignette.isValid() || aheadVignette.getWidth() != W || aheadVignette.getHeight() != H)
        {
            aheadVignette = juce::Image (juce::Image::ARGB, W, H, true, juce::SoftwareImageType());
            aheadVignetteRows = 0;
        }
        // The row count, not the step number, says which half is due. With H = 401 the first call
        // draws rows 0 to 200 and the second 201 to 400; a further call finds bottom equal to top
        // and leaves.
        const int top = aheadVignetteRows, bottom = juce::jmin (H, top + (H + 1) / 2);
        if (bottom <= top)
            return;
        juce::Graphics g (aheadVignette);
        g.reduceClipRegion (0, top, W, bottom - top);
        drawVignette (g, W, H);
        aheadVignetteRows = bottom;
        return;
    }
    if (step <= 1)
    {
        // The texture's spots and strokes land on each pixel alike whatever
        // the clip: halves drawn apart hold the pixels of the whole.
        const int W = juce::jmax (8, size.x), H = juce::jmax (8, size.y);
        if (backgroundImage.isValid() && backgroundImage.getWidth() == W && backgroundImage.getHeight() == H
            && juce::jmax (8, getWidth()) == W && juce::jmax (8, getHeight()) == H)
            return;   // made for this size already
        if (! aheadBackground.isValid() || aheadBackground.getWidth() != W || aheadBackground.getHeight() != H)
        {
            aheadBackground = juce::Image (juce::Image::ARGB, W, H, true, juce::SoftwareImageType());
            aheadBackgroundRows = 0;
        }
        // Halves as for the vignette, with the odd row in the first one.
        const int top = aheadBackgroundRows, bottom = juce::jmin (H, top + (H + 1) / 2);
        if (bottom <= top)
            return;
        juce::Graphics g (aheadBackground);
        g.reduceClipRegion (0, top, W, bottom - top);
        pad::drawBackgroundTexture (g, (float) W, (float) H);
        aheadBackgroundRows = bottom;
        return;
    }
    // Written as a negation so that an undefined scale is turned away along with zero and negative
    // ones.
    if (getWidth() < 8 || getHeight() < 8 || ! (scale > 0.0f))
        return;
    // The mode must be current before anything is drawn, or the trail and its tint would belong to
    // the wrong page.
    if (ctx != nullptr)
        chopMode = moodctx::chopMode (ctx);
    if (! renderImage.isValid() || renderImage.getWidth() != getWidth() || backgroundImage.getHeight() != getHeight())
        resized();
    const float t = (float) std::fmod (moodSeconds (*this) - startTime, 100000.0);
    const float f = 0.86f + 0.1f * valueNoise (7.0f * t) + 0.04f * valueNoise (23.0f * t);
    const float p = 0.9f + 0.1f * std::sin (0.6f * t);
    if (step == 7)
    {
        // The trail's first frame, as the paint renders it.
        if (frameCounter != renderedFrame)
        {
            // The flag marks a trail that has not been on screen. paint clears it and so keeps the
            // frame; dropTrailMadeAhead throws the frame away while the flag stands.
            renderFrame (t, f);
            trailAhead = true;
        }
        return;
    }
    // Made for the tint as it stands (not mixed, as for a tint on the move).
    lastPaintTint = currentTint().getARGB();
    // A high count makes updateLayerCaches take the tint as settled, so it draws the layers for it
    // instead of going through the dark and light mixing.
    tintStillPaints = 1000;
    // Nothing is to be seen of this one pixel. It supplies a graphics context whose transform
    // carries the screen's scale, which updateLayerCaches reads back.
    juce::Image pixel (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (pixel);
    g.addTransform (juce::AffineTransform::scale (scale));
    if (step == 8 || step == 9)
    {
        // The slow layers in two parts of the rows (the top three eighths,
        // then the rest), both at the clock of the first, over the static
        // layers as the paint finds them.
        updateLayerCaches (g, t, f, p, 1);
        // Must be the same division as in updateLayerCaches, because paint compares its own result
        // with the underFrame left here.
        const int dynamicFrame = frameCounter / 4;
        if (step == 8)
        {
            if (underFrame == dynamicFrame && ! underMixed)
                return;   // made for this frame already
            // The second part may come much later. It has to draw with this clock, flicker and
            // pulse, or a seam would show where the parts meet.
            aheadUnderT = t;
            aheadUnderF = f;
            aheadUnderP = p;
            aheadUnderFrame = dynamicFrame;
            // staticDraws counts the redraws of the static layers. If it differs at the second
            // part, the first part lies on static layers that are out of date.
            aheadUnderStatic = staticDraws;
            aheadUnderRows = 0;
            underMixed = false;
            underMixOfSplit = false;
            copyPixels (staticImage, underImage);
        }
        else if (aheadUnderRows == 0 || underFrame != -1 || aheadUnderFrame != dynamicFrame || aheadUnderStatic != staticDraws)
        {
            // An underFrame other than -1 means that a paint has drawn the layers whole since, so
            // there is nothing left to complete.
            aheadUnderRows = 0;   // the top half missing or stale: the paint draws them whole
            return;
        }
        // Until the bottom half is drawn the paint takes them for not drawn.
        underFrame = -1;
        juce::Path outline;
        outline.addRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 0.045f * (float) getHeight());
        // The first part ends at three eighths of the height, rounded up: 150 rows of 400, 151 of
        // 401.
        const int h = underImage.getHeight();
        // The glow and its bands lie in the upper rows: the first part takes fewer.
        const int top = aheadUnderRows, bottom = step == 8 ? (3 * h + 7) / 8 : h;
        // Local copies for the lambda to capture, so that it draws with the first part's values
        // and not with this call's t, f and p.
        const float at = aheadUnderT, af = aheadUnderF, ap = aheadUnderP;
        paintLayersOverRows (underImage, outline, top, bottom, [this, at, af, ap] (juce::Graphics& ug) { paintDynamicLayers (ug, at, af, ap); });
        aheadUnderRows = bottom;
        if (bottom >= h)
        {
            // With all rows in place the image is released to paint, which keeps it as long as the
            // frame count is in the same group of four.
            underFrame = aheadUnderFrame;
            aheadUnderRows = 0;
        }
        return;
    }
    // Steps 2, 3 and 4 become stages 0, 1 and 2: the ground alone, then the static layers too,
    // then the slow ones as well.
    updateLayerCaches (g, t, f, p, step - 2);
}

// Discards a trail rendered ahead that no paint has shown, so its old picture is not blended into
// the first frame seen. With renderedFrame at -1 the next paint renders a new one.
void MoodXYVisualizer::dropTrailMadeAhead()
{
    if (! trailAhead)
        return;
    trailAhead = false;
    clearPixels (trailImage);
    renderedFrame = -1;
    hasPainted = false;
}

// Draws from the back to the front: cached layers, trail and live layers, reticle, running light
// and the veil for a stopped engine. The caches are brought up to date first, because
// drawUnderLayers relies on the scale, shift and mixing flags set there.
void MoodXYVisualizer::paint (juce::Graphics& g)
{
    const int Wi = getWidth(), Hi = getHeight();
    // From here the trail counts as shown and may no longer be dropped.
    trailAhead = false;
    if (Wi < 8 || Hi < 8)
        return;
    if (ctx != nullptr)
        chopMode = moodctx::chopMode (ctx);
    if (! renderImage.isValid() || renderImage.getWidth() != Wi || backgroundImage.getHeight() != Hi)
        resized();

    const float t = (float) std::fmod (moodSeconds (*this) - startTime, 100000.0);
    const float f = 0.86f + 0.1f * valueNoise (7.0f * t) + 0.04f * valueNoise (23.0f * t);
    const float p = 0.9f + 0.1f * std::sin (0.6f * t);
    // A repaint at an unchanged count, such as when the window is uncovered, reuses displayImage,
    // so the trail does not age faster through extra paints.
    if (frameCounter != renderedFrame)
        renderFrame (t, f);
    updateLayerCaches (g, t, f, p);

    {
        // The cached layers carry the rounded outline themselves; the live ones
        // are kept off the corners by a clip of rectangles (which keeps image
        // blits and fills on their fast paths).
        juce::Graphics::ScopedSaveState save (g);
        // The two rectangles form a cross that leaves out a square in each corner, 18 units at H =
        // 400. The cached layers go down before the clip is set, as they would lose their rounded
        // corners to it.
        const int corner = juce::roundToInt (0.045f * (float) Hi);
        juce::RectangleList<int> inside;
        inside.add (0, corner, Wi, Hi - 2 * corner);
        inside.add (corner, 0, Wi - 2 * corner, Hi);
        drawUnderLayers (g);
        g.reduceClipRegion (inside);
        paintLiveLayers (g, t, f);
        if (! chopMode)
            paintReticle (g, t, f);
        paintRunningLight (g, t);
    }

    if (engineOffFade > 0.0f)
    {
        // The fade, held to 0..1, darkens the whole picture with up to 60 % black.
        g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, engineOffFade) * 0.6f));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.045f * (float) Hi);
    }
}

// Tells which area needs nothing drawn behind it. It is kept inside the painted outline by two
// units, clear of the blended edge, and is empty when the component is too small to have such an
// inside.
juce::RectangleList<int> MoodXYVisualizer::opaqueInterior() const
{
    // paint fills its outline with an opaque ground before anything else.
    juce::RectangleList<int> inside;
    const int Wi = getWidth(), Hi = getHeight();
    // Rounded up so that the curved corners stay out: at H = 300, 13.5 becomes 14, and with the
    // margin 16.
    const int corner = (int) std::ceil (0.045f * (float) Hi) + 2;
    if (Wi < 8 || Hi < 8 || Wi <= 2 * corner || Hi <= 2 * corner)
        return inside;
    inside.add (2, corner, Wi - 4, Hi - 2 * corner);
    inside.add (corner, 2, Wi - 2 * corner, Hi - 4);
    return inside;
}

// Undoes the transform with which paintLayersOver draws, scale first and shift second. At scale
// 1.5 and shift 0.5, image pixel 15.5 goes back to unit 10. The two must be changed together.
juce::AffineTransform MoodXYVisualizer::layerPlacement() const
{
    if (layerScale == 1.0f && layerShift.isOrigin())
        return juce::AffineTransform::translation (0.0f, 0.0f);   // as drawImageAt (image, 0, 0) places it
    return juce::AffineTransform::translation (-layerShift.x, -layerShift.y).scaled (1.0f / layerScale);
}

void MoodXYVisualizer::drawLayerImage (juce::Graphics& g, const juce::Image& image)
{
    // A translucent colour set earlier would otherwise make the image translucent as well.
    g.setOpacity (1.0f);
    drawImageExact (g, image, layerPlacement());
}

// Gathers what the static layers and the border are drawn from; a difference in it makes
// updateLayerCaches draw them again. A new input to paintStaticLayers has to be added here, or its
// changes will not show.
MoodXYVisualizer::LayerKey MoodXYVisualizer::currentLayerKey (float scale) const
{
    LayerKey k;
    k.frame = frameCounter / 16;   // the border's breathing, about once a second
    k.tint = currentTint().getARGB();
    k.scale = scale;
    k.layout = { (float) layoutReady, (float) layoutPoint.x, (float) layoutPoint.y, (float) panelLeft, (float) panelTop,
                 (float) panelBottom, (float) gridCaptionPos.x, (float) gridCaptionPos.y, (float) patternCaptionPos.x,
                 (float) patternCaptionPos.y, (float) gridCaptionWidth, (float) patternCaptionColour.getARGB() };
    // The bar between the captions keeps texts apart that would join to the same string, such as
    // ab with c and a with bc.
    k.captions = grainsCaption + "|" + gridCaption + "|" + patternCaption;
    return k;
}

// Brings the cached images up to date as far as stages asks: 0 stops after the ground, 1 after the
// static layers, 2 does the slow ones too. Each level is compared with what it was last drawn for
// and skipped if nothing has changed. While the tint is moving it hands over to mixLayersForTint.
void MoodXYVisualizer::updateLayerCaches (juce::Graphics& g, float t, float f, float p, int stages)
{
    // The layers under the trail are drawn into cached images at the screen's
    // pixel scale: the static ones when the size, tint or layout change, the
    // slow animated ones over a copy of them at an eighth of the tick rate.
    const float scale = juce::jlimit (0.25f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto key = currentLayerKey (scale);
    // Where the visualiser's corner falls between screen pixels (at 1.5 its
    // top at 65 units lands half-way into a pixel), taking the parent's corner
    // to sit on a pixel as the editor's does: the images are painted shifted
    // by that fraction, so drawing them is a plain copy, never a resampling.
    auto fraction = [] (float v) { return v - std::floor (v); };
    const juce::Point<float> shift (fraction ((float) getX() * scale), fraction ((float) getY() * scale));
    // Rounded up so that the last partly covered pixel has its place; the small subtraction keeps
    // a rounding error from adding one. A width of 300 at 1.5 with a shift of 0.5 gives 450.5,
    // hence 451.
    const int w = (int) std::ceil ((float) getWidth() * scale + shift.x - 0.001f);
    const int h = (int) std::ceil ((float) getHeight() * scale + shift.y - 0.001f);
    // The shift counts as part of the size, since the pixels were drawn for that fraction and
    // would be off for another.
    const bool sized = underImage.isValid() && underImage.getWidth() == w && underImage.getHeight() == h && shift == layerShift;
    if (! sized)
    {
        layerShift = shift;
        staticImage = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        framedImage = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        framedValid = false;
        underImage = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        splitValid = false;
        underMixed = false;
        layerKey = {};   // the new images hold no layers yet
        underFrame = -1;
        underMixOfSplit = false;
    }
    juce::Path outline;
    outline.addRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 0.045f * (float) getHeight());

    // The ground under them changes only with the size: it is drawn once into
    // its own image and copied, then the rest drawn over the copy exactly as
    // over the ground itself.
    if (! baseImage.isValid() || baseImage.getWidth() != w || baseImage.getHeight() != h || baseScale != scale
        || baseShift != shift)
    {
        baseImage = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        baseScale = scale;
        baseShift = shift;
        // paintLayersOver reads layerScale, so it has to be set before the ground is drawn.
        layerScale = scale;
        paintLayersOver (baseImage, outline, [this] (juce::Graphics& bg) { paintStaticGround (bg); });
        // The layers built on the old ground must not outlive it.
        splitValid = false;
        framedValid = false;
    }
    if (stages <= 0)
        return;

    mixAtPaint = false;
    // Counts the paints since the tint last changed. The cap keeps the count from growing without
    // end.
    tintStillPaints = key.tint == lastPaintTint ? juce::jmin (tintStillPaints + 1, 1000) : 0;
    lastPaintTint = key.tint;
    constexpr int settlePaints = 8;   // about a quarter of a second at the 33 ms tick
    // Mixing begins when the tint differs from the one the static layers were drawn for and goes
    // on until eight paints have found it still. Counts 0 to 7 mix; at 8 the layers are drawn for
    // the tint itself below. Images of a new size are drawn outright even if the tint is moving.
    if (sized && tintStillPaints < settlePaints && (underMixed || key.tint != layerKey.tint))
    {
        mixLayersForTint (key, outline, t, f, p);
        return;
    }

    // Mixing leaves layerTint at white or black, so the real tint is put back before the painters
    // read it.
    layerTint = currentTint();
    const bool staticDue = ! sized || ! (key == layerKey);
    if (staticDue)
    {
        layerKey = key;
        layerScale = scale;
        // The layers under the border stand still with it breathing: kept, and
        // only the border drawn again over a copy of them.
        if (! framedValid || framedKey.tint != key.tint || ! framedKey.sameLayout (key))
        {
            copyPixels (baseImage, framedImage);
            paintLayersOver (framedImage, outline, [this] (juce::Graphics& sg) { paintStaticLayers (sg); });
            framedKey = key;
            framedValid = true;
        }
        // Starting from a copy each time keeps the translucent border strokes from piling up on
        // those of the last breath.
        copyPixels (framedImage, staticImage);
        paintLayersOver (staticImage, outline, [this, t] (juce::Graphics& sg) { paintBorderFrame (sg, t); });
        ++staticDraws;
    }
    if (stages == 1)
    {
        if (staticDue)
            underFrame = -1;   // the slow layers drawn over the new static ones next
        return;
    }
    // One drawing serves four counts of frameCounter.
    const int dynamicFrame = frameCounter / 4;
    // underMixed means that the last update was a mix, so underImage does not hold a drawing for
    // this tint and has to be made again even in the same group of four.
    if (! staticDue && dynamicFrame == underFrame && ! underMixed)
        return;
    underFrame = dynamicFrame;
    underMixed = false;
    underMixOfSplit = false;
    // The slow layers are translucent and need a fresh copy of the static ones beneath them.
    copyPixels (staticImage, underImage);
    paintLayersOver (underImage, outline, [this, t, f, p] (juce::Graphics& ug) { paintDynamicLayers (ug, t, f, p); });
}

// Runs a painter on an image in component units. The outline is in those units too, so it is
// clipped after the transform is set; this is what gives each cached layer its rounded corners.
void MoodXYVisualizer::paintLayersOver (juce::Image& image, const juce::Path& outline,
                                        const std::function<void (juce::Graphics&)>& painter) const
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (layerScale).translated (layerShift.x, layerShift.y));
    g.reduceClipRegion (outline);
    painter (g);
}

void MoodXYVisualizer::paintLayersOverRows (juce::Image& image, const juce::Path& outline, int top, int bottom,
                                            const std::function<void (juce::Graphics&)>& painter) const
{
    if (bottom <= top)
        return;
    juce::Graphics g (image);
    // The rows are counted in image pixels, so they are clipped before the transform. A clip on
    // whole pixels also leaves no blended edge where two parts meet.
    g.reduceClipRegion (0, top, image.getWidth(), bottom - top);
    g.addTransform (juce::AffineTransform::scale (layerScale).translated (layerShift.x, layerShift.y));
    g.reduceClipRegion (outline);
    painter (g);
}

// Avoids drawing the layers for each shade of a moving tint. They are drawn once with a black and
// once with a white tint, and a tint in between is a blend of the two per channel. With 20 in the
// dark image, 120 in the light one and a tint channel of 128, the result is 70.
void MoodXYVisualizer::mixLayersForTint (const LayerKey& key, const juce::Path& outline, float t, float f, float p)
{
    const int w = underImage.getWidth(), h = underImage.getHeight();
    // The seven extra images are made when a tint first moves, and again when the size has
    // changed.
    if (! splitValid || staticDark.getWidth() != w || staticDark.getHeight() != h)
    {
        for (auto* image : { &staticDark, &staticLight, &framedDark, &framedLight, &underDark, &underLight, &overImage })
            *image = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        splitValid = false;
    }
    layerScale = key.scale;
    // The tint is left out of the comparison because these drawings use black and white whatever
    // it is.
    if (! splitValid || ! splitKey.sameBesidesTint (key))
    {
        // The layers under the border are drawn again only with the layout;
        // the border breathes, and is drawn over a copy of them.
        const bool framedDue = ! splitValid || ! splitKey.sameLayout (key);
        for (auto [image, framed, tint] : { std::tuple { &staticDark, &framedDark, juce::Colours::black },
                                            std::tuple { &staticLight, &framedLight, juce::Colours::white } })
        {
            // The painters read layerTint, so each pass sets it to its own colour first.
            layerTint = tint;
            if (framedDue)
            {
                copyPixels (baseImage, *framed);
                paintLayersOver (*framed, outline, [this] (juce::Graphics& sg) { paintStaticLayers (sg); });
            }
            copyPixels (*framed, *image);
            paintLayersOver (*image, outline, [this, t] (juce::Graphics& sg) { paintBorderFrame (sg, t); });
        }
        splitKey = key;
        splitValid = true;
        // The under images were laid over the old static pair, so the slow layers must be laid
        // again.
        splitUnderFrame = -1;
    }
    const int dynamicFrame = frameCounter / 4;
    if (dynamicFrame != splitUnderFrame)
    {
        // The slow animated layers drawn once, for a white tint on a clear
        // ground, then laid over both: for the black tint only their alpha darkens.
        splitUnderFrame = dynamicFrame;
        // White keeps the tinted part at its full strength. The dark version is derived in layOver
        // from the alpha alone, which saves a second drawing.
        layerTint = juce::Colours::white;
        paintLayersOver (overImage, outline, [this, t, f, p] (juce::Graphics& og) { paintDynamicLayers (og, t, f, p); });
        layOver (staticDark, staticLight, overImage, underDark, underLight, tintRuns, true);   // overImage left clear for the next
        underMixOfSplit = false;
        // Where each row's runs start in tintRuns (they come row by row).
        tintRunRows.assign ((size_t) h + 1, 0);
        // Each run is counted one place after its own row, which the summing below turns into
        // start positions.
        for (const auto& run : tintRuns)
            if (run.y >= 0 && run.y < h)
                ++tintRunRows[(size_t) run.y + 1];
        // After this, the runs of row y are those from tintRunRows[y] up to tintRunRows[y + 1].
        // With two runs in row 0, none in row 1 and one in row 2, the counts 0, 2, 0, 1 become 0,
        // 2, 2, 3, and row 1 is empty from 2 to 2.
        for (size_t y = 1; y < tintRunRows.size(); ++y)
            tintRunRows[y] += tintRunRows[y - 1];
    }
    // The paint mixes underDark and underLight for the tint as it lays them
    // (drawUnderLayers): the mix is never stored whole.
    underMixed = true;
    // This flag concerns the present paint and is reset at the next update; underMixed lasts until
    // the layers are drawn for a tint of their own.
    mixAtPaint = true;
}

namespace
{
// Mixes the bytes i..end of a row (whole pixels): per channel
// dark + ((light − dark) · k + 128) >> 8, computed as
// (dark · (256 − k) + light · k + 128) >> 8, which never leaves 16 unsigned
// bits (at most 255 · 256 + 128), so each value is one 16-bit lane.
void mixBytes (const juce::uint8* dr, const juce::uint8* lr, juce::uint8* out, int i, int end, const int (&k)[4])
{
#if defined(__SSE2__)
    // The four weights are repeated for two pixels, as many as a register holds at 16 bits per
    // channel.
    const __m128i lightWeights = _mm_setr_epi16 ((short) k[0], (short) k[1], (short) k[2], (short) k[3], (short) k[0],
                                                 (short) k[1], (short) k[2], (short) k[3]);
    const __m128i darkWeights = _mm_sub_epi16 (_mm_set1_epi16 (256), lightWeights);
    const __m128i half = _mm_set1_epi16 (128), zero = _mm_setzero_si128();
    auto mixHalf = [&] (__m128i dark16, __m128i light16)
    {
        const __m128i sum = _mm_add_epi16 (_mm_mullo_epi16 (dark16, darkWeights), _mm_mullo_epi16 (light16, lightWeights));
        return _mm_srli_epi16 (_mm_add_epi16 (sum, half), 8);
    };
    // Positions are byte offsets, so sixteen at a time are four pixels. The loads and stores do
    // not need aligned rows.
    for (; i + 16 <= end; i += 16)
    {
        const __m128i darkBytes = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (dr + i));
        const __m128i lightBytes = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (lr + i));
        const __m128i first = mixHalf (_mm_unpacklo_epi8 (darkBytes, zero), _mm_unpacklo_epi8 (lightBytes, zero));
        const __m128i second = mixHalf (_mm_unpackhi_epi8 (darkBytes, zero), _mm_unpackhi_epi8 (lightBytes, zero));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), _mm_packus_epi16 (first, second));
    }
#endif
    // Takes the remaining pixels, or the whole row where there is no SSE2. The shift rounds down,
    // so both forms agree when light is below dark: from 100 towards 50 with a weight of 129, each
    // gives 75.
    for (; i < end; i += 4)
        for (int c = 0; c < 4; ++c)
            out[i + c] = (juce::uint8) ((int) dr[i + c] + ((((int) lr[i + c] - (int) dr[i + c]) * k[c] + 128) >> 8));
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same mix, eight pixels at a time.
__attribute__ ((target ("avx2"))) void mixBytesWide (const juce::uint8* dr, const juce::uint8* lr, juce::uint8* out, int i, int end,
                                                      const int (&k)[4])
{
    const __m256i lightWeights = _mm256_setr_epi16 ((short) k[0], (short) k[1], (short) k[2], (short) k[3], (short) k[0], (short) k[1],
                                                    (short) k[2], (short) k[3], (short) k[0], (short) k[1], (short) k[2], (short) k[3],
                                                    (short) k[0], (short) k[1], (short) k[2], (short) k[3]);
    const __m256i darkWeights = _mm256_sub_epi16 (_mm256_set1_epi16 (256), lightWeights);
    const __m256i half = _mm256_set1_epi16 (128);
    // Two halves of sixteen bytes are widened, mixed and packed together per round.
    for (; i + 32 <= end; i += 32)
    {
        __m256i mixed[2];
        for (int part = 0; part < 2; ++part)
        {
            const int at = i + 16 * part;
            const __m256i dark16 = _mm256_cvtepu8_epi16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (dr + at)));
            const __m256i light16 = _mm256_cvtepu8_epi16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (lr + at)));
            const __m256i sum = _mm256_add_epi16 (_mm256_mullo_epi16 (dark16, darkWeights), _mm256_mullo_epi16 (light16, lightWeights));
            mixed[part] = _mm256_srli_epi16 (_mm256_add_epi16 (sum, half), 8);
        }
        // packus packs within each 128-bit half: put the four 64-bit quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64 (_mm256_packus_epi16 (mixed[0], mixed[1]), 0xd8);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + i), packed);
    }
    // Fewer than eight pixels remain here, and the narrower mixer finishes them from the offset
    // reached.
    mixBytes (dr, lr, out, i, end, k);
}
#endif

// The mix's weight of light for each byte of a pixel: the tint's channel,
// 0..255 onto 0..256 (the alpha byte takes none).
void tintWeights (juce::Colour tint, int (&k)[4])
{
    // The weights are read from the bytes of a pixel built from the tint, so they are in the same
    // order as the image's own bytes. The zero alpha gives a weight of 0, which keeps the dark
    // image's alpha.
    const juce::PixelARGB pattern (0, tint.getRed(), tint.getGreen(), tint.getBlue());
    const auto* bytes = reinterpret_cast<const juce::uint8*> (&pattern);
    // Adding the top bit stretches the range so that a full channel reaches the light image
    // exactly: 0 stays 0, 127 stays 127, 128 becomes 129 and 255 becomes 256.
    for (int c = 0; c < 4; ++c)
        k[c] = (int) bytes[c] + ((int) bytes[c] >> 7);
}

#if defined(__GNUC__) && defined(__x86_64__)
// layOver's blends eight pixels at a time (the same arithmetic as its four at
// a time): over each pixel of the light row, its alpha alone over the dark
// row. Sets differs[g] for each group g of eight where the two results
// differ, and with `clearOver` clears the over pixels that are not clear
// already. Returns how many pixels it did (whole groups of eight).
__attribute__ ((target ("avx2"))) int layOverWide (const juce::uint32* dr, const juce::uint32* lr, juce::uint32* orow,
                                                    juce::uint32* dOut, juce::uint32* lOut, int width, bool clearOver,
                                                    juce::uint8* differs)
{
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16 (256);
    const __m256i alphaMask = _mm256_set1_epi32 ((int) 0xff000000u);
    // over + ((under · weight) >> 8) in each 16-bit channel.
#define LM_BLEND_HALF(under16, over16, weight16) \
    _mm256_add_epi16 ((over16), _mm256_srli_epi16 (_mm256_mullo_epi16 ((under16), (weight16)), 8))
    int x = 0;
    for (; x + 8 <= width; x += 8)
    {
        // The pixels are loaded before the row may be cleared below; the blends work on this copy.
        const __m256i ov = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (orow + x));
        // Groups that are clear already are not written, which spares memory traffic where the
        // over image is empty.
        if (clearOver && ! _mm256_testz_si256 (ov, ov))
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (orow + x), zero);
        // The unpacks and the packs work within each 128-bit half alike.
        const __m256i overLo = _mm256_unpacklo_epi8 (ov, zero), overHi = _mm256_unpackhi_epi8 (ov, zero);
        // 256 − alpha of each over pixel, in each of its four channels.
        const __m256i weightLo = _mm256_sub_epi16 (full, _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (overLo, 0xff), 0xff));
        // The shuffles repeat the fourth channel of each pixel, its alpha, across all four.
        const __m256i weightHi = _mm256_sub_epi16 (full, _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (overHi, 0xff), 0xff));
        // A black tint adds no colour of its own, so for the dark result just the alpha of the
        // over pixels is kept.
        const __m256i ovAlpha = _mm256_and_si256 (ov, alphaMask);
        const __m256i alphaLo = _mm256_unpacklo_epi8 (ovAlpha, zero), alphaHi = _mm256_unpackhi_epi8 (ovAlpha, zero);

        const __m256i lv = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (lr + x));
        // For a channel of 100 with alpha 128 over 200 this gives 100 + (200 x 128 >> 8) = 200.
        // The packing holds sums above 255 at 255.
        const __m256i lightResult = _mm256_packus_epi16 (LM_BLEND_HALF (_mm256_unpacklo_epi8 (lv, zero), overLo, weightLo),
                                                         LM_BLEND_HALF (_mm256_unpackhi_epi8 (lv, zero), overHi, weightHi));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (lOut + x), lightResult);
        const __m256i dv = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (dr + x));
        const __m256i darkResult = _mm256_packus_epi16 (LM_BLEND_HALF (_mm256_unpacklo_epi8 (dv, zero), alphaLo, weightLo),
                                                        LM_BLEND_HALF (_mm256_unpackhi_epi8 (dv, zero), alphaHi, weightHi));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dOut + x), darkResult);
        // The mask is -1 when all 32 bytes are equal; a single differing byte marks the whole
        // group of eight.
        differs[x / 8] = _mm256_movemask_epi8 (_mm256_cmpeq_epi8 (lightResult, darkResult)) != -1 ? 1 : 0;
    }
#undef LM_BLEND_HALF
    return x;
}

bool hasWideLayOver()
{
    static const bool wide = __builtin_cpu_supports ("avx2") != 0;
    return wide;
}
#endif

using MixRow = void (*) (const juce::uint8*, const juce::uint8*, juce::uint8*, int, int, const int (&)[4]);
// Picks the mixer for this processor, asking once and keeping the answer. The wide version may run
// just where AVX2 is present, since its instructions are illegal elsewhere.
MixRow rowMixer()
{
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports ("avx2") != 0;
    return wide ? &mixBytesWide : &mixBytes;
#else
    return &mixBytes;
#endif
}
}

// Lays the slow layers over the dark and the light static images in one pass and notes where the
// results differ. The loops take eight, four and one pixel at a time, each going on from the
// column where the last one stopped. The runs come out by row and from left to right, an order on
// which tintRunRows and drawUnderLayers depend.
void MoodXYVisualizer::layOver (const juce::Image& dark, const juce::Image& light, juce::Image& over, juce::Image& darkOut,
                                 juce::Image& lightOut, std::vector<PixelRun>& differing, bool clearOver)
{
    // The renderer's premultiplied blend of the over image onto the light one
    // and, without its colour, only the darkening by its alpha onto the dark
    // one (a black tint). Per channel: over + under · (256 − over alpha) / 256,
    // held at 255, as PixelARGB::blend does.
    const juce::Image::BitmapData du (dark, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData lu (light, juce::Image::BitmapData::readOnly);
    // Cleared as it is read (for its next drawing), while its rows are at hand.
    const juce::Image::BitmapData o (over, clearOver ? juce::Image::BitmapData::readWrite : juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dd (darkOut, juce::Image::BitmapData::writeOnly);
    juce::Image::BitmapData ld (lightOut, juce::Image::BitmapData::writeOnly);
    // The smallest of the five images sets the bounds, so no row is read or written outside any of
    // them.
    const int rows = juce::jmin (juce::jmin (dark.getHeight(), light.getHeight()), juce::jmin (darkOut.getHeight(), lightOut.getHeight()),
                                 over.getHeight());
    const int width = juce::jmin (juce::jmin (dark.getWidth(), light.getWidth()), juce::jmin (darkOut.getWidth(), lightOut.getWidth()),
                                  over.getWidth());
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32 (256);
    const __m128i alphaMask = _mm_set1_epi32 ((int) 0xff000000u);
    // Two pixels of 16-bit channels: over + ((under · weight) >> 8).
    auto blendHalf = [] (__m128i under16, __m128i over16, __m128i weight16)
    { return _mm_add_epi16 (over16, _mm_srli_epi16 (_mm_mullo_epi16 (under16, weight16), 8)); };
#endif
    // Runs closer than this are joined: a few equal pixels cost less to mix
    // than a run's start.
    constexpr int joinGap = 16;
    differing.clear();
    // Joins a run to the last one in the same row if the gap is under sixteen pixels: 0 to 8 and
    // 16 to 24 become 0 to 24, while a run from 40 starts anew. The equal pixels taken in do no
    // harm, because a mix of two equal values is that value.
    auto markDiffering = [&differing] (int y, int from, int to)
    {
        if (! differing.empty() && differing.back().y == y && from - differing.back().to < joinGap)
            differing.back().to = to;
        else
            differing.push_back ({ y, from, to });
    };
#if defined(__GNUC__) && defined(__x86_64__)
    const bool wide = hasWideLayOver();
    std::vector<juce::uint8> groupDiffers (wide ? (size_t) juce::jmax (0, width / 8) + 1 : 0);
#endif
    for (int y = 0; y < rows; ++y)
    {
        const auto* dr = reinterpret_cast<const juce::PixelARGB*> (du.getLinePointer (y));
        const auto* lr = reinterpret_cast<const juce::PixelARGB*> (lu.getLinePointer (y));
        auto* orow = reinterpret_cast<juce::PixelARGB*> (o.getLinePointer (y));
        auto* dOut = reinterpret_cast<juce::PixelARGB*> (dd.getLinePointer (y));
        auto* lOut = reinterpret_cast<juce::PixelARGB*> (ld.getLinePointer (y));
        int x = 0;
#if defined(__GNUC__) && defined(__x86_64__)
        if (wide)
        {
            x = layOverWide (reinterpret_cast<const juce::uint32*> (du.getLinePointer (y)),
                             reinterpret_cast<const juce::uint32*> (lu.getLinePointer (y)),
                             reinterpret_cast<juce::uint32*> (o.getLinePointer (y)), reinterpret_cast<juce::uint32*> (dd.getLinePointer (y)),
                             reinterpret_cast<juce::uint32*> (ld.getLinePointer (y)), width, clearOver, groupDiffers.data());
            for (int group = 0; group < x / 8; ++group)
                if (groupDiffers[(size_t) group] != 0)
                    markDiffering (y, 8 * group, 8 * group + 8);
        }
#endif
#if defined(__SSE2__)
        for (; x + 4 <= width; x += 4)
        {
            const __m128i ov = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (orow + x));
            if (clearOver && _mm_movemask_epi8 (_mm_cmpeq_epi8 (ov, zero)) != 0xffff)
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (orow + x), zero);
            // 256 − alpha of each over pixel, spread over its four channels.
            const __m128i weight32 = _mm_sub_epi32 (full, _mm_srli_epi32 (ov, 24));
            // The weights, 256 at most, fit in 16 bits. The unpacking then repeats each one four
            // times, so two pixels' weights fill one register.
            const __m128i weightPairs = _mm_packs_epi32 (weight32, weight32);
            const __m128i spread = _mm_unpacklo_epi16 (weightPairs, weightPairs);
            const __m128i weightLo = _mm_unpacklo_epi32 (spread, spread), weightHi = _mm_unpackhi_epi32 (spread, spread);
            const __m128i overLo = _mm_unpacklo_epi8 (ov, zero), overHi = _mm_unpackhi_epi8 (ov, zero);
            const __m128i ovAlpha = _mm_and_si128 (ov, alphaMask);
            const __m128i alphaLo = _mm_unpacklo_epi8 (ovAlpha, zero), alphaHi = _mm_unpackhi_epi8 (ovAlpha, zero);

            const __m128i lv = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (lr + x));
            const __m128i lightResult = _mm_packus_epi16 (blendHalf (_mm_unpacklo_epi8 (lv, zero), overLo, weightLo),
                                                          blendHalf (_mm_unpackhi_epi8 (lv, zero), overHi, weightHi));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (lOut + x), lightResult);
            const __m128i dv = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (dr + x));
            const __m128i darkResult = _mm_packus_epi16 (blendHalf (_mm_unpacklo_epi8 (dv, zero), alphaLo, weightLo),
                                                         blendHalf (_mm_unpackhi_epi8 (dv, zero), alphaHi, weightHi));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dOut + x), darkResult);
            if (_mm_movemask_epi8 (_mm_cmpeq_epi8 (lightResult, darkResult)) != 0xffff)
                markDiffering (y, x, x + 4);
        }
#endif
        for (; x < width; ++x)
        {
            // Copied before the pixel is cleared, as both blends below need it.
            const auto overPixel = orow[x];
            if (clearOver)
                orow[x] = juce::PixelARGB (0, 0, 0, 0);
            auto lightPixel = lr[x];
            lightPixel.blend (overPixel);
            lOut[x] = lightPixel;
            auto darkPixel = dr[x];
            darkPixel.blend (juce::PixelARGB (overPixel.getAlpha(), 0, 0, 0));
            dOut[x] = darkPixel;
            if (lightPixel.getNativeARGB() != darkPixel.getNativeARGB())
                markDiffering (y, x, x + 1);
        }
    }
}

// Mixes the dark and light images into out for one tint. Given runs, it writes those pixels and no
// others, so out must already hold the dark image elsewhere.
void MoodXYVisualizer::mixTint (const juce::Image& dark, const juce::Image& light, juce::Colour tint, juce::Image& out,
                                const std::vector<PixelRun>* runs)
{
    // Each channel of a premultiplied pixel is linear in the same channel of
    // the tint: dark + (light − dark) · tint / 255. The alpha does not take it.
    int k[4];
    tintWeights (tint, k);
    const juce::Image::BitmapData d (dark, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData l (light, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData o (out, juce::Image::BitmapData::writeOnly);
    const int rows = juce::jmin (dark.getHeight(), out.getHeight());
    // The mixers count in bytes, four to a pixel, and so do the run ends further down.
    const int values = 4 * juce::jmin (dark.getWidth(), out.getWidth());
    const auto mixRow = rowMixer();
    auto mix = [&] (int y, int i, int end) { mixRow (d.getLinePointer (y), l.getLinePointer (y), o.getLinePointer (y), i, end, k); };
    if (runs == nullptr)
        for (int y = 0; y < rows; ++y)
            mix (y, 0, values);
    else
        for (const auto& run : *runs)
            if (run.y < rows)
                mix (run.y, 4 * juce::jmax (0, run.from), juce::jmin (values, 4 * run.to));
}

// Lays the cached layers on the screen. With a settled tint that is underImage as it is. With a
// moving one the rows are mixed on the way to the screen if the target allows it, and through
// underImage if not.
void MoodXYVisualizer::drawUnderLayers (juce::Graphics& g)
{
    if (! mixAtPaint)
    {
        drawLayerImage (g, underImage);
        return;
    }
    const auto tint = currentTint();
    int k[4];
    tintWeights (tint, k);
    const auto mixRow = rowMixer();
    {
        const juce::Image::BitmapData dark (underDark, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData light (underLight, juce::Image::BitmapData::readOnly);
        // The scratch row grows to the widest image met and is kept between paints.
        if (mixScratch.size() < (size_t) underDark.getWidth())
            mixScratch.resize ((size_t) underDark.getWidth());
        // Outside the runs where the two differ the mix is the dark pixel
        // itself: a row without runs is laid straight from underDark, and a
        // row with some is made in a scratch row (the dark pixels copied, the
        // runs mixed for the tint) that the blit lays at once, so the mix is
        // never written back to an image.
        auto rowOf = [&] (int y, int x, int count) -> const juce::uint32*
        {
            // The answer points into underDark or into the scratch row. The scratch row is
            // overwritten by the next call that needs it, so the pixels must be used before then.
            const int end = x + count;
            size_t r = tintRunRows[(size_t) y];
            const size_t rowEnd = tintRunRows[(size_t) y + 1];
            // Runs that end before the wanted columns play no part.
            while (r < rowEnd && tintRuns[r].to <= x)
                ++r;
            if (r == rowEnd || tintRuns[r].from >= end)
                return reinterpret_cast<const juce::uint32*> (dark.getPixelPointer (x, y));
            auto* out = mixScratch.data();   // out[i] is the pixel of column x + i
            int at = x;
            // Alternates between copying and mixing. For columns 0 to 100 with runs 20 to 40 and
            // 60 to 70 it copies 0 to 20, mixes 20 to 40, copies 40 to 60 and mixes 60 to 70; the
            // rest is copied after the loop.
            for (; r < rowEnd && tintRuns[r].from < end; ++r)
            {
                const int from = juce::jmax (x, tintRuns[r].from), to = juce::jmin (end, tintRuns[r].to);
                if (from > at)
                    std::memcpy (out + (at - x), dark.getPixelPointer (at, y), (size_t) (from - at) * sizeof (juce::uint32));
                mixRow (dark.getPixelPointer (from, y), light.getPixelPointer (from, y), reinterpret_cast<juce::uint8*> (out + (from - x)),
                        0, 4 * (to - from), k);
                at = to;
            }
            if (at < end)
                std::memcpy (out + (at - x), dark.getPixelPointer (at, y), (size_t) (end - at) * sizeof (juce::uint32));
            return out;
        };
        g.setOpacity (1.0f);
        // A false result means that the rows could not be laid this way, and the image route below
        // takes over.
        if (DirectBlit (g).layRows ({ underDark.getWidth(), underDark.getHeight() }, layerPlacement(), rowOf))
            return;
    }
    // Where it cannot be laid directly, underImage takes the mix and is drawn:
    // it holds underDark where the two drawings agree (the tint changes
    // nothing there), a new tint is mixed into the differing runs only, and
    // the same tint again needs no mix.
    if (! underMixOfSplit)
    {
        // A new pair of drawings needs a new copy of the dark one, and the mix made from the old
        // pair is forgotten.
        copyPixels (underDark, underImage);
        underMixOfSplit = true;
        mixedTintWhole = false;
    }
    // The runs are mixed from the two drawings each time, not from the last mix, so rounding
    // errors do not add up as the tint moves.
    if (! mixedTintWhole || tint.getARGB() != mixedTint)
        mixTint (underDark, underLight, tint, underImage, &tintRuns);
    mixedTintWhole = true;
    mixedTint = tint.getARGB();
    drawLayerImage (g, underImage);
}

void MoodXYVisualizer::clearPixels (juce::Image& image)
{
    // What Image::clear gives (every byte zero), a row at a time.
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    // Counts the pixels of a row and not the padding that may follow them.
    const auto bytes = (size_t) image.getWidth() * (size_t) data.pixelStride;
    for (int y = 0; y < image.getHeight(); ++y)
        std::memset (data.getLinePointer (y), 0, bytes);
}

// Copies the common area row by row, since the two images may have different row lengths in
// memory. Both must have the same pixel format, as the byte count is taken from the source.
void MoodXYVisualizer::copyPixels (const juce::Image& from, juce::Image& to)
{
    const juce::Image::BitmapData source (from, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData target (to, juce::Image::BitmapData::writeOnly);
    const int rows = juce::jmin (from.getHeight(), to.getHeight());
    const auto bytes = (size_t) juce::jmin (from.getWidth(), to.getWidth()) * (size_t) source.pixelStride;
    for (int y = 0; y < rows; ++y)
        std::memcpy (target.getLinePointer (y), source.getLinePointer (y), bytes);
}

void MoodXYVisualizer::paintStaticGround (juce::Graphics& g)
{
    // The ground, its texture and the faint grid: what changes only with the size.
    const float W = (float) getWidth(), H = (float) getHeight();
    // This opaque fill is what opaqueInterior relies on. It has to come first and stay opaque.
    g.fillAll (juce::Colour (0xff020810));
    g.setOpacity (1.0f);
    g.drawImageAt (backgroundImage, 0, 0);

    // The lines stand 30 units apart. paintDynamicLayers lights lines at the same spacing, so the
    // two spacings must stay equal.
    g.setColour (juce::Colour (0x0d5fd0ff));
    for (float x = 0.0f; x <= W; x += 30.0f)
        g.fillRect (x, 0.0f, 1.0f, H);
    for (float y = 0.0f; y <= H; y += 30.0f)
        g.fillRect (0.0f, y, W, 1.0f);
}

void MoodXYVisualizer::paintStaticLayers (juce::Graphics& g)
{
    // What changes only with the tint and the layout, over the ground
    // (paintStaticGround); the border (paintBorderFrame) goes over them.
    const float W = (float) getWidth(), H = (float) getHeight();
    // The pad's band, with the same two factors as in padTargetAt and hitTest. If one of them
    // changes, the mouse and the drawing no longer agree.
    const float padTop = 0.075f * H, padH = 0.373f * H;
    const auto tint = layerTint;
    const float f = 0.93f;   // the pad frame at the flicker's middle

    // The floor line sits at 86 % of the pad's height: a brighter line with a fainter one directly
    // below.
    const float yf = padTop + 0.86f * padH;
    g.setColour (moodAlphaByte (tint, 0x1a));
    g.fillRect (0.0f, yf - 1.0f, W, 1.0f);
    g.setColour (moodAlphaByte (tint, 0x05));
    g.fillRect (0.0f, yf, W, 1.0f);

    g.setOpacity (1.0f);
    // The vignette goes over the ground and the floor line but under the panels and captions,
    // which keep their brightness.
    g.drawImageAt (vignetteImage, 0, 0);

    if (layoutReady && panelTop < panelBottom)
    {
        // Two boxes stand on either side of the divider with ten units between them. For W = 600
        // and panelLeft = 300 they reach from 13.2 to 295 and from 305 to 586.8.
        const float d = 0.022f * W, divider = (float) panelLeft, pt = (float) panelTop, ph = (float) (panelBottom - panelTop);
        g.setColour (juce::Colour (0x26ffffff));
        g.drawRoundedRectangle (d, pt, divider - 5.0f - d, ph, 7.0f, 1.0f);
        g.drawRoundedRectangle (divider + 5.0f, pt, W - d - divider - 5.0f, ph, 7.0f, 1.0f);
    }
    if (layoutReady && grainsCaption.isNotEmpty())
    {
        g.setColour (juce::Colour (0xfff2f2f7));
        g.setFont (moodFont (10.0f, 0.12f));
        g.drawText (grainsCaption, juce::Rectangle<int> (layoutPoint.y - 60, layoutPoint.x, 120, 14), juce::Justification::centred, false);
    }
    if (layoutReady && gridCaption.isNotEmpty())
    {
        g.setColour (moodAlphaByte (tint, 0xe6));
        lmhFitText (g, gridCaption, { gridCaptionPos.x, gridCaptionPos.y, gridCaptionWidth, 15 }, juce::Justification::centredLeft, 12.5f);
    }
    if (layoutReady && patternCaption.isNotEmpty())
    {
        // A transparent caption colour means that none is set, and the tint is used.
        g.setColour (moodAlphaByte (patternCaptionColour.isTransparent() ? tint : patternCaptionColour, 0xe6));
        lmhFitText (g, patternCaption, { patternCaptionPos.x, patternCaptionPos.y, 46, 15 }, juce::Justification::centredLeft, 12.5f);
    }

    // The frame is a wide faint stroke with a thin stronger one on top, which reads as a glow.
    const juce::Rectangle<float> padFrame (6.0f, padTop, W - 12.0f, padH);
    g.setColour (moodAlpha (tint, 0.09f * f));
    g.drawRoundedRectangle (padFrame, 8.0f, 3.0f);
    g.setColour (moodAlpha (tint.interpolatedWith (mvPK, 0.45f), 0.32f * f));
    g.drawRoundedRectangle (padFrame, 8.0f, 1.0f);
}

// Draws with layerTint and black alone, and must go on doing so: layOver derives the black-tinted
// version by dropping the colour and keeping the alpha, which would be wrong for a colour that
// does not come from the tint.
void MoodXYVisualizer::paintDynamicLayers (juce::Graphics& g, float t, float f, float p)
{
    // The slow animated layers: the pad glow, its bands, the lit grid and the dark clouds.
    const float W = (float) getWidth(), H = (float) getHeight();
    const float padTop = 0.075f * H, padH = 0.373f * H, cy = 0.2615f * H;
    const float sy = padSmoothed.y;
    const auto tint = layerTint;
    // Widens the round gradients 2.2 times about the pad's centre, which makes them flat ellipses.
    const auto stretch = juce::AffineTransform::scale (2.2f, 1.0f, W / 2.0f, cy);

    {
        // The glow gets stronger as the position rises: the factor runs from 0.7 at the bottom to
        // 1.3 at the top.
        juce::ColourGradient glow (moodAlpha (tint, 0.15f * p * (0.7f + 0.6f * sy) * f), W / 2.0f, cy, tint.withAlpha (0.0f), W / 2.0f,
                                   cy + 0.7f * padH, true);
        glow.addColour (0.55, moodAlpha (tint, 0.05f * p));
        juce::FillType fill (glow);
        fill.transform = stretch;
        g.setFillType (fill);
        // Only where the gradient reaches: it is transparent beyond its radius.
        const float rx = 2.2f * 0.7f * padH, ry = 0.7f * padH;
        g.fillRect (juce::Rectangle<float> (W / 2.0f - rx, cy - ry, 2.0f * rx, 2.0f * ry).getIntersection (getLocalBounds().toFloat()));
    }
    for (int band = 0; band < 2; ++band)
    {
        const float y = padTop + (band == 0 ? 0.25f : 0.7f) * padH;
        juce::ColourGradient grad (tint.withAlpha (0.0f), 0.0f, y, tint.withAlpha (0.0f), W, y, false);
        // The bands fade out to both sides. The different phases keep them from swelling together.
        grad.addColour (0.5, moodAlpha (tint, (0.045f + 0.03f * std::sin (0.2f * t + (band == 0 ? 0.0f : 2.3f))) * p));
        g.setGradientFill (grad);
        g.fillRect (0.0f, y - 6.0f, W, 12.0f);
    }
    {
        juce::ColourGradient lit (moodAlpha (tint, 0.2f * p * f), W / 2.0f, cy, tint.withAlpha (0.0f), W / 2.0f, cy + 0.62f * padH, true);
        juce::FillType fill (lit);
        fill.transform = stretch;
        g.setFillType (fill);
        // Holds the choice of lit lines steady for a quarter of a second of clock time.
        const float q = std::floor (4.0f * t);
        const float rx = 2.2f * 0.62f * padH, ry = 0.62f * padH;   // the lit part: inside the gradient's radius
        const float x0 = juce::jmax (0.0f, W / 2.0f - rx), x1 = juce::jmin (W, W / 2.0f + rx);
        const float y0 = juce::jmax (0.0f, cy - ry), y1 = juce::jmin (H, cy + ry);
        // A line is drawn if it lies within the gradient's reach and its hash passes the
        // threshold, so some go dark and change with q.
        for (float x = 0.0f; x <= W; x += 30.0f)
            if (x >= x0 && x <= x1 && hash (1.3f * x + q) > 0.25f)
                g.fillRect (x, y0, 1.0f, y1 - y0);
        for (float y = 0.0f; y <= H; y += 30.0f)
            if (y >= y0 && y <= y1 && hash (2.7f * y + q) > 0.25f)
                g.fillRect (x0, y, x1 - x0, 1.0f);
    }
    {
        static constexpr float radii[] = { 0.32f, 0.375957f, 0.43855467f };
        for (int k = 0; k < 3; ++k)
        {
            const float fk = (float) k;
            // Each cloud's centre wanders over the whole component; the offsets by k give the
            // three different paths.
            const float x = W * valueNoise (0.1f * t + 7.7f * fk), y = H * valueNoise (0.08f * t + 5.0f + 13.3f * fk), r = radii[k] * H;
            const auto c = moodAlpha (juce::Colours::black, 0.1f + 0.05f * std::sin (0.7f * t + 2.0f * fk));
            g.setGradientFill (juce::ColourGradient (c, x, y, c.withAlpha (0.0f), x + r, y, true));
            g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
        }
    }
}

// What moves at each paint, in order: two slanting sweep lines, the trail, the glints, the specks
// and the scan lines. The random choices come from hashes of the time rounded down to a slot, so
// two paints in the same slot show the same pattern.
void MoodXYVisualizer::paintLiveLayers (juce::Graphics& g, float t, float f)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const float padTop = 0.075f * H, padH = 0.373f * H, cy = 0.2615f * H;
    const auto tint = currentTint();

    {
        // Turns a rising count into a movement down and back: v = 0.5 and v = 1.5 both give half
        // the height. A full round takes 2.5 seconds.
        const float v = std::fmod (0.8f * t, 2.0f), r = v < 1.0f ? v : 2.0f - v, ys = r * H;
        g.setColour (moodAlphaByte (tint, 0x06));
        drawLineTight (g, { 0.0f, ys, W, ys - 0.3f * H }, 1.0f);
        g.setColour (moodAlphaByte (tint, 0x04));
        drawLineTight (g, { 0.0f, ys + 20.0f, W, ys + 20.0f - 0.3f * H }, 3.0f);
    }
    {
        const float g30 = std::floor (30.0f * t);
        // In a few of the thirty slots per second the trail image jumps up or down; a hash of 1
        // would give two units.
        const int jy = hash (1.9f * g30) > 0.94f ? juce::roundToInt (4.0f * (hash (3.1f * g30) - 0.5f)) : 0;
        g.setOpacity (juce::jmin (f, 1.0f));
        drawImageExact (g, displayImage, juce::AffineTransform::translation (0.0f, (float) jy));   // as drawImageAt
    }

    const float R = 0.34f * padH;
    {
        const float gq = std::floor (2.5f * t);
        // Nothing is drawn for a hash up to 0.45, so the three glints come and go independently.
        // The hash that decides also sets the strength.
        auto glint = [&] (float h, float x, float y, float radius)
        {
            if (h <= 0.45f)
                return;
            juce::ColourGradient grad (moodAlpha (mvPK, 0.1f * h * f), x, y, tint.withAlpha (0.0f), x + radius, y, true);
            grad.addColour (0.5, moodAlpha (tint, 0.05f * h));
            g.setGradientFill (grad);
            g.fillEllipse (x - radius, y - radius, 2.0f * radius, 2.0f * radius);
        };
        const float h0 = hash (gq);
        glint (h0, W / 2.0f + 3.4f * R * (h0 - 0.5f), cy + 0.9f * R * (h0 - 0.5f), 26.0f * h0 + 10.0f);
        glint (hash (gq + 57.0f), W / 2.0f + 3.4f * R * (hash (gq + 31.0f) - 0.5f), cy + 0.9f * R * (hash (gq + 17.0f) - 0.5f),
               26.0f * hash (gq + 7.0f) + 10.0f);
        glint (hash (gq + 114.0f), W / 2.0f + 3.4f * R * (hash (gq + 62.0f) - 0.5f), cy + 0.9f * R * (hash (gq + 34.0f) - 0.5f),
               26.0f * hash (gq + 14.0f) + 10.0f);
    }
    {
        const float g24 = std::floor (24.0f * t), g2 = std::floor (2.0f * t);
        // Fine specks within the pad's band. The next loop scatters fewer and fainter ones over
        // the whole component, and the last sets larger ones that change twice a second.
        for (int l = 0; l < 220; ++l)
        {
            const float fl = (float) l;
            g.setColour (moodAlpha (juce::Colours::white, hash (g24 + fl) * 0.05f + 0.015f));
            g.fillRect (hash (7.1f * fl + g24) * W, padTop + hash (13.7f * fl + g24 + 99.0f) * padH, 1.0f, 1.0f);
        }
        for (int l = 0; l < 90; ++l)
        {
            const float fl = (float) l;
            g.setColour (moodAlpha (juce::Colours::white, hash (2.0f * fl + g24) * 0.035f + 0.012f));
            g.fillRect (hash (17.3f * fl + g24) * W, hash (23.9f * fl + g24 + 7.0f) * H, 1.0f, 1.0f);
        }
        for (int j = 0; j < 12; ++j)
        {
            const float fj = (float) j;
            g.setColour (moodAlpha (mvCY, hash (fj) * 0.08f + 0.05f));
            g.fillRect (hash (31.0f * fj + g2) * W, hash (57.0f * fj + g2) * H, 2.0f, 2.0f);
        }
    }
    {
        const float q15 = std::floor (1.5f * t), q6 = std::floor (6.0f * t);
        // The scan lines drift down by 18 units a second. After 3 units, their spacing, the start
        // wraps and the pattern falls onto itself without a jump; q6 changes at the same moments.
        for (float y = std::fmod (18.0f * t, 3.0f); y < H; y += 3.0f)
        {
            g.setColour (moodAlpha (juce::Colours::black, hash (1.7f * y + q6) * 0.09f + 0.06f));
            g.fillRect (0.0f, y, W, hash (3.1f * y + q15) > 0.965f ? 2.0f : 1.0f);
        }
    }
}

// Draws the marker and the readouts at the eased position, so both trail a little behind the mouse
// and the parameters.
void MoodXYVisualizer::paintReticle (juce::Graphics& g, float t, float f)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const float padTop = 0.075f * H, padH = 0.373f * H;
    const auto tint = currentTint();
    // In some sixths of a second the jitter is three times as strong.
    const float boost = hash (3.7f * std::floor (6.0f * t)) > 0.93f ? 3.0f : 1.0f;
    const float cx = padSmoothed.x * W + boost * 2.2f * (valueNoise (9.1f * t) - 0.5f);
    // The inverse of the vertical mapping in padTargetAt: 1 is the top of the pad and 0 its
    // bottom.
    const float cyR = (1.0f - padSmoothed.y) * padH + padTop + boost * 2.2f * (valueNoise (7.3f * t + 3.0f) - 0.5f);

    // Builds an arc from short lines at steps of 0.18 radians with a wavering radius. Points
    // dropped by the hash break the line, and the next kept point begins a new piece, so the gaps
    // stay open.
    auto ring = [&] (float a0, float a1, float dx, juce::Colour colour, float alpha, float width)
    {
        juce::Path path;
        bool inRun = false;
        const float q8 = std::floor (8.0f * t);
        for (float a = a0; a <= a1 + 0.0001f; a += 0.18f)
        {
            if (hash (17.3f * a + q8) > 0.88f)
            {
                inRun = false;
                continue;
            }
            const float r = 8.0f + 1.8f * (valueNoise (3.1f * a + 2.2f * t) - 0.5f);
            const juce::Point<float> q (cx + dx + r * std::cos (a), cyR + r * std::sin (a));
            if (inRun)
                path.lineTo (q);
            else
                path.startNewSubPath (q);
            inRun = true;
        }
        g.setColour (moodAlpha (colour, alpha));
        strokePathTight (g, path, juce::PathStrokeType (width));
    };
    // A complete ring, shifted to the right by 1.6, lies under two arcs that leave gaps at the
    // sides.
    ring (0.0f, kPadTwoPi, 1.6f, mvDEEP, 0.35f * f, 2.2f);
    ring (0.3f, 2.6f, 0.0f, mvPK, 0.85f * f, 1.3f);
    ring (3.3f, 5.9f, 0.0f, mvPK, 0.85f * f, 1.3f);

    for (int k = 0; k < 4; ++k)
    {
        const float fk = (float) k;
        // Each of the four spokes disappears for a fifth of a second when its hash is high.
        if (hash (std::floor (5.0f * t) + 7.7f * fk) > 0.85f)
            continue;
        const float a = fk * juce::MathConstants<float>::halfPi + 0.2f * (valueNoise (3.0f * t + fk) - 0.5f);
        const float r1 = 13.5f + 2.0f * hash (std::floor (7.0f * t) + fk);
        g.setColour (moodAlpha (tint, 0.7f * f));
        drawLineTight (g, { cx + 10.5f * std::cos (a), cyR + 10.5f * std::sin (a), cx + r1 * std::cos (a), cyR + r1 * std::sin (a) }, 1.2f);
    }
    g.setColour (moodAlpha (mvPK, (hash (std::floor (13.0f * t)) * 0.5f + 0.5f) * f));
    g.fillRect (cx - 1.2f, cyR - 1.2f, 2.4f, 2.4f);

    const float sx = 2.0f * padSmoothed.x - 1.0f;
    g.setFont (moodFont (9.2f));
    g.setColour (moodAlpha (tint, 0.95f * f));
    g.drawText (moodtext::padModifyReadout (sx), juce::Rectangle<int> (12, (int) padTop + 3, 150, 14), juce::Justification::centredLeft, false);
    g.drawText (moodtext::padWetReadout (padSmoothed.y), juce::Rectangle<int> (12, (int) padTop + 18, 140, 14), juce::Justification::centredLeft, false);
    g.setColour (moodAlpha (tint, 0.85f * f));
    g.drawText (moodtext::padDirectionReadout (sx), juce::Rectangle<int> ((int) W - 142, (int) padTop + 3, 130, 14),
                juce::Justification::centredRight, false);
}

// Draws with layerTint because it goes into the cached images, the black and white ones included.
// The breathing therefore moves in steps, at the rate at which the layer key changes.
void MoodXYVisualizer::paintBorderFrame (juce::Graphics& g, float t)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const auto tint = layerTint;
    // The product of two sines of different speeds lies in -1..1, so the strength moves between
    // 0.64 and 1 without an obvious period. paintRunningLight uses the same formula.
    const float b = 0.82f + 0.18f * std::sin (0.9f * t) * std::sin (0.37f * t + 1.2f);
    // The radius follows the outline less the inset of 3, giving 15 at H = 400, and is at least 6.
    const float c0 = juce::jmax (0.045f * H - 3.0f, 6.0f);
    const auto light = moodBrighten (tint, 0.25f);   // 255 − 0.8 (255 − c)
    // Ten strokes, each further in, wider and fainter than the last, add up to a soft edge; the
    // tenth has no strength left.
    for (int i = 0; i < 10; ++i)
    {
        const float a = (float) i / 9.0f;
        g.setColour (moodAlpha (a < 0.3f ? light : tint, (1.0f - a) * 0.085f * b));
        borderStrokes[(size_t) i].draw (g, { 3.0f + 5.0f * a, 3.0f + 5.0f * a, juce::jmax (W - 6.0f - 10.0f * a, 0.0f), juce::jmax (H - 6.0f - 10.0f * a, 0.0f) },
                                        juce::jmax (c0 - 3.0f * a, 4.0f), (12.0f * a + 2.0f) * (0.85f + 0.15f * b));
    }
    g.setColour (moodAlpha (tint.interpolatedWith (mvPK, 0.45f), 0.38f + 0.14f * b));
    // Entry 10 belongs to the sharp line and entries 0 to 9 to the soft ones, so borderStrokes
    // needs at least eleven.
    borderStrokes[10].draw (g, { 3.0f, 3.0f, W - 6.0f, H - 6.0f }, c0, 1.2f);
}

void MoodXYVisualizer::paintRunningLight (juce::Graphics& g, float t)
{
    // A running light of 110 short segments along the perimeter of (3, 3, W − 6, H − 6),
    // clockwise from the top-left corner; each segment is drawn as straight bands on its edges.
    const float W = (float) getWidth(), H = (float) getHeight();
    const auto tint = currentTint();
    const float b = 0.82f + 0.18f * std::sin (0.9f * t) * std::sin (0.37f * t + 1.2f);
    const float w = W - 6.0f, h = H - 6.0f, perimeter = 2.0f * (w + h);
    if (w <= 0.0f || h <= 0.0f)
        return;
    // Where each edge begins along the way round, with the total at the end. For w = 400 and h =
    // 300 these are 0, 400, 700, 1100 and 1400.
    const float edgeStart[] = { 0.0f, w, w + h, 2.0f * w + h, perimeter };
    // Draws the stretch from d0 to d1, split where it crosses a corner: 390 to 410 on the lengths
    // above becomes the last ten units of the top and the first ten of the right edge.
    auto band = [&] (float d0, float d1, float width)
    {
        for (int e = 0; e < 4; ++e)
        {
            const float a0 = juce::jmax (d0, edgeStart[e]), a1 = juce::jmin (d1, edgeStart[e + 1]);
            if (a1 <= a0)
                continue;
            const float u0 = a0 - edgeStart[e], u1 = a1 - edgeStart[e], half = width / 2.0f;
            switch (e)
            {
                case 0: g.fillRect (3.0f + u0, 3.0f - half, u1 - u0, width); break;
                case 1: g.fillRect (3.0f + w - half, 3.0f + u0, width, u1 - u0); break;
                // The bottom and left edges run backwards against the coordinates, so their
                // rectangles start from the far end u1.
                case 2: g.fillRect (3.0f + w - u1, 3.0f + h - half, u1 - u0, width); break;
                default: g.fillRect (3.0f - half, 3.0f + h - u1, width, u1 - u0); break;
            }
        }
    };
    const float u = std::fmod (t, 4.2f) / 4.2f;
    const auto highlight = tint.interpolatedWith (mvPK, 0.55f);
    // A segment is 15 % longer than its share, so neighbours overlap and no gaps show.
    const float span = 1.15f / 110.0f * perimeter;
    for (int i = 0; i < 110; ++i)
    {
        const float q = (float) i / 110.0f;
        float pulse = 0.0f;
        if (u < 0.82f)
        {
            // The pulse sets out before the top-left corner, at -0.2, and reaches about 0.91 of
            // the way when it stops at u = 0.82. The rest of the 4.2 seconds has no pulse.
            const float centre = 1.35f * u - 0.2f;
            float delta = 10.0f;
            // Takes the shorter way round the loop. For q = 0.95 and a centre of -0.05 the plain
            // distance is 1, but with the wrap of -1 it is 0.
            for (float wrap : { -1.0f, 0.0f, 1.0f })
                delta = juce::jmin (delta, std::abs (q - centre + wrap));
            pulse = std::exp (-delta * delta / 0.008f) * std::sin (juce::MathConstants<float>::pi * u);
        }
        // Two humps travel clockwise and, in the next line, three travel the other way. The cubes
        // further down narrow them to bright spots with dark between.
        const float s1 = 0.5f + 0.5f * std::sin (kPadTwoPi * (2.0f * q - 0.11f * t));
        const float s2 = 0.5f + 0.5f * std::sin (kPadTwoPi * (3.0f * q + 0.07f * t) + 2.1f);
        const float v = 0.32f * s1 * s1 * s1 + 0.26f * s2 * s2 * s2 + 0.9f * pulse;
        // Segments too faint to matter are skipped, which saves most of their cost.
        if (v < 0.02f)
            continue;
        const float d0 = q * perimeter, d1 = d0 + span;
        auto draw = [&] (float width)
        {
            band (d0, juce::jmin (d1, perimeter), width);
            // The last segment runs past the end and goes on at the start: with a perimeter of
            // 1400 it covers 1387.3 to 1400 and then 0 to about 1.9.
            if (d1 > perimeter)
                band (0.0f, d1 - perimeter, width);
        };
        // Each segment is a wide faint band under a narrower stronger one. Above a strength of
        // 0.45 a thin highlight joins them, starting from nothing at that threshold so that it
        // does not pop in.
        g.setColour (moodAlpha (tint, 0.16f * v * b));
        draw (13.0f);
        g.setColour (moodAlpha (tint, 0.3f * v * b));
        draw (5.5f);
        if (v > 0.45f)
        {
            g.setColour (moodAlpha (highlight, 0.45f * (v - 0.45f)));
            draw (2.0f);
        }
    }
}
}
