#pragma once

#include <array>
#include <cstdint>

// Constants of the DIFFUSION engine: line lengths, modulation rates, seeds
// and sizes. The reverb's lengths are in samples at the reference rate of
// 48 kHz; the reverb scales them with the rate so its times stay the same.
namespace lm::diffusion
{
// The rate the reverb's lengths are given at, and the highest rate its
// buffers are always sized for (a higher rate sizes them larger).
constexpr double kReferenceRate = 48000.0;
constexpr double kBufferSizingRate = 192000.0;

// Diffuser: four allpass stages per channel.
constexpr int kDiffuserStages = 4;
constexpr int kDiffuserSize = 2048;                       // ring length per channel and stage at 48 kHz
constexpr std::array<int, kDiffuserStages> kDiffuserLengthsLeft { 191, 419, 743, 1217 };
constexpr std::array<int, kDiffuserStages> kDiffuserLengthsRight { 211, 443, 769, 1259 };
constexpr std::array<double, kDiffuserStages> kDiffuserLfoRates { 0.13, 0.19, 0.31, 0.43 };   // Hz
constexpr std::array<double, kDiffuserStages> kDiffuserStartPhases { 0.0, 0.31, 0.62, 0.93 };
constexpr float kDiffuserModulation = 2.5f;               // samples of delay swing
constexpr float kDiffuserMinDelay = 2.0f, kDiffuserMaxDelay = 2044.0f;

// Tank: eight line pairs (left line k, right line 8 + k).
constexpr int kTankPairs = 8;
constexpr int kTankLines = 2 * kTankPairs;
constexpr int kTankSize = 16384;                          // per line at 48 kHz
constexpr int kTankAllpassSize = 1024;
constexpr std::array<int, kTankPairs> kTankLengths { 1409, 1867, 2393, 3011, 3779, 4547, 5417, 6421 };
constexpr std::array<int, kTankPairs> kTankOffsets { 53, 71, 89, 107, 127, 149, 173, 191 };
constexpr std::array<int, kTankPairs> kTankAllpassLengths { 167, 193, 281, 337, 463, 587, 977, 1123 };
constexpr int kTankAllpassMin = 8, kTankAllpassMax = 1020;
constexpr std::array<double, kTankPairs> kTankLfoRates { 0.27, 0.34, 0.41, 0.49, 0.59, 0.71, 0.83, 0.97 };   // Hz
constexpr double kTankPhaseStep = 0.27;                   // start phase of pair k is 0.27 × k
constexpr float kTankStartScale = 1.25f;                  // glided delays start at 1.25 × the line length
constexpr float kTankMinDelay = 1.0f, kTankMaxDelay = 16380.0f;
constexpr float kTankGlide = 0.0008f;                     // per sample at 48 kHz
constexpr float kTankCrossfadeSpan = 200.0f;
constexpr double kTankJumpFadeSeconds = 0.02;             // a target far from its glided delay fades in over this
constexpr float kTankReadSlew = 0.25f;                    // samples per sample the heard glided read may move

// Pre-delay: room for the longest the knob sets, 200 ms.
constexpr double kPreDelayMaxSeconds = 0.2;
constexpr int kPreDelayGuard = 4;                         // samples the ring keeps beyond the longest delay

// Character changes (AMBIENT, STORM, SHATTER) cross-fade over this.
constexpr double kModeFadeSeconds = 0.02;

// Control smoothing.
constexpr float kControlCoefficient = 0.02f;
constexpr float kConstantDiffusion = 0.72f;
constexpr float kConstantModDepth = 0.18f;
constexpr double kMixRampSeconds = 0.05;
constexpr double kFieldLevelSeconds = 0.05;

// Meters.
constexpr int kNumMeters = 4;
constexpr float kMeterDecay = 0.999f;
constexpr float kGritMeterDecay = 0.9986f;

// Field capture.
constexpr int kOverviewBins = 220;
constexpr int kMinFieldLength = 1024;
constexpr double kCaptureBufferSeconds = 30.0;
constexpr double kDefaultFieldSeconds = 2.0;
constexpr double kMaxBufferRate = 768000.0;               // buffers are never sized beyond this rate
constexpr float kCaptureThreshold = 0.004f;
constexpr double kLoopFadeSeconds = 0.004;
constexpr float kFieldAudible = 0.0015f;
constexpr int kMaxFieldLengthShift = 16;                  // bars = 2^index (0..3 in use); bounds the shift

// SHATTER.
constexpr int kShatterHistory = 480000;
constexpr int kShatterGrains = 8;
constexpr int kShatterSpanLimit = 475904;
constexpr std::uint32_t kShatterSeed = 38177486u;

// STORM.
constexpr std::uint32_t kStormSeed = 19088743u;
constexpr std::uint32_t kStormNoiseSeed = 144358622u;

// Rain and lo-fi.
constexpr int kRainDrops = 16;
constexpr std::array<float, 3> kRainRatios { 2.0f, 3.0f, 1.5f };
constexpr float kRainThreshold = 0.0009f;
constexpr std::array<float, 4> kLofiLfoRates { 0.033f, 0.057f, 0.041f, 0.071f };   // Hz
constexpr std::array<float, 4> kLofiLfoStartPhases { 0.0f, 0.25f, 0.5f, 0.75f };
}
