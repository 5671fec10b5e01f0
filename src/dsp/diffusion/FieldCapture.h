#pragma once

#include "dsp/common/Frame.h"
#include "dsp/diffusion/DiffusionTables.h"
#include "dsp/diffusion/FieldColour.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace lm::diffusion
{
// `DiffCaptureState`.
enum DiffCaptureState : int
{
    captureIdle = 0,
    captureArmed = 1,
    captureRecording = 2,
    captureLooping = 3
};

// The INFINITE FIELD: waits for sound, records one to eight bars into a
// stereo buffer, fades the loop's ends and plays it back in a loop through
// the rain and lo-fi colourings. Also keeps the 220-bin overview of the
// captured audio.
class FieldCapture
{
public:
    // What one block publishes for the page.
    struct Publication
    {
        int state = 0;
        float progress = 0.0f, playPosition = 0.0f, seconds = 0.0f;
        bool overviewChanged = false;
    };

    // Sizes and zeroes the buffers for the rate and resets the capture.
    void prepare (double sampleRate);

    // Per block: bar length from the tempo and the loop length N from the bar count index.
    void setBlockValues (double sampleRate, double tempo, int lengthIndex) noexcept;

    // One running sample: capture from `source`, take an abort request, and
    // return the field signal (zero when the field does not play).
    Frame process (Frame source, bool freezeOn, std::atomic<bool>& abortRequest, float fieldLevel,
                   FieldColour& colour, std::atomic<int>& dropCounter) noexcept;

    // `process` where it can be seen at once to give silence and change
    // nothing but the loop length in force: no capture running or asked for,
    // no abort pending and the field not heard.
    Frame processOrSilence (Frame source, bool freezeOn, std::atomic<bool>& abortRequest, float fieldLevel,
                            FieldColour& colour, std::atomic<int>& dropCounter) noexcept
    {
        if (! freezeOn && captureState == captureIdle && ! (fieldLevel > kFieldAudible)
            && ! abortRequest.load (std::memory_order_relaxed))
        {
            fieldLength = blockLength;
            return {};
        }
        return process (source, freezeOn, abortRequest, fieldLevel, colour, dropCounter);
    }

    // After the block: the published values and an updated overview.
    Publication publish() noexcept;

    const std::array<float, kOverviewBins>& overview() const noexcept { return overviewBins; }

    // The overview as a full recompute from the buffer would give it.
    std::array<float, kOverviewBins> recomputeOverview() const noexcept;

    int captureState = captureIdle;
    int fieldLength = 0;       // N in force
    int fieldWritePos = 0;
    float fieldPlayPos = 0.0f;
    int samplesPerBar = kMinFieldLength;

    // The buffers; only the first writtenLength() samples hold the field,
    // everything beyond reads as silence (see `view`).
    std::vector<float> fieldLeft, fieldRight;

    int bufferLength() const noexcept { return (int) fieldLeft.size(); }
    int writtenLength() const noexcept { return written; }

    // The field as playback reads it, for loop length `length`.
    FieldView view (int length) const noexcept { return { fieldLeft.data(), fieldRight.data(), length, written }; }
    int blockFieldLength() const noexcept { return blockLength; }

private:
    void completeCapture (int n, FieldColour& colour) noexcept;
    float binPeak (int bin, int length, int captured, int from) const noexcept;
    int binStart (int bin, int length) const noexcept { return (int) ((std::int64_t) bin * length / kOverviewBins); }
    int capturedSamples (int length) const noexcept;

    double sampleRate = 44100.0;
    int blockLength = kMinFieldLength;
    // Samples captured since preparation or the last abort: [0, written).
    // Captures always write from 0 onward, so this mark is all an abort needs
    // to move to clear the field; the stale samples beyond it are never read.
    int written = 0;
    int lastFade = 0, lastFadeLength = 0;
    bool captureRestarted = false;

    // Overview bookkeeping: raw peaks (max |L| + |R|) and the published bins.
    std::array<float, kOverviewBins> overviewRaw {}, overviewBins {};
    int overviewCount = 0, overviewLength = 0, overviewLastState = -1;
};
}
