// Drive queries on the real machine (the root file system, mapped
// directories, a tmpfs, a FUSE mount that never answers) and the records
// built from the facts (through the fake file system).
#include "platform/dos/deadline.h"
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/dos/mount_table.h"
#include "platform/dos/mountinfo.h"
#include "platform/turn.h"
#include "tests/support/fake_dos.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/timed.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace std::chrono_literals;
using test_support::ScopedEnv;
using test_support::TempDir;
using test_support::timed;

namespace {

double bytesOf(const FSALLOCATE& a, ULONG units) {
    return static_cast<double>(a.cSectorUnit) * units * a.cbSector;
}

APIRET attach(const char* device, FSQBUFFER2& out) {
    ULONG cb = sizeof out;
    return DosQueryFSAttach(device, 0, FSAIL_QUERYNAME, &out, &cb);
}

// Answers DSK_BLOCKREMOVABLE the way the drive scan asks it.
APIRET removability(const char* device, BYTE& answer) {
    HFILE hf = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(device, &hf, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                        OPEN_FLAGS_DASD | OPEN_FLAGS_FAIL_ON_ERROR | OPEN_SHARE_DENYNONE |
                            OPEN_ACCESS_READONLY,
                        nullptr);
    if (rc) return rc;
    BYTE param = 0;
    ULONG cbParam = 1, cbData = 1;
    rc = DosDevIOCtl(hf, IOCTL_DISK, DSK_BLOCKREMOVABLE, &param, 1, &cbParam, &answer, 1, &cbData);
    EXPECT_EQ(DosClose(hf), NO_ERROR);
    return rc;
}

std::string rootFsType() {
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    auto mounts = platform::drives::parseMountInfo(text.str());
    return platform::drives::mountHolding(mounts, "/")->fsType;
}

class RealDrivesTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::drives::reload(); }
    void TearDown() override { platform::drives::reload(); }
    TempDir tree;
    std::string missing = tree.file("missing");
    ScopedEnv drives{"VELTRIX_DRIVES", ("C=/;S=" + tree.path() + ";M=" + missing).c_str()};
};

TEST_F(RealDrivesTest, RootFileSystemHasSaneSizes) {
    FSALLOCATE a{};
    ASSERT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &a, sizeof a), NO_ERROR);
    struct statvfs vfs;
    ASSERT_EQ(statvfs("/", &vfs), 0);
    EXPECT_EQ(a.cSectorUnit, 1u);
    EXPECT_EQ(a.cbSector, vfs.f_frsize);
    // The user's view (df's): used plus available, root's reserve left out.
    EXPECT_EQ(a.cUnit, vfs.f_blocks - (vfs.f_bfree - vfs.f_bavail));
    EXPECT_GT(a.cUnit, 0u);
    EXPECT_LE(a.cUnitAvail, a.cUnit);
    EXPECT_NEAR(bytesOf(a, a.cUnitAvail), static_cast<double>(vfs.f_bavail) * vfs.f_frsize,
                64.0 * 1024 * 1024); // others write meanwhile

    FSQBUFFER2 q;
    ASSERT_EQ(attach("C:", q), NO_ERROR);
    EXPECT_EQ(q.iType, FSAT_LOCALDRV);
    EXPECT_STREQ(q.szName, "C:");
    EXPECT_EQ(std::string(q.szFSDName), rootFsType());
    FSINFO info{};
    EXPECT_EQ(DosQueryFSInfo(3, FSIL_VOLSER, &info, sizeof info), NO_ERROR);
    EXPECT_EQ(info.vol.cch, std::strlen(info.vol.szVolLabel));
    BYTE answer = 9;
    ASSERT_EQ(removability("C:", answer), NO_ERROR);
    EXPECT_EQ(answer, 1) << "the root disk counts as fixed";
}

TEST_F(RealDrivesTest, MappedDirectoriesMissingOnesAndUnmappedLetters) {
    FSALLOCATE a{};
    EXPECT_EQ(DosQueryFSInfo(19, FSIL_ALLOC, &a, sizeof a), NO_ERROR);
    FSQBUFFER2 q;
    EXPECT_EQ(attach("s:", q), NO_ERROR);
    EXPECT_EQ(attach("M:", q), ERROR_NOT_READY);
    EXPECT_EQ(DosQueryFSInfo(13, FSIL_ALLOC, &a, sizeof a), ERROR_NOT_READY);
    EXPECT_EQ(attach("Q:", q), ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosQueryFSInfo(17, FSIL_ALLOC, &a, sizeof a), ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosQueryFSInfo(27, FSIL_ALLOC, &a, sizeof a), ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &a, 17), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosQueryFSInfo(3, 3, &a, sizeof a), ERROR_INVALID_LEVEL);
    BYTE answer;
    EXPECT_EQ(removability("Q:", answer), ERROR_INVALID_DRIVE);
    HFILE hf;
    EXPECT_EQ(
        DosOpen("Q:", &hf, nullptr, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_FLAGS_DASD, nullptr),
        ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosOpen("S:", &hf, nullptr, 0, 0, OPEN_ACTION_FAIL_IF_NEW, OPEN_FLAGS_DASD, nullptr),
              ERROR_INVALID_PARAMETER);
    // The missing directory appears: the drive answers from then on.
    tree.mkdir("missing");
    EXPECT_EQ(attach("M:", q), NO_ERROR);
    EXPECT_EQ(DosQueryFSInfo(13, FSIL_ALLOC, &a, sizeof a), NO_ERROR);
}

TEST_F(RealDrivesTest, TmpfsShowsItsOwnSizeAndType) {
    std::string point = tree.mkdir("ram");
    if (mount("veltrix-test", point.c_str(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    ScopedEnv map("VELTRIX_DRIVES", ("C=/;R=" + point).c_str());
    platform::drives::reload();
    FSALLOCATE a{};
    APIRET space = DosQueryFSInfo(18, FSIL_ALLOC, &a, sizeof a);
    FSQBUFFER2 q;
    APIRET type = attach("R:", q);
    const int unmounted = umount(point.c_str());
    if (unmounted != 0) umount2(point.c_str(), MNT_DETACH);
    EXPECT_EQ(unmounted, 0) << "the drive kept its file system busy";
    ASSERT_EQ(space, NO_ERROR);
    EXPECT_EQ(bytesOf(a, a.cUnit), 4.0 * 1024 * 1024);
    ASSERT_EQ(type, NO_ERROR);
    EXPECT_STREQ(q.szFSDName, "tmpfs");
    EXPECT_STREQ(q.szFSAData, "veltrix-test");
}

// What the drive scan asks of every drive in a sample, and the swap file.
void askLikeASample(const char* const* devices, std::size_t n, const std::string& file) {
    for (std::size_t i = 0; i < n; ++i) {
        FSQBUFFER2 q;
        attach(devices[i], q);
        BYTE answer;
        removability(devices[i], answer);
        const ULONG drive = static_cast<ULONG>(devices[i][0] - 'A' + 1);
        FSALLOCATE a;
        DosQueryFSInfo(drive, FSIL_ALLOC, &a, sizeof a);
        FSINFO info;
        DosQueryFSInfo(drive, FSIL_VOLSER, &info, sizeof info);
    }
    HDIR hdir = HDIR_SYSTEM;
    ULONG count = 1;
    FILEFINDBUF3 entry;
    DosFindFirst(file.c_str(), &hdir, FILE_NORMAL, &entry, sizeof entry, &count, FIL_STANDARD);
    DosFindClose(hdir);
}

// A sample (one turn of the queue) asks the kernel once whether the mount
// table changed, however many drives it looks at; outside a turn every
// question asks, so a mount made a moment ago is seen at once.
TEST_F(RealDrivesTest, ASampleChecksTheMountTableOnce) {
    for (const char* d : {"d", "e", "f", "g"})
        tree.mkdir(d);
    ScopedEnv map("VELTRIX_DRIVES", ("C=/;S=" + tree.path() + ";M=" + missing + ";D=" +
                                     (tree.file("d")) + ";E=" + (tree.file("e")) + ";F=" + (tree.file("f")) +
                                     ";G=" + (tree.file("g")))
                                        .c_str());
    platform::drives::reload();
    tree.write("SWAPPER.DAT", "swap");
    const char* devices[] = {"C:", "D:", "E:", "F:", "G:", "M:", "S:"};
    for (int sample = 0; sample < 3; ++sample) {
        const unsigned long before = platform::drives::mountTableChecks();
        {
            const platform::QueueTurn turn;
            askLikeASample(devices, std::size(devices), "S:\\SWAPPER.DAT");
        }
        EXPECT_EQ(platform::drives::mountTableChecks() - before, 1u) << "sample " << sample;
    }
    const unsigned long before = platform::drives::mountTableChecks();
    FSALLOCATE a;
    DosQueryFSInfo(3, FSIL_ALLOC, &a, sizeof a);
    DosQueryFSInfo(3, FSIL_ALLOC, &a, sizeof a);
    EXPECT_GE(platform::drives::mountTableChecks() - before, 2u);
}

// A drive's directory on the root file system is kept open between
// samples: removed, the drive is not ready; made again, or covered by a
// mount, the drive is what stands at its path now. A drive on a file
// system of its own never keeps that from being unmounted.
TEST_F(RealDrivesTest, AKeptDirectoryFollowsWhatStandsAtItsPath) {
    const std::string dir = tree.mkdir("kept");
    ScopedEnv map("VELTRIX_DRIVES", ("C=/;K=" + dir).c_str());
    platform::drives::reload();
    FSALLOCATE a{};
    FSQBUFFER2 q;
    ASSERT_EQ(DosQueryFSInfo(11, FSIL_ALLOC, &a, sizeof a), NO_ERROR);
    ASSERT_EQ(attach("K:", q), NO_ERROR);
    ASSERT_EQ(rmdir(dir.c_str()), 0);
    EXPECT_EQ(attach("K:", q), ERROR_NOT_READY);
    EXPECT_EQ(DosQueryFSInfo(11, FSIL_ALLOC, &a, sizeof a), ERROR_NOT_READY);
    tree.mkdir("kept");
    EXPECT_EQ(attach("K:", q), NO_ERROR);
    EXPECT_EQ(DosQueryFSInfo(11, FSIL_ALLOC, &a, sizeof a), NO_ERROR);
    if (mount("veltrix-test", dir.c_str(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    APIRET space = DosQueryFSInfo(11, FSIL_ALLOC, &a, sizeof a);
    APIRET type = attach("K:", q);
    const int unmounted = umount(dir.c_str());
    if (unmounted != 0) umount2(dir.c_str(), MNT_DETACH);
    EXPECT_EQ(unmounted, 0) << "the drive kept its file system busy: " << std::strerror(errno);
    ASSERT_EQ(space, NO_ERROR);
    EXPECT_EQ(bytesOf(a, a.cUnit), 4.0 * 1024 * 1024);
    ASSERT_EQ(type, NO_ERROR);
    EXPECT_STREQ(q.szFSDName, "tmpfs");
    // Gone again: the root file system's directory is the drive.
    EXPECT_EQ(DosQueryFSInfo(11, FSIL_ALLOC, &a, sizeof a), NO_ERROR);
    EXPECT_GT(bytesOf(a, a.cUnit), 4.0 * 1024 * 1024);
}

// A FUSE file system whose server never answers: every request to it
// blocks until the device is closed, like a dead network mount.
class HungFuseMount {
  public:
    explicit HungFuseMount(const std::string& point) : point_(point) {
        fd_ = open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) return;
        std::string options = "fd=" + std::to_string(fd_) + ",rootmode=40000,user_id=0,group_id=0";
        mounted_ = mount("veltrix-hung", point.c_str(), "fuse", MS_NOSUID | MS_NODEV,
                         options.c_str()) == 0;
    }
    ~HungFuseMount() {
        release();
        if (mounted_) umount2(point_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Aborts the connection: blocked requests fail with ENOTCONN.
    void release() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

  private:
    std::string point_;
    int fd_ = -1;
    bool mounted_ = false;
};

TEST_F(RealDrivesTest, DeadMountFailsWithinTheDeadlineAndNothingElseWaits) {
    std::string point = tree.mkdir("dead");
    HungFuseMount dead(point);
    if (!dead.mounted()) GTEST_SKIP() << "mounting FUSE is not permitted here";
    auto oldDeadline = platform::dos::queryDeadline();
    platform::dos::setQueryDeadline(200ms);
    ScopedEnv map("VELTRIX_DRIVES", ("C=/;N=" + point).c_str());
    platform::drives::reload();

    FSALLOCATE a{};
    APIRET rc = NO_ERROR;
    auto first = timed([&] { rc = DosQueryFSInfo(14, FSIL_ALLOC, &a, sizeof a); });
    EXPECT_EQ(rc, ERROR_NOT_READY);
    EXPECT_LT(first, 1500ms);
    auto again = timed([&] { rc = DosQueryFSInfo(14, FSIL_ALLOC, &a, sizeof a); });
    EXPECT_EQ(rc, ERROR_NOT_READY);
    EXPECT_LT(again, 50ms);
    HDIR hdir = HDIR_SYSTEM;
    ULONG count = 1;
    FILEFINDBUF3 entry;
    auto file = timed([&] {
        rc = DosFindFirst("N:\\SWAPPER.DAT", &hdir, 0, &entry, sizeof entry, &count, FIL_STANDARD);
    });
    EXPECT_EQ(rc, ERROR_NOT_READY);
    EXPECT_LT(file, 1500ms);
    // Drive paths on it resolve within the deadline, names kept as given.
    std::string resolved;
    auto resolving = timed([&] { resolved = platform::drives::resolve("N:\\SWAP\\FILE").value(); });
    EXPECT_EQ(resolved, point + "/SWAP/FILE");
    EXPECT_LT(resolving, 1500ms);
    // A dead directory along a search list is a network error ...
    tree.write("alive/SWAPPER.DAT");
    std::string list = "N:\\SWAP;" + tree.path() + "/alive";
    char found[512];
    auto search = timed(
        [&] { rc = DosSearchPath(SEARCH_PATH, list.c_str(), "SWAPPER.DAT", found, sizeof found); });
    EXPECT_EQ(rc, ERROR_NOT_READY);
    EXPECT_LT(search, 1500ms);
    // ... which the caller may choose to pass over.
    EXPECT_EQ(DosSearchPath(SEARCH_IGNORENETERRS, list.c_str(), "SWAPPER.DAT", found, sizeof found),
              NO_ERROR);
    EXPECT_EQ(platform::drives::resolve(found), tree.file("alive/SWAPPER.DAT"));
    // A link on a local disk that leads into the dead mount is no way round.
    std::string link = tree.file("link");
    ASSERT_EQ(symlink(point.c_str(), link.c_str()), 0);
    {
        ScopedEnv linked("VELTRIX_DRIVES", ("C=/;L=" + link).c_str());
        platform::drives::reload();
        auto viaLink = timed([&] { rc = DosQueryFSInfo(12, FSIL_ALLOC, &a, sizeof a); });
        EXPECT_EQ(rc, ERROR_NOT_READY);
        EXPECT_LT(viaLink, 1500ms);
        std::string inside = "C:" + link + "/SWAPPER.DAT";
        auto file = timed([&] {
            rc = DosFindFirst(inside.c_str(), &hdir, 0, &entry, sizeof entry, &count, FIL_STANDARD);
        });
        EXPECT_EQ(rc, ERROR_NOT_READY);
        EXPECT_LT(file, 1500ms);
    }
    platform::drives::reload();
    // Other drives answer, and listing the mounts looks at none of them.
    EXPECT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &a, sizeof a), NO_ERROR);
    {
        ScopedEnv automatic("VELTRIX_DRIVES", nullptr);
        ScopedEnv config("XDG_CONFIG_HOME", tree.path().c_str());
        platform::drives::reload();
        auto listing = timed(
            [&] { EXPECT_EQ(platform::drives::rootOf(platform::drives::driveOf(point)), point); });
        EXPECT_LT(listing, 50ms);
    }
    // The server goes away: the blocked call returns and the drive answers
    // (with an error) at once again.
    dead.release();
    platform::drives::reload();
    bool answered = false;
    for (int i = 0; i < 100 && !answered; ++i) {
        auto t = timed([&] { rc = DosQueryFSInfo(14, FSIL_ALLOC, &a, sizeof a); });
        answered = t < 50ms && rc == ERROR_NOT_READY && i > 0;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(answered);
    platform::dos::setQueryDeadline(oldDeadline);
}

// Records built from the facts, through the fake.
TEST(DriveRecords, AllocationFitsThirtyTwoBitsWithoutLosingBytes) {
    fakes::FakeFileSystem fs;
    struct Row {
        const char* name;
        std::uint64_t unitBytes, total, free;
    } rows[] = {
        {"ordinary", 4096, 1'000'000, 250'000},
        {"64 TiB", 4096, 1ull << 34, 1ull << 33},
        {"1 MiB fragments", 1 << 20, 100'000, 99'999},
        {"free above total", 4096, 1000, 2000},
        {"empty", 4096, 0, 0},
    };
    for (const auto& r : rows) {
        auto& d = fs.drive('D');
        d.unitBytes = r.unitBytes, d.totalUnits = r.total, d.freeUnits = r.free;
        FSALLOCATE a{};
        ASSERT_EQ(DosQueryFSInfo(4, FSIL_ALLOC, &a, sizeof a), NO_ERROR) << r.name;
        double total = static_cast<double>(r.unitBytes) * r.total;
        double free = static_cast<double>(r.unitBytes) * std::min(r.free, r.total);
        EXPECT_LE(bytesOf(a, a.cUnit), total) << r.name;
        EXPECT_GE(bytesOf(a, a.cUnit), total * 0.999999) << r.name;
        EXPECT_LE(bytesOf(a, a.cUnitAvail), free) << r.name;
        EXPECT_GE(bytesOf(a, a.cUnitAvail), free * 0.999999) << r.name;
        EXPECT_LE(a.cUnitAvail, a.cUnit) << r.name;
    }
}

TEST(DriveRecords, AttachNamesAndLabels) {
    fakes::FakeFileSystem fs;
    fs.drive('E').fsType = "iso9660";
    fs.drive('E').removable = true;
    fs.drive('F') = fakes::FakeDrive{"nfs4", true, "server:/export"};
    fs.drive('G').label = "A VERY LONG LABEL";
    fs.drive('G').serial = 0x1234;
    fs.drive('H').attachError = ERROR_NOT_READY;
    FSQBUFFER2 q;
    ASSERT_EQ(attach("E:", q), NO_ERROR);
    EXPECT_STREQ(q.szFSDName, "cdfs");
    BYTE answer = 9;
    ASSERT_EQ(removability("E:", answer), NO_ERROR);
    EXPECT_EQ(answer, 0);
    ASSERT_EQ(attach("F:", q), NO_ERROR);
    EXPECT_EQ(q.iType, FSAT_REMOTEDRV);
    EXPECT_STREQ(q.szFSAData, "server:/export");
    EXPECT_EQ(attach("H:", q), ERROR_NOT_READY);
    ULONG cb = sizeof q;
    EXPECT_EQ(DosQueryFSAttach(nullptr, 7, FSAIL_DRVNUMBER, &q, &cb), NO_ERROR);
    EXPECT_STREQ(q.szName, "G:");
    FSINFO info{};
    ASSERT_EQ(DosQueryFSInfo(7, FSIL_VOLSER, &info, sizeof info), NO_ERROR);
    EXPECT_STREQ(info.vol.szVolLabel, "A VERY LONG"); // cut to 11
    EXPECT_EQ(info.vol.cch, 11);
    EXPECT_EQ(info.ulVSN, 0x1234u);
    EXPECT_EQ(fs.calls('G').label, 1);
}

} // namespace
