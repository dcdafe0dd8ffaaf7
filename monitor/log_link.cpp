#include "monitor/log_link.h"

#include "dialogs/product_info.h"
#include "monitor/format/format.h"
#include "platform/dos/dos.h"
#include "platform/dos/modules.h"
#include "settings/settings.h"
#include "shared/product.h"

#include <cstring>

namespace {

// Frame position flags of restoring and minimizing frames.
constexpr ULONG kSwpMinimize = 0x0400;
constexpr ULONG kSwpRestore = 0x1000;

constexpr ULONG kFailNameSize = 100;

using PFNCREATEWIN = void (*)(LogWinParams*);

HMODULE logModule = NULLHANDLE;

void freeLogModule() {
    if (logModule == NULLHANDLE) return;
    DosFreeModule(logModule);
    logModule = NULLHANDLE;
}

} // namespace

bool OpenLogWindow(HWND hwndMain, HWND hwndHelp) {
    // Open already: a command that opened it before the first sample must
    // not have that sample open a second one.
    if (logModule != NULLHANDLE) return true;
    char failName[kFailNameSize] = "";
    HMODULE module = NULLHANDLE;
    if (DosLoadModule(failName, sizeof failName, "VELTLOG", &module) != NO_ERROR) return false;
    PFN entry = nullptr;
    if (DosQueryProcAddr(module, 0, "CreateWin", &entry) != NO_ERROR) {
        // A library without the entry point is of no use; keeping it loaded
        // would only hold its memory until the program ends.
        DosFreeModule(module);
        return false;
    }
    logModule = module;

    LogWinParams& p = gLogWinParams;
    p.hwndMain = hwndMain;
    p.hwndHelp = hwndHelp;
    p.pfnFormatNumber = formatNumber;
    p.pfnFormatTime = formatTime;
    p.pfnFormatDate = formatDate;
    p.pfnProductInfoDlg = ProductInfoDlgProc;
    std::memset(p.szVersion, 0, sizeof p.szVersion);
    std::strncpy(p.szVersion, kProductTitle, sizeof p.szVersion - 1);
    reinterpret_cast<PFNCREATEWIN>(entry)(&p);
    return true;
}

HWND LogLink_Frame() {
    const HWND log = gLogWinParams.hwndLog;
    if (log == NULLHANDLE || !WinIsWindow(WinQueryAnchorBlock(log), log)) return NULLHANDLE;
    return WinQueryWindow(log, QW_PARENT);
}

void LogLink_Show() {
    if (const HWND frame = LogLink_Frame())
        WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, kSwpRestore | SWP_ACTIVATE);
}

void LogLink_Raise() {
    if (!LoggingWindow) return;
    if (const HWND frame = LogLink_Frame())
        WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
}

void LogLink_OnClosed() {
    LogWinParams& p = gLogWinParams;
    if (const HWND frame = LogLink_Frame()) {
        SWP swp;
        if (WinQueryWindowPos(frame, &swp)) p.fLogMinimized = (swp.fl & kSwpMinimize) ? 1 : 0;
        WinDestroyWindow(frame);
    }
    // Nothing may reach a destroyed window through a stale handle.
    p.hwndLog = NULLHANDLE;
    freeLogModule();
    LoggingWindow = 0;
}
