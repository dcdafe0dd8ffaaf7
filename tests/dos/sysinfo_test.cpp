// System values: the millisecond counter comes from the platform clock and
// is kept 32 bits wide; the boot drive is the drive of "/".
#include "platform/clock.h"
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(SysInfo, MillisecondCounterFollowsTheClockAndWraps) {
    platform::VirtualClock clock((1ull << 32) + 1234);
    platform::setClock(&clock);
    ULONG ms = 0;
    EXPECT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms), NO_ERROR);
    EXPECT_EQ(ms, 1234u);
    clock.advance(1000);
    EXPECT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms), NO_ERROR);
    EXPECT_EQ(ms, 2234u);
    platform::setClock(nullptr);
}

TEST(SysInfo, RangesVersionAndErrors) {
    ULONG v[3] = {};
    ASSERT_EQ(DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_VERSION_REVISION, v, sizeof v), NO_ERROR);
    EXPECT_EQ(v[0], 20u);
    EXPECT_EQ(v[1], 40u);
    EXPECT_EQ(v[2], 0u);
    EXPECT_EQ(DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_VERSION_REVISION, v, 8),
              ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosQuerySysInfo(12, 11, v, sizeof v), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQuerySysInfo(0, 0, v, sizeof v), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQuerySysInfo(99, 99, v, sizeof v), ERROR_INVALID_PARAMETER);
}

TEST(SysInfo, BootDriveIsTheDriveOfRoot) {
    struct Row {
        const char* map;
        ULONG drive;
    } rows[] = {{"", 3}, {"D=/;C=/home", 4}, {"S=/srv", 3}};
    for (const auto& r : rows) {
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
