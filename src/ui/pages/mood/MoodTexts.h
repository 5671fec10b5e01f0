#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The MOOD page's value laws and texts as plain functions, so they can be
// checked as tables. Values are in the parameters' real units (0..100 unless noted).
namespace lm::moodtext
{
// Rounds halves away from zero.
int roundAway (double v) noexcept;

// --- mini controls ---
juce::String shapeText (float v);
juce::String spreadText (float v);
juce::String directionText (float v, int controlWidth);
// Whole semitones of a MODIFY value, clamped to ±12.
int modifySemitones (float v) noexcept;
juce::String modifyText (float v);
// The MODIFY value of a semitone count (clamped to ±12), 0..100.
float modifyValueFor (int semitones) noexcept;

// --- tail controls ---
extern const std::array<const char*, 7> kPitchStepNames;
extern const std::array<float, 7> kPitchStepMid;
extern const std::array<float, 7> kPitchStepSpeed;
int pitchZone (float v) noexcept;
// The zone centre nearest v, ties going to the lower centre.
float nearestPitchMid (float v) noexcept;
// Note division index of a synced delay time value (100 → "1/1", 0 → "1/32").
int delaySyncIndex (float v) noexcept;
// The synced delay time in ms at a tempo (500 ms per beat below 20 BPM), clamped to 1..2000.
double syncedDelayMs (float v, float bpm) noexcept;
juce::String tailTimeText (int wetMode, float v, bool syncOn);
juce::String tailAmountText (int wetMode, float v);
juce::String tailCaption (bool timeControl, int wetMode);
juce::String tailParamId (bool timeControl, bool chop, int wetMode);
juce::String tailTooltip (bool timeControl, int wetMode);
juce::String msText (double ms);

// --- grain lane ---
double grainIntervalMs (float clock, bool sync, float bpm) noexcept;
double grainLengthMs (float length) noexcept;
int grainSyncIndex (float clock) noexcept;
juce::String grainIntervalText (float clock, bool sync, float bpm);
juce::String grainLengthText (float length);
juce::String grainOverlapText (double ratio);

// --- strip faders ---
juce::String faderText (float v, bool tone);

// --- voice module ---
enum VoiceZone { zoneGrain = 0, zoneSweep, zonePad, zoneBlend };
VoiceZone voiceZoneAt (int x, int y, int h) noexcept;
juce::String voiceZoneTip (VoiceZone zone);

// --- pad readouts ---
juce::String padModifyReadout (float sx);
juce::String padWetReadout (float sy);
juce::String padDirectionReadout (float sx);

// --- PATTERN stepper ---
juce::String patternLabel (int userSeed);

// --- RANDOM and RESET ---
extern const std::array<const char*, 18> kMoodParamIds;
extern const std::array<const char*, 21> kChopParamIds;
}
