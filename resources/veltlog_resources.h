// The logging module's resources: its window's menu and accelerator table
// and the working-set parameters dialog, registered under the module's own
// handle when its window is created.
#pragma once

#include "resources/veltlog_ids.h"

// Registers the menu and accelerator table ID_LOG_WINDOW and the dialog
// IDD_WS_PARAMETERS under hmod; calling it again replaces them.
void registerVeltlogResources(HMODULE hmod);
