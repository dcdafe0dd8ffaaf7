#include "alarm/alarm_window.h"

#include "alarm/alarm_model.h"
#include "platform/dos/dos.h"
#include "platform/pm/desktop_hints.h"
#include "platform/pm/dialog.h"
#include "platform/pm/gpi.h"
#include "platform/pm/menu.h"
#include "settings/settings.h"
#include "shared/messages.h"

#include <cstdio>

namespace {

struct AlarmWindowState {
    HWND frame = NULLHANDLE;
    HWND ok = NULLHANDLE;
    HWND text = NULLHANDLE;
    // Flipped at every tick while ringing and never reset: a later ring
    // starts in whichever phase the last one ended.
    bool datePhase = false;
};
AlarmWindowState alarmWindow;

constexpr ULONG kSweepTones = 20;
constexpr ULONG kSweepStartHz = 220;
constexpr ULONG kSweepToneMs = 25;

void setAlarmMenuItemEnabled(bool enabled) {
    const HWND menu = gLogWinParams.hwndMainMenu;
    if (!menu) return;
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(IDM_ALARM, TRUE),
               MPFROM2SHORT(MIA_DISABLED, enabled ? 0 : MIA_DISABLED));
}

void onCreate(HWND hwnd) {
    alarmWindow.frame = WinQueryWindow(hwnd, QW_PARENT);
    const LONG w = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG h = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    const LONG cx = w / 2, cy = h / 2;
    WinSetWindowPos(alarmWindow.frame, HWND_TOP, w / 4, h / 4, cx, cy,
                    SWP_MOVE | SWP_SIZE | SWP_ZORDER);
    alarmWindow.ok =
        WinCreateWindow(hwnd, WC_BUTTON, "Ok", WS_VISIBLE | BS_PUSHBUTTON, (w / 2 - 75) / 2, 5, 75,
                        30, hwnd, HWND_TOP, IDC_ALARM_WINDOW_OK, nullptr, nullptr);
    alarmWindow.text = WinCreateWindow(
        hwnd, WC_MLE, gAlarmSettings.text,
        WS_VISIBLE | MLS_READONLY | MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL, cx / 8,
        cy / 4, 3 * cx / 4, cy / 2, hwnd, HWND_TOP, IDC_ALARM_WINDOW_TEXT, nullptr, nullptr);
    platform::pm::setControlFocus(alarmWindow.ok);
    WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kAlarmBlinkTimer, 1000);
}

void onPaint(HWND hwnd) {
    RECTL area;
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
    WinQueryWindowRect(hwnd, &area);
    WinFillRect(hps, &area, CLR_PALEGRAY);
    WinEndPaint(hps);
}

// A ringing alarm the user minimised would stay out of sight for good:
// wherever it comes to the front, it comes back first.
void restoreIfMinimized() {
    SWP swp;
    if (WinQueryWindowPos(alarmWindow.frame, &swp) && (swp.fl & SWP_MINIMIZE))
        WinSetWindowPos(alarmWindow.frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
}

void ring(HWND hwnd) {
    restoreIfMinimized();
    // Not below the strip floating on top, nor other windows kept above.
    platform::pm::keepFrameAbove(alarmWindow.frame, true);
    WinSetWindowPos(alarmWindow.frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    // Where the desktop does not let it take the activation, it is marked.
    WinFlashWindow(alarmWindow.frame, TRUE);
    WinSetDlgItemText(hwnd, IDC_ALARM_WINDOW_TEXT, gAlarmSettings.text);
    alarmRinging = true;
    setAlarmMenuItemEnabled(false);
    ULONG frequency = kSweepStartHz;
    for (ULONG i = 0; i < kSweepTones; ++i) {
        frequency = frequency * 5 / 4;
        DosBeep(frequency, kSweepToneMs); // a failed beep changes nothing
    }
}

void blinkTitle() {
    if (!alarmRinging) return;
    if (alarmWindow.datePhase) {
        WinSetWindowText(alarmWindow.frame, AlarmWindow_DateTitle(gAlarmSettings).c_str());
        restoreIfMinimized();
        WinSetWindowPos(alarmWindow.frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    } else {
        WinSetWindowText(alarmWindow.frame, kAlarmWindowTitle);
    }
    alarmWindow.datePhase = !alarmWindow.datePhase;
}

void dismiss() {
    alarmRinging = false;
    setAlarmMenuItemEnabled(true);
    WinFlashWindow(alarmWindow.frame, FALSE);
    WinShowWindow(alarmWindow.frame, FALSE);
    platform::pm::keepFrameAbove(alarmWindow.frame, false);
}

} // namespace

std::string AlarmWindow_DateText(const AlarmSettings& a) {
    // asctime's own layout, but an out-of-range field (a date mktime could
    // not normalise) prints as "???" instead of reading past its tables.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = a.weekday >= 0 && a.weekday < 7 ? days[a.weekday] : "???";
    const char* month = a.month >= 0 && a.month < 12 ? months[a.month] : "???";
    char text[80];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %lld\n", day, month, a.day,
                  a.hour, a.minute, a.second, 1900LL + a.year);
    return text;
}

const char* AlarmWindow_RecurrenceSuffix(std::int32_t recurrence) {
    switch (recurrence) {
    case Once: return " (One time)";
    case EveryMinute: return " (Every minute)";
    case EveryHour: return " (Every hour)";
    case EveryDay: return " (Every day)";
    case EveryWeek: return " (Every week)";
    case EveryMonth: return " (Every month)";
    case EveryYear: return " (Every year)";
    default: return "";
    }
}

std::string AlarmWindow_DateTitle(const AlarmSettings& alarm) {
    std::string title = AlarmWindow_DateText(alarm);
    if (!title.empty() && title.back() == '\n') title.pop_back();
    return title + AlarmWindow_RecurrenceSuffix(alarm.recurrence);
}

MRESULT AlarmWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: onCreate(hwnd); return 0;
    case WM_PAINT: onPaint(hwnd); return 0;
    case UM_ALARMRING: ring(hwnd); return 0;
    case WM_TIMER:
        if (LONGFROMMP(mp1) != kAlarmBlinkTimer) break;
        blinkTitle();
        return 0;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) != IDC_ALARM_WINDOW_OK) break;
        dismiss();
        return 0;
    case WM_CLOSE:
        // The window manager's close button: the window has no system menu
        // to close it with, and closing it must not end the program (the
        // default would); it goes as with Ok.
        dismiss();
        return 0;
    case WM_DESTROY: alarmWindow = AlarmWindowState{}; break;
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
