#pragma once

#include "ui/editor/home/CardArt.h"

namespace lm
{
// Once the card a flip carries lies flat, each of its faces (front, back) is
// drawn once, at the size the page shows it, and that picture is mapped onto
// the turning, growing card on the flip's later frames. The pictures belong
// to the flip that drew them (its card state, engine and direction); message
// thread only.

// Lets go of the pictures drawn for `owner`'s flip (called once it stops flying).
void releaseFlatCardPictures (const CardArtState& owner);

// Makes the memory of the two face pictures of the flip `f` describes (its
// card's rectangles set) ahead, blank, for a view painted at `density`
// pixels per unit: called as the flip is armed, so that its frames only draw
// into them. Let go with the pictures.
void readyFlatCardPictures (const CardArtState& owner, const FrameState& f, float density);

// How many face pictures have been drawn in this process (for tests).
int flatCardPictureBuilds() noexcept;
}
