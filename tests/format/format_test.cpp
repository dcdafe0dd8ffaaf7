/*
 * Checks the exact text that formatNumber, formatTime and formatDate write, including the trailing
 * blank that other text can follow directly. Small helpers call each formatter on a guarded
 * buffer, check its return value and the bytes past the promised size, and hand the text back as a
 * string for comparison with a table. Further tests switch the locale between calls, or pass
 * extreme numbers and impossible calendar fields to show that the output stays bounded.
 */
#include "monitor/format/format.h"
#include "shared/logwinparams.h"
#include "tests/support/test_locale.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace {

// The formatters must have exactly the types of these function pointers, so a changed signature
// stops the build here instead of failing at a call through the pointer.
static_assert(std::is_same_v<decltype(&formatNumber), PFNFORMATNUMBER>);
static_assert(std::is_same_v<decltype(&formatTime), PFNFORMATTIME>);
static_assert(std::is_same_v<decltype(&formatDate), PFNFORMATDATE>);

// A buffer whose bytes past the formatter's 80 show any overrun.
struct Guarded {
    char bytes[200];
    // The fill byte is not zero, so a stray terminator written past the end is noticed as well as
    // stray text.
    Guarded() { std::memset(bytes, 0x7E, sizeof bytes); }
    bool intactPast(int n) const {
        for (std::size_t i = static_cast<std::size_t>(n); i < sizeof bytes; ++i)
            if (bytes[i] != 0x7E) return false;
        return true;
    }
};

// The date is fixed at Tuesday, 17 December 1996: tm_mon counts from 0, tm_year from 1900 and
// tm_wday from Sunday as 0. The remaining fields stay zero.
struct tm timeOf(int h, int m, int s) {
    struct tm t {};
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    t.tm_mday = 17;
    t.tm_mon = 11;
    t.tm_year = 96;
    t.tm_wday = 2;
    return t;
}

// The returned count must equal the text length without its terminator. The guard is checked on
// every call, so each table row is also an overrun test.
std::string number(double v, ULONG unit, int round, char sep) {
    Guarded g;
    const int n = formatNumber(g.bytes, v, unit, round, sep);
    EXPECT_EQ(n, static_cast<int>(std::strlen(g.bytes)));
    EXPECT_TRUE(g.intactPast(kFormatBufferMin));
    return g.bytes;
}

struct NumberCase {
    const char* name;
    double value;
    ULONG unit;
    int round;
    char sep;
    const char* expected;
};

TEST(FormatNumber, Table) {
    // Rounding up adds a half before printing without decimals, and ties go to the even digit.
    // 1300 / 1024 is about 1.27, which prints 1, or 2 once it has become 1.77; exactly 1 becomes
    // 1.5 and prints 2, while 2560 / 1024 = 2.5 prints 2. With unit 1 no half is added: 7.4 would
    // otherwise become 7.9 and print 8.
    const NumberCase cases[] = {
        {"zero bytes", 0, 1, 0, 0, "0 "},
        {"zero KB", 0, 1024, 0, '.', "0 Kb "},
        {"zero MB", 0, 1048576, 1, '.', "0 Mb "},
        {"max ULONG, comma", 4294967295.0, 1, 0, ',', "4,294,967,295 "},
        {"seven digits, comma", 1234567, 1, 0, ',', "1,234,567 "},
        {"six digits, blank", 123456, 1, 0, ' ', "123 456 "},
        {"four digits, dot", 1234, 1, 0, '.', "1.234 "},
        {"three digits unchanged", 123, 1, 0, ',', "123 "},
        {"no separator", 1234567, 1, 0, 0, "1234567 "},
        {"1 MB unrounded", 1048576, 1048576, 0, '.', "1 Mb "},
        {"1 MB rounded prints 1.5", 1048576, 1048576, 1, '.', "2 Mb "},
        {"1300 B in KB, nearest", 1300, 1024, 0, '.', "1 Kb "},
        {"1300 B in KB, rounded up", 1300, 1024, 1, '.', "2 Kb "},
        {"1024 B in KB rounded prints 1.5", 1024, 1024, 1, '.', "2 Kb "},
        {"2.5 KB tie unrounded", 2560, 1024, 0, '.', "2 Kb "},
        {"bytes: rounding adds nothing", 7.4, 1, 1, '.', "7 "},
        {"flag stored as 2 still adds half", 1300, 1024, 2, '.', "2 Kb "},
        {"other unit: no suffix", 2.0 * (1024 + 1048576), 1024 + 1048576, 0, '.', "2"},
        {"other unit grouped", 1049600.0 * 1234, 1049600, 0, ',', "1,234"},
        {"negative grouped", -1234567, 1, 0, ',', "-1,234,567 "},
        {"big MB grouped", 20480.0 * 1048576 * 1000, 1048576, 0, '.', "20.480.000 Mb "},
        {"huge: exponent form", 1e300, 1, 0, ',', "1e+300 "},
        {"unit 0 taken as 1, no suffix", 42, 0, 1, 0, "42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(number(c.value, c.unit, c.round, c.sep), c.expected) << c.name;
}

// Crosses the extremes of double with the smallest and largest units and with grouping on and off.
// The exact text matters less here than its length, which must be above zero and within
// kFormatTextMax.
TEST(FormatNumber, NeverOverrunsTheBuffer) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {nan,
                             -nan,
                             inf,
                             -inf,
                             1e39,
                             -1e39,
                             9.99e39,
                             1e40,
                             -1e41,
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min()};
    const ULONG units[] = {0, 1, 1024, 1048576, 0xFFFFFFFFu};
    for (double v : values)
        for (ULONG u : units)
            for (char sep : {'\0', ',', ' '}) {
                const std::string s = number(v, u, 1, sep);
                EXPECT_LE(s.size(), static_cast<std::size_t>(kFormatTextMax)) << v << " " << u;
                EXPECT_FALSE(s.empty());
            }
    EXPECT_EQ(number(nan, 1024, 0, ',').find("nan"), 0u);
    // 40 digits still print in full, with separators.
    EXPECT_EQ(number(9.99e39, 1, 0, ',').size(), 40u + 13u + 1u);
    // The 40 digits above take 13 separators and one blank, 54 characters in all. One digit more
    // switches to exponent form, which is not grouped.
    EXPECT_EQ(number(1.01e40, 1, 0, ','), "1e+40 ");
}

// The formatter must return the buffer it was given, so a caller can use the call directly as a
// string.
std::string timeText(const struct tm& t, int seconds, int id) {
    Guarded g;
    EXPECT_EQ(formatTime(g.bytes, &t, seconds, id), g.bytes);
    EXPECT_TRUE(g.intactPast(kFormatBufferMin));
    return g.bytes;
}

struct TimeCase {
    const char* name;
    int h, m, s, seconds, id;
    const char* expected;
};

TEST(FormatTime, FixedClocks) {
    // The 12-hour form ends in a or p where the 24-hour form has its blank, so both have the same
    // width. Hour 0 is shown as 12 with a, and hour 12 stays 12 with p.
    const TimeCase cases[] = {
        {"24h", 14, 7, 33, 0, 439, "14:07 "},
        {"24h seconds", 14, 7, 33, 1, 439, "14:07:33 "},
        {"24h midnight", 0, 5, 0, 0, 439, "00:05 "},
        {"12h afternoon", 14, 7, 33, 0, 438, "02:07p"},
        {"12h seconds", 14, 7, 33, 1, 438, "02:07:33p"},
        {"12h just after midnight", 0, 5, 0, 0, 438, "12:05a"},
        {"12h noon", 12, 0, 0, 0, 438, "12:00p"},
        {"12h before noon", 11, 59, 59, 1, 438, "11:59:59a"},
        {"12h 23h", 23, 0, 0, 0, 438, "11:00p"},
        {"unknown id is 12h", 13, 1, 2, 0, 0, "01:01p"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeText(timeOf(c.h, c.m, c.s), c.seconds, c.id), c.expected) << c.name;
}

// The second call would expose a formatter that converts the hour in place: with 0 overwritten by
// 12, the same record would then print 12:05:09p.
TEST(FormatTime, LeavesTheRecordAlone) {
    const struct tm t = timeOf(0, 5, 9);
    struct tm copy = t;
    EXPECT_EQ(timeText(copy, 1, 438), "12:05:09a");
    EXPECT_EQ(timeText(copy, 1, 438), "12:05:09a");
    EXPECT_EQ(std::memcmp(&copy, &t, sizeof t), 0);
}

TEST(FormatTime, CountryClockFollowsLocale) {
    const struct tm t = timeOf(14, 7, 33);
    EXPECT_EQ(timeText(t, 0, 440), "14:07 ") << "C locale: %H:%M:%S";
    {
        USE_LOCALE(us, "en_US");
        EXPECT_EQ(timeText(t, 1, 440), "02:07:33p");
        // The next call sees a change of the locale.
        USE_LOCALE(de, "de_DE");
        // Id 440 has to look up the country's clock on each call; a value kept from the en_US call
        // would still print 02:07:33p.
        EXPECT_EQ(timeText(t, 1, 440), "14:07:33 ");
        USE_LOCALE(sv, "sv_SE");
        EXPECT_EQ(timeText(t, 0, 440), "14:07 ");
        // Fixed ids ignore the country.
        EXPECT_EQ(timeText(t, 0, 438), "02:07p");
    }
}

TEST(FormatTime, NonsenseFieldsStayInTheBuffer) {
    struct tm t = timeOf(0, 0, 0);
    // INT_MIN takes 11 characters, so three such fields with two colons and one closing character
    // need 36, within the limit of 40.
    for (int v : {INT_MIN, -1, 24, 99, INT_MAX}) {
        t.tm_hour = v;
        t.tm_min = v;
        t.tm_sec = v;
        for (int id : {438, 439, 440})
            EXPECT_LE(timeText(t, 1, id).size(), 40u) << v;
    }
    // An hour past 12 has 12 taken off once and is not wrapped further, so 25 prints as 13.
    t.tm_hour = 25;
    t.tm_min = 0;
    EXPECT_EQ(timeText(t, 0, 438), "13:00p");
}

std::string dateText(const struct tm& t, int longDate, int id) {
    Guarded g;
    EXPECT_EQ(formatDate(g.bytes, &t, longDate, id), g.bytes);
    EXPECT_TRUE(g.intactPast(kFormatBufferMin));
    return g.bytes;
}

// Id 433 puts the month first, 435 the day first, and 436 asks the locale. The long form does not
// use the id and pads the day to two places, while the short form pads nothing.
TEST(FormatDate, Table) {
    struct tm jan3 = timeOf(0, 0, 0);
    jan3.tm_mday = 3;
    jan3.tm_mon = 0;
    jan3.tm_year = 97;
    jan3.tm_wday = 5;
    const struct tm dec17 = timeOf(0, 0, 0);
    struct Row {
        const char* name;
        struct tm t;
        int longDate, id;
        const char* expected;
    } rows[] = {
        {"long", dec17, 1, 433, "Tue Dec 17 1996 "},
        {"long, one-digit day padded", jan3, 1, 435, "Fri Jan  3 1997 "},
        {"long ignores the id", dec17, 1, 999, "Tue Dec 17 1996 "},
        {"month/day", dec17, 0, 433, "12/17 "},
        {"day/month", dec17, 0, 435, "17/12 "},
        {"no leading zeros", jan3, 0, 433, "1/3 "},
        {"C locale country is month first", dec17, 0, 436, "12/17 "},
        {"unknown id: only the blank", dec17, 0, 434, " "},
    };
    for (const auto& r : rows)
        EXPECT_EQ(dateText(r.t, r.longDate, r.id), r.expected) << r.name;
}

TEST(FormatDate, CountryOrderFollowsLocale) {
    const struct tm t = timeOf(0, 0, 0);
    {
        USE_LOCALE(us, "en_US");
        EXPECT_EQ(dateText(t, 0, 436), "12/17 ");
    }
    {
        USE_LOCALE(de, "de_DE");
        EXPECT_EQ(dateText(t, 0, 436), "17/12 ");
        EXPECT_EQ(dateText(t, 0, 433), "12/17 ");
        EXPECT_EQ(dateText(t, 1, 436), "Tue Dec 17 1996 ") << "long form stays English";
    }
    {
        USE_LOCALE(sv, "sv_SE"); // year first: shown month/day
        EXPECT_EQ(dateText(t, 0, 436), "12/17 ");
    }
}

TEST(FormatDate, LongFormMatchesAsctime) {
    // Every day over a few centuries, against the C library's own text.
    for (long long day = -40000; day < 60000; day += 7) {
        // The moment is 13:00 UTC and is split with gmtime_r, so the machine's time zone cannot
        // shift the date.
        const std::time_t when = static_cast<std::time_t>(day * 86400 + 3600 * 13);
        struct tm t {};
        ASSERT_NE(gmtime_r(&when, &t), nullptr);
        if (t.tm_year + 1900 > 9999) continue;
        char buf[64];
        ASSERT_NE(asctime_r(&t, buf), nullptr);
        // asctime_r puts the time of day between day and year. Its first 11 characters are
        // weekday, month, padded day and a blank, so appending the year gives the long form
        // without the time.
        const std::string ref = std::string(buf, 11) + std::to_string(t.tm_year + 1900) + " ";
        ASSERT_EQ(dateText(t, 1, 436), ref);
    }
}

TEST(FormatDate, NonsenseFieldsStayInTheBuffer) {
    struct tm t {};
    // 12 is the first month index past December, and INT_MAX is where adding 1 to the month or
    // 1900 to the year no longer fits an int.
    for (int v : {INT_MIN, -1, 12, 99, INT_MAX}) {
        t.tm_mon = v;
        t.tm_mday = v;
        t.tm_year = v;
        t.tm_wday = v;
        for (int longDate : {0, 1})
            for (int id : {433, 435, 436})
                EXPECT_LE(dateText(t, longDate, id).size(), 60u) << v;
    }
    t.tm_mon = 12;
    t.tm_wday = 7;
    t.tm_mday = 1;
    t.tm_year = 100;
    EXPECT_EQ(dateText(t, 1, 433), "??? ???  1 2000 ");
    EXPECT_EQ(dateText(t, 0, 433), "13/1 ");
}

} // namespace
