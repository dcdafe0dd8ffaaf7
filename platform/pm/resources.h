// Module resources: each module registers its menus, accelerator tables,
// icons and help tables under its module handle (the program's own handle
// is 0; a loaded module's is what DosLoadModule and DosQueryModuleHandle
// answer), and the window system loads them from here by handle and id.
// When a loaded module is freed for good, everything registered under its
// handle goes with it.
#pragma once

#include "platform/pm/accel.h"
#include "platform/pm/driver.h"
#include "platform/pm/menu.h"

#include <map>
#include <string>
#include <vector>

namespace platform::pm {

// One row of a help table: a window (frame or dialog) id, the sub-table for
// its items and the panel of its general help.
struct HelpTableEntry {
    USHORT windowId = 0;
    USHORT subTableId = 0;
    USHORT extendedPanel = 0;
};
struct HelpTable {
    std::vector<HelpTableEntry> entries;
};

// A help sub-table: item (menu item or control) id -> panel id.
struct HelpSubItem {
    USHORT itemId = 0;
    USHORT panel = 0;
};
struct HelpSubTable {
    std::vector<HelpSubItem> items;
};

// Registering again under the same module and id replaces the resource.
void registerMenu(HMODULE hmod, ULONG id, MenuTemplate menu);
void registerAccelTable(HMODULE hmod, ULONG id, AccelTable table);
void registerHelpTable(HMODULE hmod, ULONG id, HelpTable table);
void registerHelpSubTable(HMODULE hmod, ULONG id, HelpSubTable table);
// An icon: the bytes of a PNG file, or pixels (IconImage::argb). A frame
// made with FCF_ICON shows the icon with its resource id as its window icon.
void registerIcon(HMODULE hmod, ULONG id, std::vector<BYTE> png);
void registerIcon(HMODULE hmod, ULONG id, IconImage image);
// An icon drawn as text: one string per row, top row first, one character
// per pixel, each character's colour (0xRRGGBB) from `colours`; a character
// it does not name (a blank, say) is transparent. Rows shorter than the
// longest are padded with transparent pixels.
IconImage iconFromRows(const std::vector<std::string>& rows, const std::map<char, ULONG>& colours);

// Null when the module has no such resource. The pointers stay valid until
// the resource is registered again or its module is forgotten.
const MenuTemplate* findMenu(HMODULE hmod, ULONG id);
const AccelTable* findAccelTable(HMODULE hmod, ULONG id);
const HelpTable* findHelpTable(HMODULE hmod, ULONG id);
const HelpSubTable* findHelpSubTable(HMODULE hmod, ULONG id);
const IconImage* findIcon(HMODULE hmod, ULONG id);

// Drops every resource of a module (when the module is unloaded).
void forgetModuleResources(HMODULE hmod);

} // namespace platform::pm
