/*
 * Turns the text of the kernel's mount table into records and picks from them the directories that
 * become drives. parseMountInfo cuts the text into lines and keeps those parseLine accepts;
 * automaticDriveRoots then drops covered, pseudo and package mounts and numbers the rest.
 * parseDriveList fills the same kind of array from a hand-written map, without looking at mounts.
 * pathIsUnder is the path test shared by the filters and mountHolding. Record order carries
 * meaning throughout, because a later mount covers an earlier one on the same directory.
 */
#include "platform/dos/mountinfo.h"

#include "platform/dos/octal_escapes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>
#include <utility>

namespace platform::drives {

namespace {

// mountinfo writes blanks, tabs, newlines and backslashes in paths as \ooo.
using platform::text::decodeOctalEscapes;

// The fields are views into line, so they are valid only as long as its text is.
std::vector<std::string_view> splitBlanks(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        // After trailing blanks start is already the end of the line, and no empty field may be
        // added.
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// Succeeds only when the whole field is a number. For "12x" from_chars reads 12 but stops at the
// x, so p falls short of the end and the result is false, with out already changed.
template <typename T>
bool parseNumber(std::string_view s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size();
}

// Fills m step by step, so after a false result m may be half filled and must be dropped.
bool parseLine(std::string_view line, MountEntry& m) {
    auto f = splitBlanks(line);
    // id parent maj:min root mountpoint options [optional...] - type source superopts
    if (f.size() < 10) return false;
    // The number of optional fields varies, so the separator has to be searched for, starting
    // behind the six fixed fields. In "25 1 8:2 / / rw shared:1 - ext4 /dev/sda2 rw" it is field
    // 7, which makes dash[1] "ext4" and dash[2] "/dev/sda2".
    auto dash = std::find(f.begin() + 6, f.end(), std::string_view("-"));
    if (dash == f.end() || f.end() - dash < 3) return false;
    if (!parseNumber(f[0], m.mountId) || !parseNumber(f[1], m.parentId)) return false;
    auto colon = f[2].find(':');
    if (colon == std::string_view::npos || !parseNumber(f[2].substr(0, colon), m.major) ||
        !parseNumber(f[2].substr(colon + 1), m.minor))
        return false;
    // Decoding has to wait until the line is split: "My\040Disk" holds 0*64 + 4*8 + 0 = 32, a
    // blank, which would otherwise cut the path in two.
    m.root = decodeOctalEscapes(f[3]);
    m.mountPoint = decodeOctalEscapes(f[4]);
    m.fsType = decodeOctalEscapes(dash[1]);
    m.source = decodeOctalEscapes(dash[2]);
    return !m.mountPoint.empty() && m.mountPoint[0] == '/';
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

std::string_view trim(std::string_view s) {
    // isspace is undefined for negative values, and bytes above 127 are negative where char is
    // signed, hence the cast.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::string normalizeDirectory(std::string_view dir) {
    std::string out(dir);
    // Stops at one character so that "/" survives, while "/srv//" becomes "/srv".
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

} // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    while (!text.empty()) {
        auto nl = text.find('\n');
        // A last line without its line break may be cut off: only whole lines count.
        if (nl == std::string_view::npos) break;
        // A fresh record for each line keeps values of a rejected line out of the next one.
        MountEntry m;
        if (parseLine(text.substr(0, nl), m)) mounts.push_back(std::move(m));
        text.remove_prefix(nl + 1);
    }
    return mounts;
}

bool isPseudoMount(const MountEntry& m) {
    static const std::set<std::string_view> pseudo = {"proc",        "sysfs",
                                                      "devtmpfs",    "devpts",
                                                      "cgroup",      "cgroup2",
                                                      "securityfs",  "debugfs",
                                                      "tracefs",     "pstore",
                                                      "bpf",         "mqueue",
                                                      "hugetlbfs",   "configfs",
                                                      "fusectl",     "autofs",
                                                      "binfmt_misc", "efivarfs",
                                                      "rpc_pipefs",  "nsfs",
                                                      "selinuxfs",   "ramfs",
                                                      "devfs",       "usbfs",
                                                      "nfsd",        "fuse.gvfsd-fuse",
                                                      "fuse.portal", "fuse.lxcfs",
                                                      "overlay",     "aufs",
                                                      "zonefs"};
    // The type is tested before the path, so an autofs mount below /run/media is still pseudo.
    if (pseudo.count(m.fsType)) return true;
    // Desktops mount USB sticks and discs below /run/media/$USER.
    if (pathIsUnder(m.mountPoint, "/run/media")) return false;
    // Containers bind single files over /etc/hosts, /etc/resolv.conf, ...
    for (std::string_view area : {"/proc", "/sys", "/dev", "/run", "/etc"})
        if (pathIsUnder(m.mountPoint, area)) return true;
    return false;
}

bool isPackageImage(const MountEntry& m) {
    // The type alone does not decide: a squashfs from /dev/sdb1 mounted on /mnt passes as a real
    // drive.
    if (m.fsType != "squashfs" && m.fsType != "fuse.squashfuse") return false;
    return startsWith(m.source, "/dev/loop") || pathIsUnder(m.mountPoint, "/snap") ||
           pathIsUnder(m.mountPoint, "/var/lib/snapd");
}

bool isNetworkFsType(std::string_view t) {
    static const std::set<std::string_view> network = {
        "nfs",          "nfs4",         "cifs",      "smb3",           "smbfs",
        "9p",           "ceph",         "glusterfs", "davfs",          "afs",
        "ncpfs",        "lustre",       "orangefs",  "beegfs",         "gpfs",
        "ocfs2",        "coda",         "virtiofs",  "fuse.sshfs",     "fuse.glusterfs",
        "fuse.davfs",   "fuse.rclone",  "fuse.s3fs", "fuse.curlftpfs", "fuse.ceph",
        "fuse.gcsfuse", "fuse.smbnetfs"};
    return network.count(t) != 0;
}

bool pathIsUnder(std::string_view path, std::string_view dir) {
    while (dir.size() > 1 && dir.back() == '/')
        dir.remove_suffix(1);
    // The general test below would look at the character after the slash, which in "/srv" is an
    // "s", so the root needs its own case.
    if (dir == "/") return !path.empty() && path[0] == '/';
    if (!startsWith(path, dir)) return false;
    // The length is compared first, so the index is used only when path is longer than dir.
    return path.size() == dir.size() || path[dir.size()] == '/';
}

const MountEntry* mountHolding(const std::vector<MountEntry>& mounts, std::string_view path) {
    const MountEntry* best = nullptr;
    for (const auto& m : mounts) {
        if (!pathIsUnder(path, m.mountPoint)) continue;
        // Every candidate contains the path, so the longest is the nearest. With mounts "/",
        // "/srv" and "/srv" again, "/srv/a" gives the third. The result points into mounts and
        // lasts only while that vector is unchanged.
        if (!best || m.mountPoint.size() >= best->mountPoint.size()) best = &m;
    }
    return best;
}

DriveRoots automaticDriveRoots(const std::vector<MountEntry>& mounts) {
    DriveRoots roots;
    // Only the last mount on a mount point is visible.
    std::vector<const MountEntry*> visible;
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        bool covered = false;
        for (std::size_t j = i + 1; j < mounts.size() && !covered; ++j)
            covered = mounts[j].mountPoint == mounts[i].mountPoint;
        if (!covered) visible.push_back(&mounts[i]);
    }
    std::set<std::pair<unsigned, unsigned>> devicesTaken;
    // The root gets its own pass so that it claims its device first. Otherwise a second mount of
    // the same device, listed earlier, would get a letter as well as C:.
    for (const auto* m : visible) {
        if (m->mountPoint == "/") {
            roots[3] = "/";
            devicesTaken.insert({m->major, m->minor});
        }
    }
    if (roots[3].empty()) roots[3] = "/"; // a root we could not read is still C:
    int next = 4;
    for (const auto* m : visible) {
        // These mounts are skipped before their device is recorded. A file bound over /etc/hosts
        // from device 8:5 therefore does not cost /data on 8:5 its letter.
        if (m->mountPoint == "/" || isPseudoMount(*m) || isPackageImage(*m)) continue;
        // insert reports false when the device already has a letter, so the first mount in the
        // table wins.
        if (!devicesTaken.insert({m->major, m->minor}).second) continue;
        // Index 26 is Z: and the last element of the array; going on would write past its end.
        if (next > 26) break;
        roots[next++] = m->mountPoint;
    }
    return roots;
}

// A letter given twice keeps the directory of its last valid entry.
DriveRoots parseDriveList(std::string_view text, std::string* problems) {
    DriveRoots roots;
    auto complain = [&](std::string_view entry, std::string_view why) {
        if (!problems) return;
        *problems += "drive map entry \"";
        *problems += entry;
        *problems += "\": ";
        *problems += why;
        *problems += '\n';
    };
    while (!text.empty()) {
        auto end = text.find_first_of(";\n");
        std::string_view entry = trim(text.substr(0, end));
        // Without a further separator the rest of the text is consumed, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (entry.empty() || entry[0] == '#') continue;
        unsigned char letter = static_cast<unsigned char>(entry[0]);
        if (entry.size() < 2 || !std::isalpha(letter) || (entry[1] != '=' && entry[1] != ':')) {
            complain(entry, "expected a letter, then = or :");
            continue;
        }
        std::string_view dir = trim(entry.substr(2));
        if (!dir.empty() && dir[0] == '=') dir = trim(dir.substr(1)); // "S:=/x" typed by hand
        if (dir.empty() || dir[0] != '/') {
            complain(entry, "the directory must be an absolute path");
            continue;
        }
        // For "s: /srv/swap/" the index is 'S' - 'A' + 1 = 19 and the stored directory is
        // "/srv/swap".
        roots[std::toupper(letter) - 'A' + 1] = normalizeDirectory(dir);
    }
    return roots;
}

} // namespace platform::drives
