#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The text form of recorded gesture lanes, stored as properties of the
// parameter tree's state: per lane that holds points, in increasing lane
// order, `lane:count:p0,p1,...|` with every point written with four decimals.
namespace lm::gesturetext
{
// One recorder's text: its state property, its lane count and the most
// points a lane accepts on reading.
struct Kind
{
    const char* property;
    int laneCount;
    int capacity;
};

inline constexpr Kind delay { "gestureDelay", 57, 600 };   // the editor's DELAY, MOOD and CHOP lanes
inline constexpr Kind texture { "gestureTexture", 16, 300 };
inline constexpr Kind harmonic { "gestureHarmonic", 13, 300 };
inline constexpr Kind diffusion { "gestureDiffusion", 18, 300 };

// Points per lane; an empty lane holds no data.
using Lanes = std::vector<std::vector<float>>;

// One entry: lane, ":", count, ":", the points joined by ",", "|".
// Nothing is appended for a count below 1 or null points.
void appendLane (juce::String& text, int lane, const float* points, int count);
// The same into a stream: the way to build a long text (a string grown one
// piece at a time is measured and copied again on every piece).
void appendLane (juce::MemoryOutputStream& text, int lane, const float* points, int count);

// The whole text of a recorder's lanes (empty when no lane holds points).
juce::String write (const Lanes& lanes);

// Reads a text leniently: pieces between "|" that are empty, have fewer than
// three ":" fields, name a lane outside 0..laneCount-1 or a count outside
// 1..capacity are skipped; a lane takes min(count, points given) points, a
// point that is not a number reading as 0; a later piece for a lane replaces
// an earlier one. Points are returned as read, not clamped. The result always
// holds laneCount lanes.
Lanes read (const juce::String& text, int laneCount, int capacity);
Lanes read (const juce::String& text, const Kind& kind);

// True when some lane holds points.
bool anyLaneHasData (const Lanes& lanes);
}
