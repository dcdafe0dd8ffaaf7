// The main program's resources: the popup menu, the frame's accelerator
// table, the help tables, the dialog templates and the bitmaps, registered
// under the program's module handle.
#pragma once

#include "resources/veltrix_ids.h"

#include "platform/pm/driver.h"

// Registers everything above under module handle 0, and makes the
// program's icon that of every window it shows. Called once at start,
// after WinInitialize; calling it again changes nothing.
void registerVeltrixResources();

// The program's icon at the sizes of resources/icons (32 pixels first).
platform::pm::IconImage programIcon();
