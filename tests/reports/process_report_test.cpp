// The process status report over snapshots the test gives (through the
// fake process table, laid out by the real snapshot code, or made by hand
// where the layout itself is at fault): every line form, the numbering,
// the totals, the title prefix, and Esc.
#include "reports/process_report.h"

#include "platform/dos/dos.h"
#include "platform/pm/null_driver.h"
#include "tests/harness/pm_harness.h"
#include "tests/support/fake_dos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using platform::dos::ProcessFacts;
using platform::dos::ThreadFacts;

// What the report did, in order: lines as "text", title prefixes as
// "[title] text", the window's own prefix back as "[own title]".
struct Recorder {
    std::vector<std::string> events;
    // The callbacks hold this recorder's address, so it must stay in place while a sink is in use.
    // Sinks may be made afresh for each call, as they add to the same events.
    ProcessReportSink sink() {
        return {[this](const std::string& l) { events.push_back(l); },
                [this](const std::string& t) { events.push_back("[title] " + t); },
                [this] { events.push_back("[own title]"); }};
    }
    // Tells lines from titles by the leading bracket alone, so a listed line that began with one
    // would be left out here.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.rfind("[", 0) != 0) out.push_back(e);
        return out;
    }
};

// The priority comes signed and is stored unsigned, as the facts keep it. A negative one such as
// -51 has to come out of the report as -51 again.
ThreadFacts thread(ULONG tid, LONG priority, UCHAR state, ULONG systemMs, ULONG userMs) {
    ThreadFacts t;
    t.tid = tid;
    t.priority = static_cast<ULONG>(priority);
    t.state = state;
    t.systemMs = systemMs;
    t.userMs = userMs;
    return t;
}

// The parameter is not read: DosQProcStatus takes no table, so asking for one makes the caller
// have a fake in place while the snapshot is taken.
std::vector<BYTE> snapshotOf(const fakes::FakeProcesses&) {
    std::vector<BYTE> buffer;
    EXPECT_EQ(DosQProcStatus(buffer, PS_EVERYTHING), NO_ERROR);
    return buffer;
}

// The whole listing, without Esc.
Recorder runOver(std::vector<BYTE> snapshot, const std::string& date = "30.06.1997",
                 const std::string& time = "18:05:07") {
    // Begin writes the heading, and each Next that answers true has listed one process. The Next
    // that answers false has written the totals, so the loop has to run to its end for a whole
    // listing.
    Recorder r;
    ProcessReport report;
    ProcessReport_Begin(report, std::move(snapshot), date, time, r.sink());
    while (ProcessReport_Next(report, r.sink())) {
    }
    return r;
}

std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

TEST(ProcessReport, EveryLineOfAListingByItsExactForm) {
    fakes::FakeProcesses fake;
    // The last argument is the number of threads the fake makes by itself. It is 0 here because
    // the threads are given below with their own numbers.
    ProcessFacts& p = fake.add(70000, "/usr/bin/editor", 0);
    p.parentPid = 1;
    p.type = 2;
    p.session = 5;
    p.sharedMemCount = 3;
    p.modules = {"/lib/libc.so.6", "/lib/libm.so.6"};
    // The three times add up to 120 + 0 + 100000 = 100120 for the system and 340 + 7 + 0 = 347 for
    // the user, which both total lines must show. 100000 is wider than its five places and pushes
    // the rest of its line along instead of being cut.
    p.threads = {thread(70000, 20, 1, 120, 340), thread(70001, -51, 5, 0, 7),
                 thread(70002, 39, 9, 100000, 0)};
    const Recorder r = runOver(snapshotOf(fake));
    // A thread line's first part is 50 characters here: TID=70000 is one wider than its field.
    const std::vector<std::string> expected = {
        "[title] (Press ESC to stop...)",
        "",
        "30.06.1997 18:05:07 Process Status:",
        "-----------------------------------",
        "[title] (Press ESC to stop...) Process #2 of 2 ",
        "",
        "PID=70000 Parent_PID=1     /usr/bin/editor",
        "   Type=2    Status=0x00 Screen_group=5  16b_Semaphore=0   Shared_Mem_Segments=3",
        "   Module list (count=2):",
        "   /lib/libc.so.6",
        "   /lib/libm.so.6",
        "   Thread list (count=3):",
        "   TID=70000 Priority=20    State=1 (Ready to run) System Time=120   User Time=340  ",
        "   TID=70001 Priority=-51   State=5 (Running)      System Time=0     User Time=7    ",
        "   TID=70002 Priority=39    State=9 (Frozen)       System Time=100000 User Time=0    ",
        blanks(50) + " ----------------- ---------------",
        "   Total time for Process PID=70000:" + blanks(14) + " System Time=100120 User Time=347  ",
        "",
        "General total time:" + blanks(31) + " System Time=100120 User Time=347  ",
        "Total number of processes:2",
        "[own title]",
        "Total number of threads  :3",
    };
    // Compares the events and not just the lines, so the place of the titles counts too: the own
    // title returns between the two closing counts.
    EXPECT_EQ(r.events, expected);
}

// N process records are listed as processes 2 to N+1 of N+1.
TEST(ProcessReport, ProcessesAreNumberedFromTwoToOneMoreThanTheRecords) {
    // With no records at all there is no process title, yet the closing line still counts one
    // process. With three, the titles run from #2 of 4 to #4 of 4.
    for (int n : {0, 1, 3}) {
        SCOPED_TRACE(n);
        fakes::FakeProcesses fake;
        for (int i = 0; i < n; ++i)
            fake.add(static_cast<ULONG>(10 + i), "/bin/p", 1);
        const Recorder r = runOver(snapshotOf(fake));
        std::vector<std::string> titles;
        // The longer prefix leaves out the opening title, which has no process number.
        for (const std::string& e : r.events)
            if (e.rfind("[title] (Press ESC to stop...) Process", 0) == 0) titles.push_back(e);
        std::vector<std::string> expected;
        for (int k = 2; k <= n + 1; ++k)
            expected.push_back("[title] (Press ESC to stop...) Process #" + std::to_string(k) +
                               " of " + std::to_string(n + 1) + " ");
        EXPECT_EQ(titles, expected);
        const auto lines = r.lines();
        ASSERT_GE(lines.size(), 2u);
        // Each record was given one thread, so the threads add up to n while the processes add up
        // to n + 1: the extra process brings no thread.
        EXPECT_EQ(lines[lines.size() - 2], "Total number of processes:" + std::to_string(n + 1));
        EXPECT_EQ(lines.back(), "Total number of threads  :" + std::to_string(n));
        EXPECT_EQ(r.events[r.events.size() - 2], "[own title]");
    }
}

TEST(ProcessReport, WithoutModulesOrThreadsOnlyTheThreadHeadingAndAZeroTotalRemain) {
    fakes::FakeProcesses fake;
    fake.add(4, "", 0).parentPid = 2; // a process without a module: an empty name
    const Recorder r = runOver(snapshotOf(fake));
    // The first three lines are the blank one, the heading and its underline. The six from index 3
    // belong to the process; without modules the module heading is missing, while the thread
    // heading stays with a count of 0.
    const std::vector<std::string> lines = r.lines();
    // The widths of a thread line's first part with narrow numbers: 49.
    const std::vector<std::string> process(lines.begin() + 3, lines.begin() + 9);
    EXPECT_EQ(process, (std::vector<std::string>{
                           "",
                           "PID=4     Parent_PID=2     ",
                           "   Type=4    Status=0x00 Screen_group=0  16b_Semaphore=0   "
                           "Shared_Mem_Segments=0",
                           "   Thread list (count=0):",
                           blanks(49) + " ----------------- ---------------",
                           "   Total time for Process PID=4    :" + blanks(13) +
                               " System Time=0     User Time=0    ",
                       }));
}

TEST(ProcessReport, ThreadStatesShowTheirTextsFourteenCharactersWide) {
    // The last three states have no text of their own and fall back to the unknown one. 255 also
    // tests a number of three digits, wider than its field.
    const std::vector<std::pair<UCHAR, std::string>> cases = {
        {1, "(Ready to run)"},   {2, "(Blocked)     "}, {5, "(Running)     "},
        {9, "(Frozen)      "},   {0, "(Unknown)     "}, {3, "(Unknown)     "},
        {255, "(Unknown)     "},
    };
    fakes::FakeProcesses fake;
    ProcessFacts& p = fake.add(10, "/bin/p", 0);
    for (const auto& [state, text] : cases)
        p.threads.push_back(thread(10, 20, state, 0, 0));
    const std::vector<std::string> lines = runOver(snapshotOf(fake)).lines();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].second);
        // Three heading lines, then a blank one, the PID line, the Type line and the thread
        // heading come before the first thread, which is therefore at index 7.
        const std::string& line = lines.at(7 + i);
        const std::string state = "State=" + std::to_string(cases[i].first);
        const std::size_t at = line.find(state);
        ASSERT_NE(at, std::string::npos) << line;
        // The number takes at least two places.
        const std::size_t number = std::max<std::size_t>(state.size() - 6, 2);
        // Six characters are "State=", and the text follows the number's places. For 1 the number
        // has one digit and one blank, so the text starts at 8; for 255 three digits take it to 9
        // with no blank between.
        EXPECT_EQ(line.substr(at + 6 + number, 14), cases[i].second) << line;
    }
}

TEST(ProcessReport, TheGeneralTotalIsTheSumOfTheProcessTotals) {
    fakes::FakeProcesses fake;
    // Times that add up beyond 32 bits.
    fake.add(10, "/bin/a", 0).threads = {thread(10, 20, 2, 0xF0000000u, 5),
                                         thread(11, 20, 2, 0xF0000000u, 6)};
    // The largest 32-bit value on the user side, so that adding the 11 of the first process passes
    // 32 bits there too: 4294967306.
    fake.add(20, "/bin/b", 0).threads = {thread(20, 20, 2, 7, 0xFFFFFFFFu)};
    fake.add(30, "/bin/c", 0);
    const std::vector<std::string> lines = runOver(snapshotOf(fake)).lines();
    // Summed from the printed process lines, so the general total is held against what the reader
    // sees; the two checks after the loop then hold that sum against the times given above.
    unsigned long long system = 0, user = 0;
    for (const std::string& l : lines) {
        if (l.find("Total time for Process") == std::string::npos) continue;
        unsigned long long s = 0, u = 0;
        // A blank in the format matches any run of blanks, so the padding after a narrow number
        // does not matter. Both numbers must be read for the line to count.
        ASSERT_EQ(std::sscanf(l.c_str() + l.find("System Time="), "System Time=%llu User Time=%llu",
                              &s, &u),
                  2)
            << l;
        system += s;
        user += u;
    }
    EXPECT_EQ(system, 2ull * 0xF0000000u + 7);
    EXPECT_EQ(user, 11ull + 0xFFFFFFFFu);
    // The general total is followed by the two counts, which makes it the third line from the end.
    // Its numbers are wider than five places, so no padding follows them.
    const std::string& general = lines.at(lines.size() - 3);
    EXPECT_EQ(general, "General total time:" + blanks(30) + " System Time=" +
                           std::to_string(system) + " User Time=" + std::to_string(user));
}

TEST(ProcessReport, NamesAreShownOnOneLineAndCutTo200Characters) {
    fakes::FakeProcesses fake;
    // A line break or a byte that is no plain character would spoil the one line per name; each is
    // shown as a single question mark. The blank in the second process's path stays as it is.
    fake.add(10, "/tmp/two\nlines", 1).modules = {"/tmp/lib\xFF.so", std::string(300, 'm')};
    fake.add(11, "/opt/My Program/run", 1);
    const std::vector<std::string> lines = runOver(snapshotOf(fake)).lines();
    // Index 4 is the PID line of the first process. The Type line and the module heading follow,
    // so its two modules are at 7 and 8.
    EXPECT_EQ(lines.at(4), "PID=10    Parent_PID=1     /tmp/two?lines");
    EXPECT_EQ(lines.at(7), "   /tmp/lib?.so");
    EXPECT_EQ(lines.at(8), "   " + std::string(200, 'm'));
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "PID=11    Parent_PID=1     /opt/My Program/run"),
        lines.end());
}

// A layout at fault never runs the listing off its buffer or round in a
// circle: what can be read is listed, the rest ends it.
TEST(ProcessReport, ABrokenSnapshotEndsTheListingWhereItBreaks) {
    struct Case {
        const char* name;
        std::vector<BYTE> snapshot;
        int listed;
    };
    fakes::FakeProcesses fake;
    fake.add(10, "/bin/a", 2);
    fake.add(20, "/bin/b", 1);
    const std::vector<BYTE> whole = snapshotOf(fake);
    // Ends ten bytes into the second thread record of the first process. That process is still
    // listed, but the second one lies behind the cut and is not reached.
    std::vector<BYTE> cut(whole.begin(), whole.begin() + sizeof(ProcStatusHeader) +
                                             sizeof(ProcStatusGlobal) + sizeof(ProcStatusProcess) +
                                             sizeof(ProcStatusThread) + 10);
    // The record is copied out, changed and copied back, because the bytes of the buffer need not
    // be aligned for the structure.
    std::vector<BYTE> circle = whole;
    ProcStatusProcess first;
    const ULONG firstAt = sizeof(ProcStatusHeader) + sizeof(ProcStatusGlobal);
    std::memcpy(&first, circle.data() + firstAt, sizeof first);
    // The thread chain now leads to the process record itself. Followed without a check, it would
    // be read as a thread.
    first.firstThread = firstAt; // points back at itself
    std::memcpy(circle.data() + firstAt, &first, sizeof first);
    const std::vector<Case> cases = {
        {"whole", whole, 2},
        {"empty", {}, 0},
        {"only a header", std::vector<BYTE>(sizeof(ProcStatusHeader), 0), 0},
        {"cut in a thread record", cut, 1},
        {"a record that points back at itself", circle, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = runOver(c.snapshot).lines();
        int listed = 0;
        for (const std::string& l : lines)
            listed += l.rfind("PID=", 0) == 0 ? 1 : 0;
        EXPECT_EQ(listed, c.listed);
        // The totals are written even after a break and count what was listed: 2 for the cut
        // snapshot, though the whole one gives 3.
        EXPECT_EQ(lines.at(lines.size() - 2),
                  "Total number of processes:" + std::to_string(c.listed + 1));
    }
}

TEST(ProcessReport, EscEndsTheListingAfterTheProcessJustListed) {
    fakes::FakeProcesses fake;
    for (ULONG pid : {10u, 20u, 30u, 40u})
        fake.add(pid, "/bin/p", 1);
    struct Case {
        int pressedAfter; // checks answered No before it
        std::string last;
    };
    // The process number is one more than the checks, since numbering starts at 2. The last case
    // stops after the fourth and last process: the totals come with the Next after it, so a stop
    // there still replaces them.
    for (const Case& c : {Case{1, "Listing stopped (ESC pressed) after process #2 of 5..."},
                          Case{3, "Listing stopped (ESC pressed) after process #4 of 5..."},
                          Case{4, "Listing stopped (ESC pressed) after process #5 of 5..."}}) {
        SCOPED_TRACE(c.last);
        Recorder r;
        int checks = 0;
        ProcessReport report;
        ProcessReport_Begin(report, snapshotOf(fake), "d", "t", r.sink());
        while (ProcessReport_Next(report, r.sink()))
            if (++checks == c.pressedAfter) {
                ProcessReport_Stop(report, r.sink());
                break;
            }
        // Calling Next once more before looking at the events also proves that it writes nothing:
        // the three closing entries below would no longer be the last.
        EXPECT_FALSE(ProcessReport_Next(report, r.sink())) << "nothing follows the stop";
        ASSERT_GE(r.events.size(), 3u);
        // The window's own title is back before the stop message is written, so the message is the
        // final event.
        EXPECT_EQ(std::vector<std::string>(r.events.end() - 3, r.events.end()),
                  (std::vector<std::string>{"", "[own title]", c.last}));
        int listed = 0;
        for (const std::string& l : r.lines())
            listed += l.rfind("PID=", 0) == 0 ? 1 : 0;
        EXPECT_EQ(listed, c.pressedAfter);
        for (const std::string& l : r.lines())
            EXPECT_EQ(l.find("Total number"), std::string::npos) << "no totals after a stop";
    }
}

// The real machine through the real snapshot: this process is listed as
// it is, and the counts agree with the records.
TEST(ProcessReport, ListsThisMachineFromOneSnapshot) {
    int checks = 0;
    Recorder r;
    // Run takes the snapshot itself and asks the callback after each process; false lets it go on.
    // What runs on the machine is unknown here, so the listing is checked against its own counts
    // and this process's line.
    ProcessReport_Run("d", "t", r.sink(), [&] {
        ++checks;
        return false;
    });
    const std::vector<std::string> lines = r.lines();
    int listed = 0;
    for (const std::string& l : lines)
        listed += l.rfind("PID=", 0) == 0 ? 1 : 0;
    EXPECT_EQ(checks, listed) << "Esc is looked for after each process";
    EXPECT_EQ(lines.at(lines.size() - 2),
              "Total number of processes:" + std::to_string(listed + 1));
    char self[64];
    // Pads to five places as the report does; longer numbers widen the field in both, so the
    // strings still agree.
    std::snprintf(self, sizeof self, "PID=%-5d Parent_PID=%-5d ", getpid(), getppid());
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(self) + platform::executablePath()),
              lines.end());
}

// Esc on the test driver: looked for only while the logging frame is
// active, taking the keys waiting for its client and leaving the rest.
class ProcessReportEscTest : public testing_pm::PmTest {
  protected:
    static MRESULT plainProc(HWND h, ULONG m, MPARAM a, MPARAM b) {
        return WinDefWindowProc(h, m, a, b);
    }
    // Two frames of one class, so that a test can make either of them active and post keys to
    // either client.
    void SetUp() override {
        PmTest::SetUp();
        ASSERT_TRUE(WinRegisterClass(hab_, "LogLike", plainProc, 0, 0));
        ULONG flags = FCF_TITLEBAR | FCF_TASKLIST;
        logFrame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "LogLike", "log", 0, 0, 0,
                                       &logClient_);
        other_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "LogLike", "main", 0, 0, 0,
                                    &otherClient_);
    }
    void TearDown() override {
        WinDestroyWindow(logFrame_);
        WinDestroyWindow(other_);
        PmTest::TearDown();
    }
    // A WM_CHAR as a key gives it (with its scan code) or as a program may post one.
    void postChar(HWND to, USHORT ch, bool scanCode = true) {
        // KC_CHAR marks the character as valid and KC_SCANCODE the scan code. The code itself, 1,
        // is packed in both cases above a repeat count of 1, so the flag alone makes the
        // difference.
        const USHORT fs = KC_CHAR | (scanCode ? KC_SCANCODE : 0);
        WinPostMsg(to, WM_CHAR, MPFROM2SHORT(fs, static_cast<USHORT>(1 | (1 << 8))),
                   MPFROM2SHORT(ch, 0));
    }
    // Counting removes the messages, so a second call finds none. First and last message are the
    // same, which leaves messages of other kinds in the queue.
    int waiting(HWND to, ULONG msg) {
        int n = 0;
        QMSG m;
        while (WinPeekMsg(hab_, &m, to, msg, msg, PM_REMOVE))
            ++n;
        return n;
    }
    HWND logFrame_ = 0, logClient_ = 0, other_ = 0, otherClient_ = 0;
};

TEST_F(ProcessReportEscTest, EscCountsOnlyWhileTheLoggingFrameIsActive) {
    WinSetActiveWindow(HWND_DESKTOP, other_);
    postChar(logClient_, 27);
    EXPECT_FALSE(ProcessReport_EscPressed(hab_, logFrame_, logClient_));
    // The count also takes the Esc away. Left in the queue, it would be found by the next check,
    // made with the logging frame active, and turn its answer to true.
    EXPECT_EQ(waiting(logClient_, WM_CHAR), 1) << "left for the window";

    WinSetActiveWindow(HWND_DESKTOP, logFrame_);
    postChar(logClient_, 'a');
    // Esc for the other client, to show that being active is not enough: the key must wait for the
    // logging client.
    postChar(otherClient_, 27);
    WinPostMsg(logClient_, WM_TIMER, 1, 0);
    EXPECT_FALSE(ProcessReport_EscPressed(hab_, logFrame_, logClient_));
    EXPECT_EQ(waiting(logClient_, WM_CHAR), 0) << "other keys are taken and dropped";
    EXPECT_EQ(waiting(logClient_, WM_TIMER), 1) << "other messages stay";
    EXPECT_EQ(waiting(otherClient_, WM_CHAR), 1) << "another window's keys stay";

    postChar(logClient_, 27, false);
    EXPECT_FALSE(ProcessReport_EscPressed(hab_, logFrame_, logClient_))
        << "a character without a scan code is no key";
    // The Esc stands between two other keys, so the search has to go past the first one. The y
    // behind it is taken as well, and the queue for the client ends up empty.
    postChar(logClient_, 'x');
    postChar(logClient_, 27);
    postChar(logClient_, 'y');
    EXPECT_TRUE(ProcessReport_EscPressed(hab_, logFrame_, logClient_));
    EXPECT_EQ(waiting(logClient_, WM_CHAR), 0);
}

TEST_F(ProcessReportEscTest, TheEscKeyItselfStopsTheListing) {
    // Typed keys go to the window with the focus, and giving it to the client makes its frame
    // active, which the check requires.
    WinSetFocus(HWND_DESKTOP, logClient_);
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), logFrame_);
    // Nothing is dispatched in between, so the key is still waiting in the queue when EscPressed
    // looks for it.
    driver_->typeKey(platform::pm::NullDriver::characterKey('\x1b'));
    EXPECT_TRUE(ProcessReport_EscPressed(hab_, logFrame_, logClient_));
    // Another key answers false, which also shows that the Esc before it was taken and does not
    // count twice.
    driver_->typeKey(platform::pm::NullDriver::characterKey('q'));
    EXPECT_FALSE(ProcessReport_EscPressed(hab_, logFrame_, logClient_));
}

} // namespace
