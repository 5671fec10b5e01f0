/*
 * Turns recorded gesture lanes into one compact text and back. Writing streams each lane through
 * appendLane and formats points by hand; reading splits the text on "|", ":" and "," in turn and
 * drops pieces that do not fit the limits given. Both directions must agree on those separators,
 * and the lane number travels inside each piece, so skipped empty lanes do not shift the others.
 */
#include "presets/engine/GestureText.h"
#include "presets/engine/EnginePresetFiles.h"
#include "core/ParameterText.h"

#include <cmath>

namespace lm::gesturetext
{
namespace
{
    // Pieces between separators, empty ones kept ("a,,b" gives three).
    juce::StringArray split (const juce::String& text, const char* separator)
    {
        juce::StringArray pieces;
        pieces.addTokens (text, separator, {});
        return pieces;
    }

    // A point as fourDecimals writes it ("0.5000", "-1.2500", no "-0.0000"),
    // made by hand: a text of 57 full lanes holds 34200 points, and the
    // framework's number formatting goes through a stream for each one.
    // Values too large for the integer path, and non-numbers, take fourDecimals.
    void appendPoint (juce::MemoryOutputStream& out, double value)
    {
        // Below this limit the scaled value has at most 14 digits, which fits the 64-bit integer
        // and, with point and sign, the 32-character buffer.
        if (! std::isfinite (value) || std::abs (value) >= 1.0e9)
        {
            out << fourDecimals (value);
            return;
        }
        // Rounding to an integer comes before the sign test, so -0.00004 becomes 0 and gets no
        // minus sign.
        const auto scaled = (long long) std::llround (value * 10000.0);
        char buffer[32];
        int end = (int) sizeof (buffer);
        auto magnitude = (unsigned long long) (scaled < 0 ? -scaled : scaled);
        // Digits come out last first, so the buffer fills from its end. Always taking four pads
        // small fractions: -1.25 is 12500 here, giving "2500", then the point, "1" and "-".
        for (int digit = 0; digit < 4; ++digit)
        {
            buffer[--end] = (char) ('0' + (int) (magnitude % 10));
            magnitude /= 10;
        }
        buffer[--end] = '.';
        // Runs at least once, so 0.5 gets its leading zero.
        do
        {
            buffer[--end] = (char) ('0' + (int) (magnitude % 10));
            magnitude /= 10;
        } while (magnitude > 0);
        if (scaled < 0)
            buffer[--end] = '-';
        out.write (buffer + end, (size_t) ((int) sizeof (buffer) - end));
    }
}

void appendLane (juce::MemoryOutputStream& text, int lane, const float* points, int count)
{
    if (points == nullptr || count < 1 || lane < 0)
        return;

    text << juce::String (lane) << ":" << juce::String (count) << ":";
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            text << ",";
        appendPoint (text, (double) points[i]);
    }
    text << "|";
}

void appendLane (juce::String& text, int lane, const float* points, int count)
{
    juce::MemoryOutputStream piece;
    appendLane (piece, lane, points, count);
    text += piece.toString();
}

juce::String write (const Lanes& lanes)
{
    juce::MemoryOutputStream text;
    // Empty lanes reach appendLane with count 0 and leave no entry.
    for (size_t lane = 0; lane < lanes.size(); ++lane)
        appendLane (text, (int) lane, lanes[lane].data(), (int) lanes[lane].size());
    return text.toString();
}

Lanes read (const juce::String& text, int laneCount, int capacity)
{
    // A negative count is raised to 0 first, since cast to size_t it would ask for an enormous
    // vector.
    Lanes lanes ((size_t) juce::jmax (0, laneCount));

    for (auto& piece : split (text, "|"))
    {
        // The "|" closing the last entry leaves an empty piece behind it.
        if (piece.isEmpty())
            continue;

        const auto fields = split (piece, ":");
        if (fields.size() < 3)
            continue;

        const int lane = text::leadingInteger (fields[0]);
        const int count = text::leadingInteger (fields[1]);
        if (lane < 0 || lane >= laneCount || count < 1 || count > capacity)
            continue;

        const auto values = fields[2].isEmpty() ? juce::StringArray() : split (fields[2], ",");
        // The smaller number wins: "3:4:0.5,1" gives lane 3 two points, "3:1:0.5,1" gives it one.
        const int n = juce::jmin (count, values.size());

        auto& points = lanes[(size_t) lane];
        // Replaces the whole lane, so a later, shorter piece leaves no points of an earlier one.
        points.assign ((size_t) n, 0.0f);
        for (int i = 0; i < n; ++i)
        {
            const auto v = (float) text::leadingNumber (values[i]);
            points[(size_t) i] = std::isfinite (v) ? v : 0.0f;
        }
    }
    return lanes;
}

Lanes read (const juce::String& text, const Kind& kind)
{
    return read (text, kind.laneCount, kind.capacity);
}

bool anyLaneHasData (const Lanes& lanes)
{
    for (auto& lane : lanes)
        if (! lane.empty())
            return true;
    return false;
}
}
