#include "ui/editor/home/FlipAnimation.h"
#include "ui/draw/DirectBlit.h"
#include "ui/draw/ScaledBlit.h"
#include "ui/draw/TouchedImage.h"
#include "ui/editor/home/FlatCardPicture.h"
#include "ui/editor/home/HomeScreen.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>

namespace lm
{
namespace
{
constexpr float kFlipPi = 3.14159f;

float flipSmoothstep (float x) noexcept
{
    return x * x * (3.0f - 2.0f * x);
}

// The MOOD page's glow: its tint blooming from the page centre, under a clip
// just inside the page's rounded corners.
void drawMoodGlow (juce::Graphics& g, const FlipScene& scene)
{
    const auto page = scene.frame.flipToRect;
    const float x = page.getX(), y = page.getY(), w = page.getWidth(), h = page.getHeight();
    const float r = 0.95f * 0.85f * juce::jmax (w, h);
    const float fade = scene.bloomFade * (1.0f - scene.engineOffFade);
    if (fade <= 0.0f)
        return;

    juce::Graphics::ScopedSaveState state (g);
    juce::Path clip;
    clip.addRoundedRectangle (x + 0.003f * w, y + 0.003f * w, w - 0.006f * w, h - 0.006f * w, 0.045f * h);
    g.reduceClipRegion (clip);

    const auto tint = scene.moodTint;
    juce::ColourGradient glow (tint.withAlpha (juce::jmin (1.0f, 0.55f * fade)), x + w / 2.0f, y + h / 2.0f,
                               tint.withAlpha (0.0f), x + w / 2.0f + r, y + h / 2.0f, true);
    glow.addColour (0.55, tint.withAlpha (juce::jmin (1.0f, 0.16f * fade)));
    g.setGradientFill (glow);
    g.fillRect (juce::Rectangle<float> (x - r / 2.0f, y - r / 2.0f, w + r, h + r));
}

void drawEdgeLines (juce::Graphics& g, const FlipGeometry& geo, float sinA, juce::Colour s, float mix)
{
    const float absSin = std::abs (sinA);
    if (absSin <= 0.08f)
        return;
    const float k = absSin * 0.35f * juce::jlimit (0.0f, 1.0f, 4.0f * (1.0f - absSin));
    struct Pass { float brighten, thickness, opacity; };
    const Pass passes[] = { { 0.5f, 2.5f, 0.8f }, { 0.3f, 1.5f, 0.4f }, { 0.2f, 16.0f, 0.2f } };
    for (const auto& pass : passes)
    {
        g.setColour (s.brighter (pass.brighten).interpolatedWith (s, mix).withAlpha (juce::jlimit (0.0f, 1.0f, pass.opacity * k)));
        for (const float x : { geo.cx - geo.halfWidth, geo.cx + geo.halfWidth })
            g.drawLine (x, geo.top(), x, geo.bottom(), pass.thickness);
    }
}

// The card's thickness seen during the turn: a band beside the visible edge,
// with the card's artwork, a shade toward its outer edge and a slow sheen.
void drawSideBand (juce::Graphics& g, const FlipScene& scene, const FlipGeometry& geo, const FlipCurves& curves,
                   juce::Colour s, float weight)
{
    const auto& f = scene.frame;
    const float sinA = std::sin (curves.angle), cosA = std::cos (curves.angle);
    const float mix = curves.colourMix;
    const float d = 13.0f * geo.scaleX * std::abs (sinA);
    const float side = cosA > 0.0f ? -1.0f : 1.0f;
    const float xe = geo.cx + side * geo.halfWidth;
    const float xo = xe + side * d;
    const float rx = 5.0f * geo.scaleX * geo.squeeze, ry = 5.0f * geo.scaleY;
    const float top = geo.top(), bottom = geo.bottom();

    juce::Path band;
    band.startNewSubPath (xe - side * rx, top);
    band.quadraticTo (xe, top, xe, top + ry);
    band.lineTo (xe, bottom - ry);
    band.quadraticTo (xe, bottom, xe - side * rx, bottom);
    band.lineTo (xo - side * rx, bottom);
    band.quadraticTo (xo, bottom, xo, bottom - ry);
    band.lineTo (xo, top + ry);
    band.quadraticTo (xo, top, xo - side * rx, top);
    band.closeSubPath();

    // The layer only needs the band's own neighbourhood (its strokes and
    // sheen reach a few units past the outline).
    juce::Graphics::ScopedSaveState layerState (g);
    g.reduceClipRegion (band.getBounds().expanded (6.0f).getSmallestIntegerContainer());
    g.beginTransparencyLayer (weight);

    g.setGradientFill (juce::ColourGradient (s.darker (0.62f).interpolatedWith (s, mix).withAlpha ((juce::uint8) 0xeb), xe, top,
                                             s.darker (0.2f).interpolatedWith (s, mix).withAlpha ((juce::uint8) 0xf2), xe, bottom, false));
    g.fillPath (band);

    {
        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (band);
        const juce::Rectangle<int> artArea ((int) (geo.cx - geo.halfWidth - d), (int) top,
                                            (int) (2.0f * geo.halfWidth + 2.0f * d), (int) geo.height);
        drawEngineArt (g, scene.cards, f.flipTargetEngine, artArea, s);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0x38000008), xe, geo.cy, juce::Colour (0x99000008), xo, geo.cy, false));
        g.fillPath (band);

        double whole = 0.0;
        const float p = (float) std::modf (0.1 * f.animPhase + 0.17 * f.flipTargetEngine, &whole);
        const float sheenY = top - 40.0f + p * (geo.height + 80.0f);
        const auto sheen = s.brighter (0.9f);
        for (int i = -6; i <= 6; ++i)
        {
            g.setColour (sheen.withAlpha ((1.0f - (float) std::abs (i) / 6.0f) * 0.12f));
            g.fillRect (juce::Rectangle<float> (juce::jmin (xe, xo) - 4.0f, sheenY + 2.5f * (float) i, d + 8.0f, 2.5f));
        }
    }

    juce::Path cardSide;
    cardSide.startNewSubPath (xe - side * rx, top);
    cardSide.quadraticTo (xe, top, xe, top + ry);
    cardSide.lineTo (xe, bottom - ry);
    cardSide.quadraticTo (xe, bottom, xe - side * rx, bottom);
    g.setColour (s.brighter (0.35f).interpolatedWith (s, mix).withAlpha ((juce::uint8) 0x66));
    g.strokePath (cardSide, juce::PathStrokeType (1.4f));

    juce::Path outerSide;
    outerSide.startNewSubPath (xo - side * rx, top);
    outerSide.quadraticTo (xo, top, xo, top + ry);
    outerSide.lineTo (xo, bottom - ry);
    outerSide.quadraticTo (xo, bottom, xo - side * rx, bottom);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x47));
    g.strokePath (outerSide, juce::PathStrokeType (1.2f));

    g.setGradientFill (juce::ColourGradient (s.brighter (0.3f).interpolatedWith (s, mix).withAlpha ((juce::uint8) 0x2e), xe, bottom,
                                             s.withAlpha ((juce::uint8) 0), xe, geo.cy, false));
    g.fillPath (band);

    g.endTransparencyLayer();
}

// The pixels per unit a context draws at, or 1 when it cannot tell.
float flipContextDensity (juce::Graphics& g)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    return std::isfinite (s) && s > 0.0f ? juce::jlimit (0.25f, 4.0f, s) : 1.0f;
}

// The flying card's two faces (front, back), each drawn once it lies flat,
// at the largest size the flip shows it, and mapped onto the turning card on
// every flip frame after. One flip flies at a time on the message thread, so
// one set is kept for the process, tagged with the flip it belongs to; it is
// let go as soon as that flip stops flying.
//
// The first face is drawn whole on the frame that needs it. The card and art
// state it was drawn from is kept, and the other face is drawn from that same
// state a band of rows a frame on the frames between, so the turn finds it
// ready (a whole face costs about a flip frame of its own) and both faces
// show the same moment of the card's animation.
struct FlatCardPicture
{
    juce::Image image;
    const CardArtState* owner = nullptr;
    int engine = -1;
    bool opening = false;
    float pixelsPerUnit = 0.0f;     // of the card's own units
    juce::Rectangle<int> card;      // the card rectangle it was drawn for
    double phase = 0.0;             // the clock when it was last drawn on screen or advanced
    int rowsDone = 0;               // rows drawn so far (the image's height once whole)
    bool whole() const noexcept { return image.isValid() && rowsDone >= image.getHeight(); }
};
// The card as the first face of a flip was drawn, kept for its other face.
struct FlatCardState
{
    const CardArtState* owner = nullptr;
    std::unique_ptr<FrameState> frame;
    std::unique_ptr<CardArtState> art;
    EngineSwitches switches;
    int slot = 0;
};
// A flip's frames follow each other a tick apart: a clock further off than
// this from the picture's last use belongs to another flip.
constexpr double kFlatCardPhaseReach = 0.25;
// How many frames the other face is spread over.
constexpr int kFlatCardBandFrames = 4;
// Made on first use, after the framework's first image, so they are let go
// before its count of live images is checked at exit.
std::array<FlatCardPicture, 2>& flatCardPictures()
{
    static std::array<FlatCardPicture, 2> pictures;
    return pictures;
}
FlatCardState& flatCardState()
{
    static FlatCardState state;
    return state;
}
// Blank images for the two face pictures, made when the flip is armed (see
// readyFlatCardPictures) and taken up as the pictures are started.
struct BlankFlatCardImages
{
    const CardArtState* owner = nullptr;
    std::array<juce::Image, 2> images;
};
BlankFlatCardImages& blankFlatCardImages()
{
    static BlankFlatCardImages blanks;
    return blanks;
}
int flatCardPictureBuildCount = 0;

// Draws rows [y0, y1) of a face picture from the kept card state.
void drawFlatCardRows (FlatCardPicture& picture, bool backFace, int y0, int y1)
{
    auto& kept = flatCardState();
    if (kept.frame == nullptr || kept.art == nullptr || y1 <= y0)
        return;
    auto& f = *kept.frame;
    const CardScene cards { f, kept.switches, *kept.art, nullptr };
    juce::Graphics pg (picture.image);
    pg.reduceClipRegion (0, y0, picture.image.getWidth(), y1 - y0);
    pg.addTransform (juce::AffineTransform::scale (picture.pixelsPerUnit));
    f.cardTilt = 0.0f;
    f.cardBackFace = backFace;
    drawEngineSquare (pg, cards, f.flipTargetEngine, picture.card, kept.slot, false);
}

// Whether `picture` was drawn for this flip, card and density.
bool flatCardPictureFits (const FlatCardPicture& picture, const FlipScene& scene, juce::Rectangle<int> card, float perUnit)
{
    const auto& f = scene.frame;
    return picture.image.isValid() && picture.owner == &scene.cards.art && picture.engine == f.flipTargetEngine
           && picture.opening == f.flipOpening && picture.pixelsPerUnit == perUnit && picture.card == card
           && std::abs (f.animPhase - picture.phase) <= kFlatCardPhaseReach
           && flatCardState().owner == &scene.cards.art;
}

void startFlatCardPicture (FlatCardPicture& picture, const FlipScene& scene, juce::Rectangle<int> card, float perUnit)
{
    const auto& f = scene.frame;
    picture = {};
    const int w = juce::jmax (1, (int) std::ceil ((float) card.getWidth() * perUnit));
    const int h = juce::jmax (1, (int) std::ceil ((float) card.getHeight() * perUnit));
    auto& blanks = blankFlatCardImages();
    if (blanks.owner == &scene.cards.art)
        for (auto& blank : blanks.images)
            if (blank.isValid() && blank.getWidth() == w && blank.getHeight() == h)
            {
                picture.image = blank;
                blank = {};
                break;
            }
    if (! picture.image.isValid())
        picture.image = juce::Image (juce::Image::ARGB, w, h, true);
    picture.owner = &scene.cards.art;
    picture.engine = f.flipTargetEngine;
    picture.opening = f.flipOpening;
    picture.pixelsPerUnit = perUnit;
    picture.card = card;
    picture.phase = f.animPhase;
    ++flatCardPictureBuildCount;
}

// Pixels per card unit of the face pictures: the card grows to the page's
// size, and drawn at that size it is only ever scaled down, its scan lines
// and writing sharp at the end.
float flatCardPixelsPerUnit (float density, const FrameState& f, juce::Rectangle<int> card)
{
    const float growth = juce::jmax (1.0f, f.flipToRect.getWidth() / (float) card.getWidth(),
                                     f.flipToRect.getHeight() / (float) card.getHeight());
    return juce::jlimit (0.25f, 8.0f, density * growth);
}
float flatCardPixelsPerUnit (juce::Graphics& g, const FrameState& f, juce::Rectangle<int> card)
{
    return flatCardPixelsPerUnit (flipContextDensity (g), f, card);
}

// The card rectangle the flying card is drawn in (its own units).
juce::Rectangle<int> flipCardRect (const FrameState& f)
{
    return { 0, 0, (int) f.flipFromRect.getWidth(), (int) f.flipFromRect.getHeight() };
}

// Makes `picture` the flip's first one (the other face let go), the card as
// it is now kept for both faces.
void startFirstFlatCardPicture (FlatCardPicture& picture, FlipScene& scene, juce::Rectangle<int> card, float perUnit,
                                bool backFace, int slot)
{
    const auto& f = scene.frame;
    flatCardPictures()[backFace ? 0u : 1u] = {};
    auto& kept = flatCardState();
    kept.owner = &scene.cards.art;
    kept.frame = std::make_unique<FrameState> (f);
    kept.art = std::make_unique<CardArtState> (scene.cards.art);
    // The flat card is drawn live from plain state: the copies hold none
    // of the editor's pictures alive.
    kept.frame->switchOutImage = kept.frame->switchInImage = {};
    kept.frame->homeCacheImage = kept.frame->homeCachePrevious = {};
    kept.art->faceImages = {};
    kept.art->moodBackdrop = {};
    kept.switches = scene.cards.switches;
    kept.slot = slot;
    startFlatCardPicture (picture, scene, card, perUnit);
}

// Draws the next band of `picture` (rows enough to finish it over
// kFlatCardBandFrames frames).
void advanceFlatCardPicture (FlatCardPicture& picture, bool backFace)
{
    if (picture.whole())
        return;
    const int rows = (picture.image.getHeight() + kFlatCardBandFrames - 1) / kFlatCardBandFrames;
    const int end = juce::jmin (picture.image.getHeight(), picture.rowsDone + rows);
    drawFlatCardRows (picture, backFace, picture.rowsDone, end);
    picture.rowsDone = end;
}

// The picture of one face for this frame, drawn (or finished) now if need be.
const FlatCardPicture& flatCardPicture (juce::Graphics& g, FlipScene& scene, juce::Rectangle<int> card, bool backFace, int slot)
{
    const auto& f = scene.frame;
    auto& picture = flatCardPictures()[backFace ? 1u : 0u];
    const float perUnit = flatCardPixelsPerUnit (g, f, card);
    if (! flatCardPictureFits (picture, scene, card, perUnit))
        startFirstFlatCardPicture (picture, scene, card, perUnit, backFace, slot);
    if (! picture.whole())
    {
        drawFlatCardRows (picture, backFace, picture.rowsDone, picture.image.getHeight());
        picture.rowsDone = picture.image.getHeight();
    }
    picture.phase = f.animPhase;
    return picture;
}

// While the opening card still leans back, a band of its front picture; the
// art it is drawn from holds still from the first band on, so the card shows
// the same art tilted and flat.
CardArtState* prepareFrontFlatCardFace (juce::Graphics& g, FlipScene& scene, juce::Rectangle<int> card, int slot)
{
    const auto& f = scene.frame;
    if (! f.flipOpening || card.isEmpty() || f.flipToRect.isEmpty())
        return nullptr;
    auto& front = flatCardPictures()[0];
    const float perUnit = flatCardPixelsPerUnit (g, f, card);
    if (! flatCardPictureFits (front, scene, card, perUnit))
        startFirstFlatCardPicture (front, scene, card, perUnit, false, slot);
    advanceFlatCardPicture (front, false);
    front.phase = f.animPhase;
    return flatCardState().art.get();
}

// On a frame the card shows one face from its picture, a band of the other
// face (when the flip will still show it).
void advanceOtherFlatCardFace (FlipScene& scene, juce::Rectangle<int> card, bool shownBackFace)
{
    const auto& f = scene.frame;
    // Opening, the front turns to the back; closing, the back to the front.
    if (shownBackFace != f.flipClosing)
        return;
    const auto& shown = flatCardPictures()[shownBackFace ? 1u : 0u];
    auto& other = flatCardPictures()[shownBackFace ? 0u : 1u];
    if (! flatCardPictureFits (other, scene, card, shown.pixelsPerUnit))
        startFlatCardPicture (other, scene, card, shown.pixelsPerUnit);
    advanceFlatCardPicture (other, ! shownBackFace);
    other.phase = f.animPhase;
}

void drawCardFace (juce::Graphics& g, FlipScene& scene, const FlipGeometry& geo, const FlipCurves& curves,
                   juce::Rectangle<float> from)
{
    auto& f = scene.frame;
    int slot = 0;
    for (int i = 0; i < kNumFrameEngines; ++i)
        if (f.cardOrder[(size_t) i] == f.flipTargetEngine)
        {
            slot = i;
            break;
        }

    const float fw = from.getWidth(), fh = from.getHeight();
    const float mirror = geo.backFace ? -1.0f : 1.0f;
    const auto toScreen = juce::AffineTransform::translation (-fw / 2.0f, -fh / 2.0f)
                              .scaled (geo.scaleX * geo.squeeze * mirror, geo.scaleY)
                              .translated (geo.cx, geo.cy);
    const auto card = flipCardRect (f);

    // Once the flying card lies flat it only turns and grows: it is drawn
    // from its picture (its artwork holds still for the rest of the flip).
    // Under an open page it is drawn live, as it is seldom painted there.
    const bool flying = f.flipOpening || f.flipClosing;
    if (flying && curves.tilt <= 0.0f && ! card.isEmpty() && ! f.flipToRect.isEmpty())
    {
        const auto& picture = flatCardPicture (g, scene, card, geo.backFace, slot);
        g.setOpacity (1.0f);   // an image is drawn at the current colour's alpha
        const auto placement = juce::AffineTransform::scale (1.0f / picture.pixelsPerUnit).followedBy (toScreen);
        if (! drawImageScaled (g, picture.image, placement))
            g.drawImageTransformed (picture.image, placement);
        advanceOtherFlatCardFace (scene, card, geo.backFace);
        return;
    }

    // Leaning back on its way up, the card is drawn live, with the art its
    // front picture is being drawn from.
    auto* art = flying ? prepareFrontFlatCardFace (g, scene, card, slot) : nullptr;
    const CardScene cards { scene.cards.frame, scene.cards.switches, art != nullptr ? *art : scene.cards.art,
                            scene.cards.mood };
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (toScreen);
    f.cardTilt = curves.tilt;
    f.cardBackFace = geo.backFace;
    f.cardArtHidden = f.pageOpen && ! flying && f.cardUnderStillPage;
    drawEngineSquare (g, cards, f.flipTargetEngine, card, slot, false);
    f.cardArtHidden = false;
    f.cardTilt = 1.0f;
    f.cardBackFace = false;
}

// The wide glow under the flying card at full strength: `light` fading to
// clear at the picture's edge circle. One kept for the last colour asked.
const juce::Image& wideGlowPicture (juce::Colour light)
{
    static juce::Image picture;
    static juce::Colour pictureColour;
    constexpr int size = 256;
    if (! picture.isValid() || pictureColour != light)
    {
        picture = juce::Image (juce::Image::ARGB, size, size, true);
        pictureColour = light;
        juce::Graphics pg (picture);
        constexpr float centre = size / 2.0f;
        pg.setGradientFill (juce::ColourGradient (light.withAlpha (1.0f), centre, centre, juce::Colours::transparentBlack,
                                                  (float) size, centre, true));
        pg.fillAll();
    }
    return picture;
}

void drawUnderGlow (juce::Graphics& g, const FlipGeometry& geo, const FlipCurves& curves, juce::Colour s)
{
    const auto light = s.brighter (0.3f).interpolatedWith (juce::Colour (0xff92a2d0), geo.backFace ? 0.6f : 0.0f);
    const float q = 0.16f * curves.eased + 0.06f * std::abs (std::sin (curves.angle));
    const float bottom = geo.bottom(), cx = geo.cx, w = geo.width;

    struct Pool { float halfWidth, lift, height, opacity, depth; };
    const Pool pools[] = { { 0.55f, 4.0f, 140.0f, 0.35f, 70.0f },
                           { 0.375f, 2.0f, 80.0f, 0.5f, 40.0f },
                           { 0.3f, 1.0f, 28.0f, 0.7f, 14.0f } };
    for (const auto& pool : pools)
    {
        g.setGradientFill (juce::ColourGradient (light.withAlpha (juce::jlimit (0.0f, 1.0f, pool.opacity * q)), cx, bottom,
                                                 juce::Colours::transparentBlack, cx, bottom + pool.depth, false));
        g.fillEllipse (cx - pool.halfWidth * w, bottom - pool.lift, 2.0f * pool.halfWidth * w, pool.height);
    }

    g.setColour (light.withAlpha (juce::jlimit (0.0f, 1.0f, 0.4f * q)));
    g.drawLine (cx - w / 4.0f, bottom + 1.0f, cx + w / 4.0f, bottom + 1.0f, 0.8f);

    if (curves.eased > 0.2f && w > 0.0f)
    {
        // A faint wide glow (a few levels over most of the window): drawn from
        // one small picture of it, stretched with its nearest pixels, since
        // it changes by a twentieth of a level from one pixel to the next.
        const auto& glow = wideGlowPicture (light);
        const float scale = 2.0f * w / (float) glow.getWidth();
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, 0, 900, 750);
        // Clear beyond its radius: only the circle needs filling (the corners
        // of its square would blend nothing over a fifth of the window).
        juce::Path circle;
        circle.addEllipse (cx - w - 1.0f, geo.cy - w - 1.0f, 2.0f * w + 2.0f, 2.0f * w + 2.0f);
        g.reduceClipRegion (circle);
        g.setOpacity (juce::jlimit (0.0f, 1.0f, (curves.eased - 0.2f) * 0.07f));
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        const auto placement = juce::AffineTransform::scale (scale).translated (cx - w, geo.cy - w);
        if (! drawImageScaled (g, glow, placement))
            g.drawImageTransformed (glow, placement);
    }
}
}

FlipCurves flipCurves (float t, bool closing) noexcept
{
    FlipCurves c;
    c.eased = easeInOut (t);
    const float split = closing ? 0.2f : 0.08f;
    if (c.eased < split)
    {
        float tilt = 1.0f - c.eased / split;
        if (closing)
            tilt = flipSmoothstep (tilt);
        c.tilt = tilt;
        c.angle = 0.0f;
    }
    else
    {
        const float f = 1.0f - (c.eased - split) / (1.0f - split);
        c.tilt = 0.0f;
        c.angle = (1.0f - f * f) * kFlipPi;
    }
    c.colourMix = flipSmoothstep (juce::jlimit (0.0f, 1.0f, (c.angle / kFlipPi - 0.3f) / 0.4f));
    return c;
}

FlipGeometry flipGeometry (const FlipCurves& curves, juce::Rectangle<float> from, juce::Rectangle<float> to, bool opening) noexcept
{
    FlipGeometry geo;
    const float e = curves.eased;
    const float fw = from.getWidth(), fh = from.getHeight();
    const float startW = opening ? fw + 0.16f * fw : fw;
    const float startH = opening ? fh + 0.16f * fw : fh;
    geo.cx = from.getCentreX() + (to.getCentreX() - from.getCentreX()) * e;
    geo.cy = from.getCentreY() + (to.getCentreY() - from.getCentreY()) * e;
    geo.width = startW + (to.getWidth() - startW) * e;
    geo.height = startH + (to.getHeight() - startH) * e;
    geo.scaleX = fw > 0.0f ? geo.width / fw : 0.0f;
    geo.scaleY = fh > 0.0f ? geo.height / fh : 0.0f;
    const float cosA = std::cos (curves.angle);
    geo.squeeze = juce::jmax (std::abs (cosA), 0.02f);
    geo.halfWidth = geo.squeeze * geo.width / 2.0f;
    geo.backFace = cosA < 0.0f;
    return geo;
}

float flipVeilOpacity (float eased) noexcept
{
    float veil = 0.55f * eased;
    if (eased > 0.75f)
        veil *= juce::jlimit (0.0f, 1.0f, 4.0f * (1.0f - eased));
    return veil;
}

float flipBandWeight (float eased, float angle, int engine) noexcept
{
    float weight = flipSmoothstep (juce::jlimit (0.0f, 1.0f, (std::abs (std::sin (angle)) - 0.12f) / 0.18f));
    if (engine == 4)
        weight *= 1.0f - flipSmoothstep (juce::jlimit (0.0f, 1.0f, (eased - 0.8f) / 0.15f));
    return weight;
}

void releaseFlatCardPictures (const CardArtState& owner)
{
    for (auto& picture : flatCardPictures())
        if (picture.owner == &owner)
            picture = {};
    if (auto& kept = flatCardState(); kept.owner == &owner)
        kept = {};
    if (auto& blanks = blankFlatCardImages(); blanks.owner == &owner)
        blanks = {};
}

void readyFlatCardPictures (const CardArtState& owner, const FrameState& f, float density)
{
    auto& blanks = blankFlatCardImages();
    blanks = {};
    const auto card = flipCardRect (f);
    if (card.isEmpty() || f.flipToRect.isEmpty() || ! (density > 0.0f))
        return;
    const float perUnit = flatCardPixelsPerUnit (juce::jlimit (0.25f, 4.0f, density), f, card);
    blanks.owner = &owner;
    for (auto& image : blanks.images)
        image = makeTouchedClearImage ((int) std::ceil ((float) card.getWidth() * perUnit),
                                       (int) std::ceil ((float) card.getHeight() * perUnit));
}

int flatCardPictureBuilds() noexcept
{
    return flatCardPictureBuildCount;
}

void drawFlipAnimation (juce::Graphics& g, FlipScene& scene)
{
    auto& f = scene.frame;
    if (f.flipTargetEngine == 4 && f.pageOpen)
    {
        drawMoodGlow (g, scene);
        return;
    }
    if (f.flipTargetEngine == 0 && f.pageOpen)
        return;   // the DELAY page covers its whole rectangle itself

    const auto from = f.flipFromRect;
    if (from.getWidth() <= 0.0f || from.getHeight() <= 0.0f)
        return;
    const auto curves = flipCurves (f.flipProgress, f.flipClosing);
    const auto geo = flipGeometry (curves, from, f.flipToRect, f.flipOpening);
    const auto s = engineCardStateColour (scene.cards, f.flipTargetEngine, engineIdentityColour (f.flipTargetEngine));

    g.setColour (juce::Colour (0xff000008).withAlpha (juce::jlimit (0.0f, 1.0f, flipVeilOpacity (curves.eased))));
    const juce::Rectangle<int> window (0, 0, 900, 750);
    if (! DirectBlit (g).fillColourRect (window))
        g.fillRect (window);

    drawEdgeLines (g, geo, std::sin (curves.angle), s, curves.colourMix);

    const float band = flipBandWeight (curves.eased, curves.angle, f.flipTargetEngine);
    if (band > 0.01f)
        drawSideBand (g, scene, geo, curves, s, band);

    drawCardFace (g, scene, geo, curves, from);
    drawUnderGlow (g, geo, curves, s);
}
}
