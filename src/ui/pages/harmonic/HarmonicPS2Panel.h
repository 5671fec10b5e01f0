#pragma once

#include "ui/pages/StandInPanel.h"

namespace lm
{
// The HARMONIC page as the frame sees it, until the page itself is built.
class HarmonicPS2Panel : public StandInPanel
{
public:
    HarmonicPS2Panel() : StandInPanel ("HARMONIC", juce::Colour (0xff6666ff)) {}

    // Closes the page's preset drawer and any open dialog of it at once.
    void closeDrawerFromOutside() {}
};
}
