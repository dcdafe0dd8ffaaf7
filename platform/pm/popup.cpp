// The popup menu while it is up: who owns it, which submenus are open, what
// a choice sends, and the notices when parts of it open and close. Drivers
// show it and report the user's actions here, so both behave alike.
#include "platform/pm/core_state.h"

#include "platform/pm/menu.h"

#include <algorithm>

namespace platform::pm {
namespace {

void tellOwner(HWND owner, ULONG msg, HWND menu) {
    Window* o = findWindow(owner);
    if (!o || o->destroying) return;
    WinSendMsg(owner, msg, MPFROM2SHORT(menuIdOf(menu), 0), MPFROMHWND(menu));
}

// Whether `menu` is the popup or lies in its tree.
bool inPopup(HWND menu) {
    const State& s = state();
    if (!s.popup) return false;
    for (Window* w = findWindow(menu); w; w = findWindow(w->parent)) {
        if (w->hwnd == s.popup->menu) return true;
        if (!isMenuWindow(w->parent)) break;
    }
    return false;
}

void closeSubmenusFrom(std::size_t first) {
    State& s = state();
    while (s.popup && s.popup->openSubmenus.size() > first) {
        const HWND sub = s.popup->openSubmenus.back();
        s.popup->openSubmenus.pop_back();
        tellOwner(s.popup->owner, WM_MENUEND, sub);
    }
}

} // namespace

void closePopupMenu() {
    State& s = state();
    if (!s.popup) return;
    const PopupState closing = *s.popup;
    // Cleared first: the owner may open the popup again from WM_MENUEND.
    s.popup.reset();
    if (s.driver) s.driver->popupMenuClosed();
    for (auto it = closing.openSubmenus.rbegin(); it != closing.openSubmenus.rend(); ++it)
        if (findWindow(*it)) tellOwner(closing.owner, WM_MENUEND, *it);
    if (findWindow(closing.menu)) tellOwner(closing.owner, WM_MENUEND, closing.menu);
}

void menuChanged(HWND menu) {
    if (inPopup(menu) && state().driver) state().driver->popupMenuChanged(menu);
    menuBarMenuChanged(menu);
}

HWND openPopupMenu() {
    return state().popup ? state().popup->menu : NULLHANDLE;
}

std::vector<HWND> openPopupSubmenus() {
    return state().popup ? state().popup->openSubmenus : std::vector<HWND>{};
}

void driverMenuOpening(HWND submenu) {
    State& s = state();
    if (!s.popup || !inPopup(submenu) || submenu == s.popup->menu) return;
    auto& open = s.popup->openSubmenus;
    if (std::find(open.begin(), open.end(), submenu) != open.end()) return;
    // A submenu opening beside another closes that one and what it opened.
    const HWND parent = WinQueryWindow(submenu, QW_PARENT);
    std::size_t keep = 0;
    for (std::size_t i = 0; i < open.size(); ++i)
        if (open[i] == parent) keep = i + 1;
    closeSubmenusFrom(keep);
    if (!s.popup) return;
    s.popup->openSubmenus.push_back(submenu);
    tellOwner(s.popup->owner, WM_INITMENU, submenu);
}

void driverMenuClosing(HWND submenu) {
    State& s = state();
    if (!s.popup) return;
    auto& open = s.popup->openSubmenus;
    auto it = std::find(open.begin(), open.end(), submenu);
    if (it == open.end()) return;
    closeSubmenusFrom(static_cast<std::size_t>(it - open.begin()));
}

void driverMenuChose(HWND, USHORT id) {
    State& s = state();
    if (!s.popup) return;
    auto choice = menuChoiceFor(s.popup->menu, id);
    if (!choice) return;
    const HWND owner = s.popup->owner;
    // The owner hears that the menu closed before the command arrives.
    if (choice->dismiss) closePopupMenu();
    WinPostMsg(owner, choice->msg, choice->mp1, choice->mp2);
}

void driverMenuHelp(USHORT id) {
    State& s = state();
    if (!s.popup) return;
    WinPostMsg(s.popup->owner, WM_HELP, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

void driverMenuDismissed() {
    closePopupMenu();
}

} // namespace platform::pm

using namespace platform::pm;

BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem,
                  ULONG fs) {
    State& s = state();
    if (!s.initialized || !isMenuWindow(hwndMenu) || !findWindow(hwndOwner)) return FALSE;
    if (hwndParent != HWND_DESKTOP && !findWindow(hwndParent)) return FALSE;
    closePopupMenu();
    WinSetOwner(hwndMenu, hwndOwner);
    s.popup = PopupState{hwndMenu, hwndOwner, {}};
    tellOwner(hwndOwner, WM_INITMENU, hwndMenu);
    // The owner may have closed it again, or gone.
    if (!s.popup || s.popup->menu != hwndMenu) return FALSE;
    PopupMenuRequest request;
    request.menu = hwndMenu;
    request.owner = hwndOwner;
    request.parent = hwndParent;
    const POINTL origin = hwndParent == HWND_DESKTOP ? POINTL{} : screenOriginOf(hwndParent);
    request.at = POINTL{origin.x + x, origin.y + y};
    request.idItem = static_cast<USHORT>(idItem);
    request.flags = fs;
    s.driver->popupMenuShown(request);
    return TRUE;
}
