// The logging window: a sizeable frame of the logging module with a menu
// bar, both scroll bars and the extrema strip above a client that shows the
// log in a fixed-pitch font. Everything enters the log through
// LogAppendLine. The module's state lives while the module is loaded.
#pragma once

#include "logwin/log_store.h"
#include "logwin/log_view.h"
#include "logwin/theseus_binding.h"
#include "platform/pm/pm.h"
#include "shared/logwinparams.h"

#include <string>

inline constexpr const char* kLogClass = "Veltrix v1.41 DLL";
inline constexpr const char* kLogFrameTitle = "Veltrix v1.41  - Logging";
inline constexpr const char* kLogTitlePrefix = "Veltrix v1.41  - Logging Window -";

struct LogModule {
    LogWinParams* block = nullptr; // the program's record, never a copy
    HMODULE self = NULLHANDLE;     // the resources of the window come from here
    Theseus2 theseus2;
};
extern LogModule logModule;

struct LogWindowState {
    HAB hab = NULLHANDLE;
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
    HWND strip = NULLHANDLE;
    PFNWP previousFrameProc = nullptr;
    PFNWP previousStripProc = nullptr;
    LogView view;
    bool creating = false; // WM_CREATE sets the fonts and colours itself
    std::string titlePrefix = kLogTitlePrefix;
    std::string shownTitle; // what the title bar was last given
};
extern LogWindowState logWindow;
// The log itself.
LogStore& LogWindow_Store();

// The one way text enters the log.
void LogAppendLine(const char* text);

MRESULT LogWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Save, Copy and Clear (log_file.cpp).
void LogFile_Save(HWND client);
void LogFile_Copy(HWND client);
void LogFile_Clear(HWND client);
