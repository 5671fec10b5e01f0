#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/Palette.h"
#include "ui/pages/StandInPanel.h"

#include <functional>

namespace lm
{
// The TEXTURE page as the frame sees it, until the page itself is built.
class TextureTerminalPanel : public StandInPanel
{
public:
    TextureTerminalPanel() : StandInPanel ("TEXTURE", Zida::engTexture) {}

    // The look of the page's pop-up menus and its value and name editors; the
    // editor sets its pop-up colours.
    class TextureValueMenuLnF : public juce::LookAndFeel_V4 {};
    TextureValueMenuLnF valueMenuLnF;

    // The page's reset and randomise buttons.
    std::function<void()> onTextureReset, onTextureRandom;

    // The page's own gesture lanes, restored on the editor's first tick.
    PageGestures<16> gestures;

    // Reads the page's lanes from the stored gesture text.
    void texGestureDeserialize() {}
    // The processor's gesture slot of a lane, or -1 (none until the page exists).
    int texGestureSlot (int) const { return -1; }
    // The parameter identifier a lane records ("" until the page exists).
    static juce::String texGestureParam (int) { return {}; }
    // Re-selects the drawer entry of the processor's current TEXTURE preset.
    void syncPresetSelectionFromProcessor() {}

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
