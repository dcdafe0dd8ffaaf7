// The process list dialog on a machine running 2,000 more processes of 5
// threads each (10,000 threads), on the Qt driver, next to a bare walk of
// /proc over the same processes in the same run; and the process status
// report over that machine. Run: bench.sh, or
//   QT_QPA_PLATFORM=offscreen process_list_bench --benchmark_min_time=0.2
//
// The bare walk is what any look at who runs reads: /proc's entries and
// each process's stat line. The dialog reads that and each executable's
// link, lays out the snapshot, takes the switch list, fills both lists and
// shows itself (until its queue is idle), then closes.
#include "dialogs/process_list_dialog.h"
#include "platform/dos/dos.h"
#include "platform/pm/dialog.h"
#include "reports/process_report.h"
#include "resources/veltrix_ids.h"
#include "resources/veltrix_resources.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kIdleProcesses = 2000;
constexpr int kThreadsEach = 5;

// The idle processes, started once for the whole run and ended with it.
class IdleMachine {
  public:
    IdleMachine() {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string processes = std::to_string(kIdleProcesses);
        const std::string threads = std::to_string(kThreadsEach);
        char* argv[] = {const_cast<char*>(IDLE_PROCESSES_PATH),
                        const_cast<char*>(processes.c_str()), const_cast<char*>(threads.c_str()),
                        nullptr};
        if (posix_spawn(&helper_, IDLE_PROCESSES_PATH, &actions, nullptr, argv, environ) != 0)
            std::abort();
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        stop_ = in[1];
        char line[64] = {};
        std::size_t got = 0;
        while (got < sizeof line - 1) {
            const ssize_t n = read(out[0], line + got, 1);
            if (n <= 0 || line[got] == '\n') break;
            got += static_cast<std::size_t>(n);
        }
        close(out[0]);
        started_ = std::atoi(line + (std::strncmp(line, "ready ", 6) == 0 ? 6 : 0));
        if (started_ != kIdleProcesses)
            std::fprintf(stderr, "only %d of %d idle processes started\n", started_,
                         kIdleProcesses);
    }
    ~IdleMachine() {
        close(stop_);
        waitpid(helper_, nullptr, 0);
    }
    int started() const { return started_; }

  private:
    pid_t helper_ = -1;
    int stop_ = -1;
    int started_ = 0;
};

IdleMachine& machine() {
    static IdleMachine m;
    return m;
}

// Processes listed by the bare walk.
int bareWalk() {
    const int procFd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fdopendir(dup(procFd));
    int n = 0;
    char path[300], line[1024];
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        std::snprintf(path, sizeof path, "%s/stat", e->d_name);
        const int fd = openat(procFd, path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        if (read(fd, line, sizeof line) > 0) ++n;
        close(fd);
    }
    closedir(d);
    close(procFd);
    return n;
}

MRESULT ownerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The window system on the Qt driver, with a main frame that has a task
// list entry and owns the dialog.
struct Program {
    HAB hab = 0;
    HMQ hmq = 0;
    HWND frame = 0, client = 0;
    Program() {
        // Qt's offscreen screen cannot raise a window, and says so at each opening.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (text.contains("does not support raise")) return;
            if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
        });
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        registerVeltrixResources();
        WinRegisterClass(hab, "Owner", ownerProc, 0, 0);
        ULONG flags = FCF_BORDER | FCF_TASKLIST;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Owner", "Veltrix v1.41 ", 0,
                                   0, 0, &client);
        WinSetWindowPos(frame, HWND_TOP, 10, 10, 200, 40, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        // Shown once as the user would see it, to the end of the queue.
        platform::pm::testing::setDialogIdleHook([](HWND d) { WinDismissDlg(d, 1); });
    }
};

Program& program() {
    static Program p;
    return p;
}

void openDialog() {
    WinDlgBox(HWND_DESKTOP, program().client, ProcessListDlgProc, NULLHANDLE, IDD_PROCESS_LIST,
              nullptr);
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void Bare_ProcWalk(benchmark::State& state) {
    machine();
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = bareWalk());
    state.counters["processes"] = n;
}
BENCHMARK(Bare_ProcWalk)->Unit(benchmark::kMillisecond);

void Dos_ProcessesOnlySnapshot(benchmark::State& state) {
    machine();
    std::vector<BYTE> buffer;
    for (auto _ : state)
        benchmark::DoNotOptimize(DosQProcStatus(buffer, PS_PROCESSES));
}
BENCHMARK(Dos_ProcessesOnlySnapshot)->Unit(benchmark::kMillisecond);

// What the dialog would cost if it read every thread as the report does.
void Dos_FullSnapshot(benchmark::State& state) {
    machine();
    std::vector<BYTE> buffer;
    for (auto _ : state)
        benchmark::DoNotOptimize(DosQProcStatus(buffer, PS_EVERYTHING));
}
BENCHMARK(Dos_FullSnapshot)->Unit(benchmark::kMillisecond);

void Dialog_OpenProcessList(benchmark::State& state) {
    machine();
    program();
    openDialog(); // the first one creates the fonts and widget kinds
    for (auto _ : state)
        openDialog();
}
BENCHMARK(Dialog_OpenProcessList)->Unit(benchmark::kMillisecond);

// Both in turn, so that the machine's load is the same for each: the
// dialog's time, the walk's and their ratio, over every iteration.
void Dialog_NextToBareWalk(benchmark::State& state) {
    machine();
    program();
    openDialog();
    double dialogMs = 0, bareMs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bareWalk());
        bareMs += msSince(start);
        start = std::chrono::steady_clock::now();
        openDialog();
        dialogMs += msSince(start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["dialog_ms"] = dialogMs / n;
    state.counters["bare_walk_ms"] = bareMs / n;
    state.counters["ratio"] = dialogMs / bareMs;
    state.counters["idle_processes"] = machine().started();
}
BENCHMARK(Dialog_NextToBareWalk)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The whole process status report over the same machine, its lines taken
// as the log would (copied), per process listed.
void Report_WholeMachine(benchmark::State& state) {
    machine();
    std::size_t lines = 0, processes = 0;
    for (auto _ : state) {
        lines = processes = 0;
        ProcessReportSink sink{[&](const std::string& l) {
                                   benchmark::DoNotOptimize(l.data());
                                   ++lines;
                               },
                               [](const std::string&) {}, [] {}};
        ProcessReport_Run("12/31/26", "23:59:59", sink, [&] {
            ++processes;
            return false;
        });
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["us_per_process"] =
        benchmark::Counter(static_cast<double>(processes) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Report_WholeMachine)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
