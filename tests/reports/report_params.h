// The record the reports read, with the program's own formatters, a
// 24-hour clock and month-first dates (no locale decides them), and a
// collector of the lines a report writes.
#pragma once

#include "monitor/format/format.h"
#include "reports/theseus_reports.h"
#include "resources/veltrix_ids.h"

#include <string>
#include <vector>

namespace report_test {

inline LogWinParams params(ULONG unit = UNIT_BYTES, char separator = ',') {
    LogWinParams p{};
    p.pfnFormatNumber = formatNumber;
    p.pfnFormatTime = formatTime;
    p.pfnFormatDate = formatDate;
    p.ulLogUnit = unit;
    p.chThousandSep = separator;
    p.fRoundNumbers = FALSE;
    p.fLongDate = FALSE;
    p.idDateFormat = IDM_DATE_MMDD;
    p.idTimeFormat = IDM_TIME_24H;
    return p;
}

// Tuesday, 17 December 1996, 10:11:12.
inline struct tm at(int hour = 10, int minute = 11, int second = 12) {
    struct tm t {};
    t.tm_year = 96;
    t.tm_mon = 11;
    t.tm_mday = 17;
    t.tm_wday = 2;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

struct Lines {
    std::vector<std::string> all;
    ReportLine sink() {
        return [this](const std::string& l) { all.push_back(l); };
    }
};

} // namespace report_test
