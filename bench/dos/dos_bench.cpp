// Each stand-in next to the system calls it rests on. Run:
//   dos_bench --benchmark_min_time=0.2
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/dos/mount_table.h"
#include "platform/dos/mountinfo.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

// A file standing in for the swap file, mapped as S:\SWAPPER.DAT.
struct SwapFile {
    std::string dir;
    std::string path;
    SwapFile() {
        char pattern[] = "/tmp/veltrix-bench-XXXXXX";
        dir = mkdtemp(pattern);
        path = dir + "/swapper.dat";
        std::ofstream(path) << "swap";
        setenv("VELTRIX_DRIVES", ("C=/;S=" + dir).c_str(), 1);
        platform::drives::reload();
    }
    ~SwapFile() {
        unlink(path.c_str());
        rmdir(dir.c_str());
    }
};

SwapFile& swapFile() {
    static SwapFile f;
    return f;
}

void Bare_StatAndStatvfs(benchmark::State& state) {
    const auto& f = swapFile();
    for (auto _ : state) {
        struct stat st;
        struct statvfs vfs;
        benchmark::DoNotOptimize(stat(f.path.c_str(), &st));
        benchmark::DoNotOptimize(statvfs(f.dir.c_str(), &vfs));
    }
}
BENCHMARK(Bare_StatAndStatvfs);

// The sampler's two swap queries, each under its deadline on a worker.
void Dos_FindFirstAndQueryFSInfo(benchmark::State& state) {
    swapFile();
    for (auto _ : state) {
        HDIR hdir = HDIR_SYSTEM;
        ULONG count = 1;
        FILEFINDBUF3 entry;
        FSALLOCATE alloc;
        benchmark::DoNotOptimize(DosFindFirst("S:\\SWAPPER.DAT", &hdir, FILE_NORMAL, &entry,
                                              sizeof entry, &count, FIL_STANDARD));
        DosFindClose(hdir);
        benchmark::DoNotOptimize(DosQueryFSInfo(19, FSIL_ALLOC, &alloc, sizeof alloc));
    }
}
BENCHMARK(Dos_FindFirstAndQueryFSInfo);

// One drive of the scan: attach, removability, space and label.
void Dos_DriveScanOneDrive(benchmark::State& state) {
    swapFile();
    for (auto _ : state) {
        FSQBUFFER2 q;
        ULONG cb = sizeof q;
        benchmark::DoNotOptimize(DosQueryFSAttach("C:", 0, FSAIL_QUERYNAME, &q, &cb));
        HFILE hf;
        ULONG action;
        DosOpen("C:", &hf, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_FLAGS_DASD, nullptr);
        BYTE param = 0, data = 0;
        ULONG cbp = 1, cbd = 1;
        DosDevIOCtl(hf, IOCTL_DISK, DSK_BLOCKREMOVABLE, &param, 1, &cbp, &data, 1, &cbd);
        DosClose(hf);
        FSALLOCATE alloc;
        benchmark::DoNotOptimize(DosQueryFSInfo(3, FSIL_ALLOC, &alloc, sizeof alloc));
        FSINFO info;
        benchmark::DoNotOptimize(DosQueryFSInfo(3, FSIL_VOLSER, &info, sizeof info));
    }
}
BENCHMARK(Dos_DriveScanOneDrive);

void Bare_ReadAndParseMountInfo(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in("/proc/self/mountinfo");
        std::stringstream text;
        text << in.rdbuf();
        benchmark::DoNotOptimize(platform::drives::parseMountInfo(text.str()));
    }
}
BENCHMARK(Bare_ReadAndParseMountInfo);

// What a sample pays for the mount table: one poll while nothing changed.
void Dos_CurrentMountsUnchanged(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::drives::currentMounts());
}
BENCHMARK(Dos_CurrentMountsUnchanged);

void Bare_ReadProcDirectory(benchmark::State& state) {
    for (auto _ : state) {
        int n = 0;
        DIR* d = opendir("/proc");
        while (dirent* e = readdir(d))
            n += e->d_name[0] >= '1' && e->d_name[0] <= '9';
        closedir(d);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(Bare_ReadProcDirectory);

void Bare_Sysinfo(benchmark::State& state) {
    for (auto _ : state) {
        struct sysinfo si;
        benchmark::DoNotOptimize(sysinfo(&si));
    }
}
BENCHMARK(Bare_Sysinfo);

// The floor of an exact count: /proc kept open, rewound and read with one
// large buffer.
void Bare_ProcWalkKeptOpen(benchmark::State& state) {
    const int fd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::vector<char> buf(256 * 1024);
    for (auto _ : state) {
        int n = 0;
        lseek(fd, 0, SEEK_SET);
        for (long got; (got = syscall(SYS_getdents64, fd, buf.data(), buf.size())) > 0;)
            for (long off = 0; off < got;) {
                unsigned short reclen;
                std::memcpy(&reclen, buf.data() + off + 16, sizeof reclen);
                n += buf[static_cast<std::size_t>(off) + 19] >= '1' &&
                     buf[static_cast<std::size_t>(off) + 19] <= '9';
                off += reclen;
            }
        benchmark::DoNotOptimize(n);
    }
    close(fd);
}
BENCHMARK(Bare_ProcWalkKeptOpen);

// In a loop nothing starts between two counts, so this is the kept count
// (the thread total read, no /proc walk): the price of the shortcut, not of
// a count. What a count costs as the program runs it, and beside the walk
// above, is in bench_cold_sample.
void Dos_QueryProcessCountsNothingChanged(benchmark::State& state) {
    for (auto _ : state) {
        ULONG p, t;
        benchmark::DoNotOptimize(DosQueryProcessCounts(&p, &t));
    }
}
BENCHMARK(Dos_QueryProcessCountsNothingChanged);

// What counting threads would cost by reading every process's stat file.
void Bare_SumPerProcessStat(benchmark::State& state) {
    for (auto _ : state) {
        long threads = 0;
        DIR* d = opendir("/proc");
        char buf[1024];
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
            std::string p = std::string("/proc/") + e->d_name + "/stat";
            int fd = open(p.c_str(), O_RDONLY);
            if (fd < 0) continue;
            ssize_t n = read(fd, buf, sizeof buf - 1);
            close(fd);
            if (n > 0) threads += n; // stands in for the parse
        }
        closedir(d);
        benchmark::DoNotOptimize(threads);
    }
}
BENCHMARK(Bare_SumPerProcessStat)->Unit(benchmark::kMillisecond);

void Dos_QProcStatusSnapshot(benchmark::State& state) {
    std::vector<BYTE> buffer;
    for (auto _ : state)
        benchmark::DoNotOptimize(DosQProcStatus(buffer));
    state.counters["bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(Dos_QProcStatusSnapshot)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
