#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Shows the shared controls' popup menus. The tests put a presenter of their
// own in place of the framework's asynchronous menu window.
namespace lm
{
    using MenuPresenter = std::function<void (juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                              std::function<void (int)> onResult)>;

    // Shows `menu` asynchronously; `onResult` gets the chosen item's id (0 when dismissed).
    void showMenu (juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> onResult);

    // Replaces the presenter; an empty function restores the framework's.
    void setMenuPresenter (MenuPresenter presenter);
}
