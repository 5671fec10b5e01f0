/*
 * Drives the recorders by hand, with no editor or audio running: the code loads lanes as text,
 * moves the processor's gesture slots on, and times the recorder calls that make up a tick or a
 * stop. The three blocks share those slots, so each builds its own recorder and the later two
 * clear their lanes when done. Loading, moving the slots and changing parameters stay outside the
 * timed part.
 */
#include "Paint.h"
#include "PaintRig.h"

#include "core/PluginProcessor.h"
#include "ui/gestures/EditorLanes.h"
#include "ui/gestures/GestureRecorder.h"

#include <cstdio>

// The gesture recorders' own costs: one editor tick with every lane playing
// (record step, display and take-back rule), one page tick while recording,
// and the stop that commits and stores every editor lane full.
namespace bench
{
namespace
{
    void printCase (const char* name, const Frames& f)
    {
        std::printf ("%-44s  mean %7.4f ms  worst %7.4f ms\n", name, f.mean(), f.worst());
    }

    // Every editor lane with `points` points of a slow sine.
    juce::String fullEditorText (int points)
    {
        // Values run from 0.1 to 0.9, and the lane number shifts the phase so that neighbouring
        // lanes differ.
        juce::String text;
        std::vector<float> values ((size_t) points);
        for (int lane = 0; lane < lm::kNumEditorLanes; ++lane)
        {
            for (int i = 0; i < points; ++i)
                values[(size_t) i] = 0.5f + 0.4f * std::sin ((float) (i + lane) * 0.05f);
            lm::gesturetext::appendLane (text, lane, values.data(), points);
        }
        return text;
    }
}

void runGestureBench (LarkmoorAudioProcessor& processor)
{
    auto& slots = processor.gestures;

    {
        lm::EditorLanes lanes (processor.apvts, slots);
        lanes.recorder.readText (fullEditorText (300));
        Frames playing, overdub;
        for (int i = 0; i < 300; ++i)
        {
            // 1600 samples at 48 kHz are 33.3 ms, the length of one editor tick.
            slots.advance (1600, 48000.0);   // a block between ticks: every display moves
            const double start = nowMs();
            lanes.recorder.tick();
            lanes.recorder.overrideTick();
            playing.ms.push_back (nowMs() - start);
        }
        printCase ("editor recorder tick, 57 lanes playing", playing);

        lanes.recorder.startOverdub (lm::groupDelay);
        // The loop ends early if the recorder ends the take itself, so ticks after the take do not
        // lower the mean.
        for (int i = 0; i < 300 && lanes.recorder.recording; ++i)
        {
            slots.advance (1600, 48000.0);
            const double start = nowMs();
            lanes.recorder.tick();
            lanes.recorder.overrideTick();
            overdub.ms.push_back (nowMs() - start);
        }
        printCase ("editor recorder tick, overdub, 57 playing", overdub);
        lanes.recorder.stop();
    }

    {
        // The DIFFUSION page's 18 lanes, all moving during a take.
        static const char* const ids[18] = { "diffShape", "diffSize", "diffPreDelay", "diffDecay", "diffDamp", "diffMix", "", "",
                                             "diffHold", "diffRelease", "", "diffFieldMix", "diffRain", "diffLofi", "diffDrive",
                                             "diffSense", "diffDark", "diffSurge" };
        std::vector<lm::GestureLaneBinding> table;
        for (auto* id : ids)
            table.push_back ({ id, lm::gestureSlotForId (id) });
        // The recorder is given pointers to the slots and to this source, so both have to outlive
        // it; declaring this one first ensures that.
        lm::TreeParameterSource parameters (processor.apvts);
        lm::GestureRecorder page (lm::GestureRecorderSetup::page (lm::gesturetext::diffusion), table, &slots, &parameters);
        page.startRecording();
        Frames ticks;
        for (int i = 0; i < 290; ++i)
        {
            // Each tick moves the value by 0.07 and wraps below 1: tick 14 gives 0.98, tick 15
            // gives 0.05. An id without a parameter is skipped.
            for (auto* id : ids)
                if (auto* p = processor.apvts.getParameter (id))
                    p->setValue ((float) ((i * 7) % 100) / 100.0f);
            const double start = nowMs();
            page.tick();
            page.overrideTick();
            ticks.ms.push_back (nowMs() - start);
        }
        printCase ("page recorder tick, 18 lanes recording", ticks);
        page.clearAll();
    }

    {
        lm::EditorLanes lanes (processor.apvts, slots);
        // Writes into the live state, so that storing the text is part of the stop; the null undo
        // manager keeps it out of the undo history.
        lanes.recorder.storeText = [&processor] (const juce::String& text)
        { processor.apvts.state.setProperty ("gestureDelay", text, nullptr); };
        Frames stops;
        const auto text = fullEditorText (600);
        for (int i = 0; i < 20; ++i)
        {
            // Loaded again for each round, so that every stop() starts from the same full lanes
            // and not from what the last one left.
            lanes.recorder.readText (text);
            lanes.recorder.startOverdub (lm::groupDelay);
            const double start = nowMs();
            lanes.recorder.stop();
            stops.ms.push_back (nowMs() - start);
        }
        printCase ("stop: commit and store 57 lanes of 600", stops);
        // readText filled lanes beyond the delay group too, so the other groups are cleared as
        // well.
        lanes.recorder.clearAll (lm::groupDelay);
        lanes.recorder.clearAll (lm::groupMood);
        lanes.recorder.clearAll (lm::groupChop);
        lanes.recorder.clearAll (lm::groupNone);
    }
}
}
