#include "reports/process_report.h"

#include "platform/dos/dos.h"
#include "platform/pm/pm.h"
#include "platform/pm/printable.h"

#include <cstdarg>
#include <cstdio>

namespace {

// What a thread's state shows, all 14 characters wide. The snapshot maps
// the state letter of /proc/PID/task/TID/stat:
//   R  running or runnable              1 "(Ready to run)"  (5 "(Running)" for
//                                         the thread that takes the snapshot)
//   S  sleeping, D  in disk wait,       2 "(Blocked)"
//   I  idle, W  paging, P  parked
//   T  stopped, t  stopped by a tracer  9 "(Frozen)"
//   Z  zombie, X  dead, anything else   0 "(Unknown)"
// Priorities are the kernel's (field 18): 20 + nice for ordinary threads
// (0..39), -2..-100 for real-time ones; shown signed. Times are the
// thread's system and user CPU times (fields 15 and 14) in milliseconds.
const char* stateText(UCHAR state) {
    switch (state) {
    case 1: return "(Ready to run)";
    case 2: return "(Blocked)     ";
    case 5: return "(Running)     ";
    case 9: return "(Frozen)      ";
    default: return "(Unknown)     ";
    }
}

[[gnu::format(printf, 1, 2)]] std::string format(const char* fmt, ...) {
    char small[512];
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    std::string out;
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, again);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

std::string threadFirstPart(const ProcStatusThread& t) {
    return format("   TID=%-4u Priority=%-5d State=%-2d%s", t.tid, static_cast<LONG>(t.priority),
                  t.state, stateText(t.state));
}

// The width of a thread line's first part with every number at its
// narrowest: the totals' columns of a process without threads.
int narrowWidth() {
    ProcStatusThread t{};
    return static_cast<int>(threadFirstPart(t).size());
}

// A module's full path, on one line, at most 200 characters; empty when
// there is none or it cannot be known.
std::string moduleName(ULONG handle) {
    if (handle == 0) return {};
    char path[4096];
    const APIRET rc = DosQueryModuleName(handle, sizeof path, path);
    if (rc != NO_ERROR && rc != ERROR_BAD_LENGTH) return {};
    return platform::pm::printableText(path, 200);
}

std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// The record after a process's thread records: the next process, or 0
// when anything else follows.
ULONG after(const std::vector<BYTE>& snapshot, const ProcStatusProcess& p, ULONG at) {
    if (p.firstThread <= at) return 0; // a record that points back would never end
    ULONG next = p.firstThread;
    while (const auto* t = procStatusAt<ProcStatusThread>(snapshot, next)) {
        if (t->recordType != kThreadRecord) break;
        next += sizeof(ProcStatusThread);
    }
    return next;
}

const ProcStatusProcess* processAt(const std::vector<BYTE>& snapshot, ULONG at) {
    const auto* p = at ? procStatusAt<ProcStatusProcess>(snapshot, at) : nullptr;
    return p && p->recordType == kProcessRecord ? p : nullptr;
}

void listProcess(ProcessReport& r, const ProcStatusProcess& p, const ProcessReportSink& sink) {
    const auto line = [&](const std::string& text) { sink.appendLine(text); };
    sink.setTitlePrefix(format("(Press ESC to stop...) Process #%d of %d ", r.number, r.total));
    line("");
    line(format("PID=%-5u Parent_PID=%-5u %s", p.pid, p.parentPid,
                moduleName(p.moduleHandle).c_str()));
    line(format("   Type=%-4u Status=0x%02X Screen_group=%-2u 16b_Semaphore=%-3u "
                "Shared_Mem_Segments=%u",
                p.processType, p.status, p.screenGroup, p.sem16Count, p.sharedMemCount));
    if (p.moduleCount != 0) {
        line(format("   Module list (count=%u):", p.moduleCount));
        for (ULONG i = 0; i < p.moduleCount; ++i) {
            const auto* handle = procStatusAt<ULONG>(r.snapshot, p.moduleList + i * sizeof(ULONG));
            line("   " + moduleName(handle ? *handle : 0));
        }
    }
    line(format("   Thread list (count=%u):", p.threadCount));
    std::uint64_t system = 0, user = 0;
    int width = narrowWidth();
    ULONG at = p.firstThread;
    while (const auto* t = procStatusAt<ProcStatusThread>(r.snapshot, at)) {
        if (t->recordType != kThreadRecord) break;
        const std::string first = threadFirstPart(*t);
        width = static_cast<int>(first.size());
        line(format("%s System Time=%-5u User Time=%-5u", first.c_str(), t->systemTime,
                    t->userTime));
        system += t->systemTime;
        user += t->userTime;
        at += sizeof(ProcStatusThread);
    }
    r.width = width;
    line(format("%-*s ----------------- ---------------", width, ""));
    line(format("%-*s System Time=%-5llu User Time=%-5llu", width,
                format("   Total time for Process PID=%-5u:", p.pid).c_str(),
                static_cast<unsigned long long>(system), static_cast<unsigned long long>(user)));
    r.systemTotal += system;
    r.userTotal += user;
}

} // namespace

std::vector<BYTE> ProcessReport_TakeSnapshot() {
    std::vector<BYTE> snapshot;
    DosQProcStatus(snapshot, PS_EVERYTHING);
    return snapshot;
}

void ProcessReport_Begin(ProcessReport& r, std::vector<BYTE> snapshot, const std::string& date,
                         const std::string& time, const ProcessReportSink& sink) {
    r = ProcessReport{};
    r.snapshot = std::move(snapshot);
    r.width = narrowWidth();
    sink.setTitlePrefix("(Press ESC to stop...)");
    sink.appendLine("");
    const std::string heading = date + " " + time + " Process Status:";
    sink.appendLine(heading);
    sink.appendLine(std::string(characters(heading), '-'));

    const auto* header = procStatusAt<ProcStatusHeader>(r.snapshot, 0);
    r.next = header ? header->firstProcess : 0;
    int records = 0;
    for (ULONG at = r.next; const ProcStatusProcess* p = processAt(r.snapshot, at);
         at = after(r.snapshot, *p, at))
        ++records;
    r.total = records + 1;
}

bool ProcessReport_Next(ProcessReport& r, const ProcessReportSink& sink) {
    if (r.finished) return false;
    if (const ProcStatusProcess* p = processAt(r.snapshot, r.next)) {
        ++r.number;
        listProcess(r, *p, sink);
        r.next = after(r.snapshot, *p, r.next);
        return true;
    }
    r.finished = true;
    const auto* header = procStatusAt<ProcStatusHeader>(r.snapshot, 0);
    const auto* global =
        header ? procStatusAt<ProcStatusGlobal>(r.snapshot, header->globalRecord) : nullptr;
    sink.appendLine("");
    sink.appendLine(format("%-*s System Time=%-5llu User Time=%-5llu", r.width,
                           "General total time:", static_cast<unsigned long long>(r.systemTotal),
                           static_cast<unsigned long long>(r.userTotal)));
    sink.appendLine(format("Total number of processes:%d", r.number));
    sink.restoreTitlePrefix();
    sink.appendLine(format("Total number of threads  :%u", global ? global->threadCount : 0));
    return false;
}

void ProcessReport_Stop(ProcessReport& r, const ProcessReportSink& sink) {
    if (r.finished) return;
    r.finished = true;
    sink.appendLine("");
    sink.restoreTitlePrefix();
    sink.appendLine(
        format("Listing stopped (ESC pressed) after process #%d of %d...", r.number, r.total));
}

bool ProcessReport_EscPressed(HAB hab, HWND logFrame, HWND logClient) {
    if (!logFrame || WinQueryActiveWindow(HWND_DESKTOP) != logFrame) return false;
    bool esc = false;
    QMSG m;
    while (WinPeekMsg(hab, &m, logClient, WM_CHAR, WM_CHAR, PM_REMOVE))
        if ((SHORT1FROMMP(m.mp1) & KC_SCANCODE) && (SHORT1FROMMP(m.mp2) & 0xFF) == 27) esc = true;
    return esc;
}

void ProcessReport_Run(const std::string& date, const std::string& time,
                       const ProcessReportSink& sink, const std::function<bool()>& escPressed) {
    ProcessReport r;
    ProcessReport_Begin(r, ProcessReport_TakeSnapshot(), date, time, sink);
    while (ProcessReport_Next(r, sink)) {
        if (escPressed && escPressed()) {
            ProcessReport_Stop(r, sink);
            return;
        }
    }
}
