// The TEXTURE page's pure laws: hit records of a painted frame, hit tests,
// texts, typed entry, drag and wheel laws and the tip table.

#include "TexturePageFixture.h"
#include "ui/look/Fonts.h"

using namespace lm;

// Pins the TEXTURE page's geometry and its value arithmetic to literal numbers. The hit, record
// and tip tests build the page fixture and render it once, because the paint fills the records
// that rail hits, box hits and tips are read from. The text, typing, drag and wheel tests call
// free functions with plain values and need no page. One slot number links a rail, its value box,
// its typed entry and its tip, so renumbering a slot breaks several tables here at once.
TEST (TextureLayout, APaintWritesEveryHitRecord)
{
    textest::TexturePage f;
    for (const auto& rail : f.page.hitRecords().rails)
        EXPECT_EQ (rail.paramId, nullptr) << "nothing is hit before the first paint";
    f.render();
    const auto& r = f.page.hitRecords();

    // The two arrows lie inside the name area (84 to 108 and 280 to 304 within 22 to 306), so
    // whatever tests these areas has to try the arrows before the name. RANDOM, RESET and GESTURE
    // then follow edge to edge at 306, 406 and 500.
    EXPECT_EQ (r.presetNameArea, juce::Rectangle<int> (22, 44, 284, 28));
    EXPECT_EQ (r.presetPrevArea, juce::Rectangle<int> (84, 44, 24, 28));
    EXPECT_EQ (r.presetNextArea, juce::Rectangle<int> (280, 44, 24, 28));
    EXPECT_EQ (r.randomArea, juce::Rectangle<int> (306, 44, 100, 28));
    EXPECT_EQ (r.resetArea, juce::Rectangle<int> (406, 44, 94, 28));
    EXPECT_EQ (r.gestureArea, juce::Rectangle<int> (500, 44, 98, 28));

    // Slot 7 expects an empty box rectangle: its box record still carries the parameter id, but it
    // has no area to hit.
    struct Row { int slot; const char* id; juce::Rectangle<int> rail, box; int kind; };
    const std::vector<Row> rows {
        { 0, "texSwell", { 358, 190, 103, 70 }, { 414, 176, 50, 14 }, texKindPercent },
        { 1, "texCharacter", { 481, 190, 103, 70 }, { 537, 176, 50, 14 }, texKindPercent },
        { 2, "texDarkness", { 358, 286, 103, 70 }, { 414, 272, 50, 14 }, texKindPercent },
        { 3, "texWarp", { 481, 286, 103, 70 }, { 537, 272, 50, 14 }, texKindPercent },
        { 4, "texWidenRate", { 352, 381, 238, 27 }, { 520, 368, 70, 16 }, texKindSemitones },
        { 5, "texFlangManual", { 30, 469, 270, 27 }, { 230, 456, 70, 16 }, texKindPercent },
        { 6, "texFlangDepth", { 30, 515, 270, 27 }, { 230, 502, 70, 16 }, texKindPercent },
        { 7, "texFlangRate", { 322, 469, 270, 27 }, {}, texKindPercent },
        { 8, "texMix", { 352, 101, 238, 25 }, { 528, 86, 62, 16 }, texKindPercent },
        { 10, "texBloomOpen", { 30, 561, 270, 27 }, { 230, 548, 70, 16 }, texKindPercent },
        { 11, "texBloomShimmer", { 322, 561, 270, 27 }, { 522, 548, 70, 16 }, texKindPercent },
        { 12, "texFlangRes", { 322, 515, 270, 27 }, { 522, 502, 70, 16 }, texKindPercent },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        // Records are looked up by slot number and not by row position, because the table skips
        // slot 9.
        const auto& rail = r.rails[(size_t) row.slot];
        const auto& box = r.valueBoxes[(size_t) row.slot];
        ASSERT_NE (rail.paramId, nullptr);
        EXPECT_STREQ (rail.paramId, row.id);
        EXPECT_EQ (rail.hitArea, row.rail);
        EXPECT_STREQ (box.paramId, row.id);
        EXPECT_EQ (box.box, row.box);
        EXPECT_EQ (box.kind, row.kind);
    }
    // A null id marks a slot that has neither rail nor box, the same state that all rails have
    // before a paint.
    EXPECT_EQ (r.rails[9].paramId, nullptr);
    EXPECT_EQ (r.valueBoxes[9].paramId, nullptr);
}

TEST (TextureLayout, HitTestsFollowTheirOrderAndEdges)
{
    textest::TexturePage f;
    f.render();
    const auto& page = f.page;
    // -1 means no hit. The three lookups are asked separately about the same point, so a row also
    // proves that the other two stay silent there. MIX spans 352 to 590 and is widened by 8 on
    // both sides, which makes 344 the first hit and 598 the first miss. The reels are centred at x
    // 99 and 255 and need a distance below 60, so 40 (59 away) hits and 39 misses.
    struct Case { int x, y, rail, box, transport; };
    const std::vector<Case> cases {
        { 352, 110, 8, -1, -1 },    // MIX rail
        { 344, 110, 8, -1, -1 },    // 8 left of MIX still MIX
        { 343, 110, -1, -1, -1 },   // 9 left is nothing
        { 597, 110, 8, -1, -1 },    // MIX right edge + 7
        { 598, 110, -1, -1, -1 },
        { 530, 90, -1, 8, -1 },     // MIX box
        { 415, 180, -1, 0, -1 },    // SWELL box above its rail
        { 400, 200, 0, -1, -1 },    // SWELL rail
        { 400, 382, 4, -1, -1 },    // PITCH rail
        { 530, 370, -1, 4, -1 },    // PITCH box
        { 591, 470, 7, -1, -1 },    // RATE rail
        { 592, 470, -1, -1, -1 },   // RATE rail's right edge is exclusive, no widening
        { 560, 458, -1, -1, -1 },   // RATE has no box
        { 39, 290, -1, -1, -1 },    // 60 from the left reel's centre: strict
        { 40, 290, -1, -1, 0 },
        { 315, 290, -1, -1, -1 },   // exactly 60 from the right reel's centre
        { 314, 290, -1, -1, 1 },
        { 149, 184, -1, -1, 2 },    // head stack corners are inside
        { 216, 221, -1, -1, 2 },
        { 217, 221, -1, -1, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + "," + juce::String (c.y));
        EXPECT_EQ (page.hitRail ({ c.x, c.y }), c.rail);
        EXPECT_EQ (page.hitTestValue ({ c.x, c.y }), c.box);
        // The transport lookup takes just the point: reels and head stack are fixed shapes and do
        // not come from the painted records.
        EXPECT_EQ (tex::hitTransport ({ c.x, c.y }), c.transport);
    }
}

TEST (TextureLayout, Texts)
{
    // Percent texts clamp to 0..100 and round halves up. The 0.5 case rules out rounding halves to
    // even, which would give 0.
    struct Pct { float v; const char* text; };
    for (const auto& c : std::vector<Pct> { { 41.5f, "42" }, { 41.49f, "41" }, { -3.0f, "0" }, { 140.0f, "100" }, { 0.5f, "1" } })
        EXPECT_EQ (tex::pctText (c.v), c.text) << c.v;

    // 1 Hz is reached at RATE = 100 · log(10) / log(80).
    const float oneHz = 100.0f * std::log (10.0f) / std::log (80.0f);
    // The rate law is 0.1 · 80^(v / 100) Hz, so 24 gives about 0.286 and reads 0.29. Two decimals
    // are shown below 1 Hz and one from there on. The small amount added to oneHz keeps float
    // rounding from leaving the value just under that switch.
    struct Rate { float v; const char* text; };
    for (const auto& c : std::vector<Rate> { { 0.0f, "0.10HZ" }, { 100.0f, "8.0HZ" }, { oneHz + 1.0e-4f, "1.0HZ" }, { 24.0f, "0.29HZ" }, { -5.0f, "0.10HZ" } })
        EXPECT_EQ (tex::rateText (c.v), c.text) << c.v;

    // The shown drop is v · 7 / 100 rounded to a whole semitone: 7.15 gives 0.5005 and reads -1,
    // while 7.14 gives 0.4998 and reads 0. Zero carries no minus sign.
    struct Pitch { float v; const char* text; };
    for (const auto& c : std::vector<Pitch> { { 0.0f, "0 ST" }, { 100.0f / 7.0f, "-1 ST" }, { 7.15f, "-1 ST" }, { 7.14f, "0 ST" },
                                              { 100.0f, "-7 ST" }, { -20.0f, "0 ST" }, { 300.0f / 7.0f, "-3 ST" } })
        EXPECT_EQ (tex::pitchText (c.v), c.text) << c.v;

    // The text is 20 · log10 of the peak, held between -60 and 0. A peak of 0.0006 is about -64.4
    // dB and still reads -60.0, while 0.0005 already reads -INF; 1.5 would be above 0 dB and is
    // capped.
    struct Out { float peak; const char* text; };
    for (const auto& c : std::vector<Out> { { 0.0f, "-INF" }, { 0.0005f, "-INF" }, { 0.1f, "-20.0" }, { 1.5f, "0.0" }, { 0.0006f, "-60.0" } })
        EXPECT_EQ (tex::outText (c.peak), c.text) << c.peak;

    // The scope's peak reads every 4th index of both channels.
    TexturePublished scope;
    // The stored sample is negative and the expected peak is 0.25, so the scan compares
    // magnitudes. The louder 0.9 at index 9 would win if the stride of four were lost. A null
    // scope counts as silence.
    scope.textureScope[1][8].store (-0.25f);
    scope.textureScope[0][9].store (0.9f);   // not a 4th index: ignored
    EXPECT_FLOAT_EQ (tex::scopePeak (&scope), 0.25f);
    EXPECT_EQ (tex::scopePeak (nullptr), 0.0f);
}

TEST (TextureLayout, NamesFitIn164Units)
{
    const auto font = texFont (15.6f / 1.23f, true);
    EXPECT_EQ (tex::fitName ("Bowed Pad", font, 164.0f), "Bowed Pad");

    const juce::String longName ("An Extremely Long Preset Name Indeed");
    const auto fitted = tex::fitName (longName, font, 164.0f);
    EXPECT_TRUE (fitted.endsWith ("..."));
    EXPECT_LE (font.getStringWidthFloat (fitted), 164.0f);
    // Cutting to length - 2 takes the kept characters plus one more: with 20 kept, the fitted text
    // is 23 long and the cut takes 21. That longer version must overflow, which proves that no
    // character was dropped needlessly.
    EXPECT_GT (font.getStringWidthFloat (longName.substring (0, fitted.length() - 2) + "..."), 164.0f) << "the longest prefix";

    // A name exactly as wide as the room stays whole; one wide character keeps itself.
    EXPECT_EQ (tex::fitName ("Bowed Pad", font, font.getStringWidthFloat ("Bowed Pad")), "Bowed Pad");
    // At least one character survives even when the result is wider than the room.
    EXPECT_EQ (tex::fitName ("W", font, 2.0f), "W...");
}

TEST (TextureLayout, TypedEntryReadsStrictDecimals)
{
    // No value means the text is refused, which differs from being clamped: 150 becomes 100, but
    // 1e999 overflows a float and is refused. Hex, nan and inf are refused too, although the C
    // library's strtod would take them. For semitones the sign is ignored and the size is clamped
    // to 7, so -2 and 2 mean the same drop, stored as 2 · 100 / 7.
    struct Case { const char* text; int kind; std::optional<float> value; };
    const std::vector<Case> cases {
        { "150", texKindPercent, 100.0f },
        { "12%", texKindPercent, 12.0f },
        { " 12 % ", texKindPercent, 12.0f },
        { "-5", texKindPercent, 0.0f },
        { "33.5", texKindPercent, 33.5f },
        { "1e1", texKindPercent, 10.0f },
        { "abc", texKindPercent, std::nullopt },
        { "", texKindPercent, std::nullopt },
        { "   ", texKindPercent, std::nullopt },
        { "nan", texKindPercent, std::nullopt },
        { "inf", texKindPercent, std::nullopt },
        { "-inf", texKindPercent, std::nullopt },
        { "1e999", texKindPercent, std::nullopt },
        { "12abc", texKindPercent, std::nullopt },
        { "1.2.3", texKindPercent, std::nullopt },
        { "0x10", texKindPercent, std::nullopt },
        { ".", texKindPercent, std::nullopt },
        { "9", texKindSemitones, 100.0f },
        { "-2ST", texKindSemitones, 200.0f / 7.0f },
        { "-2 ST", texKindSemitones, 200.0f / 7.0f },
        { "3", texKindSemitones, 300.0f / 7.0f },
        { "+3", texKindSemitones, 300.0f / 7.0f },
        { "ST", texKindSemitones, std::nullopt },
        { "nan", texKindSemitones, std::nullopt },
        { "1e999", texKindSemitones, std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.text + "\" kind " + juce::String (c.kind));
        const auto v = tex::readTypedValue (c.text, c.kind);
        // Both optionals must agree on holding a number before the inner check dereferences them;
        // a mismatch ends the test here.
        ASSERT_EQ (v.has_value(), c.value.has_value());
        if (v)
        {
            EXPECT_NEAR (*v, *c.value, 1.0e-4f);
        }
    }

    // The entry opens with a bare number that can be read back: no percent sign, and for PITCH the
    // drop without its minus, so 300 / 7 gives 3 where the painted text says -3 ST.
    EXPECT_EQ (tex::entryText (41.5f, texKindPercent), "42");
    EXPECT_EQ (tex::entryText (300.0f / 7.0f, texKindSemitones), "3");
    // Slot 10 gets a fixed large field around the box's centre (265, 556). Slot 5 just grows its
    // box by 2 at the left and right and by 1 at the top and bottom.
    EXPECT_EQ (tex::entryPlacement (10, { 230, 548, 70, 16 }).bounds, juce::Rectangle<int> (223, 543, 84, 26));
    EXPECT_EQ (tex::entryPlacement (10, { 230, 548, 70, 16 }).fontSize, 15.0f);
    EXPECT_EQ (tex::entryPlacement (5, { 230, 456, 70, 16 }).bounds, juce::Rectangle<int> (228, 455, 74, 18));
    EXPECT_EQ (tex::entryPlacement (5, { 230, 456, 70, 16 }).fontSize, 11.0f);
}

TEST (TextureLayout, DragAndWheelLaws)
{
    const juce::Rectangle<int> rail { 30, 469, 270, 27 };
    // The value is the pointer's share of the rail width: (165 - 30) / 270 is one half. Beyond the
    // end it clamps.
    EXPECT_FLOAT_EQ (tex::railAbsoluteValue (rail, 30), 0.0f);
    EXPECT_FLOAT_EQ (tex::railAbsoluteValue (rail, 165), 50.0f);
    EXPECT_FLOAT_EQ (tex::railAbsoluteValue (rail, 500), 100.0f);
    EXPECT_FLOAT_EQ (tex::railAbsoluteValue ({ 0, 0, 1, 5 }, 0), 0.0f);
    EXPECT_FLOAT_EQ (tex::railFineValue (40.0f, 270, 270), 65.0f) << "a rail width of fine drag is 25 units";
    EXPECT_FLOAT_EQ (tex::railFineValue (90.0f, 270, 270), 100.0f);
    // Coarse transport drags give one unit per 1.4 pixels upwards, so 14 pixels add 10. The fine
    // flag makes it 5.6 pixels per unit, so the same 10 needs 56.
    EXPECT_FLOAT_EQ (tex::transportDragValue (50.0f, 300.0f, 286.0f, false), 60.0f);
    EXPECT_FLOAT_EQ (tex::transportDragValue (50.0f, 300.0f, 244.0f, true), 60.0f);
    EXPECT_FLOAT_EQ (tex::transportDragValue (50.0f, 300.0f, 500.0f, false), 0.0f);

    // Just the sign of the wheel delta counts: 0.1 and -3 both move one unit, and zero moves
    // nothing. Shift makes the step a quarter, except in the last case, where the stepped flag
    // keeps a full notch and turns the direction round.
    EXPECT_FLOAT_EQ (tex::wheelStep (0.1f, false, 0.1f, false), 1.0f);
    EXPECT_FLOAT_EQ (tex::wheelStep (-3.0f, false, 0.1f, false), -1.0f);
    EXPECT_FLOAT_EQ (tex::wheelStep (0.1f, true, 0.1f, false), 0.25f);
    EXPECT_FLOAT_EQ (tex::wheelStep (0.0f, false, 0.1f, false), 0.0f);
    EXPECT_FLOAT_EQ (tex::wheelStep (0.1f, true, 100.0f / 7.0f, true), -100.0f / 7.0f) << "PITCH: a notch, wheel up lessens the drop";
}

TEST (TextureLayout, TipTable)
{
    textest::TexturePage f;
    f.render();
    const auto& r = f.page.hitRecords();
    // Titles are display names and need not match the parameter id: the texCharacter rail is
    // titled CRUNCH. The point at x 346 lies in MIX's widened margin, and points that hit nothing
    // fall back to the page's own title.
    struct Case { int x, y; const char* title; };
    const std::vector<Case> cases {
        { 310, 50, "RANDOMIZE" }, { 410, 50, "RESET" }, { 510, 50, "GESTURE" },
        { 90, 50, "PREVIOUS PRESET" }, { 290, 50, "NEXT PRESET" }, { 200, 50, "PRESET" },
        { 99, 290, "RATE (LEFT REEL)" }, { 255, 290, "DRIFT (RIGHT REEL)" }, { 180, 200, "MANUAL (HEAD STACK)" },
        { 400, 200, "SWELL" }, { 500, 200, "CRUNCH" }, { 400, 300, "DARKNESS" }, { 500, 300, "WARP" },
        { 400, 390, "PITCH" }, { 100, 480, "MANUAL" }, { 100, 530, "DEPTH" }, { 400, 480, "RATE" },
        { 346, 110, "MIX" }, { 100, 570, "BLOOM AMOUNT" }, { 400, 570, "BLOOM DRIFT" }, { 400, 530, "RES" },
        { 5, 5, "TEXTURE ENGINE" }, { 100, 140, "TEXTURE ENGINE" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ (tex::tipAt (r, { c.x, c.y }, false, {}).title, c.title) << c.x << "," << c.y;

    // The open drawer's list takes its area first; elsewhere the page still tips.
    const juce::Rectangle<int> drawer { 22, 72, 320, 232 };
    // This point lies on the left reel and inside the drawer, and the drawer wins.
    EXPECT_STREQ (tex::tipAt (r, { 99, 290 }, true, drawer).title, "PRESET LIST");
    EXPECT_STREQ (tex::tipAt (r, { 400, 200 }, true, drawer).title, "SWELL");
    // The point is below the drawer's bottom edge at 304 and 50 from the reel's centre, so the
    // reel would be hovered. The flag suppresses transport hover even there.
    EXPECT_EQ (tex::hoverTransportAt ({ 99, 340 }, true), transportNone);
    EXPECT_EQ (tex::hoverTransportAt ({ 99, 340 }, false), transportLeftReel);

    // Tips are indexed by rail slot: 4 is PITCH, and the unused slot 9 has an empty title.
    EXPECT_STREQ (tex::kSliderTips[4].body, "Drops the pitch, stepped from 0 to -7 semitones. It snaps to each notch so the drop stays in key.");
    EXPECT_STREQ (tex::kSliderTips[9].title, "");
}
