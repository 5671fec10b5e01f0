/*
 * Opens real editors on a processor and checks that the DELAY page shows and drives that
 * processor's state. Values are set on the processor before the editor opens, because the first
 * checks look at what the page picked up on opening. Later steps call the page's own actions and
 * build on the preset left by the step before, so their order matters.
 */
#include <gtest/gtest.h>

#include "presets/engine/EngineFactoryPresets.h"
#include "support/EditorFixture.h"
#include "support/RenderHarness.h"
#include "unit/ui/pages/delay/DelayPageRig.h"

TEST (DelayWiring, TheEditorBindsThePageToItsProcessor)
{
    LarkmoorAudioProcessor processor;
    processor.delayStageDisabled.set (3, true);
    // The page's stage s reads lock group 4 + s, so group 9 must appear as stageLock[5].
    processor.delayLockGroups.set (4 + 5, true);
    auto editor = lmtest::openFocusedEditor (processor);
    auto* page = dynamic_cast<lm::DelayTerminalUI*> (editor->pageComponent (0));
    ASSERT_NE (page, nullptr);
    for (auto* parameter : page->parameters)
        EXPECT_NE (parameter, nullptr);
    EXPECT_EQ (page->duckGain, &processor.engines.delay.published.duckGain);
    EXPECT_TRUE (page->stageDisabled[3]);
    EXPECT_TRUE (page->stageLock[5]);
    EXPECT_EQ (page->delayPresetCurrentName(), "Default");

    // Random and reset must each raise the serial by exactly one; the start value is read first,
    // so the check is relative.
    const int serial = processor.feedbackEqSerial.load();
    page->onDelayRandom();
    EXPECT_EQ (processor.feedbackEqSerial.load(), serial + 1);
    page->onDelayReset();
    EXPECT_EQ (processor.feedbackEqSerial.load(), serial + 2);
    EXPECT_EQ (page->pitchBendState, 0);

    {
        LarkmoorAudioProcessor named;
        named.delayPresetName = "Halo";
        auto second = lmtest::openFocusedEditor (named);
        auto* other = dynamic_cast<lm::DelayTerminalUI*> (second->pageComponent (0));
        EXPECT_EQ (other->delayPresetCurrentName(), "Halo");
        named.delayPresetName = "halo";   // letter case matters
        auto third = lmtest::openFocusedEditor (named);
        EXPECT_EQ (dynamic_cast<lm::DelayTerminalUI*> (third->pageComponent (0))->delayPresetCurrentName(), "Default");
    }

    page->delayPresetNext();
    EXPECT_EQ (page->delayPresetCurrentName(), juce::String (lm::kDelayFactoryNames[1]));
    // From name 1, one step back reaches 0 and the next wraps round to 19.
    page->delayPresetPrev();
    page->delayPresetPrev();
    EXPECT_EQ (page->delayPresetCurrentName(), juce::String (lm::kDelayFactoryNames[19]));
}

TEST (DelayRender, RingPositionsOutOfRangeAreMasked)
{
    lmtest::DelayPageRig rig;
    // Either position used directly as an index would read outside its ring, so painting must wrap
    // both, the negative one too.
    rig.processor.engines.delay.published.delaySpectrumPos.store (70000);
    rig.processor.engines.output.published.waveformRingPos.store (-3);
    const auto image = lmtest::renderComponent (rig.page, 620, 620, 0.4f);
    EXPECT_GT (lmtest::inkPixels (image, image.getBounds()), 0);
}
