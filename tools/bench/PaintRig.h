#pragma once

#include "ui/editor/PluginEditor.h"
#include "ui/look/UiClock.h"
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

// LM_PAINT_STEP_CLOCK=1: the UI clock moves on 1/30 s a tick rather than with
// the wall clock, so a run under a profiler paints the same frames from run to
// run (its instruction counts compare).
struct SteppedUiClock
{
    SteppedUiClock()
    {
        if (on)
            lm::setUiClock ([this] { return ms; });
    }
    ~SteppedUiClock()
    {
        if (on)
            lm::setUiClock ({});
    }
    void step() noexcept { ms += 1000.0 / 30.0; }

    const bool on = juce::SystemStats::getEnvironmentVariable ("LM_PAINT_STEP_CLOCK", {}).isNotEmpty();
    double ms = 1.0e6;
};

// A mark between frames for a run under callgrind (LM_PAINT_CG_DUMP=1): the
// counts so far are written out under `name` and begun afresh, so each frame's
// instructions read from a file of their own. Does nothing otherwise.
void markFrame (const char* name);
}
