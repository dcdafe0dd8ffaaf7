// What one sample costs as the program runs it: once a second, with the
// processor's caches and the kernel's gone cold in between. Each iteration
// sleeps a second, then times only the call on this thread's CPU clock
// (the time reported is on-CPU time, not wall time). Every figure stands
// beside the bare system calls the same work needs. Run through bench.sh,
// or: bench_cold_sample [--benchmark_filter=...]; VELTRIX_COLD_ROUNDS sets
// the rounds (default 5), each a repetition whose median is the figure.
#include "bench/support/maximized_display.h"
#include "swapfile/swap_locator.h"
#include "monitor/display.h"
#include "monitor/drive_scan.h"
#include "monitor/main_window.h"
#include "monitor/sampler.h"
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/dos/mount_table.h"
#include "platform/pm/null_driver.h"
#include "monitor/font_slots.h"
#include "settings/settings.h"
#include "shared/messages.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int rounds() {
    const char* r = std::getenv("VELTRIX_COLD_ROUNDS");
    return r && std::atoi(r) > 0 ? std::atoi(r) : 5;
}

// Sleeps a second, then runs `work` once, timed on this thread's CPU clock.
template <typename Work>
void coldly(benchmark::State& state, Work&& work) {
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double t0 = threadSeconds();
        work();
        state.SetIterationTime(threadSeconds() - t0);
    }
}

// Each round is a repetition of one iteration: the median is the figure.
#define COLD(fn)                                                                                   \
    BENCHMARK(fn)                                                                                  \
        ->UseManualTime()                                                                          \
        ->Iterations(1)                                                                            \
        ->Repetitions(rounds())                                                                    \
        ->ReportAggregatesOnly(true)                                                               \
        ->Unit(benchmark::kMicrosecond)

// Walks /proc as cheaply as an exact count can: the directory kept open,
// rewound, and read with one large buffer until the end.
struct ProcWalk {
    int fd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::vector<char> buf = std::vector<char>(256 * 1024);
    int count() {
        int n = 0;
        lseek(fd, 0, SEEK_SET);
        for (;;) {
            long got = syscall(SYS_getdents64, fd, buf.data(), buf.size());
            if (got <= 0) break;
            for (long off = 0; off < got;) {
                unsigned short reclen;
                std::memcpy(&reclen, buf.data() + off + 16, sizeof reclen);
                const char c = buf[static_cast<std::size_t>(off) + 19];
                n += c >= '1' && c <= '9';
                off += reclen;
            }
        }
        return n;
    }
};

ProcWalk& procWalk() {
    static ProcWalk w;
    return w;
}

void Bare_ProcWalk(benchmark::State& state) {
    int n = 0;
    coldly(state, [&] { n = procWalk().count(); });
    state.counters["processes"] = n;
}
COLD(Bare_ProcWalk);

void Dos_QueryProcessCounts(benchmark::State& state) {
    ULONG p = 0, t = 0;
    coldly(state, [&] { DosQueryProcessCounts(&p, &t); });
    state.counters["processes"] = p;
}
COLD(Dos_QueryProcessCounts);

// The two above in adjacent seconds, turn about, so that both see the same
// machine: the figure is the median of the pairs' ratios (count / walk),
// each per process listed.
void Ratio_ProcessCountToBareWalk(benchmark::State& state) {
    std::vector<double> ratios;
    for (auto _ : state) {
        double walk = 0, count = 0;
        int walked = 0;
        ULONG counted = 0, threads = 0;
        for (int order = 0; order < 2; ++order) {
            const bool walkFirst = (ratios.size() + static_cast<std::size_t>(order)) % 2 == 0;
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const double t0 = threadSeconds();
            if (walkFirst) {
                walked = procWalk().count();
                walk = threadSeconds() - t0;
            } else {
                DosQueryProcessCounts(&counted, &threads);
                count = threadSeconds() - t0;
            }
        }
        ratios.push_back((count / std::max<ULONG>(counted, 1)) / (walk / std::max(walked, 1)));
        state.SetIterationTime(count);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["count/walk"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}
BENCHMARK(Ratio_ProcessCountToBareWalk)
    ->UseManualTime()
    ->Iterations(rounds())
    ->Unit(benchmark::kMicrosecond);

MRESULT sampledProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_TIMER:
        if (Sampler_OnTimer(hwnd, SHORT1FROMMP(mp1), mp1, mp2)) return 0;
        break;
    case UM_SAMPLEDETAILS: Sampler_OnDetails(); break;
    case WM_PAINT: Display_Paint(hwnd); return 0;
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The maximized display with everything on, the swap file in a directory
// of its own, drives C: (the root) and S: plus `extra` more directories of
// the same file system mapped as drives.
struct Machine {
    std::string swapDir, swapFile;
    std::vector<std::string> dirs; // every drive's directory
    HWND frame = 0, client = 0;

    explicit Machine(int extra) {
        char pattern[] = "/tmp/veltrix-cold-XXXXXX";
        swapDir = mkdtemp(pattern);
        swapFile = swapDir + "/SWAPPER.DAT";
        std::ofstream(swapFile) << std::string(65536, 'x');
        std::string map = "C=/;S=" + swapDir;
        dirs = {"/", swapDir};
        for (int i = 0; i < extra; ++i) {
            std::string d = swapDir + "/d" + std::to_string(i);
            mkdir(d.c_str(), 0700);
            map += ";" + std::string(1, static_cast<char>('D' + i)) + "=" + d;
            dirs.push_back(d);
        }
        setenv("VELTRIX_DRIVES", map.c_str(), 1);
        platform::drives::reload();
        resetDriveScan();

        platform::pm::useDriver(std::make_unique<platform::pm::NullDriver>(nullptr));
        HAB hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        Bench_EverythingOn();
        KeepVisible = 0;
        SwapFilePath = "S:\\SWAPPER.DAT";
        SwapDriveNumber = 19;
        gLogWinParams.ulSwapMin = 0xFFFFFFFF;
        WinRegisterClass(hab, "Sampled", sampledProc, CS_SIZEREDRAW, 0);
        ULONG flags = FCF_BORDER;
        frame =
            WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Sampled", "", 0, 0, 0, &client);
        mainWindow.frame = frame;
        FontSlots_Build(client);
        Sampler_Sample(client); // the first sample learns the drives
    }
    ~Machine() {
        WinDestroyWindow(frame);
        WinTerminate(1);
        for (std::size_t i = dirs.size(); i-- > 2;)
            rmdir(dirs[i].c_str());
        unlink(swapFile.c_str());
        rmdir(swapDir.c_str());
        unsetenv("VELTRIX_DRIVES");
        platform::drives::reload();
    }
};

// Kept across the repetitions of a benchmark: one machine at a time.
std::unique_ptr<Machine> m;
Machine& machine(int extra) {
    static int made = -1;
    if (!m || made != extra) {
        m.reset();
        m = std::make_unique<Machine>(extra);
        made = extra;
    }
    return *m;
}

// What the kernel must be asked for one maximized sample: the swap file's
// size, the space of every drive (the swap drive's serves the first line
// and its drive line), whether the mount table changed, the process
// directory and the thread total.
void bareSample(const Machine& m, int mountinfo, int loadavg) {
    struct stat st;
    struct statvfs vfs;
    stat(m.swapFile.c_str(), &st);
    for (const std::string& d : m.dirs)
        statvfs(d.c_str(), &vfs);
    pollfd p{mountinfo, POLLPRI, 0};
    poll(&p, 1, 0);
    benchmark::DoNotOptimize(procWalk().count());
    char text[128];
    benchmark::DoNotOptimize(pread(loadavg, text, sizeof text, 0));
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
}

void Bare_MaximizedSampleCalls(benchmark::State& state) {
    Machine& m = machine(0);
    const int mountinfo = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    const int loadavg = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    coldly(state, [&] { bareSample(m, mountinfo, loadavg); });
    close(mountinfo);
    close(loadavg);
    state.counters["drives"] = static_cast<double>(m.dirs.size());
}
COLD(Bare_MaximizedSampleCalls);

// One sample of the maximized display on the test driver: the program's
// own work and the platform's, without Qt's painting (the whole-program
// figures have that).
void Veltrix_MaximizedSample(benchmark::State& state) {
    Machine& m = machine(static_cast<int>(state.range(0)));
    const unsigned long checks = platform::drives::mountTableChecks();
    // As the queue hands the sampling timer's tick to the window.
    const QMSG tick{m.client, WM_TIMER, MPFROMSHORT(TIMER_SAMPLE), 0, 0, {}};
    coldly(state, [&] { WinDispatchMsg(0, &tick); });
    state.counters["drives"] = DriveCount;
    state.counters["mount checks/sample"] =
        static_cast<double>(platform::drives::mountTableChecks() - checks) /
        static_cast<double>(state.iterations());
}
BENCHMARK(Veltrix_MaximizedSample)
    ->Arg(0)
    ->Arg(10)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(rounds())
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The drive lines' queries alone, as a sample asks them (the details
// message, without the process line): what each further drive costs is
// the difference of the two, per drive.
void Veltrix_DriveLineQueries(benchmark::State& state) {
    Machine& m = machine(static_cast<int>(state.range(0)));
    const QMSG details{m.client, UM_SAMPLEDETAILS, 0, 0, 0, {}};
    Processes = 0;
    coldly(state, [&] { WinDispatchMsg(0, &details); });
    Processes = 1;
    state.counters["drives"] = DriveCount;
}
BENCHMARK(Veltrix_DriveLineQueries)
    ->Arg(0)
    ->Arg(10)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(rounds())
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// A drive line's bare query, cold: its free space.
void Bare_StatvfsOneDrive(benchmark::State& state) {
    char pattern[] = "/tmp/veltrix-cold-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    struct statvfs vfs;
    coldly(state, [&] { statvfs(dir.c_str(), &vfs); });
    rmdir(dir.c_str());
}
COLD(Bare_StatvfsOneDrive);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    m.reset(); // its windows go before the window system's statics
    return 0;
}
