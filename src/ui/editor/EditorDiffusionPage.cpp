#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"

// The DIFFUSION page's context: its parameters, what its engine publishes,
// the output ring, the capture abort request and the preset interface.
void LarkmoorAudioProcessorEditor::buildDiffusionPage()
{
    lm::DiffusionContext context;
    binding.fillDiffusionContext (context);
    // Messages of the page's preset steps (a refused name, a full bank) go to the tip bar.
    context.callbacks.onNotice = [this] (const juce::String& title, const juce::String& body)
    {
        onHoverTip (&diffusionPage, title, body);
    };
    diffusionPage.isWindowFocused = [this] { return isWindowFocusedForTick(); };
    diffusionPage.setContext (context);
}
