#pragma once

#include "ui/pages/StandInPanel.h"

namespace lm
{
// The DIFFUSION page as the frame sees it, until the page itself is built.
class DiffusionFieldUI : public StandInPanel
{
public:
    DiffusionFieldUI() : StandInPanel ("DIFFUSION", juce::Colour (0xffcc44ff)) {}

    // Closes the page's preset drawer and any open dialog of it at once.
    void closeDrawerFromOutside() {}
};
}
