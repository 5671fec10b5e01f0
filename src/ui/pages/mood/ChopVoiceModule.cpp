/*
 * Draws a panel with zones for chopDepth, chopGrain, chopBlend and a pad for chopTexture and
 * chopSpray, and turns mouse input on them into parameter changes. mouseDown picks the zone and
 * binds its parameters, apply maps the pointer to values while the drag lasts, and endGestures
 * closes what was opened. Painting reads the values back from the context and places the pad and
 * blend markers with the inverse of the drag mappings, so both sets of numbers must stay in step.
 * checkTimer keeps the timer running only while the panel is showing, and tick decides whether the
 * next click is swallowed.
 */
#include "ui/pages/mood/ChopVoiceModule.h"

#include "dsp/mood/ChopPattern.h"
#include "ui/draw/HoloMath.h"
#include "ui/pages/mood/MoodDraw.h"

#include <cmath>

namespace lm
{
namespace
{
float voiceClamp01 (float v) { return juce::jlimit (0.0f, 1.0f, v); }
const juce::Colour kAmber { 0xffffbe5a }, kGold { 0xffffd894 }, kCream { 0xfffff1d8 };
const char* const kFxNames[] = { "DRAG", "RATCHET", "GHOST", "WAH" };
}

// The third argument is fixed at 100, so the weights follow texture and spray and take no account
// of chopBlend. The comparison is strict, so on a tie the effect already chosen stays dominant.
ChopVoiceFx chopVoiceFx (float texture, float spray) noexcept
{
    const auto fx = chopEffectWeights (texture, spray, 100.0f);
    ChopVoiceFx out;
    for (int i = 0; i < 4; ++i)
    {
        out.weights[(size_t) i] = fx.weights[(size_t) i];
        if (out.weights[(size_t) i] > out.weights[(size_t) out.dominant])
            out.dominant = i;
    }
    return out;
}

// The travel runs from y 44, which gives 100, down to y h - 8, which gives 0, and is clamped
// beyond both. In a panel 144 high the span is 92, so y 90 gives 100 * (1 - 46 / 92) = 50. jmax
// keeps the divisor at 1 or more in a panel too low for the zone.
float chopVoiceSweepAt (int y, int h) noexcept { return 100.0f * voiceClamp01 (1.0f - (float) (y - 44) / (float) juce::jmax (h - 52, 1)); }
float chopVoiceGrainAt (int x) noexcept { return 100.0f * voiceClamp01 ((float) (x - 8) / 88.0f); }
// Texture covers 15 to 80 between x 120 and x w - 8. In a panel 328 wide, x 220 is halfway along
// the 200 units and gives 15 + 32.5 = 47.5; paint undoes this with (texture - 15) / 65.
float chopVoiceTextureAt (int x, int w) noexcept { return 15.0f + 65.0f * voiceClamp01 ((float) (x - 120) / (float) juce::jmax (w - 128, 1)); }
float chopVoiceSprayAt (int y, int h) noexcept { return 100.0f * voiceClamp01 (1.0f - (float) (y - 14) / (float) juce::jmax (h - 38, 1)); }
float chopVoiceBlendAt (int x, int w) noexcept { return 100.0f * voiceClamp01 ((float) (x - 120) / (float) juce::jmax (w - 128, 1)); }

ChopVoiceModule::ChopVoiceModule() = default;

ChopVoiceModule::~ChopVoiceModule()
{
    // Gestures are closed here too, so a module destroyed in the middle of a drag leaves none of
    // its parameters with an open one.
    stopTimer();
    endGestures();
}

bool ChopVoiceModule::moodWindowUnfocusedHere() const
{
    return moodWindowUnfocused (*this);
}

void ChopVoiceModule::checkTimer()
{
    if (isShowing())
    {
        if (! isTimerRunning())
            startTimer (33);
    }
    else
    {
        stopTimer();
        endGestures();   // a hidden module lets go of its parameters
    }
}

// While unfocused, nothing is repainted and each tick sets the skip flag again. Once focus
// returns, the flag survives eight focused ticks and clears on the ninth, about 0.3 s if they come
// 33 ms apart. A click within that time may be the one that brought the window forward, and
// mouseDown drops it.
void ChopVoiceModule::tick (bool focused)
{
    if (! focused)
    {
        skipClickPending = true;
        skipTicks = 0;
        return;
    }
    if (skipClickPending && skipTicks++ >= 8)
        skipClickPending = false;
    repaint();
}

// endDrag has to come before the reset, which drops the binding it works on. Setting dragMode to 0
// makes further mouseDrag calls do nothing until the next press.
void ChopVoiceModule::endGestures()
{
    for (auto& ref : held)
    {
        if (ref.isBound())
            ref.endDrag();
        ref = {};
    }
    dragMode = 0;
}

void ChopVoiceModule::mouseDown (const juce::MouseEvent& e)
{
    endGestures();
    if (skipClickPending)
    {
        // The swallowed click uses up the flag and leaves dragMode at 0, so the drag that follows
        // it is ignored as well.
        skipClickPending = false;
        return;
    }
    const auto zone = moodtext::voiceZoneAt (e.x, e.y, getHeight());
    switch (zone)
    {
        case moodtext::zoneSweep: dragMode = 1; held[0] = moodctx::param (ctx, "chopDepth"); break;
        case moodtext::zoneGrain: dragMode = 2; held[0] = moodctx::param (ctx, "chopGrain"); break;
        case moodtext::zonePad:
            dragMode = 3;
            held[0] = moodctx::param (ctx, "chopTexture");
            held[1] = moodctx::param (ctx, "chopSpray");
            break;
        case moodtext::zoneBlend: dragMode = 4; held[0] = moodctx::param (ctx, "chopBlend"); break;
    }
    // The gestures have to be open before apply sets the first value, so that the press and the
    // drag that follows belong to the same change.
    for (auto& ref : held)
        if (ref.isBound())
            ref.beginDrag();
    apply (e.getPosition());
}

// The zone is fixed at the press, so a pointer that wanders into another zone keeps driving the
// first parameter, clamped at the ends of its mapping.
void ChopVoiceModule::apply (juce::Point<int> p)
{
    const int w = getWidth(), h = getHeight();
    switch (dragMode)
    {
        case 1: held[0].setValue (chopVoiceSweepAt (p.y, h)); break;
        case 2: held[0].setValue (chopVoiceGrainAt (p.x)); break;
        case 3:
            held[0].setValue (chopVoiceTextureAt (p.x, w));
            held[1].setValue (chopVoiceSprayAt (p.y, h));
            break;
        case 4: held[0].setValue (chopVoiceBlendAt (p.x, w)); break;
        default: break;
    }
}

void ChopVoiceModule::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode != 0)
        apply (e.getPosition());
}

void ChopVoiceModule::mouseUp (const juce::MouseEvent&)
{
    endGestures();
}

void ChopVoiceModule::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;
    // Only the direction of the wheel counts, not its speed: each event moves the value by 4, or
    // by 3 for texture, and isReversed turns the sign round.
    const float d = ((wheel.deltaY > 0.0f) != wheel.isReversed) ? 1.0f : -1.0f;
    juce::String id;
    float step = 4.0f * d;
    switch (moodtext::voiceZoneAt (e.x, e.y, getHeight()))
    {
        case moodtext::zoneGrain: id = "chopGrain"; break;
        case moodtext::zoneSweep: id = "chopDepth"; break;
        case moodtext::zoneBlend: id = "chopBlend"; break;
        case moodtext::zonePad:
            if (e.mods.isShiftDown())
            {
                id = "chopTexture";
                step = 3.0f * d;
            }
            else
                id = "chopSpray";
            break;
    }
    auto ref = moodctx::param (ctx, id);
    if (auto* p = ref.getParameter())
    {
        const auto& range = p->getNormalisableRange();
        ref.setValue (juce::jlimit (range.start, range.end, ref.value() + step));
    }
}

juce::String ChopVoiceModule::getTooltip()
{
    const auto m = getMouseXYRelative();
    return moodtext::voiceZoneTip (moodtext::voiceZoneAt (m.x, m.y, getHeight()));
}

void ChopVoiceModule::paint (juce::Graphics& g)
{
    using holo::hash;
    const float w = (float) getWidth(), h = (float) getHeight();
    const double t = moodMillis (*this);

    g.setColour (moodAlphaByte (juce::Colours::black, 0x6b));
    g.fillRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 8.0f);
    g.setColour (juce::Colour (0x59ffbe5a));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 8.0f, 1.0f);
    {
        juce::ColourGradient divider (juce::Colours::transparentBlack, 109.0f, 4.0f, juce::Colours::transparentBlack, 109.0f, h - 4.0f, false);
        divider.addColour (0.5, juce::Colour (0x66ffbe5a));
        g.setGradientFill (divider);
        g.fillRect (108.5f, 4.0f, 1.0f, h - 8.0f);
    }

    const float pulse = (float) std::sin (t * 0.0022) * 0.5f + 0.5f;
    const float flicker = hash ((float) std::floor (t * 0.013)) * 0.18f + 0.82f;

    auto highlight = [&] (bool on, juce::Rectangle<float> outer, juce::Rectangle<float> inner)
    {
        if (! on)
            return;
        g.setColour (moodAlpha (juce::Colours::white, 0.12f + 0.12f * pulse));
        g.drawRoundedRectangle (outer, 5.0f, 1.6f);
        g.setColour (moodAlpha (juce::Colours::white, 0.5f + 0.32f * pulse));
        g.drawRoundedRectangle (inner, 4.0f, 1.0f);
    };
    highlight (moodctx::recorded (ctx, "chopDepth"), { 2.5f, 32.5f, 99.0f, juce::jmax (h - 35.0f, 0.0f) }, { 4.0f, 34.0f, 96.0f, h - 38.0f });
    highlight (moodctx::recorded (ctx, "chopGrain"), { 2.5f, 1.5f, 99.0f, 28.0f }, { 4.0f, 3.0f, 96.0f, 25.0f });
    highlight (moodctx::recorded (ctx, "chopTexture") || moodctx::recorded (ctx, "chopSpray"),
               { 114.5f, 1.5f, juce::jmax (w - 117.0f, 0.0f), juce::jmax (h - 21.0f, 0.0f) }, { 116.0f, 3.0f, w - 120.0f, h - 24.0f });
    highlight (moodctx::recorded (ctx, "chopBlend"), { 114.5f, h - 20.5f, juce::jmax (w - 117.0f, 0.0f), 18.0f }, { 116.0f, h - 19.0f, w - 120.0f, 15.0f });

    // SWEEP
    const float depthValue = moodctx::shown (ctx, "chopDepth");
    auto captionFont = moodFont (8.8f, 0.12f);
    g.setFont (captionFont);
    g.setColour (juce::Colour (0xd1ffbe5a));
    g.drawText ("SWEEP", juce::Rectangle<int> (8, 31, 60, 12), juce::Justification::topLeft, false);
    // The dot goes 6 units after the caption, which starts at x 8, so the width must be measured
    // with the font the caption was drawn in.
    if (moodctx::automated (ctx, "chopDepth"))
        lmAutoDot (this, g, captionFont.getStringWidthFloat ("SWEEP") + 14.0f, 37.0f, 2.4f);
    g.setColour (kCream);
    g.drawText (juce::String ((int) (depthValue + 0.5f)) + "%", juce::Rectangle<int> (56, 31, 40, 12), juce::Justification::topRight, false);
    g.setColour (juce::Colour (0x2effbe5a));
    g.drawLine (8.0f, 44.0f, 96.0f, 44.0f, 1.0f);
    {
        const float depth = depthValue / 100.0f, span = h - 52.0f, s = (float) std::floor (t * 0.01);
        auto jitter = [] (float k) { return (holo::hash (k) - 0.5f) * 1.4f; };
        juce::Path contour;
        contour.startNewSubPath (8.0f, 44.0f + depth * span + jitter (s));
        for (int x = 10; x <= 96; x += 2)
        {
            const float p = (float) (x - 8) / 88.0f, f = std::fmod (2.0f * p, 1.0f);
            // The factor abs(2f - 1) runs 1, 0, 1 twice across the 88 units, so apart from the
            // jitter the line touches the top at p 0.25 and 0.75 and hangs depth * span below it
            // at p 0, 0.5 and 1. With depth 50 and a height of 144 that drop is 46.
            contour.lineTo ((float) x, 44.0f + std::abs (2.0f * f - 1.0f) * depth * span + jitter (p * 31.7f + s));
        }
        g.setColour (moodAlpha (kAmber, flicker * 0.28f));
        g.strokePath (contour, juce::PathStrokeType (4.0f));
        g.setColour (moodAlpha (kCream, flicker * 0.95f));
        g.strokePath (contour, juce::PathStrokeType (1.5f));
    }

    // GRAIN
    const float grain = moodctx::shown (ctx, "chopGrain");
    captionFont = moodFont (8.4f, 0.10f);
    g.setFont (captionFont);
    g.setColour (juce::Colour (0xd1ffbe5a));
    g.drawText ("GRAIN", juce::Rectangle<int> (8, 1, 48, 12), juce::Justification::topLeft, false);
    if (moodctx::automated (ctx, "chopGrain"))
        lmAutoDot (this, g, captionFont.getStringWidthFloat ("GRAIN") + 14.0f, 7.0f, 2.4f);
    g.setColour (juce::Colour (0xf2fff1d8));
    g.drawText (juce::String ((int) grain), juce::Rectangle<int> (62, 1, 34, 12), juce::Justification::topRight, false);
    g.setColour (juce::Colour (0x1fffbe5a));
    g.fillRoundedRectangle (8.0f, 14.0f, 88.0f, 10.0f, 5.0f);
    // Rounds to the nearest of seven segments: a grain of 7 gives 0.49 and lights none, 8 gives
    // 0.56 and lights one, and 50 gives 3.5, which goes to the even 4 in the default rounding
    // mode.
    const int lit = (int) std::nearbyint (grain / 100.0f * 7.0f);
    for (int i = 0; i < 7; ++i)
    {
        g.setColour (i < lit ? moodAlpha (kGold, (hash ((float) std::floor (t * 0.008) + (float) i) * 0.35f + 0.55f) * flicker)
                             : juce::Colour (0x1affbe5a));
        g.fillRect (9.0f + (float) i * 88.0f / 7.0f, 15.5f, 88.0f / 7.0f - 2.0f, 7.0f);
    }

    // FX PAD
    const float texture = moodctx::shown (ctx, "chopTexture"), spray = moodctx::shown (ctx, "chopSpray");
    const float tx = voiceClamp01 ((texture - 15.0f) / 65.0f), sy = voiceClamp01 (spray / 100.0f);
    const auto fx = chopVoiceFx (texture, spray);
    g.setColour (juce::Colour (0x38ffbe5a));
    g.drawRoundedRectangle (117.0f, 12.0f, w - 122.0f, h - 32.0f, 4.0f, 1.0f);
    captionFont = moodFont (8.8f, 0.12f);
    g.setFont (captionFont);
    g.setColour (juce::Colour (0xd1ffbe5a));
    g.drawText ("FX COLLAGE", juce::Rectangle<int> (120, 2, 100, 12), juce::Justification::topLeft, false);
    if (moodctx::automated (ctx, "chopTexture") || moodctx::automated (ctx, "chopSpray"))
        lmAutoDot (this, g, captionFont.getStringWidthFloat ("FX COLLAGE") + 126.0f, 8.0f, 2.4f);
    g.setColour (kCream);
    g.drawText (juce::String (kFxNames[fx.dominant]) + " " + juce::String ((int) (fx.weights[(size_t) fx.dominant] * 100.0f + 0.5f)) + "%",
                juce::Rectangle<int> ((int) (w - 100.0f), 2, 92, 12), juce::Justification::topRight, false);

    g.setFont (moodFont (7.0f, 0.12f));
    auto corner = [&] (int index, int x, int y, juce::Justification j)
    {
        g.setColour (moodAlpha (kGold, fx.weights[(size_t) index] * 0.5f + 0.38f));
        g.drawText (kFxNames[index], juce::Rectangle<int> (x, y, 50, 10), j, false);
    };
    corner (2, 122, 15, juce::Justification::topLeft);
    corner (3, (int) (w - 60.0f), 15, juce::Justification::topRight);
    corner (0, 122, (int) (h - 29.0f), juce::Justification::topLeft);
    corner (1, (int) (w - 60.0f), (int) (h - 29.0f), juce::Justification::topRight);

    // The inverse of chopVoiceTextureAt and chopVoiceSprayAt, so the cross sits where the pointer
    // set it. Texture 47.5 and spray 100 in a panel 328 wide give x 220 and y 14.
    const juce::Point<float> puck (120.0f + tx * (w - 128.0f), 14.0f + (1.0f - sy) * (h - 38.0f));
    const int count = 9 + (int) (8.0f * sy);
    for (int i = 0; i < count; ++i)
    {
        const float fi = (float) i;
        const float u = hash (fi * 7.3f + (float) std::floor (t * 0.007)), v = hash (fi * 13.7f + (float) std::floor (t * 0.008));
        // More spray means more dots and a wider cloud: in a panel 328 wide the reach to either
        // side grows from 10 at spray 0 to 100 at spray 100, and the count from 9 to 17. Dots that
        // fall outside the pad are skipped rather than clamped, so they do not pile up at its
        // edge.
        const float x = puck.x + (v - 0.5f) * 2.0f * (10.0f + 0.45f * sy * (w - 128.0f));
        const float y = puck.y + (u - 0.5f) * (h - 42.0f) * (spray / 160.0f + 0.35f);
        if (x < 120.0f || x > w - 10.0f || y < 13.0f || y > h - 21.0f)
            continue;
        const float side = tx * 3.2f + 1.2f;
        g.setColour (moodAlpha (i % 2 == 0 ? kAmber : kGold, (hash (fi + (float) std::floor (t * 0.01)) * 0.6f + 0.25f) * flicker));
        g.fillRect (x, y, side, side);
    }
    g.setColour (moodAlpha (kGold, flicker * 0.8f));
    g.drawLine (puck.x - 6.0f, puck.y, puck.x + 6.0f, puck.y, 1.0f);
    g.drawLine (puck.x, puck.y - 6.0f, puck.x, puck.y + 6.0f, 1.0f);

    // FX BLEND
    const juce::Rectangle<float> bar (120.0f, h - 14.0f, w - 128.0f, 9.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x14ffbe5a), 120.0f, h - 14.0f, juce::Colour (0x73ffd894), w - 8.0f, h - 14.0f, false));
    g.fillRect (bar);
    g.setColour (juce::Colour (0x4cffbe5a));
    g.drawRect (bar, 1.0f);
    g.setColour (moodAlpha (kCream, flicker * 0.95f));
    // The marker is 3 wide, so 1.5 is taken off to centre it on the x that chopVoiceBlendAt maps
    // to the same value.
    g.fillRect (120.0f + moodctx::shown (ctx, "chopBlend") / 100.0f * (w - 128.0f) - 1.5f, h - 16.0f, 3.0f, 13.0f);
    g.setFont (moodFont (7.0f, 0.15f));
    g.setColour (juce::Colour (0xb2ffbe5a));
    g.drawText ("DRY", juce::Rectangle<int> (122, (int) (h - 14.0f) - 1, 32, 11), juce::Justification::topLeft, false);
    g.drawText ("FX", juce::Rectangle<int> ((int) (w - 34.0f), (int) (h - 14.0f) - 1, 24, 11), juce::Justification::topRight, false);
    if (moodctx::automated (ctx, "chopBlend"))
        lmAutoDot (this, g, (w + 112.0f) / 2.0f, h - 21.0f, 2.4f);
}
}
