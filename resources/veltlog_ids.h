// The ids of the logging module's resources. Its menu shares the commands
// it has in common with the popup menu (number format, palettes, reports,
// help, Close), and those keep the program's ids and names.
#pragma once

#include "resources/veltrix_ids.h"

// --- Resources ----------------------------------------------------------------------
constexpr ULONG ID_LOG_WINDOW = 100; // frame id; menu, accelerator table and icon

// --- Menu 100: submenus ---------------------------------------------------------------
constexpr USHORT IDM_LOG_FILE = 108;
constexpr USHORT IDM_LOG_EDIT = 101;
constexpr USHORT IDM_LOG_OPTIONS = 113;
constexpr USHORT IDM_LOG_NUMBER_FORMAT = 107;
constexpr USHORT IDM_LOG_SYSTEM = 116;

// --- Menu 100: commands of its own ----------------------------------------------------
constexpr USHORT IDM_LOG_SAVE = 102;
constexpr USHORT IDM_LOG_CLEAR = 103;
constexpr USHORT IDM_LOG_COPY = 104;
constexpr USHORT IDM_LOG_TOP = 111;
constexpr USHORT IDM_LOG_BOTTOM = 110;
constexpr USHORT IDM_LOG_SHOW_EXTREMA = 106;
constexpr USHORT IDM_LOG_AUTO_SCROLL = 109;
