#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "ui/gestures/EditorLanes.h"
#include "ui/look/ZidaLookAndFeel.h"
#include "ui/widgets/NumericValueLabel.h"

// The MOOD page's DAMP and WIDTH knobs are the only knobs the user ever sees:
// they must wear the reticle look with the glowing value box, not the
// framework's default knob.
TEST (EditorMoodKnobs, VisibleKnobsWearTheReticleLookAndGlowingValueBox)
{
    LarkmoorAudioProcessor processor;
    lmtest::FocusedEditor editor (processor);

    for (int lane : { 50, 51, 53, 54 })
    {
        const auto* knob = &editor.editorLanes().laneKnob (lane);
        ASSERT_NE (knob, nullptr) << lane;
        EXPECT_TRUE ((bool) knob->getProperties()[ZidaLookAndFeel::reticleProperty]) << lane;
        EXPECT_TRUE ((bool) knob->getProperties()[ZidaLookAndFeel::moodCrtProperty]) << lane;
        EXPECT_EQ (knob->findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xff7eacffu) << lane;

        const NumericValueLabel* box = nullptr;
        for (auto* child : knob->getChildren())
            if (auto* label = dynamic_cast<NumericValueLabel*> (child))
                box = label;
        ASSERT_NE (box, nullptr) << lane;
        EXPECT_TRUE (box->glowStyle) << lane;
    }
}
