// Which drives get a line and what it shows, on a fake machine: fixed C and
// D, a CD-ROM E, a network drive F.
#include "monitor/drive_scan.h"
#include "tests/support/fake_dos.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The scan keeps state outside the fixture, so SetUp resets it before the fake drives are
// described. Within one test table_ and the two letter arrays carry over from scan to scan, which
// lets a later scan be compared with the one before.
class DriveScanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetDriveScan();
        fakes::FakeDrive& c = fs_.drive('C');
        c.totalUnits = 1000;
        c.freeUnits = 400;
        c.label = "SYSTEM";
        fs_.drive('D').totalUnits = 2000;
        fakes::FakeDrive& e = fs_.drive('E');
        e.fsType = "iso9660";
        e.removable = true;
        e.totalUnits = 300;
        fakes::FakeDrive& f = fs_.drive('F');
        f.fsType = "nfs4";
        f.remote = true;
        f.totalUnits = 5000;
        f.freeUnits = 100;
    }

    // Letters of the listed drives, in table order.
    std::string scan(LONG localOnly = 0, LONG remoteOnly = 0) {
        // Cleared here so that changed_ tells about the latest scan alone.
        changed_ = 0;
        const int n = scanDrives(excluded_, included_, localOnly, remoteOnly, table_, changed_);
        std::string letters;
        for (int i = 0; i < n; ++i)
            letters += table_[i].letter;
        return letters;
    }
    // Searches the whole table, not just the rows the last scan counted, so the letters returned
    // by scan() are what proves a drive is listed. An absent letter gives a zeroed record.
    const DriveInfo& record(char letter) const {
        for (const DriveInfo& r : table_)
            if (r.letter == letter) return r;
        static DriveInfo none{};
        return none;
    }

    fakes::FakeFileSystem fs_;
    LONG excluded_[kDriveLetters] = {};
    LONG included_[kDriveLetters] = {};
    DriveInfo table_[kDriveLetters] = {};
    LONG changed_ = 0;
};

TEST_F(DriveScanTest, FixedAndRemoteDrivesAreListedRemovableOnesOnlyWhenIncluded) {
    EXPECT_EQ(scan(), "CDF");
    included_['E' - 'A'] = 1;
    EXPECT_EQ(scan(), "CDEF");
    // The iso9660 type is shown as cdfs. Only four characters are taken, so the check does not
    // depend on what follows them.
    EXPECT_STREQ(std::string(record('E').fsName, 4).c_str(), "cdfs");
    EXPECT_TRUE(driveFlags.isCdfs['E' - 'A']);
}

TEST_F(DriveScanTest, RecordsCarrySizesFileSystemAndLabel) {
    scan();
    const DriveInfo& c = record('C');
    // A unit here is 4096 bytes, so C's 1000 units make 4096000.
    EXPECT_EQ(c.totalBytes, 1000.0 * 4096);
    EXPECT_EQ(c.freeBytes, 400.0 * 4096);
    EXPECT_STREQ(c.fsName, "ext4");
    EXPECT_EQ(c.attachType, 3);
    EXPECT_EQ(c.queryFailed, 0);
    // One space follows the label, so D, which has none, holds just the space.
    EXPECT_STREQ(c.volumeLabel, "SYSTEM ");
    EXPECT_EQ(record('F').attachType, 4);
    EXPECT_STREQ(record('F').fsName, "nfs4");
    EXPECT_STREQ(record('D').volumeLabel, " ");
}

TEST_F(DriveScanTest, LocalAndRemoteChoices) {
    included_['E' - 'A'] = 1;
    EXPECT_EQ(scan(1, 0), "CDE");
    EXPECT_EQ(scan(0, 1), "EF");
    // Each choice drops the other kind: local only removes F, remote only removes C and D. With
    // both set only E is left, because an included drive passes either way.
    EXPECT_EQ(scan(1, 1), "E");
    EXPECT_EQ(scan(0, 0), "CDEF");
}

TEST_F(DriveScanTest, IncludedWinsOverExcluded) {
    excluded_['D' - 'A'] = 1;
    EXPECT_EQ(scan(), "CF");
    included_['D' - 'A'] = 1;
    EXPECT_EQ(scan(), "CDF");
}

TEST_F(DriveScanTest, AnIncludedEmptyFloppyShowsAsFailed) {
    fakes::FakeDrive& a = fs_.drive('A');
    a.fsType = "vfat";
    a.removable = true;
    a.spaceError = ERROR_NOT_READY;
    a.labelError = ERROR_NOT_READY;
    included_[0] = 1;
    EXPECT_EQ(scan(), "ACDF");
    const DriveInfo& r = record('A');
    EXPECT_EQ(r.queryFailed, 1);
    // The explicit length makes the comparison cover the padding too: five letters and five nulls
    // fill the ten bytes.
    EXPECT_EQ(std::string(r.fsName, sizeof r.fsName), std::string("error\0\0\0\0\0", 10));
    EXPECT_EQ(std::string(r.volumeLabel, sizeof r.volumeLabel),
              std::string("??? \0\0\0\0\0\0\0\0\0", 13));
}

TEST_F(DriveScanTest, AFailingDriveIsNotAskedAgainUntilRefreshed) {
    fs_.drive('D').spaceError = ERROR_ACCESS_DENIED;
    EXPECT_EQ(scan(), "CDF");
    EXPECT_EQ(record('D').queryFailed, 1);
    // Later scans neither ask it nor list it: it is no longer known as fixed.
    fs_.resetCalls();
    EXPECT_EQ(scan(), "CF");
    EXPECT_EQ(scan(), "CF");
    EXPECT_EQ(fs_.calls('D').attach + fs_.calls('D').removable + fs_.calls('D').space, 0);

    // Curing the fake drive is not enough, since the scan has stopped asking it. Clearing the
    // failures is what brings D back, with a single space query.
    fs_.drive('D').spaceError = NO_ERROR;
    clearDriveFailures();
    EXPECT_EQ(scan(), "CDF");
    EXPECT_EQ(fs_.calls('D').space, 1);
    EXPECT_EQ(record('D').queryFailed, 0);
}

TEST_F(DriveScanTest, RemovableAndNotReadyDrivesAreNotExaminedAgain) {
    fakes::FakeDrive& g = fs_.drive('G');
    g.attachError = ERROR_NOT_READY;
    EXPECT_EQ(scan(), "CDF");
    EXPECT_TRUE(driveFlags.skipDrive['E' - 'A']);
    EXPECT_TRUE(driveFlags.skipDrive['G' - 'A']);
    fs_.resetCalls();
    scan();
    EXPECT_EQ(fs_.calls('E').attach + fs_.calls('E').removable, 0);
    EXPECT_EQ(fs_.calls('G').attach, 0);
}

TEST_F(DriveScanTest, AChangeOfOneUnitIsSeenByTablePosition) {
    scan();
    EXPECT_EQ(changed_, 1) << "the first scan sees every drive change from nothing";
    scan();
    EXPECT_EQ(changed_, 0);
    // One unit less, 400 to 399, is the smallest change the fake can make.
    fs_.drive('C').freeUnits = 399;
    scan();
    EXPECT_EQ(changed_, 1);
    // Dropping a drive shifts the positions after it.
    excluded_['C' - 'A'] = 1;
    scan();
    // D moves from row 1 to row 0 and F from row 2 to row 1, so the rows differ although neither
    // drive changed.
    EXPECT_EQ(changed_, 1);
}

TEST_F(DriveScanTest, TwentySixDrivesFillTheTable) {
    for (char l = 'A'; l <= 'Z'; ++l) {
        fakes::FakeDrive& d = fs_.drive(l);
        // Every property is set again because SetUp made E a removable CD-ROM and F a network
        // drive; a removable E would be left out.
        d.fsType = "ext4";
        d.remote = false;
        d.removable = false;
        d.totalUnits = 10;
    }
    const std::string all = scan();
    EXPECT_EQ(all, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST_F(DriveScanTest, LongDriverNamesFillTheFieldWithoutATerminator) {
    fs_.drive('C').fsType = "fuse.sshfs-long";
    scan();
    // The first ten characters fill the field and leave no room for a null, so it has to be read
    // by its size and not as a C string.
    EXPECT_EQ(std::string(record('C').fsName, sizeof record('C').fsName), "fuse.sshfs");
}

} // namespace
