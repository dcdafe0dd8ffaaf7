// The drive scan on this machine's real file systems.
#include "monitor/drive_scan.h"
#include "platform/dos/drives.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/statvfs.h>

namespace {

// Each test picks a drive map through VELTRIX_DRIVES, reloads it and scans into table_. TearDown
// removes the variable before reloading, otherwise the next test would inherit this one's mapping.
class RealDriveScanTest : public ::testing::Test {
  protected:
    void SetUp() override { resetDriveScan(); }
    void TearDown() override {
        unsetenv("VELTRIX_DRIVES");
        platform::drives::reload();
        resetDriveScan();
    }
    // The result points into table_, so the next scan overwrites what it shows. Only the first
    // count_ rows are searched, and null means the letter was not listed.
    const DriveInfo* scanFor(char letter) {
        LONG none[kDriveLetters] = {}, changed = 0;
        count_ = scanDrives(none, none, 0, 0, table_, changed);
        for (int i = 0; i < count_; ++i)
            if (table_[i].letter == letter) return &table_[i];
        return nullptr;
    }
    DriveInfo table_[kDriveLetters] = {};
    int count_ = 0;
};

TEST_F(RealDriveScanTest, TheRootFileSystemIsDriveCWithItsRealSize) {
    unsetenv("VELTRIX_DRIVES");
    platform::drives::reload();
    const DriveInfo* c = scanFor('C');
    ASSERT_NE(c, nullptr) << "the root file system is listed as C:";
    struct statvfs root;
    ASSERT_EQ(statvfs("/", &root), 0);
    EXPECT_EQ(c->queryFailed, 0);
    // Blocks kept back from ordinary users are left out of the total: with 1000 blocks, 300 free
    // and 250 available, 950 count.
    EXPECT_DOUBLE_EQ(c->totalBytes,
                     static_cast<double>(root.f_blocks - (root.f_bfree - root.f_bavail)) *
                         root.f_frsize);
    EXPECT_GT(c->freeBytes, 0.0);
    EXPECT_LE(c->freeBytes, c->totalBytes);
    EXPECT_NE(c->fsName[0], '\0');
    EXPECT_EQ(c->attachType, 3);
    // A label ends in a space even when it is empty, which also keeps this index from falling
    // below zero.
    EXPECT_EQ(c->volumeLabel[strnlen(c->volumeLabel, sizeof c->volumeLabel) - 1], ' ');
}

TEST_F(RealDriveScanTest, ADirectoryMappedToALetterShowsUp) {
    test_support::TempDir tmp;
    const std::string dir = tmp.mkdir("T");
    setenv("VELTRIX_DRIVES", ("C=/;T=" + dir).c_str(), 1);
    platform::drives::reload();
    const DriveInfo* t = scanFor('T');
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->queryFailed, 0);
    EXPECT_GT(t->totalBytes, 0.0);
    std::filesystem::remove_all(dir);

    // Once the directory is gone the drive answers not ready and drops out.
    resetDriveScan();
    EXPECT_EQ(scanFor('T'), nullptr);
}

} // namespace
