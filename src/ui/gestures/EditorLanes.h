#pragma once

#include "core/GestureSlots.h"
#include "ui/widgets/ZidaSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace lm
{
constexpr int kNumEditorLanes = 57;
constexpr int kNumMirrorAttachments = 35;

// The page groups of the editor's recorder.
enum GesturePageGroup
{
    groupDelay = 0,
    groupMood = 1,
    groupChop = 2,
    groupMoodAndChop = 3,   // counted with both MOOD and CHOP; no lane carries it
    groupNone = 4
};

// One row of the editor's lane table: the parameter the lane records (empty
// for none, or for a tail lane that follows the wet mode), its page group, and
// whether its knob is that parameter's mirror.
struct EditorLaneRow
{
    const char* id;
    int group;
    bool mirror;
};

// The 57 lanes by number. Lane numbers are stored in saved gestures, so rows never move.
extern const std::array<EditorLaneRow, kNumEditorLanes> kEditorLaneRows;

// The parameters bound to mirrors, in the order their attachments are made.
extern const std::array<const char*, kNumMirrorAttachments> kMirrorAttachmentIds;

// One lane of the editor's gesture lanes as the frame and the recorder see it.
struct EditorGestureLane
{
    juce::String id;
    int slot = -1;
    int group = groupNone;
    ZidaSlider* knob = nullptr;
};

// One lane's recording: up to 600 normalised frames.
struct RecorderLane
{
    std::array<float, kMaxGesturePoints> frames {};
    int count = 0;
    double position = 0.0;
    bool hasData = false, touched = false, overridden = false;
    float armValue = 0.0f, referenceValue = 0.0f;

    void clear() noexcept { *this = RecorderLane {}; }
};

// The editor recorder's state between takes.
struct EditorRecorderState
{
    bool recording = false;
    int recordingGroup = groupDelay;
    bool overdub = false;
    int frameCount = 0;
    double startMs = 0.0;
    bool hasGesture = false;
    bool playing = false;
};

// The editor's hidden parameter mirrors, its 57 gesture lanes with their
// knobs and slots, and the recordings behind them. The mirrors are plain
// sliders held by slider attachments (no component of the window): they keep
// their parameter's value and carry the lanes' gesture display.
class EditorLanes
{
public:
    EditorLanes (juce::AudioProcessorValueTreeState& apvts, GestureSlotBank& slots);
    ~EditorLanes();

    // The lanes with their ids, groups, knobs and slots (built by the constructor).
    std::array<EditorGestureLane, kNumEditorLanes> lanes;
    std::array<RecorderLane, kNumEditorLanes> recordings;
    EditorRecorderState recorder;

    // The knob of a lane (lanes 5 and 8 share one).
    ZidaSlider& laneKnob (int lane) noexcept;
    // A mirror by parameter identifier, or null.
    ZidaSlider* mirror (const juce::String& id) noexcept;

    // The double-click on a lane knob: empties the lane, its slot and its knob display.
    void clearLane (int lane) noexcept;

    // Replaces the lanes with the text of the `gestureDelay` state property:
    // every lane and its slot emptied, then the filled lanes committed.
    void readText (const juce::String& text);
    juce::String writeText() const;

    // The slot a lane identifier takes: the first slot bound to that parameter.
    static int slotForId (const juce::String& id) noexcept;

    // A new editor takes over what the processor already plays: every lane
    // whose slot holds points is filled from it. Returns true when any was.
    bool restoreFromSlots();

    // One tick of the lane knobs' gesture display, and the hand-back of a lane
    // whose control the user has moved away from its recording.
    void updateDisplay();

    // Lanes 21, 24, 55 and 56 follow the MOOD and CHOP wet modes.
    void followTailModes (int moodWetMode, int chopWetMode);

    // Whether any lane of a page group (or any lane at all, for -1) holds data.
    bool groupHasData (int group) const noexcept;
    bool laneHasData (int lane) const noexcept;

    // Ends a running take (the recorder itself commits and saves its lanes).
    void stopRecording() noexcept { recorder.recording = false; recorder.overdub = false; }

private:
    float currentValue (const juce::String& id, bool& exists) const;

    juce::AudioProcessorValueTreeState& apvts;
    GestureSlotBank& slots;
    std::array<ZidaSlider, kNumEditorLanes> knobs;   // by lane; lane 8 uses lane 5's
    std::array<ZidaSlider, 5> extraMirrors;          // mirrors that carry no lane
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;

    JUCE_DECLARE_NON_COPYABLE (EditorLanes)
};
}
