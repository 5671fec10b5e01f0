#pragma once

#include "ui/pages/StandInPanel.h"

namespace lm
{
// The DELAY page as the frame sees it, until the page itself is built.
class DelayTerminalUI : public StandInPanel
{
public:
    DelayTerminalUI() : StandInPanel ("DELAY", juce::Colour (0xffff6633)) {}

    // Closes the page's preset drawer and any open dialog of it at once.
    void closeDrawerFromOutside() {}
};
}
