#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"
#include "presets/engine/EngineFactoryPresets.h"

// The TEXTURE page's wiring: its parameters, the scope its engine publishes,
// its preset list and its RANDOM and RESET actions.

void LarkmoorAudioProcessorEditor::buildTexturePage()
{
    lm::TexturePageContext context;
    for (size_t i = 0; i < context.params.refs.size(); ++i)
        context.params.refs[i] = binding.param (lm::tex::kParamIds[i]);
    context.published = &processor.engines.texture.published;

    context.callbacks.userPresetNames = [this] { return processor.texturePresetStore.getUserPresetNames(); };
    context.callbacks.currentPresetName = [this] { return processor.texPresetName; };
    context.callbacks.applyPresetAt = [this] (int index, const juce::String& name)
    {
        if (index < lm::kNumFactoryPresets)
        {
            processor.applyTexturePreset (index);
            binding.param ("texMix").setValue (100.0f);
        }
        else if (! processor.texturePresetStore.load (name))
            return false;   // unreadable: nothing changed, the current preset stays
        processor.texPresetName = name;
        return true;
    };
    context.callbacks.isWindowInactive = [this] { return frame.windowInactive; };
    texturePage.setContext (std::move (context));

    texturePage.onTextureReset = [this] { textureResetAll(); };
    texturePage.onTextureRandom = [this] { textureRandomizeAll(); };
}

void LarkmoorAudioProcessorEditor::textureRandomizeAll()
{
    // One number per parameter found, in order, from the shared generator.
    auto& rng = juce::Random::getSystemRandom();
    for (const char* id : lm::tex::kRandomisedIds)
        if (auto ref = binding.param (id))
            ref.setNorm (rng.nextFloat());
}

void LarkmoorAudioProcessorEditor::textureResetAll()
{
    for (const char* id : lm::tex::kResetOrder)
        if (auto ref = binding.param (id))
            ref.resetToDefault();
}
