// The popup menu's commands and the states of its items. The menu is a live
// control panel: most option items keep it open, so every command ends by
// setting every check mark and disabled item again from the settings.
//
// Most items are rows of one table: the setting an item toggles or sets,
// what it does to the display first, the settings it clears, and the rule
// for its check mark and disabled state. The rest are the cases of
// carryOut's switch.
#include "controller/commands.h"

#include "alarm/alarm_dialog.h"
#include "dialogs/process_list_dialog.h"
#include "dialogs/product_info.h"
#include "monitor/display.h"
#include "monitor/drive_scan.h"
#include "monitor/font_slots.h"
#include "monitor/log_link.h"
#include "monitor/main_window.h"
#include "monitor/sampler.h"
#include "platform/pm/dialog.h"
#include "platform/pm/help.h"
#include "platform/pm/menu.h"
#include "resources/veltrix_ids.h"
#include "settings/setting_place.h"
#include "settings/settings.h"
#include "shared/product.h"

#include <array>
#include <cstdio>
#include <vector>

namespace {

// What a command does to the display before its setting changes.
enum Effect : unsigned {
    kRefit = 1,        // the window fits its current text again
    kChanged = 2,      // the next sample repaints
    kNewFirstLine = 4, // the first line changes shape: the next sample builds it anew
    kDriveRetried = 8, // a drive whose query failed is asked again
};

enum class Action {
    None,   // carried out in carryOut's switch (or nothing at all)
    Toggle, // the setting becomes 1 when it was 0, else 0
    Choose, // the setting takes the row's value
};
// The settings a toggle clears.
enum class Partners { None, WhenOn, Always };
enum class Check { None, Flag, Value, CurrentInterval, ElapsedFromNow, ElapsedFromBoot };
enum class Disable { Never, WithoutDate, WithoutTime, WithLongDate, WhileLogOpen, WhileLogClosed };
// Whether every command ends by refreshing the item, or only its submenu's opening does.
enum class Refresh { Always, OnSubmenuOnly };

struct Command {
    USHORT id;
    USHORT submenu; // its opening refreshes the item
    Action action;
    SettingPlace setting;
    Check check;
    LONG value = 0; // Choose: the value; drive items: the drive (0 = A)
    unsigned effects = 0;
    Partners partners = Partners::None;
    std::array<SettingPlace, 3> others{};
    Disable disable = Disable::Never;
    Refresh refresh = Refresh::Always;
};

Command flag(USHORT id, USHORT submenu, SettingPlace setting, unsigned effects = 0,
             Disable disable = Disable::Never) {
    return {id, submenu, Action::Toggle, setting, Check::Flag,
            0,  effects, Partners::None, {},      disable};
}
Command flagClearing(USHORT id, USHORT submenu, SettingPlace setting, unsigned effects,
                     Partners partners, std::array<SettingPlace, 3> others) {
    return {id, submenu, Action::Toggle, setting, Check::Flag, 0, effects, partners, others};
}
Command choice(USHORT id, USHORT submenu, SettingPlace setting, LONG value, unsigned effects = 0) {
    return {id, submenu, Action::Choose, setting, Check::Value, value, effects};
}
// An item carried out by carryOut's switch, whose states the table keeps.
Command special(USHORT id, USHORT submenu, SettingPlace setting, Check check,
                Disable disable = Disable::Never, Refresh refresh = Refresh::Always) {
    return {id, submenu, Action::None, setting, check, 0, 0, Partners::None, {}, disable, refresh};
}

// Every item with a state or a table command, in the order every command
// ends by refreshing them; the drive letters are added where they belong.
std::vector<Command> buildCommands() {
    const SettingPlace none{};
    const unsigned changedRefit = kChanged | kRefit;
    std::vector<Command> c = {
        flag(IDM_CONFIRM_ON_EXIT, IDM_OPTIONS, placeOf(ConfirmOnExit)),
        flagClearing(IDM_FLOAT_ON_TOP, IDM_OPTIONS, placeOf(FloatOnTop), 0, Partners::Always,
                     {placeOf(KeepVisible)}),
        flagClearing(IDM_KEEP_VISIBLE, IDM_OPTIONS, placeOf(KeepVisible), 0, Partners::Always,
                     {placeOf(FloatOnTop)}),
        flagClearing(IDM_TITLEBAR_FIXED, IDM_OPTIONS, placeOf(FixeTitleBar), 0, Partners::Always,
                     {placeOf(AttachedToCorner)}),
        flagClearing(IDM_RIGHT_BORDER_FIXED, IDM_OPTIONS, placeOf(RightBorderFixed), 0,
                     Partners::Always, {placeOf(AttachedToCorner)}),
        flag(IDM_BEEP, IDM_OPTIONS, placeOf(BeepWhenChange)),
        // A window in a corner keeps no edge of its own.
        flagClearing(IDM_ATTACHED_TO_CORNER, IDM_OPTIONS, placeOf(AttachedToCorner), 0,
                     Partners::Always, {placeOf(FixeTitleBar), placeOf(RightBorderFixed)}),
    };
    for (int d = 2; d < kDriveLetters; ++d)
        c.push_back({static_cast<USHORT>(IDM_EXCLUDE_DRIVES + d), IDM_EXCLUDE_DRIVES,
                     Action::Toggle, placeOf(ExcludedDrives[d]), Check::Flag, d, kDriveRetried});
    for (int d = 0; d < kDriveLetters; ++d)
        c.push_back({static_cast<USHORT>(IDM_INCLUDE_A + d), IDM_INCLUDE_DRIVES, Action::Toggle,
                     placeOf(IncludedDrives[d]), Check::Flag, d, kDriveRetried});
    const std::vector<Command> rest = {
        // The interval items are carried out by chooseInterval.
        special(0, IDM_REFRESH_TIME, none, Check::CurrentInterval),
        flag(IDM_DATE, IDM_CLOCK, placeOf(DisplayDate), changedRefit),
        flag(IDM_LONG_DATE, IDM_CLOCK, SHARED_SETTING(fLongDate), changedRefit,
             Disable::WithoutDate),
        special(IDM_TIME, IDM_CLOCK, placeOf(DisplayTime), Check::Flag),
        flag(IDM_SECONDS, IDM_CLOCK, placeOf(TimeWithSeconds), changedRefit, Disable::WithoutTime),
        special(IDM_DATE_FORMAT, IDM_CLOCK, none, Check::None, Disable::WithLongDate),
        flag(IDM_DATE_2ND_LINE, IDM_CLOCK, placeOf(Date2ndLine), changedRefit | kNewFirstLine,
             Disable::WithoutDate),
        flag(IDM_TIME_2ND_LINE, IDM_CLOCK, placeOf(Time2ndLine), changedRefit | kNewFirstLine,
             Disable::WithoutTime),
        // The four contents of the minimized display exclude each other; all
        // four may be off.
        flagClearing(IDM_SHOW_SWAP, IDM_MAXIMIZED_DISPLAY, placeOf(SwapSizeOnly), changedRefit,
                     Partners::WhenOn,
                     {placeOf(FreeSpaceOnly), placeOf(SwapAndFree), placeOf(Alternate)}),
        flagClearing(IDM_SHOW_FREE, IDM_MAXIMIZED_DISPLAY, placeOf(FreeSpaceOnly), changedRefit,
                     Partners::WhenOn,
                     {placeOf(SwapSizeOnly), placeOf(SwapAndFree), placeOf(Alternate)}),
        flagClearing(IDM_DRIVE_SIZE, IDM_MAXIMIZED_DISPLAY, placeOf(DriveSize), kRefit,
                     Partners::WhenOn, {placeOf(DriveSizeMb)}),
        flagClearing(IDM_DRIVE_SIZE_MB, IDM_MAXIMIZED_DISPLAY, placeOf(DriveSizeMb), kRefit,
                     Partners::WhenOn, {placeOf(DriveSize)}),
        flag(IDM_FREE_SPACE, IDM_MAXIMIZED_DISPLAY, placeOf(DriveFreeSpace), kRefit),
        flagClearing(IDM_SHOW_SWAP_AND_FREE, IDM_MAXIMIZED_DISPLAY, placeOf(SwapAndFree),
                     changedRefit, Partners::WhenOn,
                     {placeOf(SwapSizeOnly), placeOf(FreeSpaceOnly), placeOf(Alternate)}),
        flagClearing(IDM_SHOW_ALTERNATE, IDM_MAXIMIZED_DISPLAY, placeOf(Alternate), changedRefit,
                     Partners::WhenOn,
                     {placeOf(SwapSizeOnly), placeOf(FreeSpaceOnly), placeOf(SwapAndFree)}),
        flagClearing(IDM_LOCAL_DRIVES, IDM_MAXIMIZED_DISPLAY, placeOf(LocalDrives), kRefit,
                     Partners::WhenOn, {placeOf(RemoteDrives)}),
        flagClearing(IDM_REMOTE_DRIVES, IDM_MAXIMIZED_DISPLAY, placeOf(RemoteDrives), kRefit,
                     Partners::WhenOn, {placeOf(LocalDrives)}),
        flag(IDM_PERCENTAGE, IDM_MAXIMIZED_DISPLAY, placeOf(ShowPercent), kRefit),
        flag(IDM_FILE_SYSTEM, IDM_MAXIMIZED_DISPLAY, placeOf(FileSystem), kRefit),
        flagClearing(IDM_VOLUME_LABEL, IDM_MAXIMIZED_DISPLAY, placeOf(VolumeLabel), kRefit,
                     Partners::WhenOn, {placeOf(VolumeLabelLower)}),
        flagClearing(IDM_VOLUME_LABEL_LOWER, IDM_MAXIMIZED_DISPLAY, placeOf(VolumeLabelLower),
                     kRefit, Partners::WhenOn, {placeOf(VolumeLabel)}),
        flag(IDM_ELAPSED_TIME, IDM_MAXIMIZED_DISPLAY, placeOf(ElapsedTime), kRefit),
        flag(IDM_SWAP_SIZE, IDM_MAXIMIZED_DISPLAY, placeOf(SwapperDatSize), kRefit),
        special(IDM_RESET_ELAPSED, IDM_MAXIMIZED_DISPLAY, none, Check::ElapsedFromNow),
        special(IDM_BOOT_ELAPSED, IDM_MAXIMIZED_DISPLAY, none, Check::ElapsedFromBoot),
        flag(IDM_PROCESSES, IDM_MAXIMIZED_DISPLAY, placeOf(Processes), kRefit),
        choice(IDM_UNIT_BYTE, IDM_NUMBER_FORMAT, placeOf(NumberFormat), 1, kRefit),
        choice(IDM_UNIT_KB, IDM_NUMBER_FORMAT, placeOf(NumberFormat), 1024, kRefit),
        choice(IDM_UNIT_MB, IDM_NUMBER_FORMAT, placeOf(NumberFormat), 1048576, kRefit),
        flag(IDM_ROUNDED_NUMBERS, IDM_NUMBER_FORMAT, SHARED_SETTING(fRoundNumbers)),
        choice(IDM_SEPARATOR_SPACE, IDM_THOUSAND_SEPARATOR, placeOf(ThousandSeparator), ' '),
        choice(IDM_SEPARATOR_COMMA, IDM_THOUSAND_SEPARATOR, placeOf(ThousandSeparator), ','),
        choice(IDM_SEPARATOR_DOT, IDM_THOUSAND_SEPARATOR, placeOf(ThousandSeparator), '.'),
        choice(IDM_SEPARATOR_NONE, IDM_THOUSAND_SEPARATOR, placeOf(ThousandSeparator), 0),
        choice(IDM_SWAP_BLACK, IDM_SWAP_COLOR, placeOf(SwapColor), 0x000000),
        choice(IDM_SWAP_BLUE, IDM_SWAP_COLOR, placeOf(SwapColor), 0x0000FF),
        choice(IDM_SWAP_GREEN, IDM_SWAP_COLOR, placeOf(SwapColor), 0x00FF00),
        choice(IDM_SWAP_CYAN, IDM_SWAP_COLOR, placeOf(SwapColor), 0x00FFFF),
        choice(IDM_SWAP_RED, IDM_SWAP_COLOR, placeOf(SwapColor), 0xFF0000),
        choice(IDM_SWAP_PINK, IDM_SWAP_COLOR, placeOf(SwapColor), 0xFF00FF),
        choice(IDM_SWAP_YELLOW, IDM_SWAP_COLOR, placeOf(SwapColor), 0xFFFF00),
        choice(IDM_SWAP_WHITE, IDM_SWAP_COLOR, placeOf(SwapColor), 0xFFFFFF),
        choice(IDM_SWAP_INVERT, IDM_SWAP_COLOR, placeOf(SwapColor), -1),
        choice(IDM_DATE_MMDD, IDM_DATE_FORMAT, SHARED_SETTING(idDateFormat), IDM_DATE_MMDD,
               changedRefit),
        choice(IDM_DATE_DDMM, IDM_DATE_FORMAT, SHARED_SETTING(idDateFormat), IDM_DATE_DDMM,
               changedRefit),
        choice(IDM_DATE_COUNTRY, IDM_DATE_FORMAT, SHARED_SETTING(idDateFormat), IDM_DATE_COUNTRY,
               changedRefit),
        choice(IDM_TIME_AMPM, IDM_TIME_FORMAT, SHARED_SETTING(idTimeFormat), IDM_TIME_AMPM,
               changedRefit),
        choice(IDM_TIME_24H, IDM_TIME_FORMAT, SHARED_SETTING(idTimeFormat), IDM_TIME_24H,
               changedRefit),
        choice(IDM_TIME_COUNTRY, IDM_TIME_FORMAT, SHARED_SETTING(idTimeFormat), IDM_TIME_COUNTRY,
               changedRefit),
        // The logging items follow whether the window is open.
        special(IDM_LOG_OPEN, IDM_LOGGING, none, Check::None, Disable::WhileLogOpen,
                Refresh::OnSubmenuOnly),
        special(IDM_LOG_CLOSE, IDM_LOGGING, none, Check::None, Disable::WhileLogClosed,
                Refresh::OnSubmenuOnly),
        special(IDM_LOG_SHOW, IDM_LOGGING, none, Check::None, Disable::WhileLogClosed,
                Refresh::OnSubmenuOnly),
    };
    c.insert(c.end(), rest.begin(), rest.end());
    return c;
}

const std::vector<Command>& commands() {
    static const std::vector<Command> table = buildCommands();
    return table;
}

const Command* findCommand(USHORT id) {
    for (const Command& c : commands())
        if (c.id == id) return &c;
    return nullptr;
}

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

USHORT refreshTimeItem() {
    return static_cast<USHORT>(IDM_REFRESH_TIME + RefreshTime / 1000);
}

bool isChecked(const Command& c) {
    switch (c.check) {
    case Check::None: break;
    case Check::Flag: return c.setting.get() != 0;
    case Check::Value: return c.setting.get() == c.value;
    case Check::CurrentInterval: return true;
    case Check::ElapsedFromNow: return sampleState.ElapsedBase != 0;
    case Check::ElapsedFromBoot: return sampleState.ElapsedBase == 0;
    }
    return false;
}

bool isDisabled(const Command& c) {
    switch (c.disable) {
    case Disable::Never: break;
    case Disable::WithoutDate: return !DisplayDate;
    case Disable::WithoutTime: return !DisplayTime;
    case Disable::WithLongDate: return gLogWinParams.fLongDate != 0;
    case Disable::WhileLogOpen: return LoggingWindow != 0;
    case Disable::WhileLogClosed: return !LoggingWindow;
    }
    return false;
}

// One item's check mark and disabled state, as the settings say. Only the
// current interval is marked: the others lose their mark one at a time, when
// the interval command moves it.
void refreshItem(const Command& c) {
    const USHORT id = c.check == Check::CurrentInterval ? refreshTimeItem() : c.id;
    if (c.check != Check::None) setChecked(id, isChecked(c));
    if (c.disable != Disable::Never) setDisabled(id, isDisabled(c));
}

// The window is to fit its current text again.
void refit() {
    Display_ResetAlternateWidth();
}

// Commands store 0 or 1, whatever the profile held.
void carryOutRow(const Command& c) {
    if (c.effects & kChanged) sampleState.drivesChanged = 1;
    if (c.effects & kRefit) refit();
    if (c.action == Action::Choose) {
        c.setting.set(c.value);
        return;
    }
    c.setting.set(c.setting.get() ? 0 : 1);
    if (c.partners == Partners::Always || (c.partners == Partners::WhenOn && c.setting.get()))
        for (const SettingPlace& other : c.others)
            if (other) other.set(0);
    if (c.effects & kNewFirstLine)
        std::snprintf(sampleState.TitleText, sizeof sampleState.TitleText, "%s", kProductTitle);
    if (c.effects & kDriveRetried) driveFlags.infoFailed[c.value] = false;
}

bool isIntervalItem(USHORT id) {
    switch (id) {
    case IDM_REFRESH_1S:
    case IDM_REFRESH_2S:
    case IDM_REFRESH_3S:
    case IDM_REFRESH_5S:
    case IDM_REFRESH_10S:
    case IDM_REFRESH_20S:
    case IDM_REFRESH_30S:
    case IDM_REFRESH_60S: return true;
    default: return false;
    }
}

void chooseInterval(USHORT id) {
    setChecked(refreshTimeItem(), false);
    RefreshTime = static_cast<ULONG>(id - IDM_REFRESH_TIME) * 1000;
}

// The time goes, and its seconds with it; their item follows at once.
void toggleTime() {
    sampleState.drivesChanged = 1;
    refit();
    DisplayTime = DisplayTime ? 0 : 1;
    TimeWithSeconds = TimeWithSeconds && DisplayTime ? 1 : 0;
    setChecked(IDM_SECONDS, TimeWithSeconds);
    setDisabled(IDM_SECONDS, !DisplayTime);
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
    WinPostMsg(gLogWinParams.hwndLog, WM_COMMAND, MPFROMSHORT(IDM_EXIT), 0);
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
        WinPostMsg(client, WM_COMMAND, MPFROMSHORT(IDM_LOG_OPEN), 0);
    }
}

static_assert(TIMER_SAMPLE == 9, "the product information dialog stops the main window's timer 9");

// The product information dialog, modal to the main window. One that the
// logging window opened is brought to the front instead: a second one would
// take over the published handle and the shared animation, and the first
// to close would restart sampling while the other is still open.
void openProductInfo(HWND client) {
    if (const HWND open = gLogWinParams.hwndProductInfo;
        open && WinIsWindow(WinQueryAnchorBlock(client), open)) {
        WinSetActiveWindow(HWND_DESKTOP, open);
        return;
    }
    fInfoDialogOpen = TRUE;
    WinDlgBox(HWND_DESKTOP, client, ProductInfoDlgProc, NULLHANDLE, IDD_PRODUCT_INFO, nullptr);
    fInfoDialogOpen = FALSE;
}

// The commands outside the table. Answers false when the rest of the
// command is to be skipped.
bool carryOut(HWND client, USHORT id, MPARAM mp1, MPARAM mp2) {
    if (const Command* c = findCommand(id); c && c->action != Action::None) {
        carryOutRow(*c);
        return true;
    }
    if (isIntervalItem(id)) {
        chooseInterval(id);
        return true;
    }
    switch (id) {
    case IDM_TIME: toggleTime(); break;
    case IDM_RESET_ELAPSED: Sampler_ResetElapsed(); break;
    case IDM_BOOT_ELAPSED: Sampler_BootElapsed(); break;
    case IDM_ALARM: AlarmDialog_Open(client); break;
    case IDM_PROCESS_LIST: ProcessListDialog_Open(client); break;
    case IDM_TEXT_PALETTE:
    case IDM_BACKGROUND_PALETTE: FontSlots_OpenColorPalette(); break;
    case IDM_FONT_PALETTE: FontSlots_OpenFontPalette(); break;
    case IDM_PRODUCT_INFO:
    case IDM_PRODUCT_INFO_IN_HELP: openProductInfo(client); break;
    case IDM_LOG_CLOSE: closeLogWindow(); break;
    case IDM_LOG_OPEN: openLogWindow(); break;
    case IDM_LOG_SHOW: LogLink_Show(); break;
    case IDM_PROCESS_STATUS:
    case IDM_SWAPPER_ANALYSIS:
    case IDM_MEMORY_ANALYSIS:
    case IDM_PROCESS_ANALYSIS: forwardToLogWindow(client, mp1, mp2); break;
    case IDM_WS_PARAMETERS:
    case IDM_WS_START:
    case IDM_WS_STOP:
        // The accelerators reach these even while a collection forbids them.
        if (!isDisabled(id)) forwardToLogWindow(client, mp1, mp2);
        break;
    case IDM_REFRESH_DRIVES: refreshAllDrives(); break;
    case IDM_MAXIMIZE: WinPostMsg(client, WM_BUTTON1DBLCLK, 0, 0); break;
    case IDM_USING_HELP:
        if (mainWindow.helpAvailable) WinSendMsg(mainWindow.help, HM_DISPLAY_HELP, 0, 0);
        break;
    case IDM_EXIT: return MainWindow_Exit();
    default: break;
    }
    return true;
}

// The end of every command: the settings that depend on others, then every
// menu state.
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
    for (const Command& c : commands())
        if (c.refresh == Refresh::Always) refreshItem(c);
}

void Commands_OnInitMenu(HWND client, USHORT submenuId) {
    for (const Command& c : commands())
        if (c.submenu == submenuId) refreshItem(c);
    // No samples while the options are browsed; the menu's end starts the
    // timer again with the interval then chosen.
    if (submenuId == IDM_OPTIONS) WinStopTimer(WinQueryAnchorBlock(client), client, TIMER_SAMPLE);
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
    return IDH_KEYS;
}

void Commands_SetMaximizeText() {
    MENUITEM item;
    if (!WinSendMsg(menu(), MM_QUERYITEM, MPFROM2SHORT(IDM_MAXIMIZE, TRUE), MPFROMP(&item))) return;
    WinSendMsg(menu(), MM_DELETEITEM, MPFROM2SHORT(IDM_MAXIMIZE, TRUE), 0);
    WinSendMsg(menu(), MM_INSERTITEM, MPFROMP(&item),
               MPFROMP(StartMaximized ? "~Minimize" : "~Maximize"));
}
