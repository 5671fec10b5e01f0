/*
 * Times the parts of the editor window one by one, each painted straight into a 900 x 750 image.
 * timePaints runs a paint step and collects its times, and report prints them. One editor serves
 * the tip bar and cover cases, so their order counts: the cover case opens a page, switches its
 * engine off, and switches it on again when done. The last case makes its own editors while
 * SilentNetwork stands in for the platform, so that closing them meets a request still waiting.
 */
#include "Paint.h"
#include "PaintRig.h"

#include "core/PluginProcessor.h"
#include "ui/editor/EditorModal.h"
#include "ui/editor/PluginEditor.h"
#include "ui/editor/SettingsPanel.h"
#include "ui/editor/home/Starfield.h"
#include "ui/platform/Platform.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

// The frame's own layers: the sky, the tip bar and master strip, the engine-off
// cover, the settings card and the dialog, and how long closing the editor
// takes while its update check waits on a silent server.

namespace bench
{
namespace
{

void report (const char* name, const Frames& t)
{
    std::printf ("%-44s  mean %6.2f ms  worst %6.2f ms\n", name, t.mean(), t.worst());
}

// The whole callable is timed, including any tick and the making of a Graphics inside it; i lets a
// case move its animation on.
template <typename Paint>
Frames timePaints (int count, Paint&& paint)
{
    Frames t;
    for (int i = 0; i < count; ++i)
    {
        const double start = nowMs();
        paint (i);
        t.ms.push_back (nowMs() - start);
    }
    return t;
}

// A desktop whose network never answers, so the update check waits until it is cancelled.
class SilentNetwork final : public lm::Platform
{
public:
    bool openWebPage (const juce::String&) override { return true; }
    bool revealFolder (const juce::File&) override { return true; }
    void copyToClipboard (const juce::String&) override {}
    juce::Component* componentUnderMouse() override { return nullptr; }
    juce::Point<float> mouseScreenPosition() override { return {}; }
    std::unique_ptr<lm::FetchRequest> makeRequest (const juce::String&) override { return std::make_unique<Request>(); }

private:
    struct Request final : lm::FetchRequest
    {
        // Atomic because connect() blocks one thread while cancel() comes from another.
        std::atomic<bool> cancelled { false };
        bool connect (int timeoutMs) override
        {
            // Sleeps in 1 ms steps, so a cancel is seen within a step or so and the fake adds
            // little to the closing time measured.
            for (int waited = 0; waited < timeoutMs && ! cancelled.load(); ++waited)
                juce::Thread::sleep (1);
            return false;
        }
        int statusCode() override { return 0; }
        int read (void*, int) override { return 0; }
        void cancel() override { cancelled = true; }
    };
};
}

void runFramePaintBench (LarkmoorAudioProcessor& processor)
{
    juce::Image canvas (juce::Image::ARGB, 900, 750, true);

    {
        lm::Starfield sky;
        lm::FrameRandom random;
        sky.seed (random);
        report ("sky, scale 1.0 (step + draw)", timePaints (300, [&] (int i) {
                    sky.step (random);
                    juce::Graphics g (canvas);
                    // Each step counts as 33 ms of sky time: frame 100 is drawn at 3.3 s.
                    sky.draw (g, i * 0.033);
                }));
    }

    FrontEditor editor (processor);
    editor.timerCallback();
    {
        // An untimed first paint, so that what the editor builds on first use is not charged to
        // the cases below.
        juce::Graphics g (canvas);
        editor.paintEntireComponent (g, true);
    }
    auto paintChild = [&] (const juce::Component& c)
    {
        juce::Graphics g (canvas);
        g.setOrigin (c.getPosition());
        const_cast<juce::Component&> (c).paintEntireComponent (g, true);
    };
    report ("tip bar + master strip, per focused tick", timePaints (300, [&] (int) {
                editor.timerCallback();
                paintChild (editor.getTipBar());
                paintChild (editor.getMasterStrip());
            }));

    {
        // The DELAY page open, then DELAY muted: the first frames take the
        // page's picture and grey it, later ones draw that one image.
        editor.openEngineFromSlot (0);
        for (int i = 0; i < 40; ++i)
        {
            editor.timerCallback();
            juce::Graphics g (canvas);
            editor.paintEntireComponent (g, true);
        }
        // cardOrder turns the slot into an engine number, so the engine muted is the one whose
        // page was opened, even when the cards have been reordered.
        const int engine = editor.frameState().cardOrder[0];
        processor.apvts.getParameter (lm::kEngineBypassIds[engine])->setValueNotifyingHost (1.0f);
        const auto covered = timePaints (60, [&] (int) {
            editor.timerCallback();
            juce::Graphics g (canvas);
            editor.paintEntireComponent (g, true);
        });
        Frames first, later;
        // The first frame stands alone; frames 1 to 29 are left out as the change to the settled
        // cover, and 30 to 59 count as settled.
        first.ms.assign (covered.ms.begin(), covered.ms.begin() + 1);
        later.ms.assign (covered.ms.begin() + 30, covered.ms.end());
        report ("engine-off cover: first frame (picture, grey)", first);
        report ("engine-off cover: settled frames (whole window)", later);
        report ("engine-off cover: settled, its own region", timePaints (30, [&] (int) {
                    editor.timerCallback();
                    juce::Graphics g (canvas);
                    g.reduceClipRegion (editor.getEngineOffOverlay().getBounds());
                    editor.paintEntireComponent (g, true);
                }));
        report ("  of which the cover itself", timePaints (30, [&] (int) { paintChild (editor.getEngineOffOverlay()); }));
        report ("  of which the editor's own paint", timePaints (30, [&] (int) {
                    juce::Graphics g (canvas);
                    editor.paint (g);
                }));
        // The processor is shared with the cases after this one, so the engine goes back on.
        processor.apvts.getParameter (lm::kEngineBypassIds[engine])->setValueNotifyingHost (0.0f);
    }

    {
        lm::SettingsPanel panel;
        report ("settings card, scale 1.0", timePaints (100, [&] (int) {
                    juce::Graphics g (canvas);
                    panel.paint (g, 900, 750, { 400, 300 }, 1.0f, true, "9.0.0");
                }));
        lm::EditorModal modal;
        modal.open ({}, juce::Colour (0xfff072d2), "Replace preset?", "A preset with this name already exists.",
                    { "Cancel", "Replace" }, [] (int) {});
        report ("dialog, scale 1.0", timePaints (100, [&] (int) {
                    juce::Graphics g (canvas);
                    modal.paint (g, 900, 750, { 400, 300 });
                }));
    }

    {
        SilentNetwork silent;
        // Declared after silent, so it is destroyed first, while the object it was given still
        // exists.
        lm::ScopedPlatform scope (silent);
        Frames closing;
        for (int i = 0; i < 5; ++i)
        {
            auto waiting = std::make_unique<FrontEditor> (processor);
            // The button is found by its text; if that changes, no check starts and the case would
            // time a plain close without saying so.
            for (auto* child : waiting->getChildren())
                if (auto* button = dynamic_cast<RandomizeButton*> (child); button != nullptr && button->text == "SETTINGS")
                    button->onClick();   // opens the panel and starts the update check
            // Gives the check time to reach connect() before the editor goes.
            juce::Thread::sleep (50);
            const double start = nowMs();
            waiting.reset();
            closing.ms.push_back (nowMs() - start);
        }
        report ("closing the editor mid update check", closing);
    }
}
}
