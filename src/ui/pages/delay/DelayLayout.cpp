/*
 * Maps points on the delay page to controls, tiles, chips and help text, and turns stored values
 * into the captions shown for them. The hit functions test fixed rectangles from top to bottom and
 * return at the first match, so the order of the tests decides what an overlap means. Stage
 * lookups take a kind, while tile functions work on slots; an order array links the two by holding
 * the kind at each slot. Apart from constant tables nothing is kept between calls, so callers pass
 * in the current order, sync state and values.
 */
#include "ui/pages/delay/DelayLayout.h"

#include <cmath>

namespace lm::delaypage
{
namespace
{
    // This table and the two below share one index, the stage kind, so a change of order must be
    // made in all three. The colours are ARGB with the top byte as alpha.
    constexpr std::array<const char*, 6> stageNames { "SATURATION", "", "FEEDBACK EQ", "DUCKING", "", "PITCH BEND" };
    constexpr std::array<const char*, 6> stageShort { "SAT", "", "EQ", "DUCK", "", "BEND" };
    constexpr std::array<juce::uint32, 6> stageColours { 0xffff8c28, 0xff00f0c0, 0xff30aaff,
                                                         0xffff40ff, 0xffff2080, 0xff00e8ff };

    // Keeps a lookup inside the six-entry tables whatever the caller passes: -3 reads entry 0 and
    // 9 reads entry 5.
    int clampKind (int kind) noexcept { return kind < 0 ? 0 : (kind > 5 ? 5 : kind); }

    // The whole part, toward zero, of (v - start) / stride.
    int subIndex (float v, float start, float stride) noexcept { return (int) ((v - start) / stride); }
}

// A division index is a position in this list. wheelDivision and delayValueText have its last
// index, 13, built into their limits, so adding a name means changing them too.
const std::array<const char*, 14> kNoteDivisionNames { "1/1", "1/2d", "1/2", "1/2t", "1/4d", "1/4", "1/4t",
                                                       "1/8d", "1/8", "1/8t", "1/16d", "1/16", "1/16t", "1/32" };
const std::array<const char*, 4> kModeNames { "DIGITAL", "ANALOG", "TAPE", "REVERSE" };
const std::array<juce::uint32, 4> kModeColours { 0xff30aaff, 0xffffd24a, 0xffff7ab0, 0xffc98bff };

// The number in each row is the division's index in kNoteDivisionNames plus one: "1/4" sits at
// index 5 and carries 6. Rows are grouped by feel rather than by index, so a row's position here
// must not be used as a division index. The first field is set just on the row that opens a group.
const std::array<DivisionItem, 14> kDivisionMenu { {
    { "STANDARD", 1, "1/1", "Whole" },
    { nullptr, 3, "1/2", "Half" },
    { nullptr, 6, "1/4", "Quarter" },
    { nullptr, 9, "1/8", "Eighth" },
    { nullptr, 12, "1/16", "Sixteenth" },
    { nullptr, 14, "1/32", "Thirty-Second" },
    { "DOTTED", 2, "1/2d", "Dotted Half" },
    { nullptr, 5, "1/4d", "Dotted Quarter" },
    { nullptr, 8, "1/8d", "Dotted Eighth" },
    { nullptr, 11, "1/16d", "Dotted 16th" },
    { "TRIPLET", 4, "1/2t", "Half Triplet" },
    { nullptr, 7, "1/4t", "Quarter Triplet" },
    { nullptr, 10, "1/8t", "Eighth Triplet" },
    { nullptr, 13, "1/16t", "16th Triplet" },
} };

Hit pressHit (UnitPoint p, bool syncOn) noexcept
{
    if (inZone (p, 408, 525, 162, 180)) return { Control::sync, 0 };
    if (inZone (p, 531, 648, 162, 180)) return { Control::pingPong, 0 };
    // This zone lies inside the delay time zone below, so it has to be tested first. With sync off
    // the same point falls through and grabs the delay time instead.
    if (syncOn && inZone (p, 404, 529, 120, 152)) return { Control::divisionMenu, 0 };
    if (inZone (p, 404, 529, 108, 158)) return { Control::delayTime, 0 };
    if (inZone (p, 529, 654, 108, 158)) return { Control::feedback, 0 };
    if (inZone (p, 404, 526, 352, 422)) return { Control::saturation, 0 };
    if (inZone (p, 532, 654, 352, 422)) return { Control::ducking, 0 };
    if (inZone (p, 404, 654, 48, 98)) return { Control::mix, 0 };
    // Tabs are 58.5 wide and touch: tab 1 runs from 470.5 to 529.
    for (int k = 0; k < 4; ++k)
        if (inZone (p, 412.0f + 58.5f * (float) k, 412.0f + 58.5f * (float) (k + 1), 296, 344))
            return { Control::modeTab, k };
    // Tiles repeat every 88.9 but are 82.9 wide, so tile 1 runs from 120.1 to 203 and a press in
    // the 6-unit gap before it hits nothing.
    for (int k = 0; k < kNumTiles; ++k)
        if (inZone (p, 31.2f + 88.9f * (float) k, 114.1f + 88.9f * (float) k, 176, 346))
            return { Control::tile, k };
    if (inZone (p, 598, 650, 436, 460)) return { Control::bendToggle, 0 };
    if (inZone (p, 412, 490, 524, 600)) return { Control::range, 0 };
    if (inZone (p, 490, 568, 524, 600)) return { Control::rate, 0 };
    if (inZone (p, 568, 646, 524, 600)) return { Control::snap, 0 };
    if (inZone (p, 410, 486.67f, 658, 680)) return { Control::pilot, 0 };
    if (inZone (p, 490.67f, 567.33f, 658, 680)) return { Control::pilot, 1 };
    if (inZone (p, 571.33f, 648, 658, 680)) return { Control::pilot, 2 };
    if (inZone (p, 442, 622, 618, 636)) return { Control::bendMix, 0 };
    if (inZone (p, 35, 57, 76, 106)) return { Control::presetPrev, 0 };
    if (inZone (p, 57, 355, 76, 106)) return { Control::presetName, 0 };
    if (inZone (p, 355, 377, 76, 106)) return { Control::presetNext, 0 };
    if (inZone (p, 29, 144.33f, 113, 135)) return { Control::random, 0 };
    if (inZone (p, 148.33f, 263.67f, 113, 135)) return { Control::reset, 1 };
    if (inZone (p, 267.67f, 383, 113, 135)) return { Control::gesture, 2 };
    return {};
}

// Covers controls with a continuous value and leaves out buttons, tabs and tiles. The top two
// zones reach down to 188, over the buttons beneath: (450, 170) is delayTime here but sync in
// pressHit.
Hit adjustHit (UnitPoint p) noexcept
{
    if (inZone (p, 404, 529, 108, 188)) return { Control::delayTime, 0 };
    if (inZone (p, 529, 654, 108, 188)) return { Control::feedback, 0 };
    if (inZone (p, 404, 526, 352, 422)) return { Control::saturation, 0 };
    if (inZone (p, 532, 654, 352, 422)) return { Control::ducking, 0 };
    if (inZone (p, 404, 654, 48, 98)) return { Control::mix, 0 };
    if (inZone (p, 412, 490, 524, 600)) return { Control::range, 0 };
    if (inZone (p, 490, 568, 524, 600)) return { Control::rate, 0 };
    if (inZone (p, 568, 646, 524, 600)) return { Control::snap, 0 };
    if (inZone (p, 442, 622, 614, 640)) return { Control::bendMix, 0 };
    return {};
}

// Returns a slot however far away the point is. The strict comparison means that on a tie the
// lower slot wins.
int nearestTileSlot (juce::Point<float> p) noexcept
{
    int best = 0;
    float bestD = 1.0e30f;
    for (int k = 0; k < kNumTiles; ++k)
    {
        const float d = tileCentre (k).getDistanceSquaredFrom (p);
        if (d < bestD)
        {
            bestD = d;
            best = k;
        }
    }
    return best;
}

// Lifts one entry out and puts it back at another slot, shifting those between instead of
// swapping. Moving slot 0 to slot 2 turns a, b, c into b, c, a. An invalid slot, or from equal to
// to, returns the order unchanged.
std::array<int, 6> moveTile (const std::array<int, 6>& order, int from, int to) noexcept
{
    if (from < 0 || from >= kNumTiles || to < 0 || to >= kNumTiles || from == to)
        return order;
    // Starting from a copy keeps entries at kNumTiles and beyond, which the loops below don't
    // touch.
    std::array<int, 6> out = order;
    std::array<int, kNumTiles> rest {};
    int n = 0;
    for (int k = 0; k < kNumTiles; ++k)
        if (k != from)
            rest[(size_t) n++] = order[(size_t) k];
    // n now counts reads from rest. The slot equal to to takes the moved entry without advancing
    // n, so the remaining slots use up exactly the entries collected above.
    n = 0;
    for (int k = 0; k < kNumTiles; ++k)
        out[(size_t) k] = k == to ? order[(size_t) from] : rest[(size_t) n++];
    return out;
}

// Limits a dragged position to a fixed box: (10, 400) becomes (26, 368).
juce::Point<float> clampTileDrag (juce::Point<float> p) noexcept
{
    return { juce::jlimit (26.0f, 386.0f, p.x), juce::jlimit (68.0f, 368.0f, p.y) };
}

const char* stageName (int kind) noexcept { return stageNames[(size_t) clampKind (kind)]; }
const char* stageShortLabel (int kind) noexcept { return stageShort[(size_t) clampKind (kind)]; }
juce::uint32 stageColour (int kind) noexcept { return stageColours[(size_t) clampKind (kind)]; }

// Walks the slots in order and leaves out stages whose short label is empty, so no doubled arrow
// appears. An order starting 0, 2 begins "IN  >  SAT  >  EQ".
juce::String chainCaption (const std::array<int, 6>& order)
{
    juce::String text ("IN");
    for (int k = 0; k < kNumTiles; ++k)
        if (const juce::String label (stageShortLabel (order[(size_t) k])); label.isNotEmpty())
            text << "  >  " << label;
    return text + "  >  OUT";
}

// A positive delta steps toward index 0 and a negative one toward 13. Clamping before the step
// makes the ends hold: 0 stays 0, and 13 is cut to 12 and then raised back to 13.
int wheelDivision (int index, float delta) noexcept
{
    if (delta > 0.0f)
        return juce::jmax (index, 1) - 1;
    if (delta < 0.0f)
        return juce::jmin (index, 12) + 1;
    return index;
}

// Snaps to 0, 0.5 or 1, with 0.33 itself going to 0.5 and 0.66 to 1. rangeName splits at the same
// limits, so a value and its snapped form get the same name; change both together.
float quantiseRange (float v) noexcept
{
    v = juce::jlimit (0.0f, 1.0f, v);
    return v < 0.33f ? 0.0f : (v < 0.66f ? 0.5f : 1.0f);
}

const char* rangeName (float rangeDisp) noexcept
{
    return rangeDisp < 0.33f ? "4TH" : (rangeDisp < 0.66f ? "5TH" : "OCT");
}

int timingIndex (float pilot) noexcept { return pilot < 0.33f ? 0 : (pilot < 0.66f ? 1 : 2); }

// The limits lie midway between 0, 0.5 and 1, so this picks the nearest of the three, and 0.25 or
// 0.75 goes up.
int pitchBendStateFor (float v) noexcept { return v < 0.25f ? 0 : (v < 0.75f ? 1 : 2); }

// Milliseconds lose their fraction rather than being rounded: 349.9 shows as 349.
juce::String delayValueText (bool syncOn, int divIndex, float ms)
{
    if (syncOn)
        return kNoteDivisionNames[(size_t) juce::jlimit (0, 13, divIndex)];
    return juce::String ((int) ms);
}

// The sign is chosen before the fraction is dropped, so 0.4 reads "+0ms" and -0.4 reads "0ms".
juce::String bendReadout (float bendNow)
{
    return juce::String (bendNow >= 0.0f ? "+" : "") + juce::String ((int) bendNow) + "ms";
}

// Small zones come before the larger panels around them, whose general text is the fallback.
// Moving a panel's test up would hide the texts of the controls inside it.
const char* helpTextAt (UnitPoint p) noexcept
{
    if (inZone (p, 404, 654, 48, 98))
        return "MIX balances dry vs wet signal. 0% = no delay, 100% = echoes only. Scroll to adjust.";
    if (inZone (p, 404, 529, 108, 150))
        return "DELAY TIME sets the gap between echoes. Enable SYNC to lock to your DAW tempo.";
    if (inZone (p, 408, 525, 150, 188))
        return "SYNC locks delay to your DAW tempo. Click to toggle between free ms and musical divisions.";
    // Overlaps the feedback zone below for y from 150 to 160, and wins there by being tested
    // first.
    if (inZone (p, 531, 648, 150, 188))
        return "PING PONG bounces echoes left and right for a wide stereo effect.";
    if (inZone (p, 529, 654, 108, 160))
        return "FEEDBACK sets how many echoes repeat. High values = long trails. 100% = infinite loop.";
    if (inZone (p, 412, 646, 296, 344))
    {
        static const char* const modes[] = {
            "DIGITAL gives clean, precise echoes. No coloration. Every repeat is an exact copy.",
            "ANALOG emulates warm bucket-brigade circuits. Echoes get darker with each repeat.",
            "TAPE adds magnetic saturation and flutter. Each echo degrades naturally like real tape.",
            "REVERSE plays each echo backwards for ethereal, otherworldly textures and ambience."
        };
        // The clamp matters at the right edge, where x = 646 gives 234 / 58.5 = 4, one past the
        // last text.
        return modes[juce::jlimit (0, 3, subIndex (p.x, 412, 58.5f))];
    }
    if (inZone (p, 404, 654, 196, 344))
        return "MODE SELECT chooses the delay circuit: DIGITAL, ANALOG, TAPE or REVERSE.";
    if (inZone (p, 404, 526, 352, 422))
        return "SATURATION drives the signal with harmonic warmth. Crank it for crunchy distortion.";
    if (inZone (p, 532, 654, 352, 422))
        return "DUCKING auto-fades delay while you play. Echoes bloom in the gaps between notes.";
    if (inZone (p, 404, 654, 432, 686))
    {
        if (inZone (p, 598, 650, 436, 460))
            return "ON/OFF enables PITCH BEND: random in-key pitch bends on the echoes. Click to toggle.";
        if (inZone (p, 412, 646, 524, 600))
        {
            static const char* const dials[] = {
                "RANGE sets how far the bends reach: 4TH, 5TH or a full OCTAVE up. Always in key. Drag to change.",
                "RATE sets how often a bend fires. Low = rare accents, high = constant movement. Drag to change.",
                "SNAP sets how fast each bend glides to its note. Low = slow portamento, high = instant. Drag to change."
            };
            return dials[juce::jlimit (0, 2, subIndex (p.x, 412, 78))];
        }
        if (inZone (p, 404, 654, 618, 636))
            return "MIX blends the pitched signal against the dry echoes. 0% = off, 100% = fully pitched. Drag to set.";
        if (inZone (p, 404, 654, 658, 680))
        {
            // The stride is a button's 76.67 plus the 4-unit gap, so a gap shows the text of the
            // button on its left. The zone is wider than the buttons: x = 654 gives 3, which the
            // last return treats as the third button.
            const int k = subIndex (p.x, 410, 80.67f);
            if (k <= 0)
                return "SYNC fires a bend on every beat, locked to your DAW tempo.";
            if (k == 1)
                return "LOOSE fires bends on the beat grid but randomly skips some, for a human feel.";
            return "FREE fires bends on its own clock, ignoring the tempo entirely.";
        }
        return "PITCH BEND bends the echoes to musical intervals, like a tape machine changing speed.";
    }
    if (inZone (p, 24, 388, 52, 160))
    {
        // The extra test on x is needed because subIndex cuts toward zero: x = 25 would give -4 /
        // 119.33, hence 0, and show the RANDOM text instead of the presets text.
        if (inZone (p, 24, 388, 113, 135) && p.x > 29.0f)
        {
            const int k = subIndex (p.x, 29, 119.33f);
            if (k == 0)
                return "RANDOM randomizes every delay parameter - time, feedback, mode, saturation and ducking.";
            if (k == 1)
                return "RESET restores every delay parameter and toggle back to its default value.";
            return "GESTURE records up to 10 seconds of knob movement and loops it back. Right-click it to clear.";
        }
        return "PRESETS for the delay engine. Arrows step through; click the name to open the library.";
    }
    if (inZone (p, 16, 396, 162, 400))
        return "SIGNAL CHAIN - Drag a tile to reorder the stages. Right-click a tile to bypass it.";
    if (inZone (p, 344, 362, 448, 466))
        return "EQ RESET returns all six feedback EQ bands to flat.";
    if (inZone (p, 16, 396, 400, 686))
        return "FEEDBACK EQ shapes the echoes as they repeat. Drag a node, scroll for Q, double-click to enable or "
               "disable a band. The chips below edit the selected band.";
    return kIdleHelp;
}

// Splits a help text into title and body by trying a fixed prefix, then a spaced dash, then
// leading capitals. "SIGNAL CHAIN - Drag a tile" splits at the dash, while "PING PONG bounces
// echoes" gets the title "PING PONG".
HelpSplit splitHelp (const juce::String& text)
{
    if (text.startsWith ("LARK MOOR"))
        return { "DELAY ENGINE", "Hover any control for info." };

    if (const int dash = text.indexOf (" - "); dash >= 0)
        return { text.substring (0, dash).trim(), text.substring (dash + 3).trim() };

    juce::StringArray words;
    words.addTokens (text, " ", {});
    int titleWords = 0;
    while (titleWords < 3 && titleWords < words.size())
    {
        const auto& w = words[titleWords];
        // A word such as "100%" equals its own upper case, so a letter is required as well before
        // it counts as part of the title.
        if (w != w.toUpperCase() || ! w.containsAnyOf ("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
            break;
        ++titleWords;
    }
    if (titleWords == 0)
        return { "DELAY ENGINE", text };

    juce::StringArray title, body;
    for (int i = 0; i < words.size(); ++i)
        (i < titleWords ? title : body).add (words[i]);
    return { title.joinIntoString (" "), body.joinIntoString (" ") };
}

// Both bounds are exclusive, so x = 194 or 286 belongs to no chip and gives -1.
int EqZones::chip (UnitPoint p) noexcept
{
    if (! (p.y > 599.0f && p.y < 626.0f))
        return -1;
    if (p.x > 104.0f && p.x < 194.0f) return 0;
    if (p.x > 194.0f && p.x < 286.0f) return 1;
    if (p.x > 286.0f && p.x < 366.0f) return 2;
    return -1;
}

// Uses different bands from chip(), so the two can disagree: (200, 620) is chip 1 there and -1
// here. The space from 278 to 282 belongs to no chip.
int EqZones::wheelChip (UnitPoint p) noexcept
{
    if (! (p.y > 593.0f && p.y < 618.0f))
        return -1;
    if (p.x > 94.0f && p.x < 186.0f) return 0;
    if (p.x > 186.0f && p.x < 278.0f) return 1;
    if (p.x > 282.0f && p.x < 360.0f) return 2;
    return -1;
}

// Buttons are 51 wide at a stride of 54.6: the first ends at 97, the second starts at 100.6, and x
// = 98 gives -1.
int EqZones::typeButton (UnitPoint p) noexcept
{
    for (int i = 0; i < 6; ++i)
        if (inZone (p, 46.0f + 54.6f * (float) i, 46.0f + 54.6f * (float) i + 51.0f, 628, 652))
            return i;
    return -1;
}
}
