/*
 * Tests what the editor tells the user and what it asks: the tip bar that explains whatever is
 * under the mouse, and the modal question card. Painting matters to several tests, because the
 * modal's button rectangles and the editor's logo and card rectangles are read only after a paint
 * has placed them. Clicks and Escape then go through the editor to the modal, which answers its
 * callback with a button index or -1, while tips reach the bar on the editor's timer tick.
 */
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/FakePlatform.h"
#include "support/RenderHarness.h"
#include "ui/editor/TipBar.h"

TEST (TipBar, HelpTextSplitting)
{
    struct Case { const char* text; const char* title; const char* body; };
    // A dash or a colon ends the title, and line breaks in the body become spaces. A colon counts
    // only near the start: the one in the third row has 29 characters before it, too many, so the
    // whole text stays title. In the TIME row the title stops at the first colon but the body
    // starts after the first colon followed by a space, so "x then" is dropped.
    const Case cases[] = {
        { "RESET - Return every parameter.", "RESET", "Return every parameter." },
        { "  MIX: Blend of dry and wet.  ", "MIX", "Blend of dry and wet." },
        { "A name far longer than twenty: body", "A name far longer than twenty: body", "" },
        { "TIME:x then: the body", "TIME", "the body" },
        { "First line\nsecond line\nthird line", "First line", "second line third line" },
        { "Just a title", "Just a title", "" },
        { "   ", "", "" },
        { "T - one\ntwo", "T", "one two" },
    };
    for (const auto& c : cases)
    {
        const auto split = lm::splitHelpText (c.text);
        EXPECT_EQ (split.title, juce::String (c.title)) << c.text;
        EXPECT_EQ (split.body, juce::String (c.body)) << c.text;
    }
}

TEST (TipBar, NewTextsFadeInOverTwentyFiveSteps)
{
    lm::TipBar bar;
    int calls = 0;
    bar.onFade = [&] { ++calls; };
    bar.setTip ("LARK MOOR", "Hover any control for info.", {});
    EXPECT_EQ (calls, 0);   // unchanged texts do nothing
    // With no new text there is no fade to advance, so the step must not call onFade either.
    bar.stepFade();
    EXPECT_EQ (calls, 0);

    bar.setTip ("RESET", "Return every parameter in the plugin to its factory default.", {});
    EXPECT_EQ (bar.fade, 0.0f);
    int steps = 0;
    // The limit of 100 ends the loop if fade never gets to 0.999, so a stalled fade fails the
    // count below instead of hanging the test.
    while (bar.fade < 0.999f && steps < 100)
    {
        bar.stepFade();
        ++steps;
    }
    EXPECT_EQ (steps, 25);

    bar.setSize (560, 66);
    bar.hint = "DOUBLE-CLICK = OPEN     CTRL + CLICK = MUTE     RIGHT-CLICK = SOLO";
    const auto image = lmtest::renderComponent (bar, 560, 66, 1.0f, juce::Colours::black);
    EXPECT_GT (lmtest::inkPixels (image, { 0, 0, 200, 20 }), 0);
}

TEST (EditorModal, ClicksEscapeAndChainedModals)
{
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    std::vector<int> results;

    editor->showModal ("Overwrite?", "A preset of that name exists.", { "REPLACE", "CANCEL" },
                       [&] (int i) { results.push_back (i); });
    EXPECT_TRUE (editor->editorModal().isOpen);
    editor->timerCallback();   // the shield follows the modal

    juce::Image image (juce::Image::ARGB, 900, 750, true);
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }
    // A reference to the modal's own list, not a copy: it is filled by the paint above and still
    // read after the modal has closed.
    const auto& rects = editor->editorModal().buttonRects;
    ASSERT_EQ (rects.size(), 2);
    EXPECT_EQ (rects[0].getWidth(), rects[1].getWidth());
    EXPECT_EQ (rects[1].getX() - rects[0].getX(), rects[0].getWidth() + 10);

    // A click between the buttons is swallowed.
    EXPECT_TRUE (editor->handleModalClick ({ rects[0].getRight() + 5, rects[0].getCentreY() }));
    EXPECT_TRUE (editor->editorModal().isOpen);
    EXPECT_TRUE (results.empty());

    EXPECT_TRUE (editor->handleModalClick (rects[1].getCentre()));
    EXPECT_FALSE (editor->editorModal().isOpen);
    EXPECT_EQ (results, (std::vector<int> { 1 }));
    EXPECT_FALSE (editor->handleModalClick (rects[1].getCentre()));   // closed: not taken

    // Escape answers -1; a callback may open the next modal at once.
    editor->showModal ("First", "", { "OK" }, [&] (int i)
    {
        // Second is opened while First is still being answered, so First has to be closed before
        // its callback runs; closing it afterwards would shut Second as well.
        results.push_back (i);
        editor->showModal ("Second", "", { "OK" }, [&] (int j) { results.push_back (100 + j); });
    });
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (results.back(), -1);
    EXPECT_TRUE (editor->editorModal().isOpen);
    EXPECT_EQ (editor->editorModal().title, "Second");
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Second adds 100 to its answer, so Escape gives 100 + (-1) = 99, which tells it apart from
    // First's plain -1.
    EXPECT_EQ (results.back(), 99);
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));   // no modal: the host's key

    // A question replaced by another is answered -1 first.
    editor->showModal ("One", "", { "OK" }, [&] (int i) { results.push_back (200 + i); });
    editor->showModal ("Two", "", { "OK" }, nullptr);
    // Opening Two runs One's callback with -1, hence 200 + (-1) = 199, so whoever asked One is not
    // left without an answer.
    EXPECT_EQ (results.back(), 199);
    EXPECT_EQ (editor->editorModal().title, "Two");
}

TEST (EditorModal, CardWidthFollowsTheButtons)
{
    lm::EditorModal modal;
    juce::Image image (juce::Image::ARGB, 900, 750, true);
    // Each paint rebuilds buttonRects for the modal just opened, so the counts below are 1, 1 and
    // 12 and do not add up.
    auto paint = [&]
    {
        juce::Graphics g (image);
        modal.paint (g, 900, 750, { -1, -1 });
    };
    modal.open ({}, juce::Colour (0xfff072d2), "Title", "Body", { "OK" }, nullptr);
    paint();
    ASSERT_EQ (modal.buttonRects.size(), 1);
    EXPECT_EQ (modal.buttonRects[0].getWidth(), 104);
    // A single button is centred on the 900-pixel width: 900 / 2 = 450.
    EXPECT_EQ (modal.buttonRects[0].getCentreX(), 450);

    modal.open ({}, juce::Colour (0xfff072d2), "Title", "Body", {}, nullptr);
    paint();
    EXPECT_EQ (modal.buttonRects.size(), 1);   // one blank primary button

    juce::StringArray many;
    for (int i = 0; i < 12; ++i)
        many.add ("BUTTON " + juce::String (i));
    modal.open ("LARK MOOR | SUPPORT", juce::Colour (0xff44aaff), "Title", "Body", many, nullptr);
    paint();
    EXPECT_EQ (modal.buttonRects.size(), 12);
}

TEST (TipBar, RoutesByWhatIsUnderTheMouse)
{
    // Declared before the editor, so it is destroyed after it and stays available for as long as
    // the editor can tick.
    lmtest::FakePlatform desktop;
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    editor->timerCallback();
    {
        juce::Image image (juce::Image::ARGB, 900, 750, true);   // painting places the logo and the cards
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }

    juce::Component* random = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* b = dynamic_cast<RandomizeButton*> (child); b != nullptr && b->text == "RANDOM")
            random = b;
    ASSERT_NE (random, nullptr);

    const auto& frame = editor->frameState();
    struct Case { juce::Component* under; juce::Point<float> at; juce::String title; bool hasHint; };
    // In three rows the editor itself is under the mouse, so there the position alone decides the
    // title. The positions are copied here from the painted layout, which is why the paint comes
    // first. The card's title is looked up through cardOrder, because a slot's place does not say
    // which engine it shows.
    const Case cases[] = {
        { random, random->getBounds().getCentre().toFloat(), "RANDOM", false },          // a control's own text
        { editor.get(), frame.logoRect.getCentre().toFloat(), "POWER", false },
        { editor.get(), frame.cardSlotRects[0].getCentre().toFloat(), lm::kEngineNames[frame.cardOrder[0]], true },
        { editor.get(), { 10.0f, 10.0f }, "RESIZE", false },
        { nullptr, { 450.0f, 740.0f }, "LARK MOOR", false },                              // nothing: the idle text
    };
    for (const auto& c : cases)
    {
        // Both fields are set before the tick, since the tick reads them and updates the tip bar.
        desktop.under = c.under;
        desktop.mouse = c.at;
        editor->timerCallback();
        EXPECT_EQ (editor->getTipBar().title, c.title) << c.at.toString();
        EXPECT_EQ (editor->getTipBar().hint.isNotEmpty(), c.hasHint) << c.at.toString();
    }
}
