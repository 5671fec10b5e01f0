/*
 * Frees the process-wide drawing resources by two routes: the last editor's close, which also
 * releases the preferences, and the framework's shutdown, through a self-registering object made
 * the first time a resource is noted.
 */
#include "ui/look/SharedUiResources.h"
#include "ui/look/Fonts.h"
#include "ui/look/GlassPopupLookAndFeel.h"
#include "ui/look/HousingArt.h"
#include "ui/look/ScaledImageCache.h"
#include "ui/presets/CategoryArt.h"
#include "presets/engine/EnginePrefs.h"

#include <juce_events/juce_events.h>

int lmLiveEditorCount = 0;

namespace
{
// Drops the drawing resources (not the preferences file, which saves itself
// when the process ends).
void releaseDrawingResources()
{
    gGlassLnF.reset();
    lm::releaseInterTypefaces();
    lmClearScaledCache();
    lm::releaseCategoryArt();
    lm::releaseHousingLayers();
}

struct SharedUiReleaser : public juce::DeletedAtShutdown
{
    ~SharedUiReleaser() override;
};

SharedUiReleaser* gReleaser = nullptr;

SharedUiReleaser::~SharedUiReleaser()
{
    releaseDrawingResources();
    // Cleared so that a resource made after this gets a new releaser instead of counting on a
    // deleted one.
    gReleaser = nullptr;
}
}

void lmReleaseSharedUiResources()
{
    lmReleasePrefs();
    releaseDrawingResources();
}

namespace lm
{
void noteSharedUiResourceMade()
{
    if (gReleaser == nullptr)
        gReleaser = new SharedUiReleaser();
}
}
