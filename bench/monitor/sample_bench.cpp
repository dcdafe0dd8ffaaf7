// One sample of the maximized display with every option on, next to the
// bare system calls such a sample needs, on this machine's real drives and
// processes, in a hot loop. In a loop the process count is kept (nothing
// starts between two samples) while the bare calls read /proc every time,
// and the caches stay warm: the figures a user pays, once a second and
// cold, are bench_cold_sample's. Run: bench.sh, or sample_bench
// --benchmark_min_time=0.5
#include "bench/support/maximized_display.h"
#include "monitor/display.h"
#include "monitor/drive_scan.h"
#include "monitor/font_slots.h"
#include "monitor/main_window.h"
#include "monitor/sampler.h"
#include "platform/clock.h"
#include "platform/dos/drives.h"
#include "platform/pm/driver.h"
#include "platform/pm/null_driver.h"
#include "platform/pm/presparam.h"
#include "settings/settings.h"
#include "shared/messages.h"
#include "swapfile/swap_locator.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

MRESULT sampledProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_TIMER:
        if (Sampler_OnTimer(hwnd, SHORT1FROMMP(mp1), mp1, mp2)) return 0;
        break;
    case UM_SAMPLEDETAILS: Sampler_OnDetails(); break;
    case WM_PAINT: Display_Paint(hwnd); return 0;
    case WM_PRESPARAMCHANGED: FontSlots_PresParamChanged(hwnd, LONGFROMMP(mp1)); break;
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The program's state for a maximized display with every option on, the
// swap file on the root file system's drive, the drives as the machine has
// them.
struct Machine {
    std::string swapDir;
    std::string swapFile;
    std::vector<std::string> driveRoots;
    HWND frame = 0, client = 0;

    Machine() {
        char pattern[] = "/tmp/veltrix-sample-bench-XXXXXX";
        swapDir = mkdtemp(pattern);
        swapFile = swapDir + "/SWAPPER.DAT";
        std::ofstream(swapFile) << std::string(65536, 'x');
        unsetenv("VELTRIX_DRIVES");
        platform::drives::reload();
        for (int d = 1; d <= 26; ++d)
            if (std::string root = platform::drives::rootOf(d); !root.empty())
                driveRoots.push_back(root);

        platform::pm::useDriver(std::make_unique<platform::pm::NullDriver>(nullptr));
        HAB hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        Bench_EverythingOn();
        KeepVisible = 1;
        SwapFilePath = platform::drives::toDosPath(swapFile);
        SwapDriveNumber = SwapFilePath[0] - 'A' + 1;
        gLogWinParams.ulSwapMin = 0xFFFFFFFF;
        WinRegisterClass(hab, "Sampled", sampledProc, CS_SIZEREDRAW, 0);
        ULONG flags = FCF_BORDER;
        frame =
            WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Sampled", "", 0, 0, 0, &client);
        mainWindow.frame = frame;
        FontSlots_Build(client);
    }
    ~Machine() {
        WinDestroyWindow(frame);
        WinTerminate(1);
        unlink(swapFile.c_str());
        rmdir(swapDir.c_str());
    }
};

Machine& machine() {
    static Machine m;
    return m;
}

// What the kernel must be asked for one such sample: the swap file's size,
// the space of every drive (the swap drive twice), whether the mount table
// changed, the process directory and the thread total.
void Bare_MaximizedSampleCalls(benchmark::State& state) {
    Machine& m = machine();
    const int mountinfo = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    for (auto _ : state) {
        struct stat st;
        struct statvfs vfs;
        benchmark::DoNotOptimize(stat(m.swapFile.c_str(), &st));
        benchmark::DoNotOptimize(statvfs(m.swapDir.c_str(), &vfs));
        for (const std::string& root : m.driveRoots)
            benchmark::DoNotOptimize(statvfs(root.c_str(), &vfs));
        pollfd p{mountinfo, POLLPRI, 0};
        benchmark::DoNotOptimize(poll(&p, 1, 0));
        int processes = 0;
        if (DIR* proc = opendir("/proc")) {
            while (dirent* e = readdir(proc))
                processes += e->d_name[0] >= '0' && e->d_name[0] <= '9';
            closedir(proc);
        }
        struct sysinfo si;
        sysinfo(&si);
        benchmark::DoNotOptimize(processes + si.procs);
    }
    close(mountinfo);
    state.counters["drives"] = static_cast<double>(m.driveRoots.size());
}
BENCHMARK(Bare_MaximizedSampleCalls)->Unit(benchmark::kMicrosecond);

void Veltrix_MaximizedSample(benchmark::State& state) {
    Machine& m = machine();
    for (auto _ : state)
        Sampler_Sample(m.client);
    state.counters["drives"] = DriveCount;
}
BENCHMARK(Veltrix_MaximizedSample)->Unit(benchmark::kMicrosecond);

void Veltrix_ScanDrives(benchmark::State& state) {
    machine();
    LONG changed = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(scanDrives(ExcludedDrives, IncludedDrives, LocalDrives,
                                            RemoteDrives, DriveTable, changed));
}
BENCHMARK(Veltrix_ScanDrives)->Unit(benchmark::kMicrosecond);

// Layout and drawing calls of the maximized display (on the test driver:
// the window system's work without Qt's rasterising).
void Veltrix_MeasureAndDraw(benchmark::State& state) {
    Machine& m = machine();
    Sampler_Sample(m.client);
    for (auto _ : state)
        Display_Paint(m.client);
}
BENCHMARK(Veltrix_MeasureAndDraw)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
