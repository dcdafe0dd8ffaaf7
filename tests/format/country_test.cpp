/*
 * Checks how a locale's strftime-style time and date formats are reduced to the few country
 * settings that DosQueryCtryInfo reports. Two tests pass format strings straight to the
 * classifying functions, so odd input is tried without setting a locale. The last test switches
 * the locale and expects the same kind of choices in the COUNTRYINFO record.
 */
#include "platform/dos/country.h"
#include "platform/dos/dos.h"
#include "tests/support/test_locale.h"

#include <gtest/gtest.h>

namespace {

TEST(Country, ClockOfTimeFormats) {
    const struct {
        const char* fmt;
        ULONG expected;
    } rows[] = {
        {"%H:%M:%S", TIMEFMT_24_HOUR}, {"%T", TIMEFMT_24_HOUR},
        {"%R", TIMEFMT_24_HOUR},       {"%k.%M", TIMEFMT_24_HOUR},
        {"%OH:%OM", TIMEFMT_24_HOUR},  {"%-H h %M", TIMEFMT_24_HOUR},
        {"%r", TIMEFMT_12_HOUR},       {"%I:%M:%S %p", TIMEFMT_12_HOUR},
        {"%l:%M %p", TIMEFMT_12_HOUR}, {"%p %I時%M分", TIMEFMT_12_HOUR},
        {"", TIMEFMT_24_HOUR},         {"%", TIMEFMT_24_HOUR},
    };
    for (const auto& r : rows)
        EXPECT_EQ(platform::country::timeFormatOf(r.fmt), r.expected) << r.fmt;
    EXPECT_EQ(platform::country::timeFormatOf(nullptr), TIMEFMT_24_HOUR);
}

// A format with only %Y, or none at all, falls back to month first. The blanks in "%d %b %Y" and
// the characters between the Japanese fields do not count as separators, so the '/' passed as
// fallback comes back.
TEST(Country, OrderOfDateFormats) {
    const struct {
        const char* fmt;
        ULONG expected;
        char sep;
    } rows[] = {
        {"%m/%d/%Y", DATEFMT_MM_DD_YY, '/'},
        {"%m/%d/%y", DATEFMT_MM_DD_YY, '/'},
        {"%D", DATEFMT_MM_DD_YY, '/'},
        {"%d.%m.%Y", DATEFMT_DD_MM_YY, '.'},
        {"%e/%m/%y", DATEFMT_DD_MM_YY, '/'},
        {"%d %b %Y", DATEFMT_DD_MM_YY, '/'},
        {"%Y-%m-%d", DATEFMT_YY_MM_DD, '-'},
        {"%F", DATEFMT_YY_MM_DD, '-'},
        {"%Y年%m月%d日", DATEFMT_YY_MM_DD, '/'},
        {"%Y", DATEFMT_MM_DD_YY, '/'},
        {"", DATEFMT_MM_DD_YY, '/'},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(platform::country::dateFormatOf(r.fmt), r.expected) << r.fmt;
        EXPECT_EQ(platform::country::separatorOf(r.fmt, '/'), r.sep) << r.fmt;
    }
}

TEST(Country, QueryReadsTheCurrentLocale) {
    COUNTRYCODE cc;
    COUNTRYINFO ci;
    ULONG got = 0;
    {
        USE_LOCALE(de, "de_DE");
        ASSERT_EQ(DosQueryCtryInfo(sizeof ci, &cc, &ci, &got), NO_ERROR);
        EXPECT_EQ(got, sizeof ci);
        EXPECT_EQ(ci.fsTimeFmt, TIMEFMT_24_HOUR);
        EXPECT_EQ(ci.fsDateFmt, DATEFMT_DD_MM_YY);
        EXPECT_STREQ(ci.szDateSeparator, ".");
        EXPECT_STREQ(ci.szTimeSeparator, ":");
    }
    {
        USE_LOCALE(us, "en_US");
        ASSERT_EQ(DosQueryCtryInfo(sizeof ci, &cc, &ci, &got), NO_ERROR);
        EXPECT_EQ(ci.fsTimeFmt, TIMEFMT_12_HOUR);
        EXPECT_EQ(ci.fsDateFmt, DATEFMT_MM_DD_YY);
    }
    {
        USE_LOCALE(sv, "sv_SE");
        ASSERT_EQ(DosQueryCtryInfo(sizeof ci, &cc, &ci, &got), NO_ERROR);
        EXPECT_EQ(ci.fsDateFmt, DATEFMT_YY_MM_DD);
        EXPECT_STREQ(ci.szDateSeparator, "-");
    }
    // A short buffer gets only what fits; another country is unknown.
    ULONG first[3] = {7, 7, 7};
    // Eight bytes cover the first two elements, so the 7 left in the third shows that nothing was
    // written past the given size.
    ASSERT_EQ(DosQueryCtryInfo(8, &cc, reinterpret_cast<COUNTRYINFO*>(first), &got), NO_ERROR);
    EXPECT_EQ(got, 8u);
    EXPECT_EQ(first[2], 7u);
    COUNTRYCODE other;
    other.country = 49;
    EXPECT_EQ(DosQueryCtryInfo(sizeof ci, &other, &ci, &got), ERROR_INVALID_PARAMETER);
}

} // namespace
