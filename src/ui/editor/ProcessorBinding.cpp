/*
 * Hands the editor's pages what they need from the processor by filling in their context structs.
 * Parameters go through param(), which pairs each one with the shared writer and with this object
 * as gesture reader; engine state goes over as pointers into the processor. Filled contexts
 * therefore depend on both this object and the processor staying alive.
 */
#include "ui/editor/ProcessorBinding.h"
#include "core/PluginProcessor.h"

namespace lm
{
ProcessorBinding::ProcessorBinding (LarkmoorAudioProcessor& p) : processor (p) {}

ProcessorBinding::~ProcessorBinding() = default;

ParamRef ProcessorBinding::param (const juce::String& id)
{
    // An unknown id gives a null parameter here, not an error, so a misspelt identifier shows up
    // only as a control that is not bound.
    return { processor.apvts.getParameter (id), &writer, this };
}

void ProcessorBinding::fillDiffusionContext (DiffusionContext& context, bool feeds)
{
    auto& p = context.params;
    p.shape = param ("diffShape");
    p.size = param ("diffSize");
    p.decay = param ("diffDecay");
    p.damp = param ("diffDamp");
    p.mix = param ("diffMix");
    p.preDelay = param ("diffPreDelay");
    p.mode = param ("diffMode");
    p.hold = param ("diffHold");
    p.release = param ("diffRelease");
    p.drive = param ("diffDrive");
    p.surge = param ("diffSurge");
    p.sense = param ("diffSense");
    p.dark = param ("diffDark");
    p.freeze = param ("diffFreeze");
    p.freezeLen = param ("diffFreezeLen");
    p.fieldMix = param ("diffFieldMix");
    p.rain = param ("diffRain");
    p.lofi = param ("diffLofi");
    // Without feeds these three pointers keep whatever the caller had in them; they are not
    // cleared.
    if (feeds)
    {
        context.published = &processor.engines.diffusion.published;
        context.tables.output = &processor.engines.output.published;
        context.tables.captureAbort = &processor.engines.diffusion.diffCaptureAbort;
    }
    context.presets = &processor;
}

void ProcessorBinding::fillMoodContext (MoodPageContext& context)
{
    // Parameters are picked by id prefix, case-sensitively, so a new "mood" or "chop" parameter
    // joins the map with no edit here, while "diffMix" is passed over.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto& id = ranged->getParameterID();
            if (id.startsWith ("mood") || id.startsWith ("chop"))
                context.params.byId[id] = param (id);
        }
    context.published = &processor.engines.mood.published;
    context.tables.chopUserSeed = &processor.chopUserSeed;
    context.tables.chopSweeps = &processor.chopSweeps;
    context.tables.chopGrains = &processor.chopGrains;
    context.tables.hostBpm = &processor.published.hostBpm;
    context.callbacks.isAutomated = [this] (const juce::String& id) { return processor.lmGestureAutomated (id.toRawUTF8()); };
    context.callbacks.hasRecordedPoints = [this] (const juce::String& id)
    {
        // A negative slot means the id has none, so the range is tested before the slot is used as
        // an index.
        const int slot = processor.lmModSlotForId (id.toRawUTF8());
        return slot >= 0 && slot < lm::kNumGestureSlots
               && processor.gestures.gestureSlots[(size_t) slot].count.load (std::memory_order_relaxed) > 0;
    };
}

bool ProcessorBinding::playedValue (const juce::RangedAudioParameter& parameter, float& value) const
{
    // The slot that plays the parameter now (the MOOD and CHOP tail slots
    // follow the wet modes), and whether the last block played it.
    const int slot = processor.lmModSlotForId (parameter.paramID.toRawUTF8());
    if (slot < 0)
        return false;

    const auto& bank = processor.gestures;
    // Being active is not enough: the slot must also have played this very parameter, since the
    // one it serves can change. On false, value is left untouched.
    if (! bank.gestureSlotActive[(size_t) slot].load (std::memory_order_relaxed)
        || bank.gestureSlotParam[(size_t) slot].load (std::memory_order_relaxed) != &parameter)
        return false;

    value = bank.gestureSlotValue[(size_t) slot].load (std::memory_order_relaxed);
    return true;
}
}
