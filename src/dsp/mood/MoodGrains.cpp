#include "dsp/mood/MoodGrains.h"
#include "dsp/common/DspMath.h"

#include <algorithm>
#include <cmath>

namespace lm
{
namespace
{
}

MoodGrains::MoodGrains()
{
    // The envelope is read with linear interpolation from a fine table; the
    // largest difference to the formula stays below one float step of 1.
    for (int i = 0; i <= kEnvelopeSegments + 1; ++i)
    {
        const double y = (double) i / kEnvelopeSegments;
        envelopeTable[(size_t) i] = (float) ((1.0 - std::cos (kTwoPi * y)) * 0.5);
    }
    reset();
}

void MoodGrains::prepare (double newSampleRate, int historyFrames) noexcept
{
    sampleRate = newSampleRate;
    const double rate = std::max (newSampleRate, 0.0);
    longestGrainFrames = std::max (mood::kShortestGrain,
                                   std::min ((int) (mood::kLongestGrainSeconds * rate), historyFrames / 2));
    reachFrames = (float) (mood::kGrainReachSeconds * rate);
    reset();
}

void MoodGrains::reset() noexcept
{
    for (auto& v : voices)
        v = MoodGrainVoice {};
    countdown = 0;
    nextVoice = 0;
    generator = mood::kGrainSeed;
    lfoPhase = 0.0;
    voiceGain = 1.0f;
}

float MoodGrains::envelope (float y) const noexcept
{
    const float x = std::clamp (y, 0.0f, 1.0f) * (float) kEnvelopeSegments;
    const int i = (int) x;
    const float f = x - (float) i;
    return envelopeTable[(size_t) i] + f * (envelopeTable[(size_t) i + 1] - envelopeTable[(size_t) i]);
}

float MoodGrains::draw() noexcept
{
    generator = 1664525u * generator + 1013904223u;
    return (float) (generator & 0xFFFFu) / 65536.0f;
}

void MoodGrains::startGrain (int index, const MoodHistory& history, const MoodGrainControls& c) noexcept
{
    auto& v = voices[(size_t) index];
    v.age = 0.0;
    v.length = c.grainLength;
    v.inverseLength = 1.0 / (double) std::max (v.length, 1);

    const float r1 = draw(), r2 = draw(), r3 = draw();

    float rate = std::abs (c.ratio + (r1 - 0.5f) * c.depth * 0.05f);
    rate = std::min (rate, c.maxRate);
    if (rate < 0.1f)
        rate = 0.1f;
    v.rate = rate;
    v.reversed = r2 < c.reverseProbability;
    v.pan = (2.0f * r3 - 1.0f) * c.spread;

    const float q = (v.pan + 1.0f) * 0.5f;
    v.gainL = std::sqrt (1.0f - q) * 1.41421356f;
    v.gainR = std::sqrt (q) * 1.41421356f;

    // Start between `back` and `need` samples behind the write head, wherever the LFO stands.
    const float lfo = (float) (0.5 + 0.5 * std::sin (kTwoPi * lfoPhase));
    const int size = history.size();
    const int need = (int) ((double) rate * (double) v.length + 512.0);
    int back = std::max (need + 512, (int) (0.5 * sampleRate));
    back = std::min (back, size / 2);
    const int room = std::max (back - need, 1);
    v.start = history.wrap (history.head() - back + (int) (lfo * (float) room));

    v.active = true;
    nextVoice = (index + 1) % mood::kNumGrainVoices;
}

Frame MoodGrains::process (const MoodHistory& history, const MoodGrainControls& c) noexcept
{
    lfoPhase += c.lfoIncrement;
    if (lfoPhase >= 1.0)
        lfoPhase -= 1.0;

    const int old = countdown--;
    if (old <= 1)
    {
        int freeVoice = -1;
        for (int k = 0; k < mood::kNumGrainVoices; ++k)
        {
            const int i = (nextVoice + k) % mood::kNumGrainVoices;
            if (! voices[(size_t) i].active)
            {
                freeVoice = i;
                break;
            }
        }
        countdown = c.intervalSamples;
        if (freeVoice >= 0)
            startGrain (freeVoice, history, c);
    }

    const int size = history.size();
    const int half = size / 2;
    const int w = history.head();
    const float s = c.shape;
    const float riseScale = 0.5f / s, fallScale = 0.5f / (1.0f - s);

    float sumL = 0.0f, sumR = 0.0f;
    int count = 0;

    for (auto& v : voices)
    {
        if (! v.active)
            continue;

        const float p = (float) (v.age * v.inverseLength);
        const float y = p < s ? p * riseScale : 0.5f + (p - s) * fallScale;
        const float env = envelope (y);

        // Reads stay within two turns of the ring: start < size, and a grain
        // never reaches further than the grain reach, which is below the size.
        const double pos = v.reversed ? ((double) v.length - v.age) * v.rate : v.age * v.rate;
        const double index = (double) v.start + pos;
        int i0 = (int) index;
        const float f = (float) (index - (double) i0);
        while (i0 >= size)
            i0 -= size;
        const int i1 = i0 + 1 < size ? i0 + 1 : 0;
        const Frame& a = history.at (i0);
        const Frame& b = history.at (i1);
        const float sl = (1.0f - f) * a.l + f * b.l;
        const float sr = (1.0f - f) * a.r + f * b.r;

        int dist = w - i0;
        if (dist < 0)
            dist += size;
        if (dist > half)
            dist = size - dist;
        float guard = 1.0f;
        if (dist < mood::kWriteGuardFrames)
        {
            const float g = (float) dist / (float) mood::kWriteGuardFrames;
            guard = g * g;
        }

        const float amp = guard * env;
        sumL += amp * sl * v.gainL;
        sumR += amp * sr * v.gainR;
        ++count;

        v.age += 1.0;
        if (v.age >= (double) v.length)
            v.active = false;
    }

    const float target = count >= 2 ? 1.0f / std::sqrt ((float) count) : 1.0f;
    voiceGain += (target - voiceGain) * 0.002f;
    return { sumL * voiceGain, sumR * voiceGain };
}
}
