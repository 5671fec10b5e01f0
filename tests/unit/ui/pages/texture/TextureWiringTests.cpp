// The editor's wiring of the TEXTURE page: its parameters and scope, its
// preset selection, RANDOM and RESET through the editor's own actions.

#include "support/EditorFixture.h"
#include "presets/engine/EngineFactoryPresets.h"
#include "ui/pages/texture/TextureTerminalPanel.h"

#include <gtest/gtest.h>

namespace
{
lm::TextureTerminalPanel& texturePageOf (LarkmoorAudioProcessorEditor& editor)
{
    // The editor hands out its pages by index as plain components, so the cast proves that slot 2
    // really holds the TEXTURE page.
    auto* page = dynamic_cast<lm::TextureTerminalPanel*> (editor.pageComponent (2));
    EXPECT_NE (page, nullptr);
    return *page;
}
}

TEST (TextureWiring, TheEditorHandsThePageItsParametersScopeAndPresets)
{
    LarkmoorAudioProcessor processor;
    // Set before the editor opens, so the selection checked below comes from what the page picked
    // up while opening, not from a later sync.
    processor.texPresetName = "Bowed Pad";
    auto editor = lmtest::openFocusedEditor (processor);
    auto& page = texturePageOf (*editor);

    // Addresses are compared: the page must watch the processor's own data, since a copy would
    // stop following it.
    EXPECT_EQ (page.context().published, &processor.engines.texture.published);
    for (size_t i = 0; i < page.context().params.refs.size(); ++i)
        EXPECT_TRUE (page.context().params.refs[i].isBound()) << lm::tex::kParamIds[i];
    EXPECT_EQ (page.texPresetNameAt (page.presetIndex), "Bowed Pad");
    EXPECT_FALSE (page.isVisible());

    // A whole-plugin load re-points the selection.
    processor.texPresetName = lm::kTextureFactoryNames[3];
    page.syncPresetSelectionFromProcessor();
    EXPECT_EQ (page.presetIndex, 3);
}

TEST (TextureWiring, RandomKeepsMixAndFlangerAndResetRestoresAllTwelve)
{
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    auto& page = texturePageOf (*editor);

    const std::vector<std::pair<const char*, float>> kept {
        { "texMix", 64.0f }, { "texFlangManual", 33.0f }, { "texFlangRate", 44.0f }, { "texFlangDepth", 55.0f }, { "texFlangRes", 66.0f }
    };
    for (const auto& [id, v] : kept)
        lmtest::setReal (processor, id, v);
    // One press could leave a value near its old place by chance; three presses make that very
    // unlikely for five values at once.
    for (int i = 0; i < 3; ++i)
        page.onTextureRandom();
    for (const auto& [id, v] : kept)
        EXPECT_NEAR (lmtest::realValue (processor, id), v, 0.05f) << id;

    page.onTextureReset();
    for (const char* id : lm::tex::kResetOrder)
    {
        // Both sides are normalised 0 to 1 values, so one small tolerance fits every parameter
        // whatever its real range.
        auto& p = lmtest::param (processor, id);
        EXPECT_NEAR (p.getValue(), p.getDefaultValue(), 1.0e-4f) << id;
    }
}

TEST (TextureWiring, ThePresetArrowsApplyFactoryEntriesWithFullMix)
{
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    auto& page = texturePageOf (*editor);
    // Mix starts at 30 so that the 100 checked at the end must come from the arrow step.
    lmtest::setReal (processor, "texMix", 30.0f);

    page.presetIndex = 0;
    page.stepPreset (1);
    EXPECT_EQ (page.presetIndex, 1);
    EXPECT_EQ (processor.texPresetName, juce::String (lm::kTextureFactoryNames[1]));
    EXPECT_NEAR (lmtest::realValue (processor, "texMix"), 100.0f, 0.05f);
}
