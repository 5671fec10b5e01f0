#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The hologram stroke: a polyline whose points drop out by a time-stepped hash
// and wander by value noise, drawn as an optional deep-blue chroma pass offset
// `chroma` units to the right, under a core pass in `colour`.
//  time    seconds (the drop pattern changes eight times a second)
//  alpha   opacity of the core pass (clamped to 0..1); the chroma pass uses 0.42 × alpha
//  width   core line width; the chroma pass is 0.9 wider
//  seed    offset of this stroke's jitter noise
//  chroma  rightward offset of the chroma pass; <= 0: no chroma pass
//  keep    a point stays while its hash is <= keep (1 or more keeps every point)
//  jitter  amplitude of the wander in units
void lmhStroke (juce::Graphics& g, const std::vector<juce::Point<float>>& points, float time,
                juce::Colour colour, float alpha, float width, float seed, float chroma, float keep, float jitter);

// The same stroke over the straight line from (x1, y1) to (x2, y2), cut into
// `segments` equal steps (segments + 1 points); fewer than one step draws nothing.
void lmhLine (juce::Graphics& g, float x1, float y1, float x2, float y2, float time, juce::Colour colour,
              float alpha, float width, float seed, float chroma, int segments, float keep, float jitter);

namespace lm
{
    // The path of one pass (x offset `offsetX`): kept and moved points, each run
    // of at least two consecutive kept points one sub-path.
    juce::Path hologramPassPath (const std::vector<juce::Point<float>>& points, float time, float seed,
                                 float offsetX, float keep, float jitter);

    // The same path made into `path` (cleared first; its room is kept).
    void makeHologramPassPath (juce::Path& path, const std::vector<juce::Point<float>>& points, float time, float seed,
                               float offsetX, float keep, float jitter);
}
