/*
 * Turns parameter values into the texts, note divisions, times and pitch steps the MOOD page
 * shows. The functions keep no state, so a result depends only on the arguments and the constant
 * tables. Rounding goes through roundAway wherever a whole number is shown, and the synced and
 * free timing laws are shared between drawing and text. The pitch tables share one index, which
 * pitchZone supplies. The parameter id lists at the end must agree with the ids that tailParamId
 * assembles.
 */
#include "ui/pages/mood/MoodTexts.h"

#include "dsp/delay/NoteDivisions.h"

#include <cmath>

namespace lm::moodtext
{
int roundAway (double v) noexcept
{
    // Negative values are mirrored before rounding, so -2.5 gives -3 just as 2.5 gives 3.
    return (int) (v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5));
}

juce::String shapeText (float v)
{
    // Both limits belong to the middle: exactly 34 and exactly 66 read SOFT.
    return v < 34.0f ? "PLUCK" : v > 66.0f ? "SWELL" : "SOFT";
}

juce::String spreadText (float v)
{
    return juce::String (roundAway (v)) + "%";
}

juce::String directionText (float v, int width)
{
    // Rounding comes before the comparison, so 49.6 already reads as the even mix.
    const int p = roundAway (v);
    const bool narrow = width < 88;
    if (p == 50)
        return narrow ? "50/50" : "50/50 MIX";
    if (p > 50)
        return juce::String (p) + (narrow ? "% FWD" : "% FORWARD");
    // Below the middle the text counts the reversed share: 30 shows 70% REVERSED.
    return juce::String (100 - p) + (narrow ? "% REV" : "% REVERSED");
}

int modifySemitones (float v) noexcept
{
    // 50 is the centre and each 50 units span an octave: 75 gives (1.5 - 1) × 12 = 6.
    return juce::jlimit (-12, 12, roundAway (((double) v / 50.0 - 1.0) * 12.0));
}

juce::String modifyText (float v)
{
    const int st = roundAway (((double) v / 50.0 - 1.0) * 12.0);
    if (st == 0)
        return "UNISON";
    // The sign is written separately and the count made positive, so 25 reads "-6 st".
    return juce::String (st > 0 ? "+" : "-") + juce::String (std::abs (st)) + " st";
}

float modifyValueFor (int semitones) noexcept
{
    const int st = juce::jlimit (-12, 12, semitones);
    // Inverse of modifySemitones: 7 gives (7 / 12 + 1) × 50 = 79.17, which converts back to 7.
    return juce::jlimit (0.0f, 100.0f, ((float) st / 12.0f + 1.0f) * 50.0f);
}

const std::array<const char*, 7> kPitchStepNames { "REV +12", "REV +7", "REV", "UNISON", "+7 st", "+12 st", "+16 st" };
// Centres of the zones that pitchZone cuts: 10 to 25 gives 17.5, 40 to 60 gives 50. The three
// tables must keep the same order and length.
const std::array<float, 7> kPitchStepMid { 5.0f, 17.5f, 32.5f, 50.0f, 67.5f, 82.5f, 95.0f };
const std::array<float, 7> kPitchStepSpeed { -2.0f, -1.5f, -1.0f, 1.0f, 1.5f, 2.0f, 2.5f };

int pitchZone (float v) noexcept
{
    static constexpr float bounds[] = { 0.10f, 0.25f, 0.40f, 0.60f, 0.75f, 0.90f };
    const float p = v / 100.0f;
    // The first upper bound above the value wins, so 55 passes 0.40, stops at 0.60 and returns 3.
    // Values past the last bound, including those over 100, return 6.
    for (int i = 0; i < 6; ++i)
        if (p < bounds[i])
            return i;
    return 6;
}

float nearestPitchMid (float v) noexcept
{
    float best = kPitchStepMid[0];
    for (float m : kPitchStepMid)
        if (std::abs (v - m) < std::abs (v - best))
            best = m;
    return best;
}

int delaySyncIndex (float v) noexcept
{
    // Larger values mean longer divisions, hence the reversal: 50 gives 6.5, rounded to 7. The
    // clamp keeps the table index within 0 to 13.
    return juce::jlimit (0, 13, roundAway ((1.0 - (double) v / 100.0) * 13.0));
}

double syncedDelayMs (float v, float bpm) noexcept
{
    const double beatMs = bpm >= 20.0f ? 60000.0 / (double) bpm : 500.0;
    // A 4-beat division at 100 BPM comes to 2400 ms and is cut to 2000.
    return juce::jlimit (1.0, 2000.0, (double) noteDivisions[(size_t) delaySyncIndex (v)].beats * beatMs);
}

juce::String msText (double ms)
{
    // Short times keep one decimal: 42 reads "42.0 ms", 507.5 reads "508 ms".
    return (ms >= 100.0 ? juce::String (roundAway (ms)) : juce::String (ms, 1)) + " ms";
}

juce::String tailTimeText (int wm, float v, bool syncOn)
{
    const double f = (double) v / 100.0;
    if (wm == 1)
    {
        if (syncOn)
            return noteDivisions[(size_t) delaySyncIndex (v)].label;
        return msText (f * f * 1990.0 + 10.0);
    }
    if (wm == 2)
        return msText (f * f * 980.0 + 20.0);
    return juce::String (2.0 * f + 0.3, 1) + "x";
}

juce::String tailAmountText (int wm, float v)
{
    if (wm == 1)
    {
        // The two early returns also keep the logarithm below away from zero and from values near
        // 1.
        const double fb = (double) v / 100.0 * 0.98;
        if (fb >= 0.95)
            return "FOREVER";
        if (fb <= 0.02)
            return "1 REPEAT";
        // Counts the repeats before the level falls to 5%: a value of 50 gives fb = 0.49, 2.996 /
        // 0.713 = 4.2, so 4 REPEATS.
        const int n = juce::jmax (1, (int) std::floor (std::log (0.05) / std::log (fb)));
        return juce::String (n) + (n == 1 ? " REPEAT" : " REPEATS");
    }
    if (wm == 2)
        return kPitchStepNames[(size_t) pitchZone (v)];
    return juce::String (roundAway (v)) + "%";
}

juce::String tailCaption (bool time, int wm)
{
    if (time)
        return wm == 1 ? "TIME" : wm == 2 ? "CHUNK" : "SIZE";
    return wm == 1 ? "FEEDBACK" : wm == 2 ? "PITCH" : "DECAY";
}

juce::String tailParamId (bool time, bool chop, int wm)
{
    const juce::String kind = time ? "Time" : "Amt";
    // Any mode other than 1 or 2 falls back to the reverb, as in the caption and tooltip
    // functions.
    const juce::String mode = wm == 1 ? "Dly" : wm == 2 ? "Pit" : "Rev";
    return juce::String (chop ? "chop" : "mood") + kind + mode;
}

juce::String tailTooltip (bool time, int wm)
{
    if (time)
    {
        if (wm == 1)
            return "DELAY TIME - Spacing between echoes. The taps you see are the real spacing; SYNC locks them to the grid.";
        if (wm == 2)
            return "CHUNK - How big a slice the pitch shifter grabs. Small chunks stutter, large ones keep phrases intact.";
        return "SIZE - How big the reverb space is. Larger rooms spread the tail wider before it decays.";
    }
    if (wm == 1)
        return "FEEDBACK - How many echoes you get. The bars ARE the repeats, and it reads FOREVER once it runs away.";
    if (wm == 2)
        return "PITCH - Seven fixed playback speeds, not a sweep. The first three play the chunks backwards.";
    return "DECAY - How long the reverb rings on after the sound stops.";
}

int grainSyncIndex (float clock) noexcept
{
    // Runs opposite to delaySyncIndex: clock 0 picks division 0 and clock 100 picks 13.
    return juce::jlimit (0, 13, roundAway (juce::jlimit (0.0, 1.0, (double) clock / 100.0) * 13.0));
}

double grainIntervalMs (float clock, bool sync, float bpm) noexcept
{
    const double c = juce::jlimit (0.0, 1.0, (double) clock / 100.0);
    // An exponential law gives equal ratios for equal moves: 0, 50 and 100 give 2000, 200 and 20
    // ms.
    if (! sync)
        return 2000.0 * std::pow (0.01, c);
    const double beatMs = bpm >= 20.0f ? 60000.0 / (double) bpm : 500.0;
    return juce::jlimit (1.0, 2000.0, beatMs * (double) noteDivisions[(size_t) grainSyncIndex (clock)].beats);
}

double grainLengthMs (float length) noexcept
{
    // Runs from 5 ms to 800 ms, with about 63 ms at 50.
    return 5.0 * std::pow (160.0, juce::jlimit (0.0, 1.0, (double) length / 100.0));
}

juce::String grainIntervalText (float clock, bool sync, float bpm)
{
    if (sync)
        return noteDivisions[(size_t) grainSyncIndex (clock)].label;
    return "EVERY " + msText (grainIntervalMs (clock, false, bpm));
}

juce::String grainLengthText (float length)
{
    return msText (grainLengthMs (length));
}

juce::String grainOverlapText (double ratio)
{
    if (ratio >= 1.0)
        return "GRAINS OVERLAP " + juce::String (roundAway (ratio)) + "x";
    return "GRAINS LEAVE GAPS";
}

juce::String faderText (float v, bool tone)
{
    if (! tone)
        return juce::String (roundAway (v)) + "%";
    const double f = (double) v / 100.0;
    if (f > 0.99)
        return "OPEN";
    // A square law from 0.4k upwards: 50 gives 0.25 × 19600 + 400 = 5300, shown as 5.3k.
    return juce::String ((f * f * 19600.0 + 400.0) / 1000.0, 1) + "k";
}

VoiceZone voiceZoneAt (int x, int y, int h) noexcept
{
    // Right of x = 108 the bottom strip is the blend and the rest the pad; on the left, the split
    // is at y = 30.
    if (x > 108)
        return y > h - 18 ? zoneBlend : zonePad;
    return y >= 30 ? zoneSweep : zoneGrain;
}

juce::String voiceZoneTip (VoiceZone zone)
{
    switch (zone)
    {
        case zoneGrain: return "GRAIN - Chance a slice turns into a grain cloud instead of playing straight. Drag left and right.";
        case zoneSweep: return "SWEEP - Volume contour across each slice. Drag up and down to set how far it dips.";
        case zonePad: return "FX PAD - Drag to morph the collage: left and right sets the texture, up and down the spray.";
        case zoneBlend: return "FX BLEND - How much of the collage is mixed in. Drag the bar left and right.";
    }
    return {};
}

juce::String padModifyReadout (float sx)
{
    const int n = roundAway (12.0 * (double) sx);
    if (n == 0)
        return "MODIFY UNISON";
    return juce::String ("MODIFY ") + (n > 0 ? "+" : "-") + juce::String (std::abs (n)) + " st";
}

juce::String padWetReadout (float sy)
{
    return "WETMOD " + juce::String (roundAway (100.0 * (double) sy));
}

juce::String padDirectionReadout (float sx)
{
    // A small dead band around the centre makes FREEZE reachable by hand.
    if (std::abs (sx) < 0.08f)
        return "FREEZE";
    return sx > 0.0f ? "FORWARD" : "REVERSE";
}

juce::String patternLabel (int userSeed)
{
    // The mask keeps the low four bits, so seed 16 wraps to 1/16 and -1 gives 16/16.
    return juce::String ((userSeed & 15) + 1) + "/16";
}

const std::array<const char*, 18> kMoodParamIds {
    "moodClock", "moodLength", "moodModify", "moodTone", "moodDirection", "moodShape", "moodSpread", "moodDamp", "moodWidth",
    "moodClockSync", "moodDelaySync", "moodWetMode", "moodTimeRev", "moodTimeDly", "moodTimePit", "moodAmtRev", "moodAmtDly", "moodAmtPit"
};

const std::array<const char*, 21> kChopParamIds {
    "chopSize", "chopDensity", "chopShuffle", "chopRepeat", "chopFlip", "chopGate", "chopGrain", "chopDepth", "chopTexture", "chopSpray",
    "chopBlend", "chopGrid", "chopWetMode", "chopDamp", "chopWidth", "chopTimeRev", "chopTimeDly", "chopTimePit", "chopAmtRev",
    "chopAmtDly", "chopAmtPit"
};
}
