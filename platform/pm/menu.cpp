// Menu windows: the item lists behind every menu handle and the MM_*
// messages that read and change them.
#include "platform/pm/menu.h"

#include "platform/pm/core_state.h"
#include "platform/pm/resources.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <map>
#include <set>

namespace platform::pm {
namespace {

// The platform's name for its menu class.
constexpr const char* kMenuClass = "#4";

// Holds the item lists of the menu windows in one table keyed by window handle, and answers the
// MM_* messages from it. menuWndProc dispatches them, and those that name an item by id locate it
// through findItem, which can descend into submenus. Changes made by message end in menuChanged
// for the menu that holds the item. createMenuFromTemplate builds a tree of windows and fills the
// lists directly; a window must have its table entry before it can take items, and WM_DESTROY
// removes that entry again.
struct Item {
    USHORT id = 0;
    USHORT style = MIS_TEXT;
    USHORT attribute = 0;
    std::string text;
    HWND submenu = NULLHANDLE;
    ULONG hItem = 0;
};

// An entry without items still matters: its presence is what makes a handle a menu for
// isMenuWindow and menuWndProc.
struct Menu {
    std::vector<Item> items;
};

// A map keeps references to its entries valid while others come and go, so a Menu& survives the
// creation or destruction of other menus.
std::map<HWND, Menu>& menus() {
    static std::map<HWND, Menu> table;
    return table;
}

// Looks up without operator[], which would add an entry and so turn any handle asked about into a
// menu.
Menu* findMenuData(HWND hwnd) {
    auto it = menus().find(hwnd);
    return it == menus().end() ? nullptr : &it->second;
}

// Where an item lives: its menu, its index there, and whether a disabled
// submenu item lies on the way down to it.
struct Found {
    HWND menu = NULLHANDLE;
    // Good until items of that menu are inserted or removed, so a Found is used at once and not
    // kept.
    std::size_t index = 0;
    bool underDisabled = false;
};

std::optional<Found> findItemIn(HWND hwnd, USHORT id, bool includeSubmenus, std::set<HWND>& visited,
                                bool underDisabled) {
    // A menu inserted into its own tree must not loop the search.
    if (!visited.insert(hwnd).second) return std::nullopt;
    Menu* menu = findMenuData(hwnd);
    if (!menu) return std::nullopt;
    // The menu's own items are all tried before any submenu, so an id used on both levels resolves
    // to the upper one. Separators never match, whatever id they carry.
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        if (menu->items[i].id == id && !(menu->items[i].style & MIS_SEPARATOR))
            return Found{hwnd, i, underDisabled};
    }
    if (!includeSubmenus) return std::nullopt;
    for (const Item& item : menu->items) {
        if (!item.submenu) continue;
        // Carried down the recursion: an enabled item two levels below a disabled one still comes
        // back with underDisabled set.
        const bool disabled = underDisabled || (item.attribute & MIA_DISABLED);
        if (auto found = findItemIn(item.submenu, id, true, visited, disabled)) return found;
    }
    return std::nullopt;
}

std::optional<Found> findItem(HWND hwnd, USHORT id, bool includeSubmenus) {
    std::set<HWND> visited;
    return findItemIn(hwnd, id, includeSubmenus, visited, false);
}

Item* itemAt(const Found& f) {
    // Checks nothing: `f` must come from a successful search with no change to the menu in
    // between.
    return &findMenuData(f.menu)->items[f.index];
}

constexpr MRESULT shortResult(SHORT value) {
    // Going through USHORT keeps the sign from spreading into the upper bits: MIT_ERROR, -1, is
    // answered as 0xFFFF.
    return static_cast<MRESULT>(static_cast<USHORT>(value));
}

MRESULT insertItem(HWND hwnd, Menu& menu, const MENUITEM* mi, const char* text) {
    if (!mi) return shortResult(MIT_ERROR);
    // A submenu handle must already be a menu window. A MIS_SUBMENU item without any handle is
    // accepted and can get one later through MM_SETITEM.
    if ((mi->afStyle & MIS_SUBMENU) && mi->hwndSubMenu && !findMenuData(mi->hwndSubMenu))
        return shortResult(MIT_ERROR);
    // Refuses the direct loop; longer ones are cut off by the visited set in findItemIn.
    if (mi->hwndSubMenu == hwnd) return shortResult(MIT_ERROR);
    Item item;
    item.id = mi->id;
    item.style = mi->afStyle;
    item.attribute = mi->afAttribute;
    item.text = text ? text : "";
    item.submenu = (mi->afStyle & MIS_SUBMENU) ? mi->hwndSubMenu : NULLHANDLE;
    item.hItem = mi->hItem;
    const std::size_t count = menu.items.size();
    // A negative or too large position appends. With three items, MIT_END and 7 both give 3, while
    // 1 moves the second and third items along.
    const std::size_t at = (mi->iPosition < 0 || static_cast<std::size_t>(mi->iPosition) > count)
                               ? count
                               : static_cast<std::size_t>(mi->iPosition);
    menu.items.insert(menu.items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    menuChanged(hwnd);
    return shortResult(static_cast<SHORT>(at));
}

MRESULT takeOutItem(HWND hwnd, MPARAM mp1, bool destroySubmenu) {
    auto found = findItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
    // When nothing is found the answer is the count of the menu asked; after a removal it is the
    // count of the menu that held the item, which may be a submenu.
    if (!found) return shortResult(static_cast<SHORT>(findMenuData(hwnd)->items.size()));
    Menu& holder = *findMenuData(found->menu);
    // The handle is copied before the erase destroys the item. With MM_REMOVEITEM the submenu
    // window lives on, no longer reachable through this item.
    const HWND submenu = holder.items[found->index].submenu;
    holder.items.erase(holder.items.begin() + static_cast<std::ptrdiff_t>(found->index));
    const auto left = static_cast<SHORT>(holder.items.size());
    if (destroySubmenu && submenu) WinDestroyWindow(submenu);
    menuChanged(found->menu);
    return shortResult(left);
}

MRESULT queryItem(HWND hwnd, MPARAM mp1, MENUITEM* out) {
    auto found = findItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
    if (!found || !out) return FALSE;
    const Item& item = *itemAt(*found);
    // The position counts within the menu that holds the item, which need not be the menu asked.
    out->iPosition = static_cast<SHORT>(found->index);
    out->afStyle = item.style;
    out->afAttribute = item.attribute;
    out->id = item.id;
    out->hwndSubMenu = item.submenu;
    out->hItem = item.hItem;
    return TRUE;
}

MRESULT setItem(HWND hwnd, MPARAM mp1, const MENUITEM* mi) {
    if (!mi) return FALSE;
    // The id comes from the MENUITEM, not from mp1. Position and text stay as they are;
    // MM_SETITEMTEXT changes the text.
    auto found = findItem(hwnd, mi->id, SHORT2FROMMP(mp1) != 0);
    if (!found) return FALSE;
    if ((mi->afStyle & MIS_SUBMENU) && mi->hwndSubMenu && !findMenuData(mi->hwndSubMenu))
        return FALSE;
    Item& item = *itemAt(*found);
    item.style = mi->afStyle;
    item.attribute = mi->afAttribute;
    item.submenu = (mi->afStyle & MIS_SUBMENU) ? mi->hwndSubMenu : NULLHANDLE;
    item.hItem = mi->hItem;
    menuChanged(found->menu);
    return TRUE;
}

MRESULT queryItemText(HWND hwnd, MPARAM mp1, char* buffer) {
    auto found = findItem(hwnd, SHORT1FROMMP(mp1), true);
    const USHORT size = SHORT2FROMMP(mp1);
    if (!found || !buffer || size == 0) return 0;
    const std::string& text = itemAt(*found)->text;
    // The size includes the terminator: \"Open\" into a buffer of 3 gives \"Op\" and the answer 2.
    // Size 0 was turned away above because size - 1u would wrap.
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1u);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

MRESULT setItemAttr(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    auto found = findItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
    if (!found) return FALSE;
    const USHORT mask = SHORT1FROMMP(mp2);
    Item& item = *itemAt(*found);
    // Bits outside the mask are kept. Clearing the check mark of an item at 0x6000, mask 0x2000
    // and value 0, leaves 0x4000, so it stays disabled.
    const auto attribute =
        static_cast<USHORT>((item.attribute & ~mask) | (SHORT2FROMMP(mp2) & mask));
    // Setting what is already set succeeds without a menuChanged call.
    if (attribute == item.attribute) return TRUE;
    item.attribute = attribute;
    menuChanged(found->menu);
    return TRUE;
}

// A destroyed submenu leaves no dangling handle in the items that held it.
void forgetMenu(HWND hwnd) {
    menus().erase(hwnd);
    for (auto& [h, menu] : menus())
        for (Item& item : menu.items)
            if (item.submenu == hwnd) item.submenu = NULLHANDLE;
}

MRESULT menuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Menu* menu = findMenuData(hwnd);
    // Messages that arrive during WinCreateWindow land here, because createMenuWindow adds the
    // table entry only after that call returns.
    if (!menu) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case MM_INSERTITEM:
        return insertItem(hwnd, *menu, PVOIDFROMMP<const MENUITEM>(mp1),
                          PVOIDFROMMP<const char>(mp2));
    case MM_DELETEITEM: return takeOutItem(hwnd, mp1, true);
    case MM_REMOVEITEM: return takeOutItem(hwnd, mp1, false);
    case MM_QUERYITEM: return queryItem(hwnd, mp1, PVOIDFROMMP<MENUITEM>(mp2));
    case MM_SETITEM: return setItem(hwnd, mp1, PVOIDFROMMP<const MENUITEM>(mp2));
    case MM_QUERYITEMCOUNT: return menu->items.size();
    case MM_QUERYITEMTEXT: return queryItemText(hwnd, mp1, PVOIDFROMMP<char>(mp2));
    case MM_QUERYITEMTEXTLENGTH: {
        auto found = findItem(hwnd, SHORT1FROMMP(mp1), true);
        return found ? itemAt(*found)->text.size() : 0;
    }
    case MM_SETITEMTEXT: {
        auto found = findItem(hwnd, SHORT1FROMMP(mp1), true);
        if (!found) return FALSE;
        const char* text = PVOIDFROMMP<const char>(mp2);
        itemAt(*found)->text = text ? text : "";
        menuChanged(found->menu);
        return TRUE;
    }
    case MM_ITEMPOSITIONFROMID: {
        auto found = findItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
        return shortResult(found ? static_cast<SHORT>(found->index) : MIT_NONE);
    }
    case MM_ITEMIDFROMPOSITION: {
        // Read as signed, so 0xFFFF means -1 and is refused instead of being taken as a large
        // index.
        const auto pos = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (pos < 0 || static_cast<std::size_t>(pos) >= menu->items.size())
            return shortResult(MIT_ERROR);
        return menu->items[static_cast<std::size_t>(pos)].id;
    }
    case MM_QUERYITEMATTR: {
        auto found = findItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
        // An unknown item answers 0, which a caller cannot tell from an item with none of the
        // masked bits set.
        return found ? (itemAt(*found)->attribute & SHORT1FROMMP(mp2)) : 0;
    }
    case MM_SETITEMATTR: return setItemAttr(hwnd, mp1, mp2);
    case WM_DESTROY: forgetMenu(hwnd); return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

HWND createMenuWindow(HWND parent, HWND owner, ULONG id) {
    WinRegisterClass(WinQueryAnchorBlock(HWND_DESKTOP), kMenuClass, menuWndProc, 0, 0);
    const HWND hwnd = WinCreateWindow(parent, kMenuClass, nullptr, 0, 0, 0, 0, 0, owner, HWND_TOP,
                                      id, nullptr, nullptr);
    // From here on the window answers MM_* messages. fillMenu relies on this entry and uses it
    // unchecked.
    if (hwnd) menus()[hwnd] = Menu{};
    return hwnd;
}

// Adds items without menuChanged, as the tree is still being built. On false it leaves a partial
// tree, which the outermost caller must destroy.
bool fillMenu(HWND hwnd, HWND owner, const std::vector<MenuTemplateItem>& items) {
    for (const MenuTemplateItem& t : items) {
        Item item;
        item.id = t.id;
        item.style = t.style;
        item.attribute = t.attribute;
        item.text = t.text;
        if (t.style & MIS_SUBMENU) {
            // Submenus are children of the menu that holds them, so a menu
            // goes with everything below it.
            item.submenu = createMenuWindow(hwnd, owner, t.id);
            if (!item.submenu || !fillMenu(item.submenu, owner, t.submenu)) return false;
        }
        // Added after its submenu is complete. If the submenu failed, the item is never listed,
        // but its window is still a child of this menu.
        findMenuData(hwnd)->items.push_back(std::move(item));
    }
    return true;
}

} // namespace

HWND createMenuFromTemplate(HWND hwndOwner, const MenuTemplate& menu, ULONG id) {
    if (!state().initialized) return NULLHANDLE;
    // A frame holds its menu bar as a child; popups belong to no window.
    Window* ownerWindow = findWindow(hwndOwner);
    const HWND parent = ownerWindow && ownerWindow->isFrame ? hwndOwner : HWND_OBJECT;
    const HWND hwnd = createMenuWindow(parent, hwndOwner, id);
    if (!hwnd) return NULLHANDLE;
    if (!fillMenu(hwnd, hwndOwner, menu.items)) {
        // Destroying the root also takes the submenu windows made so far, since each is a child of
        // the menu above it.
        WinDestroyWindow(hwnd);
        return NULLHANDLE;
    }
    return hwnd;
}

std::optional<MenuChoice> menuChoiceFor(HWND hwndMenu, USHORT id) {
    auto found = findItem(hwndMenu, id, true);
    // An enabled item below a disabled submenu item cannot be chosen either.
    if (!found || found->underDisabled) return std::nullopt;
    const Item& item = *itemAt(*found);
    if (item.style & (MIS_SEPARATOR | MIS_STATIC | MIS_SUBMENU)) return std::nullopt;
    if (item.attribute & MIA_DISABLED) return std::nullopt;
    MenuChoice choice;
    // With both styles set, MIS_SYSCOMMAND takes precedence over MIS_HELP.
    choice.msg = (item.style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND
                 : (item.style & MIS_HELP)     ? WM_HELP
                                               : WM_COMMAND;
    choice.mp1 = MPFROMSHORT(item.id);
    choice.mp2 = MPFROM2SHORT(CMDSRC_MENU, FALSE);
    choice.dismiss = !(item.attribute & MIA_NODISMISS);
    return choice;
}

std::vector<MenuItemView> menuItemsOf(HWND hwndMenu) {
    // The views are copies, so a caller may go on using them while the menu changes. A handle that
    // is no menu gives an empty list.
    std::vector<MenuItemView> items;
    if (const Menu* menu = findMenuData(hwndMenu))
        for (const Item& item : menu->items)
            items.push_back({item.id, item.style, item.attribute, item.text, item.submenu});
    return items;
}

HWND menuHoldingItem(HWND hwndMenu, USHORT id) {
    auto found = findItem(hwndMenu, id, true);
    return found ? found->menu : NULLHANDLE;
}

bool isMenuWindow(HWND hwnd) {
    return findMenuData(hwnd) != nullptr;
}

USHORT menuIdOf(HWND menu) {
    Window* w = findWindow(menu);
    if (!w) return 0;
    // Looks just in the menu that is this window's parent; a submenu that no item there points to
    // falls back to its own window id.
    if (isMenuWindow(w->parent))
        for (const MenuItemView& item : menuItemsOf(w->parent))
            if (item.submenu == menu) return item.id;
    return static_cast<USHORT>(w->id);
}

} // namespace platform::pm

HWND WinLoadMenu(HWND hwndOwner, HMODULE hmod, ULONG idMenu) {
    const platform::pm::MenuTemplate* menu = platform::pm::findMenu(hmod, idMenu);
    if (!menu) return NULLHANDLE;
    // idMenu merely selects the resource; the window always gets the id FID_MENU. An owner that is
    // an ordinary window, not a frame, does not become the parent, so the test below fails and no
    // frame is told.
    const HWND hwnd = platform::pm::createMenuFromTemplate(hwndOwner, *menu, FID_MENU);
    // A frame's menu is its menu bar: the frame makes room for it.
    if (hwnd && WinQueryWindow(hwnd, QW_PARENT) == hwndOwner)
        platform::pm::frameMenuChanged(hwndOwner);
    return hwnd;
}
