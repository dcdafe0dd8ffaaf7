// The formatters write at most kFormatBufferMin bytes whatever they are
// given: callers hand over fixed buffers, and the values come from drive
// queries, the clock and a hand-editable profile.
#include "monitor/format/format.h"

#include "platform/dos/country.h"
#include "platform/dos/dos.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Beyond this many digits the plain form would not fit the buffer with its
// separators and suffix (40 digits + 13 separators + sign + " Mb ").
constexpr int kMaxPlainDigits = 40;

COUNTRYINFO currentCountry() {
    COUNTRYINFO info;
    COUNTRYCODE code;
    ULONG got = 0;
    if (DosQueryCtryInfo(sizeof info, &code, &info, &got) != NO_ERROR) info = COUNTRYINFO{};
    return info;
}

const char* unitSuffix(ULONG unit) {
    switch (unit) {
    case UNIT_BYTES: return " ";
    case UNIT_KB: return " Kb ";
    case UNIT_MB: return " Mb ";
    default: return "";
    }
}

} // namespace

int formatNumber(char* out, double value, ULONG unit, int round, char separator) {
    if (out == nullptr) return 0;
    // Half a unit, computed in 32 bits. A rounding flag read from the
    // profile may hold any non-zero value; it still means "round", not
    // "add several halves".
    const ULONG half = (round != 0) ? (unit >> 1) : 0;
    const double divisor = unit != 0 ? static_cast<double>(unit) : 1.0;
    const double shown = (value + static_cast<double>(half)) / divisor;

    char plain[400]; // "%.0f" of the largest double has 309 digits
    std::snprintf(plain, sizeof plain, "%.0f", shown);
    const char* digits = plain;
    if (*digits == '-') ++digits;
    const std::size_t digitCount = std::strspn(digits, "0123456789");
    const bool numeric = digitCount > 0 && digits[digitCount] == '\0';
    if (numeric && digitCount > static_cast<std::size_t>(kMaxPlainDigits))
        std::snprintf(plain, sizeof plain, "%.0e", shown);

    char text[kFormatBufferMin];
    std::size_t len = 0;
    if (numeric && digitCount <= static_cast<std::size_t>(kMaxPlainDigits) && separator != 0) {
        if (plain[0] == '-') text[len++] = '-';
        for (std::size_t i = 0; i < digitCount; ++i) {
            if (i > 0 && (digitCount - i) % 3 == 0) text[len++] = separator;
            text[len++] = digits[i];
        }
        text[len] = '\0';
    } else {
        // At most a sign and 40 digits, an exponent form or "nan".
        len = std::strlen(plain);
        if (len > sizeof text - 1) len = sizeof text - 1;
        std::memcpy(text, plain, len);
        text[len] = '\0';
    }
    const int n = std::snprintf(out, kFormatBufferMin, "%s%s", text, unitSuffix(unit));
    return n < kFormatBufferMin ? n : kFormatTextMax;
}

char* formatTime(char* out, const struct tm* time, int withSeconds, int timeFormatId) {
    if (out == nullptr) return out;
    out[0] = '\0';
    if (time == nullptr) return out;
    const COUNTRYINFO country = currentCountry();
    const bool clock24 = timeFormatId == IDM_TIME_24H ||
                         (timeFormatId == IDM_TIME_COUNTRY && country.fsTimeFmt == TIMEFMT_24_HOUR);

    // Widened so that nonsense fields from a corrupt record cannot overflow.
    long long hour = time->tm_hour;
    char suffix = ' ';
    if (!clock24) {
        suffix = hour >= 12 ? 'p' : 'a';
        if (hour == 0)
            hour = 12;
        else if (hour > 12)
            hour -= 12;
    }
    if (withSeconds != 0)
        std::snprintf(out, kFormatBufferMin, "%02lld:%02d:%02d%c", hour, time->tm_min, time->tm_sec,
                      suffix);
    else
        std::snprintf(out, kFormatBufferMin, "%02lld:%02d%c", hour, time->tm_min, suffix);
    return out;
}

char* formatDate(char* out, const struct tm* time, int longDate, int dateFormatId) {
    if (out == nullptr) return out;
    out[0] = '\0';
    if (time == nullptr) return out;
    const long long day = time->tm_mday;
    const long long month = static_cast<long long>(time->tm_mon) + 1;

    if (longDate != 0) {
        // asctime's weekday, month and day with the year in place of the
        // time. Built here because asctime itself misbehaves on fields out
        // of range; those show as "???".
        static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        const char* wday = (time->tm_wday >= 0 && time->tm_wday < 7) ? kDays[time->tm_wday] : "???";
        const char* mon = (time->tm_mon >= 0 && time->tm_mon < 12) ? kMonths[time->tm_mon] : "???";
        std::snprintf(out, kFormatBufferMin, "%s %s %2lld %lld ", wday, mon, day,
                      static_cast<long long>(time->tm_year) + 1900);
        return out;
    }

    bool monthFirst;
    switch (dateFormatId) {
    case IDM_DATE_MMDD: monthFirst = true; break;
    case IDM_DATE_DDMM: monthFirst = false; break;
    case IDM_DATE_COUNTRY: {
        const ULONG order = currentCountry().fsDateFmt;
        if (order > DATEFMT_YY_MM_DD) {
            std::snprintf(out, kFormatBufferMin, " ");
            return out;
        }
        monthFirst = order != DATEFMT_DD_MM_YY;
        break;
    }
    default: std::snprintf(out, kFormatBufferMin, " "); return out;
    }
    if (monthFirst)
        std::snprintf(out, kFormatBufferMin, "%lld/%lld ", month, day);
    else
        std::snprintf(out, kFormatBufferMin, "%lld/%lld ", day, month);
    return out;
}
