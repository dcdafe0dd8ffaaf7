// Texts the reports share: sizes through the program's number formatter,
// dates and times through its clock formatters, printf into a string, and
// right alignment to a column's width.
#pragma once

#include "shared/logwinparams.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace report_text {

// printf into a string, as long as it comes out.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// bytes in the log's unit, rounding and thousands separator.
std::string size(const LogWinParams& p, double bytes);
// pages of 4096 bytes in whole log units, cut (not rounded) as a number.
std::uint64_t pagesInUnits(const LogWinParams& p, std::uint64_t pages);

std::string date(const LogWinParams& p, const struct tm& t, bool longDate);
std::string time(const LogWinParams& p, const struct tm& t);
// The date (long when the settings say so), " " and the time with seconds.
std::string stamp(const LogWinParams& p, const struct tm& t);
// The same with the short date, as each tick line has it.
std::string shortStamp(const LogWinParams& p, const struct tm& t);

// Blanks before text to fill width; none when it is at least that long.
std::string rightAligned(const std::string& text, std::size_t width);

} // namespace report_text
