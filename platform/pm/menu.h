// Menus as data and state. A loaded menu is a window of the internal menu
// class; each submenu is a menu window of its own. Programs change items by
// sending MM_* messages to a menu window, as to any other window.
#pragma once

#include "platform/pm/pm.h"

#include <optional>
#include <string>
#include <vector>

// The window id of a menu loaded for a frame or as a popup.
constexpr ULONG FID_MENU = 0x8005;

// Item styles.
constexpr USHORT MIS_TEXT = 0x0001;
constexpr USHORT MIS_SEPARATOR = 0x0004;
constexpr USHORT MIS_SUBMENU = 0x0010;
constexpr USHORT MIS_SYSCOMMAND = 0x0040;     // choosing it sends WM_SYSCOMMAND
constexpr USHORT MIS_HELP = 0x0080;           // choosing it sends WM_HELP
constexpr USHORT MIS_STATIC = 0x0100;         // a hint line that cannot be chosen
constexpr USHORT MIS_BREAK = 0x0400;          // starts a new column
constexpr USHORT MIS_BREAKSEPARATOR = 0x0800; // starts a new column after a line

// Item attributes.
constexpr USHORT MIA_NODISMISS = 0x0020; // choosing it leaves the menu open
constexpr USHORT MIA_FRAMED = 0x1000;
constexpr USHORT MIA_CHECKED = 0x2000;
constexpr USHORT MIA_DISABLED = 0x4000;
constexpr USHORT MIA_HILITED = 0x8000;

// Positions in MENUITEM and the answers of MM_INSERTITEM.
constexpr SHORT MIT_END = -1;
constexpr SHORT MIT_NONE = -1;
constexpr SHORT MIT_ERROR = -1;

// Where a command came from (low word of WM_COMMAND's mp2).
constexpr USHORT CMDSRC_PUSHBUTTON = 1;
constexpr USHORT CMDSRC_MENU = 2;
constexpr USHORT CMDSRC_ACCELERATOR = 3;
constexpr USHORT CMDSRC_OTHER = 0;

// Menu messages. "Id + include submenus" is MPFROM2SHORT(id, TRUE/FALSE):
// with the flag the item is looked for in every submenu, depth first.
constexpr ULONG MM_INSERTITEM = 0x0180; // mp1 MENUITEM*, mp2 text; answers the position
constexpr ULONG MM_DELETEITEM =
    0x0181; // mp1 id + include; destroys its submenu; answers the count left
constexpr ULONG MM_QUERYITEM =
    0x0182; // mp1 id + include, mp2 MENUITEM* out; answers TRUE when found
constexpr ULONG MM_SETITEM =
    0x0183; // mp1 include flag (high word), mp2 MENUITEM*; style, attributes, submenu
constexpr ULONG MM_QUERYITEMCOUNT = 0x0184; // answers the number of items of this menu
constexpr ULONG MM_REMOVEITEM =
    0x0187; // mp1 id + include; keeps its submenu; answers the count left
constexpr ULONG MM_QUERYITEMTEXT =
    0x018A; // mp1 MPFROM2SHORT(id, buffer size), mp2 buffer; answers the length
constexpr ULONG MM_QUERYITEMTEXTLENGTH =
    0x018B;                              // mp1 id; answers the length without the terminator
constexpr ULONG MM_SETITEMTEXT = 0x018E; // mp1 id, mp2 text; answers TRUE when found
constexpr ULONG MM_ITEMPOSITIONFROMID =
    0x0190; // mp1 id + include; answers the position or MIT_NONE
constexpr ULONG MM_ITEMIDFROMPOSITION = 0x0191; // mp1 position; answers the id or MIT_ERROR
constexpr ULONG MM_QUERYITEMATTR =
    0x0192; // mp1 id + include, mp2 mask; answers the masked attributes
constexpr ULONG MM_SETITEMATTR =
    0x0193; // mp1 id + include, mp2 MPFROM2SHORT(mask, value); answers TRUE when found
// The text messages look through the submenus too (the ids of one menu tree
// are unique, except for static hint lines).

struct MENUITEM {
    SHORT iPosition = MIT_END;
    USHORT afStyle = MIS_TEXT;
    USHORT afAttribute = 0;
    USHORT id = 0;
    HWND hwndSubMenu = NULLHANDLE;
    ULONG hItem = 0;
};

namespace platform::pm {

// A menu as data: the form resources take before they become windows.
struct MenuTemplateItem {
    USHORT id = 0;
    USHORT style = MIS_TEXT;
    USHORT attribute = 0;
    std::string text;
    std::vector<MenuTemplateItem> submenu; // the items of a MIS_SUBMENU item
};

struct MenuTemplate {
    std::vector<MenuTemplateItem> items;
};

// Builds the menu windows of a template (the window behind WinLoadMenu).
HWND createMenuFromTemplate(HWND hwndOwner, const MenuTemplate& menu, ULONG id);

// What choosing an item sends to the menu's owner, and whether the menu then
// closes. Nothing for separators, static lines, submenus and disabled items.
struct MenuChoice {
    ULONG msg = WM_COMMAND;
    MPARAM mp1 = 0;
    MPARAM mp2 = 0;
    bool dismiss = true;
};
std::optional<MenuChoice> menuChoiceFor(HWND hwndMenu, USHORT id);

// An item as a driver shows it.
struct MenuItemView {
    USHORT id = 0;
    USHORT style = MIS_TEXT;
    USHORT attribute = 0;
    std::string text; // "~" before the mnemonic, "\t" before the key text
    HWND submenu = NULLHANDLE;
};
std::vector<MenuItemView> menuItemsOf(HWND hwndMenu);
// The submenu window that holds item `id` (searching every submenu), or null.
HWND menuHoldingItem(HWND hwndMenu, USHORT id);

// True for windows of the internal menu class.
bool isMenuWindow(HWND hwnd);
// The id a menu window is known by: the id of the item that holds it (the
// program may have hung another window under an item), else its own.
USHORT menuIdOf(HWND menu);

} // namespace platform::pm

// Loads menu `idMenu` of module `hmod` (0: the program). A frame given as
// owner becomes the menu's parent, so WinWindowFromID(frame, FID_MENU) finds
// it, and shows it as its menu bar (as FCF_MENU does at creation); a popup
// menu (owner HWND_OBJECT or HWND_DESKTOP) lives under HWND_OBJECT. Answers
// NULLHANDLE when there is no such resource.
//
// A menu bar's submenus opening send WM_INITMENU (mp1 = MPFROM2SHORT(id,
// 0), mp2 = the submenu) to the frame, which hands it to its client; the
// first one is preceded by WM_INITMENU for the bar itself (FID_MENU).
// Choosing an item closes what is open (WM_MENUEND for each submenu,
// innermost first, then for FID_MENU) and posts WM_COMMAND (CMDSRC_MENU),
// WM_SYSCOMMAND or WM_HELP to the frame; MIA_NODISMISS does not keep a bar's
// menu open. MM_* messages change the bar's items as the popup's, and the bar
// shows them at once.
HWND WinLoadMenu(HWND hwndOwner, HMODULE hmod, ULONG idMenu);
