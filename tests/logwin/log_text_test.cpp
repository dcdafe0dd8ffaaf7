// The logging window's texts, with the program's formatters as the record
// lends them, byte for byte.
#include "logwin/log_text.h"

#include "monitor/format/format.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The year counts from 1900 and the month from 0, so 126 and 11 give December 2026. The weekday is
// Thursday for each day passed in, which is why the asctime test expects "Thu" for December 1 too:
// the text takes the weekday from the field.
struct tm at(int day, int h, int m, int s) {
    struct tm t {};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    t.tm_wday = 4;
    return t;
}

class LogTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(&p_, 0, sizeof p_);
        p_.pfnFormatNumber = formatNumber;
        p_.pfnFormatTime = formatTime;
        p_.pfnFormatDate = formatDate;
        p_.ulLogUnit = 1024;
        p_.chThousandSep = ',';
        p_.idDateFormat = IDM_DATE_MMDD;
        p_.idTimeFormat = IDM_TIME_24H;
        sample_ = at(17, 10, 15, 0);
        p_.ptmSample = &sample_;
    }
    LogWinParams p_;
    struct tm sample_;
};

TEST_F(LogTextTest, AnEntryAlignsBothNumbers) {
    p_.ulSwapSize = 20 * 1024 * 1024;
    p_.dblSwapDriveFree = 1234567.0 * 1024;
    // 20 * 1024 * 1024 bytes divided by the unit of 1024 give 20,480. The shorter number is padded
    // to the width of the longer one, so both lines end in the same column.
    const auto [size, free] = LogText_Entry(p_);
    EXPECT_EQ(size, "12/17  10:15:00  SWAPPER.DAT size:    20,480 Kb ");
    EXPECT_EQ(free, "                 Free space      : 1,234,567 Kb ");
    EXPECT_EQ(size.size(), free.size());
}

TEST_F(LogTextTest, TheExtremaTextRunsItsPiecesTogether) {
    p_.ulSwapMax = 4 * 1024 * 1024;
    // 4,294,967,295 / 1024 lies just under 4,194,304, and the expected text shows it rounded up.
    // Read as signed, the value would be -1.
    p_.ulSwapMin = 0xFFFFFFFF; // before any sample: passed on unsigned
    p_.tmSwapMax = at(17, 9, 5, 7);
    p_.tmSwapMin = at(16, 23, 59, 59);
    EXPECT_EQ(LogText_Extrema(p_), "SwapMax = 4,096 Kb at 09:05:07 (12/17 ) - SwapMin = "
                                   "4,194,304 Kb at 23:59:59 (12/16 )");
}

TEST_F(LogTextTest, TitleAndAsctime) {
    EXPECT_EQ(LogText_Title("Veltrix v1.41  - Logging Window -", 1, 3, 3),
              "Veltrix v1.41  - Logging Window -  Line 1 to 3 of 3");
    EXPECT_EQ(LogText_Asctime(at(1, 0, 0, 0)), "Thu Dec  1 00:00:00 2026");
    EXPECT_EQ(LogText_Asctime(at(17, 9, 5, 7)), "Thu Dec 17 09:05:07 2026");
}

TEST_F(LogTextTest, SavedFileAndClipboardOfOneEntry) {
    LogStore log;
    // This leading empty line appears in neither text, while the one between the two entries is
    // kept in both.
    log.append("");
    log.append("first");
    log.append("");
    log.append("second");
    EXPECT_EQ(LogText_SavedFile(log, "X", at(17, 9, 5, 7)),
              "Veltrix v1.41 \r\nThu Dec 17 09:05:07 2026\r\n\r\nX\r\nfirst\r\n\r\nsecond\r\n");
    const std::string clip = LogText_Clipboard(log, "X");
    EXPECT_EQ(clip, "X\r\n\r\nfirst\r\n\r\nsecond\r\n");
    EXPECT_EQ(clip.size() + 1, 1 + 4 + (5 + 2) + (0 + 2) + (6 + 2) + 1u) << "with the NUL";
}

} // namespace
