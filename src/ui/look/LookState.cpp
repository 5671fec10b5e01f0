/*
 * Finds a component's look state by walking up its parents to the first source.
 */
#include "ui/look/LookState.h"

namespace lm
{
const LookState& lookState (const juce::Component& component) noexcept
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (auto* source = dynamic_cast<const LookStateSource*> (c))
            return source->getLookState();

    // Static because a reference to it is returned.
    static const LookState defaults;
    return defaults;
}
}
