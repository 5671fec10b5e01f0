#pragma once

#include "ui/pages/StandInPanel.h"

namespace lm
{
// The TEXTURE page as the frame sees it, until the page itself is built.
class TextureTerminalPanel : public StandInPanel
{
public:
    TextureTerminalPanel() : StandInPanel ("TEXTURE", juce::Colour (0xffff2288)) {}

    // Closes the page's preset drawer and any open dialog of it at once.
    void closeDrawerFromOutside() {}
};
}
