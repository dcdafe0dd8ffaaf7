// The logging module's one export. The program calls it with its record each
// time the logging window opens: the versions must match, the analysis
// component is bound, and the window is made where the desktop puts new
// windows, without taking the focus.
#include "logwin/log_window.h"

#include "platform/dos/dos.h"
#include "platform/dos/modules.h"
#include "resources/veltlog_resources.h"
#include "shared/product.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr const char* kOwnVersion = "Veltrix v1.41 ";

bool sameVersion(const LogWinParams& p) {
    return std::string_view(p.szVersion, strnlen(p.szVersion, sizeof p.szVersion)) == kOwnVersion;
}

void refuseVersion(const LogWinParams& p) {
    const std::string_view theirs(p.szVersion, strnlen(p.szVersion, sizeof p.szVersion));
    char text[200];
    std::snprintf(text, sizeof text, "Incompatible versions:\n%s %.*s\n%s %s.",
                  "Veltrix3.exe is: ", static_cast<int>(theirs.size()), theirs.data(),
                  "VeltLog3.dll is: ", kOwnVersion);
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, kProductTitle, 0, MB_OK | MB_ERROR);
    WinPostMsg(p.hwndMain, WM_COMMAND, MPFROMSHORT(IDM_LOG_CLOSE), 0);
}

void bindTheseus2(LogWinParams& p) {
    logModule.theseus2 = Theseus2_Bind();
    const Theseus2& t = logModule.theseus2;
    if (t.ready) {
        p.fTheseus2 = 1;
        return;
    }
    // A component that went away since an earlier opening must not be
    // called now.
    p.fTheseus2 = 0;
    // Found but not started: the warning is written even when an earlier
    // one was.
    if (t.found) p.fNoWarning = 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void CreateWin(LogWinParams* block) {
    if (!block) return;
    logModule.block = block;
    LogWinParams& p = *block;
    if (!sameVersion(p)) {
        refuseVersion(p);
        return;
    }
    DosQueryModuleHandle("VELTLOG", &logModule.self);
    registerVeltlogResources(logModule.self);
    bindTheseus2(p);

    const HAB hab = WinQueryAnchorBlock(p.hwndMain);
    WinRegisterClass(hab, kLogClass, LogWndProc, CS_SIZEREDRAW | CS_SYNCPAINT, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                  FCF_MAXBUTTON | FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_ICON | FCF_ACCELTABLE;
    HWND client = NULLHANDLE;
    const HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_ANIMATE, &flags, kLogClass, kLogFrameTitle, 0,
                           logModule.self, ID_LOG_WINDOW, &client);
    if (!frame) return;
    SWP swp{};
    WinQueryTaskSizePos(hab, 0, &swp);
    WinSetWindowPos(frame, HWND_TOP, swp.x, swp.y, swp.cx, swp.cy,
                    SWP_ZORDER | SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_DEACTIVATE |
                        (p.fLogMinimized == 1 ? SWP_MINIMIZE : 0));
}
