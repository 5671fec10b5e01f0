#include "ui/pages/diffusion/DiffusionFieldUI.h"
#include "ui/pages/diffusion/DiffusionFills.h"
#include "ui/pages/diffusion/DiffusionPaintFaders.h"
#include "ui/look/UiClock.h"

#include <algorithm>
#include <cmath>
#include <utility>

// What one tick of the DIFFUSION page asks to repaint. Every part drawn from
// the clock or the meters (the field, the faders, the mode buttons, the gate
// meter and GRIT, the rows and the capture screen) is asked for each tick, at
// the largest extent its drawing reaches; a value change lands inside those
// areas too. Anything else (hover, pointer, preset header, drawer, accent,
// bloom) is drawn still: when its key changes, the whole page repaints.

namespace lm::diffpage
{
namespace
{
    using R = juce::Rectangle<float>;

    // The GRIT section's moving parts (the geometry of drawGritSection): the
    // knobs' row and their still layer (redrawn when a value changes), the
    // SURGE orb with its captions and its glow, and the OVERLOAD lamp with its
    // caption and glow. The glows reach as far as the orb's glow level E and
    // the overload meter o let them: the orb's (0.5 E + 0.55) kd, the lamp's
    // 11 + 26 fl with fl at most o (1 + 0.12 o).
    // The plate, nameplate and separators are drawn still.
    //
    // The orb's glow is a disc: it is asked as the two rectangles of a cross
    // that holds it (a point outside both lies farther than r / sqrt 2 from
    // the centre on both axes, so outside the disc), not as its square (whose
    // corners reach the page's rounded corner, where the editor would have to
    // paint the card under the page).
    void addDisc (juce::RectangleList<float>& areas, float cx, float cy, float r)
    {
        const float a = r * 0.70711f + 0.5f;
        areas.add (R (cx - r, cy - a, 2.0f * r, 2.0f * a));
        areas.add (R (cx - a, cy - r, 2.0f * a, 2.0f * r));
    }

    void addGritLiveAreas (juce::RectangleList<float>& areas, const DiffPageLayout& l, float E, float o)
    {
        const R plate = l.gritArea.reduced (2.0f);
        const float px = plate.getX(), py = plate.getY(), pw = plate.getWidth(), ph = plate.getHeight();
        const float y1 = l.gateMeter.getBottom() + 8.0f;
        const float H2 = std::max (py + ph - y1, 0.0f);
        const float nW = std::max (0.17f * pw, 84.0f);
        float kd = std::min (0.21f * pw, H2 - 30.0f);
        kd = kd < 50.0f ? 50.0f : std::min (kd, 104.0f);
        const float xR = px + pw - 14.0f - kd;
        const float kl = px + nW + 12.0f, kR = xR - 16.0f, kw = std::max (kR - kl, 60.0f);
        const float ky = y1 + H2 / 2.0f, kcy = ky - 2.0f, oy = ky + 2.0f - kd / 2.0f;
        float Rk = std::min (0.36f * kd, kw / 6.8f);
        Rk = Rk < 14.0f ? 14.0f : std::min (Rk, 22.0f);
        const float R92 = 0.92f * Rk;
        // The knobs' ink: DARK's halo (1.8 R92 round it) and the captions down to Rk + 29 below the row.
        const R knobs = R (kl - 40.0f, kcy - Rk - 10.0f, kw + 80.0f, 2.0f * Rk + 20.0f)
                            .getUnion (R (kl - 40.0f, kcy - 1.8f * R92 - 1.0f, kw + 80.0f, 1.8f * R92 + Rk + 31.0f));

        const float ocx = xR + kd / 2.0f, ocy = oy + kd / 2.0f;
        const float glow = (0.5f * E + 0.55f) * kd + 3.0f, shine = 0.3f * kd + 2.0f;
        // The captions are centred on the orb, none wider than it and its 8-unit sides (as the title's box).
        const R orb = R (xR - 8.0f, oy - 17.0f, kd + 16.0f, kd + 32.0f)
                          .getUnion (R (xR + 0.74f * kd - shine, oy + 0.24f * kd - shine, 2.0f * shine, 2.0f * shine));

        const float om = juce::jlimit (0.0f, 1.0f, o);
        const float fl = std::min (1.0f, om * (1.0f + 0.12f * om));
        const float lx = px + 17.0f, ly = py + ph - 21.0f, lamp = 11.0f + 26.0f * fl + 2.0f;
        const R lampArea = R (lx - lamp, ly - lamp, 2.0f * lamp, 2.0f * lamp).getUnion (R (lx + 13.0f, ly - 6.0f, 90.0f, 12.0f));
        areas.add (knobs.expanded (2.0f));
        areas.add (orb.expanded (1.0f));
        addDisc (areas, ocx, ocy, glow);
        areas.add (lampArea.expanded (1.0f));
    }

    // A fader column but its thumb: the fill glow (0.4 cw round the centre),
    // the captions (cw / 2 + 8), the gesture rings and the rail, over the
    // column's height and the captions above and below it.
    R faderColumnArea (R track)
    {
        const float w = track.getWidth(), cw = std::max (w / 0.18f, 30.0f);
        const float half = std::max ({ cw / 2.0f + 8.0f, 0.4f * cw, 0.75f * w + 7.0f, w / 2.0f + 7.5f }) + 2.0f;
        return { track.getCentreX() - half, track.getY() - 26.0f, 2.0f * half, track.getHeight() + 52.0f };
    }

    // A fader's thumb with its glow (the geometry of drawVerticalFaderNow):
    // the glow spreads 8 + 5 p + 6 L round the thumb, p its pulse at time t
    // and L the output level; its shadow lies within that. Nothing more round
    // it: the last fader's glow then stays clear of the DIFF FIELD frame
    // beside it, whose clip (and so its kept pixels) it would move.
    R faderThumbArea (R track, float value, int index, float t, float level)
    {
        const float w = track.getWidth(), h = track.getHeight();
        const float ft = track.getBottom() - juce::jlimit (0.0f, 1.0f, value) * h;
        const float p = index < 5 ? 0.5f + 0.5f * std::sin (2.5f * (t + 0.62f * (float) index)) : 0.5f;
        const float spread = 8.0f + 5.0f * p + 6.0f * juce::jlimit (0.0f, 1.0f, level);
        const float TW = std::max (4.0f * w, 20.0f);
        return R (track.getCentreX() - TW / 2.0f, ft - 4.5f, TW, 9.0f).expanded (spread);
    }

    // The mode buttons: their glows, and the selected one's radial glow at its widest.
    R modesLiveArea (const DiffPageLayout& l, int selected)
    {
        R area;
        for (const auto& b : l.modeButtons)
            area = area.isEmpty() ? b.expanded (16.0f) : area.getUnion (b.expanded (16.0f));
        const auto b = l.modeButtons[(size_t) juce::jlimit (0, 2, selected)];
        const float rr = 1.27f * b.getHeight() + 2.0f;
        const R glow = R (b.getCentreX() - rr, b.getCentreY() - rr, 2.0f * rr, 2.0f * rr).getIntersection (b.expanded (rr));
        return area.getUnion (glow);
    }

    // What the GESTURE button changes while it records or plays (the geometry
    // of drawGestureButton): the lamp, whose recording arc reaches 8.8 round
    // its centre, and the label, drawn within the button's text box.
    R gestureLampArea (const DiffPageLayout& l)
    {
        const auto& r = l.gestureButton;
        const juce::Point<float> c (r.getX() + 18.0f, r.getCentreY());
        return R (c.x - 10.0f, c.y - 10.0f, 20.0f, 20.0f)
            .getUnion (R (r.getX() + 28.0f, r.getY(), r.getWidth() - 28.0f, r.getHeight()).expanded (1.0f));
    }

    // The key of everything the page draws still.
    std::uint64_t stillStateKey (const lm::DiffusionFieldUI& page)
    {
        StillKey key;
        key << page.accent() << page.accentSet << kModeColours[(size_t) juce::jlimit (0, 2, page.modeIndex)];
        key << page.hoverKey << page.hoveredRow << page.hoveredAction << page.hoveredMode << page.gritHovered
            << page.gritDragging;
        key << page.lastMousePos.x << page.lastMousePos.y << page.drawerOpen << page.drawerSlide << page.bloomFade
            << page.engineOffFade;
        key << page.modified.modified << page.presetName();
        if (auto* bank = const_cast<lm::DiffusionFieldUI&> (page).presetBank())
        {
            key << bank->currentCombined();
            for (const auto& slot : bank->slots)
                key << slot.used;
        }
        return key;
    }
}

void askTickRepaint (lm::DiffusionFieldUI& page)
{
    const auto target = kModeColours[(size_t) juce::jlimit (0, 2, page.modeIndex)];
    const auto key = (juce::int64) stillStateKey (page);
    const bool stillChanged = page.tickStillKey != key;
    page.tickStillKey = key;

    const auto& ctx = page.getContext();
    const int captureState = ctx.published != nullptr ? ctx.published->diffCaptureState.load (std::memory_order_relaxed)
                                                       : (ctx.params.freeze.isBound() && ctx.params.freeze.norm() > 0.5f ? 3 : 0);
    const bool freezeLive = captureState != 0;
    auto pressed = [&page] (int index) {
        const float age = page.animTime - page.actionPressTime[(size_t) index];
        return age >= 0.0f && age < 0.35f;
    };
    const bool pressLive = pressed (0) || pressed (1);
    const bool lampLive = page.gestureRecording || page.gesturePlaying;
    const bool freezeWas = std::exchange (page.tickFreezeWasLive, freezeLive);
    const bool pressWas = std::exchange (page.tickPressWasLive, pressLive);
    const bool lampWas = std::exchange (page.tickLampWasLive, lampLive);

    // What the moving glows reach now; the screen shows them as the last tick left them.
    const auto l = page.computeLayout();
    const auto gritWas = std::exchange (page.tickGritWas, page.gritMeters);
    // The orb's glow as the paint after this tick draws it (the same clock and meter), and as the last tick's.
    const float surgeGlow = surgeGlowLevel (page.gritMeters[0], page.animTime);
    const float surgeGlowWas = std::exchange (page.tickSurgeGlowWas, surgeGlow);
    std::array<R, 6> thumbs;
    {
        const auto view = page.makeView();
        for (int i = 0; i < 6; ++i)
            thumbs[(size_t) i] = faderThumbArea (l.faderTracks[(size_t) i], view.columnValue (i), i, view.t, view.levelFast);
    }
    const auto thumbsWas = std::exchange (page.tickThumbWas, thumbs);

    // The accent eases in paint: until it reaches the mode's colour every still part follows it.
    // The page-open bloom is drawn from its value alone (in the key).
    if (stillChanged || ! page.accentSet || page.accent() != target || page.drawerOpen || page.drawerSlide > 0.0f)
    {
        page.repaint();
        return;
    }

    juce::RectangleList<float> areas;
    areas.add (l.fieldView.expanded (1.0f));
    for (size_t i = 0; i < 6; ++i)
    {
        areas.add (faderColumnArea (l.faderTracks[i]));
        areas.add (thumbs[i]);
        if (! thumbsWas[i].isEmpty())
            areas.add (thumbsWas[i]);
        else   // not known: anywhere along the track, at the widest spread (19)
        {
            const auto& T = l.faderTracks[i];
            const float half = std::max (4.0f * T.getWidth(), 20.0f) / 2.0f + 21.0f;
            areas.add (R (T.getCentreX() - half, T.getY() - 30.0f, 2.0f * half, T.getHeight() + 60.0f));
        }
    }
    areas.add (modesLiveArea (l, page.modeIndex));
    areas.add (l.gateMeter.expanded (3.0f));
    // The GRIT glows as wide as this tick's meters or the last one's (what is on screen).
    addGritLiveAreas (areas, l, std::max (surgeGlow, surgeGlowWas), std::max (page.gritMeters[1], gritWas[1]));
    for (int k = 0; k < 3; ++k)
    {
        const auto row = l.infiniteRows[(size_t) k];
        areas.add (R (l.infinitePanel.getX(), row.getY() - 3.0f, row.getRight() + 3.0f - l.infinitePanel.getX(),
                      row.getHeight() + 6.0f));
    }
    areas.add (l.overview.expanded (3.0f));
    // A hover label follows its value: the faders' over the whole panel, a row's above it.
    if (page.hoverKey.isNotEmpty())
        areas.add (l.fadersPanel.expanded (3.0f));
    if (page.hoveredRow >= 0 && page.hoveredRow < 3)
    {
        const auto row = l.infiniteRows[(size_t) page.hoveredRow];
        areas.add (row.withTop (row.getY() - 22.0f).expanded (3.0f));
    }
    if (freezeLive || freezeWas)
        areas.add (l.captureButton.expanded (18.0f));
    // The header buttons while one is pressed, and as they switch between
    // live and still; while only the GESTURE lamp moves, its lamp and label.
    if (pressLive || pressWas || lampLive != lampWas)
        areas.add (l.randomizeButton.getUnion (l.resetButton).getUnion (l.gestureButton).expanded (7.0f));
    else if (lampLive)
        areas.add (gestureLampArea (l));

    // One rectangle round them all: they cover most of the page anyway, and a
    // plain rectangular clip costs every fill far less than a list of them.
    for (const auto& r : areas)
        page.repaint (r.getSmallestIntegerContainer());
}
}

namespace lm
{
using namespace diffpage;

DiffusionFieldUI::DiffusionFieldUI() : StandInPanel ("DIFFUSION", Zida::engDiffusion)
{
    // The page is drawn clipped to its bounds: the neon frame reaches past
    // them, and unclipped painting would leave its old pixels behind.
    setOpaque (false);
    // A tick asks for the field and the mode buttons inside the frames: the
    // frames' own rims are mostly left out of its clip, which stays the same
    // there from tick to tick.
    for (auto& replay : panelBoxReplays)
        replay.partOnly = true;
}

DiffusionFieldUI::~DiffusionFieldUI()
{
    stopTimer();
}

void DiffusionFieldUI::setContext (const DiffusionContext& context)
{
    ctx = context;
    const auto& p = ctx.params;
    const ParamRef* slots[19] = { &p.shape, &p.size, &p.decay, &p.damp, &p.mix, nullptr, nullptr, &p.preDelay, &p.mode,
                                  &p.hold, &p.release, &p.drive, &p.surge, &p.sense, &p.dark, &p.freeze, &p.fieldMix,
                                  &p.rain, &p.lofi };
    for (size_t i = 0; i < paramSlots.size(); ++i)
        paramSlots[i] = slots[i] != nullptr ? slots[i]->getParameter() : nullptr;

    bank.reset();
    if (ctx.presets != nullptr)
    {
        bank = std::make_unique<DiffusionPresetBank> (*ctx.presets);
        loadUserBankFromDisk();
    }
    syncFromParams();
}

void DiffusionFieldUI::loadUserBankFromDisk()
{
    if (bank != nullptr)
        bank->loadUserBankFromDisk();
}

void DiffusionFieldUI::closeDrawerFromOutside()
{
    drawerOpen = false;
    drawerSlide = 0.0f;
}

juce::String DiffusionFieldUI::presetName() const
{
    if (bank == nullptr)
        return "--";
    const int combined = bank->currentCombined();
    return combined < 0 ? juce::String ("--") : bank->presetNameForCombined (combined);
}

juce::Rectangle<int> DiffusionFieldUI::presetDrawerArea() const
{
    const auto bar = computeLayout().presetBar;
    int x = juce::roundToInt (bar.getX());
    if (x + 320 > getWidth() - 30)
        x = getWidth() - 350;
    return { juce::jmax (8, x), juce::roundToInt (bar.getY()) + juce::roundToInt (bar.getHeight()), 320, 232 };
}

bool DiffusionFieldUI::keepsPressUnderDrawer (juce::Point<int> p, bool dialogShows) const
{
    if (ctx.published != nullptr && ctx.params.freezeLen.isBound())
        for (auto& b : screen.lengthButtons)
            if (holds (b, p.toFloat()))
                return true;
    if (dialogShows)
        return false;
    return presetHits.prev.contains (p) || presetHits.next.contains (p) || presetHits.name.contains (p);
}

void DiffusionFieldUI::cyclePreset (int direction)
{
    if (bank == nullptr)
        return;
    bank->cyclePreset (direction);
    if (onPresetChanged)
        onPresetChanged();
    repaint();
}

DiffPageLayout DiffusionFieldUI::computeLayout() const
{
    return diffpage::computeLayout ((float) getWidth(), (float) getHeight());
}

const ParamRef& DiffusionFieldUI::columnParam (int column) const
{
    const auto& p = ctx.params;
    const bool ambient = juce::jlimit (0, 2, modeIndex) == 0;
    switch (column)
    {
        case 0: return p.shape;
        case 1: return p.size;
        case 2: return ambient ? p.preDelay : p.release;
        case 3: return p.decay;
        case 4: return ambient ? p.damp : p.hold;
        case 5: return p.mix;
        default: return none;
    }
}

const ParamRef& DiffusionFieldUI::rowParam (int row) const
{
    switch (row)
    {
        case 0: return ctx.params.fieldMix;
        case 1: return ctx.params.rain;
        case 2: return ctx.params.lofi;
        default: return none;
    }
}

const ParamRef& DiffusionFieldUI::gritParam (int knob) const
{
    switch (knob)
    {
        case 0: return ctx.params.drive;
        case 1: return ctx.params.surge;
        case 2: return ctx.params.sense;
        case 3: return ctx.params.dark;
        default: return none;
    }
}

//==============================================================================
void DiffusionFieldUI::syncFromParams()
{
    const auto& p = ctx.params;
    auto shown = [] (const ParamRef& r) { return r.isBound() ? juce::jlimit (0.0f, 1.0f, r.shownNorm()) : 0.0f; };
    shape = shown (p.shape);
    size = shown (p.size);
    decay = shown (p.decay);
    damp = shown (p.damp);
    mix = shown (p.mix);
    preDelay = shown (p.preDelay);
    hold = shown (p.hold);
    release = shown (p.release);
    drive = shown (p.drive);
    surge = shown (p.surge);
    sense = shown (p.sense);
    dark = shown (p.dark);
    density = 0.72f;
    drift = 0.18f;
    if (p.mode.isBound())
        modeIndex = juce::jlimit (0, 2, juce::roundToInt (p.mode.value()));

    if (ctx.tables.output != nullptr)
    {
        const auto& out = *ctx.tables.output;
        followLevel (levels, ringLevelTarget (out.waveformRing.data(), OutputPublished::kWaveformRingSize,
                                             out.waveformRingPos.load (std::memory_order_relaxed)));
    }
}

bool DiffusionFieldUI::windowFocusedForTick() const
{
    if (isWindowFocused)
        return isWindowFocused();
    const auto* top = getTopLevelComponent();
    if (top == nullptr || ! top->isOnDesktop())
        return true;
    if (auto* peer = top->getPeer())
        return peer->isFocused();
    return true;
}

bool DiffusionFieldUI::editorWindowInactive() const
{
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* source = dynamic_cast<const HologramTimeSource*> (c))
            return source->isHologramFrozen();
    return false;
}

std::vector<GestureLaneBinding> DiffusionFieldUI::diffusionLaneTable()
{
    static const char* const ids[18] = { "diffShape", "diffSize", "diffPreDelay", "diffDecay", "diffDamp", "diffMix", "", "",
                                         "diffHold", "diffRelease", "", "diffFieldMix", "diffRain", "diffLofi",
                                         "diffDrive", "diffSense", "diffDark", "diffSurge" };
    return pageLaneTable (ids);
}

void DiffusionFieldUI::attachGestures (PageGestureLink link)
{
    gestureLink = std::move (link);
    linkPageRecorder (gestures, gestureLink);
}

int DiffusionFieldUI::diffGestureSlot (int lane) const
{
    return lane >= 0 && lane < gestures.numLanes() ? gestures.binding (lane).slot : -1;
}

void DiffusionFieldUI::showGestureState()
{
    gestureRecording = gestures.recording;
    gesturePlaying = gestures.lanesPlaying;
    recordProgress = gestures.recordProgress;
}

void DiffusionFieldUI::diffGestureStartRecording()
{
    gestures.startRecording();
    showGestureState();
}

void DiffusionFieldUI::diffGestureStopRecording()
{
    gestures.stop();
    showGestureState();
}

void DiffusionFieldUI::diffGestureClearAll()
{
    gestures.clearAll();
    showGestureState();
}

void DiffusionFieldUI::diffGestureSerialize()
{
    if (gestureLink.writeText)
        gestureLink.writeText (gestures.writeText());
}

void DiffusionFieldUI::diffGestureDeserialize()
{
    readPageGestures (gestures, gestureLink);
    showGestureState();
    repaint();
}

void DiffusionFieldUI::timerCallback()
{
    // The recorder steps on every second tick (a point each 32 ms), whether
    // or not the window has focus.
    const bool recorderTick = ! tickPhase;
    tickPhase = ! tickPhase;
    if (recorderTick)
    {
        pageRecorderStep (gestures);
        showGestureState();
    }

    if (! windowFocusedForTick())
    {
        focusGuard = true;
        focusGuardTicks = 0;
        return;
    }
    if (focusGuard && focusGuardTicks++ >= 8)
        focusGuard = false;

    animTime += kTickSeconds;
    syncFromParams();
    field.prepareNextBackground();

    if (bank != nullptr)
    {
        const auto& p = ctx.params;
        const std::array<float, 7> values { p.size.value(), p.decay.value(), p.damp.value(), p.mix.value(),
                                            p.preDelay.value(), p.mode.value(), p.hold.value() };
        stepModified (modified, selectionKey (bank->userActive, bank->currentSlot, bank->currentFactory),
                      paramSnapshot (values));
    }

    if (ctx.published != nullptr)
    {
        const auto& pub = *ctx.published;
        stepDrops (loopDrops, lastDropCounter, pub.diffDropCounter.load (std::memory_order_relaxed),
                   pub.diffCaptureState.load (std::memory_order_relaxed), random);
    }
    const float a = ctx.published != nullptr ? ctx.published->diffMeterLevels[0].load (std::memory_order_relaxed) : 0.0f;
    const float b = ctx.published != nullptr ? ctx.published->diffMeterLevels[1].load (std::memory_order_relaxed) : 0.0f;
    stepGritMeters (gritMeters, a, b, surge);
    stepHoverCountdown (hoverClearCountdown, hoverKey);
    stepDrawerSlide (drawerSlide, drawerOpen);
    askTickRepaint (*this);
}

void DiffusionFieldUI::updateTimer()
{
    if (isShowing())
    {
        if (! isTimerRunning())
            startTimer (16);
    }
    else
        stopTimer();
}

void DiffusionFieldUI::visibilityChanged() { updateTimer(); }
void DiffusionFieldUI::parentHierarchyChanged() { updateTimer(); }

//==============================================================================
juce::Colour DiffusionFieldUI::accentColour() const
{
    const auto ch = [] (float c) { return (juce::uint8) juce::roundToInt (255.0f * juce::jlimit (0.0f, 1.0f, c)); };
    return juce::Colour (ch (accentRGB[0]), ch (accentRGB[1]), ch (accentRGB[2]));
}

namespace
{
    int shownMode (const DiffusionContext& ctx, int fallback)
    {
        return ctx.params.mode.isBound() ? juce::jlimit (0, 2, juce::roundToInt (ctx.params.mode.value())) : fallback;
    }
}

void DiffusionFieldUI::prepareFirstPaint (int work)
{
    field.prepareAhead (shownMode (ctx, modeIndex), work);
}

void DiffusionFieldUI::prepareFrameRim()
{
    // The accent the first paint draws with: until set, the shown mode's colour.
    diffpage::prepareFrameRim (frameArt, accentSet ? accentColour() : kModeColours[(size_t) juce::jlimit (0, 2, modeIndex)]);
}

void DiffusionFieldUI::prepareFrameLayers (juce::Graphics& g, int width, int height, int band, int bands)
{
    juce::AffineTransform t;
    if (width <= 0 || height <= 0 || ! diffpage::deviceTransform (g, t))
        return;
    const float W = (float) width, H = (float) height;
    const auto l = diffpage::computeLayout (W, H);
    diffpage::prepareFrameLayersBand (t, W, H, l.fieldView, l.header.getBottom(), accentForNextPaint(), frameArt, band, bands);
}

void DiffusionFieldUI::prepareStillLayers (juce::Graphics& g, int width, int height, int panel)
{
    juce::AffineTransform t;
    if (width <= 0 || height <= 0 || ! diffpage::deviceTransform (g, t))
        return;
    const auto l = diffpage::computeLayout ((float) width, (float) height);
    auto v = makeView();
    v.accent = accentForNextPaint();
    juce::Image pixel (juce::Image::ARGB, 1, 1, true);
    juce::Graphics pg (pixel);
    pg.addTransform (t);
    if (panel == 0)
        drawModeButtons (pg, l, v, modeLayers);
    else if (panel == 1)
        drawFadersPanel (pg, l, v, faderLayers);
    else if (panel == 2)
    {
        // The meters' smoothed levels and the knobs' hit areas are the paint's
        // own: copies are handed over, so only the pictures are kept.
        auto knobRects = gritKnobRects;
        float senseCopy = senseMeter;
        drawGritSection (pg, l, v, knobRects, senseCopy, gestures.laneHasData (17), gritLayers);
        const float ma = ctx.published != nullptr ? ctx.published->diffMeterLevels[2].load (std::memory_order_relaxed) : 0.0f;
        const float mb = ctx.published != nullptr ? ctx.published->diffMeterLevels[3].load (std::memory_order_relaxed) : 0.0f;
        auto levelsCopy = gateLevels;
        drawGateMeter (pg, l.gateMeter, v, ma, mb, levelsCopy, gateLayers);
    }
    else if (panel == 3)
    {
        // The INFINITE FIELD panel as the paint draws it, with a copy of the
        // page's generator and the screen's level put back, so that the paint's
        // own numbers and smoothing are left as they were.
        std::array<float, diffusion::kOverviewBins> overview {};
        if (ctx.published != nullptr)
        {
            overview = ctx.published->diffCaptureOverview.load();
            v.capture.overview = overview.data();
        }
        const std::array<bool, 3> rowLanes { gestures.laneHasData (11), gestures.laneHasData (12), gestures.laneHasData (13) };
        auto generator = random;
        const float overviewGain = screen.overviewGain;
        drawInfinitePanel (pg, l, v, loopDrops, rowLanes, rowMask, screen, generator);
        screen.overviewGain = overviewGain;
    }
}

juce::Colour DiffusionFieldUI::accentForNextPaint() const
{
    // The step paint() takes before drawing.
    const auto target = kModeColours[(size_t) juce::jlimit (0, 2, modeIndex)];
    const float tr[3] = { target.getFloatRed(), target.getFloatGreen(), target.getFloatBlue() };
    const float rate = editorWindowInactive() ? 0.0f : 0.12f;
    const auto ch = [] (float c) { return (juce::uint8) juce::roundToInt (255.0f * juce::jlimit (0.0f, 1.0f, c)); };
    std::array<juce::uint8, 3> next {};
    for (int c = 0; c < 3; ++c)
        next[(size_t) c] = ch (accentSet ? accentRGB[(size_t) c] + (tr[c] - accentRGB[(size_t) c]) * rate : tr[c]);
    return juce::Colour (next[0], next[1], next[2]);
}

int DiffusionFieldUI::firstPaintWorkLeft() const
{
    return field.aheadWorkLeft (shownMode (ctx, modeIndex));
}

DiffView DiffusionFieldUI::makeView() const
{
    DiffView v;
    v.accent = accentColour();
    v.t = animTime;
    v.shape = shape;
    v.size = size;
    v.decay = decay;
    v.damp = damp;
    v.mix = mix;
    v.preDelay = preDelay;
    v.hold = hold;
    v.release = release;
    v.drive = drive;
    v.surge = surge;
    v.sense = sense;
    v.dark = dark;
    v.mode = modeIndex;
    const auto& p = ctx.params;
    v.hasField = p.fieldMix.isBound();
    v.hasRain = p.rain.isBound();
    v.hasLofi = p.lofi.isBound();
    v.fieldMix = v.hasField ? juce::jlimit (0.0f, 1.0f, p.fieldMix.shownNorm()) : 0.0f;
    v.rain = v.hasRain ? juce::jlimit (0.0f, 1.0f, p.rain.shownNorm()) : 0.0f;
    v.lofi = v.hasLofi ? juce::jlimit (0.0f, 1.0f, p.lofi.shownNorm()) : 0.0f;
    v.levelFast = levels.fast;
    v.transientFlash = levels.flash;
    v.gritMeters = gritMeters;
    v.hasProcessor = ctx.published != nullptr;
    v.gritEnvelope = ctx.published != nullptr ? ctx.published->gritEnvelope.load (std::memory_order_relaxed) : 0.0f;
    v.hoverKey = hoverKey;
    v.hoveredRow = hoveredRow;
    v.hoveredAction = hoveredAction;
    v.hoveredMode = hoveredMode;
    v.gritHovered = gritHovered;
    v.gritDragging = gritDragging;
    v.mouse = lastMousePos;
    v.actionPressTime = actionPressTime;
    v.modePressTime = modePressTime;
    v.gestureRecording = gestureRecording;
    v.gesturePlaying = gesturePlaying;
    v.recordProgress = recordProgress;
    for (int lane = 0; lane < 18; ++lane)
        v.laneHasGesture[(size_t) lane] = gestures.laneHasData (lane);

    auto& cap = v.capture;
    if (ctx.published != nullptr)
    {
        const auto& pub = *ctx.published;
        cap.state = pub.diffCaptureState.load (std::memory_order_relaxed);
        cap.progress = pub.diffCaptureProgress.load (std::memory_order_relaxed);
        cap.playPosition = pub.diffPlayPosition.load (std::memory_order_relaxed);
        cap.seconds = pub.diffCaptureSeconds.load (std::memory_order_relaxed);
    }
    else
        cap.state = (p.freeze.isBound() && p.freeze.norm() > 0.5f) ? 3 : 0;
    cap.lengthIndex = p.freezeLen.isBound() ? juce::jlimit (0, 3, juce::roundToInt (p.freezeLen.value())) : 0;
    cap.lofiRaw = p.lofi.isBound() ? p.lofi.norm() : 0.0f;
    return v;
}

void DiffusionFieldUI::drawPanelBoxKept (juce::Graphics& g, int index, juce::Rectangle<float> box, const char* title,
                                         const char* tag, juce::Colour accent)
{
    // The box's outline reaches half a unit round it (its lines lie inside
    // it), its title's glow 12 above it: a fader's glow may move a unit
    // left of the DIFF FIELD frame.
    const auto key = (std::uint64_t) (diffpage::StillKey() << box << juce::String (title) << juce::String (tag) << accent);
    auto& clip = panelBoxClips[(size_t) index];
    auto& plain = panelBoxPlain[(size_t) index];
    if (plain > 0)
    {
        --plain;
        drawPanelBox (g, box, title, tag, accent, clip);
        return;
    }
    auto& replay = panelBoxReplays[(size_t) index];
    const int replays = replay.replays;
    replay.draw (g, key, box.expanded (1.0f, 13.0f), [&] { drawPanelBox (g, box, title, tag, accent, clip); });
    auto& misses = panelBoxMisses[(size_t) index];
    misses = replay.replays != replays ? 0 : misses + 1;
    if (misses >= 4)
    {
        misses = 0;
        plain = 30;   // about a second of ticks, then it is tried again
    }
}

void DiffusionFieldUI::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const auto l = computeLayout();

    // The accent eases toward the shown mode's colour, holding while the window is inactive.
    const auto target = kModeColours[(size_t) juce::jlimit (0, 2, modeIndex)];
    const float tr[3] = { target.getFloatRed(), target.getFloatGreen(), target.getFloatBlue() };
    const float rate = editorWindowInactive() ? 0.0f : 0.12f;
    const auto before = accentColour();
    const bool wasSet = accentSet;
    for (int c = 0; c < 3; ++c)
        accentRGB[(size_t) c] = accentSet ? accentRGB[(size_t) c] + (tr[c] - accentRGB[(size_t) c]) * rate : tr[c];
    accentSet = true;
    if (onAccentChanged && (! wasSet || accentColour() != before))
        onAccentChanged (accentColour());

    if (! presetNameMatched && bank != nullptr)
    {
        presetNameMatched = true;
        bank->syncSelectionFromName();
    }

    auto v = makeView();
    drawPageHeader (g, l, v, W, H, headerLayer);
    drawFadersPanel (g, l, v, faderLayers);

    drawPanelBoxKept (g, 0, l.fieldPanel, "DIFF FIELD", "07", v.accent);
    field.draw (g, l.fieldView, v, hologramTime (*this));

    // The overview of the captured field, read once per paint.
    std::array<float, diffusion::kOverviewBins> overview {};
    if (ctx.published != nullptr)
    {
        overview = ctx.published->diffCaptureOverview.load();
        v.capture.overview = overview.data();
    }
    std::array<bool, 3> rowLanes { gestures.laneHasData (11), gestures.laneHasData (12), gestures.laneHasData (13) };
    drawInfinitePanel (g, l, v, loopDrops, rowLanes, rowMask, screen, random);

    drawPanelBoxKept (g, 1, l.modesPanel, "REVERB MODES", "09", v.accent);
    PresetBarView bar;
    if (bank != nullptr)
    {
        const int combined = bank->currentCombined();
        bar.name = presetName();
        bar.total = DiffusionPresetBank::firstUserIndex;
        int position = -1, index = 0;
        for (int i = 0; i < DiffusionPresetBank::firstUserIndex; ++i, ++index)
            if (i == combined)
                position = index;
        for (int s = 0; s < DiffusionPresetBank::numSlots; ++s)
            if (bank->slots[(size_t) s].used)
            {
                if (combined == DiffusionPresetBank::firstUserIndex + s)
                    position = index;
                ++index;
                ++bar.total;
            }
        bar.position = position;
    }
    bar.drawerOpen = drawerOpen;
    bar.modified = modified.modified;
    presetHits = drawPresetBar (g, l.presetBar, bar, v);
    drawModeButtons (g, l, v, modeLayers);

    drawGritSection (g, l, v, gritKnobRects, senseMeter, gestures.laneHasData (17), gritLayers);
    const float ma = ctx.published != nullptr ? ctx.published->diffMeterLevels[2].load (std::memory_order_relaxed) : 0.0f;
    const float mb = ctx.published != nullptr ? ctx.published->diffMeterLevels[3].load (std::memory_order_relaxed) : 0.0f;
    drawGateMeter (g, l.gateMeter, v, ma, mb, gateLevels, gateLayers);

    // Gesture dots of DRIVE, SENSE and DARK (lanes 14, 15, 16).
    const int knobs[3] = { 0, 2, 3 };
    for (int k = 0; k < 3; ++k)
        if (gestures.laneHasData (14 + k))
        {
            const auto r = gritKnobRects[(size_t) knobs[k]].toFloat();
            g.setColour (withA (juce::Colours::white, 0.9f + 0.1f * (std::sin (2.2f * animTime) * 0.5f + 0.5f)));
            fillEllipseFast (g, { r.getRight() + 4.0f - 2.7f, r.getY() - 4.0f - 2.7f, 5.4f, 5.4f });
        }

    drawFrameLayers (g, W, H, l.fieldView, l.header.getBottom(), v, bloomFade, frameArt);

    if (paintDrawer && (drawerOpen || drawerSlide > 0.0f))
        paintDrawer (g, presetDrawerArea());
}
}
