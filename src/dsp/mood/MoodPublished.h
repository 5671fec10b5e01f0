#pragma once

#include "dsp/mood/ChopLoopBuffer.h"

#include <atomic>

namespace lm
{
// What the MOOD engine publishes for the Mood and Chop page (and the bar
// length the DIFFUSION field capture reads). The engine writes every field
// on the audio thread; readers only read.
struct MoodPublished
{
    ChopLoopBuffer moodLoopBuffer;               // the captured bar
    std::atomic<int> moodLoopLength { 0 };       // frames in it; 0 outside CHOP mode
    std::atomic<int> chopStep { 0 };
    std::atomic<float> chopStepPhase { 0.0f };
    // Four beats in samples (at least 1024), for the DIFFUSION field capture.
    std::atomic<int> samplesPerBar { 96000 };
};
}
