// The process status snapshot: its layout walked as readers walk it, its
// totals against /proc, full-width ids and a buffer that grows.
#include "platform/dos/dos.h"
#include "platform/dos/linux_backends.h"
#include "platform/dos/process_hold.h"
#include "tests/support/fake_dos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <filesystem>
#include <map>
#include <set>
#include <thread>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Walked {
    std::vector<const ProcStatusProcess*> processes;
    std::vector<std::vector<const ProcStatusThread*>> threads;
    ULONG globalThreads = 0;
};

// The traversal every reader uses, checking that each record lies inside
// the buffer.
Walked walk(const std::vector<BYTE>& buffer) {
    Walked w;
    auto* header = procStatusAt<ProcStatusHeader>(buffer, 0);
    EXPECT_NE(header, nullptr);
    if (!header) return w;
    auto* global = procStatusAt<ProcStatusGlobal>(buffer, header->globalRecord);
    EXPECT_NE(global, nullptr);
    if (global) w.globalThreads = global->threadCount;
    ULONG at = header->firstProcess;
    for (;;) {
        auto* p = procStatusAt<ProcStatusProcess>(buffer, at);
        EXPECT_NE(p, nullptr) << "the walk ran off the buffer";
        if (!p || p->recordType != kProcessRecord) break;
        w.processes.push_back(p);
        w.threads.emplace_back();
        at = p->firstThread;
        while (auto* t = procStatusAt<ProcStatusThread>(buffer, at)) {
            if (t->recordType != kThreadRecord) break;
            w.threads.back().push_back(t);
            at += sizeof(ProcStatusThread);
        }
    }
    return w;
}

std::string moduleName(ULONG handle) {
    char name[4096];
    return DosQueryModuleName(handle, sizeof name, name) == NO_ERROR ? name : "";
}

// Threads per process as /proc lists them now; 0 for one listed that ended
// before its threads could be read (it is still part of what was seen, so
// that two looks at a machine whose processes churn never look the same).
std::map<ULONG, ULONG> procTable() {
    std::map<ULONG, ULONG> table;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        auto name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ec;
        ULONG tasks = 0;
        for (auto it = std::filesystem::directory_iterator(e.path() / "task", ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
            ++tasks;
        table[static_cast<ULONG>(std::stoul(name))] = ec ? 0 : tasks;
    }
    return table;
}

// The thread ids of every process /proc lists now.
std::map<ULONG, std::set<ULONG>> procThreads() {
    std::map<ULONG, std::set<ULONG>> table;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        auto name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ec;
        auto& tids = table[static_cast<ULONG>(std::stoul(name))];
        for (auto it = std::filesystem::directory_iterator(e.path() / "task", ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
            tids.insert(static_cast<ULONG>(std::stoul(it->path().filename().string())));
    }
    return table;
}

// How many threads both looks list (same process, same id): those lived
// through whatever was counted between the looks.
ULONG threadsInBoth(const std::map<ULONG, std::set<ULONG>>& before,
                    const std::map<ULONG, std::set<ULONG>>& after) {
    ULONG n = 0;
    for (const auto& [pid, tids] : before) {
        auto it = after.find(pid);
        if (it == after.end()) continue;
        for (ULONG tid : tids)
            n += it->second.count(tid) ? 1u : 0u;
    }
    return n;
}

struct Totals {
    ULONG processes = 0;
    ULONG threads = 0;
};

Totals totalsOf(const std::map<ULONG, ULONG>& table) {
    Totals t;
    for (const auto& [pid, threads] : table)
        ++t.processes, t.threads += threads;
    return t;
}

// What lived through both looks (same thread count), and what any look saw.
struct Bounds {
    std::map<ULONG, ULONG> stable;
    Totals low, high;
};

Bounds boundsOf(const std::map<ULONG, ULONG>& before, const std::map<ULONG, ULONG>& after) {
    Bounds b;
    std::map<ULONG, ULONG> any = before;
    for (const auto& [pid, threads] : after) {
        auto it = before.find(pid);
        if (it != before.end() && it->second == threads && threads > 0) b.stable[pid] = threads;
        any[pid] = std::max(any[pid], threads);
    }
    b.low = totalsOf(b.stable);
    b.high = totalsOf(any);
    return b;
}

// Threads that idle until the end of the scope, whatever way it is left.
struct IdleThreads {
    explicit IdleThreads(int n) {
        for (int i = 0; i < n; ++i)
            threads.emplace_back([this] {
                while (!stop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
    }
    ~IdleThreads() {
        stop = true;
        for (auto& t : threads)
            t.join();
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
};

TEST(ProcStatus, TotalsAgreeWithProcAndThisProcessIsListed) {
    IdleThreads extra(3);
    // Other programs start and end meanwhile (tests run in parallel): every
    // process and thread that lived through the snapshot must be in it, and
    // the totals must lie between what /proc showed.
    auto before = procTable();
    const auto threadsBefore = procThreads();
    std::vector<BYTE> buffer;
    ASSERT_EQ(DosQProcStatus(buffer), NO_ERROR);
    const auto threadsAfter = procThreads();
    auto bounds = boundsOf(before, procTable());
    Walked w = walk(buffer);
    std::map<ULONG, ULONG> listed;
    ULONG records = 0;
    for (std::size_t i = 0; i < w.processes.size(); ++i) {
        listed[w.processes[i]->pid] = static_cast<ULONG>(w.threads[i].size());
        EXPECT_EQ(w.processes[i]->threadCount, w.threads[i].size());
        records += static_cast<ULONG>(w.threads[i].size());
    }
    EXPECT_EQ(w.globalThreads, records);
    EXPECT_EQ(listed.size(), w.processes.size()) << "a process listed twice";
    for (const auto& [pid, threads] : bounds.stable) {
        auto it = listed.find(pid);
        ASSERT_NE(it, listed.end()) << "process " << pid << " missing";
    }
    // Threads may come and go between the looks, even where their number
    // is the same in both: those in both must be listed.
    for (std::size_t i = 0; i < w.processes.size(); ++i) {
        const ULONG pid = w.processes[i]->pid;
        auto was = threadsBefore.find(pid), is = threadsAfter.find(pid);
        if (was == threadsBefore.end() || is == threadsAfter.end()) continue;
        std::set<ULONG> tids;
        for (const ProcStatusThread* t : w.threads[i])
            tids.insert(t->tid);
        for (ULONG tid : was->second) {
            if (is->second.count(tid) == 0) continue; // ended meanwhile
            EXPECT_TRUE(tids.count(tid)) << "thread " << tid << " of " << pid;
        }
    }
    EXPECT_GE(w.processes.size(), bounds.low.processes);
    EXPECT_LE(w.processes.size(), bounds.high.processes + 20);
    EXPECT_GE(records, threadsInBoth(threadsBefore, threadsAfter));
    EXPECT_LE(records, bounds.high.threads + 50);

    const ProcStatusProcess* self = nullptr;
    std::size_t selfIndex = 0;
    for (std::size_t i = 0; i < w.processes.size(); ++i)
        if (w.processes[i]->pid == static_cast<ULONG>(getpid()))
            self = w.processes[i], selfIndex = i;
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->parentPid, static_cast<ULONG>(getppid()));
    EXPECT_EQ(moduleName(self->moduleHandle), platform::executablePath());
    // Earlier tests may have left worker threads: count what /proc lists.
    std::size_t tasks = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++tasks;
    EXPECT_GE(tasks, 4u);
    EXPECT_EQ(self->threadCount, tasks);
    ASSERT_EQ(w.threads[selfIndex].size(), tasks);
    EXPECT_EQ(w.threads[selfIndex][0]->tid, static_cast<ULONG>(getpid()));
    EXPECT_EQ(w.threads[selfIndex][0]->state, 5) << "the thread taking the snapshot runs";
    bool platformModule = false;
    ASSERT_NE(self->moduleList, 0u);
    for (ULONG i = 0; i < self->moduleCount; ++i) {
        auto* handle = procStatusAt<ULONG>(buffer, self->moduleList + i * 4);
        ASSERT_NE(handle, nullptr);
        platformModule |= moduleName(*handle).ends_with("/libveltrix_platform.so");
    }
    EXPECT_TRUE(platformModule);
}

// Processes that end while the snapshot reads them are a normal result:
// the snapshot stays whole however much they churn.
TEST(ProcStatus, ProcessesEndingMidReadLeaveAWholeSnapshot) {
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        while (!stop) {
            pid_t child = fork();
            if (child == 0) _exit(0);
            if (child > 0) waitpid(child, nullptr, 0);
        }
    });
    std::vector<BYTE> buffer;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(DosQProcStatus(buffer), NO_ERROR);
        Walked w = walk(buffer);
        ULONG records = 0;
        for (std::size_t p = 0; p < w.processes.size(); ++p) {
            EXPECT_EQ(w.processes[p]->threadCount, w.threads[p].size());
            records += static_cast<ULONG>(w.threads[p].size());
        }
        EXPECT_EQ(w.globalThreads, records);
        EXPECT_GT(w.processes.size(), 1u);
    }
    stop = true;
    churn.join();
}

TEST(ProcStatus, CheapCountsAgreeWithProc) {
    // Exact on a quiet machine; between the two looks on a busy one.
    bool exact = false;
    for (int attempt = 0; attempt < 10 && !exact; ++attempt) {
        auto before = procTable();
        const auto threadsBefore = procThreads();
        ULONG processes = 0, threads = 0;
        ASSERT_EQ(DosQueryProcessCounts(&processes, &threads), NO_ERROR);
        const auto threadsAfter = procThreads();
        auto after = procTable();
        auto bounds = boundsOf(before, after);
        exact =
            before == after && processes == bounds.low.processes && threads == bounds.low.threads;
        if (attempt == 9) {
            EXPECT_GE(processes, bounds.low.processes);
            EXPECT_LE(processes, bounds.high.processes + 20);
            EXPECT_GE(threads, threadsInBoth(threadsBefore, threadsAfter));
            EXPECT_LE(threads, bounds.high.threads + 50);
        }
    }
}

// /proc read in pieces (a buffer too small for the directory) counts the
// same, and the buffer grows so that later counts read it in one piece.
TEST(ProcStatus, CountsReadInPiecesAgreeWithProc) {
    platform::dos::setProcessEntryBuffer(512);
    bool within = false;
    for (int attempt = 0; attempt < 20 && !within; ++attempt) {
        auto before = procTable();
        ULONG processes = 0, threads = 0;
        ASSERT_EQ(DosQueryProcessCounts(&processes, &threads), NO_ERROR);
        const Bounds b = boundsOf(before, procTable());
        ASSERT_GE(processes, b.low.processes) << "a piece was left out";
        within = processes <= b.high.processes + 3;
    }
    EXPECT_TRUE(within);
    platform::dos::setProcessEntryBuffer(64 * 1024);
}

// Ids beyond 16 bits, many processes (more than 64 KB of records), and
// processes without threads, through the fake process table.
TEST(ProcStatus, FullWidthIdsAndAGrowingBuffer) {
    fakes::FakeProcesses fake;
    fake.add(70000, "/usr/bin/first", 2).modules = {"/lib/libc.so.6", "/lib/libm.so.6"};
    fake.add(131073, "", 0);
    for (ULONG i = 0; i < 3000; ++i)
        fake.add(200000 + i * 10, "/usr/bin/many", 1);
    fake.add(4'000'000, "/usr/bin/last", 0);
    std::vector<BYTE> buffer;
    ASSERT_EQ(DosQProcStatus(buffer), NO_ERROR);
    EXPECT_GT(buffer.size(), 65535u);
    Walked w = walk(buffer);
    ASSERT_EQ(w.processes.size(), 3003u);
    EXPECT_EQ(w.globalThreads, 3002u);
    EXPECT_EQ(w.processes[0]->pid, 70000u);
    ASSERT_EQ(w.threads[0].size(), 2u);
    EXPECT_EQ(w.threads[0][1]->tid, 70001u);
    EXPECT_EQ(moduleName(w.processes[0]->moduleHandle), "/usr/bin/first");
    ASSERT_EQ(w.processes[0]->moduleCount, 2u);
    EXPECT_EQ(moduleName(*procStatusAt<ULONG>(buffer, w.processes[0]->moduleList + 4)),
              "/lib/libm.so.6");
    EXPECT_EQ(w.processes[1]->pid, 131073u);
    EXPECT_EQ(w.processes[1]->moduleHandle, 0u);
    EXPECT_TRUE(w.threads[1].empty());
    EXPECT_EQ(w.processes[2]->pid, 200000u);
    EXPECT_EQ(w.processes.back()->pid, 4'000'000u);
    EXPECT_EQ(w.processes[5]->moduleHandle, w.processes[6]->moduleHandle) << "one handle per file";

    fake.table.clear();
    ASSERT_EQ(DosQProcStatus(buffer), NO_ERROR);
    EXPECT_TRUE(walk(buffer).processes.empty());
    fake.error = ERROR_ACCESS_DENIED;
    EXPECT_EQ(DosQProcStatus(buffer), ERROR_ACCESS_DENIED);
}

TEST(ProcStatus, ModuleNamesAndShortBuffers) {
    fakes::FakeProcesses fake;
    fake.add(10, "/opt/a/rather/long/path/to/the/program", 1);
    std::vector<BYTE> buffer;
    ASSERT_EQ(DosQProcStatus(buffer), NO_ERROR);
    ULONG handle = walk(buffer).processes.at(0)->moduleHandle;
    char name[8];
    EXPECT_EQ(DosQueryModuleName(handle, sizeof name, name), ERROR_BAD_LENGTH);
    EXPECT_STREQ(name, "/opt/a/");
    EXPECT_EQ(DosQueryModuleName(0, sizeof name, name), ERROR_INVALID_HANDLE);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(DosQueryModuleName(0xFFFFFF, sizeof name, name), ERROR_INVALID_HANDLE);
    ULONG p = 9, t = 9;
    EXPECT_EQ(DosQueryProcessCounts(&p, &t), NO_ERROR);
    EXPECT_EQ(p, 1u);
    EXPECT_EQ(t, 1u);
}

// The counts follow the machine: children that come are counted, and no
// longer once they are gone. Other programs start and end meanwhile (tests
// run in parallel): what lived through two looks at /proc was running during
// a count taken between them, and a count within what either look saw, give
// or take a few short-lived programs, is a count of now.
TEST(ProcStatus, CheapCountsFollowProcessesThatStartAndEnd) {
    constexpr int kChildren = 5, kShortLived = 3;
    auto followsProc = [] {
        bool within = false;
        for (int attempt = 0; attempt < 20 && !within; ++attempt) {
            auto before = procTable();
            ULONG processes = 0, threads = 0;
            EXPECT_EQ(DosQueryProcessCounts(&processes, &threads), NO_ERROR);
            const Bounds b = boundsOf(before, procTable());
            if (processes < b.low.processes) return false;
            within = processes <= b.high.processes + kShortLived;
        }
        return within;
    };
    ULONG warm = 0, threads = 0;
    ASSERT_EQ(DosQueryProcessCounts(&warm, &threads), NO_ERROR);
    std::vector<pid_t> children;
    for (int i = 0; i < kChildren; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            pause();
            _exit(0);
        }
        children.push_back(child);
    }
    EXPECT_TRUE(followsProc()) << "new processes are counted";
    for (pid_t child : children)
        kill(child, SIGKILL);
    for (pid_t child : children)
        waitpid(child, nullptr, 0);
    EXPECT_TRUE(followsProc()) << "ended processes are no longer counted";
}

TEST(KillProcess, EndsTheProcessItNames) {
    pid_t child = fork();
    if (child == 0) {
        execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, static_cast<ULONG>(child)), NO_ERROR);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    // The pid is gone now (reaped): nothing is hit.
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, static_cast<ULONG>(child)), ERROR_INVALID_PROCID);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, 0x7FFFFFF0), ERROR_INVALID_PROCID);
    EXPECT_EQ(DosKillProcess(DKP_PROCESSTREE, 1), ERROR_INVALID_PARAMETER);
}

// The start time /proc gives a process now (field 22 of its stat line).
std::uint64_t startTicksOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string f;
    for (int i = 3; i <= 22 && fields >> f; ++i) {
    }
    return std::stoull(f);
}

const ProcStatusProcess* recordOf(const std::vector<BYTE>& buffer, pid_t pid) {
    for (const ProcStatusProcess* p : walk(buffer).processes)
        if (p->pid == static_cast<ULONG>(pid)) return p;
    return nullptr;
}

// A child that sleeps until it is ended, and is reaped whatever happens.
struct Sleeper {
    pid_t pid = -1;
    Sleeper() {
        pid = fork();
        if (pid == 0) {
            execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Sleeper() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // How it ended: the signal, or 0 while it runs.
    int endedBy() {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return 0;
        pid = -1;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    bool running() const { return pid > 0 && kill(pid, 0) == 0; }
};

TEST(StatLine, FieldsAfterANameOfAnyShape) {
    struct Case {
        const char* name;
        std::string line;
        bool whole;
        char state;
        ULONG parent;
        LONG priority;
        ULONG threads;
        std::uint64_t start;
    };
    // pid (comm) state ppid pgrp session tty tpgid flags minflt cminflt majflt
    // cmajflt utime stime cutime cstime priority nice threads itreal starttime ...
    const std::string rest = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    const std::vector<Case> cases = {
        {"ordinary", "42 (bash) S 1 42 42 34816 42 4194304 9 0 0 0 7 3 0 0 20 0 1 0 123456" + rest,
         true, 'S', 1, 20, 1, 123456},
        {"blanks and parentheses in the name",
         "43 (a (b) c) R 2 43 43 0 -1 4194304 0 0 0 0 0 0 0 0 39 19 4 0 77" + rest, true, 'R', 2,
         39, 4, 77},
        {"a line break in the name",
         "44 (two\nlines) T 1 44 44 0 -1 0 0 0 0 0 0 0 0 0 25 5 1 0 9" + rest, true, 'T', 1, 25, 1,
         9},
        {"a real-time thread's negative priority",
         "45 (rt) S 1 45 45 0 -1 0 0 0 0 0 0 0 0 0 -51 0 2 0 88" + rest, true, 'S', 1, -51, 2, 88},
        {"a start time beyond 32 bits",
         "46 (old) S 1 46 46 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 8589934597" + rest, true, 'S', 1, 20,
         1, 8589934597ull},
        {"cut short: the task ended mid-read", "47 (gone) Z 1 47 47 0 -1 0 0", false, 0, 0, 0, 0,
         0},
        {"no name at all", "48 gone", false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::dos::StatLine f;
        ASSERT_EQ(platform::dos::parseStatLine(c.line, f), c.whole);
        if (!c.whole) continue;
        EXPECT_EQ(f.state, c.state);
        EXPECT_EQ(f.parentPid, c.parent);
        EXPECT_EQ(f.priority, c.priority);
        EXPECT_EQ(f.threads, c.threads);
        EXPECT_EQ(f.startTicks, c.start);
    }
}

// The cheap look: the same processes as the full snapshot, each with its
// executable, thread count and start time, but without thread records.
TEST(ProcStatus, ProcessesOnlyHasEveryProcessWithoutItsThreads) {
    IdleThreads extra(2);
    std::vector<BYTE> full, cheap;
    ASSERT_EQ(DosQProcStatus(full, PS_EVERYTHING), NO_ERROR);
    ASSERT_EQ(DosQProcStatus(cheap, PS_PROCESSES), NO_ERROR);
    Walked w = walk(cheap);
    ULONG counted = 0;
    for (std::size_t i = 0; i < w.processes.size(); ++i) {
        EXPECT_TRUE(w.threads[i].empty());
        EXPECT_EQ(w.processes[i]->moduleCount, 0u);
        counted += w.processes[i]->threadCount;
    }
    EXPECT_EQ(w.globalThreads, counted);
    const ProcStatusProcess* self = recordOf(cheap, getpid());
    ASSERT_NE(self, nullptr);
    std::size_t tasks = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++tasks;
    EXPECT_EQ(self->threadCount, tasks);
    EXPECT_EQ(moduleName(self->moduleHandle), platform::executablePath());
    EXPECT_EQ(self->startTime, static_cast<ULONG>(startTicksOf(getpid())));
    EXPECT_EQ(self->parentPid, static_cast<ULONG>(getppid()));
    const ProcStatusProcess* fullSelf = recordOf(full, getpid());
    ASSERT_NE(fullSelf, nullptr);
    EXPECT_EQ(fullSelf->startTime, self->startTime);
    EXPECT_EQ(fullSelf->moduleHandle, self->moduleHandle);
    EXPECT_EQ(DosQProcStatus(cheap, 7), ERROR_INVALID_PARAMETER);
}

TEST(ProcStatus, ProcessesOnlyThroughTheFakeTable) {
    fakes::FakeProcesses fake;
    fake.add(70000, "/usr/bin/first", 3).modules = {"/lib/libc.so.6"};
    fake.add(2, "", 1);
    std::vector<BYTE> buffer;
    ASSERT_EQ(DosQProcStatus(buffer, PS_PROCESSES), NO_ERROR);
    Walked w = walk(buffer);
    ASSERT_EQ(w.processes.size(), 2u);
    EXPECT_EQ(w.processes[0]->threadCount, 3u);
    EXPECT_TRUE(w.threads[0].empty());
    EXPECT_EQ(w.processes[0]->moduleCount, 0u);
    EXPECT_EQ(w.processes[0]->startTime, 71000u);
    EXPECT_EQ(moduleName(w.processes[0]->moduleHandle), "/usr/bin/first");
    EXPECT_EQ(w.globalThreads, 4u);
}

TEST(HoldProcess, EndsTheHeldProcessAndOnlyIt) {
    Sleeper child;
    ASSERT_GT(child.pid, 0);
    std::vector<BYTE> buffer;
    ASSERT_EQ(DosQProcStatus(buffer, PS_PROCESSES), NO_ERROR);
    const ProcStatusProcess* record = recordOf(buffer, child.pid);
    ASSERT_NE(record, nullptr);
    platform::processes::Hold hold;
    ASSERT_EQ(platform::processes::hold(*record, hold), NO_ERROR);
    EXPECT_TRUE(hold.held());
    EXPECT_EQ(hold.pid(), static_cast<ULONG>(child.pid));
    EXPECT_EQ(platform::processes::terminate(hold), NO_ERROR);
    EXPECT_EQ(child.endedBy(), SIGTERM);
    // Ended (and reaped, so its id is free for another): the hold reaches nothing.
    EXPECT_EQ(platform::processes::terminate(hold), ERROR_INVALID_PROCID);
    hold.release();
    EXPECT_FALSE(hold.held());
    EXPECT_EQ(platform::processes::terminate(hold), ERROR_INVALID_PROCID);
}

// A record names a process by id and start time: a process that has the
// id now but started at another time is someone else.
TEST(HoldProcess, RefusesWhatTheRecordDoesNotName) {
    Sleeper child;
    ASSERT_GT(child.pid, 0);
    std::vector<BYTE> buffer;
    ASSERT_EQ(DosQProcStatus(buffer, PS_PROCESSES), NO_ERROR);
    const ProcStatusProcess* found = recordOf(buffer, child.pid);
    ASSERT_NE(found, nullptr);
    ProcStatusProcess other = *found;
    other.startTime += 1;
    platform::processes::Hold hold;
    EXPECT_EQ(platform::processes::hold(other, hold), ERROR_INVALID_PROCID);
    EXPECT_FALSE(hold.held());
    EXPECT_TRUE(child.running()) << "nothing was sent";

    ProcStatusProcess none{};
    none.pid = 0x7FFFFFF0;
    EXPECT_EQ(platform::processes::hold(none, hold), ERROR_INVALID_PROCID);
    none.pid = 0;
    EXPECT_EQ(platform::processes::hold(none, hold), ERROR_INVALID_PROCID);
}

TEST(HoldProcess, AZombieHasEndedAlready) {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    // Not reaped yet: it stays a zombie until waited for.
    const auto isZombie = [child] {
        std::ifstream in("/proc/" + std::to_string(child) + "/stat");
        std::string line;
        std::getline(in, line);
        return line.size() > line.rfind(')') + 2 && line[line.rfind(')') + 2] == 'Z';
    };
    for (int i = 0; i < 500 && !isZombie(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(isZombie());
    std::vector<BYTE> buffer;
    ASSERT_EQ(DosQProcStatus(buffer, PS_PROCESSES), NO_ERROR);
    const ProcStatusProcess* record = recordOf(buffer, child);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->status, 0x44u);
    EXPECT_EQ(record->moduleHandle, 0u) << "a zombie's executable is gone";
    platform::processes::Hold hold;
    EXPECT_EQ(platform::processes::hold(*record, hold), ERROR_INVALID_PROCID);
    waitpid(child, nullptr, 0);
}

// Another user's process: held, but not ours to end. Needs a second user,
// so it runs where the tests run as root (a child takes another user's id).
TEST(HoldProcess, AnotherUsersProcessIsNotOursToEnd) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    Sleeper target; // root's
    ASSERT_GT(target.pid, 0);
    std::vector<BYTE> buffer;
    ASSERT_EQ(DosQProcStatus(buffer, PS_PROCESSES), NO_ERROR);
    const ProcStatusProcess* found = recordOf(buffer, target.pid);
    ASSERT_NE(found, nullptr);
    const ProcStatusProcess record = *found;
    const pid_t other = fork();
    if (other == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        platform::processes::Hold hold;
        const APIRET held = platform::processes::hold(record, hold);
        if (held != NO_ERROR) _exit(11);
        _exit(platform::processes::terminate(hold) == ERROR_ACCESS_DENIED ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no other user; 11: not held; 12: not refused";
    EXPECT_TRUE(target.running());
}

} // namespace
