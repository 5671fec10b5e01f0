#pragma once

#include "core/GestureSlots.h"
#include "presets/engine/GestureText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <vector>

namespace lm
{
// One recordable control's lane: up to 600 normalised points, one per tick.
struct RecorderLane
{
    std::array<float, kMaxGesturePoints> frames {};
    int count = 0;           // valid points
    bool hasData = false;    // holds a committed recording
    bool touched = false;    // during a take: the control has moved and the lane records
    float armValue = 0.0f;   // the control's value when the lane was armed (or re-armed)
    float refValue = 0.0f;   // the control's value when the lane got its data

    void clear() noexcept { *this = RecorderLane {}; }
};

// How a recorder reads the controls it records: a parameter's normalised
// value by identifier. Returns false, leaving `value` alone, for an empty
// identifier or one that names no parameter.
class GestureParameterSource
{
public:
    virtual ~GestureParameterSource() = default;
    virtual bool readNormalised (const juce::String& id, float& value) const noexcept = 0;
};

// The parameter source over a parameter tree.
class TreeParameterSource final : public GestureParameterSource
{
public:
    explicit TreeParameterSource (juce::AudioProcessorValueTreeState& treeToRead) : tree (treeToRead) {}
    bool readNormalised (const juce::String& id, float& value) const noexcept override;

private:
    juce::AudioProcessorValueTreeState& tree;
};

// What a lane shows of its gesture (the editor's knobs): the recorder writes
// it, the host paints it. Lanes without one show nothing.
class GestureLaneView
{
public:
    virtual ~GestureLaneView() = default;
    // A locked lane keeps its points but is neither committed nor taken back by moves.
    virtual bool isLocked() const noexcept = 0;
    virtual void setMarked (bool laneHoldsData) = 0;
    virtual float glow() const noexcept = 0;
    virtual void setGlow (float glow) = 0;
    // The normalised value being played, -1 for none.
    virtual float displayValue() const noexcept = 0;
    virtual void setDisplayValue (float value) = 0;
    // Shows the value in effect as text (display value, else the control's own).
    virtual void refreshText() = 0;
    virtual void repaintView() = 0;
};

// One lane of a recorder's table.
struct GestureLaneBinding
{
    juce::String id;                   // the parameter recorded; empty for none
    int slot = -1;                     // the processor slot that plays the lane; -1 for none
    int group = 0;                     // the editor's page group (pages: 0)
    GestureLaneView* view = nullptr;   // null: nothing shown, never locked
};

// The first gesture slot whose parameter has this identifier, or -1.
int gestureSlotForId (const juce::String& id) noexcept;

// Which of the two recorder families a host is.
enum class GestureRecorderForm
{
    // The editor: lanes in page groups, takes of one group, fresh or overdub,
    // ending after 10 s by the clock; the lanes' views show the played values.
    editor,
    // A page: every lane in each take, ending after `capacity` ticks; a moved
    // data lane is taken back during a take.
    page
};

struct GestureRecorderSetup
{
    GestureRecorderForm form = GestureRecorderForm::page;
    // The text: its lane count (the table's size) and points per lane (the
    // capacity: 600 for the editor, 300 for the pages).
    gesturetext::Kind text = gesturetext::texture;
    // Editor form: a take ends on the first tick at or after this many ms.
    double takeLengthMs = 10000.0;
    // Editor form: the group whose lanes the editor never records (-1: none).
    // Their slots are shared with the pages' own recorders, so a stop, a text
    // read or a first-tick restore leaves those slots alone unless the lane
    // itself holds data: a DELAY take never silences a TEXTURE loop.
    int sharedGroup = -1;

    static GestureRecorderSetup editor (int sharedGroup = -1)
    {
        return { GestureRecorderForm::editor, gesturetext::delay, 10000.0, sharedGroup };
    }
    static GestureRecorderSetup page (const gesturetext::Kind& kind) { return { GestureRecorderForm::page, kind, 10000.0, -1 }; }
};

// Records control moves into lanes, hands them to the processor's gesture
// slots, which loop them in place of their parameters, takes a control back
// from its gesture when the user moves it, and keeps the lanes as text.
// A plain object of the message thread, owned by its host (the editor, or one
// of the TEXTURE, HARMONIC and DIFFUSION pages), which calls it from its timer
// and its controls. Slots are written only through lmGestureCommit,
// lmGestureStop, lmGestureStopAndEmpty and lmGestureResume; a lane whose slot
// is outside 0..93, whose id is empty or whose parameter is missing never
// writes one. A record tick allocates nothing.
class GestureRecorder
{
public:
    GestureRecorder (const GestureRecorderSetup& setup, std::vector<GestureLaneBinding> laneTable,
                     GestureSlotBank* slots = nullptr, const GestureParameterSource* parameters = nullptr);

    // Points the recorder at the processor's slots and the parameters (either
    // may be null: a recorder without them records nothing and writes no slot).
    void attach (GestureSlotBank* slots, const GestureParameterSource* parameters) noexcept;

    // Receives the lanes' text after every stop, clear and lane clear (the
    // host stores it in its state property). Unset: nothing is stored.
    std::function<void (const juce::String&)> storeText;

    // --- arming ------------------------------------------------------------------
    // Page form: a take of every lane; stops the lanes' slots.
    void startRecording();
    // Editor form: a fresh take of group g: the group's slots stop, every lane is armed.
    void startFresh (int group);
    // Editor form: a take of group g over its lanes with data, which keep
    // playing; a fresh take when no lane of g holds data.
    void startOverdub (int group);

    // --- per tick ----------------------------------------------------------------
    // The record tick: samples the armed controls, or ends the take at its
    // limit (editor: the clock; pages: `capacity` ticks). Nothing when not recording.
    void tick();
    // Taking controls back from their gestures. Page form: while not
    // recording and playing, a lane moved more than 0.02 from its reference
    // stops playing. Editor form (run while the window has focus): the same
    // for lanes of any group, emptying them (re-arming them in an overdub),
    // and the views' display of the played values.
    void overrideTick();

    // --- stop, clear, playback ---------------------------------------------------
    // Ends a take: touched lanes get the take's points; every lane with a slot
    // is committed (holding data, not locked) or its slot stopped and emptied;
    // the text is stored.
    void stop();
    // Page form: empties every lane and slot and ends a take without commit.
    // Editor form: empties the lanes of group g and their slots. Stores the text.
    void clearAll (int group = 0);
    // Empties one lane and its slot (the editor's knob double-click); stores the text.
    void clearLane (int lane);
    // Editor form: the play rule for group g's slots: a slot with points plays
    // when `lanesPlaying` is set, its lane holds data and is not locked.
    void pushPlaybackState (int group);

    // --- restores ----------------------------------------------------------------
    // Replaces every lane with a text: all lanes and their slots emptied, then
    // the lanes in the text filled and committed (locked ones not committed).
    void readText (const juce::String& text);
    juce::String writeText() const;
    // Fills every lane whose slot holds points from the slot (a new editor
    // taking over what the processor plays). True when any was.
    bool restoreFromSlots();

    // --- state -------------------------------------------------------------------
    int numLanes() const noexcept { return (int) lanes.size(); }
    int capacity() const noexcept { return setup.text.capacity; }
    const GestureRecorderSetup& getSetup() const noexcept { return setup; }
    const GestureLaneBinding& binding (int lane) const noexcept { return bindings[(size_t) lane]; }
    const RecorderLane& lane (int index) const noexcept { return lanes[(size_t) index]; }
    RecorderLane& lane (int index) noexcept { return lanes[(size_t) index]; }
    // Rebinds a lane to another parameter (the editor's tail lanes follow the wet modes).
    void setLaneId (int lane, const juce::String& id);
    void setLaneView (int lane, GestureLaneView* view) noexcept;

    bool laneHasData (int lane) const noexcept;
    // Whether a lane of group g (any lane, for -1) holds data.
    bool groupHasData (int group) const noexcept;
    // Take progress 0..1: editor by the clock, pages by ticks.
    float progress() const noexcept;
    // Milliseconds since the take began (editor form).
    double elapsedMs() const noexcept;

    bool recording = false;
    int frameCount = 0;
    bool lanesHaveData = false;
    bool lanesPlaying = false;
    float recordProgress = 0.0f;   // pages: frameCount / capacity
    double recordStartMs = 0.0;    // editor: the take's start on the interface clock
    int recordGroup = 0;           // editor: the group being recorded
    bool overdub = false;          // editor: the take keeps the lanes that hold data

private:
    bool isEditor() const noexcept { return setup.form == GestureRecorderForm::editor; }
    // A lane of the shared group: its slot belongs to a page's recorder too.
    bool sharesSlot (int lane) const noexcept { return isEditor() && bindings[(size_t) lane].group == setup.sharedGroup; }
    bool read (int lane, float& value) const noexcept;
    bool isLocked (int lane) const noexcept;
    // The lane's slot when it may be written (in range, id present, parameter found), else -1.
    int writableSlot (int lane) const noexcept;
    void emptySlot (int lane) noexcept;
    void recordLane (int lane, float value) noexcept;
    void resetView (int lane);
    void armLanes (bool overdubTake);
    void pageOverride();
    void editorOverride();
    void storeTheText();

    GestureRecorderSetup setup;
    std::vector<GestureLaneBinding> bindings;
    std::vector<RecorderLane> lanes;
    GestureSlotBank* bank = nullptr;
    const GestureParameterSource* source = nullptr;
};
}
