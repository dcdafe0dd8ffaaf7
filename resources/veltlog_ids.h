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

// --- Dialog 200: the working-set parameters -------------------------------------------
constexpr ULONG IDD_WS_PARAMETERS = 200;
constexpr USHORT IDC_WS_GROUP = 206;
constexpr USHORT IDC_WS_PROCESS_LABEL = 207;
constexpr USHORT IDC_WS_PROCESS = 201; // drop-down list: "Entire System", then every process
constexpr USHORT IDC_WS_PID = 204;     // "Pid=%d" of the chosen entry
constexpr USHORT IDC_WS_SECONDS_LABEL = 208;
constexpr USHORT IDC_WS_SECONDS = 203; // seconds per sample interval
constexpr USHORT IDC_WS_INTERVALS_LABEL = 209;
constexpr USHORT IDC_WS_INTERVALS = 384; // intervals in a working set
constexpr USHORT IDC_WS_START_NOW = 205; // "Start immediately"
constexpr USHORT IDC_WS_HELP = 425;
// Its help: the panel of Set parameters (the program's help table knows
// dialog 200 as the program's process list).
constexpr USHORT IDH_WS_PARAMETERS = 2190;
