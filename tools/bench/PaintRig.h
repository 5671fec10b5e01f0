#pragma once

#include "ui/editor/PluginEditor.h"
#include "../../tests/support/RepaintRecorder.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numeric>
#include <vector>

// What the painting cases share: the editor with its window in front, the
// clock and the list of frame times.
namespace bench
{
// The editor as it runs with its window in front.
class FrontEditor : public LarkmoorAudioProcessorEditor
{
public:
    using LarkmoorAudioProcessorEditor::LarkmoorAudioProcessorEditor;

protected:
    bool isWindowFocusedForTick() override { return true; }
};

// Wall-clock milliseconds, or with LM_PAINT_CPU_CLOCK set the thread's own
// processor time (steadier when other work shares the core).
inline double nowMs()
{
    static const bool cpuClock = juce::SystemStats::getEnvironmentVariable ("LM_PAINT_CPU_CLOCK", {}).isNotEmpty();
    if (cpuClock)
    {
        timespec ts {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
        return (double) ts.tv_sec * 1000.0 + (double) ts.tv_nsec / 1.0e6;
    }
    return juce::Time::getMillisecondCounterHiRes();
}

struct Frames
{
    std::vector<double> ms;
    double mean() const { return ms.empty() ? 0.0 : std::accumulate (ms.begin(), ms.end(), 0.0) / (double) ms.size(); }
    double worst() const { return ms.empty() ? 0.0 : *std::max_element (ms.begin(), ms.end()); }
};
}

