// The texts of the logging window, built from the shared record with the
// program's own formatters (the record's function pointers): a log entry,
// the extrema strip, the title, and the saved file and clipboard forms of
// the whole log. Pure: nothing here touches a window.
#pragma once

#include "logwin/log_store.h"
#include "shared/logwinparams.h"

#include <ctime>
#include <string>
#include <utility>

// The two lines of one entry: the sample's date and time with the swap
// file's size, and under it (the stamp blanked) the swap drive's free space,
// the two numbers right-aligned under each other.
std::pair<std::string, std::string> LogText_Entry(const LogWinParams& p);

// "SwapMax = 20,480 Kb at 10:15:00 (12/17 ) - SwapMin = ..." from the
// record's extremes, in the logging unit.
std::string LogText_Extrema(const LogWinParams& p);

// The title bar: "<prefix>  Line <first> to <last> of <count>".
std::string LogText_Title(const std::string& prefix, std::size_t first, std::size_t last,
                          std::size_t count);

// A moment in the C library's asctime form without its line feed:
// "Wed Jan  1 00:00:00 1996".
std::string LogText_Asctime(const struct tm& t);

// The saved file: the product title, the moment of saving, an empty line,
// the extrema text and every line of the log, each line ending in CR LF.
std::string LogText_SavedFile(const LogStore& log, const std::string& extrema,
                              const struct tm& savedAt);

// The clipboard text: the extrema text, an empty line, then every line of
// the log, each ending in CR LF (the NUL is the clipboard's business).
std::string LogText_Clipboard(const LogStore& log, const std::string& extrema);
