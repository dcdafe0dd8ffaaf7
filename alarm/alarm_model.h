// The one alarm's schedule: its first moment and the due test that runs at
// the end of every sample.
#pragma once

#include "platform/base_types.h"
#include "settings/alarm_settings.h"

#include <ctime>

// The first occurrence in seconds since the epoch. Kept 64 bits wide so that
// alarms after 2037 work; a date mktime cannot represent gives -1.
extern std::time_t alarmMoment;
// False when mktime could not place the stored date (a year far beyond any
// calendar): then the alarm never rings and its fields stay as stored.
extern bool alarmMomentKnown;
// From the alarm window's ring until the user's Ok.
extern bool alarmRinging;
// Set by a check that found the alarm due: the next check only clears it.
extern bool alarmSkipCheck;
// The window that hears the ring request (UM_ALARMRING, posted).
extern HWND alarmRingTarget;

// mktime on the stored fields: normalises them in place (a minute of 60 is
// the next hour's minute 0) and fills in the weekday and the day of the year.
void computeAlarmMoment();

// The alarm's first nine fields as the C library's broken-down time, and back.
struct tm AlarmModel_AsTm(const AlarmSettings& a);
void AlarmModel_StoreTm(AlarmSettings& a, const struct tm& t);

// The due test for now (seconds since the epoch), its local broken-down
// form and the sampling interval in whole seconds.
void checkAlarm(std::time_t now, const struct tm& localNow, int intervalSeconds);
