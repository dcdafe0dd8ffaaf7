/*
 * Writes three reports from top to bottom through `line`: a heading, then rows whose sizes are
 * right-aligned to a common width. That width has to be known before the first row that uses it
 * goes out, so it is measured ahead, by formatting the sizes themselves or, for the process list,
 * the sums over the RAM array. RAM records are matched to processes by pid, except record 0, which
 * has a row of its own. The arrays are only read, and nothing is kept between calls.
 */
#include "reports/theseus_reports.h"

#include "reports/report_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

using report_text::format;
using report_text::rightAligned;

namespace {

// A double, so that frame counts multiplied by it become the floating-point byte count the number
// formatter takes.
constexpr double kFrameBytes = 4096;

// The text a process row shows for a process without a RAM record.
constexpr const char* kNoRamRecord = "        N/A         N/A";
// What a RAM column shows for memory that could not be read.
constexpr const char* kUnreadable = "n/a";

// Passes the text through unchanged and raises width to its length when it is longer. Calls in a
// row on the same width leave it at the longest text, which is why all of them come before the
// first use of the width.
std::string longest(std::size_t& width, std::string text) {
    width = std::max(width, text.size());
    return text;
}

// A process's name as the record holds it, never read past its nine bytes.
std::string nameOf(const T2Process& p) {
    // A name that fills the whole array has no terminator, so the length is bounded by the array's
    // size.
    return std::string(p.name, strnlen(p.name, sizeof p.name));
}

} // namespace

void TheseusReports_Heading(const LogWinParams& p, const struct tm& now, const char* title,
                            const ReportLine& line) {
    const std::string heading = report_text::stamp(p, now) + title;
    line("");
    line(heading);
    line(std::string(heading.size(), '-'));
}

void TheseusReports_Swapper(const LogWinParams& p, const struct tm& now, ULONG framesUsed,
                            ULONG framesFree, const ReportLine& line) {
    TheseusReports_Heading(p, now, " SWAPPER.DAT analysis:", line);
    // Widened to 64 bits before adding and before the multiplication by 100 below, so that large
    // frame counts do not wrap. The percentage is cut, not rounded: 2 used and 1 free give 200 / 3
    // = 66.
    const std::uint64_t used = framesUsed, free = framesFree, total = used + free;
    std::size_t w = 0;
    const std::string usedSize = longest(w, report_text::size(p, used * kFrameBytes));
    const std::string freeSize = longest(w, report_text::size(p, free * kFrameBytes));
    const std::string totalSize = longest(w, report_text::size(p, total * kFrameBytes));
    // No swap at all is none of it used.
    const std::uint64_t percent = total > 0 ? used * 100 / total : 0;
    // This size comes from the log settings rather than the frame counts and is not measured into
    // w; if it is longer than the others it is written whole and sticks out.
    line("SWAPPER.DAT size:             " + rightAligned(report_text::size(p, p.ulSwapSize), w) +
         format(" (%llu%% is used)", static_cast<unsigned long long>(percent)));
    line(format("There are %5u frames used:  ", framesUsed) + rightAligned(usedSize, w));
    line(format("There are %5u frames free:  ", framesFree) + rightAligned(freeSize, w));
    line(format("There are %5llu frames total: ", static_cast<unsigned long long>(total)) +
         rightAligned(totalSize, w));
}

void TheseusReports_Memory(const LogWinParams& p, const struct tm& now, const FreeMemoryFigures& f,
                           const ReportLine& line) {
    TheseusReports_Heading(p, now, "Free, Idle and Locked memory:", line);
    const std::pair<const char*, std::uint64_t> rows[] = {
        {"Free RAM                   : ", f.freeRam},
        {"Idle RAM                   : ", f.idleRam},
        {"Dirty RAM                  : ", f.dirtyRam},
        {"Long Term Locked RAM       : ", f.longTermLocked},
        {"Short Term Locked RAM      : ", f.shortTermLocked},
        {"Short+Long Term Locked RAM : ", f.shortAndLongTermLocked},
    };
    // Two passes: the first formats every size and finds the widest, the second writes. sizes[i]
    // belongs to rows[i], so both loops must keep the same order.
    std::size_t w = 0;
    std::vector<std::string> sizes;
    for (const auto& [label, bytes] : rows)
        sizes.push_back(longest(w, report_text::size(p, static_cast<double>(bytes))));
    for (std::size_t i = 0; i < std::size(rows); ++i)
        line(rows[i].first + rightAligned(sizes[i], w));
}

void TheseusReports_Processes(const LogWinParams& p, const struct tm& now,
                              const T2Process* processes, ULONG processCount, const T2RamUse* ram,
                              ULONG ramCount, std::uint64_t freeRam, const ReportLine& line) {
    TheseusReports_Heading(p, now, "Process List:", line);
    // A null array counts as empty whatever its count says, so the loops below need no further
    // checks.
    if (!processes) processCount = 0;
    if (!ram) ramCount = 0;
    auto size = [&](std::uint64_t bytes) {
        return report_text::size(p, static_cast<double>(bytes));
    };

    // The width comes from the sums over the whole RAM array.
    std::uint64_t allPrivate = 0, allShared = 0;
    // Unreadable records are added here too, though the totals shown at the end skip them; these
    // sums serve only to size the columns.
    for (ULONG i = 0; i < ramCount; ++i) {
        allPrivate += ram[i].privateBytes;
        allShared += ram[i].sharedBytes;
    }
    const int w = static_cast<int>(std::max(size(allShared).size(), size(allPrivate).size()));
    const std::string dashes(static_cast<std::size_t>(w), '-');
    auto columns = [&](const std::string& privateText, const std::string& sharedText) {
        return format("%*s   %*s", w, privateText.c_str(), w, sharedText.c_str());
    };
    // The flag is tested first, so an unreadable record shows its marker and its byte counts are
    // never presented as figures.
    auto ramColumns = [&](const T2RamUse& r) {
        if (r.flags & T2RAM_UNREADABLE) return columns(kUnreadable, kUnreadable);
        return columns(size(r.privateBytes), size(r.sharedBytes));
    };

    line(format("  PID    Parent  Threads  Process   %*s   %*s", w, "Private", w, "Shared"));
    line(format("            PID              Name   %*s   %*s", w, "RAM", w, "RAM"));
    line(format("  -----  ------  -------  --------  %s   %s", dashes.c_str(), dashes.c_str()));

    // Record 0 is the system's; without any record there is nothing to show.
    std::uint64_t totalPrivate = 0, totalShared = 0;
    // The totals start with the system's record, so they cover more than the processes listed
    // below it.
    if (ramCount > 0 && !(ram[0].flags & T2RAM_UNREADABLE)) {
        totalPrivate = ram[0].privateBytes;
        totalShared = ram[0].sharedBytes;
    }
    line("      0                             " +
         (ramCount > 0 ? ramColumns(ram[0]) : columns(kUnreadable, kUnreadable)));

    // Counts listed processes only. An unreadable record 0 shows in its own row but is not
    // included.
    ULONG unreadable = 0;
    for (ULONG i = 0; i < processCount; ++i) {
        const T2Process& proc = processes[i];
        const std::string row = format("  %5u  %6u  %7u  %8s  ", proc.pid, proc.parentPid,
                                       proc.threadCount, nameOf(proc).c_str());
        const T2RamUse* match = nullptr;
        // The search starts at 1 to keep the system's record from being taken for a process, and
        // the first record with the pid wins.
        for (ULONG j = 1; j < ramCount && !match; ++j)
            if (ram[j].pid == proc.pid) match = &ram[j];
        // Two columns of w and the three blanks between them make 2 * w + 3. With w = 12 that is
        // 27, so the 23 characters of the text get four blanks in front.
        if (!match) {
            // Set under the RAM columns, ending where they end.
            line(row + rightAligned(kNoRamRecord, static_cast<std::size_t>(2 * w + 3)));
            continue;
        }
        if (match->flags & T2RAM_UNREADABLE)
            ++unreadable;
        else {
            totalPrivate += match->privateBytes;
            totalShared += match->sharedBytes;
        }
        line(row + ramColumns(*match));
    }

    line(format("  -----  ------  -------  --------  %s   %s", dashes.c_str(), dashes.c_str()));
    // The count is of all processes listed, including those without a RAM record or with an
    // unreadable one, which add nothing to the sums beside it.
    line(format("   (%3u processes)        Total:    ", processCount) +
         columns(size(totalPrivate), size(totalShared)));
    // Free RAM stands under the private column and is not part of the totals.
    line(format("                          Free RAM: %*s", w, size(freeRam).c_str()));
    if (unreadable > 0)
        line(format("   (%u of the processes could not be read; the totals leave them out.)",
                    unreadable));
}
