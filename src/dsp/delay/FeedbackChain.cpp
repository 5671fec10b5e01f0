/*
 * Runs the saturation and ducking stages on delay echoes, one sample at a time through process()
 * or over runs of up to maxRun samples. A run goes in two halves: listen() moves the ducker's
 * envelope and stores gains in a Heard, then applyRun() or applyPairs() takes the echo through the
 * stages with those gains. The envelope and the per-entry gains carry over from call to call, so
 * input must be heard in time order. prepare() sets the envelope's speeds and setBlock() the stage
 * order; acting() reduces that order to the entries that do something.
 */
#include "dsp/delay/FeedbackChain.h"
#include "dsp/delay/DelayTanh.h"
#include "dsp/delay/DelayWideTanh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lm
{
namespace
{
    // Whether every sample of the run has the very controls of the first.
    bool sameControls (const SaturationControls* sat, int n) noexcept
    {
        // Comparing bits rather than values makes the test strict: 0 and -0 count as different,
        // while a NaN matches an identical NaN. A mismatch only sends the run down the per-sample
        // path.
        const auto same = [] (float x, float y) { return delaytanh::bits (x) == delaytanh::bits (y); };
        for (int j = 1; j < n; ++j)
            if (! (same (sat[j].amount, sat[0].amount) && same (sat[j].drive, sat[0].drive) && same (sat[j].shape, sat[0].shape)
                   && same (sat[j].makeup, sat[0].makeup)))
                return false;
        return true;
    }
}

void FeedbackChain::prepare (double sampleRate) noexcept
{
    duckEnvelope = 0.0f;
    const auto step = [sampleRate] (double seconds)
    {
        // A one-pole step that covers about 63% of the distance to the target in the given time.
        // At 48000 Hz the 0.001 s attack gives 1 - exp(-1/48), about 0.0206, and the 0.15 s
        // release 1 - exp(-1/7200), about 0.00014. A rate of zero or below gives 1, so the
        // envelope jumps straight to each peak.
        return sampleRate > 0.0 ? (float) (1.0 - std::exp (-1.0 / (seconds * sampleRate))) : 1.0f;
    };
    attackStep = step (0.001);
    releaseStep = step (0.15);
}

void FeedbackChain::setBlock (const std::array<int, kNumDelayStageEntries>& newOrder,
                              const std::array<bool, kNumDelayStageEntries>& newDisabled) noexcept
{
    // The kinds are stored unchecked; process() and acting() skip those out of range before using
    // them as an index into the disabled flags.
    order = newOrder;
    disabled = newDisabled;
}

Frame FeedbackChain::saturate (Frame w, const SaturationControls& sat) noexcept
{
    // The two spare lanes are filled with zeros and dropped afterwards, so a frame gets the same
    // arithmetic as a quad.
    const Quad out = saturate (Quad::of (w.l, w.r, 0.0f, 0.0f), sat);
    return { out.lane (0), out.lane (1) };
}

float FeedbackChain::duck (Frame x, float amount) noexcept
{
    // Leaving here keeps the envelope frozen, neither rising nor falling, until the amount goes
    // above rest again.
    if (amount <= 0.001f)
        return 1.0f;

    const float peak = std::max (std::abs (x.l), std::abs (x.r));
    // Rises with the attack step and falls with the release step. From 0 with a peak of 0.5 at
    // 48000 Hz, one sample brings the envelope to about 0.0103, and an amount of 1 then gives a
    // gain of about 1 - 3 × 0.0103 = 0.969. Each ducking entry that listens makes this move, so
    // two entries move the envelope twice per sample.
    duckEnvelope += (peak - duckEnvelope) * (peak > duckEnvelope ? attackStep : releaseStep);
    if (duckEnvelope < duckRestLevel)
        duckEnvelope = 0.0f;
    return duckGainFor (duckEnvelope, amount);
}

void FeedbackChain::duckSilence (float* gains, int n, const float* duckAmount) noexcept
{
    // Silence is never above the envelope, and 0 − e is −e: each sample's
    // release step e + (0 − e) × r is e − e × r, bit for bit, one product and
    // one difference after the last. The envelope only falls, so once at
    // rest it stays there. The envelopes first, then their gains four at a
    // time (the operations of duckGainFor; a resting envelope gives 1).
    float e = duckEnvelope;
    const float r = releaseStep;
    int j = 0;
    if (e != 0.0f)
    {
        for (; j < n; ++j)
        {
            e -= e * r;
            if (e < duckRestLevel)
            {
                e = 0.0f;
                // Leaves j at the first resting sample, so the fill below writes 0 from that
                // sample on. If the envelope does not reach rest, j ends at n and the fill writes
                // nothing.
                break;
            }
            gains[j] = e;
        }
    }
    std::fill (gains + j, gains + n, 0.0f);
    duckEnvelope = e;

    j = 0;
    for (; j + 4 <= n; j += 4)
    {
        // The gains array holds the envelopes up to here, and each is replaced in place by its
        // gain. With n = 10 this loop covers samples 0 to 7 and the scalar loop below takes 8 and
        // 9.
        const Quad c = clampQuad (3.0f * Quad::load (gains + j), 0.0f, 1.0f);
        clampQuad (1.0f - Quad::load (duckAmount + j) * c, 0.05f, 1.0f).store (gains + j);
    }
    for (; j < n; ++j)
        gains[j] = duckGainFor (gains[j], duckAmount[j]);
}

Quad FeedbackChain::process (Quad w, Frame x, const SaturationControls& sat, float duckAmount, bool listen,
                             bool firstSampleOfBlock, std::atomic<float>& duckGain) noexcept
{
    for (size_t i = 0; i < order.size(); ++i)
    {
        const int kind = order[i];
        // The range tests must come before the lookup in disabled, which an unknown kind would
        // index out of bounds.
        if (kind < 0 || kind >= kNumDelayStageEntries || disabled[(size_t) kind])
            continue;

        if (kind == stageSaturation)
        {
            w = saturate (w, sat);
        }
        else if (kind == stageDucking)
        {
            if (listen)
            {
                // The gain is kept by place in the order, not by kind, so two ducking entries each
                // reuse their own when the chain runs again without listening. On the block's
                // first sample the later entry's gain is the one left published.
                entryGain[i] = duck (x, duckAmount);
                if (firstSampleOfBlock)
                    duckGain.store (entryGain[i], std::memory_order_relaxed);
            }
            w = w * entryGain[i];
        }
    }
    return w;
}

FeedbackChain::Acting FeedbackChain::acting() const noexcept
{
    Acting a;
    for (size_t i = 0; i < order.size(); ++i)
    {
        const int kind = order[i];
        if (kind < 0 || kind >= kNumDelayStageEntries || disabled[(size_t) kind])
            continue;
        if (kind != stageSaturation && kind != stageDucking)
            continue;
        // Both arrays are written at the same index, as the count moves on only in the second
        // line. The default order with nothing disabled gives entries 0 and 2, a count of 2 and
        // one duck.
        a.kinds[a.count] = kind;
        a.entries[a.count++] = (int) i;
        if (kind == stageDucking)
            ++a.ducks;
    }
    return a;
}

int FeedbackChain::saturationEntries() const noexcept
{
    const Acting a = acting();
    // acting() lists only saturation and ducking, so what is not a duck is a saturation entry.
    return a.count - a.ducks;
}

bool FeedbackChain::duckingActs() const noexcept
{
    return acting().ducks > 0;
}

void FeedbackChain::duckRun (const Acting& a, float (*gains)[maxRun], int n, const float* inL, const float* inR,
                             const float* duckAmount, bool firstSampleOfBlock, std::atomic<float>& duckGain) noexcept
{
    // The ducker hears each sample in turn, its entries in order.
    for (int j = 0; j < n; ++j)
    {
        const Frame x { inL[j], inR[j] };
        for (int k = 0; k < a.count; ++k)
        {
            if (a.kinds[k] != stageDucking)
                continue;
            // Two indices are in play: k counts acting entries and picks the row of gains, while i
            // is the entry's place in the full order and picks entryGain.
            const auto i = (size_t) a.entries[k];
            entryGain[i] = duckAmount[j] <= 0.001f ? 1.0f : duck (x, duckAmount[j]);   // duck() gives 1 there at once
            if (firstSampleOfBlock && j == 0)
                duckGain.store (entryGain[i], std::memory_order_relaxed);
            gains[k][j] = entryGain[i];
        }
    }
}

void FeedbackChain::listenToSilence (int n, float duckAmount, bool firstSampleOfBlock, std::atomic<float>& duckGain) noexcept
{
    const Acting a = acting();
    if (a.ducks == 0 || n <= 0)
        return;

    // At rest (its amount, or its envelope with nothing to hear) each ducker
    // gives exactly 1 and the envelope stays.
    if (duckAmount <= 0.001f || duckEnvelope == 0.0f)
    {
        // The entry gains are set even at rest, because a later process() without listening would
        // otherwise reuse an older gain.
        for (int k = 0; k < a.count; ++k)
            if (a.kinds[k] == stageDucking)
                entryGain[(size_t) a.entries[k]] = 1.0f;
        if (firstSampleOfBlock)
            duckGain.store (1.0f, std::memory_order_relaxed);
        return;
    }

    // One ducker: the envelope falls as in a silent run.
    if (a.ducks == 1)
    {
        int k = 0;
        while (a.kinds[k] != stageDucking)
            ++k;
        float amounts[maxRun], gains[maxRun];
        // The amount is the same throughout, so one filled array serves each chunk. The test above
        // has ruled out amounts at rest, for which the envelope would have to hold instead of
        // fall.
        std::fill (amounts, amounts + std::min (n, maxRun), duckAmount);
        for (int done = 0; done < n;)
        {
            // The local arrays hold maxRun values, so a long silence goes in chunks: n = 150 runs
            // as 64, 64 and 22, with the envelope carried between them by duckSilence().
            const int m = std::min (maxRun, n - done);
            duckSilence (gains, m, amounts);
            if (firstSampleOfBlock && done == 0)
                duckGain.store (gains[0], std::memory_order_relaxed);
            entryGain[(size_t) a.entries[k]] = gains[m - 1];
            done += m;
        }
        return;
    }

    // With several duckers the envelope takes one release step per ducker in each sample, which
    // duckSilence() does not model, so they are stepped one by one.
    const Frame silence { 0.0f, 0.0f };
    for (int j = 0; j < n; ++j)
    {
        for (int k = 0; k < a.count; ++k)
        {
            if (a.kinds[k] != stageDucking)
                continue;
            const auto i = (size_t) a.entries[k];
            entryGain[i] = duck (silence, duckAmount);
            if (firstSampleOfBlock && j == 0)
                duckGain.store (entryGain[i], std::memory_order_relaxed);
        }
    }
}

// The ducker over a run. Where its amount stays at rest, or its envelope
// rests and it hears only silence, each sample gives exactly 1 without moving
// the envelope: its entries drop out of the run. One ducker hearing only
// silence at an amount above rest only lets its envelope fall.
int FeedbackChain::listenShortcut (Heard& h, int n, const float* inL, const float* inR, const float* duckAmount,
                                   bool firstSampleOfBlock, std::atomic<float>& duckGain) noexcept
{
    Acting& a = h.acting;
    if (a.ducks == 0)
        return -1;
    int acts = 0;
    uint32_t heard = 0;
    for (int j = 0; j < n; ++j)
    {
        acts += duckAmount[j] <= 0.001f ? 0 : 1;
        heard |= delaytanh::bits (inL[j]) | delaytanh::bits (inR[j]);
    }
    // Masking off the sign bit lets -0 count as silence; any other value, NaN included, leaves a
    // bit set.
    const bool silent = (heard & 0x7fffffffu) == 0;

    if (acts == 0 || (silent && duckEnvelope == 0.0f))
    {
        int kept = 0;
        for (int k = 0; k < a.count; ++k)
        {
            if (a.kinds[k] == stageDucking)
            {
                entryGain[(size_t) a.entries[k]] = 1.0f;
                if (firstSampleOfBlock)
                    duckGain.store (1.0f, std::memory_order_relaxed);
                continue;
            }
            // Closes the gaps in place. kept is never ahead of k, so no unread entry is
            // overwritten. The rows of gains need no matching move, since only ducking entries use
            // them and none remain.
            a.kinds[kept] = a.kinds[k];
            a.entries[kept++] = a.entries[k];
        }
        a.count = kept;
        a.ducks = 0;
        return -1;
    }

    int k = 0;
    if (a.ducks == 1)
        while (a.kinds[k] != stageDucking)
            ++k;
    // Each amount must be above rest: a sample at rest holds the envelope, whereas duckSilence()
    // lowers it at each sample. Mixed runs therefore go sample by sample.
    if (silent && acts == n && a.ducks == 1)
    {
        duckSilence (h.gains[k], n, duckAmount);
        entryGain[(size_t) a.entries[k]] = h.gains[k][n - 1];
        if (firstSampleOfBlock)
            duckGain.store (h.gains[k][0], std::memory_order_relaxed);
        return -1;
    }
    return a.ducks == 1 ? k : -2;
}

void FeedbackChain::listen (Heard& h, int n, const float* inL, const float* inR, const float* duckAmount, bool firstSampleOfBlock,
                            std::atomic<float>& duckGain) noexcept
{
    // The empty callable makes this the plain listener, sharing one implementation with the
    // interleaved form.
    listenAlong (h, n, inL, inR, duckAmount, firstSampleOfBlock, duckGain, [] (int) {});
}

void FeedbackChain::processRun (Quad* w, int n, const float* inL, const float* inR, const SaturationControls* sat,
                                const float* duckAmount, bool firstSampleOfBlock, std::atomic<float>& duckGain) noexcept
{
    if (n <= 0)
        return;
    // The gains start uninitialised. Listening fills the rows of the ducking entries still in the
    // list, and the apply step reads no others. A row holds maxRun values, so n must not exceed
    // that.
    Heard h;
    listen (h, n, inL, inR, duckAmount, firstSampleOfBlock, duckGain);
    applyRun (w, n, sat, h);
}

void FeedbackChain::processPairs (Quad* w, int n, const float* inL, const float* inR, const SaturationControls* sat,
                                  const float* duckAmount, bool firstSampleOfBlock, std::atomic<float>& duckGain) noexcept
{
    if (n <= 0)
        return;
    Heard h;
    listen (h, n, inL, inR, duckAmount, firstSampleOfBlock, duckGain);
    applyPairs (w, n, sat, h);
}

void FeedbackChain::applyRun (Quad* w, int n, const SaturationControls* sat, const Heard& h) const noexcept
{
    const Acting& a = h.acting;
    const auto& gains = h.gains;
    if (a.count == 0 || n <= 0)
        return;

    // Steady saturation controls: stage by stage over the whole run, each
    // sample still meeting the stages in order.
    if (sameControls (sat, n))
    {
        for (int k = 0; k < a.count; ++k)
        {
            if (a.kinds[k] == stageSaturation)
            {
                // The run is handed over as one flat array of 4 × n floats, which is possible
                // because one set of controls holds for the whole run.
                delaywide::saturateInPlace (reinterpret_cast<float*> (w), 4 * n, sat[0]);
                continue;
            }
            for (int j = 0; j < n; ++j)
                w[j] = w[j] * gains[k][j];
        }
        return;
    }

    if (a.count == 1 && a.kinds[0] == stageSaturation)
    {
        for (int j = 0; j < n; ++j)
            w[j] = saturate (w[j], sat[j]);
        return;
    }
    for (int j = 0; j < n; ++j)
    {
        Quad v = w[j];
        // With controls that vary, each sample goes through the whole chain before the next, using
        // its own controls and its own column of gains.
        for (int k = 0; k < a.count; ++k)
            v = a.kinds[k] == stageSaturation ? saturate (v, sat[j]) : v * gains[k][j];
        w[j] = v;
    }
}

void FeedbackChain::applyPairs (Quad* w, int n, const SaturationControls* sat, const Heard& h) const noexcept
{
    const Acting& a = h.acting;
    const auto& gains = h.gains;
    if (a.count == 0 || n <= 0)
        return;

    // Steady saturation controls: as in processRun.
    if (sameControls (sat, n))
    {
        for (int k = 0; k < a.count; ++k)
        {
            if (a.kinds[k] == stageSaturation)
            {
                // Rounds up to whole quads: n = 5 fills three, so 12 floats are processed,
                // including the two unused lanes of the last.
                delaywide::saturateInPlace (reinterpret_cast<float*> (w), 4 * ((n + 1) / 2), sat[0]);
                continue;
            }
            for (int j = 0; j < n; j += 2)
            {
                // An odd run has no partner for its last sample, so that sample's own gain is used
                // for the spare lanes and nothing past n is read. With n = 5, j = 4 gives j1 = 4.
                const int j1 = j + 1 < n ? j + 1 : j;
                w[j / 2] = w[j / 2] * Quad::of (gains[k][j], gains[k][j], gains[k][j1], gains[k][j1]);
            }
        }
        return;
    }

    if (a.count == 1 && a.kinds[0] == stageSaturation)
    {
        for (int j = 0; j < n; j += 2)
        {
            const int j1 = j + 1 < n ? j + 1 : j;
            w[j / 2] = saturatePair (w[j / 2], sat[j], sat[j1]);
        }
        return;
    }
    for (int j = 0; j < n; j += 2)
    {
        const int j1 = j + 1 < n ? j + 1 : j;
        Quad v = w[j / 2];
        for (int k = 0; k < a.count; ++k)
            v = a.kinds[k] == stageSaturation ? saturatePair (v, sat[j], sat[j1])
                                              : v * Quad::of (gains[k][j], gains[k][j], gains[k][j1], gains[k][j1]);
        w[j / 2] = v;
    }
}
}
