/*
 * Pins the MOOD page's geometry to exact numbers in two stages. The first tests call
 * lm::layoutMoodPage, which takes a rectangle and a mode and returns plain rectangles, so they
 * need no widgets. The later ones apply such a layout to a MoodPageBench and read back bounds,
 * visibility, stacking order and what the visualiser was handed. Several of these lay out the same
 * bench twice, because what matters there is which state a second layout replaces and which it
 * keeps.
 */
#include <gtest/gtest.h>

#include "unit/ui/pages/MoodPageBench.h"
#include "ui/pages/mood/MoodPageLayout.h"

namespace
{
using Rect = juce::Rectangle<int>;
// Spans x 140 to 760 and y 65 to 685, inside the bench's 900 × 750.
const Rect kPage { 140, 65, 620, 620 };

struct Row
{
    const char* name;
    Rect actual, expected;
};

void expectRows (const std::vector<Row>& rows)
{
    for (const auto& row : rows)
        EXPECT_EQ (row.actual, row.expected) << row.name << ": " << row.actual.toString() << " expected " << row.expected.toString();
}
}

TEST (MoodPageLayout, DerivedSizesAtThePageRectangle)
{
    // These are intermediate numbers; when a widget rectangle below also fails, they help tell a
    // changed size rule from a changed placement.
    const auto l = lm::layoutMoodPage (kPage, false);
    EXPECT_EQ (l.k, 277);
    EXPECT_EQ (l.m, 342);
    EXPECT_EQ (l.J, 338);
    EXPECT_EQ (l.T, 246);
    EXPECT_EQ (l.c0, 490);
    EXPECT_EQ (l.f, 176);
    EXPECT_EQ (l.P, 61);
    EXPECT_EQ (l.PH, 75);
    EXPECT_EQ (l.A, 142);
    EXPECT_EQ (l.q, 23);
    EXPECT_EQ (lm::pageLayoutRect ({ 140.0f, 65.0f, 620.0f, 620.0f }), kPage);
    // The four numbers are cut one by one: the right edge 140.9 + 620.6 = 761.5 ends up at 140 +
    // 620 = 760.
    EXPECT_EQ (lm::pageLayoutRect ({ 140.9f, 65.7f, 620.6f, 619.99f }), Rect (140, 65, 620, 619));   // truncated, not rounded
}

TEST (MoodPageLayout, WidgetsOfBothModes)
{
    for (bool chop : { false, true })
    {
        SCOPED_TRACE (chop ? "CHOP" : "MOOD");
        const auto l = lm::layoutMoodPage (kPage, chop);
        // The numbers hang together: the mode bar centres on 450, the page's middle; the tail
        // controls end at 620 and 736 with 10 units between, and 736 is also the wet-mode bar's
        // right edge. A caption is 6 units wider than its knob on either side and ends one unit
        // above it (557 + 14 = 571, knob at 572).
        expectRows ({
            { "visualiser", l.visualizer, { 140, 65, 620, 620 } },
            { "mode bar", l.modeBar, { 375, 347, 150, 22 } },
            { "wet-mode bar", l.wetModeBar, { 514, 388, 222, 26 } },
            { "tail time", l.tailTime, { 514, 422, 106, 120 } },
            { "tail amount", l.tailAmount, { 630, 422, 106, 120 } },
            { "left knob", l.leftKnob, { 537, 572, 61, 75 } },
            { "left caption", l.leftCaption, { 531, 557, 73, 14 } },
            { "right knob", l.rightKnob, { 653, 572, 61, 75 } },
            { "right caption", l.rightCaption, { 647, 557, 73, 14 } },
            { "action buttons", l.actionButtons, { 502, 77, 232, 30 } },
            { "preset bar", l.presetBar, { 150, 77, 360, 298 } },
            { "mix fader", l.mixFader, { 152, 347, 176, 22 } },
        });
    }
}

TEST (MoodPageLayout, MoodModeWidgets)
{
    const auto l = lm::layoutMoodPage (kPage, false);
    // The four small controls step by 80, 70 wide plus a gap of 10, so the last ends at 476, level
    // with the grain lane (166 + 310). Widgets of the other mode get an empty rectangle.
    expectRows ({
        { "tone fader", l.toneFader, { 572, 347, 176, 22 } },
        { "grain lane", l.grainLane, { 166, 402, 310, 142 } },
        { "pitch", l.pitchCtl, { 166, 556, 70, 103 } },
        { "shape", l.shapeCtl, { 246, 556, 70, 103 } },
        { "spread", l.spreadCtl, { 326, 556, 70, 103 } },
        { "direction", l.dirCtl, { 406, 556, 70, 103 } },
        { "CHOP only: pattern bar", l.patternBar, {} },
        { "CHOP only: voice module", l.voiceModule, {} },
    });
    // Positions here count from the page's corner, not the bench's: panelBottom 604 is the page
    // height 620 less 16, with no trace of the page's y of 65.
    const auto& v = l.visualiserInputs;
    EXPECT_EQ (v.grainsCaption, "GRAINS");
    EXPECT_TRUE (v.gridCaption.isEmpty());
    EXPECT_TRUE (v.patternCaption.isEmpty());
    EXPECT_EQ (v.point, juce::Point<int> (319, 181));
    EXPECT_EQ (v.panelLeft, 356);
    EXPECT_EQ (v.panelTop, 311);
    EXPECT_EQ (v.panelBottom, 604);
    EXPECT_EQ (v.panelRight, 614);
}

TEST (MoodPageLayout, ChopModeWidgets)
{
    const auto l = lm::layoutMoodPage (kPage, true);
    expectRows ({
        { "pattern bar", l.patternBar, { 622, 347, 126, 22 } },
        { "grid bar", l.gridBar, { 224, 386, 252, 26 } },
        { "voice module", l.voiceModule, { 164, 566, 314, 91 } },
        { "MOOD only: grain lane", l.grainLane, {} },
        { "MOOD only: tone fader", l.toneFader, {} },
    });
    // Rows 22 apart with 18-unit faders leave 4 units between them; the last ends at 550, above
    // the voice module at 566.
    const int ys[] = { 422, 444, 466, 488, 510, 532 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (l.chopFaders[(size_t) i], Rect (166, ys[i], 310, 18)) << "CHOP fader " << i;

    // panelRight is left out because in CHOP the visualiser keeps its earlier value, as
    // ApplyHandsTheVisualiserItsInputs shows.
    const auto& v = l.visualiserInputs;
    EXPECT_TRUE (v.grainsCaption.isEmpty());
    EXPECT_EQ (v.gridCaption, "GRID");
    EXPECT_EQ (v.gridCaptionPos, juce::Point<int> (26, 327));
    EXPECT_EQ (v.gridCaptionWidth, 50);
    EXPECT_EQ (v.patternCaption, "PATTERN");
    EXPECT_EQ (v.patternCaptionPos, juce::Point<int> (432, 287));
    EXPECT_EQ (v.point, juce::Point<int> (319, 181));
    EXPECT_EQ (v.panelLeft, 356);
    EXPECT_EQ (v.panelTop, 311);
    EXPECT_EQ (v.panelBottom, 604);
}

// The size rules at their branch points: narrow and wide faders, small and
// capped knobs, the short tail block, the short mini controls, and the CHOP
// fader pitch (at most 34, or 22 with 18-unit faders when the page is short).
TEST (MoodPageLayout, SizeRulesAcrossRectangles)
{
    struct Case { Rect R; int k, J, T, f, P, PH, A, q, L, FH, H; };
    // In these rows J + T is the page width less 36, as in 338 + 246 = 584 for 620 and 37 + 27 =
    // 64 for 100. The rows of height 620 share k 277 and H 103 whatever their width. For the fader
    // rule, the usual page gives 22 - 4 = 18 and the tall one 30 - 4 = 26.
    const Case cases[] = {
        // usual page
        { kPage, 277, 338, 246, 176, 61, 75, 142, 23, 22, 18, 103 },
        // tall: the CHOP pitch grows and caps at 34; faders min(L, 30) - 4
        { { 0, 0, 620, 900 }, 403, 338, 246, 176, 61, 75, 296, 23, 34, 26, 170 },
        // short and narrow: f 118, P 52, A 118, L 22 / FH 18, H 66
        { { 10, 20, 470, 450 }, 201, 251, 183, 118, 52, 64, 118, 11, 22, 18, 66 },
        // g just below 222: f = g - 46
        { { 0, 0, 592, 620 }, 277, 322, 234, 175, 58, 71, 146, 21, 22, 18, 103 },
        // too narrow for the knob offset's subtraction: rounds toward minus infinity
        { { 0, 0, 100, 620 }, 277, 37, 27, 118, 52, 64, 153, -28, 22, 18, 103 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.R.toString());
        const auto mood = lm::layoutMoodPage (c.R, false);
        const auto chop = lm::layoutMoodPage (c.R, true);
        EXPECT_EQ (mood.k, c.k);
        EXPECT_EQ (mood.J, c.J);
        EXPECT_EQ (mood.T, c.T);
        EXPECT_EQ (mood.f, c.f);
        EXPECT_EQ (mood.P, c.P);
        EXPECT_EQ (mood.PH, c.PH);
        EXPECT_EQ (mood.A, c.A);
        EXPECT_EQ (mood.q, c.q);
        // L and FH are read from the CHOP layout, the other columns from the MOOD one.
        EXPECT_EQ (chop.L, c.L);
        EXPECT_EQ (chop.FH, c.FH);
        EXPECT_EQ (mood.H, c.H);
        for (int i = 1; i < 6; ++i)
            EXPECT_EQ (chop.chopFaders[(size_t) i].getY() - chop.chopFaders[(size_t) i - 1].getY(), c.L);
    }
}

//==============================================================================
TEST (MoodPageLayout, ApplyShowsOneModeAndHidesTheOther)
{
    lmtest::MoodPageBench bench;
    // Everything on a new bench is visible, so the hidden widgets below were hidden by this call.
    bench.layOut (kPage, true);

    for (auto* c : std::initializer_list<juce::Component*> { &bench.chopMixFader, &bench.chopPatternBar, &bench.chopGridBar,
                                                             &bench.voiceModule, &bench.chopSizeFader, &bench.chopGateFader,
                                                             &bench.chopDampKnob, &bench.chopWidthLabel, &bench.visualizer,
                                                             &bench.moodModeBar, &bench.wetModeBar, &bench.tailTimeCtl,
                                                             &bench.actionButtons, &bench.presetBar })
        EXPECT_TRUE (c->isVisible()) << c->getName();
    for (auto* c : std::initializer_list<juce::Component*> { &bench.moodMixFader, &bench.moodToneFader, &bench.grainLane,
                                                             &bench.pitchCtl, &bench.dirCtl, &bench.moodDampKnob,
                                                             &bench.moodWidthLabel, &bench.mirrors[0], &bench.mirrors[2] })
        EXPECT_FALSE (c->isVisible());
    EXPECT_EQ (bench.chopDampKnob.getBounds(), Rect (537, 572, 61, 75));
    EXPECT_EQ (bench.chopWidthLabel.getBounds(), Rect (647, 557, 73, 14));
    EXPECT_EQ (bench.chopWidthLabel.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (bench.chopFlipFader.getBounds(), Rect (166, 510, 310, 18));

    // Back to MOOD (a host change while the page is open): the faders return at once.
    bench.layOut (kPage, false);
    EXPECT_TRUE (bench.moodMixFader.isVisible());
    EXPECT_EQ (bench.moodMixFader.getBounds(), Rect (152, 347, 176, 22));
    EXPECT_EQ (bench.moodToneFader.getBounds(), Rect (572, 347, 176, 22));
    // The same rectangle chopDampKnob had above: the two modes' knobs share one place, so showing
    // both would overlap them.
    EXPECT_EQ (bench.moodDampKnob.getBounds(), Rect (537, 572, 61, 75));
    for (auto* c : std::initializer_list<juce::Component*> { &bench.chopMixFader, &bench.chopPatternBar, &bench.chopGridBar,
                                                             &bench.voiceModule, &bench.chopSizeFader, &bench.chopDampKnob,
                                                             &bench.chopDampLabel })
        EXPECT_FALSE (c->isVisible());
    for (auto* c : bench.getChildren())
    {
        // Hidden widgets are skipped, as their bounds need not follow the current page.
        if (! c->isVisible())
            continue;
        EXPECT_TRUE (kPage.contains (c->getBounds())) << c->getBounds().toString();
    }
}

TEST (MoodPageLayout, ApplyStacksControlsAboveTheVisualiser)
{
    lmtest::MoodPageBench bench;
    bench.visualizer.toFront (false);   // as if something raised it
    bench.layOut (kPage, false);
    // A higher child index means nearer the front in JUCE.
    const int visualiserIndex = bench.getIndexOfChildComponent (&bench.visualizer);
    for (auto* c : std::initializer_list<juce::Component*> { &bench.actionButtons, &bench.presetBar, &bench.moodModeBar, &bench.moodMixFader, &bench.pitchCtl,
                                                             &bench.tailAmtCtl, &bench.moodDampKnob, &bench.moodWidthLabel })
        EXPECT_GT (bench.getIndexOfChildComponent (c), visualiserIndex);
}

TEST (MoodPageLayout, ApplyHandsTheVisualiserItsInputs)
{
    lmtest::MoodPageBench bench;
    bench.layOut (kPage, false);
    auto& v = bench.visualizer;
    EXPECT_TRUE (v.layoutReady);
    EXPECT_EQ (v.grainsCaption, "GRAINS");
    EXPECT_EQ (v.panelRight, 614);
    EXPECT_EQ (v.layoutPoint, juce::Point<int> (319, 181));

    // CHOP leaves the right edge as MOOD left it and colours PATTERN like the stepper.
    bench.chopPatternBar.accent = juce::Colour (0xff11ee22);
    bench.layOut ({ 100, 50, 700, 650 }, true);
    // The page is now 700 wide, but 614 still comes from the first layout at 620.
    EXPECT_EQ (v.panelRight, 614);
    EXPECT_TRUE (v.grainsCaption.isEmpty());
    EXPECT_EQ (v.gridCaption, "GRID");
    EXPECT_EQ (v.patternCaptionColour, juce::Colour (0xff11ee22));
    EXPECT_EQ (v.panelBottom, 650 - 16);
}

TEST (MoodPageLayout, PresetBarWithOpenNameDialogKeepsItsBounds)
{
    lmtest::MoodPageBench bench;
    bench.layOut (kPage, false);
    EXPECT_EQ (bench.presetBar.getBounds(), Rect (150, 77, 360, 298));

    // Sets the flag and the enlarged bounds by hand to stand for an open dialog, which a layout
    // must leave alone even though the page moved.
    bench.presetBar.nameDialogOpen = true;
    bench.presetBar.setBounds (150, 77, 600, 400);   // the dialog enlarged it
    bench.layOut ({ 100, 40, 700, 700 }, false);     // the editor resized
    EXPECT_EQ (bench.presetBar.getBounds(), Rect (150, 77, 600, 400));

    bench.presetBar.closeDrawerFromOutside();
    bench.layOut ({ 100, 40, 700, 700 }, false);
    // Closing alone is not checked to restore the bounds; the next layout does. The bar sits 10
    // right of and 12 below the page corner, 100 + 10 and 40 + 12, and keeps its 360 × 298 size on
    // the larger page.
    EXPECT_EQ (bench.presetBar.getBounds(), Rect (110, 52, 360, 298));
}

TEST (MoodPageLayout, SinglePagesFillTheRectangle)
{
    juce::Component page, mirror;
    // JUCE components start out invisible, so without this the final check would pass even if
    // placeSinglePage never hid the mirror.
    mirror.setVisible (true);
    lm::placeSinglePage (page, kPage, { &mirror });
    EXPECT_EQ (page.getBounds(), kPage);
    EXPECT_TRUE (page.isVisible());
    EXPECT_FALSE (mirror.isVisible());
}
