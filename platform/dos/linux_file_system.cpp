// Files and drives on Linux: stat, statvfs, the mount table, udev's label
// links and sysfs. Anything that touches a drive's own file system runs
// under a deadline, keyed by its mount point, so a dead mount costs one
// deadline and then fails at once until it answers again.
#include "platform/dos/linux_backends.h"

#include "platform/dos/deadline.h"
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/dos/memory_accounting.h"
#include "platform/dos/mount_table.h"
#include "platform/dos/paths.h"
#include "platform/turn.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <linux/magic.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform::dos {

namespace {

using drives::MountEntry;

APIRET errorOf(int err) {
    switch (err) {
    case 0: return NO_ERROR;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_NOT_READY; // EIO, ENOTCONN, ESTALE, ...
    }
}

// File systems whose calls can block for ever: network and FUSE ones (a
// server that died), automounts (which mount on first touch), and a mount
// we know nothing of. Calls to disks and memory file systems run inline:
// handing them to a worker costs more than the call.
bool mayHang(const MountEntry& m) {
    return m.fsType.empty() || drives::isNetworkFsType(m.fsType) || m.fsType == "fuse" ||
           m.fsType.rfind("fuse.", 0) == 0 || m.fsType == "fuseblk" || m.fsType == "autofs";
}

// Runs a query on a mount, under the deadline when the mount may hang. The
// query must own what it touches: it may outlive this call.
APIRET runOnMount(const MountEntry& mount, std::function<APIRET()> query) {
    if (!mayHang(mount)) return query();
    auto result = std::make_shared<APIRET>(ERROR_NOT_READY);
    bool finished = runWithDeadline(
        mount.mountPoint, [result, query = std::move(query)] { *result = query(); },
        queryDeadline());
    return finished ? *result : ERROR_NOT_READY;
}

void fillFacts(const std::string& name, const struct stat& st, FileFacts& out) {
    out.name = name;
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.allocated = static_cast<std::uint64_t>(st.st_blocks) * 512;
    out.modified = st.st_mtime;
    out.directory = S_ISDIR(st.st_mode);
    out.readOnly = (st.st_mode & 0222) == 0;
    out.hidden = !name.empty() && name[0] == '.';
}

// A SWAPPER.DAT that is (a link to) an active swap area of the kernel
// reports the bytes of that area in use, as the swap file of old grew and
// shrank with use. Changes under 64 KiB from what was last reported count
// as none, so that the tone for a change does not chatter.
constexpr std::uint64_t kSwapStep = 64 * 1024;
std::string swapsFile = "/proc/swaps";
std::mutex swapLock;
std::map<std::pair<dev_t, ino_t>, std::uint64_t> swapReported;

bool sameArea(const struct stat& file, const struct stat& area) {
    if (S_ISBLK(file.st_mode)) return S_ISBLK(area.st_mode) && file.st_rdev == area.st_rdev;
    return S_ISREG(file.st_mode) && file.st_dev == area.st_dev && file.st_ino == area.st_ino;
}

// The swap table as last read, each area with what its path stood for.
// The kernel's table tells a reader held open of every swapon and swapoff
// (poll: POLLPRI): a file that is no area is then known to be none without
// reading it again. An area's bytes in use change without telling, and
// another file (a test's) tells nothing: those are read every time.
struct SwapTable {
    std::string path;
    int fd = -1;
    bool tells = false; // the kernel's own table
    bool known = false;
    std::vector<std::pair<platform::memory::SwapArea, struct stat>> areas;
    unsigned long reads = 0;
};
SwapTable swapTable; // under swapLock

void forgetSwapTable() {
    if (swapTable.fd >= 0) close(swapTable.fd);
    const unsigned long reads = swapTable.reads;
    swapTable = SwapTable{};
    swapTable.reads = reads;
}

const std::pair<platform::memory::SwapArea, struct stat>* areaOf(const struct stat& st) {
    for (const auto& entry : swapTable.areas)
        if (sameArea(st, entry.second)) return &entry;
    return nullptr;
}

bool readSwapTable() {
    SwapTable& t = swapTable;
    std::string text;
    char buf[4096];
    for (off_t at = 0;;) {
        const ssize_t got = pread(t.fd, buf, sizeof buf, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        text.append(buf, static_cast<std::size_t>(got));
        at += got;
    }
    ++t.reads;
    t.areas.clear();
    for (platform::memory::SwapArea& a : platform::memory::parseSwaps(text)) {
        struct stat area;
        if (stat(a.path.c_str(), &area) == 0) t.areas.emplace_back(std::move(a), area);
    }
    t.known = true;
    return true;
}

void reportSwapInUse(const struct stat& st, FileFacts& out) {
    std::lock_guard<std::mutex> hold(swapLock);
    SwapTable& t = swapTable;
    if (t.path != swapsFile) {
        forgetSwapTable();
        t.path = swapsFile;
    }
    if (t.fd < 0) {
        t.fd = open(t.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (t.fd < 0) return;
        struct statfs fs;
        t.tells = fstatfs(t.fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
    }
    bool read = !t.tells || !t.known || areaOf(st) != nullptr;
    if (!read) {
        pollfd p{t.fd, POLLPRI, 0};
        read = poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR));
    }
    if (read && !readSwapTable()) {
        forgetSwapTable();
        return;
    }
    // Another file is read anew next time: it may have been replaced.
    if (!t.tells) {
        close(t.fd);
        t.fd = -1;
    }
    const auto* entry = areaOf(st);
    if (!entry) return;
    std::uint64_t& last = swapReported[{st.st_dev, st.st_ino}];
    const std::uint64_t used = entry->first.used;
    const std::uint64_t change = used > last ? used - last : last - used;
    if (change >= kSwapStep || (used == 0) != (last == 0)) last = used;
    out.size = last;
}

std::string baseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

APIRET findNamed(const std::string& path, bool wantDirs, FileFacts& out) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        int err = errno;
        if (err == ENOENT) {
            // The platform tells a missing file from a missing directory.
            std::string parent = path.substr(0, path.find_last_of('/'));
            struct stat dir;
            if (!parent.empty() && (stat(parent.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)))
                return ERROR_PATH_NOT_FOUND;
        }
        return errorOf(err);
    }
    if (S_ISDIR(st.st_mode) && !wantDirs) return ERROR_FILE_NOT_FOUND;
    fillFacts(baseName(path), st, out);
    if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) reportSwapInUse(st, out);
    return NO_ERROR;
}

APIRET findPattern(const std::string& dir, const std::string& pattern, bool wantDirs,
                   FileFacts& out) {
    DIR* d = opendir(dir.c_str());
    if (!d) return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : errorOf(errno);
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        if (fnmatch(pattern.c_str(), e->d_name, FNM_CASEFOLD | FNM_PERIOD) == 0)
            names.emplace_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
        struct stat st;
        std::string path = dir + (dir.back() == '/' ? "" : "/") + n;
        if (stat(path.c_str(), &st) != 0) continue; // vanished, or a dangling link
        if (S_ISDIR(st.st_mode) && !wantDirs) continue;
        fillFacts(n, st, out);
        return NO_ERROR;
    }
    return ERROR_NO_MORE_FILES;
}

// udev's by-label names escape unusual bytes as \xHH.
std::string decodeUdevName(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Facts about devices, read again whenever the mount table changes.
struct DeviceFacts {
    unsigned long generation = 0;
    std::map<dev_t, std::string> labels;
    std::map<dev_t, bool> removable;
};

std::mutex deviceLock;
DeviceFacts deviceFacts;
std::string sysRoot = "/sys";
std::string labelDirectory = "/dev/disk/by-label";

DeviceFacts& currentDeviceFacts() {
    auto table = drives::currentMounts();
    if (deviceFacts.generation != table->generation) {
        deviceFacts = DeviceFacts{};
        deviceFacts.generation = table->generation;
        deviceFacts.labels = readDeviceLabels(labelDirectory);
    }
    return deviceFacts;
}

std::string readWord(const std::string& path) {
    std::string word;
    if (FILE* f = std::fopen(path.c_str(), "re")) {
        for (int c; (c = std::fgetc(f)) != EOF && !std::isspace(c);)
            word += static_cast<char>(c);
        std::fclose(f);
    }
    return word;
}

std::string realPath(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// A partition's sysfs directory stands inside its disk's.
std::string wholeDisk(std::string dev) {
    if (!dev.empty() && access((dev + "/partition").c_str(), F_OK) == 0)
        dev = dev.substr(0, dev.rfind('/'));
    return dev;
}

bool diskIsRemovable(const std::string& disk, int depth) {
    if (disk.empty() || depth > 4) return false;
    if (readWord(disk + "/removable") == "1") return true;
    std::string name = baseName(disk);
    if (name.rfind("sr", 0) == 0) return true;
    // SD cards say removable 0; the card type tells them from soldered eMMC.
    if (name.rfind("mmcblk", 0) == 0) return readWord(disk + "/device/type") == "SD";
    if (disk.find("/usb") != std::string::npos) return true;
    // Mapped devices (encryption, LVM) take after the disks below them.
    bool any = false;
    if (DIR* d = opendir((disk + "/slaves").c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            any = any ||
                  diskIsRemovable(wholeDisk(realPath(disk + "/slaves/" + e->d_name)), depth + 1);
        }
        closedir(d);
    }
    return any;
}

// Where a path really lies once its names are matched and its links
// followed: that mount, not the one its text names, decides whether calls
// on it may hang (a link on a local disk may lead into a dead network
// mount). Found on a worker, since finding it touches the disk, and
// remembered while the path exists and the mount table stands.
struct Placement {
    std::string linuxPath; // names matched, links kept
    std::string canonical; // links followed
    MountEntry mount;
    bool exists = false;          // the path was there when placed
    unsigned long generation = 0; // of the mount table it was placed in
};

std::mutex placeLock;
unsigned long placeGeneration = 0;
std::map<std::string, Placement> placements;

// False when the path could not be placed in time. *remembered tells
// whether the answer came from memory (and so may be out of date).
bool place(const std::string& root, const std::string& rest, bool fresh, Placement& out,
           bool* remembered = nullptr) {
    if (remembered) *remembered = false;
    auto table = drives::currentMounts();
    const std::string key = root + '\n' + rest;
    {
        std::lock_guard<std::mutex> hold(placeLock);
        if (placeGeneration != table->generation) {
            placements.clear();
            placeGeneration = table->generation;
        }
        auto it = placements.find(key);
        if (!fresh && it != placements.end()) {
            out = it->second;
            if (remembered) *remembered = true;
            return true;
        }
    }
    auto found = std::make_shared<Placement>();
    auto exists = std::make_shared<bool>(false);
    bool finished = runWithDeadline(
        "place:" + key,
        [root, rest, found, exists] {
            found->linuxPath = drives::matchComponents(root, rest);
            char buf[PATH_MAX];
            *exists = realpath(found->linuxPath.c_str(), buf) != nullptr;
            found->canonical = *exists ? std::string(buf) : found->linuxPath;
        },
        queryDeadline());
    if (!finished) return false;
    out = *found;
    out.exists = *exists;
    out.generation = table->generation;
    const MountEntry* m = drives::mountHolding(table->mounts, out.canonical);
    if (m) {
        out.mount = *m;
    } else {
        out.mount = MountEntry{};
        out.mount.mountPoint = "/";
    }
    if (*exists) {
        std::lock_guard<std::mutex> hold(placeLock);
        if (placements.size() > 256) placements.clear();
        placements[key] = out;
    }
    return true;
}

struct DriveSite {
    DriveSite() = default;
    DriveSite(const DriveSite&) = delete;
    DriveSite& operator=(const DriveSite&) = delete;
    ~DriveSite() {
        if (dirFd >= 0) close(dirFd);
    }
    std::string root;          // the directory of the drive, as mapped
    MountEntry mount;          // the mount it lies on
    bool isMountPoint = false; // the directory is that mount's mount point
    unsigned long generation = 0;
    // The directory itself, kept open (O_PATH) when it lies on the root
    // file system: a sample asks its space without walking its path again.
    // Only there: an open directory keeps its file system from being
    // unmounted ("target is busy"), and the root one never is. -1: asked
    // by path.
    int dirFd = -1;
    // The turn in which the kept directory was last seen standing: a sample
    // asks two questions of it and looks once.
    mutable std::atomic<std::uint64_t> seenStandingIn{0};
};

// Each drive's site as last placed, kept while the drive keeps its
// directory and the mount table stands: a sample asks four questions of
// every drive, and each needs the site.
std::mutex siteLock;
std::array<std::shared_ptr<const DriveSite>, drives::kDriveCount + 1> sites;

std::shared_ptr<const DriveSite> siteOf(int drive, APIRET& rc) {
    rc = NO_ERROR;
    std::string root = drives::rootOf(drive);
    if (root.empty()) {
        rc = ERROR_INVALID_DRIVE;
        return nullptr;
    }
    const unsigned long generation = drives::currentMounts()->generation;
    {
        std::lock_guard<std::mutex> hold(siteLock);
        const auto& kept = sites[static_cast<std::size_t>(drive)];
        if (kept && kept->generation == generation && kept->root == root) return kept;
    }
    Placement p;
    if (!place(root, "", false, p)) {
        rc = ERROR_NOT_READY;
        return nullptr;
    }
    auto site = std::make_shared<DriveSite>();
    site->root = std::move(root);
    site->mount = p.mount;
    site->isMountPoint = p.canonical == p.mount.mountPoint;
    site->generation = p.generation;
    if (p.exists && site->mount.mountPoint == "/" && !mayHang(site->mount))
        site->dirFd = open(site->root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // A directory that was missing is placed again at the next question.
    if (p.exists && p.generation == generation) {
        std::lock_guard<std::mutex> hold(siteLock);
        sites[static_cast<std::size_t>(drive)] = site;
    }
    return site;
}

// Forgets a drive's site: its directory was removed (another may stand at
// its path now).
void forgetSite(int drive, const std::shared_ptr<const DriveSite>& site) {
    std::lock_guard<std::mutex> hold(siteLock);
    if (sites[static_cast<std::size_t>(drive)] == site)
        sites[static_cast<std::size_t>(drive)].reset();
}

// Whether the kept directory still stands where it was opened: a removed
// directory keeps no links.
bool keptDirectoryStands(const DriveSite& site) {
    const std::uint64_t turn = platform::currentTurn();
    if (turn != 0 && site.seenStandingIn == turn) return true;
    struct stat st;
    if (fstat(site.dirFd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_nlink == 0) return false;
    site.seenStandingIn = turn;
    return true;
}

class LinuxFileSystem final : public FileSystem {
  public:
    bool hasDrive(int drive) override { return !drives::rootOf(drive).empty(); }

    APIRET findFile(std::string_view path, bool wantDirs, FileFacts& out) override {
        std::string root = "/";
        if (drives::hasDriveLetter(path)) {
            int drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1;
            root = drives::rootOf(drive);
            if (root.empty()) return ERROR_INVALID_DRIVE;
            path.remove_prefix(2);
        }
        std::string rest(path);
        auto sep = rest.find_last_of("\\/");
        std::string last = sep == std::string::npos ? rest : rest.substr(sep + 1);
        auto facts = std::make_shared<FileFacts>();
        APIRET rc;
        if (last.find_first_of("*?") != std::string::npos) {
            Placement dir;
            if (!place(root, sep == std::string::npos ? "" : rest.substr(0, sep), false, dir))
                return ERROR_NOT_READY;
            rc = runOnMount(dir.mount, [dir, last, wantDirs, facts] {
                return findPattern(dir.linuxPath, last, wantDirs, *facts);
            });
        } else {
            Placement file;
            bool remembered = false;
            if (!place(root, rest, false, file, &remembered)) return ERROR_NOT_READY;
            auto look = [&](const Placement& at) {
                return runOnMount(at.mount, [at, wantDirs, facts] {
                    return findNamed(at.linuxPath, wantDirs, *facts);
                });
            };
            rc = look(file);
            // Names may have changed since the path was placed: look again.
            if (remembered && (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) &&
                place(root, rest, true, file))
                rc = look(file);
        }
        if (rc == NO_ERROR) out = *facts;
        return rc;
    }

    APIRET queryAttach(int drive, AttachFacts& out) override {
        APIRET rc;
        const auto site = siteOf(drive, rc);
        if (!site) return rc;
        // A kept directory that was removed: asked by its path, and placed
        // again at the next question.
        bool byPath = site->dirFd < 0;
        if (!site->isMountPoint && !byPath && !keptDirectoryStands(*site)) {
            forgetSite(drive, site);
            byPath = true;
        }
        if (!site->isMountPoint && byPath) {
            // A mapped directory that is missing is a drive without a medium.
            std::string root = site->root;
            APIRET rc = runOnMount(site->mount, [root] {
                struct stat st;
                if (stat(root.c_str(), &st) != 0) return ERROR_NOT_READY;
                return S_ISDIR(st.st_mode) ? NO_ERROR : ERROR_NOT_READY;
            });
            if (rc != NO_ERROR) return ERROR_NOT_READY;
        }
        out.fsType = site->mount.fsType;
        out.source = site->mount.source;
        out.remote = drives::isNetworkFsType(site->mount.fsType);
        return NO_ERROR;
    }

    APIRET querySpace(int drive, SpaceFacts& out) override {
        APIRET rc;
        const auto site = siteOf(drive, rc);
        if (!site) return rc;
        bool byPath = site->dirFd < 0;
        if (!site->isMountPoint && !byPath && !keptDirectoryStands(*site)) {
            forgetSite(drive, site);
            byPath = true;
        }
        auto facts = std::make_shared<SpaceFacts>();
        rc = runOnMount(site->mount, [site, facts, byPath] {
            struct statvfs vfs;
            const int got =
                byPath ? statvfs(site->root.c_str(), &vfs) : fstatvfs(site->dirFd, &vfs);
            if (got != 0)
                return errno == ENOENT || errno == ENOTDIR ? ERROR_NOT_READY : errorOf(errno);
            facts->unitBytes = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
            // The user's view, as df shows it: used plus available, leaving
            // out the blocks kept for root, which the free figure leaves out too.
            const auto reserved = vfs.f_bfree > vfs.f_bavail ? vfs.f_bfree - vfs.f_bavail : 0;
            facts->totalUnits = vfs.f_blocks > reserved ? vfs.f_blocks - reserved : vfs.f_blocks;
            facts->freeUnits = vfs.f_bavail;
            return NO_ERROR;
        });
        if (rc == NO_ERROR) out = *facts;
        return rc;
    }

    APIRET queryLabel(int drive, LabelFacts& out) override {
        APIRET rc;
        const auto site = siteOf(drive, rc);
        if (!site) return rc;
        dev_t dev = makedev(site->mount.major, site->mount.minor);
        out.serial = (site->mount.major << 20) | (site->mount.minor & 0xFFFFF);
        std::lock_guard<std::mutex> hold(deviceLock);
        auto& facts = currentDeviceFacts();
        auto it = facts.labels.find(dev);
        out.label = it == facts.labels.end() ? std::string() : it->second;
        return NO_ERROR;
    }

    APIRET queryRemovable(int drive, bool& removable) override {
        APIRET rc;
        const auto site = siteOf(drive, rc);
        if (!site) return rc;
        removable = false;
        if (site->mount.major == 0) return NO_ERROR; // no block device: tmpfs, network, ...
        dev_t dev = makedev(site->mount.major, site->mount.minor);
        std::lock_guard<std::mutex> hold(deviceLock);
        auto& facts = currentDeviceFacts();
        auto it = facts.removable.find(dev);
        if (it == facts.removable.end())
            it = facts.removable
                     .emplace(dev,
                              blockDeviceIsRemovable(sysRoot, site->mount.major, site->mount.minor))
                     .first;
        removable = it->second;
        return NO_ERROR;
    }
};

} // namespace

std::map<dev_t, std::string> readDeviceLabels(const std::string& directory) {
    std::map<dev_t, std::string> labels;
    if (DIR* d = opendir(directory.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            struct stat st; // links to device nodes in devtmpfs: never hangs
            std::string link = directory + "/" + e->d_name;
            if (stat(link.c_str(), &st) == 0 && S_ISBLK(st.st_mode))
                labels[st.st_rdev] = decodeUdevName(e->d_name);
        }
        closedir(d);
    }
    return labels;
}

bool blockDeviceIsRemovable(const std::string& sys, unsigned major, unsigned minor) {
    std::string dev =
        realPath(sys + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor));
    return diskIsRemovable(wholeDisk(dev), 0);
}

void setDeviceDirectories(const std::string& sys, const std::string& labels) {
    std::lock_guard<std::mutex> hold(deviceLock);
    sysRoot = sys.empty() ? "/sys" : sys;
    labelDirectory = labels.empty() ? "/dev/disk/by-label" : labels;
    deviceFacts = DeviceFacts{};
}

APIRET runOnPathMount(const std::string& root, const std::string& rest,
                      std::function<APIRET()> query) {
    // Matching names may follow a link anywhere; these calls come once at
    // start-up, so they always take the worker.
    auto result = std::make_shared<APIRET>(ERROR_NOT_READY);
    bool finished = runWithDeadline(
        "path:" + root + '\n' + rest, [result, query = std::move(query)] { *result = query(); },
        queryDeadline());
    return finished ? *result : ERROR_NOT_READY;
}

FileSystem& linuxFileSystem() {
    static LinuxFileSystem* fs = new LinuxFileSystem;
    return *fs;
}

void setSwapsFileForTests(const std::string& path) {
    std::lock_guard<std::mutex> hold(swapLock);
    swapsFile = path.empty() ? "/proc/swaps" : path;
    swapReported.clear();
}

unsigned long swapTableReads() {
    std::lock_guard<std::mutex> hold(swapLock);
    return swapTable.reads;
}

} // namespace platform::dos
