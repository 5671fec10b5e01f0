#pragma once

#include "dsp/common/EngineSizes.h"
#include "dsp/common/Frame.h"
#include "dsp/harmonic/HarmonicPublished.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <atomic>
#include <cstdint>

namespace lm
{
// The HARMONIC engine's tuned feedback lines (one per note of the scale over
// four octaves, left and right), their GLIDE note hopping, the tilt filter
// after them, the shimmer that feeds pitch-shifted copies back into the
// excitation, and the stereo widening.
class ResonatorBank
{
public:
    static constexpr int kMaxLines = 36;
    static constexpr int kLineSize = 1024;
    static constexpr int kShimmerSize = 8192;
    static constexpr int kNumNoteLevels = kNumHarmNoteLevels;   // MIDI 48 .. 83

    // The longest stretch processRun takes at once.
    static constexpr int kMaxRun = 64;

    ResonatorBank() noexcept;

    // Preparation: every line cleared, no lines in use, hop generator seeded,
    // tilt and shimmer rings cleared.
    void reset() noexcept;

    // Builds the lines for a key, a scale row and a note mask at a sample rate.
    void retune (int key, int scaleRow, const std::array<bool, kNumPitchClasses>& mask, double sampleRate) noexcept;

    // Per-block coefficients for a sample rate.
    void setBlockRate (double sampleRate) noexcept;

    // Per-block line input gain (0.12 + 0.08 × amount).
    void setInputGain (float g) noexcept { inputGain = g; }

    int lineCount() const noexcept { return harmLineCount; }
    int lineLength (int i) const noexcept { return lineLengths[(size_t) i]; }
    int lineNote (int i) const noexcept { return lineNotes[(size_t) i]; }   // MIDI note
    float lineDelay (int i) const noexcept { return lineDelays[(size_t) i]; }

    // What line i wrote into its loop at the last sample (left, right).
    Frame lastWritten (int i) const noexcept
    {
        const float* line = lineData (i);
        const auto at = (size_t) (2 * ((writeIndex - 1) & (kLineSize - 1)));
        return { line[at], line[at + 1] };
    }
    float currentDelay (int i) const noexcept { return glide[(size_t) i].currentDelay; }
    float targetDelay (int i) const noexcept { return glide[(size_t) i].targetDelay; }
    int noteCount() const noexcept { return harmNoteCount; }
    float noteListEntry (int i) const noexcept { return harmNoteList[(size_t) i]; }

    // One sample. `drive` is the excitation without the shimmer feedback, which
    // the bank adds itself; decay, glide and shimmer are the smoothed controls
    // (0..1). Returns the widened bank output.
    Frame process (Frame drive, float decay, float glideAmount, float shimmerAmount) noexcept;

    // The same as process() sample after sample over a stretch of `numSamples`,
    // which must not exceed runLimit(). Per sample: the drive (left, right) and
    // the smoothed decay, glide and shimmer; out receives the widened output.
    void processRun (const float* driveLeft, const float* driveRight, const float* decay, const float* glideAmount,
                     const float* shimmerAmount, float* outLeft, float* outRight, int numSamples) noexcept;

    // How many samples processRun may take from here: no line reads a sample
    // written within the stretch, and the write position does not wrap inside it.
    int runLimit() const noexcept { return std::min (std::min (kMaxRun, shortestWhole), kLineSize - writeIndex); }

    Frame shimmerFeedback() const noexcept { return harmShimmerFeedback; }

    // Raises the published per-note levels by what the lines rang since the last call.
    void flushNoteLevels (std::array<std::atomic<float>, kNumNoteLevels>& levels) noexcept;

private:
    // Line i of the left and of the right bank have the same length. Their
    // samples are stored interleaved (left, right), so one read fetches both
    // taps; every line in use is cleared at the same retune and written once a
    // sample, so all of them share one write index.
    //
    // The lines sit one after another in one buffer, each followed by a cache
    // line of padding: all of them are written at the same index every sample,
    // and with a power-of-two stride those writes would all land in the same
    // cache set and evict each other.
    //
    // The first kMirror frames of each line are written a second time just past
    // its end, so that a stretch of reads starting anywhere in the ring runs
    // through contiguous memory.
    static constexpr int kMirror = kMaxRun + 8;
    static constexpr int kLineStride = 2 * (kLineSize + kMirror) + 16;

    float* lineData (int i) noexcept { return lineStore.data() + (size_t) i * (size_t) kLineStride; }
    const float* lineData (int i) const noexcept { return lineStore.data() + (size_t) i * (size_t) kLineStride; }

    struct LineGlideState
    {
        float currentDelay = 0.0f, targetDelay = 0.0f;
        int holdSamples = 0;
        int listPos = 0;
    };

    uint32_t nextRandom() noexcept;
    void hop (LineGlideState& g, float glideAmount) noexcept;
    void clearLine (int i) noexcept;
    Frame runShimmer (Frame y, float shimmerAmount) noexcept;
    void shimmerVoices (int w) noexcept;   // both heads read at write position w, then the low-pass
    // shimmerVoices() for the write positions w0 .. w0 + m - 1 in turn (the ring
    // already holding them): the low-pass after each sample into lpLeft, lpRight.
    void shimmerVoicesRun (int w0, int m, float* lpLeft, float* lpRight) noexcept;
    void writeShimmer (int w, float left, float right) noexcept;
    // After the bank's sum: normalisation, tilt, shimmer and widening.
    Frame finishSample (float sumL, float sumR, float shimmerAmount) noexcept;
    void writeLine (int i, int w, float left, float right) noexcept;
#if defined(__SSE2__)
    // processRun's damping, saturator and level for lanes 0 .. 8 * units - 1,
    // eight lines a register (for processors with AVX2).
    void dampAndSaturateWide (int units, int numSamples) noexcept;
    bool wide = __builtin_cpu_supports ("avx2") != 0;
#endif

    std::array<float, (size_t) kMaxLines * (size_t) kLineStride> lineStore {};
    std::array<int, kMaxLines> lineLengths {};
    std::array<int, kMaxLines> lineNotes {};

    // A line's length is its note's period rounded to whole samples (it decides
    // which notes fit the line); the loop itself runs a fractional delay, shorter
    // by the lag of the damping low-pass, so the whole loop turns exactly once per
    // period of the note. The delay is kept split into whole samples and the
    // fraction that is read by linear interpolation from one sample further back.
    std::array<float, kMaxLines> lineDelays {};
    std::array<int, kMaxLines> tapWhole {};
    std::array<float, kMaxLines> tapFrac {};
    std::array<int, kMaxLines> noteIndex {};   // into the note levels, -1 outside MIDI 48..83
    alignas (16) std::array<float, kMaxLines> dampLeft {}, dampRight {};
    std::array<LineGlideState, kMaxLines> glide {};
    bool glideParked = false;   // every currentDelay is its line's tuned delay
    alignas (16) std::array<float, kMaxLines> pendingLevel {};
    int shortestWhole = 2;   // the smallest tapWhole of the lines in use
    int harmLineCount = 0;
    int writeIndex = 0;

    // One sample's work, one array per quantity with a lane per line, so that
    // everything after fetching the two neighbouring samples of each tap runs
    // as loops the compiler turns into vector code: the samples at the read
    // position and one further (left and right), the fraction between them,
    // and the saturator arguments and results (all left lines, then all right).
    alignas (16) std::array<float, kMaxLines> nearLeft {}, nearRight {}, farLeft {}, farRight {}, readFrac {};
    alignas (16) std::array<float, kMaxLines> tapLeft {}, tapRight {};
    alignas (16) std::array<float, 2 * kMaxLines> saturatorIn {}, saturatorOut {};

    // processRun's stretch, stage by stage: each line's taps along the stretch
    // (left, right interleaved), the bank's sums, the excitation and feedback per
    // sample, and the taps and line inputs turned to one row of lines per sample.
    static constexpr int kRunRow = 2 * (kMaxRun + 4);
    static constexpr int kRunRows = kMaxRun + 2;
    alignas (16) std::array<float, (size_t) kMaxLines * (size_t) kRunRow> runTaps {};
    alignas (16) std::array<float, (size_t) kRunRow> runSums {};
    static_assert (2 * kMaxRun % 16 == 0 && kRunRow >= 2 * kMaxRun && kRunRow % 4 == 0, "rows hold whole groups of eight samples");
    alignas (16) std::array<float, (size_t) kRunRows> runExcLeft {}, runExcRight {}, runFeedback {};
    alignas (16) std::array<float, (size_t) kRunRows * (size_t) kMaxLines> rowTapLeft {}, rowTapRight {}, rowOutLeft {}, rowOutRight {};

    std::array<float, kMaxLines> harmNoteList {};
    int harmNoteCount = 0;
    uint32_t harmHopState = 98765u;

    double sampleRate = 44100.0;
    float bankNorm = 1.0f;
    float inputGain = 0.2f;

    // Feedback cache: the exponential runs only when the decay moves.
    float lastDecay = -1.0f, feedback = 0.0f;

    // Tilt
    float tiltC = 0.0f, tiltA = 0.0f;
    std::array<float, 2> tiltHp {}, tiltPrev {}, tiltLp {};

    // Shimmer
    // Left and right interleaved: each read head fetches both from the same place.
    // The first frame is kept a second time past the end, so that a head reads
    // its two neighbouring frames as four floats in a row wherever it is.
    std::array<float, 2 * kShimmerSize + 2> shimmerRing {};
    int shimmerWrite = 0;
    float octavePhase = 0.0f, fifthPhase = 0.0f;   // samples, 0..4096
    std::array<float, 2> shimmerLp {};
    float shimmerLpCoeff = 0.0f;
    Frame harmShimmerFeedback {};

    // Crossfade window 0.5 - 0.5 cos(2π p) on the grid of half samples the
    // voice phases move on (both step by 1 or 0.5 from 0).
    std::array<float, kShimmerSize> shimmerWindow {};
};
}
