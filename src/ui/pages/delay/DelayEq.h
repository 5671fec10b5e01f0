#pragma once

#include "dsp/common/EngineSizes.h"

#include <juce_core/juce_core.h>

#include <array>

// The DELAY page's feedback EQ as plain maths: the band record, its defaults,
// the response the page draws, the mapping between frequency, gain and the
// graph, the node hit test and the live spectrum's analysis.
namespace lm::delayeq
{
enum BandType : int { bell = 0, lowShelf = 1, highShelf = 2, lowCut = 3, highCut = 4, notch = 5 };
extern const std::array<const char*, 6> kTypeNames;
extern const std::array<juce::uint32, 6> kNodeColours;

struct EqBand
{
    float freqHz = 1000.0f;
    float gainDb = 0.0f;
    float q = 1.0f;
    int type = bell;
    int reserved = 0;
    bool reservedFlag = false;
    bool enabled = true;
};
using Bands = std::array<EqBand, kNumEqBands>;

EqBand defaultBand (int index) noexcept;
Bands defaultBands() noexcept;

// The shared table's seven floats per band to and from the page's records.
Bands fromTable (const EqBandArray& table) noexcept;
EqBandArray toTable (const Bands& bands) noexcept;

inline bool isCut (int type) noexcept { return type == lowCut || type == highCut; }

// The cut types' slope order 1..4 for a Q (the engine's section count).
int cutOrder (float q) noexcept;
// The Q the wheel writes for a slope order.
inline float qForCutOrder (int n) noexcept { return 0.3f + 3.9f * (float) (juce::jlimit (1, 4, n) - 1); }

// The band's response in dB at frequency f with its node at f0.
float eqBandDB (const EqBand& band, float f, float f0) noexcept;
// The sum over the bands, each at its node frequency.
float totalResponse (const Bands& bands, const std::array<float, kNumEqBands>& nodeFreqs, float f) noexcept;

// The graph in pixels of the design frame for page scale s.
struct Graph
{
    float s = 1.0f;
    float x0() const noexcept { return 48.0f * s; }
    float width() const noexcept { return 318.0f * s; }
    float yc() const noexcept { return 519.0f * s; }
    float halfRange() const noexcept { return 75.0f * s - 8.0f; }

    float xOf (float f) const noexcept;
    float freqAt (float x) const noexcept;
    float yOf (float db) const noexcept { return yc() - (db / 18.0f) * halfRange(); }
    float gainAt (float y) const noexcept { return (yc() - y) / halfRange() * 18.0f; }
};

// The gain a node shows (the cuts sit on the 0 dB line).
inline float nodeGain (const EqBand& b) noexcept { return isCut (b.type) ? 0.0f : b.gainDb; }

// The band whose node is under the pixel (x, y) of the design frame, or -1;
// the higher band wins where nodes overlap.
int eqHitNode (const Bands& bands, const std::array<float, kNumEqBands>& nodeFreqs, float x, float y, float s) noexcept;

// --- texts ---------------------------------------------------------------------
juce::String tagText (float freqHz);          // "1.50 kHz", "1000 Hz"
juce::String freqChipText (float freqHz);     // "1.5k", "550"
juce::String gainChipText (const EqBand& b);  // "+0.0", "-3.5", "--" for the cuts
juce::String qChipText (float q);             // "1.0"
juce::String gridFreqLabel (int hz);          // "50", "1k"

// --- spectrum ----------------------------------------------------------------------
constexpr int kRingSize = 1024;
constexpr int kDisplayPoints = 288;

// The level 0..1 of every display point for a ring read oldest first from
// `pos` (Hann window, 1024-point FFT); works in static buffers, allocates nothing.
void spectrumLevels (const float* ring, int pos, double sampleRate, std::array<float, kDisplayPoints>& levels) noexcept;

// One paint's smoothing: rising levels close half the gap, falling ones 15 %;
// the peaks fall by 0.005 a paint and never below the level.
void smoothSpectrum (const std::array<float, kDisplayPoints>& target, std::array<float, kDisplayPoints>& smooth,
                     std::array<float, kDisplayPoints>& peak) noexcept;

// The display point of a frequency's x position: i / 287 across the graph.
inline float displayPointFrequency (int i) noexcept { return 20.0f * std::pow (10.0f, 3.0f * (float) i / 287.0f); }
}
