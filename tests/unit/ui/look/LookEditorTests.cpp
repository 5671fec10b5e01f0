/*
 * Checks how an open editor ties the shared look code together: which look its children and menus
 * use, how long shared fonts, looks and scaled images live, and when bypass and window focus reach
 * the drawing code. State flows from the processor or window into the editor's look and frame
 * state during timerCallback(), and knobs read it from there. The tests therefore change a source,
 * call the tick by hand and compare before and after. Shared resources are global and follow the
 * live editor count, so the closing order of editors matters.
 */
#include <gtest/gtest.h>

#include "support/EditorFixture.h"

#include "core/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "ui/editor/PluginEditor.h"
#include "ui/look/Fonts.h"
#include "ui/look/GlassPopupLookAndFeel.h"
#include "ui/look/Palette.h"
#include "ui/look/ScaledImageCache.h"
#include "ui/look/SharedUiResources.h"

namespace
{
std::unique_ptr<LarkmoorAudioProcessorEditor> openEditor (LarkmoorAudioProcessor& p)
{
    return lmtest::openFocusedEditor (p);
}

TEST (LookEditor, InstallsTheKnobLookWithTheTerminalMenus)
{
    LarkmoorAudioProcessor processor;
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (&editor->getLookAndFeel(), &editor->getZidaLookAndFeel());
    EXPECT_EQ (editor->getZidaLookAndFeel().menuLookAndFeel, &editor->getTerminalLookAndFeel());
    EXPECT_TRUE (editor->getTerminalLookAndFeel().isAnimated());

    // Children without a look of their own inherit it.
    juce::Label child;
    editor->addAndMakeVisible (child);
    EXPECT_EQ (&child.getLookAndFeel(), &editor->getZidaLookAndFeel());
    editor->removeChildComponent (&child);
}

TEST (LookEditor, LastEditorToCloseReleasesTheSharedResources)
{
    LarkmoorAudioProcessor processor;
    // Counts are compared with this starting value, because editors opened elsewhere in the same
    // process may still be alive.
    const int before = lmLiveEditorCount;

    auto first = openEditor (processor);
    auto second = openEditor (processor);
    EXPECT_EQ (lmLiveEditorCount, before + 2);

    // Shared resources are made on first use, so the font, the glass look and an entry in the
    // scaled image cache are requested here to give the release something to free.
    inter (10.0f, false);
    lmGlassLnF();
    {
        juce::Image source (juce::Image::ARGB, 4, 4, true), canvas (juce::Image::ARGB, 8, 8, true);
        juce::Graphics g (canvas);
        lmDrawScaled (g, source, 0, 0, 8, 8);
    }
    // Taken while the shared fonts exist and measured after their release: a copied font must keep
    // its own hold on the typeface.
    const auto keptFont = inter (12.0f, true);

    second.reset();
    EXPECT_EQ (lmLiveEditorCount, before + 1);
    EXPECT_NE (gInterReg, nullptr);
    EXPECT_NE (gGlassLnF, nullptr);

    first.reset();
    EXPECT_EQ (lmLiveEditorCount, before);
    // Only with no other editor alive does closing these two bring the count to zero and trigger
    // the release.
    if (before == 0)
    {
        EXPECT_EQ (gInterReg, nullptr);
        EXPECT_EQ (gInterBold, nullptr);
        EXPECT_EQ (gGlassLnF, nullptr);
        EXPECT_TRUE (lmScaledCache::entries().empty());
    }
    EXPECT_GT (keptFont.getStringWidthFloat ("RESET"), 0.0f);

    // The next editor makes them again on its first text.
    auto third = openEditor (processor);
    inter (10.0f, false);
    EXPECT_NE (gInterReg, nullptr);
    EXPECT_NE (gInterBold, nullptr);
}

TEST (LookEditor, TickMirrorsTheBypassState)
{
    LarkmoorAudioProcessor processor;
    auto editor = openEditor (processor);
    EXPECT_FALSE (editor->getLookState().bypassed);      // until the first tick

    lmtest::setPluginBypassSeen (processor, true);
    // Setting the flag on the processor alone changes nothing in the look; the tick copies it.
    EXPECT_FALSE (editor->getLookState().bypassed);
    editor->timerCallback();
    EXPECT_TRUE (editor->getLookState().bypassed);
    EXPECT_TRUE (editor->getZidaLookAndFeel().bypassed);

    lmtest::setPluginBypassSeen (processor, false);
    editor->timerCallback();
    EXPECT_FALSE (editor->getLookState().bypassed);
    EXPECT_FALSE (editor->getZidaLookAndFeel().bypassed);
}

TEST (LookEditor, WindowInactivityRule)
{
    // The first two fields and now are the inputs of a step; inactive and since are the state
    // expected after it.
    struct Step { bool exists, focused; double now; bool inactive; double since; };
    // Starts active.
    const Step steps[] = {
        { false, false, 1.0, false, 0.0 },   // no window: nothing changes
        { true, true, 2.0, false, 0.0 },     // focused
        { true, false, 3.0, true, 3.0 },     // loses focus: frozen at 3
        { true, false, 4.0, true, 3.0 },     // stays frozen at the moment it became inactive
        { false, false, 5.0, true, 3.0 },    // window gone: still frozen until focused
        { true, true, 6.0, false, 3.0 },     // focused again
        { true, false, 7.5, true, 7.5 },
    };
    // Both variables are carried from row to row, so the order of the table matters. Focus
    // returning at 6 clears the flag but leaves since at 3, and the next loss at 7.5 overwrites
    // it.
    bool inactive = false;
    double since = 0.0;
    for (const auto& s : steps)
    {
        lm::updateWindowInactivity (inactive, since, s.exists, s.focused, s.now);
        EXPECT_EQ (inactive, s.inactive) << s.now;
        EXPECT_DOUBLE_EQ (since, s.since) << s.now;
    }
}

TEST (LookEditor, KnobsFindTheEditorsFrozenTime)
{
    LarkmoorAudioProcessor processor;
    auto editor = openEditor (processor);
    lmtest::ScopedUiClock clock (8000.0);

    // The knob sits two levels below the editor, so the lookup must climb past its direct parent.
    juce::Component page, knob;
    editor->addAndMakeVisible (page);
    page.addAndMakeVisible (knob);

    editor->timerCallback();                 // no window on screen: stays live
    EXPECT_FALSE (editor->frameState().windowInactive);
    // The UI clock counts milliseconds and hologramTime() answers in seconds: 8000 becomes 8.0.
    EXPECT_DOUBLE_EQ (lm::hologramTime (knob), 8.0);

    // Written directly, with no tick afterwards, because a tick would work the state out again
    // from the real window. The clock then moves to 13000 ms: frozen knobs stay at 3.25, live ones
    // read 13.0.
    editor->frameState().windowInactive = true;
    editor->frameState().inactiveSince = 3.25;
    clock.advance (5000.0);
    EXPECT_DOUBLE_EQ (lm::hologramTime (knob), 3.25);

    editor->frameState().windowInactive = false;
    EXPECT_DOUBLE_EQ (lm::hologramTime (knob), 13.0);
    page.removeChildComponent (&knob);
    editor->removeChildComponent (&page);
}
}
