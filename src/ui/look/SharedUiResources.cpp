#include "ui/look/SharedUiResources.h"
#include "ui/look/Fonts.h"
#include "ui/look/GlassPopupLookAndFeel.h"
#include "ui/look/ScaledImageCache.h"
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
}

struct SharedUiReaper : public juce::DeletedAtShutdown
{
    ~SharedUiReaper() override;
};

SharedUiReaper* gReaper = nullptr;

SharedUiReaper::~SharedUiReaper()
{
    releaseDrawingResources();
    gReaper = nullptr;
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
    if (gReaper == nullptr)
        gReaper = new SharedUiReaper();
}
}
