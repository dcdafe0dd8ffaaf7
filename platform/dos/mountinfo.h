// The kernel's mount table (/proc/self/mountinfo) as plain records, and the
// pure rules that turn it into drive letters. Everything here works on text,
// so tests feed fixture tables.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace platform::drives {

struct MountEntry {
    int mountId = 0;
    int parentId = 0;
    unsigned major = 0;
    unsigned minor = 0;
    std::string root;       // the directory of the file system that is mounted
    std::string mountPoint; // where it is mounted, octal escapes decoded
    std::string fsType;     // kernel type, with the FUSE subtype ("fuse.sshfs")
    std::string source;     // device or server ("/dev/sda1", "host:/export")
};

// One record per well-formed line, in table order. Malformed lines are
// skipped: a torn read must not produce a garbage drive.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// Kernel and runtime file systems that hold no user data (proc, sysfs,
// cgroup, devpts, ...), and anything mounted below /proc, /sys, /dev, /run
// or /etc (but /run/media, where desktops mount removable media, is real).
bool isPseudoMount(const MountEntry& m);
// Squashfs images of snap packages and loop devices: read-only package
// contents that would fill the drive list with 100 % full drives.
bool isPackageImage(const MountEntry& m);
// File systems served over a network (attach type 4).
bool isNetworkFsType(std::string_view fsType);

// Letters 1..26 (index 0 unused) -> directory; empty = unmapped.
using DriveRoots = std::array<std::string, 27>;

// The automatic map: C: is the file system of "/", then D:, E:, ... for each
// other real file system in table order. A mount point mounted over again
// counts only once (the visible one); a file system mounted twice gets one
// letter. A: and B: stay free; mounts beyond Z: get none.
DriveRoots automaticDriveRoots(const std::vector<MountEntry>& mounts);

// A map written by hand: entries "S=/srv/swap" or "S: /srv/swap", separated
// by ';' or line breaks; '#' starts a comment line. Entries that name no
// letter or no absolute directory are skipped and described in *problems.
DriveRoots parseDriveList(std::string_view text, std::string* problems = nullptr);

// The mount whose mount point holds the path (longest match, the last one
// of equal length because later mounts cover earlier ones), or nullptr.
// Works on text only: the path is never looked at on disk.
const MountEntry* mountHolding(const std::vector<MountEntry>& mounts, std::string_view path);

// True when path equals dir or lies below it ("/srv" holds "/srv/a", not
// "/srvx").
bool pathIsUnder(std::string_view path, std::string_view dir);

} // namespace platform::drives
