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

EditorLanes::EditorLanes (juce::AudioProcessorValueTreeState& tree, GestureSlotBank& bank) : apvts (tree), slots (bank)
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
        l.knob->gestureGlow = 0.0f;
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

namespace lm
{
namespace
{
    constexpr const char* kMoodTailTimeIds[] = { "moodTimeRev", "moodTimeDly", "moodTimePit" };
    constexpr const char* kMoodTailAmountIds[] = { "moodAmtRev", "moodAmtDly", "moodAmtPit" };
    constexpr const char* kChopTailTimeIds[] = { "chopTimeRev", "chopTimeDly", "chopTimePit" };
    constexpr const char* kChopTailAmountIds[] = { "chopAmtRev", "chopAmtDly", "chopAmtPit" };
}

float EditorLanes::currentValue (const juce::String& id, bool& exists) const
{
    auto* parameter = id.isNotEmpty() ? apvts.getParameter (id) : nullptr;
    exists = parameter != nullptr;
    return exists ? parameter->getValue() : 0.0f;
}

bool EditorLanes::restoreFromSlots()
{
    bool any = false, anyPlaying = false;
    for (int lane = 0; lane < kNumEditorLanes; ++lane)
    {
        const int s = lanes[(size_t) lane].slot;
        if (s < 0 || s >= kNumGestureSlots)
            continue;
        auto& slot = slots.gestureSlots[(size_t) s];
        const int count = juce::jmin (slot.count.load (std::memory_order_acquire), kMaxGesturePoints);
        if (count < 1)
            continue;
        auto& rec = recordings[(size_t) lane];
        for (int i = 0; i < count; ++i)
            rec.frames[(size_t) i] = slot.values[(size_t) i].load (std::memory_order_relaxed);
        rec.count = count;
        rec.hasData = true;
        rec.position = 0.0;
        bool exists = false;
        const float v = currentValue (lanes[(size_t) lane].id, exists);
        if (exists)
            rec.armValue = rec.referenceValue = v;
        if (auto* knob = lanes[(size_t) lane].knob)
            knob->hasGesture = true;
        any = true;
        anyPlaying |= slot.playing.load (std::memory_order_relaxed);
    }
    if (any)
    {
        recorder.hasGesture = true;
        recorder.playing = anyPlaying;
    }
    return any;
}

void EditorLanes::updateDisplay()
{
    if (! recorder.playing)
    {
        for (auto& l : lanes)
            if (l.knob != nullptr)
            {
                l.knob->gestureGlow *= 0.9f;
                l.knob->displayOverride = -1.0f;
            }
        return;
    }

    const bool overrideAllowed = ! recorder.recording || recorder.overdub;
    bool anyData = false;
    for (int lane = 0; lane < kNumEditorLanes; ++lane)
    {
        auto& l = lanes[(size_t) lane];
        auto& rec = recordings[(size_t) lane];
        auto* knob = l.knob;
        if (knob == nullptr)
            continue;
        if (! rec.hasData || rec.count == 0)
        {
            knob->gestureGlow *= 0.9f;
            knob->displayOverride = -1.0f;
            continue;
        }

        bool exists = false;
        const float v = overrideAllowed ? currentValue (l.id, exists) : 0.0f;
        if (exists && std::abs (v - rec.referenceValue) > 0.02f)
        {
            // The user took the control back: the lane stops and empties.
            if (l.slot >= 0 && l.slot < kNumGestureSlots)
            {
                const float none = 0.0f;
                lmGestureCommit (slots, l.slot, &none, 0);
                slots.gestureSlotActive[(size_t) l.slot].store (false, std::memory_order_relaxed);
            }
            rec.clear();
            knob->hasGesture = false;
            knob->gestureGlow = 0.0f;
            knob->displayOverride = -1.0f;
            knob->refreshGestureText();
            if (recorder.recording)
                rec.armValue = v;
            else
                rec.overridden = true;
            continue;
        }

        anyData = true;
        const int s = l.slot;
        if (s >= 0 && s < kNumGestureSlots && slots.gestureSlots[(size_t) s].playing.load (std::memory_order_relaxed))
        {
            float x = 0.0f;
            auto* parameter = slots.gestureSlotParam[(size_t) s].load (std::memory_order_relaxed);
            if (parameter != nullptr && slots.gestureSlotActive[(size_t) s].load (std::memory_order_relaxed))
                x = juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (slots.gestureSlotValue[(size_t) s].load (std::memory_order_relaxed)));
            knob->gestureGlow = knob->displayOverride < 0.0f ? 0.0f : juce::jmin (1.0f, 15.0f * std::abs (x - knob->displayOverride));
            knob->displayOverride = x;
            knob->refreshGestureText();
            knob->repaint();
        }
        else
        {
            const bool wasShown = knob->displayOverride >= 0.0f;
            knob->gestureGlow *= 0.9f;
            knob->displayOverride = -1.0f;
            if (wasShown)
                knob->refreshGestureText();
        }
    }
    if (! anyData && ! recorder.recording)
        recorder.hasGesture = recorder.playing = false;
}

void EditorLanes::followTailModes (int moodWetMode, int chopWetMode)
{
    const int m = juce::jlimit (0, 2, moodWetMode), c = juce::jlimit (0, 2, chopWetMode);
    const std::pair<int, const char*> wanted[] = { { 21, kMoodTailTimeIds[m] }, { 24, kMoodTailAmountIds[m] },
                                                   { 55, kChopTailTimeIds[c] }, { 56, kChopTailAmountIds[c] } };
    for (const auto& [lane, id] : wanted)
    {
        auto& l = lanes[(size_t) lane];
        if (l.id == id)
            continue;
        l.id = id;
        bool exists = false;
        const float v = currentValue (l.id, exists);
        if (exists)
            recordings[(size_t) lane].armValue = recordings[(size_t) lane].referenceValue = v;
    }
}

bool EditorLanes::laneHasData (int lane) const noexcept
{
    return lane >= 0 && lane < kNumEditorLanes && recordings[(size_t) lane].hasData;
}

bool EditorLanes::groupHasData (int group) const noexcept
{
    for (int lane = 0; lane < kNumEditorLanes; ++lane)
        if ((group < 0 || lanes[(size_t) lane].group == group) && recordings[(size_t) lane].hasData)
            return true;
    return false;
}
}
