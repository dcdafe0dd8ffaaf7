// The swap file, memory and process reports line by line: headings, units,
// columns aligned to the longest value, and what a process shows when its
// memory could not be read or it has no figures at all.
#include "reports/theseus_reports.h"
#include "tests/reports/report_params.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using report_test::at;
using report_test::Lines;
using report_test::params;
using Text = std::vector<std::string>;

// Each frame count is turned into bytes at 4,096 a frame: 1000 frames give 4,096,000, 24 give
// 98,304, and the total line adds the two counts, 1024, for 4,194,304. The share is cut, not
// rounded: 1000 of 1024 is 97.66 %, shown as 97%.
TEST(SwapperReportTest, FramesRightAlignedAndSizesUnderEachOther) {
    LogWinParams p = params();
    p.ulSwapSize = 4194304;
    Lines out;
    TheseusReports_Swapper(p, at(), 1000, 24, out.sink());
    EXPECT_EQ(out.all, (Text{
                           "",
                           "12/17  10:11:12  SWAPPER.DAT analysis:",
                           "--------------------------------------",
                           "SWAPPER.DAT size:             4,194,304  (97% is used)",
                           "There are  1000 frames used:  4,096,000 ",
                           "There are    24 frames free:     98,304 ",
                           "There are  1024 frames total: 4,194,304 ",
                       }));
}

// Cases that strain the column widths, the division and the unit. In all four rows the sizes start
// in the same column, whatever their length.
TEST(SwapperReportTest, EdgesOfSizeAndShare) {
    struct Case {
        const char* name;
        ULONG unit, swapSize, used, free;
        std::string sizeLine, usedLine;
    };
    // The first row also fixes what the percentage is taken of. With a swap file of 4,000,000,000
    // bytes the share stays 97%, so it comes from used against used plus free frames and not from
    // the file's size. In the second row that sum is 0, which has to be caught before the
    // division. In the last, 262144 frames of 4,096 bytes are exactly 1 << 30 bytes, or 1,024 Mb,
    // and the six-digit count runs past its five places instead of being cut.
    const Case cases[] = {
        {"a swap file size longer than the frames' is not padded", UNIT_BYTES, 4000000000u, 1000,
         24, "SWAPPER.DAT size:             4,000,000,000  (97% is used)",
         "There are  1000 frames used:  4,096,000 "},
        {"no swap at all is 0 % used, and nothing divides by zero", UNIT_BYTES, 0, 0, 0,
         "SWAPPER.DAT size:             0  (0% is used)", "There are     0 frames used:  0 "},
        {"kilobytes", UNIT_KB, 4194304, 1000, 24,
         "SWAPPER.DAT size:             4,096 Kb  (97% is used)",
         "There are  1000 frames used:  4,000 Kb "},
        {"all of it used", UNIT_MB, 1u << 30, 262144, 0,
         "SWAPPER.DAT size:             1,024 Mb  (100% is used)",
         "There are 262144 frames used:  1,024 Mb "},
    };
    for (const auto& c : cases) {
        LogWinParams p = params(c.unit);
        p.ulSwapSize = c.swapSize;
        Lines out;
        TheseusReports_Swapper(p, at(), c.used, c.free, out.sink());
        // Seven lines are the blank one, the heading, its rule and four lines of figures. This has
        // to be an ASSERT, because the next checks index into the vector.
        ASSERT_EQ(out.all.size(), 7u) << c.name;
        EXPECT_EQ(out.all[3], c.sizeLine) << c.name;
        EXPECT_EQ(out.all[4], c.usedLine) << c.name;
    }
}

TEST(MemoryReportTest, SixFiguresAlignedToTheLongest) {
    LogWinParams p = params(UNIT_KB);
    p.fLongDate = TRUE;
    Lines out;
    // The figures are handed over in bytes and shown in the log unit, so each Kb value is
    // multiplied by 1024 here. The ull suffix matters: 19951468 * 1024 is about 20.4 billion, more
    // than 32 bits hold. The order of the six is the order of the lines below, and the last is the
    // sum of the two locked figures, 24460 + 0.
    TheseusReports_Memory(p, at(),
                          {19951468ull * 1024, 2299736ull * 1024, 76468ull * 1024, 24460ull * 1024,
                           0, 24460ull * 1024},
                          out.sink());
    EXPECT_EQ(out.all, (Text{
                           "",
                           "Tue Dec 17 1996  10:11:12 Free, Idle and Locked memory:",
                           "-------------------------------------------------------",
                           "Free RAM                   : 19,951,468 Kb ",
                           "Idle RAM                   :  2,299,736 Kb ",
                           "Dirty RAM                  :     76,468 Kb ",
                           "Long Term Locked RAM       :     24,460 Kb ",
                           "Short Term Locked RAM      :          0 Kb ",
                           "Short+Long Term Locked RAM :     24,460 Kb ",
                       }));
}

TEST(MemoryReportTest, SizesBeyond32BitsAreShownWhole) {
    Lines out;
    // 96 << 30 is an exact multiple of 2^32, so a size narrowed to 32 bits anywhere on the way
    // would print 0. A separator of 0 means that the digits are not grouped.
    TheseusReports_Memory(params(UNIT_BYTES, 0), at(), {96ull << 30, 0, 0, 0, 0, 0}, out.sink());
    EXPECT_EQ(out.all[3], "Free RAM                   : 103079215104 ");
}

T2Process process(ULONG pid, ULONG parent, ULONG threads, const char* name) {
    T2Process p{};
    p.pid = pid;
    p.parentPid = parent;
    p.threadCount = threads;
    // The record starts zeroed and at most sizeof p.name - 1 bytes are copied, so a name set here
    // keeps its terminator however long it is.
    std::memcpy(p.name, name, std::min(std::strlen(name), sizeof p.name - 1));
    return p;
}

// With the default flags of 0 the record counts as read, even when both sizes are 0; only
// T2RAM_UNREADABLE turns the figures into n/a.
T2RamUse ram(ULONG pid, std::uint64_t priv, std::uint64_t shared, ULONG flags = 0) {
    T2RamUse r{};
    r.pid = pid;
    r.privateBytes = priv;
    r.sharedBytes = shared;
    r.flags = flags;
    return r;
}

TEST(ProcessReportTest, TableWithTotalsOfTheListedProcesses) {
    const T2Process procs[] = {process(1, 0, 1, "init"), process(4242, 1, 12, "veltrix3"),
                               process(70000, 4242, 3, "sh")};
    // Process 77 is not listed: its RAM widens the columns but is no part
    // of the totals.
    const T2RamUse rams[] = {ram(0, 1000, 2000), ram(1, 300, 400), ram(77, 5000000, 0),
                             ram(4242, 40960, 8192), ram(70000, 5, 6)};
    Lines out;
    TheseusReports_Processes(params(), at(), procs, 3, rams, 5, 123456789, out.sink());
    // The private total is 1000 + 300 + 40960 + 5 = 42,265 and the shared one 2000 + 400 + 8192 +
    // 6 = 10,598. Record 0 supplies the first row and is part of the sums, but not of the count of
    // 3 processes. With process 77 the private sum would be 5,042,265; that text and its trailing
    // blank take ten places, the width both columns have here.
    EXPECT_EQ(out.all, (Text{
                           "",
                           "12/17  10:11:12 Process List:",
                           "-----------------------------",
                           "  PID    Parent  Threads  Process      Private       Shared",
                           "            PID              Name          RAM          RAM",
                           "  -----  ------  -------  --------  ----------   ----------",
                           "      0                                 1,000        2,000 ",
                           "      1       0        1      init        300          400 ",
                           "   4242       1       12  veltrix3     40,960        8,192 ",
                           "  70000    4242        3        sh          5            6 ",
                           "  -----  ------  -------  --------  ----------   ----------",
                           "   (  3 processes)        Total:       42,265       10,598 ",
                           "                          Free RAM: 123,456,789 ",
                       }));
}

TEST(ProcessReportTest, NoRecordIsNAAndUnreadIsNaNeitherCounted) {
    const T2Process procs[] = {process(1, 0, 1, "init"), process(9, 1, 2, "theirs"),
                               process(12, 1, 1, "ended")};
    // Process 9 has a record marked as unreadable, process 12 has no record at all. The report
    // keeps the two apart by the case of the letters, n/a against N/A, and neither adds to the
    // sums: 100 + 10 = 110 and 200 + 20 = 220.
    const T2RamUse rams[] = {ram(0, 100, 200), ram(1, 10, 20), ram(9, 0, 0, T2RAM_UNREADABLE)};
    Lines out;
    TheseusReports_Processes(params(UNIT_BYTES, 0), at(), procs, 3, rams, 3, 0, out.sink());
    // One line more than the usual thirteen for three processes: the closing note appears because
    // a record was unreadable.
    ASSERT_EQ(out.all.size(), 14u);
    EXPECT_EQ(out.all[7], "      1       0        1      init   10     20 ")
        << "width 4: the sums are \"110 \" and \"220 \"";
    EXPECT_EQ(out.all[8], "      9       1        2    theirs   n/a    n/a");
    EXPECT_EQ(out.all[9], "     12       1        1     ended          N/A         N/A")
        << "the prepared text, ending where the columns end or beyond";
    EXPECT_EQ(out.all[11], "   (  3 processes)        Total:    110    220 ");
    // The note counts process 9 alone. Process 12, which merely lacks a record, is not among the
    // unread.
    EXPECT_EQ(out.all[13], "   (1 of the processes could not be read; the totals leave them out.)");
}

TEST(ProcessReportTest, ARamArrayOfTheSystemAloneOrOfNothing) {
    const T2Process procs[] = {process(1, 0, 1, "init")};
    const T2RamUse rams[] = {ram(0, 4096, 8192)};
    Lines one;
    // The only record belongs to the system, so process 1 finds none, while the total still shows
    // the system's own 4,096 and 8,192.
    TheseusReports_Processes(params(), at(), procs, 1, rams, 1, 0, one.sink());
    EXPECT_EQ(one.all[7], "      1       0        1      init          N/A         N/A");
    EXPECT_EQ(one.all[9], "   (  1 processes)        Total:    4,096    8,192 ");

    Lines none;
    // Null arrays are allowed as long as their counts are 0. The system's row is written even so,
    // and the totals are plain zeros, not n/a.
    TheseusReports_Processes(params(), at(), nullptr, 0, nullptr, 0, 0, none.sink());
    EXPECT_EQ(none.all[6], "      0                             n/a   n/a")
        << "no record 0 to take the system's figures from";
    EXPECT_EQ(none.all[8], "   (  0 processes)        Total:    0    0 ");
}

TEST(ProcessReportTest, NamesAndIdsKeepTheirColumns) {
    T2Process full = process(4194301, 1, 123, "12345678");
    // process() would leave a terminator in place, so the name is overwritten after the call to
    // fill all nine bytes.
    std::memcpy(full.name, "abcdefghi", 9); // no terminator: never read past the record
    const T2Process procs[] = {process(2, 0, 1, "k"), full};
    const T2RamUse rams[] = {ram(0, 0, 0), ram(2, 0, 0), ram(4194301, 0, 0)};
    Lines out;
    TheseusReports_Processes(params(), at(), procs, 2, rams, 3, 0, out.sink());
    EXPECT_TRUE(out.all[7].starts_with("      2       0        1         k  "))
        << "a short name right-aligned in eight places: " << out.all[7];
    // The seven-digit id overflows its five places and pushes the rest of its row to the right by
    // two. The name likewise takes nine places instead of eight; nothing is cut to save the
    // alignment.
    EXPECT_TRUE(out.all[8].starts_with("  4194301       1      123  abcdefghi  "))
        << "a wide id in full: " << out.all[8];
}

} // namespace
