// Removability and labels, read from fixture sysfs and by-label trees.
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/dos/linux_backends.h"
#include "platform/dos/mount_table.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using test_support::TempDir;

namespace {

// A sysfs tree: a disk directory per entry and a dev/block link to it (or to
// its partition).
class FakeSys {
  public:
    // device: path below devices/ of the disk or partition; major:minor of the link.
    void device(const std::string& device, const std::string& id, bool partition = false) {
        // The disk or partition directory is made first because the link needs its full path. A
        // file named partition is what tells a partition from a whole disk, as in the real sysfs.
        std::string dir = root.mkdir("devices/" + device);
        if (partition) root.write("devices/" + device + "/partition", "1\n");
        root.mkdir("dev/block");
        symlink(dir.c_str(), root.file("dev/block/" + id).c_str());
    }
    void file(const std::string& path, const std::string& text) {
        root.write("devices/" + path, text);
    }
    // Records that a mapped device lies on top of another. The link takes the last part of the
    // lower path as its name, so ".../sdb/sdb1" becomes slaves/sdb1.
    void slave(const std::string& mapped, const std::string& below) {
        root.mkdir("devices/" + mapped + "/slaves");
        std::string name = below.substr(below.rfind('/') + 1);
        symlink(root.file("devices/" + below).c_str(),
                root.file("devices/" + mapped + "/slaves/" + name).c_str());
    }
    bool removable(unsigned major, unsigned minor) const {
        return platform::dos::blockDeviceIsRemovable(root.path(), major, minor);
    }
    TempDir root;
};

TEST(DeviceFacts, RemovableDisksByKind) {
    FakeSys sys;
    sys.device("pci0/ata1/block/sda", "8:0");
    sys.file("pci0/ata1/block/sda/removable", "0\n");
    sys.device("pci0/ata1/block/sda/sda1", "8:1", true);
    // This disk's own removable file says 0, yet its partition is expected to be removable: the
    // usb2 part of the path has to decide.
    sys.device("pci0/usb2/2-1/host6/block/sdb", "8:16");
    sys.file("pci0/usb2/2-1/host6/block/sdb/removable", "0\n");
    sys.device("pci0/usb2/2-1/host6/block/sdb/sdb1", "8:17", true);
    sys.device("pci0/ata2/block/sr0", "11:0");
    sys.file("pci0/ata2/block/sr0/removable", "1\n");
    sys.device("pci0/mmc0/block/mmcblk0", "179:0");
    // The two card devices have no removable file and differ only in this type, MMC for the
    // soldered one and SD for the card. The partition at 179:9 has no type of its own, so the
    // answer must come from its disk.
    sys.file("pci0/mmc0/block/mmcblk0/device/type", "MMC\n");
    sys.device("pci0/mmc1/block/mmcblk1", "179:8");
    sys.file("pci0/mmc1/block/mmcblk1/device/type", "SD\n");
    sys.device("pci0/mmc1/block/mmcblk1/mmcblk1p1", "179:9", true);
    sys.device("virtual/block/dm-0", "253:0");
    // Neither mapped device says anything about itself, so the answer comes from what lies below:
    // dm-0 leads to the USB stick's partition, dm-1 to the SATA disk's.
    sys.slave("virtual/block/dm-0", "pci0/usb2/2-1/host6/block/sdb/sdb1");
    sys.device("virtual/block/dm-1", "253:1");
    sys.slave("virtual/block/dm-1", "pci0/ata1/block/sda/sda1");
    struct Row {
        const char* what;
        unsigned major, minor;
        bool removable;
    } rows[] = {
        {"SATA disk", 8, 0, false},
        {"its partition", 8, 1, false},
        {"USB stick partition", 8, 17, true},
        {"optical drive", 11, 0, true},
        {"soldered eMMC", 179, 0, false},
        {"SD card partition", 179, 9, true},
        {"encrypted USB stick", 253, 0, true},
        {"LVM on the SATA disk", 253, 1, false},
        {"no such device", 9, 9, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(sys.removable(r.major, r.minor), r.removable) << r.what;
}

// The block device node of the root file system, or empty.
std::string rootDeviceNode(dev_t& rdev) {
    auto mounts = platform::drives::currentMounts();
    const auto* root = platform::drives::mountHolding(mounts->mounts, "/");
    // Major number 0 belongs to file systems without a block device of their own, such as
    // overlays, so there is no node to find.
    if (!root || root->major == 0) return {};
    rdev = makedev(root->major, root->minor);
    DIR* d = opendir("/dev");
    std::string found;
    // If /dev can't be opened, the loop ends at once and the result stays empty, which makes the
    // caller skip its test.
    while (dirent* e = d ? readdir(d) : nullptr) {
        struct stat st;
        std::string p = std::string("/dev/") + e->d_name;
        // Nodes are matched by device number and not by name, since the mount table's name for the
        // root need not exist in /dev.
        if (stat(p.c_str(), &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == rdev) found = p;
    }
    if (d) closedir(d);
    return found;
}

TEST(DeviceFacts, LabelsFromByLabelLinks) {
    dev_t rdev = 0;
    std::string node = rootDeviceNode(rdev);
    if (node.empty()) GTEST_SKIP() << "the root file system has no device node here";
    TempDir labels;
    // The doubled backslashes put a literal \x20 and \x2f into the link's name, the escapes for a
    // space and a slash. A slash could not stand in a file name itself.
    symlink(node.c_str(), labels.file("SYSTEM\\x20DISK\\x2fONE").c_str());
    // A link whose target doesn't exist has no device number to be filed under, so only one label
    // should be read.
    symlink("/nonexistent", labels.file("GONE").c_str());
    auto read = platform::dos::readDeviceLabels(labels.path());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[rdev], "SYSTEM DISK/ONE");

    test_support::ScopedEnv map("VELTRIX_DRIVES", "C=/");
    platform::drives::reload();
    platform::dos::setDeviceDirectories("", labels.path());
    FSINFO info{};
    APIRET rc = DosQueryFSInfo(3, FSIL_VOLSER, &info, sizeof info);
    // Both settings are put back before the result is asserted, because a failed ASSERT leaves the
    // test at once and would pass the fixture directories on to later tests. The drive map itself
    // is restored when the ScopedEnv goes out of scope.
    platform::dos::setDeviceDirectories("", "");
    platform::drives::reload();
    ASSERT_EQ(rc, NO_ERROR);
    EXPECT_STREQ(info.vol.szVolLabel, "SYSTEM DISK"); // cut to 11
    // The serial number is built from the device number: for 8:1 it is 8 shifted left by 20, or
    // 8388608, plus 1, which makes 8388609.
    EXPECT_EQ(info.ulVSN, (major(rdev) << 20) | minor(rdev));
}

} // namespace
