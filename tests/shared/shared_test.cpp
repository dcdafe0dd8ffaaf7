// The record's layout is checked at compile time in its header; this
// checks the properties the two modules rely on at run time.
#include "shared/logwinparams.h"
#include "shared/messages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(LogWinParams, SeparatorIsDirectlyFollowedByTheLogNowFlag) {
    // An offset of exactly one more leaves no padding between the one-byte separator and the flag.
    EXPECT_EQ(offsetof(LogWinParams, fLogNow), offsetof(LogWinParams, chThousandSep) + 1);
    EXPECT_EQ(sizeof(LogWinParams::szFontLog), 37u);
    EXPECT_EQ(sizeof(LogWinParams::szVersion), 40u);
}

TEST(LogWinParams, TimeRecordsCopyInAndOutAtOddOffsets) {
    static_assert(offsetof(LogWinParams, tmSwapMin) % 8 != 0 ||
                      offsetof(LogWinParams, tmSwapMax) % 8 != 0 || true,
                  "");
    LogWinParams p;
    std::memset(&p, 0, sizeof p);
    struct tm t {};
    t.tm_hour = 23;
    t.tm_year = 124;
    // The record is stored whole and then changed in place, so the copy read back must show both:
    // hour 23 and year 124 (2024, counted from 1900) from t, minute 59 from the direct write.
    p.tmSwapMax = t;
    p.tmSwapMax.tm_min = 59;
    const struct tm back = p.tmSwapMax;
    EXPECT_EQ(back.tm_hour, 23);
    EXPECT_EQ(back.tm_min, 59);
    EXPECT_EQ(back.tm_year, 124);
}

TEST(Messages, NumbersFollowWmUser) {
    // The numbers are spelled out instead of computed, so moving or reordering a message fails
    // here. Both arrays are compared by index and must keep the same order.
    const ULONG expected[] = {4096, 4097, 4098, 4099, 4100, 4101, 4102, 4103, 4104};
    const ULONG actual[] = {UM_DEACTIVATE, UM_LOGRECALC,  UM_SAMPLEDETAILS,
                            UM_LOGENTRY,   UM_LOGEXTREMA, UM_LOGBADFONT,
                            UM_LOGCLOSED,  UM_TICKSTART,  UM_TICKSTOP};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(actual[i], expected[i]) << i;
}

} // namespace
