#include "ui/pages/harmonic/HarmonicPS2Panel.h"

#include "dsp/harmonic/HarmonicTables.h"
#include "presets/engine/EngineFactoryPresets.h"
#include "ui/look/Fonts.h"
#include "ui/look/LookState.h"
#include "ui/look/UiClock.h"

#include <cmath>

namespace lm
{
using namespace harm;

HarmonicPS2Panel::HarmonicPS2Panel() : StandInPanel ("HARMONIC", Zida::engHarmonic)
{
    popupLookAndFeel.accentColour = Zida::engHarmonic;
    harmRowFlash.fill (-10.0f);
    harmButtonFlash.fill (-10.0f);
    seedScene();
    setPaintingIsUnclipped (true);
}

HarmonicPS2Panel::~HarmonicPS2Panel()
{
    stopTimer();
    endDrags();
}

void HarmonicPS2Panel::setContext (const HarmonicContext& context)
{
    ctx = context;
}

const HarmonicPublishedView& HarmonicPS2Panel::pub() const noexcept
{
    static const HarmonicPublishedView none;
    return ctx.published != nullptr ? *ctx.published : none;
}

void HarmonicPS2Panel::reseed (juce::int64 seed)
{
    harmRandom.setSeed (seed);
    seedScene();
}

//==============================================================================
juce::String HarmonicPS2Panel::harmPresetNameAt (int i) const
{
    if (i >= 0 && i < kNumFactoryPresets)
        return kHarmonicFactoryNames[(size_t) i];
    if (i >= kNumFactoryPresets && i - kNumFactoryPresets < harmUserPresets.size())
        return harmUserPresets[i - kNumFactoryPresets];
    return "Default";
}

void HarmonicPS2Panel::refreshHarmUserPresets()
{
    harmUserPresets = ctx.callbacks.userPresetNames != nullptr ? ctx.callbacks.userPresetNames() : juce::StringArray();
    harmUserNamesLoaded = true;
}

void HarmonicPS2Panel::closeDrawerFromOutside()
{
    if (harmSaveDialogOpen)
    {
        harmSaveDialogOpen = false;
        repaint();
    }
    harmDrawerOpen = false;
    harmDrawerSlide = 0.0f;
}

//==============================================================================
float HarmonicPS2Panel::raw (int param) const
{
    return ctx.params[param].value();
}

std::array<bool, 12> HarmonicPS2Panel::noteMask() const
{
    if (ctx.tables.noteMask == nullptr)
        return {};
    return ctx.tables.noteMask->load();
}

juce::Point<float> HarmonicPS2Panel::currentVowelPoint() const
{
    if (raw (pVowelMotion) >= 1.0f && pub().engine != nullptr)
        return { pub().engine->vowelMotionPos[0].load (std::memory_order_relaxed),
                 pub().engine->vowelMotionPos[1].load (std::memory_order_relaxed) };
    return { shown (pVowelPos) / 100.0f, shown (pVowelDepth) / 100.0f };
}

bool HarmonicPS2Panel::laneHasData (int lane) const
{
    return gestures.laneHasData (lane);
}

bool HarmonicPS2Panel::isFocusedForTick() const
{
    if (ctx.callbacks.windowFocused != nullptr)
        return ctx.callbacks.windowFocused();
    if (auto* peer = getPeer())
        return peer->isFocused();
    return true;   // no window of its own: a page drawn off screen counts as focused
}

double HarmonicPS2Panel::paintSeconds() const
{
    return hologramTime (*this);
}

juce::Font HarmonicPS2Panel::harmFont (float size, bool bold)
{
    if (gInterReg == nullptr || gInterBold == nullptr)
        (void) inter (10.0f, false);   // makes both shared typefaces
    auto face = bold ? gInterBold : gInterReg;
    juce::Font f = face != nullptr ? juce::Font (face) : juce::Font();
    return f.withHeight (size * 1.04f * 0.82f).withExtraKerningFactor (0.04f);
}

juce::Colour HarmonicPS2Panel::harmTextureColour (int v)
{
    return juce::Colour (texCols[(size_t) juce::jlimit (0, 7, v - 1)]);
}

juce::Colour HarmonicPS2Panel::col (juce::uint32 rgb, float alpha) const
{
    return col (juce::Colour (rgb | 0xff000000u).withAlpha (juce::jlimit (0.0f, 1.0f, alpha)));
}

//==============================================================================
void HarmonicPS2Panel::writeNorm (int param, float normalised)
{
    ctx.params[param].setNorm (juce::jlimit (0.0f, 1.0f, normalised));
}

void HarmonicPS2Panel::writeReal (int param, float value)
{
    if (auto* p = ctx.params[param].getParameter())
        ctx.params[param].setNorm (p->convertTo0to1 (value));
}

void HarmonicPS2Panel::rebuildMask (int key, int scale)
{
    // The mask first, then the key and scale it was built for, so the engine
    // never pairs a new key with an old mask.
    const int k = ((key % 12) + 12) % 12;
    const int s = scale >= 0 && scale < kNumHarmScales ? scale : 0;
    if (ctx.tables.noteMask != nullptr)
        ctx.tables.noteMask->store (buildHarmNoteMask (k, s));
    if (ctx.tables.maskKey != nullptr)
        ctx.tables.maskKey->store (k, std::memory_order_release);
    if (ctx.tables.maskScale != nullptr)
        ctx.tables.maskScale->store (s, std::memory_order_release);
}

void HarmonicPS2Panel::toggleNote (int pc)
{
    if (pc < 0 || pc >= 12 || ctx.tables.noteMask == nullptr)
        return;
    // The whole mask goes through the shared table (never half written), and
    // only then is the retune asked for, so the engine tunes to the new mask.
    auto mask = ctx.tables.noteMask->load();
    mask[(size_t) pc] = ! mask[(size_t) pc];
    ctx.tables.noteMask->store (mask);
    if (ctx.callbacks.requestRetune != nullptr)
        ctx.callbacks.requestRetune();
    repaint();
}

void HarmonicPS2Panel::pickMotionShape (int shape)
{
    if (shape <= 0)
    {
        writeReal (pVowelMotion, 0.0f);
        return;
    }
    writeReal (pMotionWidth, 40.0f);
    writeReal (pMotionHeight, 70.0f);
    writeReal (pMotionAngle, 0.0f);
    if (ctx.tables.vowelMotionRestart != nullptr)
        ctx.tables.vowelMotionRestart->store (true, std::memory_order_release);
    if (shown (pVowelDepth) < 5.0f)
        writeReal (pVowelDepth, 50.0f);
    writeReal (pVowelMotion, (float) juce::jmin (shape, 4));
}

void HarmonicPS2Panel::resetSliderParam (int row)
{
    if (row < 0 || row >= 8)
        return;
    ctx.params[kSliderRows[(size_t) row].param].resetToDefault();
    harmRowFlash[(size_t) row] = harmAnimPhase;
    harmDragTarget = row;
    repaint();
}

void HarmonicPS2Panel::harmRandomizeAll()
{
    for (int lane = 0; lane < kNumGestureLanes; ++lane)
    {
        const auto& ref = ctx.params[lane];   // the first 13 params are the lanes, in order
        if (ref.isBound())
        {
            const float u = (float) ((double) (juce::uint32) harmRandom.nextInt() * (1.0 / 4294967296.0));
            ref.setNorm (juce::jmin (u, 0.99999988f));
        }
        if (lane < 8)
            harmRowFlash[(size_t) lane] = harmAnimPhase;
    }
    harmButtonFlash[0] = harmAnimPhase;
}

void HarmonicPS2Panel::harmResetAll()
{
    for (int lane = 0; lane < kNumGestureLanes; ++lane)
    {
        if (ctx.params[lane].isBound())
            ctx.params[lane].resetToDefault();
        if (lane < 8)
            harmRowFlash[(size_t) lane] = harmAnimPhase;
    }
    harmGestureClearAll();
    harmButtonFlash[1] = harmAnimPhase;
}

void HarmonicPS2Panel::attachGestures (PageGestureLink link)
{
    gestureLink = std::move (link);
    linkPageRecorder (gestures, gestureLink);
}

int HarmonicPS2Panel::harmGestureSlot (int lane) const
{
    return lane >= 0 && lane < gestures.numLanes() ? gestures.binding (lane).slot : -1;
}

void HarmonicPS2Panel::harmGestureStartRecording()
{
    gestures.startRecording();
    harmRecording = gestures.recording;
}

void HarmonicPS2Panel::harmGestureStopRecording()
{
    gestures.stop();
    harmRecording = gestures.recording;
}

void HarmonicPS2Panel::harmGestureClearAll()
{
    gestures.clearAll();
    harmRecording = gestures.recording;
}

void HarmonicPS2Panel::harmGestureSerialize()
{
    if (gestureLink.writeText)
        gestureLink.writeText (gestures.writeText());
}

void HarmonicPS2Panel::harmGestureDeserialize()
{
    readPageGestures (gestures, gestureLink);
    harmRecording = gestures.recording;
    repaint();
}

float HarmonicPS2Panel::harmRecordProgress() const
{
    return gestures.recording ? gestures.recordProgress : 0.0f;
}

//==============================================================================
void HarmonicPS2Panel::harmToggleDetect()
{
    auto* d = pub().detect;
    if (harmDetectState == DetectState::Listening)
    {
        harmDetectState = DetectState::Idle;
        harmDetectElapsed = 0.0f;
        if (d != nullptr)
        {
            d->keyDetectRunning.store (false, std::memory_order_release);
            d->detectInputLevel.store (0.0f, std::memory_order_relaxed);
            d->detectNoClearKey.store (false, std::memory_order_relaxed);
        }
    }
    else
    {
        harmDetectState = DetectState::Listening;
        harmDetectElapsed = 0.0f;
        if (d != nullptr)
            d->start();   // the results reset first, the request raised last
    }
    repaint();
}

bool HarmonicPS2Panel::harmKeyPickerClick (juce::Rectangle<float> area, juce::Point<int> p)
{
    if (const int pc = pickerKeyAt (area, p); pc >= 0)
    {
        writeReal (pKey, (float) pc);
        const int u = (int) raw (pScale);
        rebuildMask (pc, u >= 0 && u <= 4 ? u : 0);
        return true;
    }
    if (const int row = pickerScaleRowAt (area, p); row >= 0)
    {
        writeReal (pScale, (float) row);
        rebuildMask (currentKey(), row);
        return true;
    }
    return false;
}

//==============================================================================
void HarmonicPS2Panel::visibilityChanged()
{
    if (isVisible())
    {
        if (! isTimerRunning())
            startTimer (33);
    }
    else
        stopTimer();
}

void HarmonicPS2Panel::parentHierarchyChanged()
{
    if (isShowing())
    {
        if (! isTimerRunning())
            startTimer (33);
    }
    else
        stopTimer();
}

void HarmonicPS2Panel::timerCallback()
{
    // The recorder runs whether or not the window has focus; a take ends
    // itself after 300 ticks.
    pageRecorderStep (gestures);
    harmRecording = gestures.recording;

    if (! isFocusedForTick())
    {
        harmSwallowClick = true;
        harmRefocusTicks = 0;
        return;
    }
    if (harmSwallowClick && harmRefocusTicks++ >= 8)
        harmSwallowClick = false;

    // Drawer slide.
    {
        const float target = harmDrawerOpen ? 1.0f : 0.0f;
        if (std::abs (harmDrawerSlide - target) > 0.001f)
        {
            harmDrawerSlide += (target - harmDrawerSlide) * 0.28f;
            if (std::abs (harmDrawerSlide - target) <= 0.001f)
                harmDrawerSlide = target;
        }
    }

    // First-run key card.
    {
        const bool confirmed = ctx.tables.keyConfirmed != nullptr && ctx.tables.keyConfirmed->load();
        const float target = (raw (pBypass) <= 0.5f && ! harmPromptDismissed && ! confirmed) ? 1.0f : 0.0f;
        if (std::abs (harmPromptAlpha - target) > 0.001f)
        {
            harmPromptAlpha += (target - harmPromptAlpha) * 0.2f;
            if (std::abs (harmPromptAlpha - target) <= 0.001f)
                harmPromptAlpha = target;
        }
    }

    // Key detection: the key is read first (acquire), and only when it is there
    // the scale and confidence the detector wrote before it.
    if (harmDetectState == DetectState::Listening)
    {
        harmDetectElapsed += 1.0f / 30.0f;
        auto* d = pub().detect;
        const int key = d != nullptr ? d->detectedKey.load (std::memory_order_acquire) : -1;
        if (key >= 0)
        {
            const int k = juce::jmin (key, 11);
            const int scale = d->detectedScale.load (std::memory_order_relaxed);
            writeReal (pKey, (float) k);
            if (scale >= 0)
                writeReal (pScale, (float) juce::jmin (scale, 4));
            const int u = (int) raw (pScale);
            rebuildMask (k, u >= 0 && u <= 4 ? u : 0);
            harmDetectState = DetectState::Heard;
            d->keyDetectRunning.store (false, std::memory_order_release);
        }
        else if ((d != nullptr && d->detectNoClearKey.load (std::memory_order_acquire)) || harmDetectElapsed > 20.0f)
        {
            harmDetectState = DetectState::NoClearKey;
            if (d != nullptr)
                d->keyDetectRunning.store (false, std::memory_order_release);
        }
    }

    stepVisualiser();

    // Vowel trail.
    {
        const auto v = currentVowelPoint();
        auto& tr = harmVowelTrail;
        if (! tr.filled)
        {
            tr.x.fill (v.x);
            tr.y.fill (v.y);
            tr.filled = true;
        }
        tr.x[(size_t) tr.write] = v.x;
        tr.y[(size_t) tr.write] = v.y;
        tr.write = (tr.write + 1) % 12;
    }

    repaintMoving();
}

void HarmonicPS2Panel::repaintMoving()
{
    // With the engine off the editor's cover lies over the page, opaque inside
    // its rounded edge once fully up: only the page's corners still show.
    if (engineOffFade >= 1.0f)
    {
        const int w = getWidth(), h = getHeight(), c = kCoverCornerShown;
        repaint (0, 0, c, c);
        repaint (w - c, 0, c, c);
        repaint (0, h - c, c, c);
        repaint (w - c, h - c, c, c);
        return;
    }
    repaint();
}

//==============================================================================
void HarmonicPS2Panel::seedScene()
{
    auto u = [this] { return juce::jmin (harmRandom.nextFloat(), 0.99999988f); };
    for (int j = 0; j < 11; ++j)
    {
        auto& c = harmCubes[(size_t) j];
        c = HarmResonatorCube {};
        if (j < 8)
        {
            c.size = 18.0f + 10.0f * u();
            c.orbitA = 115.0f + 15.0f * u();
            c.orbitB = 75.0f + 10.0f * u();
            c.tiltA = 6.28f * u();
            c.tiltB = 6.28f * u();
            const float s = 0.8f + 0.4f * u();
            c.spinA = 0.003f * s;
            c.spinB = 0.004f * s;
            c.orbitSpeed = 0.055f + 0.015f * u();
            c.depth = 10.0f * (float) j - 35.0f;
            c.orbitAngle = juce::MathConstants<float>::twoPi * (float) j / 8.0f;
            c.brightness = 0.9f;
            c.pitchClass = j;
        }
        else
        {
            c.size = 10.0f + 6.0f * u();
            c.orbitA = 155.0f + 20.0f * u();
            c.orbitB = 95.0f + 15.0f * u();
            c.tiltA = 6.28f * u();
            c.tiltB = 6.28f * u();
            c.spinA = 0.004f + 0.003f * u();
            c.spinB = 0.005f + 0.003f * u();
            c.orbitSpeed = 0.035f + 0.01f * u();
            static constexpr float depths[] = { -80.0f, -65.0f, -50.0f };
            static constexpr float angles[] = { 0.5f, 2.59333f, 4.68667f };
            c.depth = depths[j - 8];
            c.orbitAngle = angles[j - 8];
            c.brightness = 0.3f;
            c.pitchClass = -1;
            c.dark = true;
        }
    }
    for (int k = 0; k < 7; ++k)
    {
        auto& o = harmOrbs[(size_t) k];
        const float rho = 35.0f + 25.0f * (float) k - 75.0f * (float) (k / 3);
        const float alpha = 6.28f * (float) k / 7.0f + 0.3f;
        o.homeX = rho * std::cos (alpha);
        o.homeY = 0.65f * rho * std::sin (alpha);
        o.depth = 8.0f * (float) k - 20.0f;
        o.colour = rpal[(size_t) k];
        o.pitchClass = kHarmOrbPitchClasses[(size_t) k];
        o.size = 8.0f + 4.0f * u();
        o.phase = 6.28f * u();
        o.speed = 0.3f + 0.3f * u();
    }
}

void HarmonicPS2Panel::stepVisualiser()
{
    const float Hs = 14.0f * easedMovement + 2.5f;
    harmSceneAngle += Hs * 0.033f;
    for (auto& c : harmCubes)
    {
        c.orbitAngle += c.orbitSpeed * Hs * 0.033f;
        c.tiltA += (1.0f + juce::jmax (0.25f * easedDecay, c.level)) * c.spinA * (6.0f * easedMovement + 0.5f);
        c.tiltB += 0.15f * c.spinB;
    }

    // Then the levels ease toward the engine's and the orbs move on, at the
    // eased speed: the frame the next paint shows. A paint changes nothing, so
    // painting twice (or only part of the page) shows the same picture.
    easeVisualiser();
    if (getWidth() - 212 > 1 && getHeight() - 316 > 1)
    {
        const float eased = 14.0f * easedMovement + 2.5f;
        for (auto& o : harmOrbs)
            o.phase += o.speed * 1.6f * eased * 0.033f;
    }
}
}
