#include "dsp/delay/DelayCircuits.h"
#include "dsp/common/DspMath.h"
#include "dsp/delay/DelayTanh.h"
#include "dsp/delay/DelayVectorMath.h"

#include <algorithm>
#include <cmath>

namespace lm
{
namespace
{

    inline int wrapIndex (int i, int length) noexcept
    {
        i %= length;
        return i < 0 ? i + length : i;
    }

    // One-pole coefficient for a corner frequency; 1 (no smoothing) at a rate of 0.
    inline float onePole (double hz, double sampleRate) noexcept
    {
        return sampleRate > 0.0 ? (float) (1.0 - std::exp (-kTwoPi * hz / sampleRate)) : 1.0f;
    }
}

//==============================================================================
void AnalogCircuit::prepare (double sampleRate) noexcept
{
    analogLowpass[0] = analogLowpass[1] = 0.0f;
    coefficient = onePole (2500.0, sampleRate);
    tanh11 = delayTanh (1.1f);
}

//==============================================================================
void TapeCircuit::prepare (double sampleRate) noexcept
{
    tapeLowpass[0] = tapeLowpass[1] = 0.0f;
    tapePhaseFast = tapePhaseSlow = 0.0;
    tapeDropoutSeed = 48271u;
    tapeDropoutGain = 1.0f;
    phaseStep = sampleRate > 0.0 ? 1.0 / sampleRate : 0.0;
    baseCoefficient = onePole (1200.0, sampleRate);
}

void TapeCircuit::advance() noexcept
{
    // Shared modulation: the fast phase's rate follows the slow phase as it
    // stood before this sample.
    // The sines are delaymath's (within 2e-7 of std::sin over the phases fed
    // here, 0 to 2 pi), one value a lane: a run of samples working them out
    // four at a time gets the same bits.
    alignas (16) float angle[4] = { (float) (0.7 * tapePhaseSlow), 0.0f, 0.0f, 0.0f };
    alignas (16) float sine[4], cosine[4];
    delaymath::sinCosBlock (angle, sine, cosine, 4);
    tapePhaseFast += (4.5 + 1.5 * (double) sine[0]) * phaseStep;
    tapePhaseSlow += 0.45 * phaseStep;
    if (tapePhaseFast >= 1.0)
        tapePhaseFast -= 1.0;
    if (tapePhaseSlow >= 1.0)
        tapePhaseSlow -= 1.0;

    angle[0] = (float) (kTwoPi * tapePhaseFast);
    angle[1] = (float) (kTwoPi * tapePhaseSlow);
    delaymath::sinCosBlock (angle, sine, cosine, 4);
    const float a = sine[0];
    const float b = sine[1];

    const float k = std::clamp ((1.0f + 0.15f * b) * baseCoefficient, 0.001f, 0.99f);
    const float q = 1.0f + 0.012f * a + 0.008f * b;

    // Drop-outs: a rare dip of 3 % that recovers toward 1.
    tapeDropoutSeed = tapeDropoutSeed * 1664525u + 1013904223u;
    const float r = (float) (tapeDropoutSeed & 0xFFFFu) / 65536.0f;
    if (r < 0.000025f && tapeDropoutGain > 0.97f)
        tapeDropoutGain = 0.97f;
    tapeDropoutGain += (1.0f - tapeDropoutGain) * 0.0003f;

    modCoefficient = k;
    modGain = q;
}

//==============================================================================
void ReverseVoices::prepare() noexcept
{
    reverseGrainA = {};
    reverseGrainB = {};
}

void ReverseVoices::start (ReverseGrain& g, int writePos, int ringLength, int grainLength) noexcept
{
    g.start = wrapIndex (writePos + ringLength - grainLength, ringLength);
    g.length = grainLength;
    g.position = 0.0f;
    g.active = true;
}

Frame ReverseVoices::play (ReverseGrain& g, const float* ringL, const float* ringR, int ringLength, float speed, int* readAt,
                           ReverseWindow& window) noexcept
{
    const float last = (float) (g.length - 1);
    const float r = std::clamp (last - g.position, 0.0f, last);
    const int i = (int) r;
    const float f = r - (float) i;
    // start < length and, but for rings shorter than a shortest grain,
    // i < length / 2: one wrap at most, no division.
    const int at = g.start + i;
    const int i0 = at < ringLength ? at : (at - ringLength < ringLength ? at - ringLength : wrapIndex (at, ringLength));
    const int i1 = i0 + 1 < ringLength ? i0 + 1 : 0;
    readAt[0] = i0;
    readAt[1] = i1;

    const auto hann = [&g]
    {
        constexpr float twoPi = 6.283185307179586476925f;
        return 0.5f * (1.0f - std::cos (twoPi * g.position / (float) g.length));
    };
    // At a whole position the kept value where there is one. A grain that
    // starts with a length of its own starts the values afresh.
    float w;
    const int k = (int) g.position;
    if ((float) k != g.position)
    {
        w = hann();
    }
    else
    {
        if (k == 0 && g.length != window.length && g.length <= (int) window.values.size())
        {
            window.length = g.length;
            window.filled = 0;
        }
        if (g.length != window.length)
        {
            w = hann();
        }
        else if (k < window.filled)
        {
            w = window.values[(size_t) k];
        }
        else
        {
            w = hann();
            if (k == window.filled)
            {
                window.values[(size_t) k] = w;
                window.filled = k + 1;
            }
        }
    }

    const Frame out { w * ((1.0f - f) * ringL[i0] + f * ringL[i1]),
                      w * ((1.0f - f) * ringR[i0] + f * ringR[i1]) };

    g.position += speed;
    if (g.position >= (float) g.length)
        g.active = false;
    return out;
}

Frame ReverseVoices::process (const std::vector<float>& ringL, const std::vector<float>& ringR, int ringLength,
                              int writePos, double delaySamples, float speed, ReverseWindow& window) noexcept
{
    const int wanted = (int) std::min (delaySamples, 1.0e9);
    const int grainLength = wanted < 1024 ? 1024 : std::min (ringLength / 2, wanted);

    Frame sum;
    numLastReads = 0;
    auto runVoice = [&] (ReverseGrain& self, const ReverseGrain& other)
    {
        if (! self.active)
        {
            // The other voice is still in its first half: this one waits.
            if (other.active && other.position < (float) other.length * 0.5f)
                return;
            start (self, writePos, ringLength, grainLength);
        }
        const Frame v = play (self, ringL.data(), ringR.data(), ringLength, speed, lastReads + numLastReads, window);
        numLastReads += 2;
        sum.l += v.l;
        sum.r += v.r;
    };

    runVoice (reverseGrainA, reverseGrainB);
    runVoice (reverseGrainB, reverseGrainA);
    return sum;
}
}
