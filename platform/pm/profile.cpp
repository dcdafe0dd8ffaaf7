// Profile files on Linux. Reading takes the whole file at once; writing
// goes through a temporary file in the same directory, fsync and rename,
// then an fsync of the directory so that the rename itself survives.
#include "platform/pm/profile.h"
#include "platform/pm/profile_format.h"

#include "platform/dos/dos.h"
#include "platform/dos/drives.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace prf = platform::profile;

// One change, replayed onto the file as it is at close time.
struct Change {
    enum Kind { Set, RemoveKey, RemoveApp } kind;
    std::string app, key, value;
};

struct OpenProfile {
    std::string path;     // where it is written; symbolic links resolved
    std::string readFrom; // where it was read (the same, or a newer copy)
    std::string fallback; // where it goes when that fails (empty: nowhere else)
    prf::Document doc;
    std::vector<Change> changes;
};

std::map<HINI, OpenProfile>& table() {
    static std::map<HINI, OpenProfile> t;
    return t;
}
HINI nextHandle = 0x100;
void (*commitHook)(const char*) = nullptr;
std::string lastSaveError;

// When this process began using profiles: a temporary file of ours that is
// older comes from a save that never finished (the process was killed).
const struct timespec loadedAt = [] {
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t;
}();

OpenProfile* lookup(HINI hini) {
    auto it = table().find(hini);
    return it == table().end() ? nullptr : &it->second;
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult readWhole(const std::string& path, std::string& out) {
    // O_NONBLOCK: a FIFO in the profile's place must not hold the open
    // until a writer comes; it is refused below like any file that is not
    // a regular one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<unsigned long>(st.st_size) > kProfileMaxBytes) {
        ::close(fd);
        return ReadResult::Failed;
    }
    out.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || out.size() + static_cast<std::size_t>(n) > kProfileMaxBytes) {
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

std::string baseName(const std::string& path) {
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether a directory entry is one of our temporaries for `base`:
// "." base "." and mkstemp's six characters.
bool isTemporaryOf(std::string_view entry, const std::string& base) {
    if (entry.size() != base.size() + 8 || entry[0] != '.') return false;
    if (entry.substr(1, base.size()) != base || entry[base.size() + 1] != '.') return false;
    for (char c : entry.substr(base.size() + 2))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Temporaries of a save that never finished (the process was killed in the
// middle): ours by name and owner, regular files, and last written before
// `limit` (or at it, when it is the save's own temporary, `own`, which stays:
// file times are coarse). Anything else is left alone.
void removeStaleTemporaries(const std::string& path, const struct timespec& limit,
                            const std::string& own = {}) {
    const std::string dir = directoryOf(path);
    const std::string base = baseName(path);
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return;
    while (const dirent* e = ::readdir(d)) {
        if (!isTemporaryOf(e->d_name, base)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!own.empty() && own == e->d_name) continue;
        const bool sameTime =
            st.st_mtim.tv_sec == limit.tv_sec && st.st_mtim.tv_nsec == limit.tv_nsec;
        const bool older =
            st.st_mtim.tv_sec < limit.tv_sec ||
            (st.st_mtim.tv_sec == limit.tv_sec && st.st_mtim.tv_nsec < limit.tv_nsec) ||
            (sameTime && !own.empty());
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && older)
            ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

// Replaces path by data: temporary file, every write and the close
// checked, fsync, rename, fsync of the directory.
// Answers 0, or the errno of what failed.
int replaceFile(const std::string& path, const std::string& data) {
    const std::string dir = directoryOf(path);
    std::string tmpl = dir + "/." + baseName(path) + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    const std::string tmp(name.data());
    // Older temporaries than this one come from saves that were killed.
    if (struct stat own{}; ::fstat(fd, &own) == 0)
        removeStaleTemporaries(path, own.st_mtim, baseName(tmp));

    // Keep the old file's permissions, owner and group (where we may: a save
    // by root must not take the file from its owner); a new one gets the
    // usual 0666 less umask.
    struct stat st {};
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            if (::fchown(fd, st.st_uid, st.st_gid) != 0 && ::fchown(fd, -1, st.st_gid) != 0) {
                // Not permitted: the file becomes ours, as any new file would.
            }
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        // A refusal is no reason to lose the settings: keep mkstemp's 0600.
    }
    int err = writeAll(fd, data) && ::fsync(fd) == 0 ? 0 : (errno ? errno : EIO);
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && commitHook != nullptr) commitHook(tmp.c_str());
    if (err == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        return err;
    }
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return 0;
}

bool isRegularFile(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool newer(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                                : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

void apply(prf::Document& doc, const Change& c) {
    switch (c.kind) {
    case Change::Set: prf::set(doc, c.app, c.key, c.value); break;
    case Change::RemoveKey: prf::remove(doc, c.app, c.key); break;
    case Change::RemoveApp: prf::removeApplication(doc, c.app); break;
    }
}

// Copies a list of names, each NUL-terminated, plus a final NUL.
ULONG copyNames(const std::vector<std::string>& names, char* buffer, ULONG cb) {
    if (buffer == nullptr || cb == 0) return 0;
    ULONG at = 0;
    for (const std::string& n : names) {
        if (at + n.size() + 2 > cb) break; // room for this name, its NUL and the last NUL
        std::memcpy(buffer + at, n.c_str(), n.size() + 1);
        at += static_cast<ULONG>(n.size()) + 1;
    }
    buffer[at] = '\0';
    return at + 1;
}

ULONG copyText(const char* text, std::size_t len, char* buffer, ULONG cb) {
    if (buffer == nullptr || cb == 0) return 0;
    const std::size_t n = len < cb - 1 ? len : cb - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<ULONG>(n) + 1;
}

} // namespace

HINI PrfOpenProfile(HAB, const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') return NULLHANDLE;
    const auto named = platform::drives::linuxPathOf(fileName);
    if (!named || named->empty()) return NULLHANDLE;
    std::string path = *named;
    // Absolute, so that a later change of directory writes the same file.
    if (path.front() != '/') {
        if (char* cwd = ::getcwd(nullptr, 0)) {
            path = std::string(cwd) + "/" + path;
            std::free(cwd);
        }
    }
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    // The profile is read from where it is and written where it can be: a
    // directory that cannot take new files (the rename needs that) sends the
    // writing to the configuration directory under the same name, and a
    // copy there that is newer (written when this place failed, or could
    // not be written) is what the last run saved.
    std::string fallback;
    if (char dir[4096]; DosQueryConfigDirectory(dir, sizeof dir, FALSE) == NO_ERROR) {
        fallback = std::string(dir) + "/" + baseName(*named);
        if (fallback == path) fallback.clear();
    }
    std::string readFrom = path;
    std::string writeTo = path;
    if (!fallback.empty()) {
        struct stat here {
        }, there{};
        const bool hereExists = isRegularFile(path, here);
        if (isRegularFile(fallback, there) && (!hereExists || newer(there, here)))
            readFrom = fallback;
        if (!prf::directoryWritable(path) && !prf::userDirectory().empty()) {
            writeTo = fallback;
            fallback.clear();
        }
    }
    removeStaleTemporaries(writeTo, loadedAt);

    std::string text;
    ReadResult r = readWhole(readFrom, text);
    if (r == ReadResult::Missing && readFrom != writeTo) {
        readFrom = writeTo;
        r = readWhole(readFrom, text);
    }
    if (r == ReadResult::Missing) {
        // A new profile: make sure it can be created at all, without ever
        // truncating a file that appeared meanwhile.
        const int fd = ::open(writeTo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            text.clear();
            r = ReadResult::Ok;
        } else if (errno == EEXIST) {
            r = readWhole(writeTo, text);
        }
    }
    if (r != ReadResult::Ok) return NULLHANDLE;

    const HINI h = nextHandle++;
    OpenProfile p;
    p.readFrom = std::move(readFrom);
    p.path = std::move(writeTo);
    p.fallback = std::move(fallback);
    p.doc = prf::parse(text);
    table().emplace(h, std::move(p));
    return h;
}

ULONG PrfQueryProfileString(HINI hini, const char* app, const char* key, const char* defaultValue,
                            char* buffer, ULONG cbBuffer) {
    const char* def = defaultValue != nullptr ? defaultValue : "";
    const OpenProfile* p = lookup(hini);
    if (p == nullptr) return copyText(def, std::strlen(def), buffer, cbBuffer);
    if (app == nullptr) return copyNames(prf::applications(p->doc), buffer, cbBuffer);
    if (key == nullptr) return copyNames(prf::keys(p->doc, app), buffer, cbBuffer);
    if (const std::string* v = prf::find(p->doc, app, key))
        return copyText(v->c_str(), std::strlen(v->c_str()), buffer, cbBuffer);
    return copyText(def, std::strlen(def), buffer, cbBuffer);
}

BOOL PrfQueryProfileSize(HINI hini, const char* app, const char* key, ULONG* pulSize) {
    if (pulSize != nullptr) *pulSize = 0;
    const OpenProfile* p = lookup(hini);
    if (p == nullptr || app == nullptr || key == nullptr) return FALSE;
    const std::string* v = prf::find(p->doc, app, key);
    if (v == nullptr) return FALSE;
    if (pulSize != nullptr) *pulSize = static_cast<ULONG>(std::strlen(v->c_str()));
    return TRUE;
}

BOOL PrfWriteProfileString(HINI hini, const char* app, const char* key, const char* value) {
    OpenProfile* p = lookup(hini);
    if (p == nullptr || app == nullptr) return FALSE;
    Change c;
    c.app = app;
    if (key == nullptr)
        c.kind = Change::RemoveApp;
    else if (value == nullptr)
        c.kind = Change::RemoveKey;
    else
        c.kind = Change::Set;
    if (key != nullptr) c.key = key;
    if (value != nullptr) c.value = value;
    apply(p->doc, c);
    p->changes.push_back(std::move(c));
    return TRUE;
}

BOOL PrfCloseProfile(HINI hini) {
    auto it = table().find(hini);
    if (it == table().end()) return FALSE;
    OpenProfile p = std::move(it->second);
    table().erase(it);
    lastSaveError.clear();
    if (p.changes.empty()) return TRUE;

    // Lay the changes onto the file it was read from as it is now; when it
    // cannot be read, onto what was read at opening.
    std::string text;
    prf::Document doc;
    if (readWhole(p.readFrom, text) == ReadResult::Ok) {
        doc = prf::parse(text);
        for (const Change& c : p.changes)
            apply(doc, c);
    } else {
        doc = std::move(p.doc);
    }
    const std::string data = prf::serialize(doc);
    const int err = replaceFile(p.path, data);
    if (err == 0) return TRUE;
    // Told always, here and (through PrfQuerySaveError) by the program.
    lastSaveError = "The profile " + p.path + " could not be written: " + std::strerror(err) + ".";
    if (!p.fallback.empty() && !prf::userDirectory().empty() && replaceFile(p.fallback, data) == 0)
        lastSaveError += "\nThe settings were saved in " + p.fallback + " instead.";
    else
        lastSaveError += "\nThe changes made since the start are lost.";
    std::fprintf(stderr, "%s\n", lastSaveError.c_str());
    return FALSE;
}

ULONG PrfQuerySaveError(char* buffer, ULONG cbBuffer) {
    return copyText(lastSaveError.c_str(), lastSaveError.size(), buffer, cbBuffer);
}

namespace platform::profile {

bool directoryWritable(const std::string& filePath) {
    const std::string dir = directoryOf(filePath);
    // /usr holds what the package manager installed, and only it changes
    // what is there: a program installed there keeps even root's settings
    // in the configuration directory, or removing the package would leave
    // the profile behind (and every user would start from root's).
    if (dir == "/usr" || dir.rfind("/usr/", 0) == 0) return false;
    return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::string userDirectory() {
    char dir[4096];
    return DosQueryConfigDirectory(dir, sizeof dir, TRUE) == NO_ERROR ? std::string(dir)
                                                                      : std::string();
}

void setCommitHookForTests(void (*hook)(const char*)) {
    commitHook = hook;
}

} // namespace platform::profile
