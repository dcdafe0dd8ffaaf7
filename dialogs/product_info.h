// The product information dialog: the title shimmering in its field, the
// build time, two images changing sides and three small animations, six
// steps a second. The main window's sampling stops while it is open. The
// logging window opens it through LogWinParams.pfnProductInfoDlg and finds
// an open one in LogWinParams.hwndProductInfo.
#pragma once

#include "platform/pm/pm.h"

// Where the animations stand. Kept for the life of the program: a dialog
// opened again carries on from the frames where the last one stopped.
struct ProductInfoAnimation {
    ULONG leftFrame = 269;   // bitmap of the bottom-left corner: 268, 269, 270, 268 ...
    ULONG rightFrame = 269;  // the bottom-right one, always the same frame
    ULONG centreFrame = 901; // 900 ... 909, 900 ...
    int swapCounter = 6;     // 0 ... 6: the top images change sides when it is 6
    bool swapFlag = false;
    int shimmerStep = 0; // 0 ... 6: the pattern ORed into the title next
};
extern ProductInfoAnimation productInfoAnimation;

// The dialog's own timer and its period.
constexpr ULONG TIMER_PRODUCT_INFO = 9;
constexpr ULONG kProductInfoStepMs = 166;
// The text of the build time field.
inline constexpr const char* kBuildTime = "Fri Jan 10 11:29:22 1997";

// The procedure of dialog IDD_PRODUCT_INFO (resources of the program, module
// handle 0), for WinDlgBox.
MRESULT ProductInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
