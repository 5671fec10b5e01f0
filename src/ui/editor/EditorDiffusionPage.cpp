#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"

// The DIFFUSION page's context: its parameters, what its engine publishes,
// the output ring, the capture abort request and the preset interface.
void LarkmoorAudioProcessorEditor::buildDiffusionPage()
{
    lm::DiffusionContext context;
    auto& p = context.params;
    p.shape = binding.param ("diffShape");
    p.size = binding.param ("diffSize");
    p.decay = binding.param ("diffDecay");
    p.damp = binding.param ("diffDamp");
    p.mix = binding.param ("diffMix");
    p.preDelay = binding.param ("diffPreDelay");
    p.mode = binding.param ("diffMode");
    p.hold = binding.param ("diffHold");
    p.release = binding.param ("diffRelease");
    p.drive = binding.param ("diffDrive");
    p.surge = binding.param ("diffSurge");
    p.sense = binding.param ("diffSense");
    p.dark = binding.param ("diffDark");
    p.freeze = binding.param ("diffFreeze");
    p.freezeLen = binding.param ("diffFreezeLen");
    p.fieldMix = binding.param ("diffFieldMix");
    p.rain = binding.param ("diffRain");
    p.lofi = binding.param ("diffLofi");

    context.published = &processor.engines.diffusion.published;
    context.tables.output = &processor.engines.output.published;
    context.tables.captureAbort = &processor.engines.diffusion.diffCaptureAbort;
    context.presets = &processor;
    // Messages of the page's preset steps (a refused name, a full bank) go to the tip bar.
    context.callbacks.onNotice = [this] (const juce::String& title, const juce::String& body)
    {
        onHoverTip (&diffusionPage, title, body);
    };
    diffusionPage.isWindowFocused = [this] { return isWindowFocusedForTick(); };
    diffusionPage.setContext (context);
}
