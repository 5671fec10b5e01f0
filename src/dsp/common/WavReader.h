#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cstddef>

// Decodes a RIFF/WAVE file held in memory into a two-channel float buffer.
//
// Returns true when `out` holds the decoded sample (left, right; a mono file is
// duplicated, channels past the second are ignored) and `rate` the file's own
// sample rate. On false the caller ignores both (`rate` may already have been
// written when the failure comes late). 16, 24 and 32-bit integers and 32-bit
// floats are decoded; any other bit depth decodes as silence of the right length.
// Pure decoding: no file access, no resampling.
bool lm_loadWavMemory (const void* data, size_t size, juce::AudioBuffer<float>& out, double& rate);

namespace lm
{
// Float samples are kept as they are within this bound and clamped beyond it;
// a value out there is damage, not audio, and would overflow the level
// measurement of whatever plays the sample.
constexpr float kWavMaxFloatSample = 1000.0f;
}
