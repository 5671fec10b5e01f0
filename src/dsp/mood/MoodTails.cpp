/*
 * Runs one stereo wet effect at a time (echo, chunk-based pitch shift or diffused reverb) and
 * derives its per-sample numbers from time T, amount A and the sample rate. The same length
 * calculation serves both sides: prepare() sizes the lines with it and updateMoodTailControls()
 * clamps the read offsets with it, so both need the same rate. Processing then reads each line
 * behind its write index, filters, limits and stores, carrying indexes and filter states from call
 * to call. A change of rate needs prepare(), then invalidated controls and an update, before more
 * audio runs.
 */
#include "dsp/mood/MoodTails.h"
#include "dsp/common/DspMath.h"

#include "dsp/delay/NoteDivisions.h"
#include "dsp/mood/MoodMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

namespace lm
{
namespace
{

    // The rate relative to 48 kHz; a rate that is no rate counts as 48 kHz,
    // and the lengths stop growing above the highest scale.
    double rateScale (double sampleRate) noexcept
    {
        // Writing the test as "not greater than zero" also catches NaN, for which every ordered
        // comparison is false; isfinite() then catches infinity.
        if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
            return 1.0;
        // Only the top is limited. A 24 kHz rate gives 0.5, which shortens what scaled() returns
        // but leaves what grown() returns at its 48 kHz figure.
        return std::min (sampleRate / mood::kTailReferenceRate, mood::kTailHighestScale);
    }

    // A 48 kHz length at this scale (at least one frame).
    int scaled (int frames, double scale) noexcept { return std::max (1, toInt ((double) frames * scale)); }

    // A 48 kHz floor at this scale: it grows with the rate but never shrinks.
    int grown (int frames, double scale) noexcept { return std::max (frames, toInt ((double) frames * scale)); }

    // Doubles from 1, so 1000 gives 1024, 1024 stays 1024, and zero or less gives 1. The stop at
    // 2^30 keeps the shift from overflowing an int. The reverb wraps its indexes with size - 1 as
    // a mask, which works only for powers of two.
    int powerOfTwoAtLeast (int frames) noexcept
    {
        int size = 1;
        while (size < frames && size < (1 << 30))
            size <<= 1;
        return size;
    }

    // Scales the difference between the channels around their mean: 0 gives mono and 1 gives the
    // input back. For l = 1, r = 0 and width 0.5 the mean is 0.5 and the side 0.25, so the result
    // is 0.75 and 0.25.
    Frame widen (float l, float r, float width) noexcept
    {
        const float m = (l + r) * 0.5f;
        const float s = (l - r) * 0.5f * width;
        return { m + s, m - s };
    }

    // Floats between two diffuser lines: five cache lines, so the lines do
    // not start at the same place within a page.
    constexpr int kDiffuserPadding = 80;

    template <typename Array>
    void zero (Array& channels) noexcept
    {
        for (auto& c : channels)
            std::fill (c.begin(), c.end(), 0.0f);
    }
}

// The shortest chunk is settled before the longest, which is raised to it if needed. At low rates
// the scaled maximum could otherwise drop below the fixed minimum, and std::clamp() needs its
// bounds in order.
MoodTailLengths moodTailLengths (double sampleRate) noexcept
{
    const double k = rateScale (sampleRate);
    MoodTailLengths t;
    t.longestDelay = scaled (mood::kLongestTailDelay, k);
    t.shortestChunk = grown (mood::kShortestPitchChunk, k);
    t.longestChunk = std::max (t.shortestChunk, scaled (mood::kLongestPitchChunk, k));
    t.edgeFade = grown (mood::kPitchEdgeFade, k);
    t.longestPreDelay = scaled (mood::kLongestPreDelay, k);
    t.longestDiffuserDelay = scaled (mood::kLongestDiffuserDelay, k);

    // Each line keeps the 48 kHz room it always had, and more where the rate needs it.
    t.delayFrames = std::max (mood::kTailDelayFrames, t.longestDelay + 2);
    t.pitchFrames = std::max (mood::kPitchWindowFrames, 2 * t.longestChunk);
    // The two spare frames keep the longest pre-delay shorter than the loop, so the masked read
    // index cannot wrap round onto the slot about to be written.
    t.loopFrames = powerOfTwoAtLeast (std::max (mood::kReverbLoopFrames, t.longestPreDelay + 2));
    t.diffuserFrames = powerOfTwoAtLeast (std::max (mood::kDiffuserFrames, t.longestDiffuserDelay + 2));
    return t;
}

MoodWetMode moodWetModeFor (int value) noexcept
{
    if (value == 1)
        return MoodWetMode::delay;
    if (value == 2)
        return MoodWetMode::pitch;
    return MoodWetMode::reverb;
}

float moodTailDampCoefficient (float damp, double sampleRate) noexcept
{
    // The cutoff falls with the square of damp: 20 kHz at 0, 15150 Hz at 0.5 and 600 Hz at 1. At
    // 48 kHz that makes the coefficient about 0.93 at damp 0 and about 0.08 at damp 1, where
    // smaller means darker.
    const double hz = 20000.0 - 19400.0 * (double) damp * (double) damp;
    return (float) (1.0 - std::exp (-kTwoPi * hz / std::max (sampleRate, 8000.0)));
}

// Fills only the fields of the current mode; those of the other modes keep their last values. The
// reverb branch compares T and A but not the rate, so after a rate change invalidate() has to come
// first, or the old delays and filter coefficients stay.
void updateMoodTailControls (MoodTailControls& c, float T, float A, double sr, bool delaySync, double msPerBeat) noexcept
{
    c.time = T;
    c.amount = A;
    const MoodTailLengths lengths = moodTailLengths (sr);

    switch (c.mode)
    {
        case MoodWetMode::delay:
        {
            double delayMs;
            if (delaySync)
            {
                // T runs backwards through the divisions: 0 picks index 13, 1 picks index 0, and
                // 0.5 gives 6.5, which rounds to 7. The clamp keeps the index inside the table.
                const int index = std::clamp ((int) std::round (13.0f * (1.0f - T)), 0, kNumNoteDivisions - 1);
                // Slow tempos meet the ceiling: a division of 4 beats at 1000 ms per beat asks for
                // 4000 ms and gets 2000.
                delayMs = std::clamp ((double) noteDivisionBeats (index) * msPerBeat, 1.0, 2000.0);
            }
            else
            {
                // Squaring T gives the short times more of the travel: 10 ms at 0, 507.5 ms at 0.5
                // and 2000 ms at 1.
                delayMs = (double) (10.0f + 1990.0f * T * T);
            }
            // At least one sample, because processDelay() reads before it writes: an offset of 0
            // would return the oldest frame in the line rather than the present one.
            c.delaySamples = std::clamp (toInt (delayMs * 0.001 * sr), 1, lengths.longestDelay);
            c.feedback = 0.98f * A;
            break;
        }

        case MoodWetMode::pitch:
        {
            // From 20 ms at T = 0 through 265 ms at 0.5 to 1000 ms at 1, then held within the
            // limits the pitch window was sized for.
            c.pitchChunk = std::clamp (toInt ((double) (20.0f + 980.0f * T * T) * 0.001 * sr),
                                       lengths.shortestChunk, lengths.longestChunk);
            c.pitchFade = lengths.edgeFade;
            c.pitchHold = false;
            // Testing against the last low zone first guarantees that the loop finds a match. The
            // loop takes the first zone whose limit lies above A, so the table has to be in rising
            // order.
            if (A < mood::kPitchZonesLow.back().below)
            {
                for (const auto& z : mood::kPitchZonesLow)
                    if (A < z.below)
                    {
                        c.pitchStep = z.step;
                        break;
                    }
            }
            else if (A < mood::kPitchHoldBelow)
            {
                // Between the two tables lies a band without any shift: processPitch() parks its
                // read position instead of stepping it.
                c.pitchHold = true;
                c.pitchStep = 0.0;
            }
            else
            {
                // The top step is set beforehand because A may lie above every limit in the high
                // table, and then the loop assigns nothing.
                c.pitchStep = mood::kPitchTopStep;
                for (const auto& z : mood::kPitchZonesHigh)
                    if (A < z.below)
                    {
                        c.pitchStep = z.step;
                        break;
                    }
            }
            break;
        }

        case MoodWetMode::reverb:
        default:
        {
            // Only what moved is worked out again: the delays follow T, the filters A.
            if (T != c.reverbTime || c.preDelay <= 0)
            {
                c.reverbTime = T;
                // 45 ms to 100 ms; T = 0.5 gives 72.5 ms, or 3480 samples at 48 kHz. The delay
                // sits inside the feedback loop, so it also sets how soon the tail comes round
                // again. The lower limit of 1 lets a preDelay of 0 mean "not worked out yet" in
                // the test above.
                c.preDelay = std::clamp (toInt ((double) (45.0f + 55.0f * T) * 0.001 * sr), 1, lengths.longestPreDelay);
                // One factor, 0.3 to 2.3, stretches all diffuser delays of both channels, so their
                // proportions hold as T moves, apart from the clamps.
                const float size = 2.0f * T + 0.3f;
                for (int k = 0; k < mood::kNumDiffusers; ++k)
                {
                    const auto kk = (size_t) k;
                    const double left = (double) (mood::kDiffuserBaseMs[kk] * size) * 0.001 * sr;
                    const double right = (double) ((mood::kDiffuserBaseMs[kk] + mood::kDiffuserRightOffsetMs[kk]) * size) * 0.001 * sr;
                    c.diffuserDelay[kk][0] = std::clamp (toInt (left), 1, lengths.longestDiffuserDelay);
                    c.diffuserDelay[kk][1] = std::clamp (toInt (right), 1, lengths.longestDiffuserDelay);
                }
                // A 35 Hz corner, about 0.9954 at 48 kHz. Without a usable rate the coefficient is
                // 0, which silences the feedback but lets the input through to the diffusers.
                c.dcCoefficient = sr > 0.0 ? (float) std::exp (-kTwoPi * 35.0 / sr) : 0.0f;
                // The idle fade keeps its time: 0.99 per frame at 48 kHz.
                c.idleDecay = (float) std::pow ((double) mood::kReverbIdleDecay, 1.0 / rateScale (sr));
            }
            if (A != c.reverbAmount)
            {
                c.reverbAmount = A;
                c.diffusion = 0.5f + 0.15f * A;
                // Together with the 0.995 applied when the tail is stored, full amount gives a
                // factor of about 0.448 per trip round the loop, so the tail dies away.
                c.loopGain = 0.45f * A;
                for (int k = 0; k < mood::kNumDiffusers; ++k)
                {
                    // Each diffuser is 400 Hz darker than the one before: 8000, 7600 and 7200 Hz
                    // at A = 0, and 5000, 4600 and 4200 Hz at A = 1. The floor of 3000 Hz matters
                    // only for an A above 1.
                    const double cutoff = std::max (3000.0, (double) (8000.0f - 3000.0f * A - 400.0f * (float) k));
                    c.diffuserLowpass[(size_t) k] = sr > 0.0 ? (float) (1.0 - std::exp (-kTwoPi * cutoff / sr)) : 1.0f;
                }
            }
            break;
        }
    }
}

MoodTails::MoodTails()
{
    // Sizing the lines here means process() has memory to work on even before the first outside
    // call to prepare(). The two filters are cleared by hand because reset() leaves them alone.
    prepare (mood::kTailReferenceRate);
    delayFilter = {};
    std::fill (std::begin (reverbDamp), std::end (reverbDamp), 0.0f);
    reset();
}

void MoodTails::prepare (double sampleRate)
{
    lengths = moodTailLengths (sampleRate);
    const auto size = [] (auto& channels, int frames)
    {
        // assign() would wipe a line even at an unchanged size, so the comparison is what lets a
        // repeated call at the same rate keep the sound and skip the allocation.
        for (auto& c : channels)
            if (c.size() != (size_t) frames)
                c.assign ((size_t) frames, 0.0f);
    };
    size (delayLine, lengths.delayFrames);
    size (pitchWindow, lengths.pitchFrames);
    if (reverbLoop.size() != (size_t) (2 * lengths.loopFrames))
        reverbLoop.assign ((size_t) (2 * lengths.loopFrames), 0.0f);
    // Two floats per frame plus the padding: with 1024 frames the lines would start 2128 floats
    // apart.
    const int stride = 2 * lengths.diffuserFrames + kDiffuserPadding;
    for (int k = 0; k < mood::kNumDiffusers; ++k)
        diffuserBase[(size_t) k] = k * stride;
    if (diffuserStore.size() != (size_t) (mood::kNumDiffusers * stride))
        diffuserStore.assign ((size_t) (mood::kNumDiffusers * stride), 0.0f);
    // An index left from a longer line could point past the end of a shorter one, so each is
    // folded into its new range. The mask equals a modulo only for the two power-of-two sizes.
    delayWrite %= lengths.delayFrames;
    pitchWrite %= lengths.pitchFrames;
    reverbWrite &= lengths.loopFrames - 1;
    diffuserWrite &= lengths.diffuserFrames - 1;
}

void MoodTails::reset() noexcept
{
    zero (delayLine);
    delayWrite = 0;
    zero (pitchWindow);
    pitchWrite = 0;
    pitchPosition = 0.0;
    std::fill (reverbLoop.begin(), reverbLoop.end(), 0.0f);
    reverbWrite = 0;
    std::fill (std::begin (dcIn), std::end (dcIn), 0.0f);
    std::fill (std::begin (dcOut), std::end (dcOut), 0.0f);
    std::fill (diffuserStore.begin(), diffuserStore.end(), 0.0f);
    diffuserWrite = 0;
    // The lines are silent at this point, but the silence shortcut in reverbRun() still has to be
    // earned by a full pass of zero stores.
    reverbQuiet = 0;
    for (auto& d : diffuserLowpass)
        std::fill (std::begin (d), std::end (d), 0.0f);
}

Frame MoodTails::process (Frame v, const MoodTailControls& c) noexcept
{
    switch (c.mode)
    {
        case MoodWetMode::delay: return processDelay (v, c);
        case MoodWetMode::pitch: return processPitch (v, c);
        case MoodWetMode::reverb:
        default: return processReverb (v, c);
    }
}

// Chooses the mode once per stretch, with the controls fixed throughout. The reverb gets the whole
// stretch in one call so that its filter states are loaded and saved once rather than for each
// frame.
void MoodTails::processRun (float* frames, int numSamples, const MoodTailControls& c) noexcept
{
    const auto each = [frames, numSamples] (auto&& tail)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const Frame u = tail (Frame { frames[2 * i], frames[2 * i + 1] });
            frames[2 * i] = u.l;
            frames[2 * i + 1] = u.r;
        }
    };
    switch (c.mode)
    {
        case MoodWetMode::delay: each ([&] (Frame v) { return processDelay (v, c); }); break;
        case MoodWetMode::pitch: each ([&] (Frame v) { return processPitch (v, c); }); break;
        case MoodWetMode::reverb:
        default: reverbRun (frames, numSamples, c); break;
    }
}

// The output taps the line before the damp filter, which sits only in the feedback path: the first
// echo comes back undamped and each later one is darker. The line is written even when the amount
// is near zero, so recent input is there once the amount rises.
Frame MoodTails::processDelay (Frame v, const MoodTailControls& c) noexcept
{
    const int N = lengths.delayFrames;
    // Adding N keeps the left side of the modulo from going negative: with N = 100, write index 5
    // and delay 20 the read index is 85.
    const int readIndex = (delayWrite - std::min (c.delaySamples, N - 1) + N) % N;
    const float in[2] = { v.l, v.r };
    float read[2];

    for (int ch = 0; ch < 2; ++ch)
    {
        auto& line = delayLine[(size_t) ch];
        const float r = line[(size_t) readIndex];
        read[ch] = r;
        auto& filter = delayFilter[(size_t) ch];
        filter = filter + (r - filter) * c.dampCoefficient;

        float w = sanitise (in[ch] + sanitise (filter) * c.feedback);
        const float mag = std::abs (w);
        // Up to 0.9 the value passes unchanged; above it bends towards a ceiling of 1.4, so 1.4
        // becomes about 1.22. The slope is 1 where the curve begins, so there is no corner, and
        // the feedback cannot build up without limit.
        if (mag > 0.9f)
            w = std::copysign (0.9f + 0.5f * (1.0f - std::exp (-2.0f * (mag - 0.9f))), w);
        line[(size_t) delayWrite] = w;
    }
    if (++delayWrite >= N)
        delayWrite = 0;

    if (c.amount > 0.001f)
    {
        const Frame wide = widen (read[0], read[1], c.width);
        return { v.l * (1.0f - c.amount) + wide.l * c.amount, v.r * (1.0f - c.amount) + wide.r * c.amount };
    }
    return v;
}

// The chunk being read ends at the newest frame and so slides forward one frame per sample;
// pitchStep is the movement on top of that. A step of 1 covers two frames per sample, an octave
// up, -0.5 gives an octave down, and 0 leaves the pitch alone.
Frame MoodTails::processPitch (Frame v, const MoodTailControls& c) noexcept
{
    const int N = lengths.pitchFrames;
    pitchWindow[0][(size_t) pitchWrite] = v.l;
    pitchWindow[1][(size_t) pitchWrite] = v.r;
    if (++pitchWrite >= N)
        pitchWrite = 0;

    const int C = std::min (c.pitchChunk, N);
    const double chunk = (double) C;
    // The middle of the chunk is as far as possible from both faded ends, and a fixed position
    // there amounts to a plain delay of about half a chunk.
    if (c.pitchHold)
        pitchPosition = chunk / 2.0;
    else
        pitchPosition += c.pitchStep;

    // Handles both directions of travel, and also a chunk that has just become shorter than the
    // position. With a chunk of 1000, 1000.5 becomes 0.5 and -0.5 becomes 999.5.
    if (pitchPosition >= chunk || pitchPosition < 0.0)
    {
        pitchPosition = std::fmod (pitchPosition, chunk);
        if (pitchPosition < 0.0)
            pitchPosition += chunk;
        if (pitchPosition >= chunk)   // a tiny negative remainder rounds up to the chunk
            pitchPosition = 0.0;
    }

    const int whole = (int) pitchPosition;
    const int base = (pitchWrite - C + N) % N;
    const int i0 = (base + whole) % N;
    // On the last frame of the chunk this neighbour is the next slot to be written, which holds
    // much older sound; the fade below has reached zero there, so it is not heard.
    const int i1 = (i0 + 1) % N;
    const float f = (float) (pitchPosition - (double) whole);
    float pl = (1.0f - f) * pitchWindow[0][(size_t) i0] + f * pitchWindow[0][(size_t) i1];
    float pr = (1.0f - f) * pitchWindow[1][(size_t) i0] + f * pitchWindow[1][(size_t) i1];

    // Distance in whole frames to the nearer end of the chunk. Fading to zero at both ends hides
    // the jump when the position wraps: with a fade of 100 frames, an edge distance of 25 gives a
    // gain of 0.25.
    const int edge = std::min (C - 1 - whole, whole);
    if (edge < c.pitchFade)
    {
        const float fade = (float) edge / (float) c.pitchFade;
        pl *= fade;
        pr *= fade;
    }

    const Frame wide = widen (pl, pr, c.width);
    // The blend is fixed at 30 % dry and 70 % wet, since in this mode the amount chooses the pitch
    // step instead of the mix.
    return { 0.3f * v.l + 0.7f * wide.l, 0.3f * v.r + 0.7f * wide.r };
}

Frame MoodTails::processReverb (Frame v, const MoodTailControls& c) noexcept
{
    float frame[2] = { v.l, v.r };
    reverbRun (frame, 1, c);
    return { frame[0], frame[1] };
}

// The loop is read one pre-delay back, then damped, scaled and freed of DC before the input is
// added. The sum runs through three diffusers, each an all-pass stage with a low-pass after it,
// and a tanh. That result goes back into the loop and, widened, into the output. Both builds below
// follow this path and share the same members.
void MoodTails::reverbRun (float* frames, int numSamples, const MoodTailControls& c) noexcept
{
    const int loopSize = lengths.loopFrames;
    const int loopMask = loopSize - 1;
    const int diffuserMask = lengths.diffuserFrames - 1;
    const float A = c.amount;
    float* const loop = reverbLoop.data();

    // With no amount the frames stay as they are, purely dry. Zeros go into the loop so that an
    // old tail is gone once a whole loop length has passed, while the filter states fade out
    // gradually.
    if (A <= 0.001f)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            for (auto& d : diffuserLowpass)
            {
                d[0] *= c.idleDecay;
                d[1] *= c.idleDecay;
            }
            for (int ch = 0; ch < 2; ++ch)
            {
                dcIn[ch] *= c.idleDecay;
                dcOut[ch] *= c.idleDecay;
            }
            loop[2 * reverbWrite] = 0.0f;
            loop[2 * reverbWrite + 1] = 0.0f;
            reverbWrite = (reverbWrite + 1) & loopMask;
        }
        // Because those lines may still hold sound, silence has to be counted from the start
        // again.
        reverbQuiet = 0;   // the diffuser lines keep what they hold
        return;
    }

    // Every value stored into the loop and the diffuser lines is put through
    // sanitise() as it is stored (the lines start out and are emptied with
    // zeros), so what is read back from them is clean already.
    float* const store = diffuserStore.data();
    static_assert (mood::kNumDiffusers == 3, "the saturation below packs three diffusers and the tail");
    int w = diffuserWrite, loopWrite = reverbWrite;

#if defined(LM_MOOD_SSE2)
    // Left and right run side by side through the same arithmetic, in the
    // same order as one channel alone would; the filter states stay in
    // registers over the stretch.
    // sanitise() of each lane, on the bits: a magnitude's bits, read as an
    // integer, order as the magnitudes do (infinity and NaN above the largest
    // float), so 1e-20 <= |x| <= largest is one unsigned range test, done as
    // a signed comparison after moving the range to the bottom of the ints.
    static_assert (sizeof (float) == sizeof (std::int32_t));
    std::int32_t smallestBits, largestBits;
    {
        const float smallest = 1.0e-20f, largest = std::numeric_limits<float>::max();
        std::memcpy (&smallestBits, &smallest, sizeof (smallestBits));
        std::memcpy (&largestBits, &largest, sizeof (largestBits));
    }
    const __m128i absMask = _mm_set1_epi32 (0x7fffffff);
    // Adding this moves the smallest accepted magnitude to the lowest int. Anything smaller wraps
    // round to a large positive value and fails the comparison. rangeEnd lies one above the moved
    // largest float, so that float still passes and infinity, the next bit pattern, does not.
    const __m128i shift = _mm_set1_epi32 ((std::int32_t) (0x80000000u - (std::uint32_t) smallestBits));
    const __m128i rangeEnd = _mm_set1_epi32 ((std::int32_t) ((std::uint32_t) (largestBits - smallestBits) + 0x80000001u));
    // A lane that fails becomes +0 whatever its sign, so -0 turns into +0 too. The integer zero
    // tests further down rely on that.
    const auto clean = [&] (__m128 x)
    {
        const __m128i moved = _mm_add_epi32 (_mm_and_si128 (_mm_castps_si128 (x), absMask), shift);
        return _mm_and_ps (x, _mm_castsi128_ps (_mm_cmpgt_epi32 (rangeEnd, moved)));
    };
    // The upper two lanes are zero, which keeps the unused halves of the filter states at zero;
    // statesQuiet() looks at all four lanes.
    const auto loadPair = [] (const float* p)
    { return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p)); };
    const auto storePair = [] (float* p, __m128 x) { _mm_storel_pi (reinterpret_cast<__m64*> (p), x); };

    const __m128 dampCoefficient = _mm_set1_ps (c.dampCoefficient), loopGain = _mm_set1_ps (c.loopGain);
    const __m128 dcCoefficient = _mm_set1_ps (c.dcCoefficient), diffusion = _mm_set1_ps (c.diffusion);
    const __m128 loopLevel = _mm_set1_ps (0.995f), halfV = _mm_set1_ps (0.5f), widthV = _mm_set1_ps (c.width);
    const __m128 wetV = _mm_set1_ps (A), dryV = _mm_set1_ps (1.0f - A);
    __m128 lowpass[mood::kNumDiffusers], state[mood::kNumDiffusers];
    float* line[mood::kNumDiffusers];
    int leftDelay[mood::kNumDiffusers], rightDelay[mood::kNumDiffusers];
    for (size_t k = 0; k < (size_t) mood::kNumDiffusers; ++k)
    {
        lowpass[k] = _mm_set1_ps (c.diffuserLowpass[k]);
        // These loads need 16-byte alignment, which the alignas on the member arrays provides.
        state[k] = _mm_load_ps (diffuserLowpass[k]);
        line[k] = store + diffuserBase[k];
        leftDelay[k] = c.diffuserDelay[k][0];
        rightDelay[k] = c.diffuserDelay[k][1];
    }
    __m128 damp = _mm_load_ps (reverbDamp), prevIn = _mm_load_ps (dcIn), prevOut = _mm_load_ps (dcOut);
    __m128 cleanOut = clean (prevOut);

    // Silence through a silent reverb: once every slot of the loop and of
    // the diffuser lines holds +0 and every filter state cleans to 0, a zero
    // input (of either sign) makes every stage give +0 again, the output is
    // the dry part alone and only the damp filter (which the loop never sees
    // while it stays below the clean threshold) moves.
    const int quietAfter = std::max (lengths.loopFrames, lengths.diffuserFrames);
    // One slot is overwritten per sample, so only a run as long as the longer line shows that
    // every slot has been replaced by zero.
    int quietRun = reverbQuiet;
    bool settled = false;   // the states are +0 after a quiet sample
    const auto statesQuiet = [&]
    {
        __m128 any = _mm_or_ps (_mm_or_ps (clean (damp), clean (prevIn)), cleanOut);
        for (size_t k = 0; k < (size_t) mood::kNumDiffusers; ++k)
            any = _mm_or_ps (any, clean (state[k]));
        return _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castps_si128 (any), _mm_setzero_si128())) == 0xffff;
    };

    for (int i = 0; i < numSamples; ++i)
    {
        if (quietRun >= quietAfter)
        {
            const __m128 v = loadPair (frames + 2 * i);
            // Only the two loaded lanes count, hence the mask of 3. The float comparison accepts
            // -0 and rejects NaN, which then takes the full path. Once settled, the states are
            // known to be zero and need no second look.
            if ((_mm_movemask_ps (_mm_cmpeq_ps (v, _mm_setzero_ps())) & 3) == 3 && (settled || statesQuiet()))
            {
                damp = _mm_add_ps (damp, _mm_mul_ps (_mm_sub_ps (_mm_setzero_ps(), damp), dampCoefficient));
                prevIn = prevOut = cleanOut = _mm_setzero_ps();
                for (auto& st : state)
                    st = _mm_setzero_ps();
                // Adding +0 turns a -0 input into +0, as adding the silent wet part would.
                storePair (frames + 2 * i, _mm_add_ps (_mm_mul_ps (v, dryV), _mm_setzero_ps()));
                settled = true;
                // The slots already hold zero, so nothing is stored, but the indexes still advance
                // to stay where full processing would have put them.
                w = (w + 1) & diffuserMask;
                loopWrite = (loopWrite + 1) & loopMask;
                continue;
            }
        }
        settled = false;

        const int readIndex = (loopWrite - c.preDelay + loopSize) & loopMask;
        const __m128 r = loadPair (loop + 2 * readIndex);
        damp = _mm_add_ps (damp, _mm_mul_ps (_mm_sub_ps (r, damp), dampCoefficient));
        const __m128 x = _mm_mul_ps (loopGain, clean (damp));
        // A steady input cancels against its previous value, leaving the old output to shrink by
        // the coefficient each sample; that is how an offset drains out of the loop.
        const __m128 dc = _mm_mul_ps (dcCoefficient, _mm_sub_ps (_mm_add_ps (cleanOut, x), clean (prevIn)));
        prevIn = x;
        prevOut = dc;
        cleanOut = clean (dc);   // what the next sample takes as its previous output too
        const __m128 v = loadPair (frames + 2 * i);
        // The input joins here, after the pre-delay and both filters, so it reaches the diffusers
        // at once and only recirculated sound has been through those stages.
        __m128 z = _mm_add_ps (v, cleanOut);

        // The diffusers in series. What each stores back into its line is not
        // on the signal path to the next one, so the saturation of all the
        // stored values (and of the tail itself) runs at the end, four at a time.
        __m128 saturate[mood::kNumDiffusers];
        for (size_t k = 0; k < (size_t) mood::kNumDiffusers; ++k)
        {
            // Masking also handles a negative difference: index 5 with a delay of 20 and a mask of
            // 1023 gives 1009.
            const int left = (w - leftDelay[k]) & diffuserMask;
            const int right = (w - rightDelay[k]) & diffuserMask;
            const __m128 dv = _mm_unpacklo_ps (_mm_load_ss (line[k] + 2 * left), _mm_load_ss (line[k] + 2 * right + 1));
            const __m128 y = _mm_sub_ps (dv, _mm_mul_ps (diffusion, z));
            // All-pass pair: y leaves the stage and z plus a share of y goes into its line. With
            // diffusion 0.5, a delayed value of 0.4 and an input of 0.2, y is 0.3 and 0.35 is
            // stored, before the tanh.
            saturate[k] = _mm_add_ps (z, _mm_mul_ps (diffusion, y));
            const __m128 s = clean (state[k]);
            state[k] = _mm_add_ps (s, _mm_mul_ps (_mm_sub_ps (y, s), lowpass[k]));
            z = state[k];
        }
        // Each register carries two stereo pairs, diffusers 0 and 1 here, then diffuser 2 and the
        // tail. The low and high stores below take them apart again.
        const __m128 first = moodFastTanh4 (_mm_movelh_ps (saturate[0], saturate[1]));
        const __m128 second = moodFastTanh4 (_mm_movelh_ps (saturate[2], z));
        const __m128 firstClean = clean (first), secondClean = clean (second);
        _mm_storel_pi (reinterpret_cast<__m64*> (line[0] + 2 * w), firstClean);
        _mm_storeh_pi (reinterpret_cast<__m64*> (line[1] + 2 * w), firstClean);
        _mm_storel_pi (reinterpret_cast<__m64*> (line[2] + 2 * w), secondClean);

        const __m128 rev = _mm_movehl_ps (second, second);
        const __m128 loopValue = clean (_mm_mul_ps (loopLevel, rev));
        storePair (loop + 2 * loopWrite, loopValue);
        const __m128 stored = _mm_or_ps (_mm_or_ps (firstClean, secondClean), loopValue);
        const bool allZero = _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castps_si128 (stored), _mm_setzero_si128())) == 0xffff;
        // The cap keeps the count from overflowing in a long silence; a single non-zero store
        // starts it over.
        quietRun = allZero ? std::min (quietRun + 1, quietAfter) : 0;

        // The width on the two lanes: the mid in both, the side with its sign
        // per lane (r − l is exactly −(l − r), so m + that side is m − s).
        const __m128 swapped = _mm_shuffle_ps (rev, rev, _MM_SHUFFLE (3, 2, 0, 1));
        const __m128 mid = _mm_mul_ps (_mm_add_ps (rev, swapped), halfV);
        const __m128 side = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (rev, swapped), halfV), widthV);
        const __m128 wide = _mm_add_ps (mid, side);
        storePair (frames + 2 * i, _mm_add_ps (_mm_mul_ps (v, dryV), _mm_mul_ps (wide, wetV)));

        w = (w + 1) & diffuserMask;
        loopWrite = (loopWrite + 1) & loopMask;
    }
    // The states lived in registers during the stretch, so they have to be written back for the
    // next call to carry on from them.
    reverbQuiet = quietRun;
    _mm_store_ps (reverbDamp, damp);
    _mm_store_ps (dcIn, prevIn);
    _mm_store_ps (dcOut, prevOut);
    for (size_t k = 0; k < (size_t) mood::kNumDiffusers; ++k)
        _mm_store_ps (diffuserLowpass[k], state[k]);
#else
    // The same steps one channel at a time, working on the members directly. There is no silence
    // shortcut in this build, so reverbQuiet is not counted up here.
    for (int i = 0; i < numSamples; ++i)
    {
        const int readIndex = (loopWrite - c.preDelay + loopSize) & loopMask;
        float z[2] = { frames[2 * i], frames[2 * i + 1] };
        const float v[2] = { z[0], z[1] };
        for (int ch = 0; ch < 2; ++ch)
        {
            const float r = loop[2 * readIndex + ch];
            reverbDamp[ch] = reverbDamp[ch] + (r - reverbDamp[ch]) * c.dampCoefficient;
            const float x = c.loopGain * sanitise (reverbDamp[ch]);
            const float prevIn = sanitise (dcIn[ch]), prevOut = sanitise (dcOut[ch]);
            const float y = c.dcCoefficient * (prevOut + x - prevIn);
            dcIn[ch] = x;
            dcOut[ch] = y;
            z[ch] += sanitise (y);
        }

        // Slots 0 to 5 hold the left and right values for the three diffuser lines, 6 and 7 the
        // tail; the two tanh calls then cover four slots each, in place.
        float saturate[8];
        for (size_t k = 0; k < (size_t) mood::kNumDiffusers; ++k)
        {
            const float* line = store + diffuserBase[k];
            for (int ch = 0; ch < 2; ++ch)
            {
                const int index = (w - c.diffuserDelay[k][(size_t) ch]) & diffuserMask;
                const float dv = line[2 * index + ch];
                const float y = dv - c.diffusion * z[ch];
                saturate[2 * k + (size_t) ch] = z[ch] + c.diffusion * y;
                float& state = diffuserLowpass[k][ch];
                state = sanitise (state);
                state = state + (y - state) * c.diffuserLowpass[k];
                z[ch] = state;
            }
        }
        saturate[6] = z[0];
        saturate[7] = z[1];
        moodFastTanh4 (saturate);
        moodFastTanh4 (saturate + 4);
        for (size_t k = 0; k < (size_t) mood::kNumDiffusers; ++k)
        {
            store[diffuserBase[k] + 2 * w] = sanitise (saturate[2 * k]);
            store[diffuserBase[k] + 2 * w + 1] = sanitise (saturate[2 * k + 1]);
        }
        const float revL = saturate[6], revR = saturate[7];
        loop[2 * loopWrite] = sanitise (0.995f * revL);
        loop[2 * loopWrite + 1] = sanitise (0.995f * revR);
        w = (w + 1) & diffuserMask;
        loopWrite = (loopWrite + 1) & loopMask;

        const Frame wide = widen (revL, revR, c.width);
        frames[2 * i] = v[0] * (1.0f - A) + wide.l * A;
        frames[2 * i + 1] = v[1] * (1.0f - A) + wide.r * A;
    }
#endif
    diffuserWrite = w;
    reverbWrite = loopWrite;
}
}
