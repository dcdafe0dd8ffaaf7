/*
 * Builds the pieces of a report line as strings. Sizes, dates and times come from function
 * pointers in LogWinParams, which write into a zeroed local buffer that is then copied out, so a
 * null pointer gives an empty string. Nothing is kept between calls.
 */
#include "reports/report_text.h"

#include <cstdarg>
#include <cstdio>

namespace report_text {

namespace {

// The formatters write at most 80 bytes; they are given room to spare.
constexpr std::size_t kFormatterBuffer = 200;

} // namespace

// The first pass only measures and the second writes. The first uses args up, hence the copy. The
// extra byte holds the terminator and is cut off again; an error gives an empty string.
std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, again);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

std::string size(const LogWinParams& p, double bytes) {
    char text[kFormatterBuffer] = "";
    if (p.pfnFormatNumber)
        p.pfnFormatNumber(text, bytes, p.ulLogUnit, static_cast<int>(p.fRoundNumbers),
                          p.chThousandSep);
    return text;
}

std::uint64_t pagesInUnits(const LogWinParams& p, std::uint64_t pages) {
    // The unit is 1, 1024 or 1048576; a record holding 0 shows bytes.
    const std::uint64_t unit = p.ulLogUnit != 0 ? p.ulLogUnit : 1;
    // Multiplying comes first: 300 pages in units of 1048576 are 1228800 / 1048576 = 1, whereas
    // 4096 / 1048576 alone is already 0.
    return pages * 4096 / unit;
}

std::string date(const LogWinParams& p, const struct tm& t, bool longDate) {
    char text[kFormatterBuffer] = "";
    if (p.pfnFormatDate) p.pfnFormatDate(text, &t, longDate ? 1 : 0, p.idDateFormat);
    return text;
}

std::string time(const LogWinParams& p, const struct tm& t) {
    char text[kFormatterBuffer] = "";
    if (p.pfnFormatTime) p.pfnFormatTime(text, &t, 1, p.idTimeFormat);
    return text;
}

std::string stamp(const LogWinParams& p, const struct tm& t) {
    return date(p, t, p.fLongDate != 0) + " " + time(p, t);
}

std::string shortStamp(const LogWinParams& p, const struct tm& t) {
    return date(p, t, false) + " " + time(p, t);
}

std::string rightAligned(const std::string& text, std::size_t width) {
    // Width is counted in bytes, and longer text is never cut.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

} // namespace report_text
