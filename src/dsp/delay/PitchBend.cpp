/*
 * Turns the bend settings and the host's timeline into one bend value in semitones per block.
 * runBlock moves the beat position on, asks triggers whether a bend is due, lets startBend draw
 * its interval, and then follows a rise, hold and fall timed by elapsed. PitchStage::prepare
 * readies the two shifters that play the bend.
 */
#include "dsp/delay/PitchBend.h"

#include <cmath>

namespace lm
{
PitchBendTiming PitchBendPilot::timingFor (float pilot) noexcept
{
    if (pilot < 0.33f)
        return PitchBendTiming::sync;
    if (pilot < 0.66f)
        return PitchBendTiming::loose;
    return PitchBendTiming::free;
}

bool PitchBendPilot::triggers (PitchBendTiming timing, float rate, double blockSeconds) noexcept
{
    if (timing == PitchBendTiming::free)
    {
        // At rate 0.25 this gains 0.27 a second, so an interval of 1 lasts about 3.7 seconds. Each
        // new interval is drawn between 0.3 and 1.7.
        freeAccumulator += (0.5f * rate + 0.01f) * (float) blockSeconds * 2.0f;
        if (freeAccumulator < freeInterval)
            return false;
        freeAccumulator = 0.0f;
        const float u = random.nextFloat();
        freeInterval = 1.0f + 0.7f * (2.0f * u - 1.0f);
        return true;
    }

    // From 2 beats at rate 0 down to a quarter beat at rate 1.
    const double stepBeats = std::max (0.25, 2.0 - 1.75 * (double) rate);
    const double stepPosition = std::floor (beatPosition / stepBeats);
    // A position the grid cannot count (not finite, or beyond any host's
    // timeline) fires nothing.
    if (! (std::abs (stepPosition) < 9.0e15))
        return false;

    const auto step = (int64_t) stepPosition;
    if (step == lastStep)
        return false;
    // Stored before the draw below, so a step that loses it is not drawn again in the next block.
    lastStep = step;

    if (timing == PitchBendTiming::sync)
        return true;
    return random.nextFloat() < 0.4f;
}

void PitchBendPilot::startBend (float range) noexcept
{
    // Range 0.5 gives 9 semitones, which admits 5 and 7 but not 12.
    const float maxInterval = range * 7.0f + 5.5f;
    float candidates[3] = { 5.0f, 0.0f, 0.0f };
    int count = 1;
    if (maxInterval >= 7.0f)
        candidates[count++] = 7.0f;
    if (maxInterval >= 12.0f)
        candidates[count++] = 12.0f;

    const float interval = candidates[random.nextInt (count)];
    const float u = random.nextFloat();
    targetSemitones = u < 0.25f ? -interval : interval;
    bending = true;
    elapsed = 0.0f;
}

void PitchBendPilot::runBlock (const PitchBendSettings& s, double tempo, bool playing, double position, int numSamples,
                               double sampleRate) noexcept
{
    const double blockSeconds = sampleRate > 0.0 ? (double) numSamples / sampleRate : 0.0;

    enabled = s.on;
    if (! enabled)
    {
        bending = false;
        bendSemitones = 0.0f;
        return;
    }

    if (playing)
        beatPosition = position;
    else
        beatPosition += tempo * blockSeconds / 60.0;

    // Asked even during a bend, so steps passed meanwhile are used up rather than saved.
    const bool trigger = triggers (timingFor (s.pilot), s.rate, blockSeconds);
    // Seconds for each glide: 0.24 at gravity 0, 0.03 at 100.
    const float glide = 0.24f - 0.21f * s.gravity / 100.0f;

    if (trigger && ! bending)
        startBend (s.range);

    if (bending)
    {
        elapsed += (float) blockSeconds;
        if (elapsed < glide)
            bendSemitones = elapsed / glide * targetSemitones;
        else if (elapsed < glide + 1.0f)
            bendSemitones = targetSemitones;
        else if (elapsed < 2.0f * glide + 1.0f)
            bendSemitones = (1.0f - (elapsed - glide - 1.0f) / glide) * targetSemitones;
        else
        {
            bendSemitones = 0.0f;
            bending = false;
        }
    }
    else
    {
        bendSemitones = 0.0f;
    }
}

void PitchStage::prepare() noexcept
{
    pvShifterL.prepare();
    pvShifterR.prepare();
    // With stopAtRest the shifters start stopped, and the first bend restarts them.
    shifterWeight = stopAtRest ? 0.0f : 1.0f;
}
}
