/*
 * Records the movements of controls into lanes and hands them to playback slots. A take starts by
 * noting where each control stands; tick() then samples the controls once per frame, and stop()
 * turns the lanes that moved into gestures and commits them to the bank. Between takes
 * overrideTick() watches for controls the user moves away from their reference, and ends those
 * gestures. The editor's recorder works on one page group at a time and limits a take by time,
 * while the other kind works on all its lanes and counts frames. Gestures are saved and restored
 * as text, or read back from the slots.
 */
#include "ui/gestures/GestureRecorder.h"
#include "ui/look/UiClock.h"

#include <cmath>

namespace lm
{
namespace
{
    // A control starts recording once it has moved more than this from its
    // arm value, and is taken back from its gesture once it is more than
    // kGestureTakeBack from its reference. The small allowance keeps a move of
    // exactly the threshold, as the user set it, below it after the float
    // rounding of the normalised values.
    constexpr float kGestureMoveAllowance = 1.0e-6f;
    constexpr float kGestureStartMove = 0.005f + kGestureMoveAllowance;
    // With a reference of 0.50, a control at 0.52 still leaves its gesture playing and one at 0.53
    // ends it. Starting to record takes only a quarter of that move.
    constexpr float kGestureTakeBack = 0.02f + kGestureMoveAllowance;
}

// Returns false and leaves value untouched when the id is empty or unknown. Callers rely on this
// to pass over lanes that have no parameter.
bool TreeParameterSource::readNormalised (const juce::String& id, float& value) const noexcept
{
    if (id.isEmpty())
        return false;
    auto* parameter = tree.getParameter (id);
    if (parameter == nullptr)
        return false;
    value = parameter->getValue();
    return true;
}

// The lowest matching slot wins when several are bound to the same parameter; -1 means none.
int gestureSlotForId (const juce::String& id) noexcept
{
    if (id.isEmpty())
        return -1;
    for (int k = 0; k < kNumGestureSlots; ++k)
        if (id == gestureSlotParamId (k))
            return k;
    return -1;
}

GestureRecorder::GestureRecorder (const GestureRecorderSetup& s, std::vector<GestureLaneBinding> laneTable,
                                  GestureSlotBank* slots, const GestureParameterSource* parameters)
    : setup (s), bindings (std::move (laneTable)), lanes (bindings.size()), bank (slots), source (parameters)
{
    // progress and the take's end both depend on the capacity, so it is at least 1, and no take
    // can grow past kMaxGesturePoints.
    setup.text.capacity = juce::jlimit (1, kMaxGesturePoints, setup.text.capacity);
    jassert ((int) bindings.size() == setup.text.laneCount);
}

// Both pointers are borrowed and either may be null: without a source no lane can be read, and
// without a bank no slot is written. The lanes keep their points.
void GestureRecorder::attach (GestureSlotBank* slots, const GestureParameterSource* parameters) noexcept
{
    bank = slots;
    source = parameters;
}

//==============================================================================
bool GestureRecorder::read (int lane, float& value) const noexcept
{
    // The lane number is not checked here, so callers must pass a valid one.
    return source != nullptr && source->readNormalised (bindings[(size_t) lane].id, value);
}

// A lane without a view counts as unlocked.
bool GestureRecorder::isLocked (int lane) const noexcept
{
    auto* view = bindings[(size_t) lane].view;
    return view != nullptr && view->isLocked();
}

// Gives the lane's slot, or -1 when there is no bank, the slot number is out of range or the
// lane's parameter cannot be read. The value read is thrown away; only the success counts. Nearly
// all writes to the bank go through this check.
int GestureRecorder::writableSlot (int lane) const noexcept
{
    const int slot = bindings[(size_t) lane].slot;
    float unused = 0.0f;
    if (bank == nullptr || slot < 0 || slot >= kNumGestureSlots || ! read (lane, unused))
        return -1;
    return slot;
}

void GestureRecorder::emptySlot (int lane) noexcept
{
    if (const int slot = writableSlot (lane); slot >= 0)
        lmGestureStopAndEmpty (*bank, slot);
}

void GestureRecorder::resetView (int lane)
{
    if (auto* view = bindings[(size_t) lane].view)
    {
        view->setMarked (false);
        view->setGlow (0.0f);
        // A negative display value means that nothing is being played; editorOverride() tests for
        // it.
        view->setDisplayValue (-1.0f);
        view->refreshText();
    }
}

void GestureRecorder::storeTheText()
{
    // The callback is optional; without one nothing is saved.
    if (storeText)
        storeText (writeText());
}

// Only the id changes. The slot, the view and the recorded points stay with the lane, which lets a
// tail lane switch parameters and keep its gesture.
void GestureRecorder::setLaneId (int lane, const juce::String& id)
{
    if (lane >= 0 && lane < numLanes())
        bindings[(size_t) lane].id = id;
}

void GestureRecorder::setLaneView (int lane, GestureLaneView* view) noexcept
{
    if (lane >= 0 && lane < numLanes())
        bindings[(size_t) lane].view = view;
}

bool GestureRecorder::laneHasData (int lane) const noexcept
{
    return lane >= 0 && lane < numLanes() && lanes[(size_t) lane].hasData;
}

// A negative group asks about all the lanes.
bool GestureRecorder::groupHasData (int group) const noexcept
{
    for (size_t i = 0; i < lanes.size(); ++i)
        if (lanes[i].hasData && (group < 0 || bindings[i].group == group))
            return true;
    return false;
}

double GestureRecorder::elapsedMs() const noexcept
{
    return recording ? uiMillis() - recordStartMs : 0.0;
}

float GestureRecorder::progress() const noexcept
{
    if (! recording)
        return 0.0f;
    if (isEditor())
        return (float) juce::jlimit (0.0, 1.0, elapsedMs() / setup.takeLengthMs);
    return recordProgress;
}

//==============================================================================
// Arming.

void GestureRecorder::startRecording()
{
    recording = true;
    frameCount = 0;
    recordProgress = 0.0f;
    // Playback ends for every lane before the take, so that the slots do not move the controls
    // while they are being sampled.
    lanesPlaying = false;
    for (int l = 0; l < numLanes(); ++l)
    {
        if (const int slot = writableSlot (l); slot >= 0)
            lmGestureStop (*bank, slot);
        auto& lane = lanes[(size_t) l];
        lane.touched = false;
        if (float v = 0.0f; read (l, v))
        {
            lane.armValue = v;
            // A lane that already has a gesture is measured from where its control stands now.
            // tick() then takes it back only if the user moves it during this take.
            if (lane.hasData)
                lane.refValue = v;
        }
    }
}

void GestureRecorder::armLanes (bool overdubTake)
{
    for (int l = 0; l < numLanes(); ++l)
    {
        auto& lane = lanes[(size_t) l];
        lane.touched = false;
        if (float v = 0.0f; read (l, v))
        {
            // In an overdub the lanes with data play on and need a fresh reference for
            // editorOverride(). The other lanes need an arm value, from which recordLane() detects
            // the first move.
            if (overdubTake && lane.hasData)
                lane.refValue = v;
            else
                lane.armValue = v;
        }
    }
}

void GestureRecorder::startFresh (int group)
{
    recordGroup = group;
    recording = true;
    overdub = false;
    frameCount = 0;
    recordStartMs = uiMillis();
    // Must be cleared before pushPlaybackState(), which would otherwise resume the lanes with
    // data. Their points are not deleted: a lane the user does not move in this take keeps its old
    // gesture, and stop() commits it again.
    lanesPlaying = false;
    pushPlaybackState (group);   // with playing off: the group's slots stop
    armLanes (false);
}

void GestureRecorder::startOverdub (int group)
{
    // Without any gesture to play along with, an overdub is just a fresh take.
    if (! groupHasData (group))
    {
        startFresh (group);
        return;
    }
    recordGroup = group;
    recording = true;
    overdub = true;
    frameCount = 0;
    recordStartMs = uiMillis();
    lanesPlaying = true;
    pushPlaybackState (group);   // the group's lanes with data play on
    armLanes (true);
}

//==============================================================================
// The record tick.

void GestureRecorder::recordLane (int l, float v) noexcept
{
    // The caller makes sure that frameCount is below the capacity. All lanes write at the same
    // index, which keeps them in time with each other. For a control armed at 0.30 that first
    // moves at frame 40 to 0.42, frames 0 to 39 are filled with 0.30 and frame 40 gets 0.42.
    auto& lane = lanes[(size_t) l];
    if (lane.touched)
    {
        lane.frames[(size_t) frameCount] = v;
    }
    else if (std::abs (v - lane.armValue) > kGestureStartMove)
    {
        // The time before the first move holds the value the control was armed with.
        std::fill (lane.frames.begin(), lane.frames.begin() + frameCount, lane.armValue);
        lane.touched = true;
        lane.frames[(size_t) frameCount] = v;
    }
}

void GestureRecorder::tick()
{
    if (! recording)
        return;

    const bool editor = isEditor();
    // Checked before sampling, so no lane is ever written past the capacity. The editor's takes
    // also end by the clock, whichever comes first, as the rate of the ticks may vary.
    if (frameCount >= capacity() || (editor && uiMillis() - recordStartMs >= setup.takeLengthMs))
    {
        stop();
        return;
    }

    for (int l = 0; l < numLanes(); ++l)
    {
        auto& lane = lanes[(size_t) l];
        float v = 0.0f;
        if (editor)
        {
            // Lanes of other groups are ignored, and in an overdub so are those already playing a
            // gesture, since their values come from playback and not from the user.
            if (bindings[(size_t) l].group != recordGroup || (overdub && lane.hasData) || ! read (l, v))
                continue;
        }
        else
        {
            if (! read (l, v))
                continue;
            if (lane.hasData)
            {
                // A lane with data keeps it while its control stays near its reference;
                // moved further, it is taken back and records afresh from here.
                if (isLocked (l) || std::abs (v - lane.refValue) <= kGestureTakeBack)
                    continue;
                lane.hasData = false;
                lane.touched = false;
                lane.count = 0;
                // Arming at v means that recordLane() sees no move in this same tick. Recording
                // starts with the next move beyond the threshold, and the frames before it are
                // filled with v.
                lane.armValue = v;
                emptySlot (l);
            }
        }
        recordLane (l, v);
    }

    // Counts even when no control has moved, so the time before the first move is part of the
    // take.
    ++frameCount;
    if (! editor)
        recordProgress = (float) frameCount / (float) capacity();
}

//==============================================================================
// Stop, clear, playback.

void GestureRecorder::stop()
{
    recording = false;

    for (int l = 0; l < numLanes(); ++l)
    {
        auto& lane = lanes[(size_t) l];
        // Lanes that were not touched keep whatever gesture they had before the take.
        if (lane.touched && frameCount > 0)
        {
            lane.hasData = true;
            lane.count = juce::jmin (frameCount, capacity());
            // The reference is where the control rests now, not the last recorded point. Otherwise
            // overrideTick() could take the difference for a new move and end the gesture at once.
            if (float v = 0.0f; read (l, v))
                lane.refValue = v;
            if (auto* view = bindings[(size_t) l].view)
                view->setMarked (true);
        }
        lane.touched = false;
    }

    // Every lane hands its slot its points again (from the first point), or stops it.
    for (int l = 0; l < numLanes(); ++l)
    {
        const int slot = writableSlot (l);
        // A lane that shares its slot and has no data must leave the slot alone, or it would wipe
        // the points its partner has put there.
        if (slot < 0 || (sharesSlot (l) && ! lanes[(size_t) l].hasData))
            continue;
        const auto& lane = lanes[(size_t) l];
        // A locked lane keeps its points here and in the saved text, but its slot is emptied so
        // that it does not play.
        if (lane.hasData && lane.count > 0 && ! isLocked (l))
            lmGestureCommit (*bank, slot, lane.frames.data(), lane.count);
        else
            lmGestureStopAndEmpty (*bank, slot);
    }

    overdub = false;
    if (groupHasData (-1))
        lanesHaveData = lanesPlaying = true;
    storeTheText();
}

// The editor clears only the given group and lets a running take go on. The other kind ignores the
// group, clears every lane and also ends the take.
void GestureRecorder::clearAll (int group)
{
    const bool editor = isEditor();
    for (int l = 0; l < numLanes(); ++l)
    {
        if (editor && bindings[(size_t) l].group != group)
            continue;
        emptySlot (l);
        lanes[(size_t) l].clear();
        resetView (l);
    }

    if (editor)
    {
        // Other groups may still hold gestures, so playback is switched off only when the last one
        // is gone.
        if (! groupHasData (-1))
            lanesHaveData = lanesPlaying = false;
    }
    else
    {
        recording = lanesHaveData = lanesPlaying = false;
        frameCount = 0;
        recordProgress = 0.0f;
    }
    storeTheText();
}

// An invalid lane number is ignored. The playing flags are not updated here; the next
// overrideTick() does that once it finds no lane with data.
void GestureRecorder::clearLane (int l)
{
    if (l < 0 || l >= numLanes())
        return;
    emptySlot (l);
    lanes[(size_t) l].clear();
    resetView (l);
    // Stored at once, so a cleared lane does not come back with the next
    // editor or the host's next save.
    storeTheText();
}

// Brings the slots in line with lanesPlaying, which must be set beforehand. Only the playing state
// changes, not the points, so a stopped lane can be resumed later. The group matters only in the
// editor.
void GestureRecorder::pushPlaybackState (int group)
{
    for (int l = 0; l < numLanes(); ++l)
    {
        if (isEditor() && bindings[(size_t) l].group != group)
            continue;
        const int slot = writableSlot (l);
        if (slot < 0)
            continue;
        if (lanesPlaying && lanes[(size_t) l].hasData && ! isLocked (l))
            lmGestureResume (*bank, slot);   // stays stopped without points
        else
            lmGestureStop (*bank, slot);
    }
}

//==============================================================================
// Taking controls back, and the views.

void GestureRecorder::overrideTick()
{
    if (isEditor())
        editorOverride();
    else
        pageOverride();
}

void GestureRecorder::pageOverride()
{
    // During a take tick() does its own take-back, so this stays out of the way.
    if (recording || ! lanesPlaying)
        return;
    for (int l = 0; l < numLanes(); ++l)
    {
        auto& lane = lanes[(size_t) l];
        float v = 0.0f;
        if (! lane.hasData || lane.count == 0 || isLocked (l) || ! read (l, v))
            continue;
        if (std::abs (v - lane.refValue) > kGestureTakeBack)
        {
            lane.hasData = false;   // the points stay, but are no longer played or saved
            emptySlot (l);
        }
    }
    if (! groupHasData (-1))
        lanesHaveData = lanesPlaying = false;
}

// Fades the views of lanes that do not play, clears the lanes whose control the user has taken
// back, and shows the played value of the rest. Unlike pageOverride() it also runs during an
// overdub.
void GestureRecorder::editorOverride()
{
    auto fade = [] (GestureLaneView& view)
    {
        // Read before the value is reset, so the text is refreshed once when playback ends and not
        // again on every later tick. The glow loses a tenth per tick and is down to about a third
        // after ten.
        const bool wasShown = view.displayValue() >= 0.0f;
        view.setGlow (view.glow() * 0.9f);
        view.setDisplayValue (-1.0f);
        if (wasShown)
            view.refreshText();
    };

    if (! lanesPlaying)
    {
        for (auto& b : bindings)
            if (b.view != nullptr)
                fade (*b.view);
        return;
    }

    // In a fresh take the moves of the controls are the recording itself and must not clear any
    // lane.
    const bool overrideAllowed = ! recording || overdub;
    bool anyData = false;
    for (int l = 0; l < numLanes(); ++l)
    {
        auto& lane = lanes[(size_t) l];
        auto* view = bindings[(size_t) l].view;
        if (! lane.hasData || lane.count == 0)
        {
            if (view != nullptr)
                fade (*view);
            continue;
        }

        float v = 0.0f;
        if (overrideAllowed && ! isLocked (l) && read (l, v) && std::abs (v - lane.refValue) > kGestureTakeBack)
        {
            // The user took the control back: the lane stops and empties; in an
            // overdub it is armed again, so it records from this moment on.
            emptySlot (l);
            lane.clear();
            resetView (l);
            // Set after clear(), so that the clearing cannot undo it. The lane now counts as armed
            // at v, and tick() will fill the earlier frames of the take with that value.
            if (recording)
                lane.armValue = v;
            continue;
        }

        anyData = true;
        if (view == nullptr)
            continue;
        const int slot = bindings[(size_t) l].slot;
        if (bank != nullptr && slot >= 0 && slot < kNumGestureSlots
            && bank->gestureSlots[(size_t) slot].playing.load (std::memory_order_relaxed))
        {
            const float d = lmGestureCurrentNorm (*bank, slot);
            const float previous = view->displayValue();
            // The glow follows the speed of the played value: a change of 0.02 since the last tick
            // gives 0.3, and about 0.067 or more gives the full 1. The first tick has no previous
            // value to compare with and so starts at 0.
            view->setGlow (previous < 0.0f ? 0.0f : juce::jmin (1.0f, 15.0f * std::abs (d - previous)));
            view->setDisplayValue (d);
            view->refreshText();
            view->repaintView();
        }
        else
        {
            fade (*view);
        }
    }
    // The flags stay on during an overdub even when every gesture has been taken back, since new
    // ones are still being recorded.
    if (! anyData && ! recording)
        lanesHaveData = lanesPlaying = false;
}

//==============================================================================
// Restores.

void GestureRecorder::readText (const juce::String& text)
{
    for (int l = 0; l < numLanes(); ++l)
    {
        // All lanes are emptied before the text is read, so a lane missing from the text ends up
        // empty instead of keeping its old gesture. A shared slot is emptied only by a lane that
        // has data, as in stop().
        if (! sharesSlot (l) || lanes[(size_t) l].hasData)
            emptySlot (l);
        lanes[(size_t) l].clear();
        resetView (l);
    }

    const auto read = gesturetext::read (text, numLanes(), capacity());
    bool any = false;
    for (int l = 0; l < numLanes() && l < (int) read.size(); ++l)
    {
        const auto& points = read[(size_t) l];
        if (points.empty())
            continue;
        auto& lane = lanes[(size_t) l];
        // The points beyond the capacity are dropped.
        lane.count = juce::jmin ((int) points.size(), capacity());
        std::copy (points.begin(), points.begin() + lane.count, lane.frames.begin());
        lane.hasData = true;
        // The local variable read hides the method of that name, hence this->. The reference is
        // taken from the control's present value, so restoring a gesture does not count as a move.
        if (float v = 0.0f; this->read (l, v))
        {
            lane.refValue = v;
            if (! isEditor())
                lane.armValue = v;
        }
        if (auto* view = bindings[(size_t) l].view)
            view->setMarked (true);
        any = true;
        // A locked lane gets its points and its mark but is not handed to its slot.
        if (const int slot = writableSlot (l); slot >= 0 && ! isLocked (l))
            lmGestureCommit (*bank, slot, lane.frames.data(), lane.count);
    }
    if (any)
        lanesHaveData = lanesPlaying = true;
}

// Only lanes with valid data are written. After pageOverride() has ended a gesture its points are
// still in memory, but hasData is false and they are left out.
juce::String GestureRecorder::writeText() const
{
    juce::MemoryOutputStream text;
    for (int l = 0; l < numLanes(); ++l)
        if (const auto& lane = lanes[(size_t) l]; lane.hasData && lane.count > 0)
            gesturetext::appendLane (text, l, lane.frames.data(), lane.count);
    return text.toString();
}

// Rebuilds the lanes from what the bank already holds, the reverse of stop(). Returns whether any
// lane was filled. Lanes that share a slot are passed over, since the slot does not tell which of
// them its points belong to.
bool GestureRecorder::restoreFromSlots()
{
    if (bank == nullptr)
        return false;
    bool any = false, anyPlaying = false;
    for (int l = 0; l < numLanes(); ++l)
    {
        const int s = bindings[(size_t) l].slot;
        if (s < 0 || s >= kNumGestureSlots || sharesSlot (l))
            continue;
        const auto& slot = bank->gestureSlots[(size_t) s];
        // The count is loaded with acquire before the values, so that points written ahead of a
        // released count are visible to the relaxed reads below.
        const int count = juce::jmin (slot.count.load (std::memory_order_acquire), capacity());
        if (count < 1)
            continue;
        auto& lane = lanes[(size_t) l];
        for (int i = 0; i < count; ++i)
            lane.frames[(size_t) i] = slot.values[(size_t) i].load (std::memory_order_relaxed);
        lane.count = count;
        lane.hasData = true;
        lane.touched = false;
        if (float v = 0.0f; read (l, v))
            lane.armValue = lane.refValue = v;
        if (auto* view = bindings[(size_t) l].view)
            view->setMarked (true);
        any = true;
        anyPlaying = anyPlaying || slot.playing.load (std::memory_order_relaxed);
    }
    if (any)
    {
        lanesHaveData = true;
        // Only switched on, never off: when every slot found was stopped, the lanes have data but
        // lanesPlaying keeps its former state.
        if (anyPlaying)
            lanesPlaying = true;
    }
    return any;
}
}
