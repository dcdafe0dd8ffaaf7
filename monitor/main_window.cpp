#include "monitor/main_window.h"

#include "alarm/alarm_model.h"
#include "alarm/alarm_window.h"
#include "monitor/display.h"
#include "monitor/font_slots.h"
#include "monitor/sampler.h"
#include "platform/dos/modules.h"
#include "platform/pm/desktop_hints.h"
#include "platform/pm/gpi.h"
#include "platform/pm/help.h"
#include "platform/pm/menu.h"
#include "platform/pm/monitors.h"
#include "platform/pm/presparam.h"
#include "platform/pm/profile.h"
#include "resources/veltrix_ids.h"
#include "settings/settings.h"
#include "shared/messages.h"
#include "shared/product.h"
#include "swapfile/swap_locator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

MainWindowState mainWindow;

namespace {

// Serves as window class name and title bar text alike, so an edit here changes both.
constexpr const char* kAlarmTitle = "Veltrix v1.41  - Alarm";

constexpr const char* kNoHelpText =
    "Sorry, no help is available because the file Veltrix.Hlp could not be located in any "
    "directory from the HELP environment variable defined in Config.Sys";

void queryScreenSize() {
    HPS hps = WinGetScreenPS(HWND_DESKTOP);
    LONG caps[2] = {};
    DevQueryCaps(GpiQueryDevice(hps), CAPS_HEIGHT, 2, caps);
    WinReleasePS(hps);
    mainWindow.screenCy = caps[0];
    mainWindow.screenCx = caps[1];
}

// Needs mainWindow.frame and mainWindow.menu to be set. One of two menu items goes, depending on
// whether help came up.
void createHelp() {
    HELPINIT init;
    init.hmodHelpTableModule = NULLHANDLE;
    init.idHelpTable = ID_HELP_TABLE;
    init.pszHelpWindowTitle = kProductTitle;
    init.fShowPanelId = CMIC_HIDE_PANEL_ID;
    init.pszHelpLibraryName = "Veltrix.HLP";
    mainWindow.help = WinCreateHelpInstance(mainWindow.hab, &init);
    // A handle alone is not enough: an error in ulReturnCode also counts as no help, and the
    // logging module then gets NULLHANDLE.
    mainWindow.helpAvailable = mainWindow.help != NULLHANDLE && init.ulReturnCode == 0;
    gLogWinParams.hwndHelp = mainWindow.helpAvailable ? mainWindow.help : NULLHANDLE;
    // Help brings its own copy of the product information item.
    if (mainWindow.helpAvailable) {
        WinAssociateHelpInstance(mainWindow.help, mainWindow.frame);
        // TRUE in the high half extends the search for the item to submenus.
        WinSendMsg(mainWindow.menu, MM_REMOVEITEM, MPFROM2SHORT(IDM_PRODUCT_INFO, TRUE), 0);
    } else {
        WinSendMsg(mainWindow.menu, MM_REMOVEITEM, MPFROM2SHORT(IDM_HELP, TRUE), 0);
    }
}

// The what's-new panel, once per profile.
void showWhatsNewOnce() {
    char value[80] = "";
    // A missing entry reads as the default "1", so a new profile passes the test below; the "0"
    // written at the end stops later starts.
    PrfQueryProfileString(hiniProfile, "VeltrixV3", "WhatsNew1.40", "1", value, sizeof value);
    if (std::atoi(value) == 0) return;
    if (mainWindow.helpAvailable)
        WinSendMsg(mainWindow.help, HM_DISPLAY_HELP, MPFROMSHORT(IDH_WHATS_NEW),
                   MPFROMSHORT(HM_RESOURCEID));
    PrfWriteProfileString(hiniProfile, "VeltrixV3", "WhatsNew1.40", "0");
}

// The logging module is loaded for real only while its window is open;
// here it is only tried.
void probeLoggingModule() {
    char failName[100] = "";
    HMODULE module = NULLHANDLE;
    if (DosLoadModule(failName, sizeof failName, "VELTLOG", &module) == NO_ERROR) {
        DosFreeModule(module);
        mainWindow.loggingModuleAvailable = true;
    } else {
        mainWindow.loggingModuleAvailable = false;
        WinSendMsg(mainWindow.menu, MM_REMOVEITEM, MPFROM2SHORT(IDM_LOGGING, TRUE), 0);
    }
}

// A first size: the product title in the first line's font. On a first
// start the window ends at LeftBottomX.
void sizeToTitle(HWND client, bool firstStart) {
    HPS hps = WinGetPS(client);
    GpiCreateLogFont(hps, nullptr, 1, &fontSlots[0].fattrs);
    GpiSetCharSet(hps, 1);
    POINTL box[TXTBOX_COUNT];
    GpiQueryTextBox(hps, static_cast<LONG>(std::char_traits<char>::length(kProductTitle)),
                    kProductTitle, TXTBOX_COUNT, box);
    WinReleasePS(hps);
    const LONG cx = box[TXTBOX_CONCAT].x;
    const LONG cy = box[TXTBOX_TOPLEFT].y - box[TXTBOX_BOTTOMLEFT].y + fontSlots[0].maxDescender;
    const LONG x = firstStart ? LeftBottomX - cx : LeftBottomX;
    WinSetWindowPos(mainWindow.frame, NULLHANDLE, x, LeftBottomY, cx, cy,
                    SWP_MOVE | SWP_SIZE | SWP_ACTIVATE);
}

void createAlarmWindow() {
    WinRegisterClass(mainWindow.hab, kAlarmTitle, AlarmWndProc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
    // Created without WS_VISIBLE, so the window stays hidden for now.
    mainWindow.alarmFrame = WinCreateStdWindow(
        HWND_DESKTOP, WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_ANIMATE, &flags, kAlarmTitle,
        kAlarmTitle, 0, NULLHANDLE, ID_ALARM_WINDOW, &mainWindow.alarmClient);
    alarmRingTarget = mainWindow.alarmClient;
}

} // namespace

void MainWindow_OnCreate(HWND hwnd, PFNWP frameSubclassProc) {
    mainWindow.hab = WinQueryAnchorBlock(hwnd);
    mainWindow.client = hwnd;
    mainWindow.frame = WinQueryWindow(hwnd, QW_PARENT);
    gLogWinParams.hwndMain = hwnd;

    queryScreenSize();
    mainWindow.menu = WinLoadMenu(HWND_OBJECT, NULLHANDLE, ID_POPUP_MENU);
    gLogWinParams.hwndMainMenu = mainWindow.menu;
    // Trims the menu to what help makes possible, so it comes after the menu.
    createHelp();
    LoadSettings(mainWindow.hab);
    // The logging module writes its numbers with our separator.
    gLogWinParams.chThousandSep = ThousandSeparator;
    gLogWinParams.ulSwapMin = 0xFFFFFFFF;
    UpdateSecondLine();
    MenuOpen = 0;
    computeAlarmMoment();
    showWhatsNewOnce();
    FontSlots_Build(hwnd);
    // Subclassed before the window is first sized and placed, so that the
    // clamp sees that too.
    mainWindow.previousFrameProc = WinSubclassWindow(mainWindow.frame, frameSubclassProc);
    probeLoggingModule();

    if (NoINIFile) {
        // A first start: in the bottom right corner of the primary monitor,
        // above its panels. The window is placed wholly on it, so that the
        // clamp keeps it there rather than on a monitor to its right.
        const RECTL area = platform::pm::desktopMonitors().front().workArea;
        LeftBottomX = area.xRight;
        LeftBottomY = area.yBottom;
        RightBorder = LeftBottomX * RightBorderFixed;
    }
    sizeToTitle(hwnd, NoINIFile != 0);
    // The strip belongs to the desktop rather than to one of its workspaces.
    platform::pm::showFrameOnAllDesktops(mainWindow.frame, true);

    // Without a swap file the locator has told the user why, and the program ends.
    SwapFilePath.clear();
    locateSwapFile(SwapFilePath);
    if (SwapFilePath.empty()) {
        WinPostMsg(mainWindow.frame, WM_CLOSE, 0, 0);
    } else {
        for (char& c : SwapFilePath)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        SwapDriveNumber = SwapFilePath[0] - 'A' + 1;
    }

    // The title shows until the first sample, which comes within two seconds.
    std::snprintf(sampleState.TitleText, sizeof sampleState.TitleText, "%s", kProductTitle);
    WinStartTimer(mainWindow.hab, hwnd, TIMER_STARTUP, std::min<ULONG>(RefreshTime, 2000));
    sampleState.cornerWasOn = AttachedToCorner;
    createAlarmWindow();
}

void MainWindow_OnClose(HWND hwnd) {
    // Has to come first: handling UM_LOGCLOSED clears LoggingWindow.
    RememberLoggingWindowForSave();
    WinSendMsg(hwnd, UM_LOGCLOSED, 0, 0);
}

void MainWindow_OnDestroy() {
    SWP swp;
    WinQueryWindowPos(mainWindow.frame, &swp);
    SaveSettings(swp.x, swp.y, swp.cx);
}

void MainWindow_AdjustFramePos(SWP& swp) {
    if (swp.fl & SWP_SIZE) {
        mainWindow.keptCx = swp.cx;
        mainWindow.keptCy = swp.cy;
    }
    if (!(swp.fl & (SWP_SIZE | SWP_MOVE))) return;
    // A move alone keeps the size last asked for.
    const LONG cx = mainWindow.keptCx, cy = mainWindow.keptCy;
    const RECTL area = platform::pm::workAreaFor(RECTL{swp.x, swp.y, swp.x + cx, swp.y + cy});
    MainWindow_KeepInArea(swp, area, cx, cy, AttachedToCorner != 0);
}

void MainWindow_KeepInArea(SWP& swp, const RECTL& area, LONG cx, LONG cy, bool corner) {
    if (corner) {
        swp.x = swp.x - area.xLeft <= area.xRight - swp.x - cx ? area.xLeft : area.xRight - cx;
        swp.y = swp.y - area.yBottom <= area.yTop - swp.y - cy ? area.yBottom : area.yTop - cy;
    }
    if (swp.x + cx > area.xRight) swp.x = area.xRight - cx;
    if (swp.y + cy > area.yTop) swp.y = area.yTop - cy;
    if (swp.x < area.xLeft) swp.x = area.xLeft;
    if (swp.y < area.yBottom) swp.y = area.yBottom;
}

// Only an explicit No keeps the program running; any other result of the box goes on to post the
// close.
bool MainWindow_Exit() {
    if (ConfirmOnExit &&
        WinMessageBox(HWND_DESKTOP, mainWindow.client, "Are you sure you want to exit ?",
                      kProductTitle, 0, MB_YESNO | MB_ICONQUESTION) == MBID_NO)
        return false;
    WinPostMsg(mainWindow.frame, WM_CLOSE, 0, 0);
    return true;
}

bool MainWindow_OnHelp() {
    if (mainWindow.helpAvailable) return false;
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, kNoHelpText, kProductTitle, 0, MB_OK | MB_ICONHAND);
    return true;
}
