#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/look/Palette.h"
#include "ui/pages/StandInPanel.h"

#include <array>
#include <cstdint>

namespace lm
{
// The DIFFUSION page as the frame sees it, until the page itself is built.
class DiffusionFieldUI : public StandInPanel
{
public:
    DiffusionFieldUI() : StandInPanel ("DIFFUSION", Zida::engDiffusion) {}

    // The look of the page's pop-up menus and its save-dialog name field; the
    // editor sets its pop-up colours.
    class DiffMenuLAF : public juce::LookAndFeel_V4 {};
    DiffMenuLAF diffMenuLaf;

    // The bound parameters in slot order: diffShape, diffSize, diffDecay,
    // diffDamp, diffMix, (none), (none), diffPreDelay, diffMode, diffHold,
    // diffRelease, diffDrive, diffSurge, diffSense, diffDark, diffFreeze,
    // diffFieldMix, diffRain, diffLofi. Null slots are tolerated everywhere.
    std::array<juce::RangedAudioParameter*, 19> paramSlots {};

    // State of the field drawing's random generator.
    std::uint64_t fieldRandomState = 0x9e3779b97f4a7c15ull;

    // The page's own gesture lanes, restored on the editor's first tick.
    PageGestures<18> gestures;

    // Copies the bound parameters into the page's display values.
    void syncFromParams() {}
    // Reads the page's lanes from the stored gesture text.
    void diffGestureDeserialize() {}
    // The processor's gesture slot of a lane, or -1 (none until the page exists).
    int diffGestureSlot (int) const { return -1; }
    // Reads the user preset slots from disk.
    void loadUserBankFromDisk() {}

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
