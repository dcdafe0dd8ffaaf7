// The analysis component next to the bare reads it rests on, on this
// machine's /proc. ./bench.sh runs it in a process namespace of its own
// filled to 400 processes (VELTRIX_BENCH_PROCESSES), so that only its own
// children are read and cleared.
//
//   ProcessAnalysis_VsBareRollupLoop  the process analysis (T2FindProcesses,
//       T2RamUseByProcess and the report's lines) against a loop that reads
//       every smaps_rollup once, alternating in one run: ratio = analysis / bare
//   SystemTick  one tick of the whole system; visits = the most reads and
//       clears of one process in a tick (at most 2: its counts, then its marks)
//   BareTick/ProcessTick  one process's tick (extended: from smaps, split)
//       next to its two bare calls, for sleep and for processes holding and
//       touching 64 MiB
#include "platform/dos/memory.h"
#include "platform/dos/memory_reader.h"
#include "reports/theseus_reports.h"
#include "theseus0/component.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace mem = platform::memory;

// The real reader, counting what it is asked per process.
class CountingReader final : public mem::MemoryReader {
  public:
    explicit CountingReader(mem::MemoryReader& real) : real_(real) {}
    std::map<ULONG, int> visits;

    bool offersMemInfo() override { return real_.offersMemInfo(); }
    bool offersRollup() override { return real_.offersRollup(); }
    bool offersClearRefs() override { return real_.offersClearRefs(); }
    mem::ReadStatus readOwnRollup(mem::MappingCounts& out) override {
        return real_.readOwnRollup(out);
    }
    mem::ReadStatus readMemInfo(mem::MemInfo& out) override { return real_.readMemInfo(out); }
    mem::ReadStatus readSwaps(std::vector<mem::SwapArea>& out) override {
        return real_.readSwaps(out);
    }
    mem::ReadStatus listProcesses(std::vector<ULONG>& out) override {
        return real_.listProcesses(out);
    }
    mem::ReadStatus readStat(ULONG pid, mem::ProcStat& out) override {
        ++visits[pid];
        return real_.readStat(pid, out);
    }
    mem::ReadStatus readRollup(ULONG pid, mem::MappingCounts& out) override {
        ++visits[pid];
        return real_.readRollup(pid, out);
    }
    mem::ReadStatus readMappings(ULONG pid, mem::MappingSplit& out) override {
        ++visits[pid];
        return real_.readMappings(pid, out);
    }
    mem::ReadStatus clearReferenced(ULONG pid) override {
        ++visits[pid];
        return real_.clearReferenced(pid);
    }

  private:
    mem::MemoryReader& real_;
};

std::vector<pid_t>& children() {
    static std::vector<pid_t> all;
    return all;
}

// A child that holds `bytes` of touched memory and sleeps, or keeps
// touching every page of it.
pid_t spawnHolder(std::size_t bytes, bool keepTouching = false) {
    pid_t pid = fork();
    if (pid == 0) {
        if (bytes > 0) {
            void* block =
                mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block == MAP_FAILED) _exit(1);
            std::memset(block, 1, bytes);
            auto* p = static_cast<volatile unsigned char*>(block);
            while (keepTouching)
                for (std::size_t at = 0; at < bytes; at += 4096)
                    p[at] = static_cast<unsigned char>(p[at] + 1);
        }
        for (;;)
            pause();
    }
    children().push_back(pid);
    return pid;
}

std::size_t processesListed() {
    std::size_t n = 0;
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] >= '1' && e->d_name[0] <= '9') ++n;
        closedir(d);
    }
    return n;
}

// Fills the process table to the number asked for by the environment.
void fillProcesses() {
    const char* want = std::getenv("VELTRIX_BENCH_PROCESSES");
    if (!want) return;
    const std::size_t target = std::strtoul(want, nullptr, 10);
    for (std::size_t n = processesListed(); n < target; ++n)
        spawnHolder(0);
}

void endChildren() {
    for (pid_t pid : children()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    children().clear();
}

struct Setup {
    std::unique_ptr<mem::MemoryReader> real = mem::openProcMemoryReader("/proc");
    CountingReader counting{*real};
    theseus0::Component t2{counting};
    ULONG handle = 0;
    Setup() {
        t2.initialize(nullptr, nullptr);
        handle = t2.getHandle(nullptr);
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// Every smaps_rollup once, read whole, as cheaply as it can be done.
void bareRollupLoop() {
    static char buffer[8192];
    int procFd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fdopendir(dup(procFd));
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        char path[300];
        std::snprintf(path, sizeof path, "%s/smaps_rollup", e->d_name);
        int fd = openat(procFd, path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
        close(fd);
    }
    closedir(d);
    close(procFd);
}

void processAnalysis(Setup& s) {
    T2Process* processes = nullptr;
    T2RamUse* ram = nullptr;
    std::uint64_t free = 0;
    const ULONG p = s.t2.findProcesses(s.handle, &processes);
    const ULONG r = s.t2.ramUseByProcess(s.handle, &ram, &free);
    LogWinParams params{};
    params.ulLogUnit = 1024;
    params.pfnFormatNumber = [](char* out, double value, ULONG unit, int, char) {
        return std::snprintf(out, 80, "%.0f Kb ", value / unit);
    };
    std::size_t bytes = 0;
    struct tm now {};
    TheseusReports_Processes(params, now, processes, p, ram, r, free,
                             [&](const std::string& line) { bytes += line.size(); });
    benchmark::DoNotOptimize(bytes);
    DosFreeMem(processes);
    DosFreeMem(ram);
}

void ProcessAnalysis_VsBareRollupLoop(benchmark::State& state) {
    Setup& s = setup();
    using clock = std::chrono::steady_clock;
    clock::duration bare{}, analysis{};
    for (auto _ : state) {
        auto t0 = clock::now();
        bareRollupLoop();
        auto t1 = clock::now();
        processAnalysis(s);
        auto t2 = clock::now();
        bare += t1 - t0;
        analysis += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["processes"] = static_cast<double>(processesListed());
    state.counters["bare_ms"] = std::chrono::duration<double, std::milli>(bare).count() / n;
    state.counters["analysis_ms"] = std::chrono::duration<double, std::milli>(analysis).count() / n;
    state.counters["ratio"] = std::chrono::duration<double>(analysis).count() /
                              std::chrono::duration<double>(bare).count();
}
BENCHMARK(ProcessAnalysis_VsBareRollupLoop)->Unit(benchmark::kMillisecond);

void SystemTick(benchmark::State& state) {
    // Root's system tick clears every process's referenced marks: only in a
    // namespace of its own (bench.sh), where all processes are ours.
    if (geteuid() == 0 && !std::getenv("VELTRIX_BENCH_PROCESSES")) {
        state.SkipWithError("as root only in a process namespace of its own (./bench.sh)");
        return;
    }
    Setup& s = setup();
    ULONG collection = 0;
    if (s.t2.wsStart(s.handle, &collection, 0) != 0) {
        state.SkipWithError("the system collection did not start");
        return;
    }
    int mostVisits = 0;
    for (auto _ : state) {
        s.counting.visits.clear();
        ULONG v[9];
        s.t2.wsSystemTick(collection, 12, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7],
                          &v[8]);
        for (const auto& [pid, n] : s.counting.visits)
            mostVisits = std::max(mostVisits, n);
    }
    s.t2.wsStop(&collection, nullptr, nullptr, nullptr, nullptr);
    state.counters["processes"] = static_cast<double>(processesListed());
    state.counters["visits"] = mostVisits;
}
BENCHMARK(SystemTick)->Unit(benchmark::kMillisecond);

// The processes a collection is timed on: a small program (sleep), a copy
// of this one holding 64 MiB it has touched and then sleeping, and one that
// keeps touching its 64 MiB (each tick then has every mark to clear).
pid_t sleeper() {
    static pid_t pid = [] {
        pid_t p = fork();
        if (p == 0) {
            execl("/bin/sleep", "sleep", "100000", static_cast<char*>(nullptr));
            _exit(1);
        }
        children().push_back(p);
        usleep(200000);
        return p;
    }();
    return pid;
}
pid_t holder() {
    static pid_t pid = [] {
        pid_t p = spawnHolder(64u << 20);
        usleep(300000);
        return p;
    }();
    return pid;
}
pid_t toucher() {
    static pid_t pid = [] {
        pid_t p = spawnHolder(64u << 20, true);
        usleep(300000);
        return p;
    }();
    return pid;
}

// The two calls a tick cannot do without: the counts read whole, then the
// marks cleared.
void bareTick(pid_t pid, const char* counts) {
    static char buffer[1 << 16];
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/%s", static_cast<int>(pid), counts);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    while (fd >= 0 && read(fd, buffer, sizeof buffer) > 0) {
    }
    if (fd >= 0) close(fd);
    std::snprintf(path, sizeof path, "/proc/%d/clear_refs", static_cast<int>(pid));
    fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        benchmark::DoNotOptimize(write(fd, "1", 1));
        close(fd);
    }
}

void BareTick(benchmark::State& state, pid_t (*process)(), bool extended) {
    const pid_t pid = process();
    for (auto _ : state)
        bareTick(pid, extended ? "smaps" : "smaps_rollup");
}

void ProcessTick(benchmark::State& state, pid_t (*process)(), bool extended) {
    Setup& s = setup();
    ULONG collection = 0;
    if (s.t2.wsStart(s.handle, &collection, static_cast<ULONG>(process())) != 0) {
        state.SkipWithError("the process collection did not start");
        return;
    }
    for (auto _ : state) {
        ULONG v[7];
        if (extended)
            s.t2.wsProcessTick2(collection, 12, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
        else
            s.t2.wsProcessTick(collection, 12, &v[0], &v[1], &v[2], &v[3]);
    }
    s.t2.wsStop(&collection, nullptr, nullptr, nullptr, nullptr);
}
BENCHMARK_CAPTURE(BareTick, sleep, sleeper, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ProcessTick, sleep, sleeper, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BareTick, extended_sleep, sleeper, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ProcessTick, extended_sleep, sleeper, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BareTick, holding_64MiB, holder, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ProcessTick, holding_64MiB, holder, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BareTick, extended_holding_64MiB, holder, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ProcessTick, extended_holding_64MiB, holder, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BareTick, touching_64MiB, toucher, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ProcessTick, touching_64MiB, toucher, false)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    fillProcesses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    endChildren();
    return 0;
}
