// The main window: its creation, the sampler's timers and messages, and the
// orderly end with the settings saved.
#include "monitor/main_window.h"

#include "alarm/alarm_model.h"
#include "app/swap_locator.h"
#include "monitor/sampler.h"
#include "settings/settings.h"
#include "shared/messages.h"
#include "shared/product.h"

#include <cctype>
#include <cstdio>

namespace {

HAB hab = NULLHANDLE;
HWND mainFrame = NULLHANDLE;
LONG screenCx = 0;
LONG screenCy = 0;

void onCreate(HWND hwnd) {
    hab = WinQueryAnchorBlock(hwnd);
    mainFrame = WinQueryWindow(hwnd, QW_PARENT);
    samplerLinks.frame = mainFrame;
    gLogWinParams.hwndMain = hwnd;
    screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);

    LoadSettings(hab);
    gLogWinParams.chThousandSep = ThousandSeparator;
    gLogWinParams.ulSwapMin = 0xFFFFFFFF;
    UpdateSecondLine();
    computeAlarmMoment();

    // First start with this profile: the bottom right of the screen.
    if (NoINIFile) {
        LeftBottomX = screenCx;
        LeftBottomY = 0;
        RightBorder = LeftBottomX * RightBorderFixed;
    }
    constexpr LONG cx = 160, cy = 20;
    WinSetWindowPos(mainFrame, NULLHANDLE, LeftBottomX, LeftBottomY, cx, cy,
                    SWP_MOVE | SWP_SIZE | SWP_ACTIVATE);

    SwapFilePath.clear();
    locateSwapFile(SwapFilePath);
    if (SwapFilePath.empty()) {
        WinPostMsg(mainFrame, WM_CLOSE, 0, 0);
    } else {
        for (char& c : SwapFilePath)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        SwapDriveNumber = SwapFilePath[0] - 'A' + 1;
    }

    std::snprintf(sampleState.TitleText, sizeof sampleState.TitleText, "%s", kProductTitle);
    WinStartTimer(hab, hwnd, TIMER_STARTUP, std::min<ULONG>(RefreshTime, 2000));
    sampleState.cornerWasOn = AttachedToCorner;
}

void onDestroy() {
    SWP swp;
    WinQueryWindowPos(mainFrame, &swp);
    SaveSettings(swp.x, swp.y, swp.cx);
}

} // namespace

MRESULT VeltrixWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: onCreate(hwnd); break;
    case WM_TIMER:
        if (Sampler_OnTimer(hwnd, SHORT1FROMMP(mp1), mp1, mp2)) return 0;
        break;
    case UM_SAMPLEDETAILS: Sampler_OnDetails(); break;
    case UM_TICKSTART: Sampler_StartLogTick(hwnd, LONGFROMMP(mp1)); return 0;
    case UM_TICKSTOP: Sampler_StopLogTick(hwnd); return 0;
    case WM_CLOSE: RememberLoggingWindowForSave(); break;
    case WM_DESTROY: onDestroy(); break;
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
