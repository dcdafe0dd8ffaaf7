// libtheseus0.so loaded as the logging module loads it, on this machine:
// its figures against /proc/meminfo, a child that touches 64 MiB, and what
// an unprivileged user sees next to root.
#include "platform/dos/memory.h"
#include "platform/dos/dos.h"
#include "platform/dos/memory_accounting.h"
#include "platform/dos/modules.h"
#include "theseus0/theseus0.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// 64 MiB is 67108864 bytes, so kPages is 16384 pages of 4096 bytes. The tests take kPages / 16,
// which is 1024 pages or 4 MiB, as the line below which the block no longer counts.
constexpr std::size_t kBytes = 64u << 20;
constexpr ULONG kPages = kBytes / 4096;

// Filled as if it were an array of PFN, one slot after another, so the members must all be
// function pointers and must stand in the order of kNames.
struct Entries {
    PFNT2INITIALIZE0 initialize;
    PFNT2TERMINATE0 terminate;
    PFNT2GETHANDLE0 getHandle;
    PFNT2RELEASEHANDLE0 releaseHandle;
    PFNT2ANALYZESWAPPER analyzeSwapper;
    PFNT2FREEMEMORY freeMemory;
    PFNT2FINDPROCESSES findProcesses;
    PFNT2RAMUSEBYPROCESS ramUseByProcess;
    PFNT2WSSTART wsStart;
    PFNT2WSSYSTEMTICK wsSystemTick;
    PFNT2WSPROCESSTICK wsProcessTick;
    PFNT2WSPROCESSTICK2 wsProcessTick2;
    PFNT2WSSTOP wsStop;
    PFNT2WSSTOP2 wsStop2;
    PFNT2WSCHECK wsCheck;
};

// Name number i is looked up and stored in member number i of Entries. Swapping two names still
// compiles, but then a call goes to the wrong function through the wrong signature.
const char* const kNames[] = {"T2Initialize0",    "T2Terminate0",      "T2GetHandle0",
                              "T2ReleaseHandle0", "T2AnalyzeSwapper",  "T2FreeMemory",
                              "T2FindProcesses",  "T2RamUseByProcess", "T2WSStart",
                              "T2WSSystemTick",   "T2WSProcessTick",   "T2WSProcessTick2",
                              "T2WSStop",         "T2WSStop2",         "T2WSCheck"};
// Fifteen names need fifteen pointer-sized members. This catches a name or member added on one
// side alone; it can't catch a difference in order.
static_assert(sizeof(Entries) == sizeof kNames / sizeof kNames[0] * sizeof(PFN));

// 1 when this process can read the process's memory counters, 0 when it
// is refused, -1 when the process is gone or holds no memory.
int canRead(ULONG pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/smaps_rollup";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // errno is read straight after the failed open, before another call can change it. Errors
    // other than a refusal count as -1, which the callers skip.
    if (fd < 0) return errno == EACCES || errno == EPERM ? 0 : -1;
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    return n > 0 ? 1 : -1;
}

// Takes the whole text in one stream copy and parses it afterwards, so that the counters come from
// one pass over the file. If the file can't be opened the text is empty.
platform::memory::MemInfo memInfoNow() {
    std::ifstream in("/proc/meminfo");
    std::stringstream text;
    text << in.rdbuf();
    return platform::memory::parseMemInfo(text.str());
}

// A child that maps 64 MiB, touches every page of it, and keeps touching
// them all, pass after pass, until told to stop; then it sleeps.
class Toucher {
  public:
    // The control block has to be mapped shared before the fork: both processes then work on the
    // same atomics, whereas ordinary memory would be copied and the parent would see no progress.
    // The child goes into run, which doesn't return, so it can't carry on with the test program.
    Toucher() {
        void* shared = mmap(nullptr, sizeof(Control), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) throw std::runtime_error("no shared page");
        control_ = new (shared) Control;
        pid_ = fork();
        if (pid_ == 0) run(control_);
    }
    ~Toucher() {
        // After a failed fork pid_ is -1, and kill with -1 would signal every process the caller
        // may signal, hence the check. The child loops or pauses without end, so it must be killed
        // before waitpid, which also removes the zombie.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        munmap(control_, sizeof(Control));
    }
    Toucher(const Toucher&) = delete;
    Toucher& operator=(const Toucher&) = delete;

    ULONG pid() const { return static_cast<ULONG>(pid_); }
    unsigned passes() const { return control_->passes.load(); }
    // Whole passes over the memory finished since it was mapped.
    bool waitForPasses(unsigned n) const {
        return waitFor([&] { return control_->passes.load() >= n; });
    }
    // Waits for two passes to end: the second lies wholly after the call.
    bool waitForAWholePass() const { return waitForPasses(passes() + 2); }
    // The child looks at the flag between passes, so it finishes the pass it is in before it
    // reports idle. Once this returns true the block is no longer touched. False means the child
    // didn't answer within the time limit.
    bool stopTouching() {
        control_->touching = 0;
        return waitFor([&] { return control_->idle.load() != 0; });
    }

  private:
    // Lives in the shared page: the parent writes touching and reads the other two, the child does
    // the reverse. The initial values are set before the fork, so neither side can see them unset.
    struct Control {
        std::atomic<int> touching{1};
        std::atomic<unsigned> passes{0};
        std::atomic<int> idle{0};
    };

    template <typename F>
    static bool waitFor(F done) {
        // Polls once a millisecond for up to 20 seconds and then gives up with false, so a child
        // that died or hangs fails the test and doesn't block it. The steady clock keeps changes
        // of the system time out of the limit.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    [[noreturn]] static void run(Control* control) {
        void* block =
            mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // _exit ends the child without running the exit handlers or flushing the stdio buffers it
        // inherited from the test program.
        if (block == MAP_FAILED) _exit(1);
        // volatile keeps the compiler from dropping or merging the writes, since nothing reads
        // their result.
        auto* bytes = static_cast<volatile unsigned char*>(block);
        do {
            // One write in each 4096-byte step is enough to make that page resident and mark it
            // referenced: 16384 writes make a pass. Writing, not just reading, gives the child
            // private pages of its own.
            for (std::size_t at = 0; at < kBytes; at += 4096)
                bytes[at] = static_cast<unsigned char>(bytes[at] + 1);
            // Counted after the loop, so a count of n means n complete passes. The condition is
            // tested at the end, which gives at least one pass even if the flag is cleared early.
            control->passes.fetch_add(1);
        } while (control->touching.load());
        control->idle = 1;
        for (;;)
            pause();
    }

    Control* control_ = nullptr;
    pid_t pid_ = -1;
};

// Loads and initialises the library once for the whole suite and keeps the entry points in static
// members, while each test gets a fresh handle in SetUp and gives it back in TearDown.
class ModuleTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        char failName[100] = "";
        ASSERT_EQ(DosLoadModule(failName, sizeof failName, "THESEUS0", &module_), NO_ERROR)
            << platform::moduleLoadError();
        // Walks over t2_ as an array of PFN; slot moves on by one for each name, which is why the
        // order of Entries matters.
        PFN* slot = reinterpret_cast<PFN*>(&t2_);
        for (const char* name : kNames)
            ASSERT_EQ(DosQueryProcAddr(module_, 0, name, slot++), NO_ERROR) << name;
        ULONG version = 0;
        // The lambda captures nothing, so it converts to the plain function pointer the callback
        // parameter needs.
        ASSERT_EQ(t2_.initialize(&version, [] {}), T2INIT_READY);
    }
    static void TearDownTestSuite() {
        // terminate is null if loading or the lookup failed before it was filled in. It has to run
        // before the module is freed, because its code lies in that module.
        if (t2_.terminate) t2_.terminate();
        if (module_) DosFreeModule(module_);
        module_ = 0;
    }
    void SetUp() override {
        handle_ = t2_.getHandle(nullptr);
        ASSERT_NE(handle_, 0u);
    }
    // Also checks that the handle was still valid at the end of the test, since releasing an
    // unknown one gives T2_BAD_HANDLE.
    void TearDown() override { EXPECT_EQ(t2_.releaseHandle(&handle_), T2_OK); }

    // Starts at 1 because record 0 is the system's own and has pid 0. Returns null if the pid
    // isn't among the records; the pointer is good until the block is freed.
    static const T2RamUse* find(const T2RamUse* ram, ULONG count, ULONG pid) {
        for (ULONG i = 1; i < count; ++i)
            if (ram[i].pid == pid) return &ram[i];
        return nullptr;
    }

    static inline HMODULE module_ = 0;
    static inline Entries t2_{};
    ULONG handle_ = 0;
};

// The kernel's counters move all the time; the component's figures are
// compared with a moment when the six stood still from just before the
// call to just after it.
TEST_F(ModuleTest, FreeMemoryAgreesWithMemInfoReadAtTheSameMoment) {
    // Puts the counters in the order of freeMemory's output parameters, so that the two vectors
    // can be compared element by element.
    auto figures = [](const platform::memory::MemInfo& m) {
        const std::uint64_t longTerm = m.unevictable, shortTerm = m.writeback + m.writebackTmp;
        return std::vector<std::uint64_t>{m.memFree, m.inactive, m.dirty,
                                          longTerm,  shortTerm,  longTerm + shortTerm};
    };
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto before = figures(memInfoNow());
        std::vector<std::uint64_t> got(6);
        ASSERT_EQ(t2_.freeMemory(handle_, &got[0], &got[1], &got[2], &got[3], &got[4], &got[5]),
                  T2_OK);
        const auto after = figures(memInfoNow());
        // If a counter moved between the two readings, nobody can tell which value the component
        // saw, so the attempt is dropped and made again.
        if (before != after) continue;
        EXPECT_EQ(got, before);
        return;
    }
    // A machine too busy for a quiet moment in 1000 attempts says nothing about the component, so
    // this is a skip and not a failure.
    GTEST_SKIP() << "/proc/meminfo never stood still long enough to compare";
}

TEST_F(ModuleTest, SwapAgreesWithMemInfoReadAtTheSameMoment) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto before = memInfoNow();
        ULONG used = 0, free = 0;
        // The component adds up the swap areas and turns to the meminfo totals when those can't be
        // read, so this usually compares two sources of the kernel with each other.
        ASSERT_EQ(t2_.analyzeSwapper(handle_, &used, &free), T2_OK);
        const auto after = memInfoNow();
        // Compares the two swap counters alone; the other meminfo fields change too often and have
        // no part in the result.
        if (before.swapTotal != after.swapTotal || before.swapFree != after.swapFree) continue;
        // Widened before multiplying: a 32-bit product would wrap at 1048576 pages, which is 4 GiB
        // of swap.
        EXPECT_EQ(std::uint64_t{used} * 4096, before.swapTotal - before.swapFree);
        EXPECT_EQ(std::uint64_t{free} * 4096, before.swapFree);
        return;
    }
    GTEST_SKIP() << "swap use never stood still long enough to compare";
}

TEST_F(ModuleTest, EveryProcessIsListedAndMarkedWhenItCannotBeRead) {
    T2Process* list = nullptr;
    const ULONG count = t2_.findProcesses(handle_, &list);
    ASSERT_GT(count, 0u);
    const auto self = static_cast<ULONG>(getpid());
    bool listed = false;
    for (ULONG i = 0; i < count; ++i)
        if (list[i].pid == self) {
            listed = true;
            EXPECT_GE(list[i].threadCount, 1u);
            EXPECT_EQ(list[i].parentPid, static_cast<ULONG>(getppid()));
        }
    EXPECT_TRUE(listed);
    // The component hands the records out in a block of their own, which belongs to the caller
    // from then on.
    EXPECT_EQ(DosFreeMem(list), NO_ERROR);

    T2RamUse* ram = nullptr;
    std::uint64_t free = 0;
    const ULONG records = t2_.ramUseByProcess(handle_, &ram, &free);
    // Record 0 is there whatever happens to the processes, so more than one record is needed to
    // show that a process was listed.
    ASSERT_GT(records, 1u);
    EXPECT_EQ(ram[0].pid, 0u);
    EXPECT_GT(ram[0].privateBytes, 0u) << "the kernel's own memory";
    EXPECT_GT(free, 0u);
    const T2RamUse* us = find(ram, records, self);
    ASSERT_NE(us, nullptr);
    EXPECT_GT(us->privateBytes, 0u);
    EXPECT_GT(us->sharedBytes, 0u);
    // A record is marked unreadable exactly when we cannot read the process
    // ourselves (even root may not: a process with capabilities we lack).
    int read = 0;
    for (ULONG i = 1; i < records; ++i) {
        // Read after the component's call, so a process may have ended in between; -1 leaves it
        // out of the comparison.
        const int truth = canRead(ram[i].pid);
        if (truth < 0) continue; // ended meanwhile
        read += truth;
        EXPECT_EQ(ram[i].flags == T2RAM_UNREADABLE, truth == 0) << "pid " << ram[i].pid;
    }
    // Without at least one readable process the loop above could pass having compared nothing but
    // refusals, or nothing at all.
    EXPECT_GT(read, 0);
    EXPECT_EQ(DosFreeMem(ram), NO_ERROR);
}

TEST_F(ModuleTest, AChildTouching64MiBShowsItsWorkingSetThenLessOnceItStops) {
    Toucher child;
    // After one full pass all 16384 pages are resident, so the byte count below can be held
    // against kBytes.
    ASSERT_TRUE(child.waitForPasses(1));

    T2RamUse* ram = nullptr;
    std::uint64_t free = 0;
    const ULONG records = t2_.ramUseByProcess(handle_, &ram, &free);
    const T2RamUse* r = find(ram, records, child.pid());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->flags, 0u);
    EXPECT_GE(r->privateBytes, kBytes) << "every touched page is its own";
    EXPECT_EQ(DosFreeMem(ram), NO_ERROR);

    ULONG state = 0;
    // Starting clears the child's referenced marks, so the first tick measures from here.
    ASSERT_EQ(t2_.wsStart(handle_, &state, child.pid()), T2WS_STARTED);
    ULONG now, ws, accessed, unused;
    for (int tick = 0; tick < 2; ++tick) {
        // A pass under way at the last clearing may have left pages unmarked behind it. Waiting
        // for a whole pass after that guarantees that each page of the block carries a mark again
        // when the tick reads them.
        ASSERT_TRUE(child.waitForAWholePass());
        ASSERT_EQ(t2_.wsProcessTick(state, 2, &now, &ws, &accessed, &unused), T2_OK);
        EXPECT_GE(now, kPages);
        EXPECT_GE(accessed, kPages) << "tick " << tick;
        EXPECT_GE(ws, kPages) << "tick " << tick;
    }

    ASSERT_TRUE(child.stopTouching());
    // The interval it stopped in, then one without a touch, and the working
    // set of two intervals has let the 64 MiB go.
    ASSERT_EQ(t2_.wsProcessTick(state, 2, &now, &ws, &accessed, &unused), T2_OK);
    // The tick before this one may still hold marks from the last pass, and it cleared them. This
    // one covers an interval in which the block wasn't touched, yet its pages stay resident.
    ASSERT_EQ(t2_.wsProcessTick(state, 2, &now, &ws, &accessed, &unused), T2_OK);
    EXPECT_GE(now, kPages) << "still held";
    EXPECT_LT(accessed, kPages / 16);
    // With a window of two intervals, the tick before and this one are both quiet, so the block
    // drops out of the working set here and not sooner.
    ASSERT_EQ(t2_.wsProcessTick(state, 2, &now, &ws, &accessed, &unused), T2_OK);
    EXPECT_LT(ws, kPages / 16);

    ULONG cycles, minimum, recommended, total;
    ASSERT_EQ(t2_.wsStop(&state, 1, &cycles, &minimum, &recommended, &total), T2_OK);
    // Two ticks while touching and three after it stopped make five.
    EXPECT_EQ(cycles, 5u);
    EXPECT_LT(minimum, kPages / 16);
    // The lowest interval sets the expectation for the minimum, while the recommended size must
    // still cover the time when the whole block was in use.
    EXPECT_GE(recommended, kPages);
    EXPECT_GE(total, recommended);
}

TEST_F(ModuleTest, ExtendedTicksTellTheChildsOwnMemoryFromItsLibraries) {
    Toucher child;
    ASSERT_TRUE(child.waitForPasses(1));
    ULONG state = 0;
    ASSERT_EQ(t2_.wsStart(handle_, &state, child.pid()), T2WS_STARTED);
    ASSERT_TRUE(child.waitForAWholePass());
    // In the order of the call: the process's own memory now, working set and accessed pages, then
    // the same three for its libraries, then the unused output.
    ULONG v[7];
    ASSERT_EQ(t2_.wsProcessTick2(state, 2, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), T2_OK);
    EXPECT_GE(v[0], kPages);
    EXPECT_GE(v[1], kPages);
    EXPECT_GE(v[2], kPages);
    EXPECT_GT(v[3], 0u) << "the C library is resident";
    EXPECT_LT(v[3], kPages) << "the 64 MiB are the child's own";
    // Cycles, minimum, recommended and accessed for the process's own memory, then minimum,
    // recommended and accessed for its libraries.
    ULONG r[7];
    ASSERT_EQ(t2_.wsStop2(&state, 1, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6]), T2_OK);
    EXPECT_EQ(r[0], 1u);
    EXPECT_GE(r[2], kPages);
}

TEST_F(ModuleTest, AProcessThatEndsIsGoneAtTheNextTick) {
    // Held by a unique_ptr so that the child can be ended in the middle of the test and not at the
    // end of the scope.
    auto child = std::make_unique<Toucher>();
    ASSERT_TRUE(child->waitForPasses(1));
    ULONG state = 0;
    ASSERT_EQ(t2_.wsStart(handle_, &state, child->pid()), T2WS_STARTED);
    child.reset(); // killed and waited for
    ULONG now, ws, accessed, unused;
    // The child has been waited for, so not even a zombie is left and the pid can't be found.
    EXPECT_EQ(t2_.wsProcessTick(state, 2, &now, &ws, &accessed, &unused), T2WS_PROCESS_GONE);
    // A tick that finds the process gone leaves the collection in place, so it must still be
    // stopped like any other.
    EXPECT_EQ(t2_.wsStop(&state, 1, &now, &ws, &accessed, &unused), T2_OK);
    // This pid lies far above 4194304, the highest limit Linux allows for pids, so no process can
    // have it.
    EXPECT_EQ(t2_.wsStart(handle_, &state, 0x7FFFFFF0u), T2WS_NO_PROCESS);
}

// The probe's report, run in a process namespace of its own (so that its
// system collection touches nobody else's processes) beside a process of
// root's: as root and as the unprivileged user nobody.
struct ProbeReport {
    // Set once a self line has been read, and kept if the command also ended with status 0.
    bool ran = false;
    ULONG self = 0;
    struct Ram {
        ULONG flags;
        std::uint64_t privateBytes, sharedBytes;
        int truth;
    };
    std::map<ULONG, Ram> ram;
    // The result of T2WSStart for each pid given to the probe.
    std::map<ULONG, ULONG> starts;
    // Both defaults differ from what the root test expects, 0 and 1, so a report without a system
    // line fails there.
    ULONG unreadable = ~0u, totalLessOne = 0;
};

ProbeReport runProbe(bool unprivileged) {
    ProbeReport report;
    // 65534 is the usual user and group number of nobody. The supplementary groups are cleared
    // because they would otherwise stay root's.
    const std::string user =
        unprivileged ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // In the namespace the shell is process 1 and becomes the probe; the
    // sleeping process 2 is root's and ends with the namespace.
    const std::string command = "unshare --pid --fork --mount-proc sh -c 'sleep 60 & exec " + user +
                                "\"$0\" 2 1' " THESEUS0_PROBE_PATH " 2>&1";
    // The probe's path becomes $0 of the shell script, and 2 and 1 are the pids it shall start
    // collections on. The fresh /proc mount makes the pids seen there those of the new namespace.
    FILE* out = popen(command.c_str(), "r");
    if (!out) return report;
    char line[512];
    while (std::fgets(line, sizeof line, out)) {
        unsigned pid = 0, a = 0, b = 0;
        unsigned long long priv = 0, shared = 0;
        int truth = 0;
        // Each pattern starts with its own word and counts only when all its fields were
        // converted, so error text mixed in from stderr falls through. For example "ram 1 0 4096
        // 8192 1" stores flags 0, 4096 private and 8192 shared bytes and truth 1 under pid 1.
        if (std::sscanf(line, "ram %u %u %llu %llu %d", &pid, &a, &priv, &shared, &truth) == 5)
            report.ram[pid] = {a, priv, shared, truth};
        else if (std::sscanf(line, "start %u %u", &pid, &a) == 2)
            report.starts[pid] = a;
        else if (std::sscanf(line, "system %u %u %u", &a, &b, &pid) == 3)
            report.unreadable = a, report.totalLessOne = b;
        else if (std::sscanf(line, "self %u", &pid) == 1)
            report.self = pid, report.ran = true;
    }
    // pclose stands first so that the command is waited for in any case. A refused namespace or a
    // missing setpriv gives a status other than 0, and the tests then skip.
    report.ran = pclose(out) == 0 && report.ran;
    return report;
}

TEST(ModulePrivilegeTest, UnprivilegedSeesItsOwnAndSaysWhatItCannotRead) {
    // Without root the probe couldn't be started as nobody beside a process that belongs to root.
    if (geteuid() != 0) GTEST_SKIP() << "becoming another user needs root";
    const ProbeReport r = runProbe(true);
    if (!r.ran) GTEST_SKIP() << "no process namespace or setpriv here";

    ASSERT_TRUE(r.ram.count(r.self));
    EXPECT_EQ(r.ram.at(r.self).flags, 0u);
    EXPECT_GT(r.ram.at(r.self).privateBytes, 0u);
    int refused = 0;
    for (const auto& [pid, ram] : r.ram) {
        if (ram.truth < 0) continue; // ended meanwhile
        EXPECT_EQ(ram.flags == T2RAM_UNREADABLE, ram.truth == 0) << "pid " << pid;
        if (ram.truth == 0) {
            ++refused;
            // A refused process must report no bytes at all; its flag is what tells it from one
            // that truly holds nothing.
            EXPECT_EQ(ram.privateBytes + ram.sharedBytes, 0u) << "pid " << pid;
        }
    }
    EXPECT_GE(refused, 1) << "root's process was read";
    // Process 2 is root's sleep, whose counters nobody can't read, so the start is refused. at()
    // throws if the probe printed no line for that pid.
    EXPECT_EQ(r.starts.at(2), T2WS_INIT_FAILED) << "another user's working set";
    EXPECT_EQ(r.starts.at(1), T2WS_STARTED) << "its own";
    EXPECT_GE(r.unreadable, 1u) << "the system tick says what it left out";
}

TEST(ModulePrivilegeTest, RootReadsEveryProcess) {
    if (geteuid() != 0) GTEST_SKIP() << "not root";
    const ProbeReport r = runProbe(false);
    if (!r.ran) GTEST_SKIP() << "no process namespace here";
    // At least the probe and the sleeping process must be there, otherwise the loop would prove
    // little.
    ASSERT_GE(r.ram.size(), 2u);
    for (const auto& [pid, ram] : r.ram) {
        EXPECT_EQ(ram.flags, 0u) << "pid " << pid;
        EXPECT_EQ(ram.truth, 1) << "pid " << pid;
    }
    EXPECT_EQ(r.starts.at(2), T2WS_STARTED);
    EXPECT_EQ(r.unreadable, 0u);
    // The tick reports the number of processes minus one: two processes give 1.
    EXPECT_EQ(r.totalLessOne, 1u) << "the probe and root's process";
}

} // namespace
