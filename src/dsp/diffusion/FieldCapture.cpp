/*
 * Records incoming audio into a stereo buffer once it is loud enough, then plays it back as a loop
 * and summarises it as peaks for display. The block values set the loop length first, each sample
 * then steps the state from idle through armed and recording to looping, and a publish after the
 * block brings the peaks up to date. Sample code and publish share the write position, the written
 * mark, the last fade and a restart flag, which tell publish how much of its earlier scan still
 * holds.
 */
#include "dsp/diffusion/FieldCapture.h"
#include "dsp/diffusion/DiffusionMath.h"

#include <algorithm>
#include <cmath>

namespace lm::diffusion
{
// Reallocates the vectors that views point into, so it must not overlap with processing. At 48 kHz
// the 30 s buffer holds 1,440,000 samples.
void FieldCapture::prepare (double sr)
{
    sampleRate = sr;
    const double rate = std::min (std::max (sr, 0.0), kMaxBufferRate);
    const int b = std::max (kMinFieldLength, (int) (kCaptureBufferSeconds * rate));
    fieldLeft.assign ((size_t) b, 0.0f);
    fieldRight.assign ((size_t) b, 0.0f);
    written = 0;

    captureState = captureIdle;
    fieldWritePos = 0;
    fieldPlayPos = 0.0f;
    fieldLength = std::min (b, std::max (kMinFieldLength, (int) (kDefaultFieldSeconds * rate)));
    blockLength = fieldLength;
    samplesPerBar = kMinFieldLength;
    lastFade = lastFadeLength = 0;
    captureRestarted = false;

    overviewRaw.fill (0.0f);
    overviewBins.fill (0.0f);
    overviewCount = 0;
    overviewLength = 0;
    overviewLastState = -1;
}

// A bar is four beats, so 240 / bpm seconds: 120 bpm at 48 kHz gives 96000 samples, and index 2
// gives 384000. A tempo that is not finite or not above 1 counts as 120. The shift is done in 64
// bits, and the result is capped at the buffer, so long loops at slow tempos come out shorter than
// the bars asked for.
void FieldCapture::setBlockValues (double sr, double tempo, int lengthIndex) noexcept
{
    sampleRate = sr;
    const double bpm = (tempo > 1.0 && std::isfinite (tempo)) ? tempo : 120.0;
    const double bar = std::floor (std::max (sr, 1.0) * 240.0 / bpm);
    samplesPerBar = std::max (kMinFieldLength, (int) std::min (bar, 1.0e9));

    const int index = std::clamp (lengthIndex, 0, kMaxFieldLengthShift);
    const std::int64_t n = (std::int64_t) samplesPerBar << index;
    blockLength = (int) std::min<std::int64_t> (n, (std::int64_t) bufferLength());
}

void FieldCapture::completeCapture (int n, FieldColour& colour) noexcept
{
    // The n / 8 limit keeps the two fades from overlapping in a short loop. At 48 kHz the fade is
    // normally 192 samples.
    const int fourMs = (int) std::min (kLoopFadeSeconds * sampleRate, 1.0e9);
    const int fade = fourMs > 0 ? std::min (n / 8, fourMs) : 1;
    for (int i = 0; i < fade; ++i)
    {
        // The weight is 0 at i = 0, so the first and last samples both become zero and the loop's
        // seam passes through silence.
        const float w = (float) (0.5 - 0.5 * std::cos (kPi * (double) i / (double) fade));
        fieldLeft[(size_t) i] *= w;
        fieldRight[(size_t) i] *= w;
        fieldLeft[(size_t) (n - 1 - i)] *= w;
        fieldRight[(size_t) (n - 1 - i)] *= w;
    }
    // The fade lowers samples already scanned, so publish needs its extent to know which peaks are
    // out of date.
    lastFade = fade;
    lastFadeLength = n;

    captureState = captureLooping;
    fieldPlayPos = 0.0f;
    colour.stopDrops();
}

Frame FieldCapture::process (Frame source, bool freezeOn, std::atomic<bool>& abortRequest, float fieldLevel,
                             FieldColour& colour, std::atomic<int>& dropCounter) noexcept
{
    const int n = blockLength;
    fieldLength = n;

    if (! freezeOn)
    {
        // Only the state is reset: the samples and play position stay, so the field goes on
        // sounding below until its level has dropped.
        captureState = captureIdle;
    }
    else
    {
        if (captureState == captureIdle)
        {
            captureState = captureArmed;
            fieldWritePos = 0;
            captureRestarted = true;
        }
        // These tests run in sequence rather than as alternatives, so the sample that crosses the
        // threshold is itself recorded.
        if (captureState == captureArmed && std::abs (source.l) + std::abs (source.r) > kCaptureThreshold)
        {
            captureState = captureRecording;
            fieldWritePos = 0;
            captureRestarted = true;
        }
        if (captureState == captureRecording)
        {
            // The loop length may have shrunk below the write position since
            // the last sample (tempo or length change): never write past it.
            if (fieldWritePos >= 0 && fieldWritePos < n)
            {
                fieldLeft[(size_t) fieldWritePos] = source.l;
                fieldRight[(size_t) fieldWritePos] = source.r;
                ++fieldWritePos;
                // The mark never falls during a new capture, so older samples beyond the write
                // position stay readable until they are overwritten.
                written = std::max (written, fieldWritePos);
            }
            // Also true when the loop has just shrunk: with 100000 samples taken and n now 96000,
            // nothing is written and the capture completes at 96000.
            if (fieldWritePos >= n)
                completeCapture (n, colour);
        }
    }

    // The plain load spares the costlier exchange on samples without a request; the exchange
    // clears the request so it acts once. With freeze still on, the next sample arms a new
    // capture.
    if (abortRequest.load (std::memory_order_relaxed) && abortRequest.exchange (false))
    {
        captureState = captureIdle;
        fieldWritePos = 0;
        fieldPlayPos = 0.0f;
        written = 0;   // the whole field now reads as silence
        colour.stopDrops();
        captureRestarted = true;
    }

    if (captureState != captureLooping && ! (fieldLevel > kFieldAudible))
        return {};

    const FieldView loop = view (n);
    const Frame field = loop.read (fieldPlayPos);
    fieldPlayPos += 1.0f;
    if (fieldPlayPos >= (float) n)
        fieldPlayPos -= (float) n;

    return colour.process (field, loop, dropCounter);
}

int FieldCapture::capturedSamples (int length) const noexcept
{
    if (captureState == captureRecording)
        return std::min (std::max (fieldWritePos, 0), length);
    if (captureState == captureLooping)
        return length;
    return 0;
}

// Scans only from `from` up to what is both captured and written; an empty range gives 0. For a
// loop of 96000, bin 1 covers samples 436 to 871.
float FieldCapture::binPeak (int bin, int length, int captured, int from) const noexcept
{
    const int s = std::max (binStart (bin, length), from);
    const int e = std::min ({ binStart (bin + 1, length), captured, written });
    float peak = 0.0f;
    for (int i = s; i < e; ++i)
        peak = std::max (peak, std::abs (fieldLeft[(size_t) i]) + std::abs (fieldRight[(size_t) i]));
    return peak;
}

std::array<float, kOverviewBins> FieldCapture::recomputeOverview() const noexcept
{
    std::array<float, kOverviewBins> bins {};
    if (bufferLength() == 0 || (captureState != captureRecording && captureState != captureLooping))
        return bins;
    const int length = fieldLength > 0 ? fieldLength : bufferLength();
    const int captured = capturedSamples (length);
    for (int b = 0; b < kOverviewBins; ++b)
        bins[(size_t) b] = std::min (1.0f, 0.5f * binPeak (b, length, captured, 0));
    return bins;
}

FieldCapture::Publication FieldCapture::publish() noexcept
{
    Publication pub;
    pub.state = captureState;
    if (bufferLength() == 0)
        return pub;

    const int length = fieldLength > 0 ? fieldLength : bufferLength();
    const int captured = capturedSamples (length);
    pub.seconds = (float) ((double) length / std::max (sampleRate, 1.0));
    pub.progress = (float) captured / (float) length;
    pub.playPosition = clamp01 (fieldPlayPos / (float) length);

    if (captureState == captureIdle || captureState == captureArmed)
    {
        // Reports a change only when there is something to clear or the state is new, so an idle
        // field does not trigger redraws.
        if (overviewCount != 0 || overviewLength != 0 || overviewLastState != captureState)
        {
            overviewRaw.fill (0.0f);
            overviewBins.fill (0.0f);
            pub.overviewChanged = true;
        }
        overviewCount = 0;
        overviewLength = 0;
    }
    else if (! (captureState == captureLooping && overviewLastState == captureLooping))
    {
        // A restart between two blocks can leave the same length and a plausible count, so the
        // flag is needed to reject peaks from the earlier take.
        const bool incremental = ! captureRestarted && length == overviewLength && overviewCount > 0
                                 && overviewCount <= captured;
        if (incremental)
        {
            // Each bin from the one holding the last count on already holds the
            // peak of its samples before that count: only new samples are scanned.
            const int first = (int) ((std::int64_t) overviewCount * kOverviewBins / length);
            // With 10000 of 96000 samples counted, first is 22, the bin that spans 9600 to 10035;
            // earlier bins are already full.
            for (int b = first; b < kOverviewBins; ++b)
                overviewRaw[(size_t) b] = std::max (overviewRaw[(size_t) b], binPeak (b, length, captured, overviewCount));

            // A completed loop had its ends faded: rescan every bin the fades touched.
            if (captureState == captureLooping)
            {
                // Taking a maximum cannot lower a peak, hence the scan from 0. For 96000 samples
                // and a fade of 192, only bins 0 and 219 are touched.
                const bool fadeKnown = lastFadeLength == length;
                for (int b = 0; b < kOverviewBins; ++b)
                {
                    const bool touched = ! fadeKnown || binStart (b, length) < lastFade
                                         || binStart (b + 1, length) > length - lastFade;
                    if (touched)
                        overviewRaw[(size_t) b] = binPeak (b, length, captured, 0);
                }
            }
        }
        else
        {
            for (int b = 0; b < kOverviewBins; ++b)
                overviewRaw[(size_t) b] = binPeak (b, length, captured, 0);
        }

        // The raw peaks stay unscaled and unclamped for later merging; halving makes full scale on
        // both channels read as 1.
        for (int b = 0; b < kOverviewBins; ++b)
            overviewBins[(size_t) b] = std::min (1.0f, 0.5f * overviewRaw[(size_t) b]);
        pub.overviewChanged = true;
        overviewLength = length;
        overviewCount = captured;
    }

    captureRestarted = false;
    overviewLastState = captureState;
    return pub;
}
}
