/*
 * Runs the dialog that shows the build time and a set of small bitmap animations, and pauses the
 * main window's sampling meanwhile. WM_INITDLG sets the colours, the position, the timer and the
 * rectangle the shimmer paints in. After that, each tick of the dialog's timer makes one animation
 * step, which draws straight into the static controls and advances the counters in
 * productInfoAnimation. WM_DESTROY stops that timer, starts sampling again and clears the dialog's
 * handle in gLogWinParams.
 */
#include "dialogs/product_info.h"

#include "platform/pm/bitmap.h"
#include "platform/pm/dialog.h"
#include "platform/pm/presparam.h"
#include "resources/veltrix_ids.h"
#include "settings/settings.h"

ProductInfoAnimation productInfoAnimation;

namespace {

// The main window samples on its timer 9.
constexpr ULONG kMainSampleTimer = 9;

// The patterns of the shimmer's seven steps.
constexpr LONG kShimmerPatterns[7] = {PATSYM_DENSE3, PATSYM_DENSE3, PATSYM_DENSE4, PATSYM_DENSE4,
                                      PATSYM_DENSE5, PATSYM_DENSE5, PATSYM_DENSE6};

// 0xRRGGBB values, green on white; WinSetPresParam takes them by address and size.
constexpr ULONG kTitleForeground = 0x00FF00;
constexpr ULONG kTitleBackground = 0xFFFFFF;

// The title field's own rectangle shrunk by 3 pixels on each side, set at
// every opening.
RECTL shimmerRect;

HWND item(HWND dlg, USHORT id) {
    return WinWindowFromID(dlg, id);
}

// Only SWP_MOVE is given, so the zero width and height are ignored. A dialog 400 wide on a screen
// of 1024 goes to x = (1024 - 400) / 2 = 312.
void centreOnScreen(HWND dlg) {
    SWP swp;
    WinQueryWindowPos(dlg, &swp);
    const LONG x = (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - swp.cx) / 2;
    const LONG y = (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - swp.cy) / 2;
    WinSetWindowPos(dlg, NULLHANDLE, x, y, 0, 0, SWP_MOVE);
}

void stopSampling(HAB hab) {
    WinStopTimer(hab, gLogWinParams.hwndMain, kMainSampleTimer);
}

// When the program is quitting the main window may be gone already, so it is checked before a
// timer is started on it.
void restartSampling(HAB hab) {
    if (gLogWinParams.hwndMain && WinIsWindow(hab, gLogWinParams.hwndMain))
        WinStartTimer(hab, gLogWinParams.hwndMain, kMainSampleTimer, RefreshTime);
}

// Loaded, drawn at the static's lower left corner and let go at once.
void drawBitmapInto(HWND dlg, USHORT staticId, ULONG bitmapId) {
    const HWND target = item(dlg, staticId);
    const HPS hps = WinGetPS(target);
    const HBITMAP hbm = GpiLoadBitmap(hps, NULLHANDLE, bitmapId, 0, 0);
    const POINTL origin{0, 0};
    WinDrawBitmap(hps, hbm, nullptr, &origin, 0, 0, DBM_NORMAL);
    // A step makes up to five of these calls, about six times a second, so a bitmap or
    // presentation space left behind would soon add up.
    GpiDeleteBitmap(hbm);
    WinReleasePS(hps);
}

// The test is >=, so 270 goes back to 268 and so would a number beyond the last frame.
ULONG nextCornerFrame(ULONG frame) {
    return frame >= IDB_PLATTER_LAST ? IDB_PLATTER_FIRST : frame + 1;
}

ULONG nextCentreFrame(ULONG frame) {
    return frame >= IDB_GLOBE_LAST ? IDB_GLOBE_FIRST : frame + 1;
}

void shimmer(HWND dlg) {
    ProductInfoAnimation& a = productInfoAnimation;
    const HWND title = item(dlg, IDC_INFO_TITLE);
    const HPS hps = WinGetPS(title);
    // The step is used as the index before it advances, so it must be back at 0 after the seventh
    // call or the next tick would read past the table.
    GpiSetPattern(hps, kShimmerPatterns[a.shimmerStep]);
    ++a.shimmerStep;
    const POINTL corners[2] = {{shimmerRect.xLeft, shimmerRect.yBottom},
                               {shimmerRect.xRight, shimmerRect.yTop}};
    // ROP_PATOR combines the pattern with what is already on the screen, so no source is needed
    // and each step adds to the ones before.
    GpiBitBlt(hps, NULLHANDLE, 2, corners, ROP_PATOR, BBO_IGNORE);
    WinReleasePS(hps);
    // The field's own paint clears what the patterns left.
    if (a.shimmerStep == 7) {
        a.shimmerStep = 0;
        WinInvalidateRect(title, nullptr, FALSE);
    }
}

void animationStep(HWND dlg) {
    ProductInfoAnimation& a = productInfoAnimation;
    drawBitmapInto(dlg, IDC_INFO_BOTTOM_LEFT, a.leftFrame);
    a.leftFrame = nextCornerFrame(a.leftFrame);
    drawBitmapInto(dlg, IDC_INFO_BOTTOM_RIGHT, a.rightFrame);
    a.rightFrame = nextCornerFrame(a.rightFrame);
    if (WinIsWindowVisible(item(dlg, IDC_INFO_CENTRE)))
        drawBitmapInto(dlg, IDC_INFO_CENTRE, a.centreFrame);
    // Advances even while the centre field is hidden and nothing was drawn.
    a.centreFrame = nextCentreFrame(a.centreFrame);
    // The top images change sides every seventh step, from the first on.
    if (a.swapCounter == 6) {
        // The counter starts at 6, so the very first step draws the top pair, IDB_MEMORY on the
        // left. Six steps then count it from 0 to 6 and the eighth step swaps them, 7 x 166 = 1162
        // ms after the first.
        a.swapCounter = 0;
        drawBitmapInto(dlg, IDC_INFO_TOP_LEFT, a.swapFlag ? IDB_DRIVE : IDB_MEMORY);
        drawBitmapInto(dlg, IDC_INFO_TOP_RIGHT, a.swapFlag ? IDB_MEMORY : IDB_DRIVE);
        a.swapFlag = !a.swapFlag;
    } else {
        ++a.swapCounter;
    }
    shimmer(dlg);
}

void onInitDlg(HWND dlg) {
    const HAB hab = WinQueryAnchorBlock(dlg);
    // The title's colours, before the dialog shows.
    const HWND title = item(dlg, IDC_INFO_TITLE);
    WinSetPresParam(title, PP_FOREGROUNDCOLOR, sizeof kTitleForeground, &kTitleForeground);
    WinSetPresParam(title, PP_BACKGROUNDCOLOR, sizeof kTitleBackground, &kTitleBackground);

    centreOnScreen(dlg);
    gLogWinParams.hwndProductInfo = dlg;
    // This timer has the same id, 9, as the main window's sampling timer; they stay apart because
    // a timer is identified by its window as well.
    WinStartTimer(hab, dlg, TIMER_PRODUCT_INFO, kProductInfoStepMs);
    stopSampling(hab);
    for (USHORT id : {IDC_INFO_TOP_LEFT, IDC_INFO_TOP_RIGHT, IDC_INFO_CENTRE, IDC_INFO_OK})
        WinShowWindow(item(dlg, id), TRUE);
    WinSetDlgItemText(dlg, IDC_INFO_BUILD_TIME, kBuildTime);
    RECTL field;
    WinQueryWindowRect(title, &field);
    shimmerRect = RECTL{field.xLeft + 3, field.yBottom + 3, field.xRight - 3, field.yTop - 3};
}

// However the dialog ends (Ok, Esc, the program quitting), sampling goes on.
void onDestroy(HWND dlg) {
    const HAB hab = WinQueryAnchorBlock(dlg);
    WinStopTimer(hab, dlg, TIMER_PRODUCT_INFO);
    restartSampling(hab);
    if (gLogWinParams.hwndProductInfo == dlg) gLogWinParams.hwndProductInfo = NULLHANDLE;
}

} // namespace

MRESULT ProductInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    // FALSE tells the system that the focus was not set here, so it goes to the default control.
    case WM_INITDLG: onInitDlg(hwnd); return FALSE;
    case WM_TIMER:
        if (SHORT1FROMMP(mp1) != TIMER_PRODUCT_INFO) break;
        animationStep(hwnd);
        return 0;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == IDC_INFO_OK) {
            WinDismissDlg(hwnd, 1);
            return 0;
        }
        break;
    case WM_DESTROY: onDestroy(hwnd); break;
    default: break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
