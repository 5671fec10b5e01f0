/*
 * Binds the page to the processor's tables and parameters, and keeps one set of display state that
 * both the timer and the paint read. Each tick advances the animations, takes in the chain order
 * and the drift values, then builds a DelayView and compares it with the last tick's to choose
 * what to repaint. The paint builds a fresh view from the same members and hands it to the
 * painters. The EQ bands travel both ways: pulled before a view is built, pushed back once the
 * page is painted.
 */
#include "ui/pages/delay/DelayTerminalUI.h"
#include "core/EngineTypes.h"
#include "ui/draw/DeviceGrid.h"
#include "ui/look/UiClock.h"

// The DELAY page as a component: its context, its 33 ms timer, the hand-over
// of the chain and the feedback EQ with the processor's tables, and the view
// each paint draws from.
namespace lm
{
DelayTerminalUI::DelayTerminalUI() : StandInPanel ("DELAY", Zida::engDelay)
{
    popupLookAndFeel.accentColour = Zida::engDelay;
    setWantsKeyboardFocus (true);
    setOpaque (false);
    for (int i = 0; i < kNumEqBands; ++i)
        eqNodeFreqs[(size_t) i] = eqBands[(size_t) i].freqHz;
    startTimer (33);
}

DelayTerminalUI::~DelayTerminalUI()
{
    // The timer stops first, so no tick runs on a page being torn down. A drag cut short here
    // still holds its host gesture, which has to be ended or the host would keep it open.
    stopTimer();
    if (dragRef != nullptr)
        dragRef->endDrag();
}

void DelayTerminalUI::setContext (DelayPageContext newContext)
{
    context = std::move (newContext);
    // Taken from the member after the move, since newContext no longer holds the values.
    const ParamRef* refs = context.params.all();
    for (int i = 0; i < DelayParams::count; ++i)
        parameters[(size_t) i] = refs[i].getParameter();
    // These point straight into the published block, so it must outlive the page or the next
    // setContext. While they are null, the readers use 1 for the duck gain and 0 for the bend.
    duckGain = context.published != nullptr ? &context.published->duckGain : nullptr;
    bendDisplay = context.published != nullptr ? &context.published->bendDisplay : nullptr;

    // The stage flags and locks as the processor holds them: an editor that
    // opens again shows what is in force.
    if (auto* table = context.tables.stageDisabled)
        for (int k = 0; k < kNumDelayStages; ++k)
            stageDisabled[(size_t) k] = table->get ((size_t) k);
    // Stage k's lock is group 4 + k of the shared table, so stage 0 reads group 4 and stage 5
    // reads group 9.
    if (auto* locks = context.tables.lockGroups)
        for (int k = 0; k < kNumDelayStages; ++k)
            stageLock[(size_t) k] = locks->get ((size_t) (4 + k));
    soloKind = -1;
    syncChainFromTables();
    // Clearing this makes the next tick put the tiles straight at their slots; clearing eqSynced
    // makes the next eqSyncIn load the bands whatever the serial says.
    chainLayoutDone = false;
    eqSynced = false;
    eqSeenSerial = -1;
}

juce::Rectangle<int> DelayTerminalUI::presetDrawerArea() const noexcept
{
    // The vertical shift is taken off in design units, before scaling. At a scale of 2 the box
    // starts at x = 48 and is 728 pixels wide.
    const float s = scale();
    return juce::Rectangle<float> (24 * s, (52 - delaypage::kShiftUnits) * s, 364 * s, 108 * s).toNearestInt();
}

bool DelayTerminalUI::windowInactive() const
{
    // The nearest ancestor that is a time source decides; with none, the window counts as active.
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* source = dynamic_cast<const HologramTimeSource*> (parent))
            return source->isHologramFrozen();
    return false;
}

void DelayTerminalUI::syncChainFromTables()
{
    // While a tile is held the page keeps its own order, so an outside change cannot move the
    // slots under the drag.
    if (tileDragSlot >= 0 || context.tables.chainOrder == nullptr)
        return;
    // Only a permutation of the six stages can be laid out as tiles.
    const auto order = validDelayChainOrder (context.tables.chainOrder->load());
    chainOrderSeen = order;
    chainOrder = order;
}

void DelayTerminalUI::writeStageFlags()
{
    if (auto* table = context.tables.stageDisabled)
        table->store (stageDisabled);
}

void DelayTerminalUI::setDrawerOpen (bool open)
{
    if (drawerOpen == open)
        return;
    // Set before the callback, so a handler that looks at the page sees the new state.
    drawerOpen = open;
    if (onPresetDrawerChanged)
        onPresetDrawerChanged (open);
}

void DelayTerminalUI::timerCallback()
{
    // A frozen window skips the whole tick: no animation, no sync, no repaint. Each such tick also
    // rearms the refocus flag.
    if (windowInactive())
    {
        refocusSwallow = true;
        refocusTicks = 0;
        return;
    }
    // The count is compared before it is raised, so the flag lasts through eight active ticks and
    // clears on the ninth, about 0.3 s after the window wakes.
    if (refocusSwallow && refocusTicks++ >= 8)
        refocusSwallow = false;

    animPhase += 0.032f;
    // A ring of 120 ticks, about 4 s. The count keeps growing, and count % 120 is both the next
    // slot to write and, once the ring is full, the oldest entry.
    duckHistory[(size_t) (duckHistoryCount % 120)] = duckGain != nullptr ? duckGain->load (std::memory_order_relaxed) : 1.0f;
    ++duckHistoryCount;
    for (auto& f : buttonFlash)
        if (f > 0.0f)
            f = juce::jmax (f - 0.12f, 0.0f);
    {
        // Each tick covers a third of the way left: opening goes 0, 0.33, 0.55, 0.70. The snap
        // below 0.01 ends the approach, which would otherwise only creep closer.
        const float target = drawerOpen ? 1.0f : 0.0f;
        drawerSlide += (target - drawerSlide) * 0.33f;
        if (std::abs (drawerSlide - target) < 0.01f)
            drawerSlide = target;
    }
    bendHistory[(size_t) (bendHistoryCount % 80)] = bendDisplay != nullptr ? bendDisplay->load (std::memory_order_relaxed) : 0.0f;
    ++bendHistoryCount;
    chainSweep += 0.004f;
    if (chainSweep >= 1.0f)
        chainSweep -= 1.0f;

    // The chain as presets, state restores and RESET leave it, unless a tile is held.
    syncChainFromTables();

    using namespace delaypage;
    // The order the tiles slide towards. During a drag it is the order a drop at the pointer would
    // give, while chainOrder itself stays as it was.
    std::array<int, kNumTiles> preview { chainOrder[0], chainOrder[1], chainOrder[2], chainOrder[3] };
    if (tileDragSlot >= 0 && tileDragSlot < kNumTiles)
    {
        const auto moved = moveTile (chainOrder, tileDragSlot, nearestTileSlot (tileDragPos));
        for (int k = 0; k < kNumTiles; ++k)
            preview[(size_t) k] = moved[(size_t) k];
    }
    if (! chainLayoutDone)
    {
        for (int k = 0; k < kNumDelayStages; ++k)
        {
            // Positions are stored by stage kind, not by slot, so a tile keeps its place when the
            // order changes. Stages beyond the tiled slots are parked far off the page at -10000.
            const int kind = juce::jlimit (0, 5, chainOrder[(size_t) k]);
            tilePosX[(size_t) kind] = k < kNumTiles ? tileLeft (k) : -10000.0f;
            tilePosY[(size_t) kind] = k < kNumTiles ? kTileTop : -10000.0f;
        }
        chainLayoutDone = true;
    }
    const int dragged = tileDragSlot >= 0 && tileDragSlot < kNumTiles ? chainOrder[(size_t) tileDragSlot] : -1;
    for (int kind = 0; kind < kNumDelayStages; ++kind)
    {
        auto& x = tilePosX[(size_t) kind];
        auto& y = tilePosY[(size_t) kind];
        if (kind == dragged)
        {
            // The held tile is centred on the pointer and skips the easing below.
            x = tileDragPos.x - kTileWidth / 2;
            y = tileDragPos.y - kTileHeight / 2;
            continue;
        }
        int slot = -1;
        for (int k = 0; k < kNumTiles; ++k)
            if (preview[(size_t) k] == kind)
                slot = k;
        if (slot >= 0)
        {
            if (x < -1000.0f)   // a stage that just got a tile appears at its slot
            {
                x = tileLeft (slot);
                y = kTileTop;
            }
            // Moves 18% of the remaining way per tick: a tile 100 units off is 82 off after one
            // tick and about 67 after two.
            x += (tileLeft (slot) - x) * 0.18f;
            y += (kTileTop - y) * 0.18f;
        }
        else
        {
            x = y = -10000.0f;
        }
    }

    if (const auto& mode = context.params.driftMode)
        pitchBendState = pitchBendStateFor (mode.norm());
    const auto& p = context.params;
    // An absent parameter leaves its display value as it was.
    if (p.driftRange) rangeDisp = p.driftRange.shownNorm();
    if (p.driftRate) rateDisp = p.driftRate.shownNorm();
    if (p.driftGravity) snapDisp = p.driftGravity.shownNorm();
    if (p.driftPilot) pilotDisp = p.driftPilot.shownNorm();
    if (p.driftStep1) mixDisp = p.driftStep1.shownNorm();

    repaintMoved();
}

void DelayTerminalUI::repaintMoved()
{
    eqSyncIn();   // bands another writer changed count as a change of the page
    DelayView view;
    fillView (view, false);
    const auto key = delaypaint::stillKey (view);
    const float ps = paintMemory.layerPixelScale;
    juce::RectangleList<int> areas;
    // Moving areas are only worked out against an earlier tick with the same still key and pixel
    // scale; otherwise the whole page is asked for.
    const bool whole = ! (tickSeen && key == tickKey && ps == tickPixelScale && ps > 0.0f);
    if (! whole)
        delaypaint::movingAreas (tickView, view, paintMemory, ps, areas);
    // Stored on whole repaints too, as the next tick compares with it. The view points at the live
    // histories and bands, so old and new views share those and differ only in what they hold by
    // value, such as the counts.
    tickView = view;
    tickKey = key;
    tickPixelScale = ps;
    tickSeen = true;

    // Past half the page the whole page paints faster than its pieces.
    juce::int64 asked = 0;
    for (const auto& r : areas)
        asked += (juce::int64) r.getWidth() * r.getHeight();
    if (whole || (wholeWhenMostMoves && 2 * asked > (juce::int64) getWidth() * getHeight()))
        repaint();
    else
        for (const auto& r : areas)
            repaint (r);
}

void DelayTerminalUI::eqSyncIn()
{
    auto* table = context.tables.eqBands;
    // Read before the bands: if the serial moves on between the two reads, the older number is
    // kept and the next call loads again.
    const int serial = context.tables.eqSerial != nullptr ? context.tables.eqSerial->load() : 0;
    if (! eqSynced)
    {
        eqBands = table != nullptr ? delayeq::fromTable (table->load()) : delayeq::defaultBands();
        eqSeenSerial = serial;
        eqSynced = true;
    }
    else if (table != nullptr && serial != eqSeenSerial)
    {
        eqBands = delayeq::fromTable (table->load());
        eqSeenSerial = serial;
    }
    // Copied on every call, not just after a load, so edits made on the page reach the nodes too.
    for (int i = 0; i < kNumEqBands; ++i)
        eqNodeFreqs[(size_t) i] = eqBands[(size_t) i].freqHz;
}

void DelayTerminalUI::eqPushToProcessor()
{
    auto* table = context.tables.eqBands;
    if (table == nullptr)
        return;
    const auto values = delayeq::toTable (eqBands);
    // Stored only when different, so repainting unchanged bands writes nothing.
    if (table->load() != values)
        table->store (values);
}

// Leaves the grid phase to the callers that know the pixel scale. The view holds pointers to this
// page's members, so it must not outlive the page.
void DelayTerminalUI::fillView (DelayView& v, bool withSpectrum) const
{
    const auto& p = context.params;
    v.width = juce::jmax (1, getWidth());
    v.height = juce::jmax (1, getHeight());
    v.s = delaypage::scaleFor (v.width);
    v.t = animPhase;
    v.clock = hologramTime (*this);
    v.grainMs = uiMillis();

    v.order = chainOrder;
    v.disabled = stageDisabled;
    v.locked = stageLock;
    v.soloKind = soloKind;
    v.tileX = tilePosX;
    v.tileY = tilePosY;
    v.tilesInit = chainLayoutDone;
    v.chainSweep = chainSweep;

    v.sat = p.saturation.shownNorm();
    v.satReal = p.saturation ? p.saturation.shown() : 0.0f;
    v.duck = p.ducking.shownNorm();
    v.duckReal = p.ducking ? p.ducking.shown() : 0.0f;
    v.mix = p.mix.shownNorm();
    v.mixReal = p.mix ? p.mix.shown() : 0.0f;
    v.fb = p.feedback.shownNorm();
    v.fbReal = p.feedback ? p.feedback.shown() : 0.0f;
    v.delayMs = p.delayTime ? p.delayTime.shown() : 0.0f;
    v.syncOn = p.syncMode && p.syncMode.norm() > 0.5f;
    v.ppOn = p.pingPong && p.pingPong.norm() > 0.5f;
    v.divIndex = p.noteDivision ? juce::roundToInt (p.noteDivision.value()) : 0;
    v.mode = p.delayMode ? juce::jlimit (0, 3, juce::roundToInt (p.delayMode.value())) : 0;

    v.pitchBendState = pitchBendState;
    v.rangeDisp = p.driftRange ? p.driftRange.shownNorm() : rangeDisp;
    v.rateDisp = p.driftRate ? p.driftRate.shownNorm() : rateDisp;
    v.snapDisp = p.driftGravity ? p.driftGravity.shownNorm() : snapDisp;
    v.mixDisp = p.driftStep1 ? p.driftStep1.shownNorm() : mixDisp;
    v.pilotDisp = pilotDisp;
    v.bendNow = bendDisplay != nullptr ? bendDisplay->load (std::memory_order_relaxed) : 0.0f;
    v.bendHistory = &bendHistory;
    v.bendHistoryCount = bendHistoryCount;

    v.duckGain = duckGain != nullptr ? duckGain->load (std::memory_order_relaxed) : 1.0f;
    v.duckHistory = &duckHistory;
    v.duckHistoryCount = duckHistoryCount;
    v.scopeInput.fill (0.0f);
    if (auto* out = context.tables.output)
    {
        constexpr int n = OutputPublished::kWaveformRingSize;
        const int pos = out->waveformRingPos.load (std::memory_order_relaxed);
        // Takes every fourth sample, newest at index 127 and the one 512 back at index 0. The
        // double modulo keeps the index in range: with pos = 2 and k = 0, -2 becomes n - 2.
        for (int k = 0; k < 128; ++k)
            v.scopeInput[(size_t) (127 - k)] = out->waveformRing[(size_t) (((pos - 4 * (k + 1)) % n + n) % n)].load (std::memory_order_relaxed);
    }

    v.gestureRecording = gestureRecording;
    v.gestureHasData = gestureHasData;
    v.gesturePlaying = gesturePlaying;
    v.gestureRecordProgress = gestureRecordProgress;
    v.laneHasData = gestureLaneHasData;
    v.laneGroupHasData = gestureLaneGroupHasData;
    v.buttonFlash = buttonFlash;
    v.hoverTab = hoverTab;
    v.presetName = delayPresetCurrentName ? delayPresetCurrentName() : juce::String ("Default");
    v.drawerOpen = drawerOpen;

    v.eqBands = &eqBands;
    v.eqNodeFreqs = eqNodeFreqs;
    v.eqSelected = eqSelected;
    v.eqDragNode = eqDragNode;
    v.eqHoverNode = eqHoverNode;
    v.eqResetHover = eqResetHover;
    v.hasSpectrum = context.published != nullptr;
    if (auto* pub = withSpectrum ? context.published : nullptr)
    {
        // The ring is read whole, oldest first from the write position (masked:
        // the engine may be writing it meanwhile).
        const int pos = pub->delaySpectrumPos.load (std::memory_order_relaxed) & (delayeq::kRingSize - 1);
        for (int n = 0; n < delayeq::kRingSize; ++n)
            spectrumRing[(size_t) n] = pub->delaySpectrumRing[(size_t) n].load (std::memory_order_relaxed);
        const double sr = context.tables.sampleRate ? context.tables.sampleRate() : 44100.0;
        delayeq::spectrumLevels (spectrumRing.data(), pos, sr, spectrumTarget);
        v.spectrumTarget = &spectrumTarget;
    }
    // An off fade of 0.25 with a bloom fade of 0.8 gives 0.6; a full off fade gives 0.
    v.bloom = (1.0f - engineOffFade) * bloomFade;
}

void DelayTerminalUI::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    // Pulling comes before the push below: stale bands would differ from the table and be stored
    // over another writer's change.
    eqSyncIn();
    DelayView view;
    fillView (view);
    const float ps = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Where the page's corner lies on the window's device pixels (a window
    // paints from its top-level component's corner, on the grid).
    view.phase = lm::gridPhase (getTopLevelComponent()->getLocalPoint (this, juce::Point<float>()) * ps);
    delaypaint::paintPage (g, view, paintMemory, ps);
    eqPushToProcessor();
}

void DelayTerminalUI::prepareFirstPaint (float ps, int step)
{
    if (getWidth() <= 0 || getHeight() <= 0 || getTopLevelComponent() == nullptr)
        return;
    // The EQ's pieces are keyed by its bands, read in as the paint reads them.
    if (step == 12)
        eqSyncIn();
    DelayView view;
    fillView (view, false);
    // Worked out just as in paint, because a piece made for another phase would be painted again.
    view.phase = lm::gridPhase (getTopLevelComponent()->getLocalPoint (this, juce::Point<float>()) * ps);
    delaypaint::prepareFirstPaint (view, paintMemory, ps, step);
}

void DelayTerminalUI::resized()
{
    paintMemory.dropCaches();
}

void DelayTerminalUI::visibilityChanged()
{
    if (isVisible())
    {
        if (! isTimerRunning())
            startTimer (33);
    }
    else
        stopTimer();
}

void DelayTerminalUI::parentHierarchyChanged()
{
    // isShowing also needs the parents to be visible, so a page inside a hidden parent stops
    // ticking even though its own flag is set.
    if (isShowing())
    {
        if (! isTimerRunning())
            startTimer (33);
    }
    else
        stopTimer();
}
}
