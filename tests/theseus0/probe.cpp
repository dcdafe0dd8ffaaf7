// Runs the component as whoever starts it (the tests start it as an
// unprivileged user) and prints what it answered beside what this user
// can read itself:
//   ram PID FLAGS PRIVATE SHARED TRUTH    TRUTH 1 readable, 0 refused, -1 gone
//   start PID RESULT                      a working-set start of that process
//   system UNREADABLE TOTAL-LESS-ONE USED a system tick
//   self PID
#include "platform/dos/memory.h"
#include "platform/dos/modules.h"
#include "theseus0/theseus0.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Looks up one entry point and ends the probe with status 2 if it is absent, so callers can call
// the result without a check. F must be the type that belongs to the name, because the cast can't
// verify it.
template <typename F>
F entry(HMODULE module, const char* name) {
    PFN pfn = nullptr;
    if (DosQueryProcAddr(module, 0, name, &pfn) != 0) {
        std::fprintf(stderr, "probe: %s missing\n", name);
        std::exit(2);
    }
    return reinterpret_cast<F>(pfn);
}

// Sorts a refusal from a vanished process at both steps, opening and reading, since either may
// report it. Zero bytes count as -1.
int truth(ULONG pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/smaps_rollup";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == EACCES || errno == EPERM ? 0 : -1;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    // Saved before close, which may change errno.
    const int e = errno;
    close(fd);
    if (n > 0) return 1;
    return n < 0 && (e == EACCES || e == EPERM) ? 0 : -1;
}

} // namespace

int main(int argc, char** argv) {
    char failName[100] = "";
    HMODULE module = 0;
    if (DosLoadModule(failName, sizeof failName, "THESEUS0", &module) != 0) {
        std::fprintf(stderr, "probe: %s\n", platform::moduleLoadError().c_str());
        return 2;
    }
    // Status 3 tells a component that isn't ready from one that couldn't be loaded, which gives 2.
    if (entry<PFNT2INITIALIZE0>(module, "T2Initialize0")(nullptr, nullptr) != 0) return 3;
    ULONG handle = entry<PFNT2GETHANDLE0>(module, "T2GetHandle0")(nullptr);
    std::printf("self %d\n", static_cast<int>(getpid()));

    T2RamUse* ram = nullptr;
    std::uint64_t free = 0;
    const ULONG count =
        entry<PFNT2RAMUSEBYPROCESS>(module, "T2RamUseByProcess")(handle, &ram, &free);
    // Skips record 0, the system's own, which has no process behind it to check against.
    for (ULONG i = 1; i < count; ++i)
        std::printf("ram %u %u %llu %llu %d\n", ram[i].pid, ram[i].flags,
                    static_cast<unsigned long long>(ram[i].privateBytes),
                    static_cast<unsigned long long>(ram[i].sharedBytes), truth(ram[i].pid));
    DosFreeMem(ram);

    auto start = entry<PFNT2WSSTART>(module, "T2WSStart");
    auto stop = entry<PFNT2WSSTOP>(module, "T2WSStop");
    for (int i = 1; i < argc; ++i) {
        const auto pid = static_cast<ULONG>(std::strtoul(argv[i], nullptr, 10));
        ULONG state = 0;
        std::printf("start %u %u\n", pid, start(handle, &state, pid));
        // state stays 0 when the start was refused. Each collection is stopped at once because the
        // system collection below can't start while a process is being collected. The results
        // aren't wanted, so null is passed for them.
        if (state) stop(&state, 1, nullptr, nullptr, nullptr, nullptr);
    }

    ULONG state = 0;
    if (start(handle, &state, 0) == 0) {
        ULONG v[9] = {};
        entry<PFNT2WSSYSTEMTICK>(module, "T2WSSystemTick")(state, 2, &v[0], &v[1], &v[2], &v[3],
                                                           &v[4], &v[5], &v[6], &v[7], &v[8]);
        // Unreadable processes, total less one, and used processes, picked out of the tick's nine
        // outputs.
        std::printf("system %u %u %u\n", v[8], v[6], v[5]);
        stop(&state, 1, nullptr, nullptr, nullptr, nullptr);
    }
    // The handle goes back before terminate, which drops all handles, and the module is freed last
    // because these calls run its code.
    entry<PFNT2RELEASEHANDLE0>(module, "T2ReleaseHandle0")(&handle);
    entry<PFNT2TERMINATE0>(module, "T2Terminate0")();
    DosFreeModule(module);
    return 0;
}
