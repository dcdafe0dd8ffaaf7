// The main window until its display arrives: it finds the swap file when it
// is created and closes the program when there is none.
#include "app/main_window.h"

#include "app/swap_locator.h"
#include "shared/product.h"

#include <cctype>

namespace {

HWND mainFrame = NULLHANDLE;

void onCreate(HWND hwnd) {
    mainFrame = WinQueryWindow(hwnd, QW_PARENT);
    const LONG screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    constexpr LONG cx = 160, cy = 20;
    WinSetWindowPos(mainFrame, NULLHANDLE, screenCx - cx, 0, cx, cy,
                    SWP_MOVE | SWP_SIZE | SWP_ACTIVATE);

    SwapFilePath.clear();
    locateSwapFile(SwapFilePath);
    if (SwapFilePath.empty()) {
        WinPostMsg(mainFrame, WM_CLOSE, 0, 0);
        return;
    }
    for (char& c : SwapFilePath)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    SwapDriveNumber = SwapFilePath[0] - 'A' + 1;
}

} // namespace

MRESULT VeltrixWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: onCreate(hwnd); return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
