// The analysis component's calls over fixture /proc directories and a
// scripted reader: what each answers, how each figure is made from the
// kernel's counters, what a process that cannot be read shows, and how
// often a collection touches each process.
#include "platform/dos/memory.h"
#include "tests/support/temp_dir.h"
#include "tests/theseus0/scripted_reader.h"
#include "theseus0/component.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using namespace theseus0_test;
using theseus0::Component;

// The text serves two ways: the init tests write it to a fixture file, and ComponentTest parses it
// into the scripted reader. Values are in kB while many figures come back in 4 KiB pages, so
// 200000 kB of MemFree is expected as 50000 pages. Changing a number here shifts the expected sums
// in several tests below.
const char* const kMemInfo = "MemTotal: 1000000 kB\nMemFree: 200000 kB\nBuffers: 1000 kB\n"
                             "Cached: 50000 kB\nInactive: 30000 kB\nUnevictable: 700 kB\n"
                             "Mlocked: 600 kB\nSwapTotal: 8192 kB\nSwapFree: 4096 kB\n"
                             "Dirty: 300 kB\nWriteback: 20 kB\nWritebackTmp: 4 kB\n"
                             "Mapped: 10000 kB\nSUnreclaim: 5000 kB\nSReclaimable: 6000 kB\n"
                             "KernelStack: 800 kB\nPageTables: 900 kB\nSecPageTables: 8 kB\n"
                             "Percpu: 400 kB\nVmallocUsed: 2000 kB\n";
// The parts add up to Rss: 40 + 0 + 20 + 40 = 100 kB. The init test needs a complete rollup here,
// because one that holds just an Rss line is answered with T2INIT_INTERNAL.
const char* const kRollup = "Rss: 100 kB\nPss: 60 kB\nShared_Clean: 40 kB\nShared_Dirty: 0 kB\n"
                            "Private_Clean: 20 kB\nPrivate_Dirty: 40 kB\nReferenced: 80 kB\n";

// Every case starts from a complete directory and then loses or spoils one file, so the answer can
// be put down to that file. A missing meminfo or smaps_rollup gives T2INIT_NO_DRIVER; files that
// are there but lack needed counters, or a missing clear_refs, give T2INIT_INTERNAL.
TEST(ComponentInitTest, AnswersWhetherTheKernelOffersWhatTheReportsRead) {
    struct Case {
        const char* name;
        std::function<void(const test_support::TempDir&)> damage;
        ULONG result;
    };
    const Case cases[] = {
        {"everything there", [](const auto&) {}, T2INIT_READY},
        {"no smaps_rollup (a kernel before 4.14)",
         [](const auto& d) { std::remove(d.file("self/smaps_rollup").c_str()); }, T2INIT_NO_DRIVER},
        {"no meminfo", [](const auto& d) { std::remove(d.file("meminfo").c_str()); },
         T2INIT_NO_DRIVER},
        {"meminfo without the counters",
         [](const auto& d) { d.write("meminfo", "MemFree: 1 kB\n"); }, T2INIT_INTERNAL},
        {"a torn rollup", [](const auto& d) { d.write("self/smaps_rollup", "Rss: 4 kB\n"); },
         T2INIT_INTERNAL},
        {"no clear_refs", [](const auto& d) { std::remove(d.file("self/clear_refs").c_str()); },
         T2INIT_INTERNAL},
    };
    for (const auto& c : cases) {
        test_support::TempDir dir;
        dir.write("meminfo", kMemInfo);
        dir.write("self/smaps_rollup", kRollup);
        dir.write("self/clear_refs");
        // The damage comes after the complete files are written, since it removes or overwrites
        // them, and before the reader is opened on the directory.
        c.damage(dir);
        auto reader = platform::memory::openProcMemoryReader(dir.path());
        Component t2(*reader);
        // A recognisable value that initialize must leave as it is, whether it succeeds or fails.
        ULONG version = 0x12345678;
        EXPECT_EQ(t2.getHandle(nullptr), 0u) << c.name << ": no handle before initialising";
        EXPECT_EQ(t2.initialize(&version, nullptr), c.result) << c.name;
        EXPECT_EQ(version, 0x12345678u) << c.name;
        // Handles are given out exactly when initialising succeeded; after any other result
        // getHandle still answers 0.
        EXPECT_EQ(t2.getHandle(nullptr) != 0, c.result == T2INIT_READY) << c.name;
    }
}

// Follows two handles through both ways of ending: a is released by itself, while b is kept so
// that terminate has a live handle to end.
TEST(ComponentInitTest, HandlesAreNeverZeroAndEndOnce) {
    ScriptedReader reader;
    Component t2(reader);
    ASSERT_EQ(t2.initialize(nullptr, nullptr), T2INIT_READY);
    EXPECT_EQ(t2.initialize(nullptr, nullptr), T2INIT_READY) << "again while initialised";
    ULONG a = t2.getHandle(nullptr), b = t2.getHandle(nullptr);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(t2.releaseHandle(&a), T2_OK);
    // Releasing also clears the caller's variable, so the same variable cannot be used to release
    // the handle twice.
    EXPECT_EQ(a, 0u);
    // The handle b is still live here, so the check holds only as long as b's value is not 1.
    ULONG stale = 1;
    EXPECT_EQ(t2.releaseHandle(&stale), T2_BAD_HANDLE);
    EXPECT_EQ(t2.releaseHandle(nullptr), T2_BAD_HANDLE);
    t2.terminate();
    EXPECT_EQ(t2.releaseHandle(&b), T2_BAD_HANDLE) << "terminating ends every handle";
    EXPECT_EQ(t2.getHandle(nullptr), 0u);
}

// Starts each test with an initialised component and one valid handle. Tests script processes and
// failures through reader_ and then look at what t2_ answers, and at the calls it made to the
// reader.
class ComponentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reader_.memInfo = platform::memory::parseMemInfo(kMemInfo);
        ASSERT_EQ(t2_.initialize(nullptr, nullptr), T2INIT_READY);
        // The handle has to be taken after initialize, as getHandle answers 0 before it.
        handle_ = t2_.getHandle(nullptr);
    }
    // Returns the scripted process by reference, so a test can change its status or counters
    // between ticks and the component sees the change at its next read. An empty rollup is passed
    // where the test sets a failing rollupStatus instead.
    ScriptedProcess& add(ULONG pid, const char* name, ULONG parent, ULONG threads,
                         platform::memory::MappingCounts rollup) {
        ScriptedProcess& p = reader_.process(pid);
        p.stat.name = name;
        p.stat.parentPid = parent;
        p.stat.threadCount = threads;
        p.rollup = rollup;
        return p;
    }
    // Must be declared before t2_: members are built in order of declaration, and t2_ is
    // constructed on this reader and goes on reading from it.
    ScriptedReader reader_;
    Component t2_{reader_};
    ULONG handle_ = 0;
};

TEST_F(ComponentTest, SwapFramesOfEveryAreaOrOfMemInfo) {
    // Sizes are given in bytes and the answers come in pages, summed over both areas: 1000 + 24
    // used, and 24 + 2976 free.
    reader_.swaps = {{"/swapfile", "file", 1024 * kPage, 1000 * kPage, -2},
                     {"/dev/sda2", "partition", 3000 * kPage, 24 * kPage, -3}};
    ULONG used = 9, free = 9;
    EXPECT_EQ(t2_.analyzeSwapper(handle_, &used, &free), T2_OK);
    EXPECT_EQ(used, 1024u);
    EXPECT_EQ(free, 24u + 2976u);

    // With the list of areas unreadable the totals of meminfo stand in: 4096 kB used and 4096 kB
    // free are 1024 pages each. An empty list that was read well is different: it means no swap,
    // and meminfo is not consulted.
    reader_.swapsStatus = ReadStatus::failed; // meminfo: 8192 kB of which 4096 kB free
    EXPECT_EQ(t2_.analyzeSwapper(handle_, &used, &free), T2_OK);
    EXPECT_EQ(used, 1024u);
    EXPECT_EQ(free, 1024u);

    reader_.swapsStatus = ReadStatus::ok;
    reader_.swaps.clear();
    EXPECT_EQ(t2_.analyzeSwapper(handle_, &used, &free), T2_OK);
    EXPECT_EQ(used + free, 0u) << "a machine without swap";

    // Preset to nonzero values, so the check below proves that a refused call writes zeros and
    // does not just leave the outputs alone.
    used = free = 9;
    EXPECT_EQ(t2_.analyzeSwapper(handle_ + 1, &used, &free), T2_BAD_HANDLE);
    EXPECT_EQ(used + free, 0u);
}

// These figures are in bytes, unlike the pages of analyzeSwapper. Long-term locked is 700 kB and
// not 1300, because adding Mlocked to Unevictable would count the same pages twice; the last
// figure is 700 + 24.
TEST_F(ComponentTest, FreeMemoryFiguresAreTheirKernelCounters) {
    std::uint64_t f[6];
    ASSERT_EQ(t2_.freeMemory(handle_, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]), T2_OK);
    EXPECT_EQ(f[0], 200000 * KiB) << "free: MemFree";
    EXPECT_EQ(f[1], 30000 * KiB) << "idle: Inactive";
    EXPECT_EQ(f[2], 300 * KiB) << "dirty: Dirty";
    EXPECT_EQ(f[3], 700 * KiB) << "long-term locked: Unevictable (Mlocked within)";
    EXPECT_EQ(f[4], 24 * KiB) << "short-term locked: Writeback + WritebackTmp";
    EXPECT_EQ(f[5], 724 * KiB) << "both";

    // Beyond 32 bits nothing is cut.
    reader_.memInfo.memFree = 96ull << 30;
    // 96 GiB is an exact multiple of 4 GiB, so a value cut to 32 bits would show up as 0.
    ASSERT_EQ(t2_.freeMemory(handle_, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]), T2_OK);
    EXPECT_EQ(f[0], 96ull << 30);
}

// The ids and thread count do not fit in 16 bits and have to come back whole. The process whose
// stat is gone is left out of the list, so three are scripted and two are answered.
TEST_F(ComponentTest, ProcessesWithFullWidthIdsAndShortNames) {
    add(1, "init", 0, 1, counts(0, 0));
    add(4194301, "a-very-long-name", 1, 70000, counts(0, 0));
    add(900, "gone", 1, 1, counts(0, 0)).statStatus = ReadStatus::gone;

    T2Process* list = nullptr;
    ASSERT_EQ(t2_.findProcesses(handle_, &list), 2u);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0].pid, 1u);
    EXPECT_STREQ(list[0].name, "init");
    EXPECT_EQ(list[1].pid, 4194301u);
    EXPECT_EQ(list[1].parentPid, 1u);
    EXPECT_EQ(list[1].threadCount, 70000u);
    EXPECT_STREQ(list[1].name, "a-very-l") << "eight characters and the NUL";
    // The list belongs to the caller, who gives it back with DosFreeMem.
    EXPECT_EQ(DosFreeMem(list), 0u);

    // The pointer still holds the address of the freed list, so a refused call has to set it to
    // null, or the caller would be left with a dangling one.
    EXPECT_EQ(t2_.findProcesses(0, &list), 0u);
    EXPECT_EQ(list, nullptr);
}

// Tells a real zero from an unknown one: a kernel thread has zero bytes and no flag, while denied
// and failed reads give zero bytes with T2RAM_UNREADABLE.
TEST_F(ComponentTest, RamOfTheSystemAndOfEachProcessNeverAZeroThatMeansUnread) {
    add(1, "init", 0, 1, counts(400 * KiB, 0, 300 * KiB, 100 * KiB));
    add(2, "kthreadd", 0, 1, {}).rollupStatus = ReadStatus::noMemory;
    add(3, "theirs", 1, 1, {}).rollupStatus = ReadStatus::denied;
    add(4, "torn", 1, 1, {}).rollupStatus = ReadStatus::failed;
    add(5, "ended", 1, 1, {}).rollupStatus = ReadStatus::gone;
    add(70000, "big", 1, 1, counts(8 * MiB, 0, (5ull << 32), 3 * MiB));

    T2RamUse* ram = nullptr;
    std::uint64_t free = 0;
    // Six records: the system's own comes first as pid 0, then five processes. Process 5 ended
    // before it could be read and gets no record, not even a flagged one.
    ASSERT_EQ(t2_.ramUseByProcess(handle_, &ram, &free), 6u);
    EXPECT_EQ(free, 200000 * KiB);
    EXPECT_EQ(ram[0].pid, 0u);
    // In order: SReclaimable, SUnreclaim, KernelStack, PageTables, SecPageTables, Percpu and
    // VmallocUsed, 15108 kB together.
    EXPECT_EQ(ram[0].privateBytes, (6000 + 5000 + 800 + 900 + 8 + 400 + 2000) * KiB)
        << "the kernel's own memory";
    // Buffers + Cached - Mapped, or 41000 kB. Mapped is taken off because those pages already
    // count in the processes that map them.
    EXPECT_EQ(ram[0].sharedBytes, (1000 + 50000 - 10000) * KiB) << "cache no process maps";
    EXPECT_EQ(ram[0].flags, 0u);

    struct Row {
        ULONG pid;
        std::uint64_t priv, shared;
        ULONG flags;
    };
    const Row expected[] = {
        {1, 300 * KiB, 100 * KiB, 0},
        {2, 0, 0, 0}, // a kernel thread holds no user memory: a true zero
        {3, 0, 0, T2RAM_UNREADABLE},
        {4, 0, 0, T2RAM_UNREADABLE},
        {70000, 5ull << 32, 3 * MiB, 0}, // wider than 32 bits
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // Skips the system's record at index 0.
        const T2RamUse& r = ram[i + 1];
        EXPECT_EQ(r.pid, expected[i].pid) << i;
        EXPECT_EQ(r.privateBytes, expected[i].priv) << r.pid;
        EXPECT_EQ(r.sharedBytes, expected[i].shared) << r.pid;
        EXPECT_EQ(r.flags, expected[i].flags) << r.pid;
        for (BYTE b : r.reserved)
            EXPECT_EQ(b, 0) << r.pid;
    }
    EXPECT_EQ(DosFreeMem(ram), 0u);
    EXPECT_NE(DosFreeMem(ram), 0u) << "given back once only";

    // Without meminfo the system's record says it could not be read.
    reader_.memInfoStatus = ReadStatus::failed;
    // The count stays at six: the system's record keeps its place and is flagged, so callers can
    // rely on index 0.
    ASSERT_EQ(t2_.ramUseByProcess(handle_, &ram, &free), 6u);
    EXPECT_EQ(ram[0].flags, T2RAM_UNREADABLE);
    EXPECT_EQ(DosFreeMem(ram), 0u);
}

TEST_F(ComponentTest, StartRefusesWhatItCannotCollect) {
    add(10, "mine", 1, 1, counts(40 * KiB, 4 * KiB));
    add(11, "other", 1, 1, counts(40 * KiB, 4 * KiB));
    add(12, "theirs", 1, 1, {}).rollupStatus = ReadStatus::denied;
    add(13, "locked", 1, 1, counts(40 * KiB, 4 * KiB)).clearStatus = ReadStatus::denied;
    // The zombie and the kernel thread both answer noMemory for their rollup. The zombie flag in
    // stat is what separates them: the first is refused as no process, the second can be
    // collected.
    ScriptedProcess& zombie = add(14, "ended", 1, 1, {});
    zombie.rollupStatus = ReadStatus::noMemory;
    zombie.stat.zombie = true;
    add(15, "kthread", 0, 1, {}).rollupStatus = ReadStatus::noMemory;

    struct Case {
        const char* name;
        std::vector<ULONG> running; // collections started before, in order
        ULONG pid;
        ULONG result;
    };
    // The two mixed cases differ: a process asked for while the system is collected gives
    // T2WS_SYSTEM_COLLECTED, but the system asked for while a process is collected gives
    // T2WS_ALREADY_COLLECTED.
    const Case cases[] = {
        {"a process", {}, 10, T2WS_STARTED},
        {"the system", {}, 0, T2WS_STARTED},
        {"two processes", {10}, 11, T2WS_STARTED},
        {"the same process twice", {10}, 10, T2WS_ALREADY_COLLECTED},
        {"the system twice", {0}, 0, T2WS_ALREADY_COLLECTED},
        {"a process while the system", {0}, 10, T2WS_SYSTEM_COLLECTED},
        {"the system while a process", {10}, 0, T2WS_ALREADY_COLLECTED},
        {"no such process", {}, 99, T2WS_NO_PROCESS},
        {"another user's process", {}, 12, T2WS_INIT_FAILED},
        {"marks that cannot be cleared", {}, 13, T2WS_INIT_FAILED},
        {"a zombie", {}, 14, T2WS_NO_PROCESS},
        {"a kernel thread", {}, 15, T2WS_STARTED},
    };
    for (const auto& c : cases) {
        std::vector<ULONG> states;
        for (ULONG pid : c.running) {
            ULONG s = 0;
            ASSERT_EQ(t2_.wsStart(handle_, &s, pid), T2WS_STARTED) << c.name;
            states.push_back(s);
        }
        // Nonzero beforehand, so a refused start has to clear it. That also keeps a refused start
        // out of the list of states to stop.
        ULONG state = 77;
        EXPECT_EQ(t2_.wsStart(handle_, &state, c.pid), c.result) << c.name;
        EXPECT_EQ(state != 0, c.result == T2WS_STARTED) << c.name;
        if (state) states.push_back(state);
        // All cases share one component, so each must stop what it started; a collection of
        // process 10 left running would make the next case that starts it fail.
        for (ULONG s : states)
            EXPECT_EQ(t2_.wsStop(&s, nullptr, nullptr, nullptr, nullptr), T2_OK) << c.name;
    }
    ULONG state = 0;
    // A bad handle is reported here as T2WS_INIT_FAILED, not as the T2_BAD_HANDLE other calls
    // give.
    EXPECT_EQ(t2_.wsStart(0, &state, 10), T2WS_INIT_FAILED) << "no handle";
}

// One process tick; answers its result and the three figures.
struct Tick {
    ULONG result, now, workingSet, accessed;
};
Tick processTick(Component& t2, ULONG state, ULONG intervals) {
    Tick t{};
    // Preset so that the check proves the call writes 0 to this output, on refused ticks as well
    // as good ones.
    ULONG unused = 5;
    t.result = t2.wsProcessTick(state, intervals, &t.now, &t.workingSet, &t.accessed, &unused);
    EXPECT_EQ(unused, 0u);
    return t;
}

// Plays six intervals with a window of three. The working set is the largest touched count among
// the last three intervals, not their sum.
TEST_F(ComponentTest, ProcessTicksMeasureEachIntervalAndTheWorkingSetOfTheLastOnes) {
    ScriptedProcess& p = add(10, "mine", 1, 1, counts(0, 0));
    ULONG state = 0;
    ASSERT_EQ(t2_.wsStart(handle_, &state, 10), T2WS_STARTED);
    EXPECT_EQ(reader_.calls, (std::vector<std::string>{"rollup 10", "clear 10"}))
        << "the first interval starts with the collection";

    // Pages touched per interval and held at its end; working sets of 3.
    struct Step {
        ULONG touched, held, workingSet;
    };
    // The 300 of the second step stays the maximum through the fourth. The fifth looks at 50, 0, 0
    // and gives 50, the sixth at three zeros and gives 0.
    const Step steps[] = {{100, 1000, 100}, {300, 1000, 300}, {50, 2000, 300},
                          {0, 2000, 300},   {0, 2000, 50},    {0, 1500, 0}};
    for (const auto& s : steps) {
        // Empties the call log, so the comparison below covers this tick alone. The order matters
        // as well: clearing before reading would wipe the marks about to be counted.
        reader_.forget();
        p.rollup = counts(s.held * kPage, s.touched * kPage);
        const Tick t = processTick(t2_, state, 3);
        ASSERT_EQ(t.result, T2_OK);
        EXPECT_EQ(t.now, s.held);
        EXPECT_EQ(t.accessed, s.touched);
        EXPECT_EQ(t.workingSet, s.workingSet) << "after touching " << s.touched;
        EXPECT_EQ(reader_.calls, (std::vector<std::string>{"rollup 10", "clear 10"}))
            << "read once, then cleared for the next interval";
    }
    // The first two steps do not fill a window, so the minimum is taken over 300, 300, 50 and 0.
    // Recommended is the largest working set, and accessed is 100 + 300 + 50.
    ULONG cycles, minimum, recommended, accessed;
    ASSERT_EQ(t2_.wsStop(&state, &cycles, &minimum, &recommended, &accessed), T2_OK);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(cycles, 6u);
    EXPECT_EQ(minimum, 0u) << "the smallest working set of three whole intervals";
    EXPECT_EQ(recommended, 300u);
    EXPECT_EQ(accessed, 450u) << "all touched, no more than held";
    // wsStop has set state to 0, so a literal nonzero state is tried instead.
    EXPECT_EQ(processTick(t2_, 1, 3).result, T2WS_BAD_STATE) << "stopped";
}

// One collection meets a series of conditions in turn. A failed tick does not end it: later ticks
// are still answered, and wsStop works even after the process has gone.
TEST_F(ComponentTest, ProcessTickSaysWhenTheProcessIsGoneOrCannotBeRead) {
    ScriptedProcess& p = add(10, "mine", 1, 1, counts(40 * KiB, 4 * KiB));
    ULONG state = 0;
    ASSERT_EQ(t2_.wsStart(handle_, &state, 10), T2WS_STARTED);
    EXPECT_EQ(processTick(t2_, state, 2).result, T2_OK);

    p.rollupStatus = ReadStatus::noMemory; // a kernel thread: nothing to measure
    Tick t = processTick(t2_, state, 2);
    EXPECT_EQ(t.result, T2_OK);
    EXPECT_EQ(t.now + t.accessed, 0u);

    // rollupStatus is still noMemory from the step before; the zombie flag alone turns a measured
    // zero into T2WS_PROCESS_GONE.
    p.stat.zombie = true; // ended, not yet waited for
    EXPECT_EQ(processTick(t2_, state, 2).result, T2WS_PROCESS_GONE);
    p.stat.zombie = false;
    p.rollupStatus = ReadStatus::denied; // it ran a program of another user
    EXPECT_EQ(processTick(t2_, state, 2).result, T2WS_UNREADABLE);
    p.rollupStatus = ReadStatus::gone;
    t = processTick(t2_, state, 2);
    EXPECT_EQ(t.result, T2WS_PROCESS_GONE);
    EXPECT_EQ(t.now + t.workingSet + t.accessed, 0u);

    ULONG cycles = 9;
    EXPECT_EQ(t2_.wsStop(&state, &cycles, nullptr, nullptr, nullptr), T2_OK);
    // The two are the first good tick and the kernel thread tick, whose zero is a valid
    // measurement. The zombie, denied and gone ticks add nothing.
    EXPECT_EQ(cycles, 2u) << "only measured intervals count";
    ULONG never = 0;
    cycles = 9;
    EXPECT_EQ(t2_.wsStop(&never, &cycles, nullptr, nullptr, nullptr), T2WS_BAD_STATE)
        << "a collection that never started";
    EXPECT_EQ(cycles, 0u);
    EXPECT_EQ(t2_.wsStop(nullptr, nullptr, nullptr, nullptr, nullptr), T2WS_BAD_STATE);
}

// The extended tick keeps two separate series, one for the process's own pages and one for its
// libraries. It reads smaps in place of the rollup, as the reader's call log shows, and still
// clears the marks once per tick.
TEST_F(ComponentTest, ExtendedTicksSplitTheProcessFromItsSharedObjects) {
    ScriptedProcess& p = add(10, "mine", 1, 1, counts(0, 0));
    ULONG state = 0;
    ASSERT_EQ(t2_.wsStart(handle_, &state, 10), T2WS_STARTED);
    struct Step {
        ULONG ownTouched, ownHeld, libTouched, libHeld;
    };
    const Step steps[] = {{16384, 17000, 200, 600}, {100, 17000, 300, 600}};
    ULONG out[7];
    for (const auto& s : steps) {
        reader_.forget();
        p.split.rest = counts(s.ownHeld * kPage, s.ownTouched * kPage);
        p.split.libraries = counts(s.libHeld * kPage, s.libTouched * kPage);
        ASSERT_EQ(t2_.wsProcessTick2(state, 2, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5],
                                     &out[6]),
                  T2_OK);
        EXPECT_EQ(out[0], s.ownHeld);
        EXPECT_EQ(out[2], s.ownTouched);
        EXPECT_EQ(out[3], s.libHeld);
        EXPECT_EQ(out[5], s.libTouched);
        EXPECT_EQ(out[6], 0u);
        EXPECT_EQ(reader_.calls, (std::vector<std::string>{"smaps 10", "clear 10"}));
    }
    // With a window of two, the own working set is the larger of 16384 and 100, and that of the
    // libraries the larger of 200 and 300.
    EXPECT_EQ(out[1], 16384u);
    EXPECT_EQ(out[4], 300u);

    ULONG r[7];
    // After the cycle count come minimum, recommended and accessed, first for the own pages and
    // then for the libraries. Two ticks fill one window, so minimum and recommended agree.
    // Accessed adds up the ticks: 16384 + 100 and 200 + 300.
    ASSERT_EQ(t2_.wsStop2(&state, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6]), T2_OK);
    EXPECT_EQ(r[0], 2u);
    EXPECT_EQ(r[1], 16384u) << "own minimum: one whole working set was seen";
    EXPECT_EQ(r[2], 16384u);
    EXPECT_EQ(r[3], 16484u);
    EXPECT_EQ(r[4], 300u);
    EXPECT_EQ(r[5], 300u);
    EXPECT_EQ(r[6], 500u);
}

TEST_F(ComponentTest, SystemTicksVisitEachProcessOnceAndSayWhatTheyCouldNotRead) {
    // Two processes sharing a library: the touched pages count in the share
    // their Pss gives them.
    add(1, "init", 0, 1, counts(400 * kPage, 200 * kPage, 0, 0, 100 * kPage));
    add(2, "kthreadd", 0, 1, {}).rollupStatus = ReadStatus::noMemory;
    add(3, "theirs", 1, 1, {}).rollupStatus = ReadStatus::denied;
    add(20, "idle", 1, 1, counts(100 * kPage, 0));
    add(30, "busy", 1, 1, counts(1000 * kPage, 1000 * kPage));

    ULONG state = 0;
    ASSERT_EQ(t2_.wsStart(handle_, &state, 0), T2WS_STARTED);
    // Starting tries to clear process 3 too, although it is denied; once a tick has found it
    // unreadable, its marks are not tried again.
    for (ULONG pid : {1u, 2u, 3u, 20u, 30u})
        EXPECT_EQ(reader_.clears[pid], 1) << pid << ": every process's marks, once";

    for (int tick = 0; tick < 3; ++tick) {
        reader_.forget();
        ULONG v[9];
        // Three ticks never fill the window of 12, but as each touches the same pages the working
        // set is 1050 from the first one on.
        ASSERT_EQ(t2_.wsSystemTick(state, 12, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                                   &v[7], &v[8]),
                  T2_OK);
        EXPECT_EQ(v[0], 100u + 100 + 1000) << "memory now: the processes' Pss";
        EXPECT_EQ(v[1], 50u + 1000) << "working set";
        // Init holds 400 pages with a Pss of 100, so its 200 touched pages count as 50; busy adds
        // its 1000.
        EXPECT_EQ(v[2], 50u + 1000) << "accessed: init's 200 pages at its Pss share of 1/4";
        EXPECT_EQ(v[3], 50000u) << "free: MemFree";
        EXPECT_EQ(v[4], 7500u) << "idle: Inactive";
        // Unevictable, SUnreclaim, KernelStack, PageTables, SecPageTables and Percpu, turned from
        // kB into pages. SReclaimable and VmallocUsed are not part of this figure, though
        // ramUseByProcess counts them as kernel memory.
        EXPECT_EQ(v[7], (700u + 5000 + 800 + 900 + 8 + 400) / 4) << "resident";
        // Idle was read but touched nothing, so it is not among the used ones. The total below
        // counts all five, unreadable and kernel thread included, less one.
        EXPECT_EQ(v[5], 2u) << "processes used: init and busy";
        EXPECT_EQ(v[6], 4u) << "processes total less one";
        EXPECT_EQ(v[8], 1u) << "one process could not be read";
        for (ULONG pid : {1u, 2u, 3u, 20u, 30u}) {
            EXPECT_EQ(reader_.reads[pid], 1) << pid;
            EXPECT_LE(reader_.clears[pid], 1) << pid;
        }
        EXPECT_EQ(reader_.clears[3], 0) << "another user's marks are left alone";
    }
    ULONG cycles = 0;
    EXPECT_EQ(t2_.wsStop(&state, &cycles, nullptr, nullptr, nullptr), T2_OK);
    EXPECT_EQ(cycles, 3u);
    EXPECT_EQ(processTick(t2_, state, 2).result, T2WS_BAD_STATE);
}

// The collection is deliberately not stopped first: terminate alone must make its state invalid
// for both checks and ticks.
TEST_F(ComponentTest, TerminateEndsEveryCollection) {
    add(10, "mine", 1, 1, counts(40 * KiB, 4 * KiB));
    ULONG state = 0;
    ASSERT_EQ(t2_.wsStart(handle_, &state, 10), T2WS_STARTED);
    EXPECT_EQ(t2_.wsCheck(state), T2_OK);
    t2_.terminate();
    EXPECT_EQ(t2_.wsCheck(state), T2WS_BAD_STATE);
    EXPECT_EQ(processTick(t2_, state, 2).result, T2WS_BAD_STATE);
}

// Tests the arithmetic without a reader. Expected results are listed as cycles, minimum,
// recommended and accessed.
TEST(WorkingSetSeriesTest, WindowsAndLimits) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> intervals; // touched, held
        ULONG window;
        ULONG workingSet; // after the last
        theseus0::WorkingSetResults results;
    };
    // In the first case 9 + 3 touched pages are limited to the 10 held. In the second the window
    // never fills, so the minimum is the latest working set, 9. In the last, 2^40 pages stop at
    // the largest ULONG, where plain truncation would give 0.
    const Case cases[] = {
        {"a window of 0 is one interval", {{9, 10}, {3, 10}}, 0, 3, {2, 3, 9, 10}},
        {"shorter than a window: the minimum is the latest",
         {{9, 10}, {3, 10}},
         5,
         9,
         {2, 9, 9, 10}},
        {"touched beyond held is held", {{50, 10}}, 2, 10, {1, 10, 10, 10}},
        {"more pages than 32 bits hold",
         {{1ull << 40, 1ull << 40}},
         2,
         0xFFFFFFFFu,
         {1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
    };
    for (const auto& c : cases) {
        theseus0::WorkingSetSeries s;
        ULONG ws = 0;
        for (auto [touched, held] : c.intervals)
            ws = s.add(touched, held, c.window);
        EXPECT_EQ(ws, c.workingSet) << c.name;
        const auto r = s.results();
        EXPECT_EQ(r.cycles, c.results.cycles) << c.name;
        EXPECT_EQ(r.minimum, c.results.minimum) << c.name;
        EXPECT_EQ(r.recommended, c.results.recommended) << c.name;
        EXPECT_EQ(r.accessed, c.results.accessed) << c.name;
    }
    // A window wider than the collection keeps: no more than the widest.
    theseus0::WorkingSetSeries wide;
    wide.add(500, 500, 1000);
    for (int i = 0; i < 100; ++i)
        wide.add(1, 500, 1000);
    // A true window of 1000 would still contain the first interval and answer 500.
    EXPECT_EQ(wide.add(1, 500, 1000), 1u) << "the 500 has left a window of 100";
}

} // namespace
