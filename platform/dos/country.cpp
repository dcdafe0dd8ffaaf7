// Country conventions from the LC_TIME locale. nl_langinfo answers for the
// calling thread's locale, so a setlocale or uselocale by the program (or a
// test) shows at the next call.
#include "platform/dos/country.h"
#include "platform/dos/dos.h"

#include <langinfo.h>

#include <cstring>
#include <string>

namespace platform::country {
namespace {

// One piece of a strftime format: a field (its conversion letter) or a
// literal byte.
struct Piece {
    bool field;
    char ch;
};

// Splits a format into pieces, expanding the composite fields that the
// locales use for their date and time formats (%D, %F, %T, %R, %r).
std::string expand(const char* fmt, int depth = 0) {
    // Encoded as pairs: '%' + letter for a field, ' ' + byte for a literal.
    std::string out;
    if (fmt == nullptr || depth > 2) return out;
    for (const char* p = fmt; *p != '\0'; ++p) {
        if (*p != '%') {
            out += ' ';
            out += *p;
            continue;
        }
        ++p;
        // Flags, a field width and the E/O modifiers do not change the field.
        while (*p != '\0' && std::strchr("_-0^#", *p) != nullptr)
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == 'E' || *p == 'O') ++p;
        if (*p == '\0') break;
        switch (*p) {
        case '%': out += " %"; break;
        case 'D': out += expand("%m/%d/%y", depth + 1); break;
        case 'F': out += expand("%Y-%m-%d", depth + 1); break;
        case 'T': out += expand("%H:%M:%S", depth + 1); break;
        case 'R': out += expand("%H:%M", depth + 1); break;
        case 'r': out += expand("%I:%M:%S %p", depth + 1); break;
        default: out += '%'; out += *p;
        }
    }
    return out;
}

} // namespace

ULONG timeFormatOf(const char* strftimeFormat) {
    const std::string pieces = expand(strftimeFormat);
    bool twelve = false;
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        if (pieces[i] != '%') continue;
        const char c = pieces[i + 1];
        if (c == 'H' || c == 'k') return TIMEFMT_24_HOUR;
        if (c == 'I' || c == 'l') twelve = true;
    }
    return twelve ? TIMEFMT_12_HOUR : TIMEFMT_24_HOUR;
}

ULONG dateFormatOf(const char* strftimeFormat) {
    const std::string pieces = expand(strftimeFormat);
    int day = -1, month = -1, year = -1;
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        if (pieces[i] != '%') continue;
        const int at = static_cast<int>(i);
        switch (pieces[i + 1]) {
        case 'd':
        case 'e':
            if (day < 0) day = at;
            break;
        case 'm':
        case 'b':
        case 'B':
        case 'h':
            if (month < 0) month = at;
            break;
        case 'y':
        case 'Y':
        case 'C':
        case 'G':
        case 'g':
            if (year < 0) year = at;
            break;
        default: break;
        }
    }
    if (day < 0 || month < 0) return DATEFMT_MM_DD_YY;
    if (year >= 0 && year < day && year < month) return DATEFMT_YY_MM_DD;
    return day < month ? DATEFMT_DD_MM_YY : DATEFMT_MM_DD_YY;
}

char separatorOf(const char* strftimeFormat, char fallback) {
    const std::string pieces = expand(strftimeFormat);
    bool seenField = false;
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        if (pieces[i] == '%') {
            seenField = true;
            continue;
        }
        const auto byte = static_cast<unsigned char>(pieces[i + 1]);
        // A blank or a byte of a multi-byte character is no separator.
        if (seenField && byte > ' ' && byte < 0x80) return static_cast<char>(byte);
    }
    return fallback;
}

} // namespace platform::country

APIRET DosQueryCtryInfo(ULONG cb, const COUNTRYCODE* pcc, COUNTRYINFO* pci, ULONG* pcbActual) {
    if (pcbActual != nullptr) *pcbActual = 0;
    if (pci == nullptr) return ERROR_INVALID_PARAMETER;
    if (pcc != nullptr && pcc->country != 0) return ERROR_INVALID_PARAMETER;

    COUNTRYINFO info;
    const char* timeFmt = nl_langinfo(T_FMT);
    const char* dateFmt = nl_langinfo(D_FMT);
    info.fsTimeFmt = platform::country::timeFormatOf(timeFmt);
    info.fsDateFmt = platform::country::dateFormatOf(dateFmt);
    info.szDateSeparator[0] = platform::country::separatorOf(dateFmt, '/');
    info.szTimeSeparator[0] = platform::country::separatorOf(timeFmt, ':');

    const ULONG n = cb < sizeof info ? cb : static_cast<ULONG>(sizeof info);
    std::memcpy(pci, &info, n);
    if (pcbActual != nullptr) *pcbActual = n;
    return NO_ERROR;
}
