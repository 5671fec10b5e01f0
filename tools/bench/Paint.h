#pragma once

namespace bench
{
// Times the editor's painting with the software renderer: the home screen
// animating at two scales, flip and slide frames, a settled page, the cached
// layers' builds, and the images the editor keeps. Prints one line per case.
// With LM_PAINT_HOME_ONLY set it stops after the home-screen cases (for profiling).
int runPaintBench();
}
