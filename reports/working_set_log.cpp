/*
 * Turns the figures of a working-set collection into lines of log text and hands them, in order,
 * to the caller's `line`. A collection has a heading, then one row per tick with the heading
 * repeated at intervals, then the final results. Two pieces of state outlive a call and belong to
 * the caller: the WsCollectionLog, which remembers what has been written already, and the
 * countdown, which holds how many rows may still come before the next heading. The kind of
 * collection selects the formats, and page counts are converted to the log's units just before
 * they are printed.
 */
#include "reports/working_set_log.h"

#include "reports/report_text.h"

#include <cstdio>

using report_text::format;
using report_text::pagesInUnits;

namespace {

// The tick rows print 64-bit values where the original printed ints (%9d):
// a value in log units may exceed 32 bits; the text is the same.
constexpr const char* kProcessRow = "%15s %9llu %9llu %9llu";
// The three-blank gap sets the process's own figures apart from those of its DLLs.
constexpr const char* kProcessExtendedRow = "%15s %9llu %9llu %9llu   %9llu %9llu %9llu";
// Six memory figures, then two process counts after a wider gap.
constexpr const char* kSystemRow = "%15s %9llu %9llu %9llu %9llu %9llu %9llu  %9llu %9llu";

// The headings must keep the number, order and width of the columns in the row formats above. They
// take no stamp, so fixed blanks stand in its place.
constexpr const char* kProcessHeading = "                 %9s %9s %9s";
constexpr const char* kProcessExtendedHeading = "                 %9s %9s %9s   %9s %9s %9s";
constexpr const char* kSystemHeading = "                 %9s %9s %9s %9s %9s %9s  %9s %9s";

constexpr const char* kBasicWarning = "Warning: You should get at least THESEUS2 v2.01b";
constexpr const char* kInternalError = "Unkown internal THESEUS2 error.";

using Row = std::array<unsigned long long, 8>;
using Columns = std::array<const char*, 8>;

// A row or heading format applied to the stamp and the values, or to the
// column texts; a format with fewer columns leaves the rest unused.
std::string applyRow(const char* fmt, const std::string& stamp, const Row& v) {
    char text[512];
    // A longer text is cut to the buffer and still ends in a null. A format may use at most the
    // stamp and eight values, because no more arguments are passed.
    std::snprintf(text, sizeof text, fmt, stamp.c_str(), v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                  v[7]);
    return text;
}

// A list with fewer than eight texts is filled up with null pointers, so a format must not have
// more %9s than its list has texts. The process lists give six, and their formats take three or
// six.
std::string applyHeading(const char* fmt, const Columns& c) {
    char text[512];
    std::snprintf(text, sizeof text, fmt, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
    return text;
}

void headingColumns(const char* fmt, const Columns& first, const Columns& second,
                    const ReportLine& line) {
    // Nine dashes, the width of a %9s column.
    const char* d = "---------";
    line(applyHeading(fmt, first));
    line(applyHeading(fmt, second));
    line(applyHeading(fmt, {d, d, d, d, d, d, d, d}));
}

// A later heading is written inside a tick whose own row is the first of ten, so the countdown is
// 9: the ticks that find 9 down to 1 add nine rows, and the one that finds 0 writes the next
// heading. A first heading written ahead of the first tick has no row yet and needs 10.
void systemHeading(const LogWinParams& p, const struct tm& now, WsCollectionLog& c, int& countdown,
                   const ReportLine& line) {
    countdown = 9;
    if (c.firstHeading) {
        c.firstHeading = false;
        countdown = 10;
        const std::string stamp = report_text::stamp(p, now);
        line(stamp + " Working Set for Entire System (PID= 0):");
        // Blanks as long as the stamp put this text under that of the line above.
        line(format("%s Interval = %us, Working Set = %u intervals.",
                    std::string(stamp.size(), ' ').c_str(), c.seconds, c.intervals));
    }
    headingColumns(
        kSystemHeading,
        {"Memory", "Working", "Tot Mem", "Free", "Idle", "Resident", "Processes", "Processes"},
        {"Now", "Set", "Accessed", "Memory", "Memory", "Memory", "Used", "Total"}, line);
}

void processHeading(const LogWinParams& p, const struct tm& now, WsCollectionLog& c, int& countdown,
                    const ReportLine& line) {
    // Kept in a local because the flag is cleared before the countdown is chosen from it.
    const bool first = c.firstHeading;
    const bool extended = c.kind == WsKind::processExtended;
    if (first) {
        c.firstHeading = false;
        const std::string stamp = report_text::stamp(p, now);
        line(format("%s Working Set for %s", stamp.c_str(), c.processName.c_str()));
        line(format("%s  PID= %u, Interval = %us, Working Set = %u intervals.",
                    std::string(stamp.size(), ' ').c_str(), c.pid, c.seconds, c.intervals));
    }
    if (!extended) line(kBasicWarning);
    countdown = first ? 10 : 9;
    line("");
    // Each group title has 29 characters: three columns of 9 and the two blanks between them. The
    // basic kind gets blanks for the second group.
    line(format("                 %29s   %29s", "------- Process Memory ------",
                extended ? "----- System DLL Memory -----" : ""));
    // The basic format uses just the first three texts of each list, the extended one all six.
    headingColumns(WorkingSetLog_HeadingFormat(c.kind),
                   {"Memory", "Working", "Memory", "Memory", "Working", "Memory"},
                   {"Now", "Set", "Accessed", "Now", "Set", "Accessed"}, line);
}

} // namespace

const char* WorkingSetLog_RowFormat(WsKind kind) {
    switch (kind) {
    case WsKind::process: return kProcessRow;
    case WsKind::processExtended: return kProcessExtendedRow;
    case WsKind::system: break;
    }
    // Reached for the system, and also for a value that is none of the named kinds.
    return kSystemRow;
}

const char* WorkingSetLog_HeadingFormat(WsKind kind) {
    switch (kind) {
    case WsKind::process: return kProcessHeading;
    case WsKind::processExtended: return kProcessExtendedHeading;
    case WsKind::system: break;
    }
    return kSystemHeading;
}

// Codes 1, 2, 4 and 5 have texts of their own; any other gives the internal error. The results are
// string literals, so the caller must not free them.
const char* WorkingSetLog_StartRefusal(ULONG result) {
    switch (result) {
    case 1:
        return "The process requested is already having working set data collected for it. A "
               "process can have working set data collected for it from only one place.";
    case 2:
        return "Working set collection is being done for the system. If system is being done, no "
               "process can have data collected for it.";
    case 4: return "An error occured during initialization. Working set data cannot be collected.";
    case 5: return "The requested process was not found as an active process.";
    default: return kInternalError;
    }
}

void WorkingSetLog_Heading(const LogWinParams& p, const struct tm& now, WsCollectionLog& c,
                           int& countdown, const ReportLine& line) {
    line("");
    if (c.kind == WsKind::system)
        systemHeading(p, now, c, countdown, line);
    else
        processHeading(p, now, c, countdown, line);
}

// The countdown is tested and lowered in one step, so a heading written here overwrites the -1
// left behind. The heading comes before the call to `tick`, so it stands above the row, or above
// the message if the call fails.
WsTickEnd WorkingSetLog_Tick(const LogWinParams& p, const struct tm& now, WsCollectionLog& c,
                             int& countdown, const std::function<WsTickOutputs()>& tick,
                             const ReportLine& line) {
    const std::string stamp = report_text::shortStamp(p, now);
    // Ten lines under each heading; anything else written meanwhile set the
    // countdown to 0, so the heading comes again.
    if (countdown-- == 0) WorkingSetLog_Heading(p, now, c, countdown, line);

    const WsTickOutputs out = tick();
    const auto& v = out.values;
    auto units = [&](ULONG pages) { return pagesInUnits(p, pages); };

    // The outputs v[5] and v[6] count processes and are not converted to units. The total is
    // widened before 1 is added, so the largest ULONG does not wrap to 0.
    if (c.kind == WsKind::system) {
        // Outputs: now, working set, accessed, free, idle, used, total less
        // one, resident, unreadable.
        line(applyRow(kSystemRow, stamp,
                      {units(v[0]), units(v[1]), units(v[2]), units(v[3]), units(v[4]), units(v[7]),
                       v[5], static_cast<unsigned long long>(v[6]) + 1}));
        // Written on a change only: counts of 0, 2, 2, 0 on four ticks give a note on the second
        // and on the fourth.
        if (v[8] != c.unreadableNoted) {
            c.unreadableNoted = v[8];
            if (v[8] > 0)
                line(format("%15s %u processes could not be read; the figures leave them out.",
                            stamp.c_str(), v[8]));
            else
                line(format("%15s Every process could be read again.", stamp.c_str()));
        }
        return WsTickEnd::goOn;
    }

    // A nonzero result means there are no figures to print, so a message takes the place of the
    // row and the caller is told to end the collection.
    if (out.result != 0) {
        line("");
        line(out.result == 5
                 ? format("%15s Process with PID %u does no longer exist.", stamp.c_str(), c.pid)
                 : std::string(kInternalError));
        return WsTickEnd::ended;
    }
    if (c.kind == WsKind::process)
        line(applyRow(kProcessRow, stamp, {units(v[0]), units(v[1]), units(v[2])}));
    else
        line(applyRow(
            kProcessExtendedRow, stamp,
            {units(v[0]), units(v[1]), units(v[2]), units(v[3]), units(v[4]), units(v[5])}));
    return WsTickEnd::goOn;
}

void WorkingSetLog_Stop(const LogWinParams& p, const struct tm& now, double elapsedSeconds,
                        const WsCollectionLog& c, const WsStopResults& r, const ReportLine& line) {
    const std::string stamp = report_text::shortStamp(p, now);
    line("");
    line("");
    const std::string title =
        format("%15s Working Set final results for %s (PID= %u):", stamp.c_str(),
               c.kind == WsKind::system ? "Entire System" : c.processName.c_str(), c.pid);
    line(title);
    // Underlines the title over its whole length, which varies with the process name.
    line(std::string(title.size(), '-'));
    line(format(" Number of collection cycles: %u ( %.0f sec)", r.cycles, elapsedSeconds));

    // The system and the basic process kind share the short form, which leaves the DLL results
    // unread.
    if (c.kind != WsKind::processExtended) {
        auto size = [&](ULONG pages) {
            // The conversion to double comes before the multiplication: 1,048,576 pages give
            // 4,294,967,296 bytes, one more than 32 bits can hold.
            return report_text::size(p, static_cast<double>(pages) * 4096);
        };
        line(" Minimum Memory             : " + size(r.minimum));
        line(" Recommended Memory         : " + size(r.recommended));
        line(" Accessed Memory            : " + size(r.accessed));
        return;
    }
    auto three = [&](const char* label, ULONG own, ULONG dll) {
        // Added in 64 bits, since two ULONG counts can exceed 32. The total is converted from the
        // page sum, not added up from the two converted columns, so where the conversion rounds it
        // may differ slightly from them.
        const std::uint64_t sum = std::uint64_t{own} + dll;
        return std::string(label) + format("%9llu   %9llu   %9llu",
                                           static_cast<unsigned long long>(pagesInUnits(p, own)),
                                           static_cast<unsigned long long>(pagesInUnits(p, dll)),
                                           static_cast<unsigned long long>(pagesInUnits(p, sum)));
    };
    line("                                Process         DLL       Total");
    line("                              ---------   ---------   ---------");
    // The labels are padded to one length, which keeps the numbers under the dashes.
    line(three(" Minimum Memory             : ", r.minimum, r.dllMinimum));
    line(three(" Recommended memory         : ", r.recommended, r.dllRecommended));
    line(three(" Accessed Memory            : ", r.accessed, r.dllAccessed));
}
