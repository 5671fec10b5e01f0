#pragma once

// The MOOD and CHOP page's widgets, which the editor holds itself, places
// (MoodPageLayout.h) and shows or hides by mode.
#include "ui/pages/mood/ChopLane.h"
#include "ui/pages/mood/ChopVoiceModule.h"
#include "ui/pages/mood/MoodActionButtons.h"
#include "ui/pages/mood/MoodGrainLane.h"
#include "ui/pages/mood/MoodMiniControls.h"
#include "ui/pages/mood/MoodPageContext.h"
#include "ui/pages/mood/MoodPresetBar.h"
#include "ui/pages/mood/MoodStripFader.h"
#include "ui/pages/mood/MoodXYVisualizer.h"
#include "ui/pages/mood/ZidaSegmentBar.h"
