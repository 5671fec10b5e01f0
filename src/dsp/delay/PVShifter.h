#pragma once

namespace lm
{
// Phase-vocoder pitch shifter for one channel: 1024-point frames under a Hann
// window, a hop of 256 (four-fold overlap), per-bin true-frequency estimation,
// bin remapping by the ratio, phase accumulation and overlap-add into an output
// queue. All memory lives in the object; nothing allocates.
//
// The caller feeds it one sample at a time (pushSample) and it runs a frame
// every 256 samples; its output lags its input by exactly 1024 samples.
//
// At a ratio of exactly 1 a shifter started from a fresh state hands back its
// input 1024 samples later, so a caller may stop running frames while the
// ratio rests at 1 (pushResting keeps the input history and the hop count)
// and start again with restart(), which builds at once the state that
// shifter would have reached.
class PVShifter
{
public:
    static constexpr int frameSize = 1024;
    static constexpr int hopSize = 256;
    static constexpr int numBins = frameSize / 2 + 1;
    static constexpr int paddedBins = (numBins + 7) & ~7;   // the per-bin arrays, to a multiple of eight
    // Inputs kept: a frame, plus the frames still overlapping the output when
    // a stopped shifter starts again.
    static constexpr int historySize = 2 * frameSize;

    // Empties the rings, queue and phases.
    void prepare() noexcept;

    // One frame over the last 1024 inputs; appends exactly 256 samples to the
    // output queue. `ratio` is the frequency ratio and must be positive.
    void processFrame (float ratio) noexcept;

    // processFrame on two shifters in step (the left and right channels of
    // one signal, at the same hop), resynthesising both frames with one
    // inverse transform of left + i × right: the same maths, differing from
    // two processFrame calls only by rounding. (The forward transforms stay
    // one a channel: the phases of near-silent bins hang on their rounding,
    // and a bin's frequency may come from such a bin.)
    static void processFramePair (PVShifter& left, PVShifter& right, float ratio) noexcept;

    // The per-sample protocol without the frame, for a caller that runs the
    // frames of two shifters together: stores `input` into the history and
    // `old` takes the input of 1024 samples ago, `shifted` the next queued
    // output (0 when the queue is empty). Returns true where a hop
    // completes, that is where pushSample would run a frame.
    bool pushQueued (float input, float& old, float& shifted) noexcept
    {
        old = store (input);
        if (fifoCount > 0)
        {
            shifted = outputFifo[fifoRead];
            fifoRead = (fifoRead + 1) & (frameSize - 1);
            --fifoCount;
        }
        else
        {
            shifted = 0.0f;
        }
        if (hopCounter++ >= hopSize - 1)
        {
            hopCounter = 0;
            return true;
        }
        return false;
    }

    // The caller's per-sample protocol. Stores `input` in the input ring and
    // returns the sample it replaces (the input of 1024 samples ago); takes the
    // next queued output into `shifted` (0 when the queue is empty); runs a
    // frame with `ratio` when a hop completes. `ratio` is only evaluated then.
    template <typename RatioFn>
    float pushSample (float input, float& shifted, RatioFn&& ratio) noexcept
    {
        float old = 0.0f;
        if (pushQueued (input, old, shifted))
            processFrame (ratio());
        return old;
    }

    // The resting protocol: stores `input` and returns the input of 1024
    // samples ago like pushSample, keeps counting hops, but reads no output and
    // runs no frame. Returns true where pushSample would have run a frame.
    bool pushResting (float input, float& old) noexcept
    {
        old = store (input);
        if (hopCounter++ >= hopSize - 1)
        {
            hopCounter = 0;
            return true;
        }
        return false;
    }

    // Called where pushResting returned true, before processFrame: empties the
    // output queue and sets the overlap-add sums and the phases to what a
    // shifter running at ratio 1 from a fresh state would hold now. At ratio 1
    // such a shifter resynthesises each windowed frame as it came in, and its
    // running phases are the analysed ones.
    void restart() noexcept;

    int queuedSamples() const noexcept { return fifoCount; }

    // Whether the transforms take eight values to a register (set by
    // prepare() where the processor has AVX2; the same bits either way).
    bool wide = false;

    // While above 0, each frame pulls the running phases this fraction of
    // the way toward the analysed ones (meant for a ratio of exactly 1 only):
    // a shifter leaving a bend comes back in phase with its input.
    float phasePull = 0.0f;

    // The constant tables (window, twiddles, bit-reversed places, per-bin
    // turns), built once on first use and only read afterwards: every shifter
    // shares them, so a stopped pair that starts again touches one copy.
    struct Tables
    {
        // The twiddles laid out per butterfly span: entry half + i is the
        // twiddle of butterfly i in the spans of 2 × half.
        alignas (32) float spanCos[frameSize];
        alignas (32) float spanSin[frameSize];
        alignas (32) float window[frameSize];
        alignas (32) float binTurns[paddedBins];   // k × pi/2 modulo 2 pi, per bin
        int bitReverse[frameSize];
    };
    // Thread-safe; the first call (from a shifter's construction) builds them.
    static const Tables& sharedTables() noexcept;
    const Tables* tables = &sharedTables();

    alignas (16) float inputRing[historySize] {};
    int inputPos = 0;
    int hopCounter = 0;

    alignas (32) float fftRe[frameSize] {};
    alignas (32) float fftIm[frameSize] {};

    alignas (32) float lastPhase[paddedBins] {};
    alignas (32) float sumPhase[paddedBins] {};
    alignas (32) float anaMagnitude[paddedBins] {};
    alignas (32) float anaFrequency[paddedBins] {};
    alignas (32) float synMagnitude[paddedBins] {};
    alignas (32) float synFrequency[paddedBins] {};

    // The bins from here up hold no magnitude after the last remap (a ratio
    // below 1 leaves the top of the spectrum empty).
    int emptyFrom = numBins;

    alignas (16) float outputAccum[frameSize] {};
    float outputFifo[frameSize] {};
    int fifoRead = 0, fifoWrite = 0, fifoCount = 0;

private:
    float store (float input) noexcept
    {
        const float old = inputRing[(inputPos + frameSize) & (historySize - 1)];
        inputRing[inputPos] = input;
        inputPos = (inputPos + 1) & (historySize - 1);
        return old;
    }

    // Windows the 1024 inputs ending `hopsBack` hops ago into the transform
    // buffers, in bit-reversed order.
    void loadFrame (int hopsBack) noexcept;
    // `keepImaginary`: the inverse works out the imaginary outputs as well
    // (left out otherwise: a single shifter's resynthesised frame is real).
    void transform (bool inverse, bool keepImaginary = false) noexcept;
    void transformFirstSpans (bool inverse) noexcept;   // spans 2 and 4, four lanes
    // The eight-lane paths (PVShifterWide.cpp).
    void transformWide (bool inverse, bool keepImaginary) noexcept;
    void analyseWide() noexcept;
    void analysePhasesWide() noexcept;
    void advancePhasesWide() noexcept;
    void sinCosWide (float* sine, float* cosine, int count) const noexcept;
    void analyse() noexcept;
    void analysePhases() noexcept;
    // The analysed bins moved to their targets by `ratio`.
    void remap (float ratio) noexcept;
    void synthesise() noexcept;
    // synthesise() up to the bins 0 to 512 in natural order (the phases
    // moved on), into `re` and `im` (room for paddedBins each).
    void synthesiseBins (float* re, float* im) noexcept;
    // A resynthesised frame (1024 values, natural order) overlap-added, and
    // the hop's samples onto the output queue.
    void overlapAdd (const float* frame) noexcept;
};
}
