/*
 * Turns pointer events on the page into parameter writes, popup changes and hover state. Each
 * handler tests the point against the page's rectangles from the topmost layer down, and the first
 * match takes the event. A press that starts a drag stores its target and start values in members
 * and opens host gestures through the activeDrags slots. mouseDrag then works from those stored
 * values, and mouseUp or a double click closes the gestures. Hover and press run separate tests
 * over the same regions, so a region that moves has to move in both.
 */
#include "ui/pages/harmonic/HarmonicPS2Panel.h"

#include <cmath>

// The page's pointer handling: hover help, the order in which a press finds
// its region, drags (each one host gesture from press to release), double
// clicks and wheel steps.

namespace lm
{
using namespace harm;

namespace
{
// Leaves out all four edges, where Rectangle::contains accepts the left and top ones. A box at x
// 10, 20 wide, takes 11 to 29 here and 10 to 29 with contains.
bool strictlyInsideBox (juce::Rectangle<int> r, juce::Point<int> p)
{
    return p.x > r.getX() && p.x < r.getRight() && p.y > r.getY() && p.y < r.getBottom();
}
}

void HarmonicPS2Panel::sendTip (const juce::String& title, const juce::String& body)
{
    if (onHoverTip != nullptr)
        onHoverTip (title, body);
}

// Takes the first free slot (a negative one) and begins the gesture only if there is one, so each
// begun gesture has a slot for endDrags to find. A pad press needs two slots, one per axis.
void HarmonicPS2Panel::beginDragOn (int param)
{
    for (auto& slot : activeDrags)
        if (slot < 0)
        {
            slot = param;
            ctx.params[param].beginDrag();
            return;
        }
}

// Ends each held gesture and frees its slot. A second call finds nothing to end, which lets a
// double click end the drag early and the mouseUp after it call this again.
void HarmonicPS2Panel::endDrags()
{
    for (auto& slot : activeDrags)
        if (slot >= 0)
        {
            ctx.params[slot].endDrag();
            slot = -1;
        }
}

// Stores the value and height at the press, so a knob drag is measured from its start and not
// summed from event to event. The caller must pass the same start record that mouseDrag reads for
// that target: harmMixDragStart for the vowel mix, harmMotionKnobDragStart for the other three.
void HarmonicPS2Panel::startKnobDrag (int target, int param, DragStart& start, float missing, int y)
{
    start.value = ctx.params[param].isBound() ? ctx.params[param].norm() : missing;
    start.y = y;
    harmDragTarget = target;
    harmDragging = true;
    beginDragOn (param);
    repaint();
}

//==============================================================================
void HarmonicPS2Panel::hoverTip (juce::Point<int> p)
{
    // An open popup answers before anything under it. The save dialog, the drawer and the texture
    // menu each give one tip for the whole page, wherever the pointer is.
    const int W = getWidth(), H = getHeight();
    const int x = p.x, y = p.y;
    if (harmSaveDialogOpen)
        return sendTip ("SAVE PRESET", "Type a name and click SAVE to store these settings as a user preset, or CANCEL to back out.");
    if (harmDrawerOpen)
        return sendTip ("PRESET LIST", "Harmonic presets. Click one to load it; click anywhere outside the list to close it.");
    if (harmKeyPickerOpen)
    {
        if (harmDetectButtonRect.contains (p))
            return sendTip ("DETECT KEY", "Listens to the audio coming into the plugin and works out what key it is in. Click, then play a few bars.");
        return sendTip ("KEY / SCALE", "Pick the root note on the keyboard and the scale below it. The resonators retune to those notes.");
    }
    if (harmTextureMenuOpen)
        return sendTip ("TEXTURE", "Background sample layered under the resonators. Pick one, or OFF for resonators alone.");
    if (harmPresetBarRects[0].contains (p))
        return sendTip ("PREVIOUS PRESET", "Loads the previous harmonic preset in the list.");
    if (harmPresetBarRects[1].contains (p))
        return sendTip ("NEXT PRESET", "Loads the next harmonic preset in the list.");
    if (harmPresetBarRects[3].contains (p))
        return sendTip ("BROWSE PRESETS", "Opens the full preset library, grouped by category.");
    if (harmPresetBarRects[2].contains (p))
        return sendTip ("PRESET", "The loaded harmonic preset, its category, and where it sits in the library. Click to browse them all; the arrows step through one at a time.");
    // Tested before the texture box, as in mouseDown, so the volume knob wins wherever the two
    // overlap.
    if (harmTextureVolumeRect.contains (p))
        return sendTip ("TEXTURE VOLUME", "Level of the background texture sample under the resonators. Drag up and down to set it.");
    if (harmTextureBoxRect.contains (p))
        return sendTip ("TEXTURE", "Background sample layered under the resonators. Click to open the list, scroll to step through them, or OFF for resonators alone.");
    switch (menuBtnHitTest (x, y))
    {
        case 0: return sendTip ("RANDOMIZE", "Randomise the harmonic engine only. No other engine is touched.");
        case 1: return sendTip ("RESET", "Return the harmonic engine to its defaults. No other engine is touched.");
        case 2: return sendTip ("GESTURE", "Records up to 10 seconds of your control moves and loops them back. Click to arm, click again to play. Right-click clears it.");
        default: break;
    }
    // Row 0 is a real row, so a hit is any result from 0 up, not a non-zero one.
    if (const int row = sliderPressRow (H, (float) x, (float) y); row >= 0)
        return sendTip (kSliderRows[(size_t) row].title, kSliderRows[(size_t) row].help);
    if (harmKeyBoxRect.contains (p))
        return sendTip ("KEY", "The key HARMONIC is tuned to - it only rings notes that belong to it, so this has to match your track. Click to open the keyboard and scale picker.");
    if (harmKnobRects[2].contains (p) || harmKnobCaptionRects[2].contains (p))
        return sendTip ("VOWEL MIX", "How much vowel colouring is applied to the resonated signal. Drag the knob up and down.");
    if (harmKnobRects[0].contains (p) || harmKnobCaptionRects[0].contains (p))
        return sendTip ("MOTION RATE", "Speed of the vowel point's automatic motion. Drag the knob up and down.");
    if (harmKnobRects[1].contains (p) || harmKnobCaptionRects[1].contains (p))
        return sendTip ("MOTION SPIN", "Rotates the vowel motion path. At zero the shape stays upright.");
    if (harmMotionSelectorRect.contains (p))
        return sendTip ("MOTION", "The path the vowel point travels on its own. Hover a shape to preview it in the pad below, click to use it.");
    // The lower regions are measured from the page's bottom edge. At a height of 600 this one
    // covers y 54 to 337, the vowel pad 346 to 465 and the scale keys 501 to 585.
    if (x > 195 && x < W - 16 && y > 53 && y < H - 262)
        return sendTip ("VISUALIZER", "Live picture of the resonator field: each ring is a voice, moving with what the engine is doing. Display only.");
    const juce::String engineBody ("Tuned resonators that pitch your signal into a key and scale. Hover any control for info.");
    // The left margin is settled here because the pad and scale key tests below have no left bound
    // of their own.
    if (x < 14)
        return sendTip ("HARMONIC ENGINE", engineBody);
    if (y >= H - 254 && y < H - 134 && x < W - 14)
        return sendTip ("VOWEL PAD", currentMotion() == 0
                                         ? "Drag to set the vowel colour: left to right morphs the vowel, up and down sets how strong it is."
                                         : "Drag to move the vowel colour. With a MOTION running, the handles on the path set its width, height and rotation.");
    if (y >= H - 99 && y < H - 14 && x < W - 14)
        return sendTip ("SCALE NOTES", "Click a key to switch that note in or out of the scale. Greyed keys are not resonated.");
    sendTip ("HARMONIC ENGINE", engineBody);
}

// Works out what lies under the pointer and repaints only when a highlight differs from the stored
// one, as move events arrive far more often than highlights change.
void HarmonicPS2Panel::mouseMove (const juce::MouseEvent& e)
{
    if (! isFocusedForTick())
        return;
    const auto p = e.getPosition();
    // The old row is kept and the new one starts at none, so leaving the scale list also counts as
    // a change in the comparisons below.
    const int oldRow = harmHoverScaleRow;
    harmHoverScaleRow = -1;

    int motion = -1;
    for (int i = 0; i < 5; ++i)
        if (harmMotionSegmentRects[(size_t) i].contains (p))
        {
            motion = i;
            break;
        }
    if (motion != harmHoverMotion)
    {
        harmHoverMotion = motion;
        repaint();
    }

    // Past half opacity the key prompt owns the pointer, and nothing under it gets a tip or a new
    // knob or button highlight. mouseDown and mouseWheelMove use the same threshold.
    if (harmPromptAlpha > 0.5f)
    {
        // 0 is the detect button, 1 the use button and -1 neither.
        const int hover = harmPromptDetectRect.contains (p) ? 0 : harmPromptUseRect.contains (p) ? 1 : -1;
        harmHoverScaleRow = pickerScaleRowAt (harmPromptPickerRect.toFloat(), p);
        if (hover != harmPromptHover || harmHoverScaleRow != oldRow)
        {
            harmPromptHover = hover;
            repaint();
        }
        sendTip ("KEY SETUP", "Pick the key your track is in - HARMONIC tunes its resonators to it. DETECT can work it out from your audio.");
        return;
    }

    hoverTip (p);

    int knob = -1;
    // The volume knob is the fourth entry. mouseDoubleClick lists the knobs in the same order.
    const juce::Rectangle<int> knobs[] = { harmKnobRects[0], harmKnobRects[1], harmKnobRects[2], harmTextureVolumeRect };
    for (int k = 0; k < 4; ++k)
        if (knobs[k].contains (p))
        {
            knob = k;
            break;
        }
    if (knob != harmHoverKnob)
    {
        harmHoverKnob = knob;
        repaint();
    }
    if (harmTextureMenuOpen)
    {
        int cell = -1;
        for (int k = 0; k < 8; ++k)
            if (harmTextureCellRects[(size_t) k].contains (p))
            {
                cell = k;
                break;
            }
        if (cell != harmTextureMenuHover)
        {
            harmTextureMenuHover = cell;
            repaint();
        }
    }

    // Under one of these popups the button index stays at -1, so a menu button covered by it does
    // not light up.
    const bool overPopup = (harmTextureMenuOpen && harmTextureMenuRect.contains (p))
                           || (harmDrawerOpen && presetDrawerArea().contains (p)) || harmSaveDialogOpen;
    int button = -1;
    if (! overPopup)
    {
        button = menuBtnHitTest (p.x, p.y);
        if (harmKeyPickerOpen)
        {
            // The picker's right edge is fixed at x 507, so it spans 209 to 507 and starts 6 below
            // the key box. mouseDown passes the same rectangle to harmKeyPickerClick; the two must
            // agree, or the lit row is not the one a click picks.
            const float R = 507.0f, B = (float) harmKeyBoxRect.getBottom();
            harmHoverScaleRow = pickerScaleRowAt ({ R - 298.0f, B + 6.0f, 298.0f, 330.0f }, p);
            const bool detect = harmDetectButtonRect.contains (p);
            if (detect != harmDetectHover)
            {
                harmDetectHover = detect;
                repaint();
            }
        }
    }
    // One test covers both the buttons and the scale rows, so a row that was lit before is cleared
    // by a repaint even if the button did not change.
    if (button != harmHoverButton || harmHoverScaleRow != oldRow)
    {
        harmHoverButton = button;
        repaint();
    }
}

void HarmonicPS2Panel::mouseExit (const juce::MouseEvent&)
{
    if (harmHoverMotion != -1 || harmHoverKnob != -1)
    {
        harmHoverMotion = -1;
        harmHoverKnob = -1;
        repaint();
    }
}

//==============================================================================
bool HarmonicPS2Panel::presetHeaderClick (juce::Point<int> p)
{
    // Returns true when the header took the press. mouseDown calls this before its drawer branch,
    // so the arrows still step and the name still closes the list while the drawer is open.
    const int total = harmPresetTotalCount();
    if (harmPresetBarRects[0].contains (p) || harmPresetBarRects[1].contains (p))
    {
        const bool next = harmPresetBarRects[1].contains (p);
        // A handler set for the arrow replaces the stepping below entirely, and harmPresetIndex is
        // then left alone here.
        if (next ? onPresetNext != nullptr : onPresetPrev != nullptr)
            (next ? onPresetNext : onPresetPrev)();
        else if (total >= 1)
        {
            // Wraps at both ends. With 12 presets, next from 11 gives 12 % 12 = 0, and previous
            // from 0 gives (12 + 0 - 1) % 12 = 11. Adding the total first keeps the left side from
            // going negative, and the check above rules out a modulo by zero.
            harmPresetIndex = next ? (harmPresetIndex + 1) % total : (total + harmPresetIndex - 1) % total;
            if (ctx.callbacks.applyPresetAt != nullptr)
                ctx.callbacks.applyPresetAt (harmPresetIndex);
        }
        repaint();
        return true;
    }
    if (harmPresetBarRects[2].contains (p) || harmPresetBarRects[3].contains (p))
    {
        harmDrawerOpen = ! harmDrawerOpen;
        // Only opening closes the other two popups and refreshes the user presets; the toggle
        // callback below runs on closing as well.
        if (harmDrawerOpen)
        {
            harmTextureMenuOpen = false;
            harmKeyPickerOpen = false;
            refreshHarmUserPresets();
        }
        if (onPresetDrawerToggle != nullptr)
            onPresetDrawerToggle();
        repaint();
        return true;
    }
    return false;
}

// Returns true when the press belongs to the open menu, either as a pick or on its background. On
// false mouseDown closes the menu, so a pick leaves it open for trying another texture.
bool HarmonicPS2Panel::harmTextureMenuClick (juce::Point<int> p)
{
    if (! harmTextureMenuOpen)
        return false;
    // -1 means no pick, 0 is OFF, and cells 0 to 7 stand for the texture values 1 to 8.
    int value = -1;
    if (harmTextureOffRect.contains (p))
        value = 0;
    else
        for (int k = 0; k < 8; ++k)
            if (harmTextureCellRects[(size_t) k].contains (p))
            {
                value = k + 1;
                break;
            }
    if (value >= 0)
    {
        writeReal (pTexture, (float) value);
        repaint();
        return true;
    }
    return harmTextureMenuRect.contains (p);
}

// Walks down the regions in priority order and returns at the first that takes the press. Popups
// come first and consume presses outside themselves too, so a click that closes one does not also
// move the control beneath it.
void HarmonicPS2Panel::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const int W = getWidth(), H = getHeight();
    juce::ignoreUnused (W);

    // The flag discards exactly one press and clears itself.
    if (harmSwallowClick)
    {
        harmSwallowClick = false;
        return;
    }

    // While the prompt shows, every press ends here, including those that hit none of its parts.
    if (harmPromptAlpha > 0.5f)
    {
        if (harmPromptDetectRect.contains (p))
            harmToggleDetect();
        else if (harmPromptUseRect.contains (p))
        {
            if (ctx.tables.keyConfirmed != nullptr)
                ctx.tables.keyConfirmed->store (true);
            harmPromptDismissed = true;
            // Lowers the detector's running flag even if the page is not in its listening state;
            // the page's own detect state is reset only when it was listening.
            if (auto* d = pub().detect)
                d->keyDetectRunning.store (false, std::memory_order_release);
            if (harmDetectState == DetectState::Listening)
            {
                harmDetectState = DetectState::Idle;
                harmDetectElapsed = 0.0f;
                // The input level and the no-clear-key flag belong to the run being abandoned, so
                // they are cleared with it.
                if (auto* d = pub().detect)
                {
                    d->detectInputLevel.store (0.0f);
                    d->detectNoClearKey.store (false);
                }
            }
            repaint();
        }
        else if (harmKeyPickerClick (harmPromptPickerRect.toFloat(), p))
            repaint();
        return;
    }

    if (harmSaveDialogOpen)
        return;   // the drawer's dialog takes its own clicks

    if (presetHeaderClick (p))
        return;

    // A press inside the drawer changes nothing here but is still consumed, so it cannot reach the
    // controls it covers.
    if (harmDrawerOpen)
    {
        if (! presetDrawerArea().contains (p))
        {
            harmDrawerOpen = false;
            repaint();
        }
        return;
    }

    if (harmKeyPickerOpen)
    {
        // Same rectangle as in mouseMove. The area that keeps the picker open is taller, 372
        // against 330, so a press in the strip just below the list neither picks nor closes.
        const float R = 507.0f, B = (float) harmKeyBoxRect.getBottom();
        if (harmDetectButtonRect.contains (p))
            harmToggleDetect();
        else if (harmKeyPickerClick ({ R - 298.0f, B + 6.0f, 298.0f, 330.0f }, p))
            repaint();
        else if (! (p.x >= (int) (R - 298.0f) && p.x < (int) R && p.y >= (int) (B + 6.0f) && p.y < (int) (B + 378.0f)))
        {
            // The press that closes the picker may open the texture menu at once. Any other
            // control needs a second press.
            harmKeyPickerOpen = false;
            if (harmTextureBoxRect.contains (p))
                harmTextureMenuOpen = true;
            repaint();
        }
        return;
    }

    if (harmTextureMenuOpen)
    {
        // The box is tested first, so pressing it again closes the menu without looking for a
        // pick.
        if (harmTextureBoxRect.contains (p) || ! harmTextureMenuClick (p))
        {
            harmTextureMenuOpen = false;
            repaint();
        }
        return;
    }

    if (harmTextureVolumeRect.contains (p))
        return startKnobDrag (dragTexVolume, pTexVolume, harmMotionKnobDragStart, 0.0f, p.y);

    if (harmTextureBoxRect.contains (p))
    {
        harmTextureMenuOpen = true;
        harmDrawerOpen = false;
        harmKeyPickerOpen = false;
        repaint();
        return;
    }

    // Buttons 0 and 1 act on any mouse button. Only button 2 tells them apart: a right press
    // clears the gesture, another press starts or stops recording.
    if (const int b = menuBtnHitTest (p.x, p.y); b >= 0)
    {
        if (b == 0)
            harmRandomizeAll();
        else if (b == 1)
            harmResetAll();
        else if (e.mods.isRightButtonDown())
        {
            harmGestureClearAll();
            harmButtonFlash[2] = harmAnimPhase;
        }
        else
        {
            harmButtonFlash[2] = harmAnimPhase;
            if (harmRecording)
                harmGestureStopRecording();
            else
                harmGestureStartRecording();
        }
        repaint();
        return;
    }

    // Has to come before the row press below, which does not look at the mouse button and would
    // start a drag. A right press that misses the rows falls through to the tests below.
    if (e.mods.isRightButtonDown())
        if (const int row = sliderHitTest (p.x, p.y); row >= 0)
            return resetSliderParam (row);

    if (const int row = sliderPressRow (H, e.position.x, e.position.y); row >= 0)
    {
        const auto& ref = ctx.params[kSliderRows[(size_t) row].param];
        harmDragTarget = row;
        harmRowPressPhase = harmAnimPhase;
        harmDragging = true;
        // The value is read before the jump to the pointer. A press with shift held does not jump;
        // it changes the value only once the pointer moves.
        harmDragStartValue = ref.norm();
        harmDragStartX = p.x;
        harmDragFine = e.mods.isShiftDown();
        // The gesture is opened before the first write, so the jump to the pointer falls inside
        // it.
        beginDragOn (kSliderRows[(size_t) row].param);
        if (! harmDragFine)
            ref.setNorm (sliderValueAt (e.position.x));
        repaint();
        return;
    }

    if (strictlyInsideBox (harmKeyBoxRect, p))
    {
        // A finished detection, with or without a key, goes back to idle when the picker opens.
        // One that is still listening carries on.
        if (harmDetectState == DetectState::Heard || harmDetectState == DetectState::NoClearKey)
            harmDetectState = DetectState::Idle;
        harmDetectHover = false;
        harmKeyPickerOpen = true;
        harmTextureMenuOpen = false;
        harmDrawerOpen = false;
        repaint();
        return;
    }

    // The last number but one is the start position for an unbound parameter: full for the mix,
    // zero for the two motion knobs.
    if (harmKnobRects[2].contains (p))
        return startKnobDrag (dragVowelMix, pVowelMix, harmMixDragStart, 1.0f, p.y);
    if (harmKnobRects[0].contains (p))
        return startKnobDrag (dragMotionRate, pMotionRate, harmMotionKnobDragStart, 0.0f, p.y);
    if (harmKnobRects[1].contains (p))
        return startKnobDrag (dragMotionSpin, pMotionSpin, harmMotionKnobDragStart, 0.0f, p.y);

    for (int i = 0; i < 5; ++i)
        if (harmMotionSegmentRects[(size_t) i].contains (p))
        {
            pickMotionShape (i);
            repaint();
            return;
        }
    // A press inside the selector that hits no segment is consumed, so it does not go on to the
    // pad and keyboard tests.
    if (harmMotionSelectorRect.contains (p))
    {
        repaint();
        return;
    }

    if (inPad (getWidth(), H, p.x, p.y))
    {
        // Shape 0 has no path and so no handles. With any other shape the handles are tried first,
        // and only a press that misses them moves the vowel point.
        const int shape = currentMotion();
        if (shape != 0)
        {
            // Uses the rotation the engine publishes, so the handles are tested at the path's
            // present angle; without an engine the path counts as unrotated.
            const float theta = pub().engine != nullptr ? pub().engine->vowelMotionRotation.load (std::memory_order_relaxed) : 0.0f;
            const auto handles = motionHandles (getWidth(), H, shape, raw (pMotionWidth), raw (pMotionHeight), theta,
                                                shown (pVowelPos) / 100.0f, shown (pVowelDepth) / 100.0f);
            if (const int target = pickHandle (handles, shape, e.position); target != 0)
            {
                // Grabbing a handle writes no value yet; the first mouseDrag does.
                harmDragTarget = target;
                harmDragging = true;
                beginDragOn (target == dragWidthHandle ? pMotionWidth : target == dragHeightHandle ? pMotionHeight : pMotionAngle);
                repaint();
                return;
            }
        }
        const auto pd = screenToPad (getWidth(), H, e.position.x, e.position.y);
        harmDragTarget = dragVowelPad;
        harmDragging = true;
        // Both axes open their gestures before either is written. The pad gives fractions and the
        // parameters take percent, so 0.25 across is stored as 25.
        beginDragOn (pVowelPos);
        beginDragOn (pVowelDepth);
        ctx.params[pVowelPos].setValue (100.0f * pd.x);
        ctx.params[pVowelDepth].setValue (100.0f * pd.y);
        repaint();
        return;
    }

    if (const int pc = keyboardKeyAt (getWidth(), H, p.x, p.y); pc >= 0)
        toggleNote (pc);
}

// Applies the pointer to the target chosen at the press. Targets 0 to 7 are slider rows, so the
// other drag targets must stay outside that range.
void HarmonicPS2Panel::mouseDrag (const juce::MouseEvent& e)
{
    if (! harmDragging)
        return;
    const int H = getHeight();
    const auto p = e.getPosition();
    const int target = harmDragTarget;
    if (target >= 0 && target < 8)
    {
        const auto& ref = ctx.params[kSliderRows[(size_t) target].param];
        // When shift changes during the drag, the start is moved to the present value and
        // position. Fine movement then goes on from there and does not count the distance already
        // covered.
        if (e.mods.isShiftDown() != harmDragFine)
        {
            harmDragStartValue = ref.norm();
            harmDragStartX = p.x;
            harmDragFine = e.mods.isShiftDown();
        }
        ref.setNorm (harmDragFine ? sliderFineValue (harmDragStartValue, (float) harmDragStartX, e.position.x)
                                  : sliderValueAt (e.position.x));
    }
    else if (target == dragTexVolume)
        ctx.params[pTexVolume].setNorm (knobDragValue (harmMotionKnobDragStart.value, harmMotionKnobDragStart.y, p.y));
    else if (target == dragVowelMix)
        ctx.params[pVowelMix].setNorm (knobDragValue (harmMixDragStart.value, harmMixDragStart.y, p.y));
    else if (target == dragMotionRate || target == dragMotionSpin)
        ctx.params[target == dragMotionRate ? pMotionRate : pMotionSpin]
            .setNorm (knobDragValue (harmMotionKnobDragStart.value, harmMotionKnobDragStart.y, p.y));
    else if (target == dragVowelPad)
    {
        const auto pd = screenToPad (getWidth(), H, e.position.x, e.position.y);
        ctx.params[pVowelPos].setValue (100.0f * pd.x);
        ctx.params[pVowelDepth].setValue (100.0f * pd.y);
    }
    else if (target == dragWidthHandle || target == dragHeightHandle || target == dragAngleHandle)
    {
        const auto pd = screenToPad (getWidth(), H, e.position.x, e.position.y);
        const float P = shown (pVowelPos) / 100.0f, D = shown (pVowelDepth) / 100.0f;
        const float theta = pub().engine != nullptr ? pub().engine->vowelMotionRotation.load (std::memory_order_relaxed) : 0.0f;
        // The pointer's offset from the vowel point is turned back by the path's rotation in the
        // two formulas below, so width and height are measured along the path's own axes.
        const float dx = pd.x - P, dy = pd.y - D, c = std::cos (theta), s = std::sin (theta);
        // The handle sits half a width from the centre, hence the doubling. Unrotated, an offset
        // of 0.3 gives 60, 0.6 would give 120 and is capped at 100, and a negative one gives 0.
        if (target == dragWidthHandle)
            ctx.params[pMotionWidth].setValue (100.0f * juce::jmin (1.0f, 2.0f * juce::jmax (0.0f, dx * c + dy * s)));
        else if (target == dragHeightHandle)
            ctx.params[pMotionHeight].setValue (100.0f * juce::jmin (1.0f, 2.0f * juce::jmax (0.0f, dy * c - dx * s)));
        else
        {
            const auto handles = motionHandles (getWidth(), H, currentMotion(), raw (pMotionWidth), raw (pMotionHeight), theta, P, D);
            // The angle comes out in radians and is turned into degrees, then brought into 0 to
            // 360 by whole turns: -30 becomes 330. Exactly 360 is kept as it is.
            float deg = (std::atan2 (dy, dx) - handles.angleOffset) * 57.29578f;
            while (deg < 0.0f)
                deg += 360.0f;
            while (deg > 360.0f)
                deg -= 360.0f;
            ctx.params[pMotionAngle].setValue (deg);
        }
    }
    // The parameter is written either way; only the repaint depends on focus.
    if (isFocusedForTick())
        repaint();
}

void HarmonicPS2Panel::mouseUp (const juce::MouseEvent&)
{
    harmDragging = false;
    endDrags();
}

// Resets what lies under the pointer: the vowel point to the middle at zero depth, a knob or a
// slider row to its default. Open drags are ended first in each case, so that later moves cannot
// overwrite the reset.
void HarmonicPS2Panel::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const int W = getWidth(), H = getHeight();
    if (harmDrawerOpen && presetDrawerArea().contains (p))
        return;   // the drawer's own double-click
    if (p.x >= 14 && p.x < W - 14 && p.y >= H - 254 && p.y < H - 134)
    {
        // The press that came first started a drag: release it before the reset.
        endDrags();
        harmDragging = false;
        ctx.params[pVowelPos].setValue (50.0f);
        ctx.params[pVowelDepth].setValue (0.0f);
        repaint();
        return;
    }
    const juce::Rectangle<int> knobs[] = { harmKnobRects[0], harmKnobRects[1], harmKnobRects[2], harmTextureVolumeRect };
    for (int k = 0; k < 4; ++k)
        if (knobs[k].getWidth() >= 1 && knobs[k].getHeight() >= 1 && knobs[k].contains (p))
        {
            endDrags();
            harmDragging = false;
            // Indexed by the position in the list above, so kKnobParams must keep that order:
            // rate, spin, mix, volume.
            ctx.params[kKnobParams[(size_t) k]].resetToDefault();
            repaint();
            return;
        }
    if (const int row = sliderHitTest (p.x, p.y); row >= 0)
    {
        endDrags();
        harmDragging = false;
        ctx.params[kSliderRows[(size_t) row].param].resetToDefault();
        harmRowFlash[(size_t) row] = harmAnimPhase;
        repaint();
    }
}

// Steps the control under the pointer once per event. Only the sign of the movement counts, so a
// larger delta does not take a larger step.
void HarmonicPS2Panel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (harmPromptAlpha > 0.5f)
        return;
    const auto p = e.getPosition();
    const int d = wheel.deltaY > 0.0f ? 1 : -1;
    // Starts as true; the branches that write nothing set it to false, which saves the repaint.
    bool changed = true;
    if (harmDrawerOpen && presetDrawerArea().contains (p))
        changed = false;   // the drawer scrolls its own list
    else if (harmMotionSelectorRect.contains (p))
        writeReal (pVowelMotion, (float) wheelStep (currentMotion(), d, 5));
    else if (harmKnobRects[2].contains (p))
        ctx.params[pVowelMix].setNorm (ctx.params[pVowelMix].norm() + 0.05f * (float) d);
    else if (harmKnobRects[0].contains (p))
        ctx.params[pMotionRate].setNorm (ctx.params[pMotionRate].norm() + 0.05f * (float) d);
    else if (harmKnobRects[1].contains (p))
        ctx.params[pMotionSpin].setNorm (ctx.params[pMotionSpin].norm() + 0.05f * (float) d);
    else if (harmTextureVolumeRect.contains (p))
        ctx.params[pTexVolume].setNorm (ctx.params[pTexVolume].norm() + 0.05f * (float) d);
    else if (harmTextureBoxRect.contains (p))
        writeReal (pTexture, (float) wheelStep (currentTexture(), d, 9));
    else if (const int row = sliderHitTest (p.x, p.y); row >= 0)
    {
        const auto& ref = ctx.params[kSliderRows[(size_t) row].param];
        // A sixteenth of the range per step, clamped at the ends: 0.97 plus 0.0625 becomes 1. The
        // knobs above move by a twentieth.
        ref.setNorm (juce::jlimit (0.0f, 1.0f, ref.norm() + 0.0625f * (float) d));
    }
    else
        changed = false;
    if (changed && isFocusedForTick())
        repaint();
}
}
