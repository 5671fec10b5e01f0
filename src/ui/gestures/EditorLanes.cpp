/*
 * Ties the editor's gesture lanes to parameters, knobs and playback slots. The constructor builds
 * the recorder from the lane table, attaches the hidden sliders to their parameters, and gives
 * each lane a view onto its knob. Four tail lanes have no fixed parameter: followTailModes()
 * points them at those of the current wet modes, once at construction and again when the modes
 * change. Rows, slots and knobs are all found by lane number, so the numbers used here must agree
 * with the rows of the table.
 */
#include "ui/gestures/EditorLanes.h"

namespace lm
{
// clang-format off
const std::array<EditorLaneRow, kNumEditorLanes> kEditorLaneRows = { {
    /*  0 */ { "delayTime", groupDelay, true }, { "feedback", groupDelay, true }, { "mix", groupDelay, true },
    /*  3 */ { "saturation", groupDelay, true }, { "ducking", groupDelay, true }, { "", groupDelay, false },
    /*  6 */ { "", groupDelay, false }, { "", groupDelay, false }, { "", groupDelay, false },
    /*  9 */ { "harmAmount", groupNone, true }, { "harmMix", groupNone, true }, { "texSwell", groupNone, true },
    /* 12 */ { "texWarp", groupNone, true }, { "texDarkness", groupNone, true }, { "texCharacter", groupNone, true },
    /* 15 */ { "", groupNone, false }, { "texMix", groupNone, true }, { "moodClock", groupMood, true },
    /* 18 */ { "moodModify", groupMood, true }, { "moodLength", groupMood, true }, { "moodMix", groupMood, true },
    /* 21 */ { "", groupMood, false }, { "", groupNone, false }, { "outputGain", groupNone, true },
    /* 24 */ { "", groupMood, false }, { "moodTone", groupMood, true }, { "", groupMood, false },
    /* 27 */ { "driftRange", groupDelay, false }, { "driftRate", groupDelay, false }, { "driftGravity", groupDelay, false },
    /* 30 */ { "driftStep1", groupDelay, false }, { "", groupDelay, false }, { "", groupDelay, false },
    /* 33 */ { "", groupDelay, false }, { "", groupDelay, false }, { "", groupDelay, false },
    /* 36 */ { "chopSize", groupChop, true }, { "chopDensity", groupChop, true }, { "chopShuffle", groupChop, true },
    /* 39 */ { "chopRepeat", groupChop, true }, { "chopFlip", groupChop, true }, { "chopGate", groupChop, true },
    /* 42 */ { "chopGrain", groupChop, true }, { "chopDepth", groupChop, false }, { "chopTexture", groupChop, false },
    /* 45 */ { "chopSpray", groupChop, false }, { "chopBlend", groupChop, false }, { "moodShape", groupMood, false },
    /* 48 */ { "moodSpread", groupMood, false }, { "moodDirection", groupMood, false }, { "moodDamp", groupMood, true },
    /* 51 */ { "moodWidth", groupMood, true }, { "chopMix", groupChop, true }, { "chopDamp", groupChop, true },
    /* 54 */ { "chopWidth", groupChop, true }, { "", groupChop, false }, { "", groupChop, false },
} };

// mirror() must find each name here, either in a lane row marked as a mirror or among
// kExtraMirrorIds. The constructor skips a name it cannot find without any message, and that
// slider would then not follow its parameter.
const std::array<const char*, kNumMirrorAttachments> kMirrorAttachmentIds = {
    "moodDamp", "moodWidth", "delayTime", "feedback", "mix", "saturation", "ducking",
    "harmAmount", "harmMix", "harmDensity", "harmMovement", "harmDecay", "harmShimmer",
    "texSwell", "texWarp", "texDarkness", "texCharacter", "texWidenRate", "texMix",
    "moodClock", "moodModify", "moodLength", "moodMix", "chopMix", "chopDamp", "chopWidth", "moodTone",
    "outputGain", "chopSize", "chopDensity", "chopShuffle", "chopRepeat", "chopFlip", "chopGate", "chopGrain",
};
// clang-format on

namespace
{
    // Mirrors that carry no lane, in attachment order.
    constexpr const char* kExtraMirrorIds[] = { "harmDensity", "harmMovement", "harmDecay", "harmShimmer", "texWidenRate" };
    // Lane 8 has no knob of its own; laneKnob() sends it to lane 5's.
    constexpr int kSharedKnobLane = 5, kSharingLane = 8;

    // The wet mode, 0 to 2, indexes these four lists, so the order of their entries must stay the
    // same in all of them.
    constexpr const char* kMoodTailTimeIds[] = { "moodTimeRev", "moodTimeDly", "moodTimePit" };
    constexpr const char* kMoodTailAmountIds[] = { "moodAmtRev", "moodAmtDly", "moodAmtPit" };
    constexpr const char* kChopTailTimeIds[] = { "chopTimeRev", "chopTimeDly", "chopTimePit" };
    constexpr const char* kChopTailAmountIds[] = { "chopAmtRev", "chopAmtDly", "chopAmtPit" };

    // The lane table: ids and groups by row, slots by table search, the four
    // tail lanes fixed to the slots that follow the wet modes.
    std::vector<GestureLaneBinding> editorLaneTable()
    {
        std::vector<GestureLaneBinding> table ((size_t) kNumEditorLanes);
        for (int lane = 0; lane < kNumEditorLanes; ++lane)
        {
            auto& b = table[(size_t) lane];
            b.id = kEditorLaneRows[(size_t) lane].id;
            b.group = kEditorLaneRows[(size_t) lane].group;
            // A row with an empty id gets -1, which means no slot.
            b.slot = gestureSlotForId (b.id);
        }
        // The rows of these four lanes have empty ids, so the search above found nothing for them.
        // Their slots stay fixed while followTailModes() changes the parameter they record.
        table[21].slot = kMoodTailTimeSlot;
        table[24].slot = kMoodTailAmountSlot;
        table[55].slot = kChopTailTimeSlot;
        table[56].slot = kChopTailAmountSlot;
        return table;
    }

    int laneWetMode (juce::AudioProcessorValueTreeState& apvts, const char* id)
    {
        // The raw value is the parameter's plain value, not the normalised one, so it can be used
        // as a mode number. A missing parameter counts as mode 0.
        auto* value = apvts.getRawParameterValue (id);
        return value != nullptr ? (int) value->load (std::memory_order_relaxed) : 0;
    }
}

// The recorder keeps the address of parameters, which is declared ahead of it and so is built
// first and destroyed last. The bank is not owned and has to outlive this object.
EditorLanes::EditorLanes (juce::AudioProcessorValueTreeState& apvts, GestureSlotBank& bank)
    : parameters (apvts), recorder (GestureRecorderSetup::editor (groupNone), editorLaneTable(), &bank, &parameters)
{
    // An attachment is made only when both the slider and the parameter exist, as it needs the two
    // from the start.
    for (auto& attachmentId : kMirrorAttachmentIds)
        if (auto* knob = mirror (attachmentId); knob != nullptr && apvts.getParameter (attachmentId) != nullptr)
            attachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, attachmentId, *knob));

    for (int lane = 0; lane < kNumEditorLanes; ++lane)
    {
        auto& knob = laneKnob (lane);
        knob.laneIndex = lane;   // a shared knob ends with the later lane's number
        knob.onDoubleClick = [this] (int index) { recorder.clearLane (index); };
        // The knob must be set before the recorder gets the view, because the view's methods use
        // the pointer without checking it.
        views[(size_t) lane].knob = &knob;
        recorder.setLaneView (lane, &views[(size_t) lane]);
    }

    // The tail lanes record the current wet modes' parameters from the start.
    followTailModes (laneWetMode (apvts, "moodWetMode"), laneWetMode (apvts, "chopWetMode"));
}

EditorLanes::~EditorLanes()
{
    attachments.clear();   // before the sliders they hold
}

ZidaSlider& EditorLanes::laneKnob (int lane) noexcept
{
    if (lane == kSharingLane)
        lane = kSharedKnobLane;
    // A lane number out of range gives the nearest valid knob: -1 gives lane 0's and 57 gives lane
    // 56's.
    return knobs[(size_t) juce::jlimit (0, kNumEditorLanes - 1, lane)];
}

// Searches the lane rows first, then the extra sliders. Rows with an empty id are not marked as
// mirrors, so an empty name finds nothing and returns null.
ZidaSlider* EditorLanes::mirror (const juce::String& id) noexcept
{
    for (int lane = 0; lane < kNumEditorLanes; ++lane)
        if (kEditorLaneRows[(size_t) lane].mirror && id == kEditorLaneRows[(size_t) lane].id)
            return &laneKnob (lane);
    // Entry i of kExtraMirrorIds names extraMirrors[i], so the list and the array must keep the
    // same length.
    for (size_t i = 0; i < extraMirrors.size(); ++i)
        if (id == kExtraMirrorIds[i])
            return &extraMirrors[i];
    return nullptr;
}

void EditorLanes::followTailModes (int moodWetMode, int chopWetMode)
{
    // A mode outside 0 to 2 is held to the nearest one, since it indexes the lists directly.
    const int m = juce::jlimit (0, 2, moodWetMode), c = juce::jlimit (0, 2, chopWetMode);
    const std::pair<int, const char*> wanted[] = { { 21, kMoodTailTimeIds[m] }, { 24, kMoodTailAmountIds[m] },
                                                   { 55, kChopTailTimeIds[c] }, { 56, kChopTailAmountIds[c] } };
    for (const auto& [lane, id] : wanted)
    {
        // An unchanged lane is left alone, so repeated calls do not move its reference values and
        // hide a move the user has just made.
        if (recorder.binding (lane).id == id)
            continue;
        recorder.setLaneId (lane, id);
        // The lane's values now come from the new parameter.
        if (float v = 0.0f; parameters.readNormalised (id, v))
        {
            auto& l = recorder.lane (lane);
            // Without this the jump between two parameters would look like a move by the user. If
            // the old one stood at 0.8 and the new one is at 0.3, the difference of 0.5 is far
            // over the take-back threshold and the next overrideTick() would empty the lane. The
            // recorded points stay and simply drive the new parameter's lane.
            l.armValue = l.refValue = v;
        }
    }
}
}
