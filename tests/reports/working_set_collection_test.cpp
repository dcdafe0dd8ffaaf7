// Whole working-set collections on virtual time against a scripted
// component, and the parameters dialog's pure part: its process list, the
// spin buttons read back and the chosen entry.
#include "platform/dos/dos.h"
#include "reports/working_set_collection.h"
#include "tests/reports/report_params.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

using report_test::at;
using report_test::Lines;
using report_test::params;

// The component as a script: what T2WSStart answers, what each tick
// answers, and what was asked of it.
struct Script {
    // Numbering starts at 1, so 0 is never a valid handle and can stand for one already given
    // back.
    ULONG nextHandle = 1;
    // Handles given out and not yet returned. The fixture expects this to be empty after each
    // test.
    std::set<ULONG> handles;
    ULONG startResult = 0;
    // Starts at a value that is no process id in these tests, so that 0, the entire system, can be
    // told from a start that was never asked for.
    ULONG startedPid = ~0u;
    std::vector<ULONG> tickResults; // one per tick, then 0
    std::size_t ticks = 0;
    int stops = 0;
    int stops2 = 0;
};
// The component's calls are plain functions without a context argument, so what they answer and
// record has to live in a global. The fixture renews it before each test.
Script script;

ULONG getHandle(T2CALLBACK) {
    script.handles.insert(script.nextHandle);
    return script.nextHandle++;
}
// The caller's handle is zeroed as well as erased from the set, so a second release of the same
// variable answers T2_BAD_HANDLE.
ULONG releaseHandle(ULONG* h) {
    const bool had = script.handles.erase(*h) != 0;
    *h = 0;
    return had ? 0 : T2_BAD_HANDLE;
}
// The pid is recorded even if the start is refused; the state becomes nonzero only on success.
ULONG start(ULONG, ULONG* state, ULONG pid) {
    script.startedPid = pid;
    *state = script.startResult == 0 ? 77 : 0;
    return script.startResult;
}
ULONG nextTick() {
    // Counts every tick asked for, including one answered with an error. With {0, 0,
    // T2WS_PROCESS_GONE} the third tick fails and any later one would succeed again.
    const std::size_t i = script.ticks++;
    return i < script.tickResults.size() ? script.tickResults[i] : 0;
}
// The sizes are in pages of 4 KB, so a log in Kb shows 1000 as 4000 and 20 as 80. The figures are
// filled in whatever the result, which leaves the return value as the only sign of a failed tick.
ULONG systemTick(ULONG, ULONG, ULONG* now, ULONG* ws, ULONG* accessed, ULONG* free, ULONG* idle,
                 ULONG* used, ULONG* totalLessOne, ULONG* resident, ULONG* unreadable) {
    *now = 1000, *ws = 500, *accessed = 250, *free = 100, *idle = 50, *used = 3;
    *totalLessOne = 9, *resident = 20, *unreadable = 0;
    return nextTick();
}
ULONG processTick(ULONG, ULONG, ULONG* now, ULONG* ws, ULONG* accessed, ULONG* unused) {
    *now = 16384, *ws = 16384, *accessed = 16384, *unused = 0;
    return nextTick();
}
ULONG processTick2(ULONG, ULONG, ULONG* now, ULONG* ws, ULONG* accessed, ULONG* dllNow,
                   ULONG* dllWs, ULONG* dllAccessed, ULONG* unused) {
    *now = 16384, *ws = 16384, *accessed = 16384, *dllNow = 256, *dllWs = 128;
    *dllAccessed = 64, *unused = 0;
    return nextTick();
}
ULONG stop(ULONG* state, ULONG, ULONG* cycles, ULONG* minimum, ULONG* recommended,
           ULONG* accessed) {
    // Counted apart from stop2, so that a test can tell which of the two calls ended a collection.
    ++script.stops;
    *state = 0;
    *cycles = static_cast<ULONG>(script.ticks), *minimum = 256, *recommended = 16384;
    *accessed = 20000;
    return 0;
}
ULONG stop2(ULONG* state, ULONG, ULONG* cycles, ULONG* minimum, ULONG* recommended, ULONG* accessed,
            ULONG* dllMinimum, ULONG* dllRecommended, ULONG* dllAccessed) {
    ++script.stops2;
    *state = 0;
    *cycles = static_cast<ULONG>(script.ticks), *minimum = 256, *recommended = 16384;
    *accessed = 20000, *dllMinimum = 64, *dllRecommended = 128, *dllAccessed = 256;
    return 0;
}

// The initialisers are positional and must follow the member order of WsCalls.
constexpr WsCalls kCalls{getHandle,    releaseHandle, start, systemTick, processTick,
                         processTick2, stop,          stop2, nullptr};

// The collection is a member, so it is destroyed only after TearDown has run. A test that leaves
// it running therefore fails on the handle it still holds: each has to end its collection by stop,
// abandon or a tick that answers ended.
class WorkingSetCollectionTest : public ::testing::Test {
  protected:
    void SetUp() override { script = Script{}; }
    void TearDown() override {
        EXPECT_TRUE(script.handles.empty()) << "a handle was not given back";
    }
    // Virtual time: seconds since the start, and the local time then.
    static struct tm clockAt(int seconds) { return at(10, 11 + seconds / 60, seconds % 60); }

    LogWinParams p_ = params(UNIT_KB);
    // The same variable goes to start and to each tick, and the tests never set it again.
    int countdown_ = 0;
    WorkingSetCollection c_;
};

TEST_F(WorkingSetCollectionTest, TheEntireSystemTickByTickThenStopped) {
    WsParams wp;
    Lines out;
    // A default WsParams means pid 0, the entire system, and a tick every five seconds.
    ASSERT_EQ(c_.start(kCalls, wp, false, p_, clockAt(0), 0, countdown_, out.sink()), 0u);
    EXPECT_TRUE(c_.running());
    EXPECT_EQ(script.startedPid, 0u);
    EXPECT_EQ(c_.intervalMs(), 5000u);
    EXPECT_EQ(out.all.size(), 6u) << "the first heading";

    std::vector<int> headingsAt;
    // Twenty-five ticks, enough to see the heading repeated twice. The first ten lines fall at 5
    // to 50 s, so the next heading comes with the eleventh tick at 55 s and another with the
    // twenty-first at 105 s.
    for (int t = 5; t <= 125; t += 5) {
        Lines tick;
        ASSERT_EQ(c_.tick(p_, clockAt(t), countdown_, tick.sink()), WsTickEnd::goOn);
        // A plain tick writes a single line; more than one means that a heading went before it.
        if (tick.all.size() > 1) headingsAt.push_back(t);
        // Skips the 16 characters of date and time, which change with each tick. Six of the
        // figures are pages times 4; the count of 3 is shown as it is, and 9 becomes 10 because
        // the component reports the total less one.
        EXPECT_EQ(tick.all.back().substr(16), "      4000      2000      1000       400       200"
                                              "        80          3        10")
            << "at " << t << " s";
    }
    EXPECT_EQ(headingsAt, (std::vector<int>{55, 105})) << "after ten lines each";

    Lines end;
    c_.stop(p_, clockAt(125), 125, end.sink());
    EXPECT_FALSE(c_.running());
    EXPECT_EQ(script.stops, 1);
    ASSERT_EQ(end.all.size(), 8u);
    EXPECT_EQ(end.all[2], "12/17  10:13:05  Working Set final results for Entire System (PID= 0):");
    EXPECT_EQ(end.all[4], " Number of collection cycles: 25 ( 125 sec)");
    // 16384 pages of 4 KB.
    EXPECT_EQ(end.all[6], " Recommended Memory         : 65,536 Kb ");
    Lines after;
    // A late timer tick after the stop must be harmless: it answers ended and writes nothing.
    EXPECT_EQ(c_.tick(p_, clockAt(130), countdown_, after.sink()), WsTickEnd::ended);
    EXPECT_TRUE(after.all.empty()) << "no tick after the stop";
}

TEST_F(WorkingSetCollectionTest, ARefusedStartGivesItsHandleBackAndWritesNothing) {
    script.startResult = T2WS_SYSTEM_COLLECTED;
    WsParams wp;
    wp.pid = 4242;
    Lines out;
    // The component's own error code comes back unchanged. By then a handle has already been
    // taken, and TearDown checks that the refusal returned it.
    EXPECT_EQ(c_.start(kCalls, wp, false, p_, clockAt(0), 0, countdown_, out.sink()),
              T2WS_SYSTEM_COLLECTED);
    EXPECT_FALSE(c_.running());
    EXPECT_TRUE(out.all.empty());
    // Both ways of ending are allowed on a collection that never started, and neither reaches the
    // component.
    c_.stop(p_, clockAt(5), 5, out.sink());
    c_.abandon();
    EXPECT_EQ(script.stops + script.stops2, 0) << "nothing to stop";
    EXPECT_TRUE(out.all.empty());
}

TEST_F(WorkingSetCollectionTest, AProcessThatGoesEndsTheCollectionWithTheBasicStop) {
    script.tickResults = {0, 0, T2WS_PROCESS_GONE};
    WsParams wp;
    wp.pid = 4242;
    wp.processName = "/usr/bin/sleep";
    Lines out;
    ASSERT_EQ(c_.start(kCalls, wp, false, p_, clockAt(0), 0, countdown_, out.sink()), 0u);
    // The extended kind is chosen because a process is collected and kCalls has a processTick2.
    EXPECT_EQ(c_.log().kind, WsKind::processExtended);
    for (int t = 5; t <= 10; t += 5)
        EXPECT_EQ(c_.tick(p_, clockAt(t), countdown_, out.sink()), WsTickEnd::goOn);
    Lines last;
    // The test never calls stop here: the failing tick itself writes the message, ends the
    // collection and gives the handle back.
    EXPECT_EQ(c_.tick(p_, clockAt(15), countdown_, last.sink()), WsTickEnd::ended);
    EXPECT_EQ(last.all, (std::vector<std::string>{
                            "", "12/17  10:11:15  Process with PID 4242 does no longer exist."}));
    EXPECT_FALSE(c_.running());
    EXPECT_EQ(script.stops, 1) << "T2WSStop, also with the extended calls";
    EXPECT_EQ(script.stops2, 0);
}

TEST_F(WorkingSetCollectionTest, ExtendedStopHasTheDllColumnsAndBasicOnlyWarns) {
    WsParams wp;
    wp.pid = 4242;
    wp.processName = "/usr/bin/sleep";
    Lines out;
    ASSERT_EQ(c_.start(kCalls, wp, false, p_, clockAt(0), 0, countdown_, out.sink()), 0u);
    c_.tick(p_, clockAt(5), countdown_, out.sink());
    Lines end;
    c_.stop(p_, clockAt(5), 5, end.sink());
    EXPECT_EQ(script.stops2, 1);
    // The columns are the process, its DLLs and their sum: 20000 pages are 80000 Kb, 256 are 1024
    // Kb, together 81024.
    EXPECT_EQ(end.all.back(), " Accessed Memory            :     80000        1024       81024");

    // A component without the extended calls: the basic ones, with the warning.
    WsCalls basic = kCalls;
    // Clearing this one call is enough to fall back to the basic kind, although stop2 is still
    // set.
    basic.processTick2 = nullptr;
    Lines heading;
    // The same object starts again after its stop, so nothing of the first collection may linger.
    ASSERT_EQ(c_.start(basic, wp, false, p_, clockAt(0), 0, countdown_, heading.sink()), 0u);
    EXPECT_EQ(c_.log().kind, WsKind::process);
    EXPECT_EQ(heading.all[3], "Warning: You should get at least THESEUS2 v2.01b");
    c_.stop(p_, clockAt(5), 5, end.sink());
    // The script is not renewed between the two halves. The first stop went to stops2, so this 1
    // belongs to the basic collection alone.
    EXPECT_EQ(script.stops, 1);
}

TEST_F(WorkingSetCollectionTest, DestroyedWhileCollectingStopsWithoutALine) {
    WsParams wp;
    Lines out;
    ASSERT_EQ(c_.start(kCalls, wp, false, p_, clockAt(0), 0, countdown_, out.sink()), 0u);
    const std::size_t written = out.all.size();
    // Unlike stop, abandon takes no sink, so there are no final results. It still has to stop the
    // component and return the handle.
    c_.abandon();
    EXPECT_FALSE(c_.running());
    EXPECT_EQ(script.stops, 1);
    EXPECT_EQ(out.all.size(), written);
}

TEST(WorkingSetParamsTest, SpinButtonTextsReadBackWithinTheirLimits) {
    struct Case {
        const char* text;
        ULONG seconds, intervals;
    };
    // A leading blank and a sign are accepted, reading ends at the first character that is no
    // digit, and text without a number counts as 0. The result is then brought within the limits,
    // so 66 becomes 65 seconds but stays 66 intervals. -5 must end at the lower limit and not wrap
    // to a huge unsigned value, and a number too long for 64 bits ends at the upper one.
    const Case cases[] = {
        {"0", 1, 2},
        {"200", 65, 100},
        {"66", 65, 66},
        {"12", 12, 12},
        {" 7", 7, 7},
        {"12abc", 12, 12},
        {"abc", 1, 2},
        {"", 1, 2},
        {"-5", 1, 2},
        {"+30", 30, 30},
        {"99999999999999999999", 65, 100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WorkingSetParams_SpinValue(c.text, kWsSecondsMin, kWsSecondsMax), c.seconds)
            << '"' << c.text << '"';
        EXPECT_EQ(WorkingSetParams_SpinValue(c.text, kWsIntervalsMin, kWsIntervalsMax), c.intervals)
            << '"' << c.text << '"';
    }
}

// A snapshot of `processes` records, each with `threads` thread records,
// laid out as DosQProcStatus lays them out.
std::vector<BYTE> snapshot(ULONG processes, ULONG threads) {
    const ULONG first = sizeof(ProcStatusHeader) + sizeof(ProcStatusGlobal);
    const ULONG each = sizeof(ProcStatusProcess) + threads * sizeof(ProcStatusThread);
    // One zeroed process record more than asked for closes the list. The global record stays zero
    // too, so the process count in it is of no help and the records themselves have to be walked.
    std::vector<BYTE> b(first + processes * each + sizeof(ProcStatusProcess), 0);
    ProcStatusHeader h{sizeof(ProcStatusHeader), first};
    std::memcpy(b.data(), &h, sizeof h);
    for (ULONG i = 0; i < processes; ++i) {
        const ULONG at = first + i * each;
        ProcStatusProcess p{};
        p.recordType = kProcessRecord;
        // An offset from the start of the buffer, not a pointer. The threads lie directly behind
        // their process, and the next process begins after the last of them.
        p.firstThread = at + sizeof(ProcStatusProcess);
        // Beyond 65535, so an id cut to 16 bits would show.
        p.pid = 100000 + i;
        p.moduleHandle = i % 2; // every other one without a module
        p.threadCount = threads;
        std::memcpy(b.data() + at, &p, sizeof p);
        for (ULONG t = 0; t < threads; ++t) {
            ProcStatusThread th{};
            th.recordType = kThreadRecord;
            std::memcpy(b.data() + p.firstThread + t * sizeof th, &th, sizeof th);
        }
    }
    return b;
}

TEST(WorkingSetParamsTest, TheProcessListStartsWithTheSystemAndHoldsAThousand) {
    auto name = [](ULONG handle) { return "/usr/bin/module" + std::to_string(handle); };
    // Two threads for each process, so the walk only finds the second process if it steps over the
    // threads of the first. The entries are the system and three processes; the first has handle 0
    // and stays nameless although the lambda would have made up a name for it.
    const auto few = WorkingSetParams_ProcessList(snapshot(3, 2), name);
    ASSERT_EQ(few.size(), 4u);
    EXPECT_EQ(few[0].pid, 0u);
    EXPECT_EQ(few[0].text, "Entire System");
    EXPECT_EQ(few[1].pid, 100000u);
    EXPECT_EQ(few[1].text, "") << "handle 0 has no name";
    EXPECT_EQ(few[2].pid, 100001u) << "full width, after the threads of the one before";
    EXPECT_EQ(few[2].text, "/usr/bin/module1");

    // The table holds 1000 entries including the system, which leaves room for 999 of the 1500
    // processes. The last one kept is therefore number 998 counted from 0.
    const auto many = WorkingSetParams_ProcessList(snapshot(1500, 0), name);
    EXPECT_EQ(many.size(), kWsProcessTableSize);
    EXPECT_EQ(many.back().pid, 100000u + 998);

    // Entry 2 is looked at because the process in entry 1 has handle 0 and so no name to shorten.
    const auto longName =
        WorkingSetParams_ProcessList(snapshot(2, 0), [](ULONG) { return std::string(300, 'x'); });
    EXPECT_EQ(longName[2].text.size(), kWsEntryTextMax);

    // Five bytes are too few for a header. The list then shrinks to the entire system instead of
    // failing.
    const std::vector<BYTE> torn(5, 0);
    EXPECT_EQ(WorkingSetParams_ProcessList(torn, name).size(), 1u);

    // This machine's own snapshot: every process, in order.
    std::vector<BYTE> real;
    ASSERT_EQ(DosQProcStatus(real), NO_ERROR);
    const auto mine = WorkingSetParams_ProcessList(real, [](ULONG h) {
        // One byte more than the longest entry text, for the terminator.
        char text[kWsEntryTextMax + 1];
        return DosQueryModuleName(h, sizeof text, text) == NO_ERROR ? std::string(text) : "";
    });
    const auto* header = procStatusAt<ProcStatusHeader>(real, 0);
    ASSERT_NE(header, nullptr);
    const auto* global = procStatusAt<ProcStatusGlobal>(real, header->globalRecord);
    ASSERT_NE(global, nullptr);
    // The system's own entry accounts for the + 1. Only the size is compared, since ids and names
    // differ from one machine and run to the next.
    EXPECT_EQ(mine.size(), std::min<std::size_t>(global->processCount + 1, kWsProcessTableSize));
}

TEST(WorkingSetParamsTest, ChoosingAnEntryRemembersItsIdAndName) {
    const std::vector<WsProcessEntry> list{
        {0, "Entire System"}, {4242, "/usr/bin/sleep"}, {70000, std::string(250, 'n')}};
    WsParams wp;
    EXPECT_EQ(WorkingSetParams_Select(wp, list, 1), "Pid=4242");
    EXPECT_EQ(wp.processName, "/usr/bin/sleep");
    EXPECT_EQ(WorkingSetParams_Select(wp, list, 2), "Pid=70000");
    // The 250 characters of the third entry are cut to the limit for a remembered name.
    EXPECT_EQ(wp.processName.size(), kWsProcessNameMax);
    // With -1 the text is made from the pid already in wp, so the dialog goes on showing the
    // earlier choice.
    EXPECT_EQ(WorkingSetParams_Select(wp, list, -1), "Pid=70000") << "no selection changes nothing";
    EXPECT_EQ(WorkingSetParams_Select(wp, list, 0), "Pid=0");
    EXPECT_EQ(wp.processName, "Entire System");
}

} // namespace
