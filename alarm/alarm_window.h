// The alarm window: hidden until the alarm rings; then it comes to the
// front with the alarm text, plays a rising sweep, and its title blinks
// between the alarm's date and its own title until the user presses Ok.
#pragma once

#include "platform/pm/pm.h"
#include "resources/veltrix_ids.h"
#include "settings/alarm_settings.h"

#include <string>

inline constexpr const char* kAlarmWindowTitle = "Veltrix v1.41  - Alarm";
constexpr ULONG kAlarmBlinkTimer = 14;

// The client's procedure (class kAlarmWindowTitle).
MRESULT AlarmWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The alarm's date and time as the C library's asctime writes it, line feed
// included ("Wed Jan  1 00:00:00 1996\n"), from the stored fields.
std::string AlarmWindow_DateText(const AlarmSettings& alarm);
// " (Every day)" and the like; empty for a code that is none of ours.
const char* AlarmWindow_RecurrenceSuffix(std::int32_t recurrence);
// The title shown in the date phase of the blink: the date text with its
// line feed left out (a title bar has one line), then the suffix.
std::string AlarmWindow_DateTitle(const AlarmSettings& alarm);
