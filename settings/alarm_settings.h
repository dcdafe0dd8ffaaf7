// The one alarm: its first (or only) occurrence as broken-down local time,
// how it recurs, and its text. Data only; the schedule lives elsewhere.
#pragma once

#include "resources/veltrix_ids.h"

#include <cstdint>

// Recurrence codes; the set-up dialog's control ids, stored in the profile
// as they are.
enum AlarmRecurrence : std::int32_t {
    Once = 0,
    EveryMinute = IDC_ALARM_EVERY_MINUTE,
    EveryHour = IDC_ALARM_EVERY_HOUR,
    EveryDay = IDC_ALARM_EVERY_DAY,
    EveryWeek = IDC_ALARM_EVERY_WEEK,
    EveryMonth = IDC_ALARM_EVERY_MONTH,
    EveryYear = IDC_ALARM_EVERY_YEAR,
};

constexpr int kAlarmTextSize = 256; // 255 characters and the NUL

struct AlarmSettings {
    // The first nine fields are those of the C library's broken-down time,
    // in its order and meaning (the schedule copies them into a struct tm).
    std::int32_t second = 0;         // 0-59
    std::int32_t minute = 0;         // 0-59
    std::int32_t hour = 0;           // 0-23
    std::int32_t day = 1;            // day of month, 1-31
    std::int32_t month = 0;          // 0-11, 0 = January
    std::int32_t year = 96;          // years since 1900
    std::int32_t weekday = 0;        // 0-6, 0 = Sunday; derived
    std::int32_t dayOfYear = 0;      // 0-365; derived
    std::int32_t daylightSaving = 0; // the library's daylight flag
    std::int32_t recurrence = Once;  // an AlarmRecurrence, or any other value (never rings)
    char text[kAlarmTextSize] = {};
};

// The program's one alarm, filled from the profile with the other settings
// (defined in settings/settings.cpp).
extern AlarmSettings gAlarmSettings;
