#include "alarm/alarm_dialog.h"

#include "alarm/alarm_model.h"
#include "platform/dos/country.h"
#include "platform/pm/dialog.h"
#include "resources/veltrix_ids.h"
#include "settings/alarm_settings.h"
#include "shared/messages.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// The broken-down time the spin fields step, normalised after every step.
struct tm workingCopy {};

void swapPositions(HWND hwnd, ULONG a, ULONG b) {
    const HWND wa = WinWindowFromID(hwnd, a), wb = WinWindowFromID(hwnd, b);
    SWP pa, pb;
    if (!WinQueryWindowPos(wa, &pa) || !WinQueryWindowPos(wb, &pb)) return;
    WinSetWindowPos(wa, NULLHANDLE, pb.x, pb.y, 0, 0, SWP_MOVE);
    WinSetWindowPos(wb, NULLHANDLE, pa.x, pa.y, 0, 0, SWP_MOVE);
}

// The template reads day, month, year; other countries get their order.
void orderDateFields(HWND hwnd) {
    COUNTRYCODE country{};
    COUNTRYINFO info;
    ULONG filled = 0;
    if (DosQueryCtryInfo(sizeof info, &country, &info, &filled) != 0) return;
    if (info.fsDateFmt == DATEFMT_YY_MM_DD) {
        swapPositions(hwnd, IDC_ALARM_DAY, IDC_ALARM_YEAR);
        WinSetDlgItemText(hwnd, IDC_ALARM_DATE_GROUP, "Date (YY/MM/DD)");
    } else if (info.fsDateFmt == DATEFMT_MM_DD_YY) {
        swapPositions(hwnd, IDC_ALARM_DAY, IDC_ALARM_MONTH);
        WinSetDlgItemText(hwnd, IDC_ALARM_DATE_GROUP, "Date (MM/DD/YY)");
    }
}

void setSpin(HWND hwnd, ULONG id, LONG value) {
    WinSendDlgItemMsg(hwnd, id, SPBM_SETCURRENTVALUE, MPFROMLONG(static_cast<ULONG>(value)), 0);
}

void setSpinLimits(HWND hwnd, ULONG id, LONG lower, LONG upper) {
    WinSendDlgItemMsg(hwnd, id, SPBM_SETLIMITS, MPFROMLONG(static_cast<ULONG>(upper)),
                      MPFROMLONG(static_cast<ULONG>(lower)));
}

void showTime(HWND hwnd, const struct tm& t) {
    setSpin(hwnd, IDC_ALARM_HOUR, t.tm_hour);
    setSpin(hwnd, IDC_ALARM_MINUTE, t.tm_min);
    setSpin(hwnd, IDC_ALARM_SECOND, t.tm_sec);
    setSpin(hwnd, IDC_ALARM_DAY, t.tm_mday);
    setSpin(hwnd, IDC_ALARM_MONTH, t.tm_mon + 1);
    setSpin(hwnd, IDC_ALARM_YEAR, t.tm_year + 1900);
}

void enableEvery(HWND hwnd, bool enable) {
    for (ULONG id = EveryMinute; id <= EveryYear; ++id)
        WinEnableWindow(WinWindowFromID(hwnd, id), enable ? TRUE : FALSE);
    WinEnableWindow(WinWindowFromID(hwnd, IDC_ALARM_EVERY_GROUP), enable ? TRUE : FALSE);
}

void onInitDlg(HWND hwnd) {
    platform::pm::centreOnScreen(hwnd);
    orderDateFields(hwnd);
    setSpinLimits(hwnd, IDC_ALARM_HOUR, 0, 23);
    setSpinLimits(hwnd, IDC_ALARM_MINUTE, 0, 59);
    setSpinLimits(hwnd, IDC_ALARM_SECOND, 0, 59);
    setSpinLimits(hwnd, IDC_ALARM_DAY, 1, 31);
    setSpinLimits(hwnd, IDC_ALARM_MONTH, 1, 12);
    setSpinLimits(hwnd, IDC_ALARM_YEAR, kAlarmFirstYear, kAlarmLastYear);
    showTime(hwnd, AlarmModel_AsTm(gAlarmSettings));

    const std::int32_t recurrence = gAlarmSettings.recurrence;
    WinSendDlgItemMsg(hwnd, IDC_ALARM_ONE_TIME, BM_SETCHECK, MPFROMSHORT(recurrence == Once), 0);
    const ULONG radio = recurrence == Once ? ULONG{EveryDay} : static_cast<ULONG>(recurrence);
    WinSendDlgItemMsg(hwnd, radio, BM_SETCHECK, MPFROMSHORT(TRUE), 0);
    enableEvery(hwnd, recurrence != Once);
    WinSetDlgItemText(hwnd, IDC_ALARM_TEXT, gAlarmSettings.text);
    workingCopy = AlarmModel_AsTm(gAlarmSettings);
}

void onRecurrenceControl(HWND hwnd, ULONG id) {
    if (id == IDC_ALARM_ONE_TIME) {
        const bool once = WinSendDlgItemMsg(hwnd, IDC_ALARM_ONE_TIME, BM_QUERYCHECK, 0, 0) != 0;
        gAlarmSettings.recurrence = once ? Once : EveryDay;
        enableEvery(hwnd, !once);
    } else {
        gAlarmSettings.recurrence = static_cast<std::int32_t>(id);
    }
}

bool sameClockTime(const struct tm& a, const struct tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

// Normalises the working copy after a step of `direction` (+1, -1; 0 for
// no step). The daylight flag of the last normalisation keeps each step
// one step of the clock where the shown time exists (an hour on the night
// it comes twice stays the hour it was), and steps over a spring-forward
// gap the way the arrow points. Only where the flag gives another clock
// time than the step asked for (a day step onto the other side of a
// change, which would shift the hour) does the library decide the flag.
void normaliseStep(struct tm& t, const struct tm& before, int direction) {
    if (sameClockTime(t, before)) direction = 0; // a step the field refused
    struct tm previous = before;
    const std::time_t from = std::mktime(&previous);
    // The clock time the step asks for: the calendar's carries alone.
    struct tm asked = t;
    asked.tm_isdst = 0;
    const std::time_t plain = timegm(&asked);
    struct tm candidates[2] = {t, t};
    candidates[0].tm_isdst = before.tm_isdst;
    candidates[1].tm_isdst = -1;
    std::time_t moments[2];
    for (int i = 0; i < 2; ++i)
        moments[i] = std::mktime(&candidates[i]);
    const auto movesRightWay = [&](int i) {
        if (moments[i] == static_cast<std::time_t>(-1) || from == static_cast<std::time_t>(-1))
            return direction == 0;
        return direction == 0 || (direction > 0 ? moments[i] > from : moments[i] < from);
    };
    const bool askedKnown = plain != static_cast<std::time_t>(-1);
    for (int i = 0; i < 2; ++i)
        if (askedKnown && sameClockTime(candidates[i], asked) && movesRightWay(i)) {
            t = candidates[i];
            return;
        }
    // The asked time does not exist (a spring-forward gap): whichever moment
    // lies the arrow's way, the kept flag's first.
    for (int i = 0; i < 2; ++i)
        if (movesRightWay(i)) {
            t = candidates[i];
            return;
        }
    t = candidates[1];
}

// One arrow step on the working copy's field of that spin field.
void onSpinStep(ULONG id, int step) {
    struct tm& t = workingCopy;
    switch (id) {
    case IDC_ALARM_HOUR: t.tm_hour += step; break;
    case IDC_ALARM_MINUTE: t.tm_min += step; break;
    case IDC_ALARM_SECOND: t.tm_sec += step; break;
    case IDC_ALARM_DAY: t.tm_mday += step; break;
    case IDC_ALARM_MONTH: t.tm_mon += step; break;
    case IDC_ALARM_YEAR: {
        const int year = t.tm_year + 1900 + step;
        if (year >= kAlarmFirstYear && year <= kAlarmLastYear) t.tm_year += step;
        break;
    }
    default: break;
    }
}

void onControl(HWND hwnd, ULONG id, USHORT code) {
    if (id >= IDC_ALARM_ONE_TIME && id <= static_cast<ULONG>(EveryYear) && code == BN_CLICKED)
        onRecurrenceControl(hwnd, id);
    const struct tm before = workingCopy;
    int direction = 0;
    if (id >= IDC_ALARM_HOUR && id <= IDC_ALARM_YEAR &&
        (code == SPBN_UPARROW || code == SPBN_DOWNARROW)) {
        direction = code == SPBN_UPARROW ? 1 : -1;
        onSpinStep(id, direction);
    }

    normaliseStep(workingCopy, before, direction);
    const struct tm& t = workingCopy;
    std::printf("- %d %d %d %d %d %d %d\n", t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday, t.tm_mday,
                t.tm_mon, t.tm_year);
    std::fflush(stdout);
    WinPostMsg(hwnd, UM_SHOWTIME, 0, 0);
}

void onOk(HWND hwnd) {
    AlarmModel_StoreTm(gAlarmSettings, workingCopy);
    computeAlarmMoment();
    char text[kAlarmTextSize] = {};
    WinQueryDlgItemText(hwnd, IDC_ALARM_TEXT, sizeof text, text);
    std::memcpy(gAlarmSettings.text, text, sizeof text);
    WinDismissDlg(hwnd, 1);
}

} // namespace

MRESULT AlarmDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: onInitDlg(hwnd); return 0;
    case WM_CONTROL: onControl(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)); return 0;
    case UM_SHOWTIME: showTime(hwnd, workingCopy); return 0;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: onOk(hwnd); return 0;
        case DID_CANCEL: WinDismissDlg(hwnd, 0); return 0;
        default: break;
        }
        break;
    default: break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void AlarmDialog_Open(HWND owner) {
    WinDlgBox(HWND_DESKTOP, owner, AlarmDlgProc, NULLHANDLE, IDD_ALARM, nullptr);
}
