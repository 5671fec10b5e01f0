#include "Paint.h"
#include "PaintRig.h"

#include "core/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"
#include "ui/editor/home/TitleBar.h"

#include <algorithm>
#include <ctime>
#include <malloc.h>
#include <sys/resource.h>
#include <cstdio>
#include <numeric>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
 #include <valgrind/callgrind.h>
#endif

namespace juce
{
    // The framework's own step of its message loop (declared in its sources).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace bench
{
void markFrame (const char* name)
{
#ifdef CALLGRIND_DUMP_STATS_AT
    static const bool on = juce::SystemStats::getEnvironmentVariable ("LM_PAINT_CG_DUMP", {}).isNotEmpty();
    if (on)
        CALLGRIND_DUMP_STATS_AT (name);
#else
    juce::ignoreUnused (name);
#endif
}

namespace
{
// The flip cases' UI clock (see SteppedUiClock), moved on by each frame.
SteppedUiClock* flipClock = nullptr;

// One frame as the host would run it: the tick, then the whole window painted,
// or with a recorder only the region the tick asked to repaint (as a window does).
double frame (FrontEditor& editor, juce::Image& canvas, float scale, lmtest::RepaintRecorder* recorder = nullptr)
{
    const double start = nowMs();
    if (flipClock != nullptr)
        flipClock->step();
    editor.timerCallback();
    if (recorder != nullptr)
    {
        const auto asked = recorder->take (editor.getLocalBounds());
        if (! asked.isEmpty())
        {
            const auto pixels = lmtest::toCanvasPixels (asked, scale);
            for (const auto& r : pixels)
                canvas.clear (r);   // as the window clears what it repaints
            juce::Graphics g (canvas);
            g.reduceClipRegion (pixels);
            g.addTransform (juce::AffineTransform::scale (scale));
            editor.paintEntireComponent (g, true);
        }
    }
    else
    {
        juce::Graphics g (canvas);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.paintEntireComponent (g, true);
    }
    return nowMs() - start;
}

// The minor page faults of the calling thread so far (fresh memory touched).
long minorFaults()
{
    rusage usage {};
    return getrusage (RUSAGE_THREAD, &usage) == 0 ? usage.ru_minflt : 0;
}

// LM_PAINT_FLIP_DUMP=<dir> writes every flip and slide frame's canvas there
// (raw pixels, one file a frame), to compare the pictures of two builds.
void dumpCanvas (const juce::Image& canvas, const char* what, int index)
{
    static const auto dir = juce::SystemStats::getEnvironmentVariable ("LM_PAINT_FLIP_DUMP", {});
    if (dir.isEmpty())
        return;
    static int count = 0;
    const juce::Image::BitmapData data (canvas, juce::Image::BitmapData::readOnly);
    juce::MemoryBlock block;
    for (int y = 0; y < data.height; ++y)
        block.append (data.getLinePointer (y), (size_t) (data.width * data.pixelStride));
    juce::File (dir).getChildFile (juce::String::formatted ("%03d-%s-%02d.raw", count++, what, index)).replaceWithData (block.getData(), block.getSize());
}

void print (const char* name, const Frames& f)
{
    std::printf ("%-44s  mean %6.2f ms  worst %6.2f ms  %5.1f %% of a core at 33 ms\n", name, f.mean(), f.worst(),
                 100.0 * f.mean() / 33.0);
}

// Opens the page of slot 1 (LM_PAINT_FLIP_SLOT=<0..4> picks another) through
// its flip and prints the flip's frames: all of them, those of the card flying
// and the one the page opens on; then the page's next 15 frames (its opening
// glow still ramping up).
// LM_PAINT_FLIP_TRACE prints each frame with the pages it touched afresh.
void timeFlip (FrontEditor& editor, juce::Image& canvas, const char* name)
{
    Frames flip, flying, landing;
    std::vector<long> faults;
    std::vector<double> starts;   // the monotonic clock at each frame's start (s), to match a profiler's
    static int flips = 0;
    ++flips;
    editor.openEngineFromSlot (juce::jlimit (0, 4, juce::SystemStats::getEnvironmentVariable ("LM_PAINT_FLIP_SLOT", "1").getIntValue()));
    markFrame (juce::String::formatted ("flip%d-before", flips).toRawUTF8());
    Frames after;
    for (int i = 0; i < 40; ++i)
    {
        if (i > 0)
            markFrame (juce::String::formatted ("flip%d-frame%02d", flips, i - 1).toRawUTF8());
        const long before = minorFaults();
        timespec ts {};
        clock_gettime (CLOCK_MONOTONIC, &ts);
        starts.push_back ((double) ts.tv_sec + (double) ts.tv_nsec / 1.0e9);
        const double ms = frame (editor, canvas, 1.0f);
        dumpCanvas (canvas, "flip", i);
        faults.push_back (minorFaults() - before);
        if (i == 39)
            markFrame (juce::String::formatted ("flip%d-frame%02d", flips, i).toRawUTF8());
        if (i >= 25)
        {
            after.ms.push_back (ms);
            continue;
        }
        flip.ms.push_back (ms);
        // The frame the page opens on also paints the page for the first time.
        (editor.frameState().pageOpen ? landing : flying).ms.push_back (ms);
    }
    print (name, flip);
    std::printf ("  (the %s page)\n", lm::kEngineNames[juce::jlimit (0, lm::kNumFrameEngines - 1, editor.frameState().flipTargetEngine)]);
    print ("  of which the card flying", flying);
    print ("  of which the page's first frame", landing);
    print ("  the page's next 15 frames", after);
    if (juce::SystemStats::getEnvironmentVariable ("LM_PAINT_FLIP_TRACE", {}).isNotEmpty())
        for (size_t i = 0; i < faults.size(); ++i)
            std::printf ("  %s frame %2d  %6.2f ms  %5ld page faults  from %.6f s\n", i < flip.ms.size() ? "flip" : "page",
                         (int) i, i < flip.ms.size() ? flip.ms[i] : after.ms[i - flip.ms.size()], faults[i], starts[i]);
}

Frames homeFrames (LarkmoorAudioProcessor& processor, float scale, int count, bool askedRegion = false)
{
    FrontEditor editor (processor);
    lmtest::RepaintRecorder* recorder = nullptr;
    if (askedRegion)
        editor.setCachedComponentImage (recorder = new lmtest::RepaintRecorder());
    editor.setVisible (true);   // as a host shows it: hidden components ask no repaints
    juce::Image canvas (juce::Image::ARGB, (int) std::ceil (900 * scale), (int) std::ceil (750 * scale), true);
    for (int i = 0; i < 10; ++i)   // first frames build the caches
        frame (editor, canvas, scale, recorder);
    Frames f;
    for (int i = 0; i < count; ++i)
    {
        editor.frameState().hoveredCardSlot = (i / 45) % 5;   // the hover moves from card to card
        f.ms.push_back (frame (editor, canvas, scale, recorder));
    }
    return f;
}
}

int runPaintBench()
{
    // Frames dumped for comparison draw the same random sky every run.
    if (juce::SystemStats::getEnvironmentVariable ("LM_PAINT_FLIP_DUMP", {}).isNotEmpty())
        lm::FrameRandom::useFixedSeed (1);
    LarkmoorAudioProcessor processor;
    std::printf ("editor painting, software renderer (tick + whole window per frame)\n");

    // LM_PAINT_OPENINGS_ONLY runs only the open/close cycles (for memory tools).
    const bool openingsOnly = juce::SystemStats::getEnvironmentVariable ("LM_PAINT_OPENINGS_ONLY", {}).isNotEmpty();

    // LM_PAINT_PAGES_ONLY runs only the engine pages' cases.
    if (juce::SystemStats::getEnvironmentVariable ("LM_PAINT_PAGES_ONLY", {}).isNotEmpty())
    {
        runPagePaintBench (processor);
        return 0;
    }
    // LM_PAINT_GESTURES_ONLY runs the gesture recorder cases alone (for profiling).
    if (juce::SystemStats::getEnvironmentVariable ("LM_PAINT_GESTURES_ONLY", {}).isNotEmpty())
    {
        runGestureBench (processor);
        return 0;
    }
    // LM_PAINT_BROWSER_ONLY runs the preset browser cases alone.
    if (juce::SystemStats::getEnvironmentVariable ("LM_PAINT_BROWSER_ONLY", {}).isNotEmpty())
    {
        runBrowserPaintBench (processor);
        return 0;
    }

    if (! openingsOnly && juce::SystemStats::getEnvironmentVariable ("LM_PAINT_SKIP_HOME", {}).isEmpty())
    {
        // LM_PAINT_ASKED_ONLY leaves out the whole-window cases (for profiling the asked region);
        // LM_PAINT_SCALE=1.0 or =1.5 runs only that scale, =0.6 only the smallest one.
        const bool wholeWindow = juce::SystemStats::getEnvironmentVariable ("LM_PAINT_ASKED_ONLY", {}).isEmpty();
        const auto onlyScale = juce::SystemStats::getEnvironmentVariable ("LM_PAINT_SCALE", {});
        const bool at10 = onlyScale.isEmpty() || onlyScale.getFloatValue() == 1.0f;
        const bool at15 = onlyScale.isEmpty() || onlyScale.getFloatValue() == 1.5f;
        const bool at06 = onlyScale.isNotEmpty() && onlyScale.getFloatValue() == 0.6f;
        if (wholeWindow && at06)
            print ("home screen animating, scale 0.6", homeFrames (processor, 0.6f, 300));
        if (at06)
            print ("home screen animating, asked region, 0.6", homeFrames (processor, 0.6f, 300, true));
        if (wholeWindow && at10)
            print ("home screen animating, scale 1.0", homeFrames (processor, 1.0f, 300));
        if (wholeWindow && at15)
            print ("home screen animating, scale 1.5", homeFrames (processor, 1.5f, 300));
        if (at10)
            print ("home screen animating, asked region, 1.0", homeFrames (processor, 1.0f, 300, true));
        if (at15)
            print ("home screen animating, asked region, 1.5", homeFrames (processor, 1.5f, 300, true));
    }
    if (juce::SystemStats::getEnvironmentVariable ("LM_PAINT_HOME_ONLY", {}).isNotEmpty())
        return 0;

    auto steppedClock = std::make_unique<SteppedUiClock>();
    flipClock = steppedClock->on ? steppedClock.get() : nullptr;
    if (! openingsOnly)
    {
        FrontEditor editor (processor);
        juce::Image canvas (juce::Image::ARGB, 900, 750, true);
        for (int i = 0; i < 5; ++i)
            frame (editor, canvas, 1.0f);

        timeFlip (editor, canvas, "flip frames (opening)");

        for (int i = 0; i < 40; ++i)
            frame (editor, canvas, 1.0f);
        Frames settled;
        for (int i = 0; i < 60; ++i)
        {
            const double start = nowMs();
            editor.timerCallback();
            settled.ms.push_back (nowMs() - start);
        }
        print ("settled page, tick only (no editor repaint)", settled);

        Frames slide;
        editor.switchZoomedEngine (1);
        markFrame ("slide-before");
        for (int i = 0; i < 15; ++i)
        {
            slide.ms.push_back (frame (editor, canvas, 1.0f));
            markFrame (juce::String::formatted ("slide-frame%02d", i).toRawUTF8());
            dumpCanvas (canvas, "slide", i);
        }
        print ("slide frames", slide);
        if (juce::SystemStats::getEnvironmentVariable ("LM_PAINT_FLIP_TRACE", {}).isNotEmpty())
            for (size_t i = 0; i < slide.ms.size(); ++i)
                std::printf ("  slide frame %2d  %6.2f ms\n", (int) i, slide.ms[i]);

        Frames cache;
        for (int i = 0; i < 10; ++i)
        {
            const double start = nowMs();
            editor.buildHomeScreenCache();
            cache.ms.push_back (nowMs() - start);
        }
        print ("home cache build", cache);

        // Back home, and the same page opened again (the editor has drawn a
        // flip before: what it keeps between flips shows here).
        editor.exitZoom();
        for (int i = 0; i < 60; ++i)
            frame (editor, canvas, 1.0f);
        timeFlip (editor, canvas, "flip frames (opening again)");
        for (int i = 0; i < 40; ++i)
            frame (editor, canvas, 1.0f);
        std::printf ("%-44s  %.1f MB\n", "editor images, page open (scale 1.0)", (double) editor.imageBytes() / 1048576.0);
    }
    if (! openingsOnly)
    {
        // A new editor's first opening, in a process that has drawn flips
        // before: the memory the earlier flips let go of is already mapped,
        // so against the first opening above this row leaves out the fresh
        // pages, and against the second it shows the editor's own first-time work.
        FrontEditor editor (processor);
        juce::Image canvas (juce::Image::ARGB, 900, 750, true);
        for (int i = 0; i < 5; ++i)
            frame (editor, canvas, 1.0f);
        timeFlip (editor, canvas, "flip frames (a new editor's opening)");
    }
    flipClock = nullptr;
    steppedClock.reset();
    // LM_PAINT_FLIP_ONLY stops after the flip, slide and cache cases.
    if (juce::SystemStats::getEnvironmentVariable ("LM_PAINT_FLIP_ONLY", {}).isNotEmpty())
        return 0;

    if (! openingsOnly)
    {
        Frames glow;
        lm::FrameState state;
        lm::EngineSwitches switches;
        juce::Image canvas (juce::Image::ARGB, 900, 750, true);
        for (int i = 0; i < 5; ++i)
        {
            lm::TitleBar title;   // a fresh one builds its glow
            juce::Graphics g (canvas);
            const double start = nowMs();
            title.draw (g, state, switches);
            glow.ms.push_back (nowMs() - start);
        }
        print ("title glow build (first draw)", glow);
    }

    if (! openingsOnly)
    {
        runFramePaintBench (processor);
        runPagePaintBench (processor);
        runGestureBench (processor);
        runBrowserPaintBench (processor);
    }

    if (juce::SystemStats::getEnvironmentVariable ("LM_PAINT_SKIP_OPENINGS", {}).isNotEmpty())
        return 0;
    {
        // Open and close the editor many times: the images must not pile up.
        auto residentKb = []
        {
            juce::File status ("/proc/self/status");
            for (auto& line : juce::StringArray::fromLines (status.loadFileAsString()))
                if (line.startsWith ("VmRSS:"))
                    return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
            return (juce::int64) 0;
        };
        juce::Image canvas (juce::Image::ARGB, 900, 750, true);
        juce::int64 after100 = 0;
        // LM_PAINT_TRACE_OPENINGS prints the resident memory every 100 openings.
        const bool trace = juce::SystemStats::getEnvironmentVariable ("LM_PAINT_TRACE_OPENINGS", {}).isNotEmpty();
        // LM_PAINT_OPENINGS_COUNT sets how many (1000 by default).
        const int openings = juce::jmax (100, juce::SystemStats::getEnvironmentVariable ("LM_PAINT_OPENINGS_COUNT", "1000").getIntValue());
        for (int i = 0; i < openings; ++i)
        {
            {
                FrontEditor editor (processor);
                frame (editor, canvas, 1.0f);
            }
            // Between openings the host's message loop runs: the change messages the
            // widgets posted are delivered (or dropped, their senders gone). Without
            // this the undelivered messages pile up in the queue and read as growth.
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
            if (i == 99)
                after100 = residentKb();
            if (trace && (i + 1) % 100 == 0)
            {
                // The allocator's own count of live bytes beside the resident size tells
                // growing data from a heap that only spreads out.
                const auto heap = mallinfo2();
                std::printf ("  after %4d openings: %.1f MB resident, %.2f MB live in the heap (%.2f MB held free)\n", i + 1,
                             (double) residentKb() / 1024.0, (double) heap.uordblks / 1048576.0,
                             (double) heap.fordblks / 1048576.0);
            }
        }
        std::printf ("resident memory over %d open/close cycles    %+.1f MB from the 100th to the last\n", openings,
                     (double) (residentKb() - after100) / 1024.0);
    }
    return 0;
}
}
