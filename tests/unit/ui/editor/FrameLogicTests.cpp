/*
 * Checks the editor's frame arithmetic without opening an editor: plain values or a FrameState go
 * in, and the returned numbers or changed fields are compared. The step functions advance a
 * FrameState by one tick per call, so the animation tests loop until the values rest and then
 * expect exact targets. Assigning an empty FrameState between scenarios keeps leftovers of one
 * animation out of the next. Only the scale setting test touches the disk, in a temporary folder
 * of its own.
 */
#include <gtest/gtest.h>

#include "ui/editor/FrameLogic.h"

using namespace lm;

// The frame is 900 by 750. The grab zones are narrow (x = 885 is in, 884 is out), while the cursor
// zones reach further in, so a point such as 30, 30 shows the resize cursor without being
// grabbable. Opposite corners share a cursor: 1 and 4 have cursor 1, 2 and 3 have cursor 2.
TEST (FrameLogic, CornerZonesAndCursors)
{
    struct Case { int x, y, corner, cursor; };
    const Case cases[] = {
        { 15, 15, 1, 1 }, { 16, 15, 0, 1 }, { 30, 30, 0, 1 }, { 36, 30, 0, 0 },
        { 885, 0, 2, 2 }, { 884, 0, 0, 2 }, { 0, 735, 3, 2 }, { 0, 734, 0, 2 },
        { 899, 749, 4, 1 }, { 865, 715, 0, 1 }, { 450, 375, 0, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (frame::cornerAt ({ c.x, c.y }), c.corner) << c.x << "," << c.y;
        EXPECT_EQ (frame::cornerCursorAt ({ c.x, c.y }), c.cursor) << c.x << "," << c.y;
    }
}

TEST (FrameLogic, CornerDragArithmetic)
{
    // Movement away from the frame's centre counts as growth on both axes, and the sum is divided
    // by 900. Corner 4 gives (90 + 45) / 900 = 0.15, corner 2 gives (90 - 45) / 900 = 0.05, and
    // corners 1 and 3 give the same amounts negated.
    const juce::Point<int> start { 500, 500 }, moved { 590, 545 };   // 90 right, 45 down
    EXPECT_NEAR (frame::dragScale (4, 1.0f, start, moved), 1.15f, 1e-6f);
    EXPECT_NEAR (frame::dragScale (1, 1.0f, start, moved), 0.85f, 1e-6f);
    EXPECT_NEAR (frame::dragScale (2, 1.0f, start, moved), 1.05f, 1e-6f);
    EXPECT_NEAR (frame::dragScale (3, 1.0f, start, moved), 0.95f, 1e-6f);
    // Drags are limited to 0.6 to 1.5: 1.4 + 800 / 900 is about 2.29 and stops at 1.5.
    EXPECT_FLOAT_EQ (frame::dragScale (4, 1.4f, start, { 900, 900 }), 1.5f);
    EXPECT_FLOAT_EQ (frame::dragScale (1, 0.7f, start, { 900, 900 }), 0.6f);

    EXPECT_FLOAT_EQ (frame::roundScale (1.1251f), 1.13f);
    // 1.125 is exact in binary, so this is a true tie; rounding half to even would give 1.12.
    EXPECT_FLOAT_EQ (frame::roundScale (1.125f), 1.13f);   // half away from zero
    EXPECT_FLOAT_EQ (frame::roundScale (0.6049f), 0.6f);
}

TEST (FrameLogic, ScaleSettingRoundTripAndClamps)
{
    const auto folder = juce::File::createTempFile ("scale-settings");
    folder.createDirectory();
    const auto file = folder.getChildFile ("settings.xml");

    EXPECT_FLOAT_EQ (frame::readScaleSetting (file, 1.2f), 1.2f);    // no file: the start value

    // Reading limits to 0.5 to 2.0, wider than a drag allows, and does not round. An attribute
    // that is present but not a number ends at the lower limit, whereas a missing attribute or
    // unparsable file gives the start value. The root's tag does not matter.
    struct Case { const char* text; float expected; };
    const Case cases[] = {
        { "<LarkmoorSettings uiScale=\"3\"/>", 2.0f },
        { "<LarkmoorSettings uiScale=\"0.1\"/>", 0.5f },
        { "<LarkmoorSettings uiScale=\"1.0004\"/>", 1.0004f },
        { "<Other keep=\"yes\" uiScale=\"0.75\"><child/></Other>", 0.75f },
        { "<LarkmoorSettings uiScale=\"abc\"/>", 0.5f },
        { "<LarkmoorSettings uiScale=\"nan\"/>", 0.5f },
        { "<LarkmoorSettings/>", 1.2f },
        { "not xml at all", 1.2f },
    };
    for (const auto& c : cases)
    {
        file.replaceWithText (c.text);
        EXPECT_FLOAT_EQ (frame::readScaleSetting (file, 1.2f), c.expected) << c.text;
    }

    // A foreign root keeps its tag and content when the scale is rewritten.
    file.replaceWithText ("<Other keep=\"yes\" uiScale=\"0.75\"><child/></Other>");
    ASSERT_TRUE (frame::writeScaleSetting (file, 0.83f));
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Other");
    EXPECT_EQ (xml->getStringAttribute ("keep"), "yes");
    EXPECT_NE (xml->getChildByName ("child"), nullptr);
    // The float is widened to double before it is written, so 0.83f shows its nearest binary
    // value; 1.5 below is exact and stays short.
    EXPECT_EQ (xml->getStringAttribute ("uiScale"), "0.8299999833106995");

    // A broken file is replaced by a fresh one.
    file.replaceWithText ("<<<");
    ASSERT_TRUE (frame::writeScaleSetting (file, 1.5f));
    xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "LarkmoorSettings");
    EXPECT_EQ (xml->getStringAttribute ("uiScale"), "1.5");
    EXPECT_FLOAT_EQ (frame::readScaleSetting (file, 1.0f), 1.5f);

    folder.deleteRecursively();
}

TEST (FrameLogic, DropTargetsAndReorder)
{
    EXPECT_EQ (frame::nearestDropSlot (300.0f), 1);
    // The changeover from slot 0 to slot 1 lies between 216 and 217. Positions beyond either end
    // of the row take the end slot.
    EXPECT_EQ (frame::nearestDropSlot (216.0f), 0);
    EXPECT_EQ (frame::nearestDropSlot (217.0f), 1);
    EXPECT_EQ (frame::nearestDropSlot (-100.0f), 0);
    EXPECT_EQ (frame::nearestDropSlot (2000.0f), 4);

    const std::array<int, 5> order { 3, 2, 4, 0, 1 };
    // The card is taken out first and inserted at the target index of what remains: without the 3
    // the row is 2, 4, 0, 1, and index 3 puts it before the 1.
    EXPECT_EQ (frame::moveCard (order, 0, 3), (std::array<int, 5> { 2, 4, 0, 3, 1 }));
    EXPECT_EQ (frame::moveCard (order, 4, 1), (std::array<int, 5> { 3, 1, 2, 4, 0 }));
    EXPECT_EQ (frame::moveCard (order, 2, 2), order);

    // A valid order holds each of 0 to 4 once; a duplicate, a 5 and a -1 each break it.
    EXPECT_TRUE (frame::isEngineOrder (order));
    EXPECT_FALSE (frame::isEngineOrder ({ 3, 3, 4, 0, 1 }));
    EXPECT_FALSE (frame::isEngineOrder ({ 3, 2, 5, 0, 1 }));
    EXPECT_FALSE (frame::isEngineOrder ({ -1, 2, 4, 0, 1 }));
}

TEST (FrameLogic, SoloPatternAndHomeKey)
{
    // The pattern holds when the soloed engine runs and all the others are bypassed.
    EXPECT_TRUE (frame::soloPatternHolds (2, { true, true, false, true, true }));
    EXPECT_FALSE (frame::soloPatternHolds (2, { true, false, false, true, true }));
    EXPECT_FALSE (frame::soloPatternHolds (2, { true, true, true, true, true }));

    EXPECT_EQ (frame::homeStateKeyFor (-1, {}), 0);
    // The key is (solo + 1) * 32 plus one bit per bypassed engine: 96 + 1 + 16 = 113. Five bits
    // stay below 32, so different states cannot share a key.
    EXPECT_EQ (frame::homeStateKeyFor (2, { true, false, false, false, true }), 3 * 32 + 1 + 16);
}

TEST (FrameLogic, CardPickFollowsTheProjectedQuad)
{
    FrameState f;
    for (int i = 0; i < 5; ++i)
        f.cardSlotRects[(size_t) i] = { frame::slotX (i), frame::kCardY, frame::kCardSize, frame::kCardSize };

    for (int i = 0; i < 5; ++i)   // every card's centre hits it
        EXPECT_EQ (frame::pickCardSlot (f, { frame::slotX (i) + 92, frame::kCardY + 92 }), i);
    EXPECT_EQ (frame::pickCardSlot (f, { 450, 100 }), -1);
    EXPECT_EQ (frame::pickCardSlot (f, { 450, 700 }), -1);

    // The card is turned away: its quad is narrower than the slot.
    EXPECT_EQ (frame::pickCardSlot (f, { frame::slotX (0) + 5, frame::kCardY + 92 }), -1);

    // The hovered card is tested first, grown.
    f.hoveredCardSlot = 1;
    f.cardHover[1] = 1.0f;
    // This point is 4 px left of slot 1's own rectangle, so only the hover-sized quad can catch
    // it.
    const int edge = frame::slotX (1) - 4;
    EXPECT_EQ (frame::pickCardSlot (f, { edge, frame::kCardY + 92 }), 1);
}

TEST (FrameLogic, CardAnimationsEaseAndSettle)
{
    FrameState f;
    f.hoveredCardSlot = 2;
    for (int t = 0; t < 200; ++t)
        frame::stepCardAnimations (f);
    EXPECT_FLOAT_EQ (f.cardHover[2], 1.0f);
    EXPECT_FLOAT_EQ (f.cardHover[0], 0.0f);
    // Slot 0 is two places from the hovered slot, so it recedes by 0.3 + 0.36 = 0.66. Its sideways
    // shift is 35 * 0.66 / 2 = 11.55 to the left; slot 3, one place away, moves 35 * 0.48 = 16.8
    // to the right.
    EXPECT_FLOAT_EQ (f.cardRecede[0], juce::jmin (1.0f, 0.3f + 0.18f * 2.0f));
    EXPECT_FLOAT_EQ (f.cardHoverShift[0], -35.0f * 0.66f / 2.0f);
    EXPECT_FLOAT_EQ (f.cardHoverShift[3], 35.0f * 0.48f);
    EXPECT_FALSE (frame::stepCardAnimations (f));   // settled: nothing moves

    // A drag from slot 0 to slot 3 moves slots 1..3 one place left.
    f = {};
    f.dragActive = true;
    f.dragSlot = 0;
    f.dropTargetSlot = 3;
    for (int t = 0; t < 200; ++t)
        frame::stepCardAnimations (f);
    // The dragged slot keeps offset 0. The comparison is exact, so the easing has to land on -155
    // rather than just approach it.
    EXPECT_EQ (f.cardSlotOffsetX, (std::array<float, 5> { 0.0f, -155.0f, -155.0f, -155.0f, 0.0f }));

    // The dropped card settles in ten ticks.
    f = {};
    f.dropSettleSlot = 2;
    f.dropSettle = 0.0f;
    int ticks = 0;
    // A negative dropSettleSlot marks the end of the settling; the limit of 100 keeps a failure
    // from looping forever.
    while (f.dropSettleSlot >= 0 && ticks < 100)
    {
        frame::stepCardAnimations (f);
        ++ticks;
    }
    EXPECT_EQ (ticks, 10);
    EXPECT_FLOAT_EQ (f.dropSettle, 1.0f);
}

TEST (FrameLogic, LogoPowerOnFlash)
{
    FrameState f;
    const std::array<bool, 5> bypassed {};
    // This bypassed step clears pluginWasActive, so the next active step counts as switching on
    // and starts the flash.
    frame::stepLogo (f, true, bypassed);   // the plug-in is bypassed
    EXPECT_FALSE (f.pluginWasActive);

    f.powerOnAmount = 0.0f;
    // The glow overshoots its resting level of 1.0 within a few ticks and then falls back to it.
    const float expected[] = { 0.73f, 1.05f, 1.17f, 1.20f };
    for (float e : expected)
    {
        frame::stepLogo (f, false, bypassed);
        EXPECT_NEAR (f.powerOnGlow, e, 0.01f);
    }
    for (int t = 0; t < 100; ++t)
        frame::stepLogo (f, false, bypassed);
    EXPECT_FLOAT_EQ (f.powerOnGlow, 1.0f);
    EXPECT_EQ (frame::stepLogo (f, false, bypassed), 0);   // settled

    f.logoRect = { 300, 6, 300, 58 };
    // The logo's rectangle grows by 60 px at the sides and 50 px above and below, then is cut to
    // the window: the top, 6 - 50, becomes 0 and the bottom is 64 + 50 = 114.
    EXPECT_EQ (frame::logoRepaintArea (f, { 0, 0, 900, 750 }), juce::Rectangle<int> (240, 0, 420, 114));
}

TEST (FrameLogic, PageRevealAndPatternNumbers)
{
    FrameState f;
    EXPECT_EQ (frame::pageRevealFor (f), 0.0f);
    f.flipInProgress = true;
    f.flipProgress = 0.25f;
    EXPECT_FLOAT_EQ (frame::pageRevealFor (f), 0.5f);
    f.flipClosing = true;
    f.flipProgress = 0.09f;
    // A closing flip shows half the square root of its progress: 0.3 * 0.5 = 0.15.
    EXPECT_FLOAT_EQ (frame::pageRevealFor (f), std::sqrt (0.09f) * 0.5f);
    // An open page is fully revealed even while the flip flags are still set.
    f.pageOpen = true;
    EXPECT_EQ (frame::pageRevealFor (f), 1.0f);

    // Indices wrap around 16 and are shown from 1. A plain remainder would turn -1 into 0 instead
    // of 16.
    EXPECT_EQ (frame::chopPatternNumber (-1), 16);
    EXPECT_EQ (frame::chopPatternNumber (15), 16);
    EXPECT_EQ (frame::chopPatternNumber (16), 1);
}
