/*
 * Supplies the time that animated drawing reads, from one shared replaceable clock, and settles
 * whether a component sees that time running or frozen.
 */
#include "ui/look/UiClock.h"

namespace lm
{
namespace
{
std::function<double()>& injectedClock()
{
    static std::function<double()> clock;
    return clock;
}
}

double uiMillis()
{
    if (auto& clock = injectedClock())
        return clock();
    return juce::Time::getMillisecondCounterHiRes();
}

void setUiClock (std::function<double()> millis)
{
    injectedClock() = std::move (millis);
}

double hologramTime (const juce::Component& component)
{
    for (auto* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        if (auto* source = dynamic_cast<const HologramTimeSource*> (parent))
        {
            if (source->isHologramFrozen())
                return source->hologramFrozenAt();
            // The nearest source decides; sources further out are not asked.
            break;
        }
    }
    return uiMillis() / 1000.0;
}

void updateWindowInactivity (bool& windowInactive, double& inactiveSince,
                             bool windowExists, bool windowFocused, double now) noexcept
{
    // With neither a window nor focus, no branch runs and the last state holds. Repeated calls
    // while inactive keep the first moment.
    if (windowExists && ! windowFocused)
    {
        if (! windowInactive)
        {
            windowInactive = true;
            inactiveSince = now;
        }
    }
    else if (windowFocused)
    {
        windowInactive = false;
    }
}
}
