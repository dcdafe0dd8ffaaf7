// The popup menu's commands and the states of its items. The menu is a live
// control panel: most option items keep it open, so every command ends by
// setting every check mark and disabled item again from the settings.
#include "controller/commands.h"

#include "alarm/alarm_dialog.h"
#include "monitor/display.h"
#include "monitor/drive_scan.h"
#include "monitor/log_link.h"
#include "monitor/main_window.h"
#include "monitor/sampler.h"
#include "platform/pm/help.h"
#include "platform/pm/menu.h"
#include "settings/settings.h"
#include "shared/product.h"

#include <cstdio>
#include <initializer_list>

namespace {

constexpr USHORT kKeysHelpPanel = 427;
constexpr USHORT kLogCloseCommand = 271; // the logging window's own close command

constexpr USHORT kSubmenuLogging = 262;
constexpr USHORT kSubmenuOptions = 272;
constexpr USHORT kSubmenuNumberFormat = 277;
constexpr USHORT kSubmenuMaximized = 282;
constexpr USHORT kSubmenuSwapColor = 290;
constexpr USHORT kSubmenuRefreshTime = 300;
constexpr USHORT kSubmenuSeparator = 361;
constexpr USHORT kSubmenuExclude = 399;
constexpr USHORT kSubmenuClock = 431;
constexpr USHORT kSubmenuDateFormat = 432;
constexpr USHORT kSubmenuTimeFormat = 437;
constexpr USHORT kSubmenuInclude = 447;

constexpr USHORT kMaximizeItem = 474;

// Swap colours in item order, 291 to 299; the last is invert.
constexpr LONG kSwapColors[] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000,
                                0xFF00FF, 0xFFFF00, 0xFFFFFF, -1};
constexpr char kSeparators[] = {' ', ',', '.', 0}; // 362 to 365

HWND menu() {
    return mainWindow.menu;
}

void setAttr(USHORT id, USHORT attr, bool on) {
    WinSendMsg(menu(), MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(attr, on ? attr : 0));
}
void setChecked(USHORT id, bool on) {
    setAttr(id, MIA_CHECKED, on);
}
void setDisabled(USHORT id, bool on) {
    setAttr(id, MIA_DISABLED, on);
}
bool isDisabled(USHORT id) {
    return WinSendMsg(menu(), MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MIA_DISABLED) != 0;
}

// Commands store 0 or 1, whatever the profile held.
void toggle(LONG& flag) {
    flag = flag ? 0 : 1;
}

// The window is to fit its current text again.
void refit() {
    Display_ResetAlternateWidth();
}
// The next sample repaints.
void changed() {
    sampleState.drivesChanged = 1;
}

USHORT refreshTimeItem() {
    return static_cast<USHORT>(RefreshTime / 1000 + 300);
}

// One item's check mark and disabled state, as the settings say. Items
// without a rule are left alone.
void refreshItem(USHORT id) {
    const LogWinParams& p = gLogWinParams;
    switch (id) {
    case 115: setChecked(id, ConfirmOnExit); return;
    case 273: setChecked(id, FloatOnTop); return;
    case 394: setChecked(id, KeepVisible); return;
    case 274: setChecked(id, FixeTitleBar); return;
    case 124: setChecked(id, RightBorderFixed); return;
    case 275: setChecked(id, BeepWhenChange); return;
    case 126: setChecked(id, AttachedToCorner); return;
    case 283: setChecked(id, DisplayDate); return;
    case 429:
        setChecked(id, p.fLongDate);
        setDisabled(id, !DisplayDate);
        return;
    case 284: setChecked(id, DisplayTime); return;
    case 285:
        setChecked(id, TimeWithSeconds);
        setDisabled(id, !DisplayTime);
        return;
    case kSubmenuDateFormat: setDisabled(id, p.fLongDate); return;
    case 395:
        setChecked(id, Date2ndLine);
        setDisabled(id, !DisplayDate);
        return;
    case 441:
        setChecked(id, Time2ndLine);
        setDisabled(id, !DisplayTime);
        return;
    case 286: setChecked(id, SwapSizeOnly); return;
    case 287: setChecked(id, FreeSpaceOnly); return;
    case 120: setChecked(id, DriveSize); return;
    case 125: setChecked(id, DriveSizeMb); return;
    case 121: setChecked(id, DriveFreeSpace); return;
    case 288: setChecked(id, SwapAndFree); return;
    case 369: setChecked(id, Alternate); return;
    case 289: setChecked(id, LocalDrives); return;
    case 392: setChecked(id, RemoteDrives); return;
    case 366: setChecked(id, ShowPercent); return;
    case 393: setChecked(id, FileSystem); return;
    case 444: setChecked(id, VolumeLabel); return;
    case 446: setChecked(id, VolumeLabelLower); return;
    case 396: setChecked(id, ElapsedTime); return;
    case 123: setChecked(id, SwapperDatSize); return;
    case 442: setChecked(id, sampleState.ElapsedBase != 0); return;
    case 443: setChecked(id, sampleState.ElapsedBase == 0); return;
    case 397: setChecked(id, Processes); return;
    case 278: setChecked(id, NumberFormat == 1); return;
    case 279: setChecked(id, NumberFormat == 1024); return;
    case 280: setChecked(id, NumberFormat == 1048576); return;
    case 281: setChecked(id, p.fRoundNumbers); return;
    case 433:
    case 435:
    case 436: setChecked(id, p.idDateFormat == id); return;
    case 438:
    case 439:
    case 440: setChecked(id, p.idTimeFormat == id); return;
    // The logging items follow whether the window is open.
    case 265: setDisabled(id, LoggingWindow); return;
    case 264:
    case 261: setDisabled(id, !LoggingWindow); return;
    default: break;
    }
    if (id >= 401 && id <= 424)
        setChecked(id, ExcludedDrives[id - 399]);
    else if (id >= 448 && id <= 473)
        setChecked(id, IncludedDrives[id - 448]);
    else if (id >= 362 && id <= 365)
        setChecked(id, ThousandSeparator == kSeparators[id - 362]);
    else if (id >= 291 && id <= 299)
        setChecked(id, SwapColor == kSwapColors[id - 291]);
}

void refreshItems(std::initializer_list<USHORT> ids) {
    for (USHORT id : ids)
        refreshItem(id);
}
void refreshRange(USHORT first, USHORT last) {
    for (USHORT id = first; id <= last; ++id)
        refreshItem(id);
}

// Only the current interval is marked; the others lose their mark one at a
// time, when the interval command moves it.
void refreshCurrentInterval() {
    setChecked(refreshTimeItem(), true);
}

// --- Commands ---------------------------------------------------------------

void chooseInterval(USHORT id) {
    setChecked(refreshTimeItem(), false);
    RefreshTime = static_cast<ULONG>(id - 300) * 1000;
}

// The four contents of the minimized display exclude each other; all four
// may be off.
void chooseMinimizedContent(LONG& chosen) {
    changed();
    refit();
    toggle(chosen);
    if (!chosen) return;
    for (LONG* flag : {&SwapSizeOnly, &FreeSpaceOnly, &SwapAndFree, &Alternate})
        if (flag != &chosen) *flag = 0;
}

// A flag that clears its partner when it goes on.
void toggleExcluding(LONG& flag, LONG& partner) {
    toggle(flag);
    if (flag) partner = 0;
}

void toggleClearing(LONG& flag, LONG& partner) {
    toggle(flag);
    partner = 0;
}

void toggleSecondLine(LONG& flag) {
    changed();
    refit();
    toggle(flag);
    // The first line changes shape; the next sample builds it again.
    std::snprintf(sampleState.TitleText, sizeof sampleState.TitleText, "%s", kProductTitle);
}

void toggleTime() {
    changed();
    refit();
    toggle(DisplayTime);
    TimeWithSeconds = TimeWithSeconds && DisplayTime ? 1 : 0;
    setChecked(285, TimeWithSeconds);
    setDisabled(285, !DisplayTime);
}

void refreshAllDrives() {
    clearDriveFailures();
    DriveCount = scanDrives(ExcludedDrives, IncludedDrives, LocalDrives, RemoteDrives, DriveTable,
                            sampleState.drivesChanged);
}

void openLogWindow() {
    if (LoggingWindow) return;
    LoggingWindow = OpenLogWindow(mainWindow.client, gLogWinParams.hwndHelp) ? 1 : 0;
}

void closeLogWindow() {
    if (!LoggingWindow) return;
    // A module that refused our version never made a window: there is
    // nothing to ask, so its side is closed here, or it could never be
    // opened again.
    if (LogLink_Frame() == NULLHANDLE) {
        LogLink_OnClosed();
        return;
    }
    WinPostMsg(gLogWinParams.hwndLog, WM_COMMAND, MPFROMSHORT(kLogCloseCommand), 0);
}

// Commands carried out by the logging window. Without the analysis
// component they are ignored; with the window closed the command waits in
// cmdPending and the window is opened, and the next sample delivers it.
void forwardToLogWindow(HWND client, MPARAM mp1, MPARAM mp2) {
    LogWinParams& p = gLogWinParams;
    if (!p.fTheseus2) return;
    if (LoggingWindow) {
        LogLink_Show();
        WinPostMsg(p.hwndLog, WM_COMMAND, mp1, mp2);
    } else {
        p.cmdPending = SHORT1FROMMP(mp1);
        WinPostMsg(client, WM_COMMAND, MPFROMSHORT(265), 0);
    }
}

// Step 2. Answers false when the rest of the command is to be skipped.
bool carryOut(HWND client, USHORT id, MPARAM mp1, MPARAM mp2) {
    LogWinParams& p = gLogWinParams;
    switch (id) {
    // The placement options clear their partners whichever way they go.
    case 273: toggleClearing(FloatOnTop, KeepVisible); break;
    case 394: toggleClearing(KeepVisible, FloatOnTop); break;
    case 274: toggleClearing(FixeTitleBar, AttachedToCorner); break;
    case 124: toggleClearing(RightBorderFixed, AttachedToCorner); break;
    case 126:
        toggle(AttachedToCorner);
        FixeTitleBar = RightBorderFixed = 0;
        break;
    case 301:
    case 302:
    case 303:
    case 305:
    case 310:
    case 320:
    case 330:
    case 360: chooseInterval(id); break;
    case 278:
    case 279:
    case 280:
        refit();
        NumberFormat = id == 278 ? 1 : id == 279 ? 1024 : 1048576;
        break;
    case 281: p.fRoundNumbers = p.fRoundNumbers ? FALSE : TRUE; break;
    case 362:
    case 363:
    case 364:
    case 365: ThousandSeparator = kSeparators[id - 362]; break;
    case 283:
        changed();
        refit();
        toggle(DisplayDate);
        break;
    case 429:
        changed();
        refit();
        p.fLongDate = p.fLongDate ? FALSE : TRUE;
        break;
    case 395: toggleSecondLine(Date2ndLine); break;
    case 433:
    case 435:
    case 436:
        changed();
        refit();
        p.idDateFormat = id;
        break;
    case 284: toggleTime(); break;
    case 441: toggleSecondLine(Time2ndLine); break;
    case 285:
        changed();
        refit();
        toggle(TimeWithSeconds);
        break;
    case 438:
    case 439:
    case 440:
        changed();
        refit();
        p.idTimeFormat = id;
        break;
    case 286: chooseMinimizedContent(SwapSizeOnly); break;
    case 287: chooseMinimizedContent(FreeSpaceOnly); break;
    case 288: chooseMinimizedContent(SwapAndFree); break;
    case 369: chooseMinimizedContent(Alternate); break;
    case 123:
        refit();
        toggle(SwapperDatSize);
        break;
    case 396:
        refit();
        toggle(ElapsedTime);
        break;
    case 442: Sampler_ResetElapsed(); break;
    case 443: Sampler_BootElapsed(); break;
    case 397:
        refit();
        toggle(Processes);
        break;
    case 121:
        refit();
        toggle(DriveFreeSpace);
        break;
    case 120:
        refit();
        toggleExcluding(DriveSize, DriveSizeMb);
        break;
    case 125:
        refit();
        toggleExcluding(DriveSizeMb, DriveSize);
        break;
    case 366:
        refit();
        toggle(ShowPercent);
        break;
    case 393:
        refit();
        toggle(FileSystem);
        break;
    case 444:
        refit();
        toggleExcluding(VolumeLabel, VolumeLabelLower);
        break;
    case 446:
        refit();
        toggleExcluding(VolumeLabelLower, VolumeLabel);
        break;
    case 289:
        refit();
        toggleExcluding(LocalDrives, RemoteDrives);
        break;
    case 392:
        refit();
        toggleExcluding(RemoteDrives, LocalDrives);
        break;
    case 275: toggle(BeepWhenChange); break;
    case 115: toggle(ConfirmOnExit); break;
    case 700: AlarmDialog_Open(client); break;
    // The process list (476), the product information (259, 428) and the
    // palettes (117 to 119) are not built yet: their items do nothing.
    case 264: closeLogWindow(); break;
    case 265: openLogWindow(); break;
    case 261: LogLink_Show(); break;
    case 114:
    case 381:
    case 382:
    case 383: forwardToLogWindow(client, mp1, mp2); break;
    case 385:
    case 386:
    case 387:
        // The accelerators reach these even while a collection forbids them.
        if (!isDisabled(id)) forwardToLogWindow(client, mp1, mp2);
        break;
    case 445: refreshAllDrives(); break;
    case kMaximizeItem: WinPostMsg(client, WM_BUTTON1DBLCLK, 0, 0); break;
    case 426:
        if (mainWindow.helpAvailable) WinSendMsg(mainWindow.help, HM_DISPLAY_HELP, 0, 0);
        break;
    case 271: return MainWindow_Exit();
    default:
        if (id >= 291 && id <= 299) {
            SwapColor = kSwapColors[id - 291];
        } else if (id >= 401 && id <= 424) {
            toggle(ExcludedDrives[id - 399]);
            driveFlags.infoFailed[id - 399] = false;
        } else if (id >= 448 && id <= 473) {
            toggle(IncludedDrives[id - 448]);
            driveFlags.infoFailed[id - 448] = false;
        }
        break;
    }
    return true;
}

// Step 3: the settings that depend on others, then every menu state.
void consolidate() {
    Date2ndLine = Date2ndLine && DisplayDate ? 1 : 0;
    Time2ndLine = Time2ndLine && DisplayTime ? 1 : 0;
    UpdateSecondLine();
    gLogWinParams.chThousandSep = ThousandSeparator;
    Commands_RefreshMenuStates();
}

} // namespace

MRESULT Commands_OnCommand(HWND client, MPARAM mp1, MPARAM mp2) {
    // The layout is brought up to date first: a command that refits the
    // window measures from the current text.
    WinSendMsg(client, WM_PAINT, 0, 0);
    if (!carryOut(client, SHORT1FROMMP(mp1), mp1, mp2)) return 0;
    consolidate();
    return 0;
}

void Commands_RefreshMenuStates() {
    refreshItems({115, 273, 394, 274, 124, 275, 126});
    refreshRange(401, 424);
    refreshRange(448, 473);
    refreshCurrentInterval();
    refreshItems({283, 429, 284, 285, kSubmenuDateFormat, 395, 441});
    refreshItems({286, 287, 120, 125, 121, 288, 369});
    refreshItems({289, 392, 366, 393, 444, 446, 396, 123});
    refreshItems({442, 443, 397, 278, 279, 280, 281});
    refreshRange(362, 365);
    refreshRange(291, 299);
    refreshItems({433, 435, 436, 438, 439, 440});
}

void Commands_OnInitMenu(HWND client, USHORT submenuId) {
    switch (submenuId) {
    case kSubmenuLogging: refreshItems({265, 264, 261}); break;
    case kSubmenuOptions:
        refreshItems({115, 273, 394, 274, 124, 275, 126});
        // No samples while the options are browsed; the menu's end starts
        // the timer again with the interval then chosen.
        WinStopTimer(WinQueryAnchorBlock(client), client, TIMER_SAMPLE);
        break;
    case kSubmenuNumberFormat: refreshRange(278, 281); break;
    case kSubmenuMaximized:
        refreshItems({286, 287, 120, 125, 121, 288, 369, 289, 392, 366, 393, 444, 446, 396, 123,
                      442, 443, 397});
        break;
    case kSubmenuSwapColor: refreshRange(291, 299); break;
    case kSubmenuRefreshTime: refreshCurrentInterval(); break;
    case kSubmenuSeparator: refreshRange(362, 365); break;
    case kSubmenuExclude: refreshRange(401, 424); break;
    case kSubmenuClock: refreshItems({283, 429, kSubmenuDateFormat, 284, 285, 395, 441}); break;
    case kSubmenuDateFormat: refreshItems({433, 435, 436}); break;
    case kSubmenuTimeFormat: refreshItems({438, 439, 440}); break;
    case kSubmenuInclude: refreshRange(448, 473); break;
    default: break;
    }
}

void Commands_OnMenuEnd(HWND client, MPARAM mp1) {
    if (SHORT1FROMMP(mp1) != FID_MENU) return;
    MenuOpen = 0;
    const HAB hab = WinQueryAnchorBlock(client);
    WinStopTimer(hab, client, TIMER_SAMPLE);
    WinStartTimer(hab, client, TIMER_SAMPLE, RefreshTime);
    WinPostMsg(client, WM_TIMER, MPFROMLONG(TIMER_SAMPLE), 0);
    fIgnoreFocus = TRUE;
}

MRESULT Commands_OnQueryKeysHelp() {
    return kKeysHelpPanel;
}

void Commands_SetMaximizeText() {
    MENUITEM item;
    if (!WinSendMsg(menu(), MM_QUERYITEM, MPFROM2SHORT(kMaximizeItem, TRUE), MPFROMP(&item)))
        return;
    WinSendMsg(menu(), MM_DELETEITEM, MPFROM2SHORT(kMaximizeItem, TRUE), 0);
    WinSendMsg(menu(), MM_INSERTITEM, MPFROMP(&item),
               MPFROMP(StartMaximized ? "~Minimize" : "~Maximize"));
}
