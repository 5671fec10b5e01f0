#pragma once

class LarkmoorAudioProcessor;

namespace bench
{
// Times the editor's painting with the software renderer: the home screen
// animating at two scales, flip and slide frames, a settled page, the cached
// layers' builds, and the images the editor keeps. Prints one line per case.
// With LM_PAINT_HOME_ONLY set it stops after the home-screen cases, with
// LM_PAINT_GESTURES_ONLY it runs only the gesture recorder cases (for profiling).
int runPaintBench();

// The frame's own layers (sky, tip bar and strip, engine-off cover, settings,
// dialog) and closing the editor while its update check waits.
void runFramePaintBench (LarkmoorAudioProcessor& processor);

// Each engine page open on the 33 ms tick with audio running, its card painted
// alone at scales 1.0, 0.6 and 1.5. LM_PAINT_PAGE=<name> picks pages.
void runPagePaintBench (LarkmoorAudioProcessor& processor);
// The gesture recorders: an editor tick with every lane playing, a page tick
// while recording, and a stop that commits and stores 57 full lanes.
void runGestureBench (LarkmoorAudioProcessor& processor);
// The whole-plugin preset browser over 300 factory and 1,000 user presets:
// showing it, its repaint, its category pictures, search and engine chips.
void runBrowserPaintBench (LarkmoorAudioProcessor& processor);
}
