#pragma once

// Process-wide user-interface resources (the two typefaces, the glass look, the
// scaled-image cache and the preferences file) are made on first use and
// released together when the last editor closes. Message thread only.

// Number of editors currently open in this process.
extern int lmLiveEditorCount;

// Saves and releases the preferences file, deletes the shared glass look, drops
// both typefaces and empties the scaled-image cache. Run by the last editor to
// close; the next user makes each resource again.
void lmReleaseSharedUiResources();

namespace lm
{
    // Called whenever a shared resource is made: makes sure that whatever is
    // still held when the framework shuts down is released then, before the
    // framework's own singletons go away.
    void noteSharedUiResourceMade();
}
