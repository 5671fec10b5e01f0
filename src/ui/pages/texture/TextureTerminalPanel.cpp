#include "ui/pages/texture/TextureTerminalPanel.h"
#include "presets/engine/EngineFactoryPresets.h"
#include "ui/draw/DeviceGrid.h"
#include "ui/draw/DirectBlit.h"
#include "ui/draw/TouchedImage.h"
#include "ui/look/UiClock.h"

#include <array>
#include <cmath>
#include <cstring>

namespace lm
{
namespace
{
// The transform drawing an image at `offset` (image pixels, the grid phase
// and nudge included) in `g`, the page frame scaled by the pixel scale only.
juce::AffineTransform placed (juce::Point<float> offset, float pixelsPerUnit)
{
    return juce::AffineTransform::translation (offset).scaled (1.0f / pixelsPerUnit);
}

// True when `g` is the software renderer and copies an image drawn with
// `transform` pixel for pixel (a translation within an eighth of a pixel of a
// whole one, as its own test is): then drawing the image in parts gives what
// drawing it whole gives. Resampled, a part's edge pixels would blend with no
// neighbours past it.
bool copiedUnresampled (juce::Graphics& g, const juce::AffineTransform& transform)
{
    struct Peek : juce::LowLevelGraphicsSoftwareRenderer
    {
        static juce::AffineTransform device (juce::LowLevelGraphicsSoftwareRenderer& r, const juce::AffineTransform& t)
        {
            auto& states = r.*(&Peek::stack);
            return states->transform.getTransformWith (t);
        }
    };
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr)
        return false;
    const auto t = Peek::device (*renderer, transform);
    const float tolerance = 0.002f;
    if (std::abs (t.mat01) >= tolerance || std::abs (t.mat10) >= tolerance || std::abs (t.mat00 - 1.0f) >= tolerance
        || std::abs (t.mat11 - 1.0f) >= tolerance)
        return false;
    const int tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);
    return ((tx | ty) & 224) == 0;
}

// Draws a face image painted `phase` device pixels right of and below its
// corner with that corner on the grid: `g` is the page frame scaled by the
// pixel scale only, so the renderer copies the pixels instead of resampling
// them (the nudge: see kGridNudge). Where the frame is copied, its opaque part
// is copied (straight into the renderer's image, or from `colours`, its RGB
// view: the same pixels as blending it, at less cost) and only the rest is
// blended; where it is resampled, it is drawn whole.
void copyAtPhase (juce::Graphics& g, const juce::Image& image, const juce::Image& colours,
                  const juce::RectangleList<int>& opaque, const juce::RectangleList<int>& rest, float pixelsPerUnit,
                  juce::Point<float> phase)
{
    const juce::Point<float> corner (kGridNudge - phase.x, kGridNudge - phase.y);
    auto partsCopied = [&] (const juce::RectangleList<int>& parts)
    {
        for (const auto& r : parts)
            if (! copiedUnresampled (g, placed (corner + r.getPosition().toFloat(), pixelsPerUnit)))
                return false;
        return true;
    };
    if (! colours.isValid() || ! partsCopied (opaque) || ! partsCopied (rest))
    {
        g.drawImageTransformed (image, placed (corner, pixelsPerUnit));
        return;
    }
    DirectBlit direct (g);
    auto drawParts = [&] (const juce::RectangleList<int>& parts, bool opaqueParts)
    {
        for (const auto& r : parts)
        {
            const auto at = placed (corner + r.getPosition().toFloat(), pixelsPerUnit);
            if (direct.available() && direct.lay (image, r, at, opaqueParts))
                continue;
            const auto area = (r.toFloat().translated (corner.x, corner.y) / pixelsPerUnit).getSmallestIntegerContainer().expanded (1);
            if (g.clipRegionIntersects (area))
                g.drawImageTransformed ((opaqueParts ? colours : image).getClippedImage (r), at);
        }
    };
    drawParts (opaque, true);
    drawParts (rest, false);
}
}

ParamRef TextureParams::find (const char* id) const
{
    const int i = tex::valueIndexOf (id);
    return i >= 0 ? refs[(size_t) i] : ParamRef();
}

TextureTerminalPanel::TextureTerminalPanel() : StandInPanel ("TEXTURE", Zida::engTexture)
{
    setPaintingIsUnclipped (true);
    startTimer (33);
}

TextureTerminalPanel::~TextureTerminalPanel()
{
    stopTimer();
    endHolds();
    if (valueEditor != nullptr)
    {
        valueEditor->onReturnKey = nullptr;
        valueEditor->onEscapeKey = nullptr;
        valueEditor->onFocusLost = nullptr;
        valueEditor->setLookAndFeel (nullptr);
        valueEditor.reset();
    }
    retiredEditor.reset();
}

void TextureTerminalPanel::setContext (TexturePageContext context)
{
    ctx = std::move (context);
    userPresetsLoaded = false;
    syncPresetSelectionFromProcessor();
}

//==============================================================================
void TextureTerminalPanel::setParam (const char* id, float value)
{
    if (auto ref = ctx.params.find (id))
        ref.setNorm (juce::jlimit (0.0f, 1.0f, value / 100.0f));
}

float TextureTerminalPanel::paramValue (const char* id) const
{
    if (auto ref = ctx.params.find (id))
        return ref.norm() * 100.0f;
    return 0.0f;
}

void TextureTerminalPanel::beginHold (const char* id)
{
    endHolds();
    if (auto ref = ctx.params.find (id))
    {
        ref.beginDrag();
        heldId = id;
    }
}

void TextureTerminalPanel::endHolds()
{
    if (heldId != nullptr)
        if (auto ref = ctx.params.find (heldId))
            ref.endDrag();
    heldId = nullptr;
}

bool TextureTerminalPanel::texIsAutomated (const juce::String& paramId) const
{
    if (paramId.isEmpty())
        return false;
    for (int lane = 0; lane < gestures.numLanes(); ++lane)
        if (gestures.laneHasData (lane) && gestures.binding (lane).id == paramId)
            return true;
    return false;
}

namespace
{
    const char* const kTextureLaneIds[16] = { "texSwell", "texWarp", "texDarkness", "texCharacter", "texWidenRate", "", "", "",
                                              "texBloomOpen", "texBloomShimmer", "texMix", "", "texFlangManual", "texFlangRate",
                                              "texFlangDepth", "texFlangRes" };
}

juce::String TextureTerminalPanel::texGestureParam (int lane)
{
    return lane >= 0 && lane < 16 ? juce::String (kTextureLaneIds[lane]) : juce::String();
}

std::vector<GestureLaneBinding> TextureTerminalPanel::textureLaneTable()
{
    return pageLaneTable (kTextureLaneIds);
}

//==============================================================================
void TextureTerminalPanel::attachGestures (PageGestureLink link)
{
    gestureLink = std::move (link);
    linkPageRecorder (gestures, gestureLink);
}

int TextureTerminalPanel::texGestureSlot (int lane) const
{
    return lane >= 0 && lane < gestures.numLanes() ? gestures.binding (lane).slot : -1;
}

void TextureTerminalPanel::showGestureState()
{
    gestureRecording = gestures.recording;
    gestureLooping = gestures.lanesPlaying;
    gestureProgress = gestures.recordProgress;
}

void TextureTerminalPanel::texGestureStartRecording()
{
    gestures.startRecording();
    showGestureState();
}

void TextureTerminalPanel::texGestureStopRecording()
{
    gestures.stop();
    showGestureState();
}

void TextureTerminalPanel::texGestureClearAll()
{
    gestures.clearAll();
    showGestureState();
}

void TextureTerminalPanel::texGestureSerialize()
{
    if (gestureLink.writeText)
        gestureLink.writeText (gestures.writeText());
}

void TextureTerminalPanel::texGestureDeserialize()
{
    readPageGestures (gestures, gestureLink);
    showGestureState();
    repaint();
}

//==============================================================================
void TextureTerminalPanel::refreshTexUserPresets()
{
    userPresetNames = ctx.callbacks.userPresetNames ? ctx.callbacks.userPresetNames() : juce::StringArray();
    userPresetsLoaded = true;
}

void TextureTerminalPanel::syncPresetSelectionFromProcessor()
{
    refreshTexUserPresets();
    if (! ctx.callbacks.currentPresetName)
        return;
    const auto name = ctx.callbacks.currentPresetName();
    for (int i = 0; i < texPresetTotalCount(); ++i)
        if (texPresetNameAt (i) == name)
        {
            presetIndex = i;
            return;
        }
}

juce::String TextureTerminalPanel::texPresetNameAt (int index) const
{
    if (index >= 0 && index < kNumFactoryPresets)
        return kTextureFactoryNames[(size_t) index];
    if (index >= kNumFactoryPresets && index < texPresetTotalCount())
        return userPresetNames[index - kNumFactoryPresets];
    return "Default";
}

bool TextureTerminalPanel::texApplyPresetAt (int index)
{
    if (index < 0 || index >= texPresetTotalCount() || ! ctx.callbacks.applyPresetAt)
        return false;
    return ctx.callbacks.applyPresetAt (index, texPresetNameAt (index));
}

void TextureTerminalPanel::stepPreset (int delta)
{
    const int n = texPresetTotalCount();
    if (n <= 0)
        return;
    const int next = ((presetIndex + delta) % n + n) % n;
    // An entry that cannot be read leaves the selection where it was.
    const int previous = presetIndex;
    presetIndex = next;
    if (! texApplyPresetAt (next))
    {
        presetIndex = previous;
        if (onHoverTip)
            onHoverTip ("PRESET", "\"" + texPresetNameAt (next) + "\" could not be read. The current preset stays.");
    }
}

//==============================================================================
juce::Rectangle<int> TextureTerminalPanel::drawerAreaFor (float anim) noexcept
{
    const float a = juce::jlimit (0.0f, 1.0f, anim);
    const float e = a * a * (3.0f - 2.0f * a);
    return { 22, 72, 320, (int) (232.0f * e) };
}

void TextureTerminalPanel::setDrawerView (juce::Component* view)
{
    if (drawerView != nullptr)
        removeChildComponent (drawerView);
    drawerView = view;
    if (view != nullptr)
        addChildComponent (view);
}

void TextureTerminalPanel::openDrawer()
{
    drawerOpen = true;
    if (onPresetDrawerToggle)
        onPresetDrawerToggle();
}

void TextureTerminalPanel::closeDrawerFromOutside()
{
    drawerOpen = false;
    drawerAnim = drawerSlide = 0.0f;
    drawerArea = {};
    if (drawerView != nullptr)
        drawerView->setVisible (false);
}

//==============================================================================
bool TextureTerminalPanel::windowInactive() const
{
    if (ctx.callbacks.isWindowInactive)
        return ctx.callbacks.isWindowInactive();
    if (auto* source = findParentComponentOfClass<HologramTimeSource>())
        return source->isHologramFrozen();
    if (auto* peer = getPeer())
        return ! peer->isFocused();
    return false;
}

void TextureTerminalPanel::visibilityChanged()
{
    if (isShowing())
        startTimer (33);
    else
    {
        stopTimer();
        endHolds();
    }
}

void TextureTerminalPanel::parentHierarchyChanged()
{
    if (isShowing())
    {
        if (! isTimerRunning())
            startTimer (33);
    }
    else
        stopTimer();
}

void TextureTerminalPanel::timerCallback()
{
    // An editor closed from its own callback is deleted here, outside it.
    retiredEditor.reset();

    // The recorder runs whether or not the window has focus.
    pageRecorderStep (gestures);
    showGestureState();

    // While the window is unfocused nothing moves, and the first click after
    // focus returns is swallowed.
    if (windowInactive())
    {
        ignoreNextClick = true;
        refocusTicks = 0;
        askForRepaint();   // nothing moves, but the host and the lanes still change values
        return;
    }
    if (ignoreNextClick)
    {
        if (refocusTicks++ >= 8)
            ignoreNextClick = false;
    }

    animPhase += 1.0f / 30.0f;
    for (auto* flash : { &randomFlash, &resetFlash, &gestureFlash })
        if (*flash > 0.0f)
            *flash = juce::jmax (0.0f, *flash - 0.08f);

    const float target = drawerOpen ? 1.0f : 0.0f;
    drawerAnim = drawerAnim < target ? juce::jmin (target, drawerAnim + 0.18f) : juce::jmax (target, drawerAnim - 0.18f);
    drawerSlide = drawerAnim;
    drawerArea = (drawerAnim > 0.001f || drawerOpen) ? drawerAreaFor (drawerAnim) : juce::Rectangle<int>();
    if (drawerView != nullptr)
    {
        drawerView->setBounds (drawerArea);
        drawerView->setVisible (! drawerArea.isEmpty());
    }

    askForRepaint();
}

void TextureTerminalPanel::askForRepaint()
{
    const auto view = makeFaceView();
    const auto status = tex::flangerStatus (view) + "\n" + tex::bloomStatus (view);
    const float bloom = (1.0f - engineOffFade) * bloomFade;
    if (! askedOnce || (std::abs (bloom - housingBloom) > 0.001f && (! housingBase.isValid() || forceWholeHousing)))
        repaint();   // the housing over the whole face is made
    else
    {
        // A bloom change redraws the housing's outer glow only: its band along the edges.
        if (std::abs (bloom - housingBloom) > 0.001f)
            for (const auto& r : lm::outerGlowBand ((float) getWidth(), (float) getHeight()))
                repaint (r.getSmallestIntegerContainer().expanded (1));
        // The boxes move while the clocks run (and show every change of a
        // value, flag or highlight); the status lines change with their text.
        const bool moved = view.t != askedView.t || view.phase != askedView.phase;
        if (moved || ! tex::sameShownState (view, askedView))
            for (const auto& box : tex::kMovingBoxes)
                repaint (box.expanded (tex::kGlowReach));
        if (status != askedStatus)
            repaint (tex::kStatusBox.expanded (tex::kGlowReach));
    }
    askedView = view;
    askedStatus = status;
    askedOnce = true;
}

//==============================================================================
TextureFaceView TextureTerminalPanel::makeFaceView() const
{
    TextureFaceView v;
    v.width = (float) getWidth();
    v.height = (float) getHeight();
    v.t = (float) (0.3 * hologramTime (*this));
    v.phase = animPhase;
    for (int i = 0; i < tex::numValues; ++i)
    {
        const auto& ref = ctx.params.refs[(size_t) i];
        v.values[(size_t) i] = ref ? ref.shown() : 0.0f;
        v.automated[(size_t) i] = texIsAutomated (tex::kParamIds[(size_t) i]);
    }
    v.outPeak = tex::scopePeak (ctx.published);
    const int count = texPresetTotalCount();
    v.presetName = count > 0 ? texPresetNameAt (juce::jlimit (0, count - 1, presetIndex)) : juce::String ("Default");
    v.randomFlash = randomFlash;
    v.resetFlash = resetFlash;
    v.gestureFlash = gestureFlash;
    v.gestureRecording = gestureRecording;
    v.gestureLooping = gestureLooping;
    v.gestureProgress = gestureProgress;
    v.activeTransport = activeTransport;
    v.hoverTransport = hoverTransport;
    return v;
}

size_t TextureTerminalPanel::imageBytes() const noexcept
{
    // The housing image is the same pixels the layered glow keeps on top;
    // the housing without its outer glow is kept besides.
    return (contentImage.isValid() ? (size_t) contentImage.getWidth() * (size_t) contentImage.getHeight() * 4 : (size_t) 0)
           + (housingBase.isValid() ? (size_t) housingBase.getWidth() * (size_t) housingBase.getHeight() * 4 : (size_t) 0)
           + layered.bytes();
}

bool TextureTerminalPanel::updateHousing (int iw, int ih, float pixelsPerUnit)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float bloom = (1.0f - engineOffFade) * bloomFade;
    const bool sameGrid = housingImage.isValid() && housingImage.getWidth() == iw && housingImage.getHeight() == ih
                          && housingPhase == imagePhase;
    if (sameGrid && std::abs (bloom - housingBloom) <= 0.001f)
        return false;
    const juce::Colour colour (0xfff072d2);
    const auto unitToImage = juce::AffineTransform::scale (pixelsPerUnit).translated (imagePhase);
    if (forceWholeHousing)
    {
        housingBase = {};
        housingImage = juce::Image (juce::Image::ARGB, iw, ih, true);
        juce::Graphics layer (housingImage);
        layer.addTransform (unitToImage);
        drawEngineHousing (layer, { 0.0f, 0.0f, w, h }, colour, hologramTime (*this), housing,
                           false, false, -1.0f, {}, 0.0f, bloom, 0.1f, false);
    }
    else
    {
        // Without its status light the housing changes only with the bloom,
        // which shows only in the outer glow the housing lays last, in a band
        // along the edges. So the rest is drawn once (the housing without that
        // glow), and for each bloom the band's pixels are copied from it and
        // the glow laid over them, to the pixels of a whole redraw.
        if (! sameGrid || ! housingBase.isValid())
        {
            const auto& ahead = aheadHousingGeometry;
            if (aheadHousingBase.isValid() && aheadHousingRows >= ih && ahead.width == iw && ahead.height == ih
                && ahead.phase == imagePhase && ahead.pixelsPerUnit == pixelsPerUnit)
            {
                housingBase = aheadHousingBase;   // drawn ahead, band by band
            }
            else
            {
                housingBase = juce::Image (juce::Image::ARGB, iw, ih, true);
                juce::Graphics layer (housingBase);
                layer.addTransform (unitToImage);
                drawEngineHousing (layer, { 0.0f, 0.0f, w, h }, colour, hologramTime (*this), housing,
                                   false, false, -1.0f, {}, 0.0f, 0.0f, 0.1f, false);
            }
            aheadHousingBase = {};
            housingImage = housingBase.createCopy();
        }
        else
        {
            const juce::Image::BitmapData from (housingBase, juce::Image::BitmapData::readOnly);
            juce::Image::BitmapData to (housingImage, juce::Image::BitmapData::writeOnly);
            for (const auto& band : lm::outerGlowBand (w, h))
            {
                const auto r = band.transformedBy (unitToImage).getSmallestIntegerContainer().expanded (1)
                                   .getIntersection (housingImage.getBounds());
                for (int y = r.getY(); y < r.getBottom(); ++y)
                    std::memcpy (to.getPixelPointer (r.getX(), y), from.getPixelPointer (r.getX(), y),
                                 (size_t) r.getWidth() * (size_t) to.pixelStride);
            }
        }
        juce::Graphics layer (housingImage);
        layer.addTransform (unitToImage);
        lm::drawHousingOuterGlow (layer, { 0.0f, 0.0f, w, h }, colour, bloom);
    }
    housingBloom = bloom;
    housingPhase = imagePhase;
    return true;
}

TextureTerminalPanel::FaceGeometry TextureTerminalPanel::faceGeometry (float scale) const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    FaceGeometry geo;
    const int faceW = juce::jmax (1, juce::roundToInt (w * scale));
    geo.pixelsPerUnit = (float) faceW / juce::jmax (1.0f, w);
    // Where the page's corner lies off the device grid, the layered form's
    // images are painted that far right and down (one pixel larger for it),
    // so the finished frame is copied rather than resampled half a pixel over.
    // The literal form draws straight into the page and keeps the plain grid.
    const auto* top = getTopLevelComponent();
    geo.phase = referenceGlow || top == nullptr ? juce::Point<float>()
                                                : gridPhase (top->getLocalPoint (this, juce::Point<float>()) * scale);
    geo.width = faceW + (geo.phase.x > 0.0f ? 1 : 0);
    geo.height = juce::jmax (1, juce::roundToInt (h * scale)) + (geo.phase.y > 0.0f ? 1 : 0);
    geo.unitToImage = juce::AffineTransform::scale (geo.pixelsPerUnit).translated (geo.phase);
    return geo;
}

void TextureTerminalPanel::paintGround (const FaceGeometry& geo, juce::Image& ground)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    ground = juce::Image (juce::Image::ARGB, geo.width, geo.height, true);
    juce::Graphics gg (ground);
    gg.addTransform (geo.unitToImage);
    gg.setColour (texcolours::background);
    gg.fillRoundedRectangle (0.0f, 0.0f, w, h, tex::cornerRadius (w));
}

void TextureTerminalPanel::paintStill (const FaceGeometry& geo, const TextureFaceView& view, juce::Image& ground, juce::Image& still)
{
    paintGround (geo, ground);
    still = juce::Image (juce::Image::ARGB, geo.width, geo.height, true);
    paintStillFace (geo, view, still);
}

void TextureTerminalPanel::paintStillFace (const FaceGeometry& geo, const TextureFaceView& view, juce::Image& still)
{
    juce::Graphics face (still);
    face.addTransform (geo.unitToImage);
    tex::paintFace (face, view, records, tex::FaceLayer::still);
}

void TextureTerminalPanel::drawHousingBaseBand (const FaceGeometry& geo)
{
    if (housingBase.isValid() && housingBase.getWidth() == geo.width && housingBase.getHeight() == geo.height
        && housingPhase == geo.phase)
        return;   // the housing for this grid is drawn already
    const auto& ahead = aheadHousingGeometry;
    if (! aheadHousingBase.isValid() || ahead.width != geo.width || ahead.height != geo.height || ahead.phase != geo.phase
        || ahead.pixelsPerUnit != geo.pixelsPerUnit)
    {
        aheadHousingBase = juce::Image (juce::Image::ARGB, geo.width, geo.height, true);
        aheadHousingGeometry = geo;
        aheadHousingRows = 0;
    }
    constexpr int bands = 3;
    const int top = aheadHousingRows, bottom = juce::jmin (geo.height, top + (geo.height + bands - 1) / bands);
    if (bottom <= top)
        return;
    // The housing's shapes and pictures land on each pixel alike whatever the
    // clip: a band drawn alone holds the rows of the whole.
    juce::Graphics layer (aheadHousingBase);
    layer.reduceClipRegion (0, top, geo.width, bottom - top);
    layer.addTransform (geo.unitToImage);
    drawEngineHousing (layer, { 0.0f, 0.0f, (float) getWidth(), (float) getHeight() }, juce::Colour (0xfff072d2),
                       hologramTime (*this), housing, false, false, -1.0f, {}, 0.0f, 0.0f, 0.1f, false);
    aheadHousingRows = bottom;
}

void TextureTerminalPanel::prepareFirstPaint (float scale, int step)
{
    if (referenceGlow || getWidth() <= 0 || getHeight() <= 0 || ! (scale > 0.0f))
        return;
    const auto geo = faceGeometry (juce::jmax (0.01f, scale));
    if (step == 4)
    {
        drawHousingBaseBand (geo);
        return;
    }
    const bool stillMade = layered.hasStill() && layered.width() == geo.width && layered.height() == geo.height
                           && stillSize == getLocalBounds() && stillPhase == geo.phase;
    if (step == 6)
    {
        // The images the first paint composes the frame in and draws the
        // live layer into, with their memory mapped, so that paint writes
        // into pages already touched.
        layered.readyFrame (geo.width, geo.height);
        if (! contentImage.isValid() || contentImage.getWidth() != geo.width || contentImage.getHeight() != geo.height)
            contentImage = lm::makeTouchedClearImage (geo.width, geo.height);
        return;
    }
    if (step >= 7 && step <= 9)
    {
        // The images the still picture is put together in (step 1), with
        // their memory mapped, a third at a time.
        if (! stillMade)
            layered.readyStill (geo.width, geo.height, step - 7, 3);
        return;
    }
    if (step == 5)
    {
        // The ground painted and the face's image made with its memory mapped,
        // so the face's own step draws into pages already touched.
        if (stillMade)
            return;
        paintGround (geo, readyGround);
        readyStill = lm::makeTouchedClearImage (geo.width, geo.height);
        readyGeometry = geo;
        return;
    }
    if (step == 0)
    {
        if (stillMade)
            return;
        if (readyStill.isValid() && readyGeometry.width == geo.width && readyGeometry.height == geo.height
            && readyGeometry.phase == geo.phase && readyGeometry.pixelsPerUnit == geo.pixelsPerUnit)
        {
            aheadGround = readyGround;
            aheadStill = readyStill;
            paintStillFace (geo, makeFaceView(), aheadStill);
        }
        else
            paintStill (geo, makeFaceView(), aheadGround, aheadStill);
        readyGround = readyStill = {};
        aheadGeometry = geo;
        return;
    }
    if (step == 2)
    {
        // The pictures the housing is drawn from, at the size it draws them
        // (through a one-pixel picture).
        juce::Image pixel (juce::Image::ARGB, 1, 1, true);
        juce::Graphics layer (pixel);
        layer.addTransform (geo.unitToImage);
        drawEngineHousing (layer, { 0.0f, 0.0f, (float) getWidth(), (float) getHeight() }, juce::Colour (0xfff072d2),
                           hologramTime (*this), housing, false, false, -1.0f, {}, 0.0f, 0.0f, 0.1f, false);
        return;
    }
    if (step == 3)
    {
        // The housing for this size and phase, handed to the still layer if
        // that is made (the paint redraws only its outer glow's band if the
        // bloom has moved by then).
        imagePhase = geo.phase;
        if (updateHousing (geo.width, geo.height, geo.pixelsPerUnit) && layered.hasStill()
            && layered.width() == geo.width && layered.height() == geo.height && stillPhase == geo.phase)
            layered.setHousing (housingImage);
        return;
    }
    if (stillMade)
        return;
    if (! aheadStill.isValid() || aheadGeometry.width != geo.width || aheadGeometry.height != geo.height
        || aheadGeometry.phase != geo.phase || aheadGeometry.pixelsPerUnit != geo.pixelsPerUnit)
        return;
    // The housing goes on top: the one made for this size and phase, else a
    // clear one, and the housing made again on the first paint (which then
    // hands it over as it does whenever the bloom moves).
    const bool housingFits = housingImage.isValid() && housingImage.getWidth() == geo.width
                             && housingImage.getHeight() == geo.height && housingPhase == geo.phase;
    if (! housingFits)
        housingImage = {};
    layered.setStill (aheadGround, aheadStill,
                      housingFits ? housingImage : juce::Image (juce::Image::ARGB, geo.width, geo.height, true),
                      geo.pixelsPerUnit);
    stillSize = getLocalBounds();
    stillPhase = geo.phase;
    ++stillBuilds;
    aheadGround = aheadStill = {};
}

void TextureTerminalPanel::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The page paints unclipped: nothing of it (the glow's outer copies
    // included) may land outside its bounds.
    g.reduceClipRegion (getLocalBounds());

    if (! userPresetsLoaded)
        refreshTexUserPresets();

    // The face, drawn at the physical pixel scale so it stays sharp when enlarged.
    const auto geo = faceGeometry (juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor()));
    const float pixelsPerUnit = geo.pixelsPerUnit;
    imagePhase = geo.phase;
    const int iw = geo.width, ih = geo.height;
    const auto unitToImage = geo.unitToImage;
    const auto view = makeFaceView();
    auto facePass = [&] (juce::Image& image, tex::FaceLayer layer)
    {
        juce::Graphics face (image);
        face.addTransform (unitToImage);
        tex::paintFace (face, view, records, layer);
    };
    // A new image starts clear; one kept is cleared where this paint draws.
    bool clearContent = true;
    if (! contentImage.isValid() || contentImage.getWidth() != iw || contentImage.getHeight() != ih)
    {
        contentImage = juce::Image (juce::Image::ARGB, iw, ih, true);
        clearContent = false;
    }

    if (referenceGlow)
    {
        if (clearContent)
            contentImage.clear (contentImage.getBounds());
        // The literal form: the ground, the whole face composited 25 times, the housing.
        layered.release();
        g.setColour (texcolours::background);
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, tex::cornerRadius (w));
        facePass (contentImage, tex::FaceLayer::all);
        tex::drawGlowReference (g, contentImage, pixelsPerUnit);
        updateHousing (iw, ih, pixelsPerUnit);
        tex::drawAtUnitScale (g, housingImage, pixelsPerUnit, 1.0f);
        return;
    }

    // The still parts (ground, grid, outline, fixed labels) and their glow are
    // made once per size; the housing when the bloom moves.
    const bool housingChanged = updateHousing (iw, ih, pixelsPerUnit);
    if (! layered.hasStill() || layered.width() != iw || layered.height() != ih || stillSize != getLocalBounds()
        || stillPhase != imagePhase)
    {
        juce::Image ground, still;
        paintStill (geo, view, ground, still);
        layered.setStill (ground, still, housingImage, pixelsPerUnit);
        stillSize = getLocalBounds();
        stillPhase = imagePhase;
        ++stillBuilds;
    }
    else if (housingChanged)
        layered.setHousing (housingImage);
    aheadGround = aheadStill = readyGround = readyStill = {};

    // The live parts each frame, their glow only near them, made only in the
    // cells of the image the clip reaches: the live layer drawn a glow's
    // reach around those cells, the frame composed in them.
    const int cols = (iw + kCell - 1) / kCell, rows = (ih + kCell - 1) / kCell;
    askedCells.assign ((size_t) (cols * rows), 0);
    juce::RectangleList<int> drawn;
    const int spread = (layered.reach() + kCell - 1) / kCell;
    bool everyCell = true;
    for (int row = 0; row < rows; ++row)
    {
        // Each run of asked cells in the row is added as one rectangle (the
        // same region as its cells one by one, in far fewer merges).
        int runStart = -1;
        for (int col = 0; col <= cols; ++col)
        {
            bool asked = false;
            if (col < cols)
            {
                const juce::Rectangle<int> cell (col * kCell, row * kCell, kCell, kCell);
                asked = g.clipRegionIntersects (((cell.toFloat() - imagePhase) / pixelsPerUnit).getSmallestIntegerContainer());
                askedCells[(size_t) (row * cols + col)] = asked ? 1 : 0;
                everyCell = everyCell && asked;
            }
            if (asked && runStart < 0)
                runStart = col;
            else if (! asked && runStart >= 0)
            {
                const juce::Rectangle<int> run (runStart * kCell, row * kCell, (col - runStart) * kCell, kCell);
                drawn.add (run.expanded (spread * kCell).getIntersection (contentImage.getBounds()));
                runStart = -1;
            }
        }
    }
    if (drawn.isEmpty())
        return;
    // Live ink left outside the drawn cells by earlier frames lies beyond the
    // glow's reach of every asked cell: no pixel made here reads it (at most
    // it has a quiet block near it worked on as a live one, to the same pixels).
    if (clearContent)
    {
        // Zero bytes are transparent black: cleared a row at a time.
        juce::Image::BitmapData pixels (contentImage, juce::Image::BitmapData::writeOnly);
        auto clearArea = [&pixels] (juce::Rectangle<int> r)
        {
            for (int y = r.getY(); y < r.getBottom(); ++y)
                std::memset (pixels.getPixelPointer (r.getX(), y), 0, (size_t) r.getWidth() * (size_t) pixels.pixelStride);
        };
        if (everyCell)
            clearArea (contentImage.getBounds());
        else
            for (const auto& r : drawn)
                clearArea (r);
    }
    {
        juce::Graphics face (contentImage);
        if (! everyCell)
            face.reduceClipRegion (drawn);
        face.addTransform (unitToImage);
        tex::paintFace (face, view, records, tex::FaceLayer::live);
    }
    if (everyCell)
        layered.compose (contentImage);
    else
        layered.compose (contentImage, askedCells, cols, kCell);
    copyAtPhase (g, layered.frame(), layered.frameColours(), layered.frameOpaque(), layered.frameEdges(), pixelsPerUnit,
                 imagePhase);
}
}
