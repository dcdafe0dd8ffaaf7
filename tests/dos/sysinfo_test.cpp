// System values: the millisecond counter comes from the platform clock and
// is kept 32 bits wide; local time keeps its zone a minute; the boot drive
// is the drive of "/".
#include "platform/clock.h"
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks system values, the configuration directory and the process information against inputs the
// tests control: a virtual clock, scoped environment variables and temporary trees. Tests that
// change the drive map call reload() after setting it up, before asking anything that depends on
// it, and once more at the end. The configuration directory ties in here too, since the map can be
// read from a file inside it.
TEST(SysInfo, MillisecondCounterFollowsTheClockAndWraps) {
    // 2^32 + 1234 is 4294968530, whose low 32 bits are 1234; advancing by 1000 then gives 2234.
    platform::VirtualClock clock((1ull << 32) + 1234);
    platform::setClock(&clock);
    ULONG ms = 0;
    EXPECT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms), NO_ERROR);
    EXPECT_EQ(ms, 1234u);
    clock.advance(1000);
    EXPECT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms), NO_ERROR);
    EXPECT_EQ(ms, 2234u);
    // The clock is a local object, so the platform must let go of its pointer before the test
    // returns.
    platform::setClock(nullptr);
}

// Zones written out as rules, so that no zone file is needed.
TEST(LocalTime, KeepsDaylightSavingAndSeesAChangedZoneWithinAMinute) {
    test_support::ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    // Far ahead of any clock used before: the zone is looked up now.
    platform::VirtualClock clock(1ull << 40);
    platform::setClock(&clock);
    const std::time_t beforeSpring = 1774745999; // 29 Mar 2026 00:59:59 UTC
    struct tm t {};
    ASSERT_TRUE(platform::localTimeOf(beforeSpring, t));
    EXPECT_EQ(t.tm_hour * 10000 + t.tm_min * 100 + t.tm_sec, 15959);
    EXPECT_EQ(t.tm_isdst, 0);
    ASSERT_TRUE(platform::localTimeOf(beforeSpring + 1, t));
    EXPECT_EQ(t.tm_hour * 10000 + t.tm_min * 100 + t.tm_sec, 30000) << "the hour skipped";
    EXPECT_EQ(t.tm_isdst, 1);

    // The user's zone changes: seen once the minute is over, not before
    // (looking every time is what the cache saves).
    setenv("TZ", "JST-9", 1);
    clock.advance(platform::kTimeZoneRecheckMs - 1000);
    ASSERT_TRUE(platform::localTimeOf(beforeSpring, t));
    EXPECT_EQ(t.tm_hour, 1);
    clock.advance(1000);
    ASSERT_TRUE(platform::localTimeOf(beforeSpring, t));
    EXPECT_EQ(t.tm_hour, 9);
    EXPECT_EQ(t.tm_isdst, 0);

    // A time the library cannot hold leaves the record as it was.
    t.tm_year = 77;
    EXPECT_FALSE(platform::localTimeOf(std::numeric_limits<std::time_t>::max(), t));
    EXPECT_EQ(t.tm_year, 77);
    platform::setClock(nullptr);
}

TEST(SysInfo, RangesVersionAndErrors) {
    ULONG v[3] = {};
    ASSERT_EQ(DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_VERSION_REVISION, v, sizeof v), NO_ERROR);
    EXPECT_EQ(v[0], 20u);
    EXPECT_EQ(v[1], 40u);
    EXPECT_EQ(v[2], 0u);
    // Three values are asked for, and 8 bytes hold at most two of 32 bits.
    EXPECT_EQ(DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_VERSION_REVISION, v, 8),
              ERROR_BUFFER_OVERFLOW);
    // A range that ends before it starts is refused, as are the indexes 0 and 99 below.
    EXPECT_EQ(DosQuerySysInfo(12, 11, v, sizeof v), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQuerySysInfo(0, 0, v, sizeof v), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQuerySysInfo(99, 99, v, sizeof v), ERROR_INVALID_PARAMETER);
}

TEST(SysInfo, BootDriveIsTheDriveOfRoot) {
    // Drives are numbered from A = 1, so C is 3 and D is 4. In the second row D wins because it
    // maps the root itself, while C maps only /home. In the last row no drive maps the root, and
    // the answer is 3.
    struct Row {
        const char* map;
        ULONG drive;
    } rows[] = {{"", 3}, {"D=/;C=/home", 4}, {"S=/srv", 3}};
    for (const auto& r : rows) {
        // An empty configuration directory keeps a drives file of the user running the test out of
        // the result.
        test_support::TempDir config;
        test_support::ScopedEnv xdg("XDG_CONFIG_HOME", config.path().c_str());
        test_support::ScopedEnv env("VELTRIX_DRIVES", r.map);
        platform::drives::reload();
        ULONG drive = 0;
        EXPECT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, sizeof drive), NO_ERROR);
        EXPECT_EQ(drive, r.drive) << r.map;
    }
    platform::drives::reload();
}

TEST(SysInfo, ExecutablePathIsThisProgram) {
    std::string self = platform::executablePath();
    EXPECT_EQ(self, std::filesystem::canonical("/proc/self/exe").string());
}

} // namespace

namespace {

// One rule for where the user's configuration lives: XDG_CONFIG_HOME when it
// is absolute, else ~/.config; relative values are ignored.
TEST(ConfigDirectory, XdgWhenAbsoluteElseHome) {
    // A relative HOME is no fallback either: with rel/cfg and rel-home there is no directory at
    // all.
    struct Row {
        const char* xdg;
        const char* home;
        const char* expected; // nullptr: none
    } rows[] = {
        {"/x/cfg", "/h", "/x/cfg/veltrix"},
        {nullptr, "/h", "/h/.config/veltrix"},
        {"", "/h", "/h/.config/veltrix"},
        {"rel/cfg", "/h", "/h/.config/veltrix"},
        {"./cfg", "/h", "/h/.config/veltrix"},
        {"/x/cfg", nullptr, "/x/cfg/veltrix"},
        {"rel/cfg", "rel-home", nullptr},
        {nullptr, nullptr, nullptr},
        {nullptr, "", nullptr},
    };
    for (const auto& r : rows) {
        test_support::ScopedEnv xdg("XDG_CONFIG_HOME", r.xdg);
        test_support::ScopedEnv home("HOME", r.home);
        // Filled beforehand, so that the rows expecting an error show the buffer being emptied and
        // not merely left alone.
        char dir[64] = "junk";
        const APIRET rc = DosQueryConfigDirectory(dir, sizeof dir, FALSE);
        const std::string what =
            std::string(r.xdg ? r.xdg : "(unset)") + " / " + (r.home ? r.home : "(unset)");
        if (r.expected) {
            EXPECT_EQ(rc, NO_ERROR) << what;
            EXPECT_STREQ(dir, r.expected) << what;
        } else {
            EXPECT_EQ(rc, ERROR_PATH_NOT_FOUND) << what;
            EXPECT_STREQ(dir, "") << what;
        }
    }
    // /x/cfg/veltrix needs 15 bytes with its terminator.
    char small[8];
    test_support::ScopedEnv xdg("XDG_CONFIG_HOME", "/x/cfg");
    EXPECT_EQ(DosQueryConfigDirectory(small, sizeof small, FALSE), ERROR_BUFFER_OVERFLOW);
}

TEST(ConfigDirectory, CreatedPrivateOnRequestAndUsedForTheDriveMap) {
    test_support::TempDir tree;
    // A relative value is passed over, which sends the lookup to HOME and so into the tree.
    test_support::ScopedEnv xdg("XDG_CONFIG_HOME", "relative/ignored");
    test_support::ScopedEnv home("HOME", tree.path().c_str());
    // Unset, so that the map has to come from the drives file written below.
    test_support::ScopedEnv drives("VELTRIX_DRIVES", nullptr);
    char dir[4096];
    ASSERT_EQ(DosQueryConfigDirectory(dir, sizeof dir, TRUE), NO_ERROR);
    EXPECT_EQ(dir, tree.file(".config/veltrix"));
    struct stat st {};
    ASSERT_EQ(stat(dir, &st), 0);
    // The mask drops the file type bits, leaving the permissions: everything for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The drive map reads its file from the same place.
    tree.write(".config/veltrix/drives", "C: /\nQ: " + tree.path() + "\n");
    platform::drives::reload();
    // Q is the 17th letter, counting from A = 1.
    EXPECT_EQ(platform::drives::rootOf(17), tree.path());
    platform::drives::reload();
}

TEST(InfoBlocks, ProgramPathAsThePlatformNamesIt) {
    test_support::ScopedEnv drives("VELTRIX_DRIVES", "C=/");
    platform::drives::reload();
    PPIB pib = nullptr;
    PTIB tib = nullptr;
    ASSERT_EQ(DosGetInfoBlocks(&tib, &pib), NO_ERROR);
    ASSERT_NE(pib, nullptr);
    ASSERT_NE(tib, nullptr);
    EXPECT_EQ(pib->pib_ulpid, static_cast<ULONG>(getpid()));
    EXPECT_EQ(std::string(pib->pib_pchcmd),
              platform::drives::toDosPath(platform::executablePath()));
    EXPECT_EQ(std::string(pib->pib_pchcmd).substr(0, 3), "C:\\");
    {
        // A program on no mapped drive is named by its Linux path.
        test_support::ScopedEnv other("VELTRIX_DRIVES", "S=/srv");
        platform::drives::reload();
        // The block is asked for again because the program's name depends on the map just
        // reloaded. A null first argument is accepted when only the process block is wanted.
        ASSERT_EQ(DosGetInfoBlocks(nullptr, &pib), NO_ERROR);
        EXPECT_STREQ(pib->pib_pchcmd, platform::executablePath());
    }
    platform::drives::reload();
}

} // namespace
