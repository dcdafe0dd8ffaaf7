// The process status report: every process of one snapshot with its
// identity, type, status, modules and threads, the totals per process and
// for the whole system, written into the log line by line. It is produced
// one process at a time, so that the logging window can look for Esc (and
// run its queue) between processes, and shows its progress through the
// window's title prefix.
//
// The logging window's part (before ProcessReport_Begin): reset the working
// set heading countdown, make the logging frame the active window and set
// the wait pointer; then Begin, Next until it answers false, looking for
// Esc with ProcessReport_EscPressed after each process and calling
// ProcessReport_Stop when it was pressed.
#pragma once

#include "platform/base_types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where the lines go and what the title shows.
struct ProcessReportSink {
    std::function<void(const std::string&)> appendLine;     // LogAppendLine
    std::function<void(const std::string&)> setTitlePrefix; // the title's prefix while it runs
    std::function<void()> restoreTitlePrefix;               // the window's own prefix again
};

// One listing in progress.
struct ProcessReport {
    std::vector<BYTE> snapshot;
    ULONG next = 0; // offset of the next process record; 0 once past the last
    int total = 0;  // the process records and one more, as the listing counts
    int number = 1; // the number of the process listed last (the first is number 2)
    int width = 0;  // how wide a thread line's first part is, for the totals' columns
    std::uint64_t systemTotal = 0; // all processes' times listed so far
    std::uint64_t userTotal = 0;
    bool finished = false;
};

// The snapshot a report lists: everything, threads and modules included.
std::vector<BYTE> ProcessReport_TakeSnapshot();

// Shows the Esc hint, writes the heading (`date` and `time` are the texts
// of now as the formatters give them) and counts the snapshot's processes.
void ProcessReport_Begin(ProcessReport& report, std::vector<BYTE> snapshot, const std::string& date,
                         const std::string& time, const ProcessReportSink& sink);
// Lists the next process and answers true; after the last one it writes
// the totals, gives the window its own title prefix back and answers false.
bool ProcessReport_Next(ProcessReport& report, const ProcessReportSink& sink);
// Esc was pressed after the process listed last: says so and ends.
void ProcessReport_Stop(ProcessReport& report, const ProcessReportSink& sink);

// Whether Esc is waiting for the logging client. Looked for only while the
// logging frame is the active window: then every WM_CHAR waiting for the
// client is taken off the queue (other messages stay), and Esc is one with
// a scan code and the character 27; the other keys are dropped.
bool ProcessReport_EscPressed(HAB hab, HWND logFrame, HWND logClient);

// The whole listing at once, looking for Esc after each process.
void ProcessReport_Run(const std::string& date, const std::string& time,
                       const ProcessReportSink& sink, const std::function<bool()>& escPressed);
