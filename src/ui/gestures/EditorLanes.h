#pragma once

#include "core/GestureSlots.h"
#include "ui/gestures/GestureRecorder.h"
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
    groupNone = 4   // never recorded; their slots are the pages' recorders' too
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

// A lane knob as the recorder sees it: its gesture mark, glow, played value and lock.
class KnobLaneView final : public GestureLaneView
{
public:
    ZidaSlider* knob = nullptr;

    bool isLocked() const noexcept override { return knob->locked; }
    void setMarked (bool marked) override { knob->hasGesture = marked; }
    float glow() const noexcept override { return knob->gestureGlow; }
    void setGlow (float glow) override { knob->gestureGlow = glow; }
    float displayValue() const noexcept override { return knob->displayOverride; }
    void setDisplayValue (float value) override { knob->displayOverride = value; }
    void refreshText() override { knob->refreshGestureText(); }
    void repaintView() override { knob->repaint(); }
};

// The editor's hidden parameter mirrors, its 57 gesture lanes with their
// knobs and slots, and the recorder behind them. The mirrors are plain
// sliders held by slider attachments (no component of the window): they keep
// their parameter's value and carry the lanes' gesture display.
class EditorLanes
{
public:
    EditorLanes (juce::AudioProcessorValueTreeState& apvts, GestureSlotBank& slots);
    ~EditorLanes();

    // The knob of a lane (lanes 5 and 8 share one).
    ZidaSlider& laneKnob (int lane) noexcept;
    const ZidaSlider& laneKnob (int lane) const noexcept { return const_cast<EditorLanes*> (this)->laneKnob (lane); }
    // A mirror by parameter identifier, or null.
    ZidaSlider* mirror (const juce::String& id) noexcept;

    // The slot a lane identifier takes: the first slot bound to that parameter.
    static int slotForId (const juce::String& id) noexcept { return gestureSlotForId (id); }

    // Lanes 21, 24, 55 and 56 follow the MOOD and CHOP wet modes.
    void followTailModes (int moodWetMode, int chopWetMode);

private:
    TreeParameterSource parameters;
    std::array<ZidaSlider, kNumEditorLanes> knobs;   // by lane; lane 8 uses lane 5's
    std::array<ZidaSlider, 5> extraMirrors;          // mirrors that carry no lane
    std::array<KnobLaneView, kNumEditorLanes> views;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;

public:
    // The recorder of the DELAY, MOOD and CHOP lanes (the lane numbers are
    // the rows of kEditorLaneRows).
    GestureRecorder recorder;

    JUCE_DECLARE_NON_COPYABLE (EditorLanes)
};
}
