// The main program's resources: the popup menu, the frame's accelerator
// table and the help tables, registered under the program's module handle.
#pragma once

#include "platform/base_types.h"

// Resource ids.
constexpr ULONG ID_MAIN_ACCEL = 256;     // accelerator table of the main frame
constexpr ULONG ID_POPUP_MENU = 257;     // the popup menu
constexpr ULONG ID_HELP_TABLE = 1000;    // help table of the program's windows
constexpr ULONG ID_HELP_MENUS = 2000;    // help sub-table of the menu items
constexpr ULONG ID_HELP_PROCLIST = 8000; // help sub-table of the process list dialog

// Registers everything above under module handle 0. Called once at start;
// calling it again changes nothing.
void registerVeltrixResources();
