#include "dsp/mood/MoodTails.h"
#include "dsp/common/DspMath.h"

#include "dsp/delay/NoteDivisions.h"
#include "dsp/mood/MoodMath.h"

#include <algorithm>
#include <cmath>

namespace lm
{
namespace
{

    // The rate relative to 48 kHz; a rate that is no rate counts as 48 kHz,
    // and the lengths stop growing above the highest scale.
    double rateScale (double sampleRate) noexcept
    {
        if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
            return 1.0;
        return std::min (sampleRate / mood::kTailReferenceRate, mood::kTailHighestScale);
    }

    // A 48 kHz length at this scale (at least one frame).
    int scaled (int frames, double scale) noexcept { return std::max (1, toInt ((double) frames * scale)); }

    // A 48 kHz floor at this scale: it grows with the rate but never shrinks.
    int grown (int frames, double scale) noexcept { return std::max (frames, toInt ((double) frames * scale)); }

    int powerOfTwoAtLeast (int frames) noexcept
    {
        int size = 1;
        while (size < frames && size < (1 << 30))
            size <<= 1;
        return size;
    }

    Frame widen (float l, float r, float width) noexcept
    {
        const float m = (l + r) * 0.5f;
        const float s = (l - r) * 0.5f * width;
        return { m + s, m - s };
    }

    template <typename Array>
    void zero (Array& channels) noexcept
    {
        for (auto& c : channels)
            std::fill (c.begin(), c.end(), 0.0f);
    }
}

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
    const double hz = 20000.0 - 19400.0 * (double) damp * (double) damp;
    return (float) (1.0 - std::exp (-kTwoPi * hz / std::max (sampleRate, 8000.0)));
}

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
                const int index = std::clamp ((int) std::round (13.0f * (1.0f - T)), 0, kNumNoteDivisions - 1);
                delayMs = std::clamp ((double) noteDivisionBeats (index) * msPerBeat, 1.0, 2000.0);
            }
            else
            {
                delayMs = (double) (10.0f + 1990.0f * T * T);
            }
            c.delaySamples = std::clamp (toInt (delayMs * 0.001 * sr), 1, lengths.longestDelay);
            c.feedback = 0.98f * A;
            break;
        }

        case MoodWetMode::pitch:
        {
            c.pitchChunk = std::clamp (toInt ((double) (20.0f + 980.0f * T * T) * 0.001 * sr),
                                       lengths.shortestChunk, lengths.longestChunk);
            c.pitchFade = lengths.edgeFade;
            c.pitchHold = false;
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
                c.pitchHold = true;
                c.pitchStep = 0.0;
            }
            else
            {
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
                c.preDelay = std::clamp (toInt ((double) (45.0f + 55.0f * T) * 0.001 * sr), 1, lengths.longestPreDelay);
                const float size = 2.0f * T + 0.3f;
                for (int k = 0; k < mood::kNumDiffusers; ++k)
                {
                    const auto kk = (size_t) k;
                    const double left = (double) (mood::kDiffuserBaseMs[kk] * size) * 0.001 * sr;
                    const double right = (double) ((mood::kDiffuserBaseMs[kk] + mood::kDiffuserRightOffsetMs[kk]) * size) * 0.001 * sr;
                    c.diffuserDelay[kk][0] = std::clamp (toInt (left), 1, lengths.longestDiffuserDelay);
                    c.diffuserDelay[kk][1] = std::clamp (toInt (right), 1, lengths.longestDiffuserDelay);
                }
                c.dcCoefficient = sr > 0.0 ? (float) std::exp (-kTwoPi * 35.0 / sr) : 0.0f;
                // The idle fade keeps its time: 0.99 per frame at 48 kHz.
                c.idleDecay = (float) std::pow ((double) mood::kReverbIdleDecay, 1.0 / rateScale (sr));
            }
            if (A != c.reverbAmount)
            {
                c.reverbAmount = A;
                c.diffusion = 0.5f + 0.15f * A;
                c.loopGain = 0.45f * A;
                for (int k = 0; k < mood::kNumDiffusers; ++k)
                {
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
    prepare (mood::kTailReferenceRate);
    delayFilter = {};
    reverbDamp = {};
    reset();
}

void MoodTails::prepare (double sampleRate)
{
    lengths = moodTailLengths (sampleRate);
    const auto size = [] (auto& channels, int frames)
    {
        for (auto& c : channels)
            if (c.size() != (size_t) frames)
                c.assign ((size_t) frames, 0.0f);
    };
    size (delayLine, lengths.delayFrames);
    size (pitchWindow, lengths.pitchFrames);
    size (reverbLoop, lengths.loopFrames);
    for (auto& d : diffusers)
        size (d.buffer, lengths.diffuserFrames);
    delayWrite %= lengths.delayFrames;
    pitchWrite %= lengths.pitchFrames;
    reverbWrite &= lengths.loopFrames - 1;
    for (auto& d : diffusers)
        d.write &= lengths.diffuserFrames - 1;
}

void MoodTails::reset() noexcept
{
    zero (delayLine);
    delayWrite = 0;
    zero (pitchWindow);
    pitchWrite = 0;
    pitchPosition = 0.0;
    zero (reverbLoop);
    reverbWrite = 0;
    dcState = {};
    for (auto& d : diffusers)
    {
        zero (d.buffer);
        d.write = 0;
        d.lowpass = {};
    }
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

Frame MoodTails::processDelay (Frame v, const MoodTailControls& c) noexcept
{
    const int N = lengths.delayFrames;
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

Frame MoodTails::processPitch (Frame v, const MoodTailControls& c) noexcept
{
    const int N = lengths.pitchFrames;
    pitchWindow[0][(size_t) pitchWrite] = v.l;
    pitchWindow[1][(size_t) pitchWrite] = v.r;
    if (++pitchWrite >= N)
        pitchWrite = 0;

    const int C = std::min (c.pitchChunk, N);
    const double chunk = (double) C;
    if (c.pitchHold)
        pitchPosition = chunk / 2.0;
    else
        pitchPosition += c.pitchStep;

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
    const int i1 = (i0 + 1) % N;
    const float f = (float) (pitchPosition - (double) whole);
    float pl = (1.0f - f) * pitchWindow[0][(size_t) i0] + f * pitchWindow[0][(size_t) i1];
    float pr = (1.0f - f) * pitchWindow[1][(size_t) i0] + f * pitchWindow[1][(size_t) i1];

    const int edge = std::min (C - 1 - whole, whole);
    if (edge < c.pitchFade)
    {
        const float fade = (float) edge / (float) c.pitchFade;
        pl *= fade;
        pr *= fade;
    }

    const Frame wide = widen (pl, pr, c.width);
    return { 0.3f * v.l + 0.7f * wide.l, 0.3f * v.r + 0.7f * wide.r };
}

Frame MoodTails::processReverb (Frame v, const MoodTailControls& c) noexcept
{
    const int loopSize = lengths.loopFrames;
    const int loopMask = loopSize - 1;
    const int diffuserSize = lengths.diffuserFrames;
    const int diffuserMask = diffuserSize - 1;
    const float A = c.amount;

    if (A <= 0.001f)
    {
        for (auto& d : diffusers)
        {
            d.lowpass[0] *= c.idleDecay;
            d.lowpass[1] *= c.idleDecay;
        }
        for (auto& s : dcState)
            s *= c.idleDecay;
        reverbLoop[0][(size_t) reverbWrite] = 0.0f;
        reverbLoop[1][(size_t) reverbWrite] = 0.0f;
        if (++reverbWrite >= loopSize)
            reverbWrite = 0;
        return v;
    }

    const int readIndex = (reverbWrite - c.preDelay + loopSize) & loopMask;
    float z[2] = { v.l, v.r };

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto k = (size_t) ch;
        const float r = sanitise (reverbLoop[k][(size_t) readIndex]);
        reverbDamp[k] = reverbDamp[k] + (r - reverbDamp[k]) * c.dampCoefficient;
        const float x = c.loopGain * sanitise (reverbDamp[k]);

        float& prevIn = dcState[k];
        float& prevOut = dcState[k + 2];
        prevIn = sanitise (prevIn);
        prevOut = sanitise (prevOut);
        const float y = c.dcCoefficient * (prevOut + x - prevIn);
        prevIn = x;
        prevOut = y;
        z[ch] += sanitise (y);
    }

    // The diffusers in series. What each stores back into its line is not
    // on the signal path to the next one, so the saturation of all the
    // stored values (and of the tail itself) runs at the end, four at a time.
    static_assert (mood::kNumDiffusers == 3, "the saturation below packs three diffusers and the tail");
    float saturate[8];
    const float coefficient = c.diffusion;
    for (size_t k = 0; k < diffusers.size(); ++k)
    {
        auto& d = diffusers[k];
        const float lowpass = c.diffuserLowpass[k];
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& buffer = d.buffer[(size_t) ch];
            const int delay = c.diffuserDelay[k][(size_t) ch];
            const float dv = sanitise (buffer[(size_t) ((d.write + diffuserSize - delay) & diffuserMask)]);
            const float y = dv - coefficient * z[ch];
            saturate[2 * k + (size_t) ch] = z[ch] + coefficient * y;
            float& state = d.lowpass[(size_t) ch];
            state = sanitise (state);
            state = state + (y - state) * lowpass;
            z[ch] = state;
        }
    }
    saturate[6] = z[0];
    saturate[7] = z[1];
    moodFastTanh4 (saturate);
    moodFastTanh4 (saturate + 4);

    for (size_t k = 0; k < diffusers.size(); ++k)
    {
        auto& d = diffusers[k];
        d.buffer[0][(size_t) d.write] = saturate[2 * k];
        d.buffer[1][(size_t) d.write] = saturate[2 * k + 1];
        d.write = (d.write + 1) & diffuserMask;
    }

    const float revL = saturate[6], revR = saturate[7];
    reverbLoop[0][(size_t) reverbWrite] = sanitise (0.995f * revL);
    reverbLoop[1][(size_t) reverbWrite] = sanitise (0.995f * revR);
    reverbWrite = (reverbWrite + 1) & loopMask;

    const Frame wide = widen (revL, revR, c.width);
    return { v.l * (1.0f - A) + wide.l * A, v.r * (1.0f - A) + wide.r * A };
}
}
