// Accelerator tables as data: key -> command, loaded from module resources
// and set on a frame. translateAccelerator is the pure rule that turns one
// key press into the command message.
#pragma once

#include "platform/pm/pm.h"

#include <optional>
#include <vector>

// Accelerator flags.
constexpr USHORT AF_CHAR = 0x0001;       // key is a character, matched exactly (case counts)
constexpr USHORT AF_VIRTUALKEY = 0x0002; // key is a VK_* code
constexpr USHORT AF_SHIFT = 0x0008;
constexpr USHORT AF_CONTROL = 0x0010;
constexpr USHORT AF_ALT = 0x0020;
constexpr USHORT AF_SYSCOMMAND = 0x0100; // sends WM_SYSCOMMAND instead of WM_COMMAND
constexpr USHORT AF_HELP = 0x0200;       // sends WM_HELP instead of WM_COMMAND

struct ACCEL {
    USHORT fs = 0;
    USHORT key = 0;
    USHORT cmd = 0;
};

using HACCEL = LHANDLE;

namespace platform::pm {

struct AccelTable {
    std::vector<ACCEL> entries;
};

// One key press as the keyboard layer sees it. `ch` is the character the key
// gives with Shift and Caps Lock applied but without Ctrl folding it into a
// control code (Ctrl+S gives 'S', Ctrl+s gives 's'); 0 when none.
struct KeyPress {
    USHORT ch = 0;
    USHORT vkey = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool keyUp = false;
};

// The message the first matching entry produces, addressed to `target`:
// WM_COMMAND (mp1 = command, mp2 = CMDSRC_ACCELERATOR), or WM_SYSCOMMAND or
// WM_HELP for entries flagged so. Releases never match. Ctrl and Alt must be
// exactly as the entry says; Shift too for virtual keys, while a character
// entry ignores Shift unless it asks for it (the character already shows it).
std::optional<QMSG> translateAccelerator(const AccelTable& table, HWND target, const KeyPress& key);

// The table behind a handle, or null.
const AccelTable* accelTableOf(HACCEL haccel);

} // namespace platform::pm

// Copies table `idAccelTable` of module `hmod` (0: the program); NULLHANDLE
// when there is no such resource.
HACCEL WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable);
// Sets the table a frame translates keys with (NULLHANDLE: none).
BOOL WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
HACCEL WinQueryAccelTable(HAB hab, HWND hwndFrame);
// A table still set on a frame is taken off it first.
BOOL WinDestroyAccelTable(HACCEL haccel);
