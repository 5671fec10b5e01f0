#pragma once

#include "dsp/common/EngineSizes.h"

#include <array>

namespace lm
{
// Modes of the MOOD engine (`moodMode`) and of its wet tail (`moodWetMode`, `chopWetMode`).
enum class MoodMode : int { mood = 0, chop = 1 };
enum class MoodWetMode : int { reverb = 0, delay = 1, pitch = 2 };

// CHOP per-step tables: sweep shapes (-1 none) and grain modes (-1 AUTO).
enum ChopSweepShape : int { sweepNone = -1, sweepIn = 0, sweepOut, sweepTri, sweepValley, sweep2P, sweep3P, sweep4P, sweepCurve };
enum ChopGrainMode : int { grainAuto = -1, grainOff = 0, grainUp = 1, grainDown = 2 };

// Indexes of the four effect-pad corners (the weights of a CHOP step).
enum ChopFx : int { chopFxDrag = 0, chopFxRatchet = 1, chopFxGhost = 2, chopFxWah = 3, numChopFx = 4 };

namespace mood
{
    //==========================================================================
    // Looper history and grains. The lengths are held in seconds, so the same
    // stretch of time is available at every sample rate (at 48 kHz: a history
    // of 192000 frames, grains of at most 96000 frames, and a grain never
    // reaching further than 76800 frames).
    constexpr double kHistorySeconds = 4.0;
    constexpr double kLongestGrainSeconds = 2.0;
    constexpr double kGrainReachSeconds = 1.6;
    constexpr int kMinHistoryFrames = 8192;   // room for the shortest CHOP bar at any rate

    constexpr int kNumGrainVoices = 8;
    constexpr int kShortestGrain = 64;
    constexpr int kWriteGuardFrames = 512;    // grains fade when they come this close to the write head
    constexpr unsigned kGrainSeed = 54321u;

    constexpr double kSmootherRampSeconds = 0.03;

    // Start values of the seven smoothed controls after preparation.
    constexpr float kStartClock = 1.0f, kStartModify = 0.30f, kStartLength = 0.50f, kStartMix = 0.35f,
                    kStartTailTime = 0.50f, kStartTailAmount = 0.20f, kStartTone = 0.75f;

    constexpr float kMixFloor = 0.001f;       // at or below: the engine is frozen

    //==========================================================================
    // Wet tails. Their lengths are given in frames at 48 kHz and scaled with
    // the rate, so the tails keep their times: a rate of r uses
    // length × r / 48000 frames, and preparation sizes the lines to match.
    // The shortest pitch chunk and its edge fade only grow with the rate: they
    // keep a chunk from collapsing at very low rates.
    constexpr double kTailReferenceRate = 48000.0;
    constexpr double kTailHighestScale = 16.0;   // 768 kHz: the lines stay a few megabytes
    constexpr int kTailDelayFrames = 96000;
    constexpr int kLongestTailDelay = 95998;
    constexpr int kPitchWindowFrames = 48000;
    constexpr int kShortestPitchChunk = 64, kLongestPitchChunk = 24000;
    constexpr int kPitchEdgeFade = 64;
    constexpr int kReverbLoopFrames = 4096, kLongestPreDelay = 4094;
    constexpr int kDiffuserFrames = 2048, kLongestDiffuserDelay = 2046;
    constexpr int kNumDiffusers = 3;
    constexpr float kReverbIdleDecay = 0.99f;   // per 48 kHz frame, for the idle reverb's filter states
    constexpr std::array<float, kNumDiffusers> kDiffuserBaseMs { 11.3f, 23.7f, 41.1f };
    constexpr std::array<float, kNumDiffusers> kDiffuserRightOffsetMs { 1.1f, 0.7f, 1.3f };

    // Pitch-tail speed offsets by amount zone (upper bounds of A), the hold zone excluded.
    struct PitchZone { float below; double step; };
    constexpr std::array<PitchZone, 3> kPitchZonesLow { { { 0.1f, -3.0 }, { 0.25f, -2.5 }, { 0.4f, -2.0 } } };
    constexpr float kPitchHoldBelow = 0.6f;
    constexpr std::array<PitchZone, 2> kPitchZonesHigh { { { 0.75f, 0.5 }, { 0.9f, 1.0 } } };
    constexpr double kPitchTopStep = 1.5;

    //==========================================================================
    // CHOP.
    constexpr int kChopTableSize = kNumChopSteps;
    constexpr std::array<int, 4> kChopGridSteps { 4, 8, 12, 16 };   // "1/4", "1/8", "1/8T", "1/16"
    constexpr int kShortestChopBar = 4096;
    constexpr int kShortestPublishedBar = 1024;

    constexpr double kChopEdgeRamp = 192.0;
    constexpr double kGrainCloudSeconds = 0.07, kGrainCloudHop = 0.55;
    constexpr double kRatchetFadeSeconds = 0.003;
    constexpr double kGhostEchoSeconds = 0.085;
    constexpr int kGhostLineFrames = 32768;
    constexpr float kGhostSendHz = 2600.0f;
    constexpr float kBedGain = 0.5877852f;     // sin 36°
    constexpr float kGrainGain = 0.809017f;    // cos 36°
}
}
