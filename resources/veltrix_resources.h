// The main program's resources: the popup menu, the frame's accelerator
// table, the help tables, the dialog templates and the bitmaps, registered
// under the program's module handle.
#pragma once

#include "resources/veltrix_ids.h"

// Registers everything above under module handle 0. Called once at start;
// calling it again changes nothing.
void registerVeltrixResources();
