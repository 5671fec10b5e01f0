/*
 * Routes popup menus to a replaceable presenter, or to the framework's menu when none is set.
 */
#include "ui/look/MenuPresenter.h"

namespace lm
{
namespace
{
MenuPresenter& presenter()
{
    // Starts empty, so the framework's menu is the default.
    static MenuPresenter instance;
    return instance;
}
}

void showMenu (juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> onResult)
{
    if (auto& custom = presenter())
    {
        custom (menu, options, std::move (onResult));
        return;
    }
    menu.showMenuAsync (options, std::move (onResult));
}

void setMenuPresenter (MenuPresenter newPresenter)
{
    presenter() = std::move (newPresenter);
}
}
