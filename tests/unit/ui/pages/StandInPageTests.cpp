/*
 * Drives the mood widgets, the delay page and the harmonic panel on their own, with no editor or
 * processor behind them. A test builds a fresh component, sets its public fields or calls its
 * mouse handlers directly, then reads the fields back or looks at what its callbacks recorded, so
 * no state passes from one test to the next. Where looks matter, the component is rendered into an
 * image and pixels of a given colour are counted. Callbacks run inside the call that triggers
 * them, so results can be checked on the next line.
 */
#include <gtest/gtest.h>

#include "support/RenderHarness.h"
#include "ui/pages/delay/DelayTerminalUI.h"
#include "ui/pages/harmonic/HarmonicPS2Panel.h"
#include "ui/pages/mood/MoodWidgets.h"
#include "ui/pages/mood/ZidaSegmentBar.h"

namespace
{
const juce::ModifierKeys kLeft { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys kRight { juce::ModifierKeys::rightButtonModifier };

// The change callback captures this bench's address, so a bench must stay where it was built; a
// copy would still report into the first one's list.
struct SegmentBench
{
    lm::ZidaSegmentBar bar;
    std::vector<int> reported;

    SegmentBench()
    {
        bar.items = { "REVERB", "DELAY", "PITCH" };
        bar.setSize (222, 26);   // 74 units per segment
        bar.onChange = [this] (int i) { reported.push_back (i); };
    }
    // Only the press is sent, with no release, so the bar has to act on mouse down. The y of 10
    // lies inside the 26 unit height.
    void click (float x) { bar.mouseDown (lmtest::mouseEvent (bar, x, 10.0f, kLeft)); }
};
}

TEST (MoodSegmentBar, SegmentUnderTheMouseIsClamped)
{
    // With 74 units per segment, 147.4 rounds to 147 and gives 147 / 74 = 1, while 148 gives 2.
    // Positions off either end stick to the first or last segment, so -5 gives 0 and 400 gives 2.
    SegmentBench b;
    // The mouse x is rounded to a whole unit first: 73.5 already counts as 74.
    const std::pair<float, int> cases[] = { { -5.0f, 0 }, { 0.0f, 0 }, { 73.4f, 0 }, { 73.5f, 1 }, { 74.0f, 1 }, { 147.4f, 1 },
                                            { 148.0f, 2 }, { 221.0f, 2 }, { 400.0f, 2 } };
    for (const auto& [x, index] : cases)
        EXPECT_EQ (b.bar.segmentAt (x), index) << x;

    // With no items there is no segment width to divide by, and the index must still come back as
    // 0.
    b.bar.items.clear();
    EXPECT_EQ (b.bar.segmentAt (100.0f), 0);
}

TEST (MoodSegmentBar, ClickReportsOnlyAChange)
{
    SegmentBench b;
    // The bar starts on segment 0 and x = 10 falls in it, so nothing is reported. After that 160
    // selects 2, 200 is still in 2 and stays silent, and 80 selects 1, which leaves the list at 2,
    // 1.
    b.click (10.0f);                 // already selected
    EXPECT_TRUE (b.reported.empty());
    b.click (160.0f);
    b.click (200.0f);                // same segment again
    b.click (80.0f);
    EXPECT_EQ (b.reported, (std::vector<int> { 2, 1 }));
    EXPECT_EQ (b.bar.selected, 1);

    // The pattern stepper's callback puts the selection back to the middle.
    b.bar.onChange = [&b] (int) { b.bar.selected = 1; };
    // The click asks for segment 0 and the callback writes 1. That 1 survives only if the bar
    // stores its own selection before it calls onChange; storing it afterwards would overwrite the
    // callback's choice.
    b.click (10.0f);
    EXPECT_EQ (b.bar.selected, 1);
}

TEST (MoodSegmentBar, TooltipIsTheSegmentTextWhenThereIsOne)
{
    SegmentBench b;
    b.bar.setTooltip ("WET MODE - What the tail is.");
    EXPECT_EQ (b.bar.tooltipAt (100.0f), "WET MODE - What the tail is.");

    // Two tips for three segments: the last segment has no text of its own and falls back to the
    // bar's general tooltip. An x of 999 is clamped to that same last segment, so it gives the
    // fallback too.
    b.bar.segmentTips = { "REVERB - space", "DELAY - echo" };
    EXPECT_EQ (b.bar.tooltipAt (10.0f), "REVERB - space");
    EXPECT_EQ (b.bar.tooltipAt (100.0f), "DELAY - echo");
    EXPECT_EQ (b.bar.tooltipAt (200.0f), "WET MODE - What the tail is.");   // no third tip
    EXPECT_EQ (b.bar.tooltipAt (999.0f), "WET MODE - What the tail is.");
}

TEST (MoodSegmentBar, PaintsTheSelectedSegmentInTheAccent)
{
    SegmentBench b;
    b.bar.accent = juce::Colour (0xffff0000);
    b.bar.selected = 2;
    const auto image = lmtest::renderComponent (b.bar, 222, 26, 1.0f, juce::Colours::black);
    // The selected segment is filled with a faint accent; the others are only outlined.
    auto reddish = [] (juce::Colour c) { return c.getRed() > 25 && c.getRed() > 2 * c.getGreen(); };
    // Both probes are 66 x 4 and sit a few units inside their segment (148 to 222 and 0 to 74),
    // which keeps the outlines out of the count.
    const int inSelected = lmtest::countPixels (image, { 152, 3, 66, 4 }, reddish);
    const int inFirst = lmtest::countPixels (image, { 3, 3, 66, 4 }, reddish);
    // The floor of 1 keeps the comparison meaningful when the first segment has no reddish pixel:
    // the selected one then needs more than 3, not just more than 0.
    EXPECT_GT (inSelected, 3 * juce::jmax (1, inFirst));
}

//==============================================================================
TEST (MoodWidgets, ActionButtonsRunTheIconUnderTheClick)
{
    lm::MoodActionButtons buttons;
    buttons.setSize (232, 30);
    // No callback is installed at this point, so the state queries have to answer with idle values
    // instead of calling an empty function.
    EXPECT_FALSE (buttons.isGestureRecording());
    EXPECT_FALSE (buttons.isGesturePlaying());
    EXPECT_FALSE (buttons.isGestureHasData());
    EXPECT_EQ (buttons.gestureRecordProgress(), 0.0f);

    juce::StringArray calls;
    buttons.mouseDown (lmtest::mouseEvent (buttons, 200, 15, kLeft));   // nothing installed yet
    buttons.onRandom = [&] { calls.add ("random"); };
    buttons.onReset = [&] { calls.add ("reset"); };
    buttons.onGesture = [&] { calls.add ("gesture"); };
    buttons.onGestureClear = [&] { calls.add ("clear"); };
    // The buttons sit right-aligned; a right click on RANDOM or RESET acts like a left one.
    for (auto [button, mods] : { std::pair { 0, kLeft }, { 1, kLeft }, { 2, kLeft }, { 2, kRight }, { 0, kRight } })
    {
        // The click point is taken from the widget's own icon rectangle, so the test holds if the
        // row is moved or resized. Button 2 is the one where the mouse button matters: left runs
        // the gesture callback, right runs the clear callback.
        const auto centre = buttons.iconRect (button).getCentre().toFloat();
        buttons.mouseDown (lmtest::mouseEvent (buttons, centre.x, centre.y, mods));
    }
    buttons.mouseDown (lmtest::mouseEvent (buttons, 2, 15, kLeft));   // left of the row: nothing
    EXPECT_EQ (calls, juce::StringArray ({ "random", "reset", "gesture", "clear", "random" }));
}

TEST (MoodWidgets, PresetBarCloseFromOutsideCancelsDialogAndDrawer)
{
    lm::MoodPresetBar bar;
    bar.nameDialogOpen = true;
    bar.typedName = "half typed";
    bar.drawerOpen = true;
    // The drawer is caught partly open, so closing has to drop the slide to 0 at once and not
    // leave it for an animation to finish.
    bar.drawerSlide = 0.7f;
    bar.closeDrawerFromOutside();
    EXPECT_FALSE (bar.nameDialogOpen);
    EXPECT_TRUE (bar.typedName.isEmpty());
    EXPECT_FALSE (bar.drawerOpen);
    EXPECT_EQ (bar.drawerSlide, 0.0f);
}

TEST (MoodWidgets, StripFaderCaptionColumn)
{
    lm::MoodStripFader fader ("chopShuffle", "SHUFFLE", lm::kMoodStartAccent);
    fader.setSize (310, 18);
    // Until captionWidth is set the column follows the text: SHUFFLE has 7 letters, so 7 * 7.2 + 4
    // = 54.4.
    EXPECT_FLOAT_EQ (fader.captionColumn().getWidth(), 7.0f * 7.2f + 4.0f);   // derived from the caption
    EXPECT_EQ (fader.valueColumnWidth(), 34.0f);

    fader.captionWidth = 78;
    EXPECT_EQ (fader.captionTextArea().getWidth(), 78.0f);    // left-aligned: the whole column

    fader.captionWidth = 46;
    fader.captionRight = true;
    fader.wideValue = true;
    EXPECT_EQ (fader.captionTextArea().getWidth(), 42.0f);    // right-aligned: 4 narrower
    EXPECT_EQ (fader.valueColumnWidth(), 36.0f);
}

TEST (MoodWidgets, VisualiserPaintedFlagFollowsPaintAndResize)
{
    lm::MoodXYVisualizer v;
    v.setSize (620, 620);
    EXPECT_FALSE (v.hasPainted);
    lmtest::renderComponent (v, 620, 620, 0.25f);
    EXPECT_TRUE (v.hasPainted);
    EXPECT_EQ (v.frameCounter, 0);   // the timer advances the frames, a paint only renders the one due
    // The new size has to differ from the old one, because JUCE does not call resized() when the
    // bounds stay the same and the flag would remain set.
    v.setSize (600, 600);
    EXPECT_FALSE (v.hasPainted);
    EXPECT_NE (v.currentTint(), juce::Colour());
}

//==============================================================================
TEST (StandInPages, DelayPageStartsWithTheIdleHintAndPlainChain)
{
    // No context is set here, so these are the values the page holds from construction alone.
    lm::DelayTerminalUI page;
    EXPECT_EQ (page.hintText, "LARK MOOR DELAY ENGINE // Hover over any control for info.");
    EXPECT_EQ (page.chainOrder, (std::array<int, 6> { 0, 2, 3, 5, 1, 4 }));   // the construction order until a context says otherwise
    EXPECT_EQ (page.popupLookAndFeel.accentColour, juce::Colour (0xffff6633));
    page.drawerOpen = true;
    page.drawerSlide = 1.0f;
    page.closeDrawerFromOutside();
    EXPECT_FALSE (page.drawerOpen);
    EXPECT_EQ (page.drawerSlide, 0.0f);
}

TEST (StandInPages, HarmonicPresetNamesByIndex)
{
    lm::HarmonicPS2Panel panel;
    EXPECT_EQ (panel.harmPresetTotalCount(), 20);
    EXPECT_TRUE (panel.harmPresetNameAt (0).isNotEmpty());
    // Valid indices run from 0 to 19. An index equal to the count, or a negative one, must give
    // the fallback name and not read outside the list.
    EXPECT_EQ (panel.harmPresetNameAt (20), "Default");
    EXPECT_EQ (panel.harmPresetNameAt (-1), "Default");

    lm::HarmonicContext ctx;
    ctx.callbacks.userPresetNames = [] { return juce::StringArray ({ "Air", "Glass" }); };
    panel.setContext (ctx);
    // User names are fetched through the callback and follow the 20 built-in ones, so Air is index
    // 20, Glass is 21, and 22 is the first index past the end.
    panel.refreshHarmUserPresets();
    EXPECT_TRUE (panel.harmUserNamesLoaded);
    EXPECT_EQ (panel.harmPresetTotalCount(), 22);
    EXPECT_EQ (panel.harmPresetNameAt (21), "Glass");
    EXPECT_EQ (panel.harmPresetNameAt (22), "Default");
}
