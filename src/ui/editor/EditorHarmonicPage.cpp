/*
 * Wires the HARMONIC page to the processor. buildHarmonicPage takes a context filled with pointers
 * and callbacks from makeHarmonicContext, adds the published values and the hooks that need the
 * editor, and hands it to the page before setting up the page's preset list, index, colour and
 * scene. The last step brings the note mask in line with the key and scale parameters. The context
 * points into the processor and editor instead of copying their state, so both must outlive the
 * page's use of it.
 */
#include "ui/editor/HarmonicWiring.h"
#include "ui/editor/PluginEditor.h"

#include "core/PluginProcessor.h"
#include "dsp/harmonic/HarmonicTables.h"
#include "presets/engine/EngineFactoryPresets.h"

#include <limits>

// The editor's side of the HARMONIC page: its context, the note mask brought
// in line with the key and scale, the preset list position and the hooks.

namespace lm
{
// Leaves ctx.published and the editor's own callbacks unset, because they need members of the
// editor; buildHarmonicPage adds them before the page gets the context.
HarmonicContext makeHarmonicContext (ProcessorBinding& binding, LarkmoorAudioProcessor& processor)
{
    HarmonicContext ctx;
    for (int i = 0; i < harm::kNumParams; ++i)
        ctx.params.refs[(size_t) i] = binding.param (harm::kParamIds[(size_t) i]);

    auto& engine = processor.engines.harmonic;
    ctx.tables.noteMask = &processor.harmNoteMask;
    ctx.tables.maskKey = &engine.harmMaskKey;
    ctx.tables.maskScale = &engine.harmMaskScale;
    ctx.tables.vowelMotionRestart = &engine.vowelMotionRestart;
    ctx.tables.keyConfirmed = &processor.harmKeyConfirmed;
    ctx.callbacks.requestRetune = [&processor] { processor.requestHarmonicRetune(); };
    ctx.callbacks.userPresetNames = [&processor] { return processor.harmonicPresetStore.getUserPresetNames(); };
    return ctx;
}

// Returns true when the mask was rebuilt and false when it already belonged to the current key and
// scale.
bool alignHarmonicMaskOnOpen (LarkmoorAudioProcessor& processor)
{
    // A missing parameter reads as 0, and the float value is cut to a whole number.
    auto rawValue = [&processor] (const char* id)
    {
        const auto* value = processor.apvts.getRawParameterValue (id);
        return value != nullptr ? (int) value->load() : 0;
    };
    // The two ranges are enforced differently: a key of 14 becomes 11, the nearest end, while a
    // scale of 7 falls back to 0.
    const int key = juce::jlimit (0, 11, rawValue ("harmKey"));
    const int scaleValue = rawValue ("harmScale");
    const int scale = scaleValue >= 0 && scaleValue <= 4 ? scaleValue : 0;

    auto& engine = processor.engines.harmonic;
    // With key and scale unchanged the mask stays as it is, even if its notes differ from the ones
    // buildHarmNoteMask would give.
    if (engine.harmMaskKey.load() == key && engine.harmMaskScale.load() == scale)
        return false;
    // The mask goes in before the key and scale that describe it, so a thread that reads either
    // new value with acquire also sees the new mask.
    processor.harmNoteMask.store (buildHarmNoteMask (key, scale));
    engine.harmMaskKey.store (key, std::memory_order_release);
    engine.harmMaskScale.store (scale, std::memory_order_release);
    return true;
}

// Factory presets come first in the numbering, so a user preset with a factory name resolves to
// the factory one, and the third user preset is kNumFactoryPresets + 2. An unknown name gives 0,
// the same as the first factory preset.
int findHarmonicPresetIndex (const juce::String& name, const juce::StringArray& userNames)
{
    for (int i = 0; i < kNumFactoryPresets; ++i)
        if (name == kHarmonicFactoryNames[(size_t) i])
            return i;
    for (int i = 0; i < userNames.size(); ++i)
        if (name == userNames[i])
            return kNumFactoryPresets + i;
    return 0;
}
}

void LarkmoorAudioProcessorEditor::buildHarmonicPage()
{
    auto ctx = lm::makeHarmonicContext (binding, processor);
    ctx.published = &harmonicPublished;
    harmonicPublished.engine = &processor.engines.harmonic.published;
    harmonicPublished.engineLevel = &processor.engines.output.published.engineLevels[3];
    harmonicPublished.detect = &processor.engines.keyDetector.keyDetectState;

    // Bloom sinks as the engine-off fade rises: 0.8 with a fade of 0.25 gives 0.6.
    ctx.callbacks.bloomAmount = [this] { return uiBloomFade() * (1.0f - engineOffFade()); };
    ctx.callbacks.windowFocused = [this] { return ! frame.windowInactive; };
    ctx.callbacks.coverFullyUp = [this]
    {
        return engineOffOverlay.isVisible() && engineOffOverlay.opacity >= 1.0f && engineOffOverlay.engine == 3
               && engineOffOverlay.getBounds() == harmonicPage.getBounds();
    };
    // Takes the numbering of findHarmonicPresetIndex, and harmPresetNameAt gets the full index,
    // not one counted from the first user preset.
    ctx.callbacks.applyPresetAt = [this] (int index)
    {
        if (index < lm::kNumFactoryPresets)
        {
            processor.applyHarmonicPreset (index);
            processor.harmPresetName = lm::kHarmonicFactoryNames[(size_t) index];
        }
        else
        {
            const auto name = harmonicPage.harmPresetNameAt (index);
            if (processor.harmonicPresetStore.load (name))
            {
                // Reached only after a successful load; a failed one leaves the shown name, tuning
                // and gestures alone.
                processor.harmPresetName = name;
                processor.requestHarmonicRetune();
                harmonicPage.harmGestureDeserialize();
            }
        }
    };
    harmonicPage.setContext (ctx);

    // The user list must be fresh before the index is looked up in it.
    harmonicPage.refreshHarmUserPresets();
    harmonicPage.harmPresetIndex = lm::findHarmonicPresetIndex (processor.harmPresetName, harmonicPage.harmUserPresets);
    harmonicPage.popupLookAndFeel.accentColour = Zida::engHarmonic;

    // The scene's cubes and orbs are placed from the frame's random source (a
    // stream of its own, so the frame's sequence stays as it was): with the
    // renders' fixed seed the page is the same picture every run.
    lm::FrameRandom sceneRandom;
    harmonicPage.reseed ((juce::int64) sceneRandom.nextInt (std::numeric_limits<int>::max()));

    lm::alignHarmonicMaskOnOpen (processor);
}
