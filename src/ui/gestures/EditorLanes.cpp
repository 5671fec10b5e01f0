#include "ui/gestures/EditorLanes.h"
#include "presets/engine/GestureText.h"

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
    constexpr int kSharedKnobLane = 5, kSharingLane = 8;
}

int EditorLanes::slotForId (const juce::String& id) noexcept
{
    if (id.isEmpty())
        return -1;
    for (int k = 0; k < kNumGestureSlots; ++k)
        if (id == gestureSlotParamId (k))
            return k;
    return -1;
}

EditorLanes::EditorLanes (juce::AudioProcessorValueTreeState& apvts, GestureSlotBank& bank) : slots (bank)
{
    for (auto& attachmentId : kMirrorAttachmentIds)
        if (auto* knob = mirror (attachmentId); knob != nullptr && apvts.getParameter (attachmentId) != nullptr)
            attachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, attachmentId, *knob));

    for (int lane = 0; lane < kNumEditorLanes; ++lane)
    {
        auto& l = lanes[(size_t) lane];
        const auto& row = kEditorLaneRows[(size_t) lane];
        l.id = row.id;
        l.group = row.group;
        l.knob = &laneKnob (lane);
        l.knob->laneIndex = lane;   // a shared knob ends with the later lane's number
        l.knob->onDoubleClick = [this] (int index) { clearLane (index); };
        l.slot = slotForId (l.id);
    }
    lanes[21].slot = kMoodTailTimeSlot;
    lanes[24].slot = kMoodTailAmountSlot;
    lanes[55].slot = kChopTailTimeSlot;
    lanes[56].slot = kChopTailAmountSlot;
}

EditorLanes::~EditorLanes()
{
    attachments.clear();   // before the sliders they hold
}

ZidaSlider& EditorLanes::laneKnob (int lane) noexcept
{
    if (lane == kSharingLane)
        lane = kSharedKnobLane;
    return knobs[(size_t) juce::jlimit (0, kNumEditorLanes - 1, lane)];
}

ZidaSlider* EditorLanes::mirror (const juce::String& id) noexcept
{
    for (int lane = 0; lane < kNumEditorLanes; ++lane)
        if (kEditorLaneRows[(size_t) lane].mirror && id == kEditorLaneRows[(size_t) lane].id)
            return &laneKnob (lane);
    for (size_t i = 0; i < extraMirrors.size(); ++i)
        if (id == kExtraMirrorIds[i])
            return &extraMirrors[i];
    return nullptr;
}

void EditorLanes::clearLane (int lane) noexcept
{
    if (lane < 0 || lane >= kNumEditorLanes)
        return;
    auto& l = lanes[(size_t) lane];
    if (l.slot >= 0 && l.slot < kNumGestureSlots)
    {
        // The slot stops (playing off first), then empties; its parameter rules again.
        const float none = 0.0f;
        lmGestureCommit (slots, l.slot, &none, 0);
        slots.gestureSlotActive[(size_t) l.slot].store (false, std::memory_order_relaxed);
    }
    recordings[(size_t) lane].clear();
    if (l.knob != nullptr)
    {
        l.knob->hasGesture = false;
        l.knob->displayOverride = -1.0f;
        l.knob->refreshGestureText();
    }
}

void EditorLanes::readText (const juce::String& text)
{
    for (int lane = 0; lane < kNumEditorLanes; ++lane)
        clearLane (lane);

    const auto read = gesturetext::read (text, gesturetext::delay);
    for (int lane = 0; lane < kNumEditorLanes && lane < (int) read.size(); ++lane)
    {
        const auto& points = read[(size_t) lane];
        if (points.empty())
            continue;
        auto& rec = recordings[(size_t) lane];
        rec.count = juce::jmin ((int) points.size(), kMaxGesturePoints);
        std::copy (points.begin(), points.begin() + rec.count, rec.frames.begin());
        rec.hasData = true;
        if (const int slot = lanes[(size_t) lane].slot; slot >= 0)
            lmGestureCommit (slots, slot, rec.frames.data(), rec.count);
    }
}

juce::String EditorLanes::writeText() const
{
    juce::String text;
    for (int lane = 0; lane < kNumEditorLanes; ++lane)
        if (const auto& rec = recordings[(size_t) lane]; rec.hasData && rec.count > 0)
            gesturetext::appendLane (text, lane, rec.frames.data(), rec.count);
    return text;
}
}
