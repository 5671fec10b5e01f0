#include "dsp/texture/TexturePitch.h"
#include "dsp/texture/TextureMath.h"

#include <algorithm>
#include <cmath>

namespace lm
{
namespace
{
    float medianOfThree (float a, float b, float c) noexcept
    {
        return std::max (std::min (a, b), std::min (std::max (a, b), c));
    }

    // The target itself when within maxStep of the last output, else one step toward it.
    float slew (float target, float last, float maxStep) noexcept
    {
        const float step = target - last;
        if (step > maxStep)
            return last + maxStep;
        if (step < -maxStep)
            return last - maxStep;
        return target;
    }
}

void TexturePitch::prepare (double sampleRate)
{
    const int length = (int) (kPitchRingSeconds * sampleRate) + kPitchRingMargin;
    left.resize (length);
    right.resize (length);
    // A window of at least one sample keeps the heads' wrap well defined at
    // rates below 15 Hz.
    windowLength = std::max (1, (int) (kPitchWindowSeconds * sampleRate));

    spliceDelay = 0.5 * (double) windowLength;
    longestSplice = spliceDelay;
    // A splice is never shorter than a sample (half a sample in a one-sample
    // window), so one step of the heads (at most a third of a sample) never
    // crosses two splice points.
    shortestSplice = std::min (longestSplice, std::max (1.0, spliceDelay - kPitchSpliceRangeSeconds * sampleRate));
    matchLength = std::max (0, (int) (kPitchMatchSeconds * sampleRate));
    coarseStep = std::max (1, (int) std::lround (sampleRate / kPitchCoarseSearchRate));
    fineStep = std::max (1, (int) std::lround (sampleRate / kPitchFineSearchRate));
    clear();
}

void TexturePitch::resetHeads() noexcept
{
    // As just after a splice of the longest length: the sounding head at half
    // the window, the next one silent at the write index.
    newer = 0;
    splice = longestSplice;
    spliceCorrelation = 1.0f;
    heads = { spliceDelay - splice, spliceDelay };
}

void TexturePitch::clear() noexcept
{
    left.clear();
    right.clear();
    writeIndex = 0;
    resetHeads();
    env = 0.0f;
    historyL = {};
    historyR = {};
    lastL = lastR = 0.0f;
}

Frame TexturePitch::at (int delay) const noexcept
{
    const int n = left.length();
    int i = writeIndex - delay;
    while (i < 0)
        i += n;
    while (i >= n)
        i -= n;
    return { left.at (i), right.at (i) };
}

double TexturePitch::similarity (int reference, int lag, int step) const noexcept
{
    // Both channels count, so material that cancels in a mono sum still
    // lines up. Normalised by the candidate's energy only: the reference's
    // is the same for every lag.
    double product = 0.0, energy = 0.0;
    for (int m = 0; m < matchLength; m += step)
    {
        const Frame a = at (reference + m), b = at (reference - lag + m);
        product += (double) a.l * b.l + (double) a.r * b.r;
        energy += (double) b.l * b.l + (double) b.r * b.r;
    }
    return product / std::sqrt (energy + 1.0e-12);
}

float TexturePitch::correlation (int reference, int lag) const noexcept
{
    double product = 0.0, a2 = 0.0, b2 = 0.0;
    for (int m = 0; m < matchLength; m += fineStep)
    {
        const Frame a = at (reference + m), b = at (reference - lag + m);
        product += (double) a.l * b.l + (double) a.r * b.r;
        a2 += (double) a.l * a.l + (double) a.r * a.r;
        b2 += (double) b.l * b.l + (double) b.r * b.r;
    }
    // Opposed material counts as unrelated (and anything not a number too).
    const double r = product / std::sqrt (a2 * b2 + 1.0e-24);
    return r > 0.0 ? (float) std::min (r, 1.0) : 0.0f;
}

TexturePitch::Splice TexturePitch::chooseSplice (double soundingDelay) const noexcept
{
    const int longest = (int) std::floor (longestSplice);
    const int shortest = (int) std::ceil (shortestSplice);
    if (matchLength < 2 || longest - shortest < 2)
        return { longestSplice, 1.0f };

    // The sounding head's material over the last match length; silence has
    // nothing to line up with.
    const int reference = (int) std::lround (soundingDelay);
    double level = 0.0;
    for (int m = 0; m < matchLength; m += coarseStep)
    {
        const Frame a = at (reference + m);
        level = std::max (level, (double) std::max (std::abs (a.l), std::abs (a.r)));
    }
    if (level < 1.0e-6)
        return { longestSplice, 1.0f };

    // Coarse search from the longest splice down, then every lag around the
    // best one, then a parabola through the best and its neighbours for the
    // fraction of a sample.
    int best = longest;
    double bestScore = -1.0e300;
    for (int lag = longest; lag >= shortest; lag -= coarseStep)
    {
        const double score = similarity (reference, lag, coarseStep);
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }

    const int from = std::max (shortest, best - coarseStep), to = std::min (longest, best + coarseStep);
    bestScore = -1.0e300;
    for (int lag = to; lag >= from; --lag)
    {
        const double score = similarity (reference, lag, fineStep);
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }

    double length = (double) best;
    if (best > shortest && best < longest)
    {
        const double below = similarity (reference, best - 1, fineStep);
        const double above = similarity (reference, best + 1, fineStep);
        const double curve = below - 2.0 * bestScore + above;
        if (curve < 0.0)
            length += std::clamp (0.5 * (below - above) / curve, -0.5, 0.5);
    }
    return { std::clamp (length, shortestSplice, longestSplice), correlation (reference, best) };
}

void TexturePitch::startSplice() noexcept
{
    // The head that faded in now sounds alone; the silent one restarts
    // nearer the present. Whatever the sounding head moved past the splice
    // point carries over, so the pair stays exactly one splice apart.
    const int sounding = newer;
    newer = 1 - newer;
    const auto chosen = chooseSplice (heads[(size_t) sounding]);
    splice = chosen.length;
    spliceCorrelation = chosen.correlation;
    heads[(size_t) newer] = heads[(size_t) sounding] - splice;
}

Frame TexturePitch::process (Frame x, const TextureControls& c) noexcept
{
    left.write (writeIndex, x.l);
    right.write (writeIndex, x.r);

    const float p = std::max (std::abs (x.l), std::abs (x.r));
    if (env < p)
        env = p;
    else
        env = env + 0.0005f * (p - env);

    // Raised-cosine cross-fade over the newer head's way from its start to
    // the splice point. The two gains add up to 1, which keeps the level of
    // material that lines up; the less the two heads' material is alike
    // (correlation r), the more both are raised so that the power
    // a^2 + b^2 + 2ab r of the sum stays 1 (at most 3 dB, halfway through a
    // fade of unrelated material).
    const size_t young = (size_t) newer, old = (size_t) (1 - newer);
    const double travelled = (heads[young] - (spliceDelay - splice)) / splice;
    const float fade = (float) std::clamp (travelled, 0.0, 1.0);
    float gainNew = 0.5f - 0.5f * std::cos (kTexPi * fade);
    float gainOld = 1.0f - gainNew;
    const float power = gainNew * gainNew + gainOld * gainOld + 2.0f * gainNew * gainOld * spliceCorrelation;
    const float lift = 1.0f / std::sqrt (power);
    gainNew *= lift;
    gainOld *= lift;

    const int n = left.length();
    const auto tapNew = TextureRing::placePrecise (writeIndex, heads[young], n);
    const auto tapOld = TextureRing::placePrecise (writeIndex, heads[old], n);
    float rawL = gainNew * left.read (tapNew) + gainOld * left.read (tapOld);
    float rawR = gainNew * right.read (tapNew) + gainOld * right.read (tapOld);

    if (env < 0.0005f)
    {
        historyL = {};
        historyR = {};
        lastL = lastR = 0.0f;
        rawL = rawR = 0.0f;
    }

    const float medL = medianOfThree (rawL, historyL[0], historyL[1]);
    const float medR = medianOfThree (rawR, historyR[0], historyR[1]);
    historyL = { historyL[1], rawL };
    historyR = { historyR[1], rawR };

    const float maxStep = 0.06f + 10.8f * std::min (env, 0.05f);
    lastL = slew (medL, lastL, maxStep);
    lastR = slew (medR, lastR, maxStep);

    // The increment is 0 to 1 - 2^(-7/12), never negative: the heads only
    // move away from the present, and one step reaches at most one splice
    // point.
    heads[0] += c.headIncrement;
    heads[1] += c.headIncrement;
    if (heads[young] >= spliceDelay)
        startSplice();

    if (++writeIndex >= left.length())
        writeIndex = 0;

    return { lastL, lastR };
}
}
