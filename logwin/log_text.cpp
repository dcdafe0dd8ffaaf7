/*
 * Turns the figures of the shared record and the lines of the log into the strings that are shown
 * or stored. Numbers, dates and times go through the record's own formatters, so its function
 * pointers must be set before an entry or the extrema are built. The two numbers of an entry are
 * formatted first and padded afterwards, because the column's width depends on both. The whole-log
 * forms put a heading in front and then walk the store by index.
 */
#include "logwin/log_text.h"

#include "shared/product.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The formatters write at most this much.
constexpr std::size_t kFormatBuffer = 200;

std::string number(const LogWinParams& p, ULONG value) {
    // Starting as an empty string, the buffer gives an empty text if the formatter writes nothing.
    char out[kFormatBuffer] = "";
    p.pfnFormatNumber(out, static_cast<double>(value), p.ulLogUnit,
                      static_cast<int>(p.fRoundNumbers), p.chThousandSep);
    return out;
}
std::string number(const LogWinParams& p, double value) {
    char out[kFormatBuffer] = "";
    p.pfnFormatNumber(out, value, p.ulLogUnit, static_cast<int>(p.fRoundNumbers), p.chThousandSep);
    return out;
}
// The record is packed: a struct tm in it is copied out before its address
// is handed on.
std::string timeOf(const LogWinParams& p, struct tm t) {
    char out[kFormatBuffer] = "";
    p.pfnFormatTime(out, &t, 1, p.idTimeFormat);
    return out;
}
std::string dateOf(const LogWinParams& p, struct tm t, int longDate) {
    char out[kFormatBuffer] = "";
    p.pfnFormatDate(out, &t, longDate, p.idDateFormat);
    return out;
}

std::string aligned(const std::string& stamp, const char* label, int width,
                    const std::string& value) {
    // This first call writes nothing and returns the length without the NUL. The width is a
    // minimum: a longer value widens the line and is not cut.
    const int n =
        std::snprintf(nullptr, 0, "%s %s %*s", stamp.c_str(), label, width, value.c_str());
    std::string line(static_cast<std::size_t>(n), '\0');
    std::snprintf(line.data(), line.size() + 1, "%s %s %*s", stamp.c_str(), label, width,
                  value.c_str());
    return line;
}

void appendLines(std::string& out, const LogStore& log) {
    for (std::size_t i = 0; i < log.count(); ++i) {
        out += log.line(i);
        out += "\r\n";
    }
}

} // namespace

std::pair<std::string, std::string> LogText_Entry(const LogWinParams& p) {
    struct tm sample {};
    // Without a sample the time stays all zero, and the formatters still get a struct to read.
    if (p.ptmSample) std::memcpy(&sample, p.ptmSample, sizeof sample);
    const std::string stamp =
        dateOf(p, sample, static_cast<int>(p.fLongDate)) + " " + timeOf(p, sample);
    const std::string size = number(p, p.ulSwapSize);
    const std::string free = number(p, p.dblSwapDriveFree);
    // The wider number sets the column: of two texts with 9 and 6 characters, the shorter gets
    // three blanks in front. Both labels are 17 characters long, so the numbers end in the same
    // place.
    const int width = static_cast<int>(std::max(size.size(), free.size()));
    return {aligned(stamp, "SWAPPER.DAT size:", width, size),
            aligned(std::string(stamp.size(), ' '), "Free space      :", width, free)};
}

// No blank is added between a number and "at", or between a time and its bracket: one there comes
// from the formatter's text.
std::string LogText_Extrema(const LogWinParams& p) {
    return "SwapMax = " + number(p, p.ulSwapMax) + "at " + timeOf(p, p.tmSwapMax) + "(" +
           dateOf(p, p.tmSwapMax, 0) + ") - SwapMin = " + number(p, p.ulSwapMin) + "at " +
           timeOf(p, p.tmSwapMin) + "(" + dateOf(p, p.tmSwapMin, 0) + ")";
}

std::string LogText_Title(const std::string& prefix, std::size_t first, std::size_t last,
                          std::size_t count) {
    return prefix + "  Line " + std::to_string(first) + " to " + std::to_string(last) + " of " +
           std::to_string(count);
}

std::string LogText_Asctime(const struct tm& t) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = t.tm_wday >= 0 && t.tm_wday < 7 ? kDays[t.tm_wday] : "???";
    const char* month = t.tm_mon >= 0 && t.tm_mon < 12 ? kMonths[t.tm_mon] : "???";
    char out[64];
    // The day is padded to three places, so day 1 gives "Jan  1"; tm_year counts from 1900, so 96
    // gives 1996.
    std::snprintf(out, sizeof out, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", day, month, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
    return out;
}

std::string LogText_SavedFile(const LogStore& log, const std::string& extrema,
                              const struct tm& savedAt) {
    std::string out = std::string(kProductTitle) + "\r\n" + LogText_Asctime(savedAt) + "\r\n\r\n" +
                      extrema + "\r\n";
    appendLines(out, log);
    return out;
}

std::string LogText_Clipboard(const LogStore& log, const std::string& extrema) {
    std::string out = extrema + "\r\n\r\n";
    appendLines(out, log);
    return out;
}
