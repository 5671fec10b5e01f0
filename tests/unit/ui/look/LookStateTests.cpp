#include <gtest/gtest.h>

#include "support/EditorFixture.h"

#include "core/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "ui/binding/KnobFactory.h"
#include "ui/editor/PluginEditor.h"
#include "ui/look/LookState.h"
#include "ui/look/Palette.h"
#include "ui/widgets/PillButton.h"
#include "ui/look/ZidaLookAndFeel.h"
#include "ui/widgets/ZidaSlider.h"

namespace
{
const juce::Colour kDark { 0xff000000 };

std::unique_ptr<LarkmoorAudioProcessorEditor> openEditor (LarkmoorAudioProcessor& p)
{
    return lmtest::openFocusedEditor (p);
}

// A pill and a reticle knob on a panel inside an editor: the two widgets that
// grey out while the plug-in is bypassed.
struct Panel
{
    juce::Component panel;
    RandomizeButton pill { "RESET" };
    ZidaSlider knob;

    explicit Panel (LarkmoorAudioProcessorEditor& editor)
    {
        editor.addAndMakeVisible (panel);
        panel.addAndMakeVisible (pill);
        lm::KnobSetup setup;
        setup.properties.set (ZidaLookAndFeel::reticleProperty, true);
        lm::addKnob (panel, knob, setup);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.6, juce::dontSendNotification);
        panel.setBounds (0, 0, 220, 100);
        pill.setBounds (0, 30, 110, 30);
        knob.setBounds (115, 0, 100, 92);
    }

    ~Panel() { panel.getParentComponent()->removeChildComponent (&panel); }

    juce::Image render() { return lmtest::renderComponent (panel, 220, 100, 1.0f, kDark); }
};

TEST (LookState, WidgetsFindTheirOwnEditorsState)
{
    LarkmoorAudioProcessor first, second;
    auto a = openEditor (first), b = openEditor (second);
    juce::Component pageA, pageB, knobA, knobB, loose;
    a->addAndMakeVisible (pageA);
    pageA.addAndMakeVisible (knobA);
    b->addAndMakeVisible (pageB);
    pageB.addAndMakeVisible (knobB);

    EXPECT_EQ (&lm::lookState (knobA), &a->getLookState());
    EXPECT_EQ (&lm::lookState (knobB), &b->getLookState());
    EXPECT_EQ (&lm::lookState (*a), &a->getLookState());

    // Outside any editor: the defaults.
    EXPECT_FALSE (lm::lookState (loose).bypassed);
    EXPECT_EQ (lm::lookState (loose).tint, lm::LookState().tint);

    // The MOOD tint of one editor reaches its own widgets and knob look only.
    a->setMoodTint (Zida::engDelay);
    EXPECT_EQ (lm::lookState (knobA).tint, Zida::engDelay);
    EXPECT_EQ (a->getZidaLookAndFeel().tint, Zida::engDelay);
    EXPECT_EQ (lm::lookState (knobB).tint, lm::LookState().tint);
    EXPECT_EQ (b->getZidaLookAndFeel().tint, lm::LookState().tint);

    pageA.removeChildComponent (&knobA);
    pageB.removeChildComponent (&knobB);
    a->removeChildComponent (&pageA);
    b->removeChildComponent (&pageB);
}

TEST (LookState, BypassingOneInstanceLeavesTheOthersLookUnchanged)
{
    lmtest::ScopedUiClock clock (5000.0);
    LarkmoorAudioProcessor first, second;
    auto a = openEditor (first), b = openEditor (second);
    Panel panelA (*a), panelB (*b);
    a->timerCallback();
    b->timerCallback();

    const auto liveA = panelA.render();
    const auto liveB = panelB.render();
    EXPECT_EQ (lmtest::differingPixels (liveA, liveB), 0);   // the same widgets look the same

    // The other editor ticks first: with one process-wide flag, the bypassed
    // editor's tick would be the last word and grey both windows.
    lmtest::setPluginBypassSeen (first, true);
    b->timerCallback();
    a->timerCallback();
    EXPECT_TRUE (a->getLookState().bypassed);
    EXPECT_FALSE (b->getLookState().bypassed);

    // Enough paints for the pill's fade to settle.
    juce::Image greyA, stillB;
    for (int paint = 0; paint < 40; ++paint)
    {
        greyA = panelA.render();
        stillB = panelB.render();
    }
    lmtest::writePng (lmtest::contactSheet ({ liveA, greyA, stillB }, 3, 4, kDark), "look_state_two_editors");

    EXPECT_EQ (lmtest::differingPixels (stillB, liveB), 0);
    EXPECT_GT (lmtest::differingPixels (greyA, liveA), 500);
    EXPECT_LT (panelA.pill.activeLevel, 0.01f);
    EXPECT_FLOAT_EQ (panelB.pill.activeLevel, 1.0f);
}
}
