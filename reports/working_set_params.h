// The working-set parameters and the pure part of their dialog (200): the
// process list, the spin buttons' texts read back as numbers, the chosen
// entry. The dialog procedure itself is the logging window's.
#pragma once

#include "platform/base_types.h"

#include <functional>
#include <string>
#include <vector>

constexpr ULONG kWsSecondsMin = 1;
constexpr ULONG kWsSecondsMax = 65;
constexpr ULONG kWsIntervalsMin = 2;
constexpr ULONG kWsIntervalsMax = 100;
// Entries of the dialog's process table, "Entire System" included.
constexpr std::size_t kWsProcessTableSize = 1000;
// Characters of an entry's text, and of the remembered process name.
constexpr std::size_t kWsEntryTextMax = 200;
constexpr std::size_t kWsProcessNameMax = 199;

constexpr const char* kWsEntireSystem = "Entire System";

// Set anew each time the logging module is loaded.
struct WsParams {
    ULONG seconds = 5;    // per sample interval
    ULONG intervals = 12; // in a working set
    ULONG pid = 0;        // 0: the entire system
    std::string processName;
    bool startImmediately = true;
};

struct WsProcessEntry {
    ULONG pid = 0;
    std::string text;
};

// Entry 0 "Entire System" (process id 0), then one entry per process of a
// process status snapshot (DosQProcStatus) in its order: the name of its
// module (moduleName, cut to 200 characters; empty for handle 0). At most
// kWsProcessTableSize entries; a snapshot that does not parse ends the list
// where it stops making sense.
std::vector<WsProcessEntry>
WorkingSetParams_ProcessList(const std::vector<BYTE>& snapshot,
                             const std::function<std::string(ULONG)>& moduleName);

// A spin button's text as a number within min..max: digits after optional
// blanks and a sign, as atoi reads them; anything else counts as 0.
ULONG WorkingSetParams_SpinValue(const std::string& text, ULONG min, ULONG max);

// The chosen entry (notification code 1 of any control): its process id
// and its text (cut to kWsProcessNameMax) become the parameters; an index
// outside the list changes nothing. Answers the static text 204 shows,
// "Pid=%d".
std::string WorkingSetParams_Select(WsParams& params, const std::vector<WsProcessEntry>& list,
                                    LONG index);
