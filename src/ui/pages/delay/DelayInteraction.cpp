/*
 * Turns mouse events into parameter writes, table writes and changes of the page's own state. Each
 * handler first works out the pointer in two forms, pixels of the design frame (x, y) and layout
 * units (u), and the hit tests pick one of them. A press leaves behind what is being dragged, in
 * eqDragNode, eqChipDrag or dragTarget; mouseDrag acts on the first of these that is set, and
 * mouseUp clears it. dragRef is set only while a parameter's drag gesture is open, so beginDrag
 * and endDrag stay paired. EQ edits change eqBands first and then go out through
 * eqPushToProcessor.
 */
#include "core/EngineTypes.h"
#include "ui/look/MenuPresenter.h"
#include "ui/pages/delay/DelayTerminalUI.h"

// The DELAY page's pointer handling: presses, drags, releases, double clicks,
// wheel turns and moves, the division menu, the chain tiles and the feedback
// EQ's own zones. Every click writes one host gesture; a drag holds one from
// press to release.
namespace lm
{
using namespace delaypage;

// Null stands for a drag with no parameter behind it, such as a tile. A pointer that comes back
// may still lead to an empty handle, so callers test both. It points into the page's context and
// is not a copy.
const ParamRef* DelayTerminalUI::refForDrag (int target) const noexcept
{
    const auto& p = context.params;
    switch (target)
    {
        case dragTime: return &p.delayTime;
        case dragFeedback: return &p.feedback;
        case dragMix: return &p.mix;
        case dragSaturation: return &p.saturation;
        case dragDucking: return &p.ducking;
        case dragRange: return &p.driftRange;
        case dragRate: return &p.driftRate;
        case dragSnap: return &p.driftGravity;
        case dragBendMix: return &p.driftStep1;
        default: return nullptr;
    }
}

// The display value changes even when the handle is empty, and it holds the clamped value, the
// same one the parameter gets.
void DelayTerminalUI::setDrift (const ParamRef& ref, float& display, float v)
{
    v = juce::jlimit (0.0f, 1.0f, v);
    display = v;
    if (ref)
        ref.setNorm (v);
}

void DelayTerminalUI::setDriftRange (float v)
{
    setDrift (context.params.driftRange, rangeDisp, quantiseRange (v));
}

void DelayTerminalUI::sendHelp (const char* text)
{
    hintText = text;
    // The split text is kept even when nobody listens to onHoverTip.
    lastHelp = splitHelp (hintText);
    if (onHoverTip)
        onHoverTip (lastHelp.title, lastHelp.body);
}

void DelayTerminalUI::pressAction (int button, bool rightButton)
{
    // The flash starts whether or not a callback is set.
    buttonFlash[(size_t) button] = 1.0f;
    if (button == 0)
    {
        if (onDelayRandom)
            onDelayRandom();
    }
    else if (button == 1)
    {
        if (onDelayReset)
        {
            // The gesture is cleared before the reset, and only when there is a reset to run.
            if (onDelayGestureClear)
                onDelayGestureClear();
            onDelayReset();
        }
    }
    else
    {
        // The first match wins: a right click clears even while a recording runs, and a running
        // recording is stopped before existing data is considered.
        const auto& action = rightButton ? onDelayGestureClear
                           : gestureRecording ? onDelayGestureStop
                           : gestureHasData ? onDelayGestureOverdub
                                            : onDelayGestureStop;
        if (action)
            action();
    }
}

void DelayTerminalUI::chainTileAction (int k, bool rightButton, bool ctrl)
{
    if (k < 0 || k >= kNumTiles)
        return;
    // The slot says where the tile is, the kind which stage it stands for. The flags and locks
    // below go by kind, so they follow a stage when the tiles are reordered; the clamp keeps the
    // index valid.
    const int kind = juce::jlimit (0, 5, chainOrder[(size_t) k]);
    // The combination has to be tested before its parts, or right click with ctrl would end in the
    // plain right-click branch.
    if (rightButton && ctrl)
    {
        // A second solo on the same stage ends it and brings back the flags from before.
        if (soloKind == kind)
        {
            stageDisabled = soloSavedDisabled;
            soloKind = -1;
        }
        else
        {
            // Saved only when no solo is running. Going from solo on stage 2 straight to stage 4
            // must not save the state in which all but 2 are off, or ending the solo would bring
            // that back.
            if (soloKind == -1)
                soloSavedDisabled = stageDisabled;
            for (int i = 0; i < kNumDelayStages; ++i)
                stageDisabled[(size_t) i] = i != kind;
            soloKind = kind;
        }
        writeStageFlags();
    }
    else if (rightButton)
    {
        stageDisabled[(size_t) kind] = ! stageDisabled[(size_t) kind];
        // Switching a stage by hand ends the solo without restoring the saved flags: the current
        // ones, with this change, become the new state.
        soloKind = -1;
        writeStageFlags();
    }
    else if (ctrl)
    {
        stageLock[(size_t) kind] = ! stageLock[(size_t) kind];
        // The locks of the stages follow four other groups in the table: kind 0 is group 4 and
        // kind 5 is group 9.
        if (auto* locks = context.tables.lockGroups)
            locks->set ((size_t) (4 + kind), stageLock[(size_t) kind]);
    }
    else
    {
        // Only a press without modifiers begins a drag. Nothing is written until mouseUp, which
        // needs both the slot and the target set here.
        tileDragSlot = k;
        tileDragPos = clampTileDrag ({ tileCentre (k).x, tileCentre (k).y });
        dragTarget = dragTile;
    }
}

void DelayTerminalUI::openDivisionMenu()
{
    const auto& nd = context.params.noteDivision;
    const int current = nd ? juce::roundToInt (nd.value()) : 0;
    juce::PopupMenu menu;
    menu.setLookAndFeel (&popupLookAndFeel);
    for (const auto& item : kDivisionMenu)
    {
        if (item.section != nullptr)
        {
            // The item with id 1 opens the menu, so no separator goes above its section.
            if (item.id != 1)
                menu.addSeparator();
            menu.addSectionHeader (item.section);
        }
        // Ids are the division's index plus 1, since JUCE reports 0 for a menu closed without a
        // choice.
        menu.addItem (item.id, juce::String (item.shortName) + "   " + item.longName, true, current == item.id - 1);
    }
    // mouseDown reads this flag: a press on the field while the menu is open closes it and does
    // not open a second one.
    divisionMenuOpen = true;
    const float s = scale();
    const juce::Rectangle<int> target ((int) (404 * s), (int) (162 * s), (int) (125 * s), (int) (18 * s));
    auto options = juce::PopupMenu::Options()
                       .withTargetScreenArea (localAreaToGlobal (target))
                       .withMinimumWidth ((int) (200 * s))
                       .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
    // The menu answers later, when the page may be gone already; the safe pointer is null then and
    // the answer is dropped.
    juce::Component::SafePointer<DelayTerminalUI> safe (this);
    showMenu (menu, options, [safe] (int result)
    {
        if (auto* page = safe.getComponent())
            page->divisionMenuCallback (result);
    });
}

void DelayTerminalUI::divisionMenuCallback (int result)
{
    // Cleared for every result, also when the menu closes without a choice, or the next press on
    // the field would try to close a menu that is not there.
    divisionMenuOpen = false;
    const int index = divisionIndexForMenuResult (result);
    if (index >= 0 && context.params.noteDivision)
        context.params.noteDivision.setValue ((float) index);
}

void DelayTerminalUI::eqStepQ (delayeq::EqBand& band, float dy)
{
    // A cut moves by one whole slope order, and qForCutOrder holds it within 1 to 4: from order 2
    // (Q 4.2) a step up gives order 3 (Q 8.1). The other types scale their Q, where a step up
    // widens the band; 0.833 and 1.2 nearly cancel out.
    if (delayeq::isCut (band.type))
        band.q = delayeq::qForCutOrder (delayeq::cutOrder (band.q) + (dy > 0.0f ? 1 : -1));
    else
        band.q = juce::jlimit (0.3f, 12.0f, band.q * (dy > 0.0f ? 0.833f : 1.2f));
}

// True means the press is used up and mouseDown stops there. The order of the tests matters where
// zones overlap: a node lying over the badge, a chip or a type button takes the press.
bool DelayTerminalUI::eqMouseDown (const juce::MouseEvent& e, UnitPoint u, float x, float y)
{
    // Bound to the band selected before this press. A node press changes the selection but returns
    // before sel is used again.
    auto& sel = eqBands[(size_t) juce::jlimit (0, kNumEqBands - 1, eqSelected)];
    if (EqZones::reset (u))
    {
        eqBands = delayeq::defaultBands();
        eqSynced = true;
        eqSelected = 4;
        eqPushToProcessor();
        repaint();
        return true;
    }
    if (const int node = delayeq::eqHitNode (eqBands, eqNodeFreqs, x, y, scale()); node >= 0)
    {
        eqSelected = node;
        // Puts this one band back, including its type and its enabled flag, and starts no drag.
        if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
        {
            eqBands[(size_t) node] = delayeq::defaultBand (node);
            eqPushToProcessor();
        }
        else
            eqDragNode = node;
        repaint();
        return true;
    }
    if (EqZones::badge (u))
    {
        sel.enabled = ! sel.enabled;
        eqPushToProcessor();
        repaint();
        return true;
    }
    if (const int chip = EqZones::chip (u); chip >= 0)
    {
        // Chip 1 is the gain, which a cut does not have. The press is still used up, so nothing
        // beneath reacts to it.
        if (chip == 1 && delayeq::isCut (sel.type))
            return true;
        eqChipDrag = chip;
        // The drag works from the value and height at the press and not from the last move, so
        // rounding and limits do not add up on the way.
        eqChipStartValue = chip == 0 ? sel.freqHz : (chip == 1 ? sel.gainDb : sel.q);
        eqChipStartY = y;
        return true;
    }
    if (const int type = EqZones::typeButton (u); type >= 0)
    {
        // Frequency, gain and Q stay, so going from a bell to a cut and back brings the old gain
        // into view again.
        sel.type = type;
        eqPushToProcessor();
        repaint();
        return true;
    }
    return false;
}

// A node under the pointer comes before the chips and also becomes the selected band. False lets
// mouseWheelMove go on to the drift controls.
bool DelayTerminalUI::eqWheel (UnitPoint u, float x, float y, float dy)
{
    if (const int node = delayeq::eqHitNode (eqBands, eqNodeFreqs, x, y, scale()); node >= 0)
    {
        eqSelected = node;
        eqStepQ (eqBands[(size_t) node], dy);
        eqPushToProcessor();
        repaint();
        return true;
    }
    const int chip = EqZones::wheelChip (u);
    if (chip < 0)
        return false;
    auto& b = eqBands[(size_t) juce::jlimit (0, kNumEqBands - 1, eqSelected)];
    // The two factors are each other's inverse: 1000 Hz goes up to 1060 and with the next step
    // down back to 1000, away from the limits.
    if (chip == 0)
        b.freqHz = juce::jlimit (20.0f, 20000.0f, b.freqHz * (dy > 0.0f ? 1.06f : 0.943396f));
    else if (chip == 1)
    {
        // On a cut the turn changes no gain, yet it counts as handled.
        if (! delayeq::isCut (b.type))
            b.gainDb = juce::jlimit (-18.0f, 18.0f, b.gainDb + (dy > 0.0f ? 0.5f : -0.5f));
    }
    else
        eqStepQ (b, dy);
    eqPushToProcessor();
    repaint();
    return true;
}

void DelayTerminalUI::mouseDown (const juce::MouseEvent& e)
{
    if (refocusSwallow)
    {
        // Only one press is swallowed; the flag is cleared so that the next one works.
        refocusSwallow = false;
        return;
    }
    const float s = scale();
    // The design frame lies kShiftUnits lower than the component's own coordinates. The EQ's node
    // test needs this y, while toUnits takes the raw position.
    const float x = e.position.x, y = e.position.y + kShiftUnits * s;
    const auto u = toUnits (e.position.x, e.position.y, s);
    dragStartX = x;
    dragStartY = y;
    dragShift = e.mods.isShiftDown();

    // Comes before the drawer test, so a press on the EQ acts even with the drawer open and leaves
    // it open.
    if (eqMouseDown (e, u, x, y))
        return;
    if (drawerOpen)
    {
        // The drawer takes its own presses; one anywhere else closes it.
        setDrawerOpen (false);
        return;
    }

    const auto& p = context.params;
    const bool syncOn = p.syncMode && p.syncMode.norm() > 0.5f;
    const auto hit = pressHit (u, syncOn);
    auto startDrag = [this] (int target, float startValue)
    {
        dragTarget = target;
        dragStartValue = startValue;
        dragRef = refForDrag (target);
        // beginDrag is called only for a working parameter, and dragRef is otherwise null. mouseUp
        // relies on that to decide whether a gesture has to be closed.
        if (dragRef != nullptr && *dragRef)
            dragRef->beginDrag();
        else
            dragRef = nullptr;
    };

    switch (hit.control)
    {
        case Control::sync:
        case Control::pingPong:
        {
            const auto& ref = hit.control == Control::sync ? p.syncMode : p.pingPong;
            if (ref)
                ref.setNorm (ref.norm() <= 0.5f ? 1.0f : 0.0f);
            break;
        }
        case Control::divisionMenu:
            if (divisionMenuOpen)
            {
                juce::PopupMenu::dismissAllActiveMenus();
                divisionMenuOpen = false;
            }
            else
                openDivisionMenu();
            break;
        case Control::delayTime: if (p.delayTime) startDrag (dragTime, p.delayTime.shownNorm()); break;
        case Control::feedback: if (p.feedback) startDrag (dragFeedback, p.feedback.shownNorm()); break;
        case Control::saturation: if (p.saturation) startDrag (dragSaturation, p.saturation.shownNorm()); break;
        case Control::ducking: if (p.ducking) startDrag (dragDucking, p.ducking.shownNorm()); break;
        case Control::mix: if (p.mix) startDrag (dragMix, p.mix.shownNorm()); break;
        case Control::modeTab:
            if (p.delayMode)
                p.delayMode.setValue ((float) hit.index);
            break;
        case Control::tile:
            chainTileAction (hit.index, e.mods.isRightButtonDown(), e.mods.isCtrlDown());
            // The other tile actions start no drag. If one did start, the tile jumps from its
            // centre to the pointer.
            if (dragTarget == dragTile)
                tileDragPos = clampTileDrag ({ u.x, u.y });
            break;
        case Control::bendToggle:
        {
            const int old = pitchBendState;
            // Any state other than 0 goes back to 0. The page's own state flips even without the
            // parameter.
            pitchBendState = old == 0 ? 1 : 0;
            if (p.driftMode)
                p.driftMode.setNorm (old == 0 ? 0.5f : 0.0f);
            break;
        }
        case Control::range: if (p.driftRange) startDrag (dragRange, rangeDisp); break;
        case Control::rate: if (p.driftRate) startDrag (dragRate, rateDisp); break;
        case Control::snap: if (p.driftGravity) startDrag (dragSnap, snapDisp); break;
        case Control::pilot:
            // Three fixed settings, one for each button: index 0, 1 and anything else.
            setDrift (p.driftPilot, pilotDisp, hit.index == 0 ? 0.15f : (hit.index == 1 ? 0.5f : 0.85f));
            break;
        case Control::bendMix:
            if (p.driftStep1)
            {
                // The drag opens first, so that the jump to the pointer falls inside the same
                // gesture. The bar begins at 448 and is 168 wide: at scale 1 an x of 532 gives
                // 0.5.
                startDrag (dragBendMix, mixDisp);
                setDrift (p.driftStep1, mixDisp, (x - 448 * s) / (168 * s));
            }
            break;
        case Control::presetPrev: if (delayPresetPrev) delayPresetPrev(); break;
        case Control::presetNext: if (delayPresetNext) delayPresetNext(); break;
        case Control::presetName: setDrawerOpen (true); break;
        case Control::random: pressAction (0, false); break;
        case Control::reset: pressAction (1, false); break;
        case Control::gesture: pressAction (2, e.mods.isRightButtonDown()); break;
        case Control::none: break;
    }
}

void DelayTerminalUI::mouseDrag (const juce::MouseEvent& e)
{
    const float s = scale();
    const float x = e.position.x, y = e.position.y + kShiftUnits * s;
    const auto u = toUnits (e.position.x, e.position.y, s);

    if (eqDragNode >= 0)
    {
        const delayeq::Graph graph { s };
        auto& b = eqBands[(size_t) eqDragNode];
        // The node follows the pointer itself, not the distance moved. freqAt and gainAt have no
        // limits of their own, so a pointer outside the graph is clamped here.
        b.freqHz = juce::jlimit (20.0f, 20000.0f, graph.freqAt (x));
        if (! delayeq::isCut (b.type))
            b.gainDb = juce::jlimit (-18.0f, 18.0f, graph.gainAt (y));
        eqPushToProcessor();
        repaint();
        return;
    }
    if (eqChipDrag >= 0)
    {
        auto& b = eqBands[(size_t) juce::jlimit (0, kNumEqBands - 1, eqSelected)];
        const float dy = eqChipStartY - y;
        // 100 pixels up double the frequency or the Q, and 100 down halve it: from 1000 Hz, 50 up
        // give about 1414 Hz. The gain moves by 0.12 dB a pixel, so 25 up add 3 dB.
        if (eqChipDrag == 0)
            b.freqHz = juce::jlimit (20.0f, 20000.0f, eqChipStartValue * std::pow (2.0f, dy / 100.0f));
        else if (eqChipDrag == 1)
            b.gainDb = juce::jlimit (-18.0f, 18.0f, eqChipStartValue + 0.12f * dy);
        else
            b.q = juce::jlimit (0.3f, 12.0f, eqChipStartValue * std::pow (2.0f, dy / 100.0f));
        eqPushToProcessor();
        repaint();
        return;
    }

    const auto& p = context.params;
    switch (dragTarget)
    {
        case dragTime:
        case dragFeedback:
        case dragSaturation:
        case dragDucking:
        {
            const auto* ref = refForDrag (dragTarget);
            if (ref == nullptr || ! *ref)
                break;
            const bool shift = e.mods.isShiftDown();
            if (shift != dragShift)
            {
                // A new anchor where the value stands, so the ratio changes without a jump.
                dragStartValue = ref->shownNorm();
                dragStartX = x;
                dragStartY = y;
                dragShift = shift;
            }
            // The full range takes 200 pixels, or 800 with shift held.
            const float ratio = shift ? 0.00125f : 0.005f;
            // Feedback is dragged sideways, the other three upwards.
            const float delta = dragTarget == dragFeedback ? (x - dragStartX) : (dragStartY - y);
            ref->setNorm (juce::jlimit (0.0f, 1.0f, dragStartValue + delta * ratio));
            break;
        }
        case dragMix:
            if (p.mix)
                p.mix.setNorm (juce::jlimit (0.0f, 1.0f, (x - 412 * s) / (234 * s)));
            break;
        // Range covers its full travel in about 56 pixels, rate and snap in about 167. All three
        // count from the value shown at the press, so quantising the range does not hold back a
        // slow drag.
        case dragRange: setDriftRange (dragStartValue + (dragStartY - y) * 0.018f); break;
        case dragRate: setDrift (p.driftRate, rateDisp, dragStartValue + (dragStartY - y) * 0.006f); break;
        case dragSnap: setDrift (p.driftGravity, snapDisp, dragStartValue + (dragStartY - y) * 0.006f); break;
        case dragBendMix: setDrift (p.driftStep1, mixDisp, (x - 448 * s) / (168 * s)); break;
        case dragTile: tileDragPos = clampTileDrag ({ u.x, u.y }); break;
        default: break;
    }
}

void DelayTerminalUI::mouseUp (const juce::MouseEvent&)
{
    // An EQ drag never set dragRef, because its press returned before startDrag, so leaving early
    // here leaves no gesture open.
    if (eqDragNode >= 0)
    {
        eqDragNode = -1;
        return;
    }
    if (eqChipDrag >= 0)
    {
        eqChipDrag = -1;
        return;
    }
    if (dragTarget == dragTile && tileDragSlot >= 0)
    {
        const int target = nearestTileSlot (tileDragPos);
        auto* table = context.tables.chainOrder;
        // The shared order is read again at the release and compared with the one the page last
        // saw. Without a table the page's own order stands in for it.
        const auto now = table != nullptr ? validDelayChainOrder (table->load()) : chainOrder;
        if (now == chainOrderSeen)
        {
            chainOrder = moveTile (chainOrder, tileDragSlot, target);
            if (table != nullptr)
                table->store (chainOrder);
        }
        // Another writer changed the order during the drag: theirs stands.
        tileDragSlot = -1;
        syncChainFromTables();
    }
    // A tile drag has no parameter, and neither has a press that hit nothing, so there may be no
    // gesture to end.
    if (dragRef != nullptr)
    {
        dragRef->endDrag();
        dragRef = nullptr;
    }
    dragTarget = dragNone;
}

void DelayTerminalUI::mouseDoubleClick (const juce::MouseEvent& e)
{
    const float s = scale();
    const float x = e.position.x, y = e.position.y + kShiftUnits * s;
    const auto u = toUnits (e.position.x, e.position.y, s);
    if (const int node = delayeq::eqHitNode (eqBands, eqNodeFreqs, x, y, s); node >= 0)
    {
        eqSelected = node;
        // Only the switch changes; the band keeps its shape for when it is turned on again.
        eqBands[(size_t) node].enabled = ! eqBands[(size_t) node].enabled;
        eqPushToProcessor();
        repaint();
        return;
    }
    const auto& p = context.params;
    auto reset = [] (const ParamRef& ref) { if (ref) ref.resetToDefault(); };
    switch (adjustHit (u).control)
    {
        case Control::delayTime:
            // With sync on, this control stands for the note division, so that is what goes back
            // to its default.
            reset (p.syncMode && p.syncMode.norm() > 0.5f ? p.noteDivision : p.delayTime);
            break;
        case Control::feedback: reset (p.feedback); break;
        case Control::saturation: reset (p.saturation); break;
        case Control::ducking: reset (p.ducking); break;
        case Control::mix: reset (p.mix); break;
        // The drift controls go through setDrift, or their display values would stay behind the
        // parameter.
        case Control::range: if (p.driftRange) setDriftRange (p.driftRange.defaultNorm()); break;
        case Control::rate: if (p.driftRate) setDrift (p.driftRate, rateDisp, p.driftRate.defaultNorm()); break;
        case Control::snap: if (p.driftGravity) setDrift (p.driftGravity, snapDisp, p.driftGravity.defaultNorm()); break;
        case Control::bendMix: if (p.driftStep1) setDrift (p.driftStep1, mixDisp, p.driftStep1.defaultNorm()); break;
        // The rest have no default to go back to.
        case Control::none: case Control::divisionMenu: case Control::sync: case Control::pingPong: case Control::modeTab:
        case Control::tile: case Control::bendToggle: case Control::pilot: case Control::presetPrev: case Control::presetName:
        case Control::presetNext: case Control::random: case Control::reset: case Control::gesture:
            break;
    }
}

void DelayTerminalUI::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const float s = scale();
    const float x = e.position.x, y = e.position.y + kShiftUnits * s;
    const auto u = toUnits (e.position.x, e.position.y, s);
    const float d = wheel.deltaY;
    const auto& p = context.params;
    auto nudge = [d] (const ParamRef& ref)
    {
        if (ref)
            ref.setNorm (juce::jlimit (0.0f, 1.0f, ref.shownNorm() + 0.05f * d));
    };

    const auto control = adjustHit (u).control;
    if (control == Control::delayTime)
    {
        if (p.syncMode && p.syncMode.norm() > 0.5f)
        {
            if (p.noteDivision)
                p.noteDivision.setValue ((float) wheelDivision (juce::roundToInt (p.noteDivision.value()), d));
        }
        else
            nudge (p.delayTime);
        return;
    }
    const ParamRef* plain = control == Control::feedback     ? &p.feedback
                          : control == Control::saturation ? &p.saturation
                          : control == Control::ducking    ? &p.ducking
                          : control == Control::mix        ? &p.mix
                                                           : nullptr;
    if (plain != nullptr)
    {
        nudge (*plain);
        return;
    }
    // The EQ is asked after the knobs but before the drift controls, so a node lying over one of
    // those takes the turn.
    if (eqWheel (u, x, y, d))
        return;
    // From here on only the sign of the movement counts, and zero would pass for a step down.
    if (d == 0.0f)
        return;
    const float step = d > 0.0f ? 0.04f : -0.04f;
    if (control == Control::range)
        setDriftRange (quantiseRange (rangeDisp) + (d > 0.0f ? 0.5f : -0.5f));
    else if (control == Control::rate)
        setDrift (p.driftRate, rateDisp, rateDisp + step);
    else if (control == Control::snap)
        setDrift (p.driftGravity, snapDisp, snapDisp + step);
    else if (control == Control::bendMix)
        setDrift (p.driftStep1, mixDisp, mixDisp + step);
    else
        return;
    repaint();
}

void DelayTerminalUI::mouseMove (const juce::MouseEvent& e)
{
    if (windowInactive())
        return;
    const float s = scale();
    const float x = e.position.x, y = e.position.y + kShiftUnits * s;
    const auto u = toUnits (e.position.x, e.position.y, s);

    int tab = -1;
    // Four tabs side by side, each 58.5 units wide: tab 1 spans 470.5 to 529 and the last one ends
    // at 646.
    for (int k = 0; k < 4; ++k)
        if (inZone (u, 412.0f + 58.5f * (float) k, 412.0f + 58.5f * (float) (k + 1), 296, 344))
            tab = k;
    bool changed = tab != hoverTab;
    hoverTab = tab;

    const bool overReset = EqZones::reset (u);
    const int node = delayeq::eqHitNode (eqBands, eqNodeFreqs, x, y, s);
    // A repaint is asked for only when one of the three hover states changes, not for every move
    // of the mouse.
    changed = changed || overReset != eqResetHover || node != eqHoverNode;
    eqResetHover = overReset;
    eqHoverNode = node;
    if (changed)
        repaint();

    // The hover states above are kept up to date under an open drawer, but no help text goes out.
    if (drawerOpen)
        return;
    sendHelp (helpTextAt (u));
}
}
