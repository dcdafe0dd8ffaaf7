// Country conventions of the current user, as the control program reports
// them. On Linux they come from the C library's LC_TIME locale.
#pragma once

#include "platform/base_types.h"

// Which country and code page to ask about; 0 and 0 mean the current ones.
struct COUNTRYCODE {
    ULONG country = 0;
    ULONG codepage = 0;
};

// Date orders of COUNTRYINFO::fsDateFmt.
constexpr ULONG DATEFMT_MM_DD_YY = 0;
constexpr ULONG DATEFMT_DD_MM_YY = 1;
constexpr ULONG DATEFMT_YY_MM_DD = 2;

// The clock of COUNTRYINFO::fsTimeFmt.
constexpr ULONG TIMEFMT_12_HOUR = 0;
constexpr ULONG TIMEFMT_24_HOUR = 1;

struct COUNTRYINFO {
    ULONG country = 0;
    ULONG codepage = 0;
    ULONG fsDateFmt = DATEFMT_MM_DD_YY;
    ULONG fsTimeFmt = TIMEFMT_12_HOUR;
    // The first separator the locale puts between date fields, and between
    // hours and minutes ("/" and ":" when the format names none).
    char szDateSeparator[2] = {'/', 0};
    char szTimeSeparator[2] = {':', 0};
};

// Fills *pci (at most cb bytes of it) with the conventions of the current
// LC_TIME locale, read afresh on every call so that a change of the locale
// shows at once. Only country 0 (the current one) is known; any other
// answers ERROR_INVALID_PARAMETER. *pcbActual (when given) receives the
// number of bytes filled.
APIRET DosQueryCtryInfo(ULONG cb, const COUNTRYCODE* pcc, COUNTRYINFO* pci, ULONG* pcbActual);

namespace platform::country {
// The pure parts, for tests: the clock and the date order a strftime
// format implies. A format without any hour field counts as 24-hour (the C
// locale's "%H:%M:%S" has one anyway); a date format without day or month
// counts as month-day-year.
ULONG timeFormatOf(const char* strftimeFormat);
ULONG dateFormatOf(const char* strftimeFormat);
// The first literal character between two fields of a format, or fallback.
char separatorOf(const char* strftimeFormat, char fallback);
} // namespace platform::country
