#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "ui/look/SharedUiResources.h"
#include "support/RenderHarness.h"
#include "ui/editor/FrameLogic.h"

namespace
{
using lmtest::FocusedEditor;

void tick (FocusedEditor& editor, int n = 1)
{
    for (int i = 0; i < n; ++i)
        editor.timerCallback();
}

juce::Point<int> cardCentre (int slot) { return { lm::frame::slotX (slot) + 92, lm::frame::kCardY + 92 }; }

// Paints once so the card rectangles are published, as after the first frame on screen.
void paintOnce (FocusedEditor& editor)
{
    juce::Image image (juce::Image::ARGB, 900, 750, true);
    juce::Graphics g (image);
    editor.paint (g);
}

void press (FocusedEditor& editor, juce::Point<int> p, juce::ModifierKeys mods = {})
{
    editor.mouseDown (lmtest::mouseEvent (editor, (float) p.x, (float) p.y, mods));
    editor.mouseUp (lmtest::mouseEvent (editor, (float) p.x, (float) p.y, mods));
}
}

TEST (EditorFrame, TickRunsItsDutiesInOrder)
{
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);

    editor->timerCallback();
    std::vector<int> all;
    for (int s = 1; s <= 32; ++s)
        all.push_back (s);
    EXPECT_EQ (editor->lastTickSteps(), all);   // the first tick restores lanes (step 5)

    editor->timerCallback();
    all.erase (all.begin() + 4);
    EXPECT_EQ (editor->lastTickSteps(), all);   // later ticks skip the restore

    // Unfocused: the first half only; the animation clock stands still.
    editor->focused = false;
    const double phase = editor->frameState().animPhase;
    editor->timerCallback();
    EXPECT_EQ (editor->lastTickSteps(), (std::vector<int> { 1, 2, 3, 4, 6, 7, 8, 9, 10 }));
    EXPECT_EQ (editor->frameState().animPhase, phase);
    EXPECT_TRUE (editor->frameState().refocusClickPending);

    editor->focused = true;
    editor->timerCallback();
    EXPECT_DOUBLE_EQ (editor->frameState().animPhase, phase + 0.05);
}

TEST (EditorFrame, CardOrderComesFromTheProcessorOnlyAsAPermutation)
{
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    EXPECT_EQ (editor->frameState().cardOrder, (std::array<int, 5> { 3, 2, 4, 0, 1 }));

    processor.engineOrder.store ({ 0, 1, 2, 3, 4 });
    tick (*editor);
    EXPECT_EQ (editor->frameState().cardOrder, (std::array<int, 5> { 0, 1, 2, 3, 4 }));

    processor.engineOrder.store ({ 0, 0, 2, 3, 4 });   // not an order: the cards keep theirs
    tick (*editor);
    EXPECT_EQ (editor->frameState().cardOrder, (std::array<int, 5> { 0, 1, 2, 3, 4 }));
}

TEST (EditorFrame, DraggingACardWritesTheEngineOrder)
{
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    paintOnce (*editor);

    const auto from = cardCentre (0);
    editor->mouseDown (lmtest::mouseEvent (*editor, (float) from.x, (float) from.y));
    editor->mouseDrag (lmtest::mouseEvent (*editor, (float) from.x + 3, (float) from.y + 1));
    EXPECT_FALSE (editor->frameState().dragActive);   // 4 units is not a drag
    editor->mouseDrag (lmtest::mouseEvent (*editor, (float) from.x + 3, (float) from.y + 2));
    EXPECT_TRUE (editor->frameState().dragActive);
    editor->mouseDrag (lmtest::mouseEvent (*editor, 610.0f, (float) from.y));
    EXPECT_EQ (editor->frameState().dropTargetSlot, 3);
    editor->mouseUp (lmtest::mouseEvent (*editor, 610.0f, (float) from.y));

    const std::array<int, 5> expected { 2, 4, 0, 3, 1 };
    EXPECT_EQ (editor->frameState().cardOrder, expected);
    EXPECT_EQ (processor.engineOrder.load(), expected);
    EXPECT_EQ (editor->frameState().dropSettleSlot, 3);
    EXPECT_EQ (editor->frameState().dragSlot, -1);
}

TEST (EditorFrame, SoloCtrlClickAndLogoWriteTheSwitches)
{
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    paintOnce (*editor);
    auto bypassed = [&] (const char* id) { return processor.apvts.getRawParameterValue (id)->load() > 0.5f; };
    const char* ids[] = { "bypassDelay", "bypassDiffusion", "bypassTexture", "bypassHarmonic", "bypassMood" };

    // Slot 1 holds TEXTURE (2) in the default order.
    press (*editor, cardCentre (1), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (editor->frameState().soloEngine, 2);
    for (int e = 0; e < 5; ++e)
        EXPECT_EQ (bypassed (ids[e]), e != 2) << e;

    press (*editor, cardCentre (1), juce::ModifierKeys::rightButtonModifier);   // again: everything on
    EXPECT_EQ (editor->frameState().soloEngine, -1);
    for (int e = 0; e < 5; ++e)
        EXPECT_FALSE (bypassed (ids[e])) << e;

    press (*editor, cardCentre (1), juce::ModifierKeys::rightButtonModifier);
    press (*editor, cardCentre (3), juce::ModifierKeys::ctrlModifier);   // DELAY (0)
    EXPECT_EQ (editor->frameState().soloEngine, -1);
    EXPECT_FALSE (bypassed ("bypassDelay"));

    // The solo is dropped by the tick once the pattern breaks.
    press (*editor, cardCentre (0), juce::ModifierKeys::rightButtonModifier);   // HARMONIC (3)
    EXPECT_EQ (editor->frameState().soloEngine, 3);
    lmtest::setReal (processor, "bypassMood", 0.0f);
    tick (*editor);
    EXPECT_EQ (editor->frameState().soloEngine, -1);

    // The logo switches the whole plug-in.
    const auto logo = editor->frameState().logoRect.getCentre();
    press (*editor, logo);
    EXPECT_TRUE (bypassed ("bypass"));
}

TEST (EditorFrame, FlipSlideAndExitTakeTheirTicks)
{
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    tick (*editor);
    paintOnce (*editor);
    const auto& f = editor->frameState();

    editor->mouseDoubleClick (lmtest::mouseEvent (*editor, (float) cardCentre (0).x, (float) cardCentre (0).y));
    EXPECT_EQ (f.zoomedEngine, 3);
    EXPECT_EQ (processor.lastOpenEngine, 3);
    EXPECT_TRUE (f.flipInProgress);
    tick (*editor, 24);
    EXPECT_FALSE (f.pageOpen);
    tick (*editor);
    EXPECT_TRUE (f.pageOpen);
    EXPECT_TRUE (editor->pageComponent (3)->isVisible());
    EXPECT_EQ (editor->pageComponent (3)->getBounds(), juce::Rectangle<int> (140, 65, 620, 620));
    // The arrows and mini buttons as the main paint publishes them.
    auto& chrome = editor->frameState();
    chrome.arrowRects = { juce::Rectangle<int> (10, 343, 46, 64), juce::Rectangle<int> (844, 343, 46, 64) };
    for (int i = 0; i < 5; ++i)
        chrome.miniRects[(size_t) i] = { 23 + 23 * i, 19, 23, 30 };

    // HARMONIC open with order 3,2,4,0,1: the left arrow goes to DIFFUSION (the last slot).
    press (*editor, { 30, 370 });
    EXPECT_TRUE (f.switchActive);
    EXPECT_EQ (f.zoomedEngine, 1);
    // Three right presses during the slide end in one more slide of 3 slots.
    for (int i = 0; i < 3; ++i)
        press (*editor, { 860, 370 });
    EXPECT_EQ (f.queuedSwitchSteps, 3);
    tick (*editor, 15);
    EXPECT_TRUE (f.switchActive);   // the queued slide started
    EXPECT_EQ (f.zoomedEngine, 4);  // slot 4 + 3 = slot 2: MOOD
    tick (*editor, 15);
    EXPECT_FALSE (f.switchActive);
    EXPECT_TRUE (editor->pageComponent (4)->isVisible());

    // Inside the 10-unit margin stays; outside leaves.
    press (*editor, { 135, 60 });
    EXPECT_TRUE (f.pageOpen);
    press (*editor, { 129, 60 });
    EXPECT_FALSE (f.pageOpen);
    EXPECT_TRUE (f.flipClosing);
    EXPECT_EQ (processor.lastOpenEngine, -1);
    EXPECT_FALSE (editor->pageComponent (4)->isVisible());
    tick (*editor, 25);
    EXPECT_EQ (f.zoomedEngine, -1);
    EXPECT_FALSE (f.flipInProgress);
}

// A flip into the switched-off HARMONIC page paints the cover's picture on
// its flying frames, a paint step at a time, at the animation time of the
// tick the page opens on: the cover then shows the same picture as one taken
// whole on that tick (the engine switched off only then, nothing painted
// ahead), with the clock and the scene's seed held alike. A slide onto the
// page (from DIFFUSION, the slot before it) paints all but the last step so,
// and the last as it lands.
TEST (EditorFrame, EngineOffPicturePaintedAheadIsTheOneTakenOnOpening)
{
    lmtest::ScopedUiClock clock;
    auto openHarmonic = [] (bool offAhead, bool bySlide)
    {
        lm::FrameRandom::useFixedSeed (4321u);
        LarkmoorAudioProcessor processor;
        lmtest::setReal (processor, "bypassHarmonic", offAhead ? 1.0f : 0.0f);
        auto editor = lmtest::openFocusedEditor (processor);
        juce::Image canvas (juce::Image::ARGB, 900, 750, true);
        auto frame = [&]
        {
            editor->timerCallback();
            juce::Graphics g (canvas);
            editor->paintEntireComponent (g, true);
        };
        for (int i = 0; i < 3; ++i)
            frame();
        if (bySlide)
        {
            editor->reopenLastEngine (1);
            for (int i = 0; i < 5; ++i)
                frame();
            editor->switchZoomedEngine (1);   // DIFFUSION's slot to HARMONIC's in the default order
            for (int i = 0; i < 14; ++i)
                frame();
            EXPECT_TRUE (editor->frameState().switchActive);
        }
        else
        {
            editor->openEngineFromSlot (0);   // HARMONIC in the default order
            for (int i = 0; i < 24; ++i)
                frame();
            EXPECT_EQ (editor->engineOffPictureReadyAhead(), offAhead);
            EXPECT_FALSE (editor->frameState().pageOpen);
        }
        lmtest::setReal (processor, "bypassHarmonic", 1.0f);
        frame();
        EXPECT_TRUE (editor->frameState().pageOpen);
        EXPECT_FALSE (editor->frameState().switchActive);
        EXPECT_FALSE (editor->engineOffPictureReadyAhead());
        EXPECT_EQ (editor->engineOffPicturesTakenAhead(), offAhead ? 1 : 0);
        auto picture = editor->getEngineOffOverlay().snapshot;
        lm::FrameRandom::useFixedSeed (0);
        return picture;
    };
    for (const bool bySlide : { false, true })
    {
        SCOPED_TRACE (bySlide ? "slide" : "flip");
        const auto ahead = openHarmonic (true, bySlide), whole = openHarmonic (false, bySlide);
        ASSERT_TRUE (ahead.isValid());
        ASSERT_TRUE (whole.isValid());
        EXPECT_EQ (ahead.getBounds(), whole.getBounds());
        EXPECT_EQ (lmtest::differingPixels (ahead, whole), 0);
    }
}

TEST (EditorFrame, FirstPressAfterRefocusDoesNotLeaveThePage)
{
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    editor->reopenLastEngine (2);
    EXPECT_TRUE (editor->frameState().pageOpen);
    EXPECT_TRUE (editor->pageComponent (2)->isVisible());

    editor->focused = false;
    tick (*editor);
    editor->focused = true;
    press (*editor, { 20, 300 });
    EXPECT_TRUE (editor->frameState().pageOpen);
    press (*editor, { 20, 300 });
    EXPECT_FALSE (editor->frameState().pageOpen);
}

TEST (EditorFrame, ReopensTheLastPageWithoutAFlip)
{
    LarkmoorAudioProcessor processor;
    processor.lastOpenEngine = 2;
    auto editor = lmtest::openFocusedEditor (processor);
    EXPECT_FALSE (editor->frameState().pageOpen);
    lmtest::pumpMessages (50);
    EXPECT_TRUE (editor->frameState().pageOpen);
    EXPECT_EQ (editor->frameState().flipProgress, 1.0f);
    EXPECT_TRUE (editor->pageComponent (2)->isVisible());

    // An editor destroyed before its reopen runs: nothing happens.
    processor.lastOpenEngine = 1;
    auto second = lmtest::openFocusedEditor (processor);
    second.reset();
    lmtest::pumpMessages (50);
}

TEST (EditorFrame, TwoEditorsShareTheResourcesUntilTheLastCloses)
{
    LarkmoorAudioProcessor first, second;
    const int before = lmLiveEditorCount;
    auto a = lmtest::openFocusedEditor (first);
    auto b = lmtest::openFocusedEditor (second);
    EXPECT_EQ (lmLiveEditorCount, before + 2);
    a->timerCallback();
    b->timerCallback();
    a.reset();
    EXPECT_EQ (lmLiveEditorCount, before + 1);
    b->timerCallback();   // the other editor goes on drawing
    paintOnce (*b);
    b.reset();
    EXPECT_EQ (lmLiveEditorCount, before);

    for (int i = 0; i < 20; ++i)   // open and close: nothing piles up
    {
        first.lastOpenEngine = i % 5;
        auto editor = lmtest::openFocusedEditor (first);
        editor->timerCallback();
        paintOnce (*editor);
    }
    lmtest::pumpMessages (20);
    EXPECT_EQ (lmLiveEditorCount, before);
}

TEST (EditorFrame, FrameLayoutAndVeil)
{
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 750);

    // Children by their bounds: preset bar, RESET, RANDOM, SETTINGS, grip, strip, tip bar.
    const juce::Rectangle<int> expected[] = { { 280, 60, 340, 48 }, { 590, 710, 90, 34 }, { 688, 710, 90, 34 },
                                              { 786, 710, 90, 34 }, { 872, 722, 26, 26 }, { 644, 18, 242, 30 },
                                              { 14, 680, 560, 66 }, { 54, 56, 792, 637 } };
    for (const auto& r : expected)
    {
        bool found = false;
        for (auto* child : editor->getChildren())
            found |= child->getBounds() == r;
        EXPECT_TRUE (found) << r.toString();
    }

    // The tip bar ends on top; the grip and the strip just below it.
    const auto& children = editor->getChildren();
    EXPECT_EQ (children.getLast()->getBounds(), juce::Rectangle<int> (14, 680, 560, 66));

    // A reopened page: the veil starts at 1 on the next tick and is gone 12 ticks later.
    editor->reopenLastEngine (0);
    editor->timerCallback();
    EXPECT_EQ (editor->frameState().veilAlpha, 1.0f);
    for (int i = 0; i < 11; ++i)
        editor->timerCallback();
    EXPECT_GT (editor->frameState().veilAlpha, 0.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->frameState().veilAlpha, 0.0f);
}

// A mini button lit by the pointer goes dark when the pointer leaves the
// editor's own surface (onto the page, or out of the window).
TEST (EditorFrame, LeavingTheFrameClearsTheHoveredMiniButton)
{
    LarkmoorAudioProcessor processor;
    lmtest::ScopedUiClock clock;
    auto editor = lmtest::openFocusedEditor (processor);
    editor->reopenLastEngine (0);
    for (int i = 0; i < 30; ++i)
    {
        clock.advance (33.0);
        editor->timerCallback();
    }
    lmtest::renderDrawing (900, 750, 1.0f, juce::Colours::black, [&] (juce::Graphics& g) { editor->paintEntireComponent (g, false); });
    auto& f = editor->frameState();
    const auto mini = f.miniRects[1].getCentre();
    ASSERT_FALSE (f.miniRects[1].isEmpty());
    editor->mouseMove (lmtest::mouseEvent (*editor, (float) mini.x, (float) mini.y));
    EXPECT_EQ (f.hoverMini, 1);
    editor->mouseExit (lmtest::mouseEvent (*editor, (float) mini.x, (float) mini.y + 200.0f));
    EXPECT_EQ (f.hoverMini, -1);
    EXPECT_EQ (f.hoverArrow, -1);
}

// The editor leaves out what lies under a page standing in place; that holds
// only while every page covers that interior with opaque pixels, in every mode.
// A switched-off engine's page may leave to its cover what lies under it, so
// the cover is painted over the page (HARMONIC starts switched off).
TEST (EditorFrame, PagesCoverTheInteriorTheEditorLeavesOut)
{
    struct Case { int engine; const char* param; float value; };
    const Case cases[] = { { 0, nullptr, 0.0f }, { 1, "diffMode", 0.0f }, { 1, "diffMode", 1.0f }, { 1, "diffMode", 2.0f },
                           { 1, "bypassDiffusion", 0.0f }, { 1, "bypassDiffusion", 1.0f }, { 2, nullptr, 0.0f }, { 3, nullptr, 0.0f }, { 3, "bypassHarmonic", 0.0f } };
    for (const auto& c : cases)
    {
        LarkmoorAudioProcessor processor;
        if (c.param != nullptr)
            if (auto* p = processor.apvts.getParameter (c.param))
                p->setValueNotifyingHost (p->convertTo0to1 (c.value));
        auto editor = lmtest::openFocusedEditor (processor);
        editor->reopenLastEngine (c.engine);
        tick (*editor, 5);
        auto* page = editor->pageComponent (c.engine);
        ASSERT_NE (page, nullptr);
        ASSERT_TRUE (page->isVisible());

        juce::Image image (juce::Image::ARGB, page->getWidth(), page->getHeight(), true);
        {
            juce::Graphics g (image);
            page->paintEntireComponent (g, true);
            auto& cover = editor->getEngineOffOverlay();
            if (cover.isVisible())
            {
                g.setOrigin (cover.getPosition() - page->getPosition());
                cover.paintEntireComponent (g, true);
            }
        }
        const auto* panel = dynamic_cast<lm::StandInPanel*> (page);
        auto interior = lm::frame::pageOpaqueInterior (page->getBounds(), panel != nullptr && panel->opaqueNearCorners(),
                                                       panel != nullptr && panel->opaqueToEdges() ? 2 : -1);
        ASSERT_FALSE (interior.isEmpty());
        interior.offsetAll (-page->getX(), -page->getY());
        int seeThrough = 0;
        for (const auto& r : interior)
            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    seeThrough += image.getPixelAt (x, y).getAlpha() < 255 ? 1 : 0;
        EXPECT_EQ (seeThrough, 0) << "engine " << c.engine << " " << (c.param != nullptr ? c.param : "") << " " << c.value;
    }
}

// A page opaque to its edges (DIFFUSION) hides what lies under its interior
// and its left rim: painted over two different grounds, the same frame comes
// out the same there, in every mode and switched off. (Two editors opened alike under one
// clock paint the same frame.)
TEST (EditorFrame, PageOpaqueToItsEdgesHidesWhatLiesUnder)
{
    lmtest::ScopedUiClock clock (5000.0);
    auto paintOver = [] (const char* param, float value, juce::Colour ground, juce::RectangleList<int>& interior)
    {
        LarkmoorAudioProcessor processor;
        if (auto* p = processor.apvts.getParameter (param))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        auto editor = lmtest::openFocusedEditor (processor);
        editor->reopenLastEngine (1);
        tick (*editor, 5);
        auto* page = editor->pageComponent (1);
        const auto* panel = dynamic_cast<lm::StandInPanel*> (page);
        EXPECT_TRUE (panel != nullptr && panel->opaqueToEdges());
        interior = lm::frame::pageOpaqueInterior (page->getBounds(), false, 2);
        interior.add (lm::frame::pageLeftRim (page->getBounds(), 2));
        interior.offsetAll (-page->getX(), -page->getY());
        juce::Image image (juce::Image::ARGB, page->getWidth(), page->getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (ground);
        page->paintEntireComponent (g, true);
        auto& cover = editor->getEngineOffOverlay();
        if (cover.isVisible())
        {
            g.setOrigin (cover.getPosition() - page->getPosition());
            cover.paintEntireComponent (g, true);
        }
        return image;
    };
    struct Case { const char* param; float value; };
    for (const auto& c : { Case { "diffMode", 0.0f }, Case { "diffMode", 2.0f }, Case { "bypassDiffusion", 1.0f } })
    {
        juce::RectangleList<int> interior;
        const auto overBlack = paintOver (c.param, c.value, juce::Colours::black, interior);
        const auto overWhite = paintOver (c.param, c.value, juce::Colours::white, interior);
        ASSERT_FALSE (interior.isEmpty());
        int seeThrough = 0;
        for (const auto& r : interior)
            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    seeThrough += overBlack.getPixelAt (x, y) != overWhite.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (seeThrough, 0) << c.param << " " << c.value;
    }
}

// Work shared over a flip's frames by weight: every unit is spent by the last
// weighted frame, a frame of weight 0 takes none (and a last frame of weight
// 0 leaves the work to the one before), shares follow the weights, and
// nothing is taken outside the frames or when nothing is left.
TEST (EditorFrame, WorkSharedOverTheFlipFramesByWeight)
{
    struct Case { std::vector<int> weights; int work; };
    const Case cases[] = { { { 0, 1, 1, 1, 1 }, 10 }, { { 0, 4, 0, 1, 2, 0 }, 997 }, { { 3, 0, 0, 9 }, 1 }, { { 0, 7, 2, 11, 0 }, 3616 } };
    for (const auto& c : cases)
    {
        const int last = (int) c.weights.size() - 1;
        int left = c.work;
        for (int f = 0; f <= last; ++f)
        {
            const int share = lm::frame::weightedShare (left, c.weights.data(), f, last);
            EXPECT_GE (share, 0);
            if (c.weights[(size_t) f] == 0)
            {
                EXPECT_EQ (share, 0);
            }
            left -= share;
        }
        EXPECT_EQ (left, 0) << c.work;
    }
    const int w[] = { 0, 2, 2 };
    EXPECT_EQ (lm::frame::weightedShare (10, w, 1, 2), 5);
    EXPECT_EQ (lm::frame::weightedShare (11, w, 1, 2), 6);   // rounded up
    EXPECT_EQ (lm::frame::weightedShare (11, w, 2, 2), 11);
    EXPECT_EQ (lm::frame::weightedShare (11, w, 3, 2), 0);
    EXPECT_EQ (lm::frame::weightedShare (11, w, -1, 2), 0);
    EXPECT_EQ (lm::frame::weightedShare (0, w, 1, 2), 0);
    // Evenly shared, as before the weights: the rounded-up share of what is left.
    const int even[] = { 1, 1, 1, 1, 1, 1, 1 };
    EXPECT_EQ (lm::frame::weightedShare (20, even, 1, 6), 4);
}
