// Module resources: each module registers its menus, accelerator tables and
// help tables under its module handle (the program's own handle is 0), and
// the window system loads them from here by handle and id.
#pragma once

#include "platform/pm/accel.h"
#include "platform/pm/menu.h"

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

// Null when the module has no such resource. The pointers stay valid until
// the resource is registered again or its module is forgotten.
const MenuTemplate* findMenu(HMODULE hmod, ULONG id);
const AccelTable* findAccelTable(HMODULE hmod, ULONG id);
const HelpTable* findHelpTable(HMODULE hmod, ULONG id);
const HelpSubTable* findHelpSubTable(HMODULE hmod, ULONG id);

// Drops every resource of a module (when the module is unloaded).
void forgetModuleResources(HMODULE hmod);

} // namespace platform::pm
