// Renders of the benchmark's cases, to check that a change to an engine's
// code leaves its sound as it was.
//
//   larkmoor_bench --render DIR [--case NAME]   writes DIR/<case>.f32 (float, L/R interleaved)
//   larkmoor_bench --compare OLD NEW            per render in NEW, the largest sample difference
//                                               from its namesake in OLD, and
//                                               where it is larger than 1e-4, how far the two
//                                               long-term spectra (third-octave bands) lie apart
#pragma once

#include "BenchCases.h"

namespace bench
{
void renderCase (const Case& c, const juce::AudioBuffer<float>& signal, const juce::File& file);
int compareRenders (const juce::File& oldFolder, const juce::File& newFolder);
}
