#include "alarm/alarm_model.h"

#include "platform/pm/pm.h"
#include "shared/messages.h"

std::time_t alarmMoment = 0;
bool alarmMomentKnown = true;
bool alarmRinging = false;
bool alarmSkipCheck = false;
HWND alarmRingTarget = NULLHANDLE;

namespace {

bool isDue(const AlarmSettings& a, long long d, const struct tm& now, int interval) {
    switch (a.recurrence) {
    case Once: return d < interval;
    case EveryMinute: return d % 60 < interval;
    case EveryHour: return d % 3600 < interval;
    case EveryDay: return d % 86400 < interval;
    case EveryWeek:
        return now.tm_min == a.minute && now.tm_hour == a.hour && now.tm_wday == a.weekday;
    case EveryMonth: return now.tm_min == a.minute && now.tm_hour == a.hour && now.tm_mday == a.day;
    case EveryYear:
        return now.tm_min == a.minute && now.tm_hour == a.hour && now.tm_mday == a.day &&
               now.tm_mon == a.month;
    default: return false; // unknown codes are kept but never ring
    }
}

} // namespace

struct tm AlarmModel_AsTm(const AlarmSettings& a) {
    struct tm t {};
    t.tm_sec = a.second;
    t.tm_min = a.minute;
    t.tm_hour = a.hour;
    t.tm_mday = a.day;
    t.tm_mon = a.month;
    t.tm_year = a.year;
    t.tm_wday = a.weekday;
    t.tm_yday = a.dayOfYear;
    t.tm_isdst = a.daylightSaving;
    return t;
}

void AlarmModel_StoreTm(AlarmSettings& a, const struct tm& t) {
    a.second = t.tm_sec;
    a.minute = t.tm_min;
    a.hour = t.tm_hour;
    a.day = t.tm_mday;
    a.month = t.tm_mon;
    a.year = t.tm_year;
    a.weekday = t.tm_wday;
    a.dayOfYear = t.tm_yday;
    a.daylightSaving = t.tm_isdst;
}

void computeAlarmMoment() {
    struct tm t = AlarmModel_AsTm(gAlarmSettings);
    // The stored fields know nothing of daylight saving: let the library decide.
    t.tm_isdst = -1;
    // mktime leaves the record alone when it fails; -1 alone cannot tell,
    // since it is also one second before the epoch.
    t.tm_wday = -1;
    alarmMoment = std::mktime(&t);
    alarmMomentKnown = t.tm_wday != -1;
    if (alarmMomentKnown) AlarmModel_StoreTm(gAlarmSettings, t);
}

void checkAlarm(std::time_t now, const struct tm& localNow, int intervalSeconds) {
    if (alarmRinging) return;
    if (alarmSkipCheck) {
        alarmSkipCheck = false;
        return;
    }
    if (!alarmMomentKnown) return; // a date the calendar cannot hold never rings
    const long long d = static_cast<long long>(now) - static_cast<long long>(alarmMoment);
    if (d < 0) return;
    alarmSkipCheck = isDue(gAlarmSettings, d, localNow, intervalSeconds);
    if (alarmSkipCheck && alarmRingTarget) WinPostMsg(alarmRingTarget, UM_ALARMRING, 0, 0);
}
