// The log's line store: what is stored, what is not, and how it stays
// within its bounds without showing a wrong line.
#include "logwin/log_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> all(const LogStore& log) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < log.count(); ++i)
        lines.emplace_back(log.line(i));
    return lines;
}

TEST(LogStore, EmptyTextsAreLinesOnlyAfterTheFirst) {
    LogStore log;
    EXPECT_FALSE(log.append("").stored);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(log.append("first").stored);
    EXPECT_TRUE(log.append("").stored);
    EXPECT_TRUE(log.append("second").stored);
    EXPECT_EQ(all(log), (std::vector<std::string>{"first", "", "second"}));
    EXPECT_EQ(log.textBytes(), 6u + 1u + 7u);
    log.clear();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(log.append("").stored) << "a cleared log is empty again";
}

TEST(LogStore, LinesStayWhereTheyAreWhileTheLogGrows) {
    LogStore log(LogStore::Limits{1 << 20, 100000, 4096});
    log.append("anchor");
    const char* before = log.line(0).data();
    for (int i = 0; i < 5000; ++i)
        log.append("line " + std::to_string(i));
    EXPECT_EQ(log.line(0).data(), before) << "appending never moves a stored line";
    EXPECT_EQ(log.line(5000), "line 4999");
    // A line longer than a block gets one of its own.
    const std::string wide(10000, 'w');
    log.append(wide);
    EXPECT_EQ(log.line(log.count() - 1), wide);
}

// Entries of two lines and an empty separator, as the log window writes them.
void appendEntry(LogStore& log, int n, std::size_t* shifted = nullptr) {
    std::size_t moved = 0;
    moved += log.append("").shifted;
    moved += log.append("entry " + std::to_string(n) + " size").shifted;
    moved += log.append("entry " + std::to_string(n) + " free").shifted;
    if (shifted) *shifted = moved;
}

TEST(LogStore, TheOldestEntriesLeaveWholeAndTheFirstLineSaysSo) {
    for (bool byLines : {true, false}) {
        SCOPED_TRACE(byLines ? "bounded by lines" : "bounded by bytes");
        const LogStore::Limits limits =
            byLines ? LogStore::Limits{1 << 20, 160, 4096} : LogStore::Limits{4000, 100000, 1024};
        LogStore log(limits);
        std::size_t removedBefore = 0;
        for (int n = 0; n < 2000; ++n) {
            // What the last line was before the append is where it is after,
            // moved up by what the append reports.
            const std::size_t last = log.count();
            const std::string lastText = last ? std::string(log.line(last - 1)) : "";
            std::size_t shifted = 0;
            appendEntry(log, n, &shifted);
            if (last > 0 && shifted <= last - 1) {
                ASSERT_EQ(log.line(last - 1 - shifted), lastText) << "entry " << n;
            }
            ASSERT_LE(log.count(), limits.maxLines);
            ASSERT_LE(log.textBytes(), limits.maxBytes);
            ASSERT_GE(log.removedTotal(), removedBefore);
            removedBefore = log.removedTotal();
        }
        ASSERT_GT(log.removedTotal(), 0u);
        EXPECT_EQ(log.line(0), LogStore::removedNote(log.removedTotal()));
        // After the note comes a whole entry: its size line, then its free line.
        const std::string first(log.line(1));
        ASSERT_EQ(first.rfind("entry ", 0), 0u) << first;
        EXPECT_EQ(first.substr(first.size() - 4), "size");
        EXPECT_EQ(log.line(log.count() - 1), "entry 1999 free");
        // The removed lines plus those kept are every line written.
        EXPECT_EQ(log.removedTotal() + (log.count() - 1), 2000u * 3 - 1);
    }
}

TEST(LogStore, AHugeLineIsCutToWhatTheLogHolds) {
    LogStore log(LogStore::Limits{1000, 100, 256});
    log.append(std::string(5000, 'x'));
    ASSERT_EQ(log.count(), 1u);
    EXPECT_EQ(log.line(0).size(), 500u);
    log.append(std::string(5000, 'y'));
    EXPECT_LE(log.textBytes(), 1000u);
    EXPECT_EQ(log.line(log.count() - 1), std::string(500, 'y'));
}

} // namespace
