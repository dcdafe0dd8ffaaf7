// What the alarm tests share: local time pinned to UTC, alarms set from
// readable dates, and samples taken on the virtual clock.
#pragma once

#include "alarm/alarm_model.h"
#include "settings/alarm_settings.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace alarm_test {

// A fixed zone keeps the calendar free of daylight saving jumps.
inline void pinZone(const char* zone = "UTC") {
    setenv("TZ", zone, 1);
    tzset();
}

// Local seconds of a date (month 1-12, full year).
inline std::time_t at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Sets the one alarm to a local moment and recurrence, as loading does.
inline void setAlarm(std::time_t moment, std::int32_t recurrence, const char* text = "") {
    struct tm t {};
    localtime_r(&moment, &t);
    AlarmSettings& a = gAlarmSettings;
    a = AlarmSettings{};
    a.second = t.tm_sec;
    a.minute = t.tm_min;
    a.hour = t.tm_hour;
    a.day = t.tm_mday;
    a.month = t.tm_mon;
    a.year = t.tm_year;
    a.recurrence = recurrence;
    std::strncpy(a.text, text, sizeof a.text - 1);
    alarmRinging = false;
    alarmSkipCheck = false;
    computeAlarmMoment();
}

} // namespace alarm_test
