// A working-set collection in the log: headings and their countdown, tick
// lines of each kind in log units, a process that goes, and the final
// results.
#include "reports/working_set_log.h"
#include "tests/reports/report_params.h"

#include <gtest/gtest.h>

namespace {

using report_test::at;
using report_test::Lines;
using report_test::params;
using Text = std::vector<std::string>;

// The pid and name follow the kind: the system goes by PID 0 and an empty name, and both process
// kinds share 4242. The seconds and intervals come back in the expected headings as "Interval =
// 5s" and "12 intervals". firstHeading is left at its default, because writing a heading changes
// it.
WsCollectionLog collection(WsKind kind) {
    WsCollectionLog c;
    c.kind = kind;
    c.seconds = 5;
    c.intervals = 12;
    c.pid = kind == WsKind::system ? 0 : 4242;
    c.processName = kind == WsKind::system ? "" : "/usr/bin/sleep";
    return c;
}

// A tick call that answers these outputs.
std::function<WsTickOutputs()> answering(ULONG result, std::array<ULONG, 9> values) {
    // The arguments are captured by value, so the returned function stays valid after this call's
    // parameters are gone. It gives the same outputs at each call, which lets one tick function
    // serve a whole loop.
    return [=] { return WsTickOutputs{result, values}; };
}

// Sixteen characters with one space at the end; the PID line under a process heading is indented
// by that width. Messages put one more space after the stamp, while rows of figures follow it
// directly.
const std::string kStamp = "12/17  10:11:12 "; // short date, " ", time with seconds

// Heading and Tick share the collection and the countdown: a heading sets the countdown to 10, a
// row takes one off, and a tick that finds 0 writes the headings again before its row.
TEST(WorkingSetLogTest, AProcessHeadingThenTenLinesUnderEach) {
    const LogWinParams p = params(UNIT_MB);
    WsCollectionLog c = collection(WsKind::process);
    // Starts below zero, so the 10 checked further down can be neither a leftover nor a sum.
    int countdown = -5;
    Lines out;
    WorkingSetLog_Heading(p, at(), c, countdown, out.sink());
    EXPECT_EQ(out.all,
              (Text{
                  "",
                  kStamp + " Working Set for /usr/bin/sleep",
                  std::string(16, ' ') + "  PID= 4242, Interval = 5s, Working Set = 12 intervals.",
                  "Warning: You should get at least THESEUS2 v2.01b",
                  "",
                  "                 ------- Process Memory ------   " + std::string(29, ' '),
                  "                    Memory   Working    Memory",
                  "                       Now       Set  Accessed",
                  "                 --------- --------- ---------",
              }));
    EXPECT_EQ(countdown, 10);
    // Heading clears this flag in the caller's collection. The headings that ticks write in the
    // loop below come without the stamped title lines.
    EXPECT_FALSE(c.firstHeading);

    // 1000 pages in megabytes: 4,096,000 / 1,048,576, cut to 3.
    const std::string row = kStamp + "         3         0      3906";
    // The third value, 1,000,000 pages of 4,096 bytes, is 4,096,000,000 bytes, more than a signed
    // 32-bit number holds; 3906.25 megabytes are cut to 3906. The six values not listed are zero.
    const auto tick = answering(0, {1000, 0, 1000000});
    std::vector<std::size_t> headings;
    // Ticks 0 to 9 take the countdown from 10 to 0. Tick 10 finds 0, writes headings, sets 10
    // again and counts its own row, so the next headings come at tick 20. With 21 ticks both
    // repeats are seen.
    for (int i = 0; i < 21; ++i) {
        Lines t;
        ASSERT_EQ(WorkingSetLog_Tick(p, at(), c, countdown, tick, t.sink()), WsTickEnd::goOn);
        // The row comes last whether or not headings precede it in the same tick.
        EXPECT_EQ(t.all.back(), row);
        if (t.all.size() > 1) {
            headings.push_back(static_cast<std::size_t>(i));
            // A later heading: no stamp, the warning again, then the columns.
            EXPECT_EQ(t.all.size(), 8u);
            EXPECT_EQ(t.all[0], "");
            EXPECT_EQ(t.all[1], "Warning: You should get at least THESEUS2 v2.01b");
        }
    }
    EXPECT_EQ(headings, (std::vector<std::size_t>{10, 20})) << "ten lines under every heading";
}

TEST(WorkingSetLogTest, AnEntryWrittenBetweenTicksRepeatsTheHeading) {
    const LogWinParams p = params();
    WsCollectionLog c = collection(WsKind::processExtended);
    int countdown = 0;
    Lines start;
    WorkingSetLog_Heading(p, at(), c, countdown, start.sink());
    Lines first;
    WorkingSetLog_Tick(p, at(), c, countdown, answering(0, {}), first.sink());
    EXPECT_EQ(first.all.size(), 1u);
    // Whoever writes something else to the log sets the countdown to 0, and the next tick then
    // repeats the column headings although only one row stood under the last ones.
    countdown = 0; // another report was written
    Lines next;
    // These figures are in bytes: 1 to 6 pages become 4096 to 24576, the first three in the
    // process columns and the last three in the DLL columns.
    WorkingSetLog_Tick(p, at(), c, countdown, answering(0, {1, 2, 3, 4, 5, 6}), next.sink());
    EXPECT_EQ(next.all,
              (Text{
                  "",
                  "",
                  "                 ------- Process Memory ------   "
                  "----- System DLL Memory -----",
                  "                    Memory   Working    Memory      Memory   Working "
                  "   Memory",
                  "                       Now       Set  Accessed         Now       Set "
                  " Accessed",
                  "                 --------- --------- ---------   --------- --------- "
                  "---------",
                  kStamp + "      4096      8192     12288       16384     20480     24576",
              }))
        << "the extended calls: no warning, the DLL columns";
    // The headings set 10 and the row under them took one.
    EXPECT_EQ(countdown, 9);
}

TEST(WorkingSetLogTest, TheEntireSystem) {
    LogWinParams p = params(UNIT_KB);
    // The long date reaches the heading's stamp but not the rows: those expected below still start
    // with the short kStamp.
    p.fLongDate = TRUE;
    WsCollectionLog c = collection(WsKind::system);
    int countdown = 0;
    Lines out;
    WorkingSetLog_Heading(p, at(), c, countdown, out.sink());
    const std::string stamp = "Tue Dec 17 1996  10:11:12 ";
    // The second title line is indented by the long stamp's 26 characters. The columns follow at
    // once, without the warning and blank line of a plain process heading.
    EXPECT_EQ(out.all,
              (Text{
                  "",
                  stamp + " Working Set for Entire System (PID= 0):",
                  std::string(stamp.size(), ' ') + " Interval = 5s, Working Set = 12 intervals.",
                  "                    Memory   Working   Tot Mem      Free      Idle  "
                  "Resident  Processes Processes",
                  "                       Now       Set  Accessed    Memory    Memory    "
                  "Memory       Used     Total",
                  "                 --------- --------- --------- --------- --------- "
                  "---------  --------- ---------",
              }));
    EXPECT_EQ(countdown, 10);

    // Outputs in the call's order: now, working set, accessed, free, idle,
    // used, total less one, resident, unreadable.
    Lines tick;
    // The columns are not in the order of the outputs: resident is the eighth value, 8 pages or 32
    // KB, but is printed sixth, before the used processes. The two process counts are not scaled
    // by the unit, so 6 stays 6 and 7 becomes 8.
    WorkingSetLog_Tick(p, at(), c, countdown, answering(0, {1, 2, 3, 4, 5, 6, 7, 8, 0}),
                       tick.sink());
    EXPECT_EQ(tick.all, (Text{kStamp + "         4         8        12        16        20        "
                                       "32          6         8"}))
        << "the processes total is the value plus one";

    // Processes it could not read are said once, and again when that changes.
    auto rowsOf = [&](ULONG unreadable) {
        // The lambda works on the same collection and countdown as the tick above, so what one
        // call reports depends on the calls before it. Keep the three calls below in this order.
        Lines t;
        WorkingSetLog_Tick(p, at(), c, countdown,
                           answering(0, {0, 0, 0, 0, 0, 0, 9, 0, unreadable}), t.sink());
        return t.all;
    };
    // The note comes after the figures, as the last line of the tick.
    EXPECT_EQ(rowsOf(3).back(),
              kStamp + " 3 processes could not be read; the figures leave them out.");
    // The same count again adds no note, and no heading is due yet, so one line is left.
    EXPECT_EQ(rowsOf(3).size(), 1u);
    // Going from 3 back to 0 is a change too and gets its own text. The first tick of this test
    // also had 0 but wrote no such line, since nothing had been unreadable before.
    EXPECT_EQ(rowsOf(0).back(), kStamp + " Every process could be read again.");
}

// For a process, a result of 5, 6 or 7 makes Tick return ended after a blank line and one message,
// without a row of figures. The caller has to stop ticking on that value.
TEST(WorkingSetLogTest, AProcessThatIsGoneEndsTheCollection) {
    const LogWinParams p = params();
    struct Case {
        ULONG result;
        std::string message;
    };
    // Result 5 has a stamped message with the PID; 6 and 7 share the general text, which carries
    // no stamp.
    const Case cases[] = {
        {5, kStamp + " Process with PID 4242 does no longer exist."},
        {6, "Unkown internal THESEUS2 error."},
        {7, "Unkown internal THESEUS2 error."},
    };
    for (const auto& k : cases) {
        WsCollectionLog c = collection(WsKind::process);
        // Above zero, so no headings mix with the lines compared below.
        int countdown = 5;
        Lines out;
        EXPECT_EQ(WorkingSetLog_Tick(p, at(), c, countdown, answering(k.result, {}), out.sink()),
                  WsTickEnd::ended);
        EXPECT_EQ(out.all, (Text{"", k.message})) << k.result;
    }
    // A system tick's result is not looked at.
    WsCollectionLog system = collection(WsKind::system);
    int countdown = 5;
    Lines out;
    EXPECT_EQ(WorkingSetLog_Tick(p, at(), system, countdown, answering(7, {}), out.sink()),
              WsTickEnd::goOn);
}

TEST(WorkingSetLogTest, FinalResultsAndTheRecommendation) {
    // The cycles come first, then minimum, recommended and accessed pages of the process or
    // system, then the same three for the DLLs. The last three show up in the extended table
    // alone.
    const WsStopResults r{12, 1000, 16384, 20000, 100, 300, 500};
    struct Case {
        WsKind kind;
        ULONG unit;
        Text lines;
    };
    // The title is built first because the line of dashes under it is as long as the whole title,
    // stamp included.
    const std::string process =
        kStamp + " Working Set final results for /usr/bin/sleep (PID= 4242):";
    const std::string system = kStamp + " Working Set final results for Entire System (PID= 0):";
    // In the extended table the total is added up in pages and cut afterwards: 1000 and 100 pages
    // are 3.9 and 0.39 MB, shown as 3 and 0, but 1100 pages are 4.3 MB, shown as 4. Adding the
    // printed columns would give 3.
    const Case cases[] = {
        {WsKind::process,
         UNIT_KB,
         {"", "", process, std::string(process.size(), '-'),
          " Number of collection cycles: 12 ( 60 sec)", " Minimum Memory             : 4,000 Kb ",
          " Recommended Memory         : 65,536 Kb ", " Accessed Memory            : 80,000 Kb "}},
        {WsKind::system,
         UNIT_BYTES,
         {"", "", system, std::string(system.size(), '-'),
          " Number of collection cycles: 12 ( 60 sec)", " Minimum Memory             : 4,096,000 ",
          " Recommended Memory         : 67,108,864 ",
          " Accessed Memory            : 81,920,000 "}},
        {WsKind::processExtended,
         UNIT_MB,
         {"", "", process, std::string(process.size(), '-'),
          " Number of collection cycles: 12 ( 60 sec)",
          "                                Process         DLL       Total",
          "                              ---------   ---------   ---------",
          " Minimum Memory             :         3           0           4",
          " Recommended memory         :        64           1          65",
          " Accessed Memory            :        78           1          80"}},
    };
    for (const auto& c : cases) {
        Lines out;
        // Stop needs no heading or tick before it: a fresh collection and the results are enough.
        // The 59.6 seconds appear as 60 and are not cut down as the memory figures are.
        WorkingSetLog_Stop(params(c.unit), at(), 59.6, collection(c.kind), r, out.sink());
        EXPECT_EQ(out.all, c.lines);
    }
}

TEST(WorkingSetLogTest, RefusalsOfTheStart) {
    EXPECT_STREQ(WorkingSetLog_StartRefusal(1),
                 "The process requested is already having working set data collected for it. A "
                 "process can have working set data collected for it from only one place.");
    EXPECT_STREQ(WorkingSetLog_StartRefusal(2),
                 "Working set collection is being done for the system. If system is being done, "
                 "no process can have data collected for it.");
    EXPECT_STREQ(WorkingSetLog_StartRefusal(4),
                 "An error occured during initialization. Working set data cannot be collected.");
    EXPECT_STREQ(WorkingSetLog_StartRefusal(5),
                 "The requested process was not found as an active process.");
    // 3 lies between codes that have their own text, yet gets the general message that ticks also
    // use for 6 and 7.
    EXPECT_STREQ(WorkingSetLog_StartRefusal(3), "Unkown internal THESEUS2 error.");
}

} // namespace
