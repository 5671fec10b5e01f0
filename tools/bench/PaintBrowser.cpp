/*
 * Puts a generated preset library in place of the one on disk and times the browser against it,
 * with the editor painted into an image. The presets are written from the live processor, then
 * indexed, and one is loaded before an editor opens. The first editor paints just the region it
 * was asked to repaint, so each time is that of a call plus the painting it caused; the second
 * paints whole windows to fill the picture cache. State, selection and folder are put back after
 * both editors have closed, so the restoring steps at the end must run.
 */
#include "Paint.h"
#include "PaintRig.h"

#include "core/PluginProcessor.h"
#include "presets/LibraryPaths.h"
#include "presets/LibraryTables.h"
#include "presets/PresetDocument.h"
#include "presets/PresetManager.h"
#include "ui/editor/FrameState.h"
#include "ui/presets/CategoryArt.h"

#include <cstdio>

namespace juce
{
    // JUCE defines this function but has no public header for it, so it is declared by hand; the
    // signature has to match JUCE's or the link fails.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// The whole-plugin preset browser over a large library (300 factory presets in
// the fifteen categories, 1,000 user presets): showing it, its 33 ms repaint
// with a preset selected, the category pictures it keeps at scale 1.5, a
// keystroke in the search box, and the engine-chip filters.
namespace bench
{
namespace
{
    // The selection made further down takes the sixth preset of a category, so kFactoryPresets has
    // to give that category at least six; 300 over fifteen gives twenty.
    constexpr int kFactoryPresets = 300, kUserPresets = 1000;

    const char* const kWords[] = { "Amber", "Drift", "Glass", "Hollow", "Ion",  "Jade",  "Kite",  "Lumen", "Murk",  "Nova",
                                   "Opal",  "Pulse", "Quartz", "Rust",  "Salt", "Tidal", "Umbra", "Vapor", "Wane",  "Zenith" };

    // The number at the end keeps the names unique whatever the words: 23 gives words 3 and (1 +
    // 161) % 20 = 2, so "Hollow Glass 23".
    juce::String presetName (int i)
    {
        return juce::String (kWords[i % 20]) + " " + kWords[(i / 20 + 7 * i) % 20] + " " + juce::String (i);
    }

    // Writes one preset of the live state with engines `mask` switched on.
    void writePreset (LarkmoorAudioProcessor& processor, const juce::String& folder, const juce::String& name, int i)
    {
        // Runs from 1 to 31, so at least one engine is on in each preset. For i = 4 it is 1 + 28 =
        // 29, binary 11101: engine 1 is off and the other four are on.
        const int mask = 1 + (i * 7) % 31;
        // The document is built from the live processor, so the engines are switched there first
        // and the caller restores them. The parameter is a bypass, so 0 means the engine is on.
        for (int e = 0; e < 5; ++e)
            processor.apvts.getParameter (lm::kEngineBypassIds[e])->setValueNotifyingHost ((mask >> e) & 1 ? 0.0f : 1.0f);
        lm::PresetAttributes a;
        a.name = name;
        a.folder = folder;
        a.favourite = i % 9 == 0;
        a.author = i % 3 == 0 ? "Lark Moor" : "Someone";
        a.description = "A preset for the browser's benchmark, number " + juce::String (i) + ", with a description long enough to wrap.";
        // The dates lie one day apart, in milliseconds. The cast comes before the product because
        // from i = 25 on it no longer fits an int.
        a.date = 1700000000000 + (juce::int64) i * 86400000;
        auto xml = lm::buildPresetDocument (processor, a);
        static const char* const orders[] = { "0,1,2,3,4", "4,3,2,1,0", "2,0,1,4,3", "1,2,3,4,0" };
        xml->setAttribute ("engineOrder", orders[i % 4]);
        lm::writeFileAtomically (lm::presetsRoot().getChildFile (folder).getChildFile (name + ".lmpreset"), lm::toDocumentText (*xml));
    }

    // Effect categories take the first indices and instrument categories follow, so category has
    // to be below the sum of the two sizes.
    juce::String factoryFolder (int category)
    {
        const int effects = (int) lm::kEffectCategories.size();
        return juce::String (lm::kFactoryFolder) + "/"
               + (category < effects ? lm::kEffectCategories[(size_t) category] : lm::kInstrumentCategories[(size_t) (category - effects)]);
    }

    // The budget is only printed beside the time; nothing compares the two or fails the run.
    void report (const char* name, double ms, double budget)
    {
        std::printf ("%-44s  %7.2f ms   (budget %.0f ms)\n", name, ms, budget);
    }

    // The editor as a window paints it: the region asked since the last frame.
    void paintAsked (FrontEditor& editor, lmtest::RepaintRecorder& recorder, juce::Image& canvas, float scale)
    {
        // With nothing asked the function returns without painting, and the caller's time is then
        // that of its other work alone.
        const auto asked = recorder.take (editor.getLocalBounds());
        if (asked.isEmpty())
            return;
        // These pixels are cleared before painting because the canvas has alpha: a translucent
        // layer would otherwise blend over the last frame and grow denser.
        const auto pixels = lmtest::toCanvasPixels (asked, scale);
        for (const auto& r : pixels)
            canvas.clear (r);
        juce::Graphics g (canvas);
        // The clip is in canvas pixels, so it goes on before the scale; after it the region would
        // be scaled twice.
        g.reduceClipRegion (pixels);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.paintEntireComponent (g, true);
    }

    void drainMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }

    juce::MouseEvent clickAt (juce::Component& c, juce::Point<int> p)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto pos = p.toFloat();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys::leftButtonModifier,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, now, pos, now, 1, false);
    }
}

void runBrowserPaintBench (LarkmoorAudioProcessor& processor)
{
    // The library of this run stays aside while the large one is measured.
    const auto root = lm::presetsRoot();
    const auto aside = root.getSiblingFile ("Lark Moor Presets (aside)");
    aside.deleteRecursively();
    root.moveFileTo (aside);
    root.createDirectory();
    lm::writeFileAtomically (root.getChildFile (".factoryVersion"), juce::String ("2"));

    // A copy is kept because writePreset switches the live engines for each of the 1,300 presets,
    // and loadPreset changes the state again after that.
    const auto stateBefore = processor.apvts.copyState();
    const int categories = (int) (lm::kEffectCategories.size() + lm::kInstrumentCategories.size());
    for (int i = 0; i < kFactoryPresets; ++i)
        writePreset (processor, factoryFolder (i % categories), presetName (i), i);
    for (int i = 0; i < kUserPresets; ++i)
        writePreset (processor, lm::kUserFolder, presetName (kFactoryPresets + i), kFactoryPresets + i);
    processor.apvts.replaceState (stateBefore);

    auto& library = processor.presetManager;
    const auto folderBefore = library.currentFolder, nameBefore = library.currentName;
    library.buildIndex();
    const auto selectedFolder = factoryFolder (2);
    const auto selectedName = library.getPresetsInFolder (selectedFolder)[5];
    library.loadPreset (selectedFolder, selectedName);   // also empties the library's caches

    std::printf ("preset browser, %d factory + %d user presets, scale 1.0 (asked region per frame)\n", kFactoryPresets, kUserPresets);
    {
        FrontEditor editor (processor);
        // setCachedComponentImage hands the recorder to the editor, which deletes it; the raw
        // pointer is good only inside this block.
        auto* recorder = new lmtest::RepaintRecorder();
        editor.setCachedComponentImage (recorder);
        editor.setVisible (true);
        auto& browser = editor.getPresetBrowser();
        const juce::Point<int> hover (300, 400);   // over a row of the list
        browser.mousePositionSource = [hover] { return hover; };
        juce::Image canvas (juce::Image::ARGB, 900, 750, true);
        for (int i = 0; i < 10; ++i)
        {
            editor.timerCallback();
            paintAsked (editor, *recorder, canvas, 1.0f);
        }

        // showOnce fills this as a side result: it returns the time of show() and paint together
        // and leaves the part of show() here, so the line that prints it has to follow the call.
        double showPart = 0.0;
        auto showOnce = [&]
        {
            const double start = nowMs();
            browser.show();
            showPart = nowMs() - start;
            paintAsked (editor, *recorder, canvas, 1.0f);
            return nowMs() - start;
        };
        report ("show() to first full paint, first time", showOnce(), 150.0);
        std::printf ("  of which show() itself                      %7.2f ms\n", showPart);
        for (int i = 0; i < 5; ++i)
        {
            editor.timerCallback();
            paintAsked (editor, *recorder, canvas, 1.0f);
        }
        browser.setVisible (false);
        // Lets the editor repaint what the browser covered, so that the next show() starts from a
        // settled window.
        for (int i = 0; i < 5; ++i)
        {
            editor.timerCallback();
            paintAsked (editor, *recorder, canvas, 1.0f);
        }
        Frames again;
        for (int i = 0; i < 5; ++i)
        {
            again.ms.push_back (showOnce());
            editor.timerCallback();
            paintAsked (editor, *recorder, canvas, 1.0f);
            browser.setVisible (false);
            editor.timerCallback();
            paintAsked (editor, *recorder, canvas, 1.0f);
        }
        std::printf ("%-44s  %7.2f ms   worst %6.2f ms   (budget 60 ms)\n", "show() to first full paint, later", again.mean(), again.worst());

        browser.show();
        for (int i = 0; i < 10; ++i)
        {
            editor.timerCallback();
            paintAsked (editor, *recorder, canvas, 1.0f);
        }
        Frames open;
        // LM_PAINT_BROWSER_TICKS sets how many open frames are timed (150 by default; more for profiling).
        const int ticks = juce::jmax (10, juce::SystemStats::getEnvironmentVariable ("LM_PAINT_BROWSER_TICKS", "150").getIntValue());
        for (int i = 0; i < ticks; ++i)
        {
            const double start = nowMs();
            editor.timerCallback();
            paintAsked (editor, *recorder, canvas, 1.0f);
            open.ms.push_back (nowMs() - start);
        }
        std::printf ("%-44s  mean %6.2f ms  worst %6.2f ms  %5.1f %% of a core at 33 ms   (budget 3.3 ms, 10 %%)\n",
                     "open browser, preset selected, 33 ms tick", open.mean(), open.worst(), 100.0 * open.mean() / 33.0);

        // A keystroke in the search box over All: the text changes, the change
        // message arrives, the list is filtered and repainted.
        browser.mouseDown (clickAt (browser, browser.catRects[0].getCentre()));   // ALL
        editor.timerCallback();
        paintAsked (editor, *recorder, canvas, 1.0f);
        Frames keys;
        for (const auto* typed : { "a", "m", "b", "e" })
        {
            const double start = nowMs();
            browser.searchField.insertTextAtCaret (typed);
            // Without this the change message would still be queued, and the paint would show the
            // old rows.
            drainMessages();
            paintAsked (editor, *recorder, canvas, 1.0f);
            keys.ms.push_back (nowMs() - start);
        }
        // Four backspaces undo the four letters, so the list is filtered back step by step and the
        // row count printed is that of an empty search.
        for (int i = 0; i < 4; ++i)
        {
            const double start = nowMs();
            browser.searchField.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
            drainMessages();
            paintAsked (editor, *recorder, canvas, 1.0f);
            keys.ms.push_back (nowMs() - start);
        }
        std::printf ("%-44s  mean %6.2f ms  worst %6.2f ms   (budget 16 ms)   %d rows at the end\n", "keystroke to repainted list, All",
                     keys.mean(), keys.worst(), (int) browser.rows.size());

        // The engine chips over All: the first reads what every preset uses.
        auto chip = [&] (int i)
        {
            const double start = nowMs();
            browser.mouseDown (clickAt (browser, browser.layout.chips[(size_t) i].getCentre()));
            paintAsked (editor, *recorder, canvas, 1.0f);
            return nowMs() - start;
        };
        report ("first engine-chip filter, All", chip (1), 400.0);
        Frames later;
        for (int i : { 1, 3, 3, 0, 0, 4, 4, 1 })
            later.ms.push_back (chip (i));
        std::printf ("%-44s  mean %6.2f ms  worst %6.2f ms   (budget 16 ms)\n", "later engine-chip filters, All", later.mean(), later.worst());

        browser.setVisible (false);
        editor.timerCallback();
        paintAsked (editor, *recorder, canvas, 1.0f);
    }

    {
        // Every category's picture shown once at scale 1.5: what the cache holds.
        FrontEditor editor (processor);
        editor.setVisible (true);
        auto& browser = editor.getPresetBrowser();
        browser.mousePositionSource = [] { return juce::Point<int> (-100, -100); };
        juce::Image canvas (juce::Image::ARGB, 1350, 1125, true);
        browser.show();
        auto paintAt15 = [&]
        {
            // There is no recorder or clip here: the whole window is painted, so the selected
            // preset's picture does not depend on a repaint request.
            juce::Graphics g (canvas);
            g.addTransform (juce::AffineTransform::scale (1.5f));
            editor.paintEntireComponent (g, true);
        };
        juce::StringArray shown;
        auto showOneOf = [&] (const juce::String& folder)
        {
            const auto names = library.getPresetsInFolder (folder);
            browser.selectPreset (folder, names[0]);
            paintAt15();
            // Folders that share a key count once, so this is the number of different pictures,
            // not of folders shown.
            shown.addIfNotAlreadyThere (lm::presetui::categoryArtKey (folder));
        };
        for (int c = 0; c < categories; ++c)
            showOneOf (factoryFolder (c));
        showOneOf (lm::kUserFolder);
        std::printf ("%-44s  %7.2f MB   (budget 6 MB)   %d pictures\n", "category picture cache, 16 shown at 1.5",
                     (double) lm::categoryArtCacheBytes() / 1048576.0, shown.size());
        browser.setVisible (false);
    }

    processor.apvts.replaceState (stateBefore);
    // Set directly and not through loadPreset, which would replace the state just restored.
    library.currentFolder = folderBefore;
    library.currentName = nameBefore;
    // The generated folder goes first to free the path for the old one, and the index is rebuilt
    // last so that it lists the files now on disk.
    root.deleteRecursively();
    aside.moveFileTo (root);
    library.buildIndex();
}
}
