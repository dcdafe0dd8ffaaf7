// The drive map: the mount table rules by fixture text, hand-written maps,
// and drive paths resolved against real directories.
#include "platform/dos/drives.h"
#include "platform/dos/mountinfo.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

using namespace platform::drives;
using test_support::ScopedEnv;
using test_support::TempDir;

namespace {

// Checks how drive letters come to stand for directories, first as text and then against real
// ones. The MountInfo and DriveList tests feed fixture text to pure functions, which yield mount
// records and tables of drive roots indexed by drive number: A is 1, C is 3, S is 19. DriveMapTest
// then installs a map through VELTRIX_DRIVES and translates paths both ways over a temporary tree.
// That map is shared by the process, so a change to the variable or to the drives file needs
// reload() before the next question; the last test shows that a mount needs none.
const char* const kMountTable =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "30 28 8:17 / /home rw,relatime shared:2 master:1 - ext4 /dev/sdb1 rw\n"
    "31 28 8:17 /srv /srv rw - ext4 /dev/sdb1 rw\n"
    "32 28 7:3 / /snap/core/123 ro - squashfs /dev/loop3 ro\n"
    "33 28 0:50 / /mnt/nas rw - nfs4 server:/export rw\n"
    "34 28 0:51 / /tmp rw - tmpfs tmpfs rw\n"
    "35 28 0:52 / /run/user/1000 rw - tmpfs tmpfs rw\n"
    "36 28 8:33 / /media/My\\040Disk rw - vfat /dev/sdc1 rw\n"
    "37 28 8:49 / /mnt/a rw - ext4 /dev/sdd1 rw\n"
    "38 28 8:50 / /mnt/a rw - ext4 /dev/sdd2 rw\n"
    "this line is garbage\n"
    "39 28 0:53 / /mnt/cut rw - ext4\n"
    "40 28 0:54 / /dev/shm rw - tmpfs tmpfs rw\n"
    "42 35 8:65 / /run/media/me/STICK rw - vfat /dev/sdf1 rw\n"
    "43 28 8:2 /docker/hosts /etc/hosts rw - ext4 /dev/sda2 rw\n"
    "41 28 0:55 / /mnt/torn rw - ext4 /dev/sde1 r";

TEST(MountInfo, ParsesFieldsAndSkipsBrokenLines) {
    auto mounts = parseMountInfo(kMountTable);
    // Seventeen lines go in and three are refused. Entry 39 stops after its type, and entry 41 has
    // no closing newline, so its last option may be cut short even though every field is there.
    ASSERT_EQ(mounts.size(), 14u); // garbage, too short and torn last line dropped
    EXPECT_EQ(mounts[1].mountPoint, "/");
    EXPECT_EQ(mounts[1].major, 254u);
    EXPECT_EQ(mounts[1].fsType, "ext4");
    EXPECT_EQ(mounts[1].source, "/dev/vda");
    EXPECT_EQ(mounts[2].parentId, 28); // optional fields before "-" skipped
    EXPECT_EQ(mounts[3].root, "/srv");
    EXPECT_EQ(mounts[5].source, "server:/export");
    // The table writes a space in a path as the octal escape \040, which has to be decoded before
    // the path can name a directory.
    EXPECT_EQ(mounts[8].mountPoint, "/media/My Disk");
}

TEST(MountInfo, AutomaticLettersSkipPseudoDuplicateAndPackageMounts) {
    auto roots = automaticDriveRoots(parseMountInfo(kMountTable));
    // Slot 0 and the letters A and B stay empty. /srv shares device 8:17 with /home and gets no
    // second letter, /etc/hosts shows a subtree of its device rather than the root, and the two
    // mounts stacked on /mnt/a share one letter. A tmpfs is not refused as such: /tmp gets F,
    // while /dev/shm and /run/user/1000 get nothing.
    const DriveRoots expected = {"",       "",
                                 "",       "/",
                                 "/home",  "/mnt/nas",
                                 "/tmp",   "/media/My Disk",
                                 "/mnt/a", "/run/media/me/STICK"};
    EXPECT_EQ(roots, expected);
}

TEST(MountInfo, MoreThan26MountsFillDToZOnly) {
    std::string table = "1 0 8:0 / / rw - ext4 /dev/sda rw\n";
    for (int i = 0; i < 40; ++i)
        table += std::to_string(i + 2) + " 1 9:" + std::to_string(i) + " / /m" + std::to_string(i) +
                 " rw - xfs /dev/x" + std::to_string(i) + " rw\n";
    auto roots = automaticDriveRoots(parseMountInfo(table));
    EXPECT_TRUE(roots[1].empty());
    EXPECT_TRUE(roots[2].empty());
    EXPECT_EQ(roots[3], "/");
    EXPECT_EQ(roots[4], "/m0");
    // The root takes C, number 3, and /m0 takes D, number 4, so /m22 lands on 4 + 22 = 26, which
    // is Z. The other seventeen mounts, /m23 to /m39, go without a letter.
    EXPECT_EQ(roots[26], "/m22");
}

TEST(MountInfo, EmptyTableStillHasC) {
    auto roots = automaticDriveRoots({});
    EXPECT_EQ(roots[3], "/");
    EXPECT_TRUE(roots[4].empty());
}

TEST(MountInfo, NetworkTypesAndHoldingMount) {
    for (const char* t : {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs", "9p", "ceph"})
        EXPECT_TRUE(isNetworkFsType(t)) << t;
    // Plain fuse counts as local although fuse.sshfs counts as network, so the subtype matters and
    // a test for the prefix alone would fail here.
    for (const char* t : {"ext4", "tmpfs", "vfat", "fuse", "iso9660"})
        EXPECT_FALSE(isNetworkFsType(t)) << t;
    auto mounts = parseMountInfo(kMountTable);
    EXPECT_EQ(mountHolding(mounts, "/mnt/a/x")->source, "/dev/sdd2"); // the covering mount
    // A mount point matches by whole path components: /mnt/a is a textual prefix of /mnt/ab but
    // does not hold it.
    EXPECT_EQ(mountHolding(mounts, "/mnt/ab")->mountPoint, "/");
    EXPECT_EQ(mountHolding(mounts, "/home")->mountPoint, "/home");
    EXPECT_EQ(mountHolding({}, "/x"), nullptr);
}

TEST(DriveList, ParsesHandWrittenEntries) {
    // Entries end at a semicolon or a newline, and the letter may be followed by =, a colon or
    // both. A trailing slash is dropped from the root, and a later entry for the same letter
    // replaces the earlier one without a complaint.
    struct Row {
        const char* text;
        int drive;
        const char* root;
    } rows[] = {
        {"C=/;S=/srv/swap", 19, "/srv/swap"}, {"S: /srv/swap/", 19, "/srv/swap"},
        {"s=/lower", 19, "/lower"},           {"# comment\n  D: /data  \n", 4, "/data"},
        {"S:=/typed", 19, "/typed"},          {"S=/a;S=/b", 19, "/b"},
    };
    for (const auto& r : rows) {
        std::string problems;
        EXPECT_EQ(parseDriveList(r.text, &problems)[r.drive], r.root) << r.text;
        EXPECT_EQ(problems, "") << r.text;
    }
    for (const char* bad : {"1=/x", "S=relative/dir", "S", "SS=/x", "S=", "=/x"}) {
        std::string problems;
        auto roots = parseDriveList(bad, &problems);
        // A refused entry must leave no trace in the table, not even a partial root, and must be
        // reported through problems.
        EXPECT_EQ(roots, DriveRoots{}) << bad;
        EXPECT_NE(problems, "") << bad;
    }
}

// Member order matters: config is built from tree, so tree comes first. Pointing XDG_CONFIG_HOME
// into the tree keeps the drives file of whoever runs the tests from deciding the result.
class DriveMapTest : public ::testing::Test {
  protected:
    void SetUp() override { tree.mkdir("config"); }
    void TearDown() override { reload(); }
    void useMap(const std::string& map) {
        // The old setting has to end before the new one begins. A plain assignment would construct
        // the new ScopedEnv first and destroy the old one afterwards, giving the old destructor
        // the last word on the variable.
        env.reset();
        env = std::make_unique<ScopedEnv>("VELTRIX_DRIVES", map.c_str());
        reload();
    }
    TempDir tree;
    ScopedEnv config{"XDG_CONFIG_HOME", tree.file("config").c_str()};
    std::unique_ptr<ScopedEnv> env;
};

TEST_F(DriveMapTest, ResolvesComponentsExactlyThenIgnoringCase) {
    tree.write("Srv/Swap/swapper.dat");
    // Two names that differ in case alone force the exact match to be tried first. S:\Data matches
    // neither exactly, and DATA wins because capitals sort before small letters.
    tree.mkdir("data");
    tree.mkdir("DATA");
    useMap("C=/;S=" + tree.path());
    struct Row {
        const char* dos;
        std::string linux;
    } rows[] = {
        {"S:\\SRV\\SWAP\\SWAPPER.DAT", tree.file("Srv/Swap/swapper.dat")},
        {"s:/srv/swap/swapper.dat", tree.file("Srv/Swap/swapper.dat")},
        {"S:\\data", tree.file("data")},
        {"S:\\DATA", tree.file("DATA")},
        {"S:\\Data", tree.file("DATA")}, // several matches: the smallest name
        {"S:\\SRV\\NEW\\FILE", tree.file("Srv/NEW/FILE")},
        {"S:\\..\\..\\Srv", tree.file("Srv")},
        {"S:", tree.path()},
        {"S:\\", tree.path()},
        {"\\tmp", "/tmp"},
        {"C:\\", "/"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(resolve(r.dos).value_or("<none>"), r.linux) << r.dos;
    EXPECT_FALSE(resolve("Q:\\X").has_value());
}

TEST_F(DriveMapTest, DrivePathsOfLinuxPaths) {
    // The directory t is never created, so the choice between S and T rests on the text of the
    // roots and not on what exists on disk.
    useMap("C=/;S=" + tree.path() + ";T=" + tree.path() + "/t");
    EXPECT_EQ(driveOf(tree.file("a")), 19);
    EXPECT_EQ(driveOf(tree.file("t/b")), 20); // longest root wins
    EXPECT_EQ(driveOf("/usr"), 3);
    EXPECT_EQ(toDosPath(tree.file("Srv/x.dat")), "S:\\Srv\\x.dat");
    EXPECT_EQ(toDosPath(tree.path()), "S:\\");
    EXPECT_EQ(toDosPath("/usr/bin"), "C:\\usr\\bin");
    EXPECT_EQ(toDosPath("/"), "C:\\");
    useMap("S=" + tree.path());
    EXPECT_EQ(toDosPath("/usr"), "");
    EXPECT_EQ(driveOf("/usr"), 0);
}

TEST_F(DriveMapTest, EnvironmentWinsOverFileWinsOverMountTable) {
    tree.write("config/veltrix/drives", "# mine\nS: /from/file\nD: relative\n");
    useMap("S=/from/env");
    EXPECT_EQ(rootOf(19), "/from/env");
    useMap(""); // empty counts as unset
    EXPECT_EQ(rootOf(19), "/from/file");
    EXPECT_EQ(rootOf(4), "");
    EXPECT_EQ(rootOf(3), ""); // a file map is the whole map
    std::filesystem::remove(tree.file("config/veltrix/drives"));
    reload();
    EXPECT_EQ(rootOf(3), "/");
    EXPECT_EQ(rootOf(1), "");
    EXPECT_EQ(rootOf(0), "");
    EXPECT_EQ(rootOf(27), "");
}

// A file system mounted while the program runs gets a letter without any
// reload, and loses it when it goes away.
TEST_F(DriveMapTest, AutomaticMapFollowsMountsAndUnmounts) {
    useMap("");
    std::string point = tree.mkdir("ram");
    if (mount("veltrix-test", point.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    // Both answers are taken while the tmpfs is mounted and checked after the unmount. The map was
    // last reloaded before the mount, so it has to notice the change by itself.
    int letter = driveOf(point + "/x");
    std::string root = rootOf(letter);
    ASSERT_EQ(umount(point.c_str()), 0);
    EXPECT_GE(letter, 4);
    EXPECT_EQ(root, point);
    EXPECT_NE(rootOf(driveOf(point + "/x")), point) << "an unmounted tmpfs kept its letter";
}

} // namespace
