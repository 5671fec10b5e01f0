// The MOOD page inside the editor: mode switches, the bank, the bars'
// callbacks and the page's RANDOM and RESET.
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/RenderHarness.h"
#include "ui/pages/mood/MoodTexts.h"
#include "ui/pages/mood/MoodWidgets.h"

#include <map>

namespace
{
using lmtest::FocusedEditor;

template <typename T>
T* child (juce::Component& editor)
{
    for (auto* c : editor.getChildren())
        if (auto* t = dynamic_cast<T*> (c))
            return t;
    return nullptr;
}

// The segment bar whose first label is `first`.
lm::ZidaSegmentBar* bar (juce::Component& editor, const juce::String& first)
{
    for (auto* c : editor.getChildren())
        if (auto* b = dynamic_cast<lm::ZidaSegmentBar*> (c))
            if (b->items.size() > 0 && b->items[0] == first)
                return b;
    return nullptr;
}

void clickAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    c.mouseDown (lmtest::mouseEvent (c, p.x, p.y, mods));
    c.mouseUp (lmtest::mouseEvent (c, p.x, p.y, mods));
}

std::map<juce::String, float> snapshot (LarkmoorAudioProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = ranged->getValue();
    return values;
}

struct MoodEditor
{
    LarkmoorAudioProcessor processor;
    std::unique_ptr<FocusedEditor> editor = lmtest::openFocusedEditor (processor);

    MoodEditor()
    {
        editor->reopenLastEngine (4);
        editor->timerCallback();
    }
};
}

TEST (MoodEditorWiring, AutomatedModeSwitchRecomposesWithinOneTickAndSwitchesTheBank)
{
    MoodEditor m;
    auto& e = *m.editor;
    ASSERT_EQ (e.frameState().zoomedEngine, 4);
    auto* lane = child<lm::MoodGrainLane> (e);
    auto* voice = child<lm::ChopVoiceModule> (e);
    auto* presets = child<lm::MoodPresetBar> (e);
    ASSERT_TRUE (lane != nullptr && voice != nullptr && presets != nullptr);
    EXPECT_TRUE (lane->isVisible());
    EXPECT_FALSE (voice->isVisible());
    EXPECT_FALSE (presets->chopBank);

    lmtest::setReal (m.processor, "moodMode", 1.0f);   // host automation
    e.timerCallback();
    EXPECT_FALSE (lane->isVisible());
    EXPECT_TRUE (voice->isVisible());
    EXPECT_EQ (voice->getBounds(), juce::Rectangle<int> (164, 566, 314, 91));
    EXPECT_TRUE (presets->chopBank);
    EXPECT_EQ (bar (e, "MOOD")->selected, 1);

    // A click on the mode bar recomposes at once.
    auto* modeBar = bar (e, "MOOD");
    clickAt (*modeBar, { 30.0f, 10.0f });
    EXPECT_FLOAT_EQ (lmtest::realValue (m.processor, "moodMode"), 0.0f);
    EXPECT_TRUE (lane->isVisible());
    EXPECT_FALSE (voice->isVisible());
}

TEST (MoodEditorWiring, WetModeBarWritesOnlyTheCurrentModesParameterAndFollowsTheMode)
{
    MoodEditor m;
    auto& e = *m.editor;
    auto* wet = bar (e, "REVERB");
    ASSERT_NE (wet, nullptr);
    clickAt (*wet, { 110.0f, 10.0f });   // DELAY
    EXPECT_FLOAT_EQ (lmtest::realValue (m.processor, "moodWetMode"), 1.0f);
    EXPECT_FLOAT_EQ (lmtest::realValue (m.processor, "chopWetMode"), 0.0f);

    lmtest::setReal (m.processor, "moodMode", 1.0f);
    e.timerCallback();
    EXPECT_EQ (wet->selected, 0);        // CHOP's own wet mode
    clickAt (*wet, { 200.0f, 10.0f });   // PITCH
    EXPECT_FLOAT_EQ (lmtest::realValue (m.processor, "chopWetMode"), 2.0f);
    EXPECT_FLOAT_EQ (lmtest::realValue (m.processor, "moodWetMode"), 1.0f);

    EXPECT_EQ (wet->tooltipAt (10.0f).upToFirstOccurrenceOf (" - ", false, false), "REVERB");
}

TEST (MoodEditorWiring, PatternStepperStepsTheSeedAndRestsOnTheMiddle)
{
    MoodEditor m;
    auto& e = *m.editor;
    lmtest::setReal (m.processor, "moodMode", 1.0f);
    e.timerCallback();
    auto* pattern = bar (e, juce::String::charToString (0x25c4));
    ASSERT_NE (pattern, nullptr);
    EXPECT_EQ (pattern->items[1], "1/16");
    clickAt (*pattern, { 5.0f, 10.0f });
    EXPECT_EQ (pattern->selected, 1);
    clickAt (*pattern, { 5.0f, 10.0f });
    EXPECT_EQ (pattern->selected, 1);
    EXPECT_EQ (m.processor.chopUserSeed.load(), -2);
    e.timerCallback();
    EXPECT_EQ (pattern->items[1], "15/16");
    clickAt (*pattern, { (float) pattern->getWidth() - 5.0f, 10.0f });
    clickAt (*pattern, { (float) pattern->getWidth() / 2.0f, 10.0f });   // the middle does nothing
    EXPECT_EQ (m.processor.chopUserSeed.load(), -1);
}

TEST (MoodEditorWiring, RandomAndResetTouchOnlyTheCurrentModesSet)
{
    MoodEditor m;
    auto& e = *m.editor;
    auto* buttons = child<lm::MoodActionButtons> (e);
    ASSERT_NE (buttons, nullptr);

    lmtest::setReal (m.processor, "moodMode", 1.0f);
    e.timerCallback();
    const auto before = snapshot (m.processor);
    clickAt (*buttons, buttons->iconRect (0).getCentre().toFloat());   // RANDOM
    const auto after = snapshot (m.processor);
    const juce::StringArray chopIds (lm::moodtext::kChopParamIds.data(), (int) lm::moodtext::kChopParamIds.size());
    int changed = 0;
    for (const auto& [id, value] : after)
    {
        if (chopIds.contains (id))
            changed += value != before.at (id) ? 1 : 0;
        else
            EXPECT_EQ (value, before.at (id)) << id;
    }
    EXPECT_GT (changed, 15);

    lmtest::setReal (m.processor, "moodMode", 0.0f);
    e.timerCallback();
    lmtest::setReal (m.processor, "moodWetMode", 2.0f);
    lmtest::setReal (m.processor, "moodMix", 30.0f);
    lmtest::setReal (m.processor, "chopMix", 30.0f);
    clickAt (*buttons, buttons->iconRect (1).getCentre().toFloat());   // RESET
    EXPECT_FLOAT_EQ (lmtest::realValue (m.processor, "moodWetMode"), 0.0f);
    EXPECT_FLOAT_EQ (lmtest::realValue (m.processor, "moodMix"), 100.0f);
    EXPECT_FLOAT_EQ (lmtest::realValue (m.processor, "chopMix"), 30.0f);
}

TEST (MoodEditorWiring, PresetArrowsWalkTheBankOfTheMode)
{
    MoodEditor m;
    auto& e = *m.editor;
    auto* presets = child<lm::MoodPresetBar> (e);
    ASSERT_NE (presets, nullptr);
    ASSERT_TRUE (presets->onPresetNext != nullptr);
    juce::StringArray moodNames;
    for (int i = 0; i < 20; ++i)
    {
        presets->onPresetNext();
        moodNames.add (presets->presetName);
    }
    EXPECT_EQ (presets->presetPosition, 0);   // twenty steps come round again
    EXPECT_EQ (moodNames.size(), 20);
    moodNames.removeDuplicates (false);
    EXPECT_EQ (moodNames.size(), 20);

    lmtest::setReal (m.processor, "moodMode", 1.0f);
    e.timerCallback();
    ASSERT_TRUE (presets->chopBank);
    presets->onPresetPrev();
    EXPECT_EQ (presets->presetPosition, 19);
    EXPECT_FALSE (moodNames.contains (presets->presetName));
    lmtest::setReal (m.processor, "moodMode", 0.0f);
    e.timerCallback();
    EXPECT_EQ (presets->presetPosition, 0);   // each bank keeps its position
}
