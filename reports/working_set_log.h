// What a working-set collection writes into the log: its headings (every
// ten tick lines, and again after anything else was written), one line per
// tick, and the final results with the recommendation. The window keeps
// the collection going (the component's calls, timer 11, the menus); these
// write the lines, in order, through `line`.
#pragma once

#include "reports/theseus_reports.h"

#include <array>
#include <string>

enum class WsKind {
    process,         // a process, with the basic calls only (fWsBasicOnly)
    processExtended, // a process, with its shared objects ("DLL") apart
    system,          // the entire system
};

// The log's side of one collection, set when it starts.
struct WsCollectionLog {
    WsKind kind = WsKind::system;
    ULONG seconds = 5;         // per interval
    ULONG intervals = 12;      // in a working set
    ULONG pid = 0;             // 0 for the system
    std::string processName;   // as the parameters dialog listed it
    bool firstHeading = true;  // the next heading is the collection's first
    ULONG unreadableNoted = 0; // processes a system tick said it could not read
};

// The row and heading formats of a kind of collection.
const char* WorkingSetLog_RowFormat(WsKind kind);
const char* WorkingSetLog_HeadingFormat(WsKind kind);

// The message box text for a refusal of T2WSStart (any result but 0).
const char* WorkingSetLog_StartRefusal(ULONG result);

// The heading of the collection's kind; sets the countdown to 10 after the
// first heading and to 9 after later ones.
void WorkingSetLog_Heading(const LogWinParams& p, const struct tm& now, WsCollectionLog& c,
                           int& countdown, const ReportLine& line);

// The outputs of one tick call, in the call's order (T2WSProcessTick: 4,
// T2WSProcessTick2: 7, T2WSSystemTick: 9), and its result.
struct WsTickOutputs {
    ULONG result = 0;
    std::array<ULONG, 9> values{};
};

enum class WsTickEnd {
    goOn,
    ended, // the process is gone or the call failed: the window ends the
           // collection (T2WSStop, the handle, UM_TICKSTOP, the menus)
};

// One tick: the countdown and, when it ran out, the heading; then `tick`
// (the component's call) and its line. The caller's end of the collection
// writes nothing, so it may follow.
WsTickEnd WorkingSetLog_Tick(const LogWinParams& p, const struct tm& now, WsCollectionLog& c,
                             int& countdown, const std::function<WsTickOutputs()>& tick,
                             const ReportLine& line);

// The outputs of T2WSStop (the first four) or T2WSStop2 (all seven).
struct WsStopResults {
    ULONG cycles = 0;
    ULONG minimum = 0;
    ULONG recommended = 0;
    ULONG accessed = 0;
    ULONG dllMinimum = 0;
    ULONG dllRecommended = 0;
    ULONG dllAccessed = 0;
};

// The final results, elapsedSeconds after the start.
void WorkingSetLog_Stop(const LogWinParams& p, const struct tm& now, double elapsedSeconds,
                        const WsCollectionLog& c, const WsStopResults& r, const ReportLine& line);
