#pragma once

#include "ui/pages/delay/DelayPageContext.h"

#include <functional>

// RANDOM and RESET of the DELAY engine: what the page's buttons have the
// editor do, as plain functions over the page's context.
namespace lm::delayactions
{
// The DELAY parameters in the order RESET returns them to their defaults.
extern const std::array<const char*, 15> kDelayEngineParamIds;

// New values for every DELAY parameter and a new feedback-EQ shape (two
// distinct shaped bands, never NOTCH; the higher the new feedback, the less a
// shaped band may boost). `draw` gives the raw draws (std::rand in the
// editor); every draw is taken even when its parameter is missing. Returns the
// new driftMode index (0 off, 1 or 2 on).
int randomise (const DelayPageContext& context, const std::function<int()>& draw);

// Every DELAY parameter to its default and the six bands flat. Chain order,
// stage flags, locks and the preset name stay.
void reset (const DelayPageContext& context);
}
