// The kernel's memory accounting: its files parsed from fixture text, and
// read from a fixture directory and from the real /proc (a process that
// ended, a zombie, a kernel thread, ourselves).
#include "platform/dos/memory_accounting.h"
#include "platform/dos/memory_reader.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace mem = platform::memory;
using mem::ReadStatus;

namespace {

// The kernel states these counts in kB of 1024 bytes while the parsers return bytes, so the
// expectations multiply by this. Its 64-bit type widens the products: 24680704 kB is 25273040896
// bytes, more than 32 bits can hold.
constexpr std::uint64_t KiB = 1024;

// As this kernel writes it, with values made distinct so that a counter
// read from the wrong line shows.
const char* const kMemInfo = "MemTotal:       24680704 kB\n"
                             "MemFree:        19951468 kB\n"
                             "MemAvailable:   24004876 kB\n"
                             "Buffers:           26796 kB\n"
                             "Cached:          4117044 kB\n"
                             "SwapCached:            0 kB\n"
                             "Active:          1896600 kB\n"
                             "Inactive:        2299736 kB\n"
                             "Active(anon):        104 kB\n"
                             "Inactive(anon):    66116 kB\n"
                             "Active(file):    1896496 kB\n"
                             "Inactive(file):  2233620 kB\n"
                             "Unevictable:       24460 kB\n"
                             "Mlocked:           20040 kB\n"
                             "SwapTotal:       8388604 kB\n"
                             "SwapFree:        8123456 kB\n"
                             "Zswap:                 0 kB\n"
                             "Dirty:             76468 kB\n"
                             "Writeback:           312 kB\n"
                             "AnonPages:         76992 kB\n"
                             "Mapped:           103264 kB\n"
                             "Shmem:             13720 kB\n"
                             "KReclaimable:     249028 kB\n"
                             "Slab:             320524 kB\n"
                             "SReclaimable:     249028 kB\n"
                             "SUnreclaim:        71496 kB\n"
                             "KernelStack:        4180 kB\n"
                             "PageTables:         4784 kB\n"
                             "SecPageTables:         8 kB\n"
                             "NFS_Unstable:          0 kB\n"
                             "Bounce:                0 kB\n"
                             "WritebackTmp:         16 kB\n"
                             "CommitLimit:    12340352 kB\n"
                             "VmallocTotal:   34359738367 kB\n"
                             "VmallocUsed:        7236 kB\n"
                             "Percpu:             6912 kB\n"
                             "HugePages_Total:       7\n"
                             "Hugepagesize:       2048 kB\n";

// The figures agree with each other: shared 1476 + 4 and private 40 + 108 add up to the 1628 of
// Rss. The same text serves the parser tests and, written to files, the reader tests, so a changed
// value here has to be changed in both.
const char* const kRollup =
    "55bcd4023000-7ffdb8e04000 ---p 00000000 00:00 0                          [rollup]\n"
    "Rss:                1628 kB\n"
    "Pss:                 243 kB\n"
    "Pss_Dirty:           112 kB\n"
    "Shared_Clean:       1476 kB\n"
    "Shared_Dirty:          4 kB\n"
    "Private_Clean:        40 kB\n"
    "Private_Dirty:       108 kB\n"
    "Referenced:         1500 kB\n"
    "Anonymous:           112 kB\n"
    "Swap:                  0 kB\n"
    "Locked:                0 kB\n";

// Several labels contain or begin with another one, such as Cached in SwapCached or Writeback in
// WritebackTmp. Their values differ, so a match on part of a label gives a wrong number here
// instead of passing by luck.
TEST(MemInfoTest, ReadsEachCounterFromItsOwnLineInBytes) {
    const mem::MemInfo m = mem::parseMemInfo(kMemInfo);
    EXPECT_TRUE(m.complete());
    EXPECT_EQ(m.memTotal, 24680704 * KiB);
    EXPECT_EQ(m.memFree, 19951468 * KiB);
    EXPECT_EQ(m.buffers, 26796 * KiB);
    EXPECT_EQ(m.cached, 4117044 * KiB);   // not SwapCached
    EXPECT_EQ(m.inactive, 2299736 * KiB); // not Inactive(anon) or Inactive(file)
    EXPECT_EQ(m.unevictable, 24460 * KiB);
    EXPECT_EQ(m.mlocked, 20040 * KiB);
    EXPECT_EQ(m.swapTotal, 8388604 * KiB);
    EXPECT_EQ(m.swapFree, 8123456 * KiB);
    EXPECT_EQ(m.dirty, 76468 * KiB);
    EXPECT_EQ(m.writeback, 312 * KiB); // not WritebackTmp
    EXPECT_EQ(m.writebackTmp, 16 * KiB);
    EXPECT_EQ(m.mapped, 103264 * KiB);
    EXPECT_EQ(m.sUnreclaim, 71496 * KiB);
    EXPECT_EQ(m.sReclaimable, 249028 * KiB);
    EXPECT_EQ(m.kernelStack, 4180 * KiB);
    EXPECT_EQ(m.pageTables, 4784 * KiB); // not SecPageTables
    EXPECT_EQ(m.secPageTables, 8 * KiB);
    EXPECT_EQ(m.percpu, 6912 * KiB);
    EXPECT_EQ(m.vmallocUsed, 7236 * KiB);
}

// Each text is the good one with a single damage, so a wrong answer points at one rule. complete()
// has to tell a counter that may be absent from one that must be there.
TEST(MemInfoTest, IncompleteOrDamagedTextIsNeverTakenForCounters) {
    struct Case {
        const char* name;
        std::string text;
        bool complete;
    };
    // The whole line goes, newline included, so the lines around it stay intact. The result still
    // counts as complete: SecPageTables is the optional counter, and demanding it would reject
    // kernels that do not report it.
    std::string noSec = kMemInfo;
    noSec.erase(noSec.find("SecPageTables:"), std::string("SecPageTables:         8 kB\n").size());
    std::string cut = kMemInfo;
    // The label takes 12 characters and the padding 8, so adding 20 stops right before the digits
    // of 7236. What is left is a label without a value, and the Percpu line after it is lost too.
    cut.resize(cut.find("VmallocUsed:") + 20); // the last counters torn off mid-line
    std::string noDirty = kMemInfo;
    // The replacement has the same length, so the value and the rest of the text stay as they were
    // and just the label becomes unknown.
    noDirty.replace(noDirty.find("Dirty:"), 6, "Dirtx:");
    const Case cases[] = {
        {"whole", kMemInfo, true}, {"without SecPageTables (older kernels)", noSec, true},
        {"cut short", cut, false}, {"without Dirty", noDirty, false},
        {"empty", "", false},      {"garbage", "\n\n:::\nMemTotal: lots kB\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mem::parseMemInfo(c.text).complete(), c.complete) << c.name;

    // A value that would not fit 64 bits as bytes is not taken, nor a count
    // without its unit.
    const mem::MemInfo m = mem::parseMemInfo("MemFree: 18014398509481984 kB\n"
                                             "Dirty: 12\n"
                                             "Mlocked:  -4 kB\n");
    // 18014398509481984 is 2^54, and times 1024 that is 2^64, one more than 64 bits can hold, so
    // an unchecked product would wrap to 0. A memFree of 0 therefore cannot tell a refusal from a
    // wrap; present being 0 shows that none of the three lines was taken.
    EXPECT_EQ(m.present, 0u);
    EXPECT_EQ(m.memFree, 0u);
}

// The rows cover a partition, a file with a blank in its path, an area with more used than its
// size, and a last row that breaks off before the priority. The kernel writes the blank as the
// octal escape \040, because a plain one would split the column.
TEST(SwapsTest, AreasWithEscapedPathsInBytes) {
    const auto areas = mem::parseSwaps(
        "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
        "/dev/nvme0n1p3                          partition\t8388604\t\t265148\t\t-2\n"
        "/srv/swap\\040files/swap.img            file\t\t1048572\t\t0\t\t10\n"
        "/swap.torn                              file\t\t1048572\t\t9999999\t\t-3\n"
        "/dev/cut-off  partition 100 10");
    // The header and the row without a priority yield no area, which leaves three of the five
    // lines. This is an ASSERT because the lines below index the list and would read past its end
    // if it were shorter.
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[0].path, "/dev/nvme0n1p3");
    EXPECT_EQ(areas[0].type, "partition");
    EXPECT_EQ(areas[0].size, 8388604 * KiB);
    EXPECT_EQ(areas[0].used, 265148 * KiB);
    EXPECT_EQ(areas[0].priority, -2);
    EXPECT_EQ(areas[1].path, "/srv/swap files/swap.img");
    EXPECT_EQ(areas[1].priority, 10);
    // The row claims 9999999 kB used out of 1048572, so used is cut down to size. Code that
    // subtracts used from size then cannot wrap below zero.
    EXPECT_EQ(areas[2].used, areas[2].size) << "more used than there is means all of it";
    EXPECT_TRUE(mem::parseSwaps("Filename Type Size Used Priority\n").empty());
}

// The name is the one field that can contain blanks and parentheses, so it has to end at the last
// closing parenthesis; the fields after it are counted from there. Splitting the line at blanks
// would shift the parent and the thread count.
TEST(ProcStatTest, NameMayHoldBlanksAndParentheses) {
    struct Case {
        const char* text;
        bool ok;
        ULONG pid, parent, threads;
        const char* name;
        bool kernelThread, zombie;
    };
    const std::string tail = " 0 0 0 0 0 0 0 0 0 0 20 0 ";
    const std::string kthread = "2 (kthreadd) S 0 0 0 0 -1 2129984 0 0 0 0 0 0 0 0 20 0 1 0 14\n";
    // From the first opening to the last closing parenthesis the name is "a) (b c)". After it come
    // the state R, the parent 77 and, as the 18th value after the name, the thread count 12. The
    // filler values 1 to 8 differ so that an offset slip shows.
    const std::string odd =
        "4194301 (a) (b c)) R 77 1 1 0 -1 4194560 1 2 3 4 5 6 7 8 20 0 12 0 1\n";
    const std::string zombie = "812 (sh) Z 811 811 1 0 -1 4227084 0 0 0 0 0 0 0 0 20 0 1 0 99\n";
    // The refused rows give just the text and false; their other members are zero-initialized and
    // not compared. They stand for an empty text, a name that is never closed, too few fields
    // after the name, and a pid that is not a number.
    const Case cases[] = {
        {kthread.c_str(), true, 2, 0, 1, "kthreadd", true, false},
        {odd.c_str(), true, 4194301, 77, 12, "a) (b c)", false, false},
        {zombie.c_str(), true, 812, 811, 1, "sh", false, true},
        {"", false},
        {"12 (cut", false},
        {"12 (short) S 1 1 1\n", false},
        {"x (name) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 1\n", false},
    };
    for (const auto& c : cases) {
        // A fresh record for each row, so that values from an earlier row cannot satisfy the
        // checks of a later one.
        mem::ProcStat s;
        ASSERT_EQ(mem::parseProcStat(c.text, s), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(s.pid, c.pid) << c.text;
        EXPECT_EQ(s.parentPid, c.parent) << c.text;
        EXPECT_EQ(s.threadCount, c.threads) << c.text;
        EXPECT_EQ(s.name, c.name) << c.text;
        EXPECT_EQ(s.kernelThread, c.kernelThread) << c.text;
        EXPECT_EQ(s.zombie, c.zombie) << c.text;
    }
}

TEST(SmapsTest, RollupCountersAndTheirSums) {
    const mem::MappingCounts c = mem::parseSmapsRollup(kRollup);
    EXPECT_TRUE(c.complete());
    EXPECT_EQ(c.rss, 1628 * KiB);
    EXPECT_EQ(c.pss, 243 * KiB); // not Pss_Dirty
    EXPECT_EQ(c.privateBytes(), (40 + 108) * KiB);
    EXPECT_EQ(c.sharedBytes(), (1476 + 4) * KiB);
    EXPECT_EQ(c.referenced, 1500 * KiB);

    // Both words have ten letters, so only the label changes and the 1500 kB stays in place under
    // a name the parser does not know. A missing Referenced alone is enough to make the counters
    // incomplete.
    std::string noReferenced = kRollup;
    noReferenced.replace(noReferenced.find("Referenced"), 10, "Unreferred");
    EXPECT_FALSE(mem::parseSmapsRollup(noReferenced).complete());
    EXPECT_FALSE(mem::parseSmapsRollup("").complete());
}

// A counter line does not say which mapping it belongs to, so it counts toward the last address
// line above it. The text mixes a program file, an anonymous mapping without a path, two shared
// objects and the stack, so the side has to switch back and forth.
TEST(SmapsTest, SharedObjectsApartFromTheRest) {
    const char* smaps = "5581c1a00000-5581c1a21000 r--p 00000000 08:01 1234    /usr/bin/veltrix\n"
                        "Rss:                 100 kB\n"
                        "Pss:                 100 kB\n"
                        "Referenced:           60 kB\n"
                        "VmFlags: rd mr mw me dw sd\n"
                        "7f1c00000000-7f1c04000000 rw-p 00000000 00:00 0\n"
                        "Rss:               65536 kB\n"
                        "Private_Dirty:     65536 kB\n"
                        "Referenced:        65000 kB\n"
                        "7f1c0a000000-7f1c0a200000 r-xp 00028000 08:01 5678    "
                        "/usr/lib/x86_64-linux-gnu/libc.so.6\n"
                        "Rss:                1200 kB\n"
                        "Shared_Clean:       1200 kB\n"
                        "Referenced:         1100 kB\n"
                        "7f1c0b000000-7f1c0b001000 r--p 00000000 08:01 9999    /opt/my "
                        "lib/libtool\\040x.so (deleted)\n"
                        "Rss:                   4 kB\n"
                        "Referenced:            4 kB\n"
                        "7ffd0000-7ffd2000 rw-p 00000000 00:00 0                          [stack]\n"
                        "Rss:                   8 kB\n"
                        "Referenced:            8 kB\n";
    const mem::MappingSplit s = mem::parseSmaps(smaps);
    // libc.so.6 gives 1200 and the deleted libtool gives 4. The latter counts although its path
    // holds a blank and ends in " (deleted)", so the path must be taken to the end of the line and
    // not to the next blank.
    EXPECT_EQ(s.libraries.rss, (1200 + 4) * KiB);
    EXPECT_EQ(s.libraries.referenced, (1100 + 4) * KiB);
    EXPECT_EQ(s.libraries.sharedClean, 1200 * KiB);
    // The program's own file counts as rest, together with the anonymous mapping and the stack:
    // 100 + 65536 + 8 = 65644 kB.
    EXPECT_EQ(s.rest.rss, (100 + 65536 + 8) * KiB);
    EXPECT_EQ(s.rest.referenced, (60 + 65000 + 8) * KiB);
    EXPECT_EQ(s.rest.privateDirty, 65536 * KiB);
}

// The rows set the limit: the file name ends in ".so", or ".so" is followed by numeric version
// parts, with an optional " (deleted)" after it. So ".so.6.4.2" passes, while ".so.bak", ".sock"
// and a directory named "a.so.d" do not.
TEST(SmapsTest, WhatCountsAsASharedObject) {
    struct Case {
        const char* path;
        bool library;
    };
    const Case cases[] = {
        {"/usr/lib/x86_64-linux-gnu/libc.so.6", true},
        {"/lib64/ld-linux-x86-64.so.2", true},
        {"/usr/lib/libQt6Core.so.6.4.2", true},
        {"/usr/lib/libpython3.11.so.1.0", true},
        {"/opt/app/plugin.so", true},
        {"/opt/app/plugin.so (deleted)", true},
        {"/usr/bin/veltrix", false},
        {"/run/user/1000/app.sock", false},
        {"/usr/lib/libfoo.so.bak", false},
        {"/usr/share/fonts/x.so.cache", false},
        {"/home/a.so.d/data", false},
        {"[heap]", false},
        {"[vdso]", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mem::isSharedObjectPath(c.path), c.library) << c.path;
}

// Builds a small imitation of /proc in which the process directories differ in what they lack, so
// each reader answer can be provoked at will. The directory is declared before the reader and so
// outlives it, as members are destroyed in reverse order.
class ProcFixtureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.write("meminfo", kMemInfo);
        dir_.write("swaps", "Filename Type Size Used Priority\n/swapfile file 1024 256 -2\n");
        dir_.write("self/smaps_rollup", kRollup);
        dir_.write("self/clear_refs", "");
        dir_.write("30/stat", "30 (worker) S 1 30 30 0 -1 0 0 0 0 0 0 0 0 0 20 0 4 0 5\n");
        dir_.write("30/smaps_rollup", kRollup);
        dir_.write("30/clear_refs", "");
        dir_.write("4/smaps_rollup", "");             // a kernel thread's: nothing
        dir_.write("7/smaps_rollup", "Rss: 12 kB\n"); // torn
        // A process directory with nothing in it: listed because of its name, yet reading from it
        // finds no file. The two entries after it are decoys, since "sys" and "12abc" are not made
        // of digits alone.
        dir_.mkdir("100000");
        dir_.mkdir("sys");
        dir_.write("12abc/stat", "");
        // Opened last, when the files are in place, so the tests do not depend on when the reader
        // first looks at them.
        reader_ = mem::openProcMemoryReader(dir_.path());
    }
    test_support::TempDir dir_;
    std::unique_ptr<mem::MemoryReader> reader_;
};

TEST_F(ProcFixtureTest, ReadsFilesBelowTheDirectoryItWasGiven) {
    EXPECT_TRUE(reader_->offersMemInfo());
    EXPECT_TRUE(reader_->offersRollup());
    EXPECT_TRUE(reader_->offersClearRefs());
    mem::MemInfo m;
    EXPECT_EQ(reader_->readMemInfo(m), ReadStatus::ok);
    EXPECT_EQ(m.memFree, 19951468 * KiB);
    std::vector<mem::SwapArea> swaps;
    ASSERT_EQ(reader_->readSwaps(swaps), ReadStatus::ok);
    ASSERT_EQ(swaps.size(), 1u);
    EXPECT_EQ(swaps[0].used, 256 * KiB);

    std::vector<ULONG> pids;
    EXPECT_EQ(reader_->listProcesses(pids), ReadStatus::ok);
    // The order is by number. Sorted as text, 100000 would come first, and the files were created
    // in yet another order. Process 7 and 100000 have no stat file and are listed all the same.
    EXPECT_EQ(pids, (std::vector<ULONG>{4, 7, 30, 100000}));

    mem::ProcStat s;
    EXPECT_EQ(reader_->readStat(30, s), ReadStatus::ok);
    EXPECT_EQ(s.threadCount, 4u);
    EXPECT_EQ(reader_->readStat(31, s), ReadStatus::gone);
}

// The answers must stay apart: an empty file means a process without memory of its own, a text
// lacking counters is a failure, and an absent file means the process has ended. Reporting the
// torn text of process 7 as ok would pass off unread counters as zeros.
TEST_F(ProcFixtureTest, EachKindOfRollupAnswer) {
    mem::MappingCounts c;
    EXPECT_EQ(reader_->readRollup(30, c), ReadStatus::ok);
    EXPECT_EQ(c.referenced, 1500 * KiB);
    EXPECT_EQ(reader_->readRollup(4, c), ReadStatus::noMemory) << "nothing to show, still listed";
    EXPECT_EQ(reader_->readRollup(7, c), ReadStatus::failed) << "a torn text is no zero";
    // The directory exists but its rollup file does not, which gives the same answer as process
    // 31, which has no directory at all.
    EXPECT_EQ(reader_->readRollup(100000, c), ReadStatus::gone);
    EXPECT_EQ(reader_->readRollup(31, c), ReadStatus::gone);
    EXPECT_EQ(reader_->readOwnRollup(c), ReadStatus::ok);
}

// Writing 1 to this file asks the kernel to clear the referenced marks of the process's pages. The
// fixture file starts out empty, so the "1" found afterwards can only come from this call.
TEST_F(ProcFixtureTest, ClearingWritesOneToClearRefs) {
    EXPECT_EQ(reader_->clearReferenced(30), ReadStatus::ok);
    EXPECT_EQ(test_support::readFile(dir_.file("30/clear_refs")), "1");
    EXPECT_EQ(reader_->clearReferenced(31), ReadStatus::gone);
}

TEST_F(ProcFixtureTest, AMissingDirectoryOffersNothing) {
    auto none = mem::openProcMemoryReader(dir_.file("nowhere"));
    EXPECT_FALSE(none->offersMemInfo());
    EXPECT_FALSE(none->offersRollup());
    mem::MemInfo m;
    EXPECT_EQ(none->readMemInfo(m), ReadStatus::failed);
    // Starts with an entry on purpose: a failed listing must empty the list, or a caller could go
    // on working with pids from an earlier round.
    std::vector<ULONG> pids{1};
    EXPECT_EQ(none->listProcesses(pids), ReadStatus::failed);
    EXPECT_TRUE(pids.empty());
}

// Runs against the live system, so it checks statuses and rough facts instead of exact values. The
// child goes through its states in a fixed order: ended but not waited for, then waited for and
// gone.
TEST(ProcRealTest, OurselvesAZombieAKernelThreadAndAnEndedProcess) {
    auto reader = mem::openProcMemoryReader("/proc");
    ASSERT_TRUE(reader->offersMemInfo() && reader->offersRollup() && reader->offersClearRefs());
    mem::MemInfo m;
    EXPECT_EQ(reader->readMemInfo(m), ReadStatus::ok);
    mem::MappingCounts c;
    const auto self = static_cast<ULONG>(getpid());
    ASSERT_EQ(reader->readRollup(self, c), ReadStatus::ok);
    EXPECT_GT(c.privateBytes(), 0u);
    EXPECT_EQ(reader->clearReferenced(self), ReadStatus::ok);
    mem::MappingSplit split;
    ASSERT_EQ(reader->readMappings(self, split), ReadStatus::ok);
    EXPECT_GT(split.libraries.rss, 0u) << "the C library is mapped";
    EXPECT_GT(split.rest.rss, 0u);

    // A child that has ended but was not waited for holds no memory.
    pid_t zombie = fork();
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
    // which could otherwise print test output twice.
    if (zombie == 0) _exit(0);
    ASSERT_GT(zombie, 0);
    mem::ProcStat s;
    // The child may not have run yet when fork returns, so its state is polled, up to 2000 times
    // with a pause of 1 ms, about two seconds or somewhat more. The stat file stays readable
    // throughout, because the entry remains until waitpid below.
    for (int i = 0; i < 2000; ++i) { // until it has ended: its state says so
        ASSERT_EQ(reader->readStat(static_cast<ULONG>(zombie), s), ReadStatus::ok);
        if (s.zombie) break;
        usleep(1000);
    }
    // The loop also ends when its rounds run out, so this tells a zombie from a child that was too
    // slow; the next checks hold for a zombie only.
    ASSERT_TRUE(s.zombie);
    EXPECT_EQ(reader->readRollup(static_cast<ULONG>(zombie), c), ReadStatus::noMemory);
    EXPECT_EQ(reader->readMappings(static_cast<ULONG>(zombie), split), ReadStatus::noMemory);
    // Once waited for, it is gone.
    waitpid(zombie, nullptr, 0);
    EXPECT_EQ(reader->readRollup(static_cast<ULONG>(zombie), c), ReadStatus::gone);
    EXPECT_EQ(reader->clearReferenced(static_cast<ULONG>(zombie)), ReadStatus::gone);

    std::vector<ULONG> pids;
    ASSERT_EQ(reader->listProcesses(pids), ReadStatus::ok);
    for (ULONG pid : pids) {
        // A process may end between the listing and this read, so a failed read is passed over and
        // not counted as an error.
        if (reader->readStat(pid, s) != ReadStatus::ok || !s.kernelThread) continue;
        EXPECT_EQ(reader->readRollup(pid, c), ReadStatus::noMemory) << "kernel thread " << pid;
        // One kernel thread is enough. Reaching the end of the loop means none was found, as in a
        // container with its own pid namespace, and the test is then skipped, not failed.
        return;
    }
    GTEST_SKIP() << "no kernel thread is visible here";
}

} // namespace
