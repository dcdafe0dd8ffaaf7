// Size, time and date texts with their exact blanks and suffixes. The
// logging module calls these through the pointers in LogWinParams, so the
// parameter lists are fixed.
//
// Each writes a NUL-terminated text of at most kFormatTextMax characters
// into out, which must hold kFormatBufferMin bytes; callers pass 80 or 200.
// Not re-entrant in spirit (one thread calls them), but they keep no state.
#pragma once

#include "platform/base_types.h"
#include "resources/veltrix_ids.h"

#include <ctime>

constexpr int kFormatBufferMin = 80;
constexpr int kFormatTextMax = kFormatBufferMin - 1;

// Size units.
constexpr ULONG UNIT_BYTES = 1;
constexpr ULONG UNIT_KB = 1024;
constexpr ULONG UNIT_MB = 1048576;

// The time and date format ids are the menu items that choose them
// (IDM_TIME_AMPM ... IDM_DATE_COUNTRY).

// value / unit printed as a whole number ("%.0f"), with half a unit added
// first when round is not 0, grouped by separator (0: none) and followed by
// " " (bytes), " Kb " or " Mb " (no suffix for any other unit). Returns the
// length of the text. Numbers too long for the buffer (beyond 40 digits)
// are written in "%.0e" form; NaN and infinities as printf spells them.
int formatNumber(char* out, double value, ULONG unit, int round, char separator);

// "hh:mm" or "hh:mm:ss" followed by " " (24-hour clock) or by "a"/"p"
// (12-hour clock). IDM_TIME_24H is 24-hour, IDM_TIME_COUNTRY follows the
// country, anything else is 12-hour. The record is only read. Returns out.
char* formatTime(char* out, const struct tm* time, int withSeconds, int timeFormatId);

// Long form "Tue Dec 17 1996 "; otherwise "12/17 " (IDM_DATE_MMDD, or
// IDM_DATE_COUNTRY in a month-first or year-first country) or "17/12 "
// (IDM_DATE_DDMM, or IDM_DATE_COUNTRY in a day-first country). An unknown id writes only the blank.
// Returns out.
char* formatDate(char* out, const struct tm* time, int longDate, int dateFormatId);
