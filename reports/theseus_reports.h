// The analysis component's one-shot reports in the log: SWAPPER.DAT
// analysis (381), memory analysis (382) and process analysis (383). Each is
// built from the component's answers and the program's formatters
// (LogWinParams: pfnFormatNumber/Time/Date with ulLogUnit, fRoundNumbers,
// chThousandSep, fLongDate, idDateFormat, idTimeFormat) and hands every
// line, in order, to `line`. Getting the handle, the calls and giving the
// arrays back are the window's; these only write.
#pragma once

#include "shared/logwinparams.h"
#include "theseus0/theseus0.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

using ReportLine = std::function<void(const std::string&)>;

// The six byte counts of T2FreeMemory, in its order.
struct FreeMemoryFigures {
    std::uint64_t freeRam = 0;
    std::uint64_t idleRam = 0;
    std::uint64_t dirtyRam = 0;
    std::uint64_t longTermLocked = 0;
    std::uint64_t shortTermLocked = 0;
    std::uint64_t shortAndLongTermLocked = 0;
};

// The frame of every report: an empty line, the date (fLongDate,
// idDateFormat), " ", the time with seconds, the title, and a line of minus
// signs as long as that heading.
void TheseusReports_Heading(const LogWinParams& p, const struct tm& now, const char* title,
                            const ReportLine& line);

// " SWAPPER.DAT analysis:" with the frames of T2AnalyzeSwapper. A swap of
// no frames at all (no swap area) is 0 % used.
void TheseusReports_Swapper(const LogWinParams& p, const struct tm& now, ULONG framesUsed,
                            ULONG framesFree, const ReportLine& line);

// "Free, Idle and Locked memory:" with the figures of T2FreeMemory.
void TheseusReports_Memory(const LogWinParams& p, const struct tm& now,
                           const FreeMemoryFigures& figures, const ReportLine& line);

// "Process List:" from T2FindProcesses and T2RamUseByProcess (the arrays
// as they came, either may be empty). A process without a RAM record shows
// "N/A" in both RAM columns; one whose memory could not be read shows
// "n/a", and the totals, which leave both out, say how many could not be
// read.
void TheseusReports_Processes(const LogWinParams& p, const struct tm& now,
                              const T2Process* processes, ULONG processCount, const T2RamUse* ram,
                              ULONG ramCount, std::uint64_t freeRam, const ReportLine& line);
