#pragma once

#include "dsp/common/Frame.h"
#include "dsp/texture/TextureControls.h"
#include "dsp/texture/TextureRing.h"
#include "dsp/texture/TextureStereo.h"

#include <array>
#include <vector>

namespace lm
{
// Stepped pitch drop of 0 to 7 semitones. Two read heads travel a 70 ms
// window at the head increment: one sounds while the other fades in behind
// it, nearer the present, and takes over. Each new head starts where the
// input repeats itself (a period, or a whole number of them, up to half the
// window away), so a hand-over neither drops nor adds a cycle and the heard
// pitch is the dropped one. The raised-cosine gains add up to 1 for material
// that lines up and keep its power where it does not, so no frequency
// cancels and no hand-over dips. A gate, a three-point median and a slew
// limiter clean the result.
class TexturePitch
{
public:
    // Sizes and clears the rings for a rate (the only allocation).
    void prepare (double sampleRate);
    void clear() noexcept;

    Frame process (Frame x, const TextureControls& c) noexcept;
    // process() over a stretch in place, each result faded in by `fade`
    // from its input as the engine does.
    // With `PerSample`, c holds each sample's controls and a sample whose
    // drop fails the run test is left as it is; else c[0] holds for all.
    template <bool PerSample>
    void processStretch (TexPair* x, int numSamples, const TextureControls* c, float fade) noexcept;

    int ringLength() const noexcept { return left.length(); }
    int window() const noexcept { return windowLength; }
    float envelope() const noexcept { return env; }

    // Whether the splice search scores four lags a register (set by
    // prepare() where the processor has AVX2; the same bits either way).
    bool wide = false;

private:
    void resetHeads() noexcept;
    void startSplice() noexcept;
    struct Splice
    {
        double length = 0.0;
        float correlation = 1.0f;   // of the two heads' material, 0..1
    };
    Splice chooseSplice (double soundingDelay) noexcept;
    // How well the input `lag` samples nearer the present matches the one at
    // `reference` delay, over the match length read every `step` samples.
    // Reads the stretch gathered by gatherRecent.
    double similarity (int reference, int lag, int step) const noexcept;
    // Two lags at once, each the very number similarity() gives.
    void similarityPair (int reference, int lagA, int lagB, int step, double& scoreA, double& scoreB) const noexcept;
    // `lanes` (4 or 16) lags at once, lagHigh and each `step` nearer the
    // present, scored over every `step`-th sample (step 1 or coarseStep):
    // each score the very number similarity() gives. Where `wide` only.
    void similarityLanes (int reference, int lagHigh, int step, int lanes, double* scores) const noexcept;
    float correlation (int reference, int lag) const noexcept;
    Frame at (int delay) const noexcept;   // both rings, a whole number of samples back
    // Copies both rings from `fromDelay` back over the search's stretch, in
    // double, ordered by delay, so the search reads them without wrapping.
    void gatherRecent (int fromDelay) noexcept;

    TextureRing left, right;
    int writeIndex = 0;
    int windowLength = 1;

    // Splice geometry for the prepared rate. A new head starts when the one
    // fading in reaches `spliceDelay` (half the window), `splice` samples
    // nearer the present; the pair stays inside the window.
    double spliceDelay = 0.5;
    double longestSplice = 0.5, shortestSplice = 0.5;
    int matchLength = 0, coarseStep = 1, fineStep = 1;

    // The searched stretch (sized by preparation): recentL[k] is the left
    // channel `recentFrom + k` samples back.
    std::vector<double> recentL, recentR;
    int recentFrom = 0;
    // The same stretch split by place modulo coarseStep (where wide and
    // coarseStep > 1): row r, entry j holds recent[j × coarseStep + r], so
    // the coarse search's four neighbouring lags read side by side.
    std::vector<double> phasedL, phasedR;
    int phasedRow = 0;

    std::array<double, 2> heads {};
    int newer = 0;          // the head fading in; the other one fades out
    double splice = 0.5;    // heads[1 - newer] - heads[newer]
    float spliceCorrelation = 1.0f;

    float env = 0.0f;
    std::array<float, 2> historyL {}, historyR {};   // older, newer
    float lastL = 0.0f, lastR = 0.0f;
};
}
