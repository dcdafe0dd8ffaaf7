#include "alarm/alarm_dialog.h"

#include "alarm/alarm_model.h"
#include "platform/dos/country.h"
#include "platform/pm/dialog.h"
#include "settings/alarm_settings.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Control ids of template 700.
constexpr ULONG kDateGroup = 133;
constexpr ULONG kHourField = 701;
constexpr ULONG kMinuteField = 702;
constexpr ULONG kSecondField = 703;
constexpr ULONG kDayField = 704;
constexpr ULONG kMonthField = 705;
constexpr ULONG kYearField = 706;
constexpr ULONG kTextField = 707;
constexpr ULONG kOneTimeBox = 708;
constexpr ULONG kEveryGroup = 715;

// The broken-down time the spin fields step, normalised after every step.
struct tm workingCopy {};

void centre(HWND hwnd) {
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    const LONG w = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG h = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    WinSetWindowPos(hwnd, NULLHANDLE, (w - swp.cx) / 2, (h - swp.cy) / 2, 0, 0, SWP_MOVE);
}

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
        swapPositions(hwnd, kDayField, kYearField);
        WinSetDlgItemText(hwnd, kDateGroup, "Date (YY/MM/DD)");
    } else if (info.fsDateFmt == DATEFMT_MM_DD_YY) {
        swapPositions(hwnd, kDayField, kMonthField);
        WinSetDlgItemText(hwnd, kDateGroup, "Date (MM/DD/YY)");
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
    setSpin(hwnd, kHourField, t.tm_hour);
    setSpin(hwnd, kMinuteField, t.tm_min);
    setSpin(hwnd, kSecondField, t.tm_sec);
    setSpin(hwnd, kDayField, t.tm_mday);
    setSpin(hwnd, kMonthField, t.tm_mon + 1);
    setSpin(hwnd, kYearField, t.tm_year + 1900);
}

void enableEvery(HWND hwnd, bool enable) {
    for (ULONG id = EveryMinute; id <= EveryYear; ++id)
        WinEnableWindow(WinWindowFromID(hwnd, id), enable ? TRUE : FALSE);
    WinEnableWindow(WinWindowFromID(hwnd, kEveryGroup), enable ? TRUE : FALSE);
}

void onInitDlg(HWND hwnd) {
    centre(hwnd);
    orderDateFields(hwnd);
    setSpinLimits(hwnd, kHourField, 0, 23);
    setSpinLimits(hwnd, kMinuteField, 0, 59);
    setSpinLimits(hwnd, kSecondField, 0, 59);
    setSpinLimits(hwnd, kDayField, 1, 31);
    setSpinLimits(hwnd, kMonthField, 1, 12);
    setSpinLimits(hwnd, kYearField, kAlarmFirstYear, kAlarmLastYear);
    showTime(hwnd, AlarmModel_AsTm(gAlarmSettings));

    const std::int32_t recurrence = gAlarmSettings.recurrence;
    WinSendDlgItemMsg(hwnd, kOneTimeBox, BM_SETCHECK, MPFROMSHORT(recurrence == Once), 0);
    const ULONG radio = recurrence == Once ? ULONG{EveryDay} : static_cast<ULONG>(recurrence);
    WinSendDlgItemMsg(hwnd, radio, BM_SETCHECK, MPFROMSHORT(TRUE), 0);
    enableEvery(hwnd, recurrence != Once);
    WinSetDlgItemText(hwnd, kTextField, gAlarmSettings.text);
    workingCopy = AlarmModel_AsTm(gAlarmSettings);
}

void onRecurrenceControl(HWND hwnd, ULONG id) {
    if (id == kOneTimeBox) {
        const bool once = WinSendDlgItemMsg(hwnd, kOneTimeBox, BM_QUERYCHECK, 0, 0) != 0;
        gAlarmSettings.recurrence = once ? Once : EveryDay;
        enableEvery(hwnd, !once);
    } else {
        gAlarmSettings.recurrence = static_cast<std::int32_t>(id);
    }
}

// One arrow step on the working copy's field of that spin field.
void onSpinStep(ULONG id, int step) {
    struct tm& t = workingCopy;
    switch (id) {
    case kHourField: t.tm_hour += step; break;
    case kMinuteField: t.tm_min += step; break;
    case kSecondField: t.tm_sec += step; break;
    case kDayField: t.tm_mday += step; break;
    case kMonthField: t.tm_mon += step; break;
    case kYearField: {
        const int year = t.tm_year + 1900 + step;
        if (year >= kAlarmFirstYear && year <= kAlarmLastYear) t.tm_year += step;
        break;
    }
    default: break;
    }
}

void onControl(HWND hwnd, ULONG id, USHORT code) {
    if (id >= kOneTimeBox && id <= static_cast<ULONG>(EveryYear) && code == BN_CLICKED)
        onRecurrenceControl(hwnd, id);
    if (id >= kHourField && id <= kYearField && (code == SPBN_UPARROW || code == SPBN_DOWNARROW))
        onSpinStep(id, code == SPBN_UPARROW ? 1 : -1);

    // Daylight saving is the library's to decide for the date now shown: a
    // flag kept from another season would move the hour by one.
    workingCopy.tm_isdst = -1;
    std::mktime(&workingCopy);
    const struct tm& t = workingCopy;
    std::printf("- %d %d %d %d %d %d %d\n", t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday, t.tm_mday,
                t.tm_mon, t.tm_year);
    std::fflush(stdout);
    WinPostMsg(hwnd, WM_USER, 0, 0);
}

void onOk(HWND hwnd) {
    AlarmModel_StoreTm(gAlarmSettings, workingCopy);
    computeAlarmMoment();
    char text[kAlarmTextSize] = {};
    WinQueryDlgItemText(hwnd, kTextField, sizeof text, text);
    std::memcpy(gAlarmSettings.text, text, sizeof text);
    WinDismissDlg(hwnd, 1);
}

} // namespace

MRESULT AlarmDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: onInitDlg(hwnd); return 0;
    case WM_CONTROL: onControl(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)); return 0;
    case WM_USER: showTime(hwnd, workingCopy); return 0;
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
    WinDlgBox(HWND_DESKTOP, owner, AlarmDlgProc, NULLHANDLE, kAlarmDialogId, nullptr);
}
