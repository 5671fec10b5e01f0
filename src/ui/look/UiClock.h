#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The clock of the editor's animated drawing (hologram strokes, menu sweeps and
// shimmers, the housing LED). It reads the high-resolution millisecond counter;
// the rendering tests put a clock of their own in its place.
namespace lm
{
    // Milliseconds on the high-resolution counter (or on the injected clock).
    double uiMillis();

    // Replaces the clock; an empty function restores the real counter.
    void setUiClock (std::function<double()> millis);

    // Implemented by the editor: whether its window is inactive, and the time
    // (seconds) at which it became so. The hologram drawing freezes at that
    // moment while the window stays inactive.
    class HologramTimeSource
    {
    public:
        virtual ~HologramTimeSource() = default;
        virtual bool isHologramFrozen() const = 0;
        virtual double hologramFrozenAt() const = 0;
    };

    // The hologram time in seconds for a component: walks up its parent chain
    // to the editor; while the editor's window is inactive, the moment it became
    // inactive; otherwise, and when no editor is found, uiMillis() / 1000.
    double hologramTime (const juce::Component& component);

    // The editor tick's rule: the window turns inactive when it exists and is
    // not focused (remembering `now` as the moment), and active again once it
    // is focused.
    void updateWindowInactivity (bool& windowInactive, double& inactiveSince,
                                 bool windowExists, bool windowFocused, double now) noexcept;
}
