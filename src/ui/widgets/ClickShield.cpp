/*
 * Hands a press on the component to an optional callback, as a position in the component's own
 * coordinates.
 */
#include "ui/widgets/ClickShield.h"

LmClickShield::LmClickShield() = default;
LmClickShield::~LmClickShield() = default;

void LmClickShield::mouseDown (const juce::MouseEvent& e)
{
    if (onClick)
        onClick (e.position);
}
