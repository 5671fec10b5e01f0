#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/Palette.h"
#include "ui/look/ZidaPopupLookAndFeel.h"
#include "ui/pages/StandInPanel.h"

#include <functional>

namespace lm
{
// The HARMONIC page as the frame sees it, until the page itself is built.
class HarmonicPS2Panel : public StandInPanel
{
public:
    HarmonicPS2Panel();

    ZidaPopupLookAndFeel popupLookAndFeel;

    // The user preset names (filled by refreshHarmUserPresets), whether they
    // were read, and the current position in factory + user names.
    juce::StringArray harmUserPresets;
    bool harmUserNamesLoaded = false;
    int harmPresetIndex = 0;

    // The animation clock, written with the editor's clock on every focused tick.
    float phase = 0.0f;

    // Where refreshHarmUserPresets reads the user names from (the HARMONIC
    // preset store); empty reads none.
    std::function<juce::StringArray()> userPresetNames;

    // Factory name for 0..19, user name i - 20 above, "Default" otherwise.
    juce::String harmPresetNameAt (int i) const;
    int harmPresetTotalCount() const { return 20 + harmUserPresets.size(); }
    void refreshHarmUserPresets();

    // The page's own gesture lanes, restored on the editor's first tick.
    PageGestures<13> gestures;
    void harmGestureDeserialize() {}
    int harmGestureSlot (int) const { return -1; }

    // Closes the page's preset drawer and any open dialog of it at once.
    void closeDrawerFromOutside()
    {
        drawerOpen = false;
        drawerSlide = 0.0f;
    }
    bool drawerOpen = false;
    float drawerSlide = 0.0f;
};
}
