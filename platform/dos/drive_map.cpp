// The drive map: letters to directories, built from VELTRIX_DRIVES, the
// drives file or the mount table, and drive paths resolved against it.
#include "platform/dos/drives.h"

#include "platform/dos/dos.h"
#include "platform/dos/linux_backends.h"
#include "platform/dos/mount_table.h"
#include "platform/dos/paths.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <sys/stat.h>
#include <vector>

namespace platform::drives {

namespace {

struct DriveMap {
    bool loaded = false;
    bool automatic = false;
    unsigned long mountGeneration = 0;
    // Shared with callers, never changed once made: asking for a drive's
    // directory copies one path, not the whole map.
    std::shared_ptr<const DriveRoots> roots = std::make_shared<const DriveRoots>();
};

std::mutex mapLock;
DriveMap driveMap;

std::string drivesFilePath() {
    const std::string dir = platform::dos::configDirectory(false);
    return dir.empty() ? std::string() : dir + "/drives";
}

void warnAbout(const std::string& problems, const std::string& where) {
    if (!problems.empty())
        std::fprintf(stderr, "Veltrix: %s:\n%s", where.c_str(), problems.c_str());
}

// The drives file, when it is a regular file (a FIFO would hold the start
// for ever) of a sensible size.
bool readDrivesFile(const std::string& path, std::string& out) {
    constexpr std::size_t kMaxBytes = 64 * 1024;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[4096];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > kMaxBytes) {
            warnAbout("  longer than 64 KB: not used\n", path);
            ok = false;
        }
    }
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

void loadLocked() {
    driveMap.loaded = true;
    driveMap.automatic = false;
    const char* env = std::getenv("VELTRIX_DRIVES");
    if (env && *env) {
        std::string problems;
        driveMap.roots = std::make_shared<const DriveRoots>(parseDriveList(env, &problems));
        warnAbout(problems, "VELTRIX_DRIVES");
        return;
    }
    std::string file = drivesFilePath();
    std::string text;
    if (!file.empty() && readDrivesFile(file, text)) {
        std::string problems;
        driveMap.roots = std::make_shared<const DriveRoots>(parseDriveList(text, &problems));
        warnAbout(problems, file);
        return;
    }
    driveMap.automatic = true;
    auto mounts = currentMounts();
    driveMap.mountGeneration = mounts->generation;
    driveMap.roots = std::make_shared<const DriveRoots>(automaticDriveRoots(mounts->mounts));
}

// The map as it stands now; an automatic map follows the mount table.
std::shared_ptr<const DriveRoots> snapshot() {
    std::lock_guard<std::mutex> hold(mapLock);
    if (!driveMap.loaded) loadLocked();
    if (driveMap.automatic) {
        auto mounts = currentMounts();
        if (mounts->generation != driveMap.mountGeneration) {
            driveMap.mountGeneration = mounts->generation;
            driveMap.roots =
                std::make_shared<const DriveRoots>(automaticDriveRoots(mounts->mounts));
        }
    }
    return driveMap.roots;
}

std::string joinPath(const std::string& dir, std::string_view name) {
    std::string out = dir;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

// The entry of dir whose name equals name ignoring case; the smallest such
// name when there are several, so the answer does not depend on disk order.
std::string findIgnoringCase(const std::string& dir, std::string_view name) {
    DIR* d = opendir(dir.c_str());
    if (!d) return {};
    std::string best;
    while (dirent* e = readdir(d)) {
        std::string_view entry = e->d_name;
        if (equalsIgnoringCase(entry, name) && (best.empty() || entry < best)) best = entry;
    }
    closedir(d);
    return best;
}

} // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool hasDriveLetter(std::string_view path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

std::string matchComponents(std::string base, std::string_view relative) {
    const std::size_t floor = base.size();
    bool onDisk = true; // once a component is missing, the rest cannot exist
    while (!relative.empty()) {
        auto sep = relative.find_first_of("\\/");
        std::string_view comp = relative.substr(0, sep);
        relative.remove_prefix(sep == std::string_view::npos ? relative.size() : sep + 1);
        if (comp.empty() || comp == ".") continue;
        if (comp == "..") {
            auto cut = base.find_last_of('/');
            if (base.size() > floor && cut != std::string::npos) base.resize(std::max(cut, floor));
            if (base.empty()) base = "/";
            continue;
        }
        std::string exact = joinPath(base, comp);
        struct stat st;
        if (onDisk && lstat(exact.c_str(), &st) != 0) {
            std::string other = findIgnoringCase(base, comp);
            if (!other.empty()) {
                base = joinPath(base, other);
                continue;
            }
            onDisk = false;
        }
        base = std::move(exact);
    }
    return base;
}

std::string rootOf(int driveNumber) {
    if (driveNumber < 1 || driveNumber > kDriveCount) return {};
    return (*snapshot())[driveNumber];
}

std::string mountPointOf(int driveNumber) {
    const std::string root = rootOf(driveNumber);
    if (root.empty()) return {};
    const auto table = currentMounts();
    const MountEntry* m = mountHolding(table->mounts, root);
    return m ? m->mountPoint : std::string();
}

int driveOf(std::string_view linuxPath) {
    const auto map = snapshot();
    const DriveRoots& roots = *map;
    int best = 0;
    for (int d = 1; d <= kDriveCount; ++d) {
        if (roots[d].empty() || !pathIsUnder(linuxPath, roots[d])) continue;
        if (best == 0 || roots[d].size() > roots[best].size()) best = d;
    }
    return best;
}

std::optional<std::string> resolve(std::string_view dosPath) {
    std::string root = "/";
    if (hasDriveLetter(dosPath)) {
        int drive = std::toupper(static_cast<unsigned char>(dosPath[0])) - 'A' + 1;
        root = rootOf(drive);
        if (root.empty()) return std::nullopt;
        dosPath.remove_prefix(2);
    }
    // Matching names looks at the disk; on a dead network mount that must
    // not freeze the caller. Then the components stay as given, and the
    // file query that follows reports the drive as not ready.
    std::string rest(dosPath);
    auto matched = std::make_shared<std::string>();
    APIRET rc = platform::dos::runOnPathMount(root, rest, [root, rest, matched] {
        *matched = matchComponents(root, rest);
        return NO_ERROR;
    });
    if (rc == NO_ERROR) return *matched;
    std::string lexical = root;
    for (char c : rest) {
        if (c == '\\') c = '/';
        if (c != '/' || lexical.back() != '/') lexical += c;
    }
    return lexical;
}

std::string toDosPath(std::string_view linuxPath) {
    int drive = driveOf(linuxPath);
    if (drive == 0) return {};
    std::string root = rootOf(drive);
    std::string_view rest = linuxPath.substr(root == "/" ? 0 : root.size());
    std::string out;
    out += static_cast<char>('A' + drive - 1);
    out += ':';
    if (rest.empty() || rest[0] != '/') out += '\\';
    for (char c : rest)
        out += c == '/' ? '\\' : c;
    return out;
}

void reload() {
    std::lock_guard<std::mutex> hold(mapLock);
    loadLocked();
}

} // namespace platform::drives
