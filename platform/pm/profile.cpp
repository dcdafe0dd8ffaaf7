// Profile files on Linux. Reading takes the whole file at once; writing
// goes through a temporary file in the same directory, fsync and rename,
// then an fsync of the directory so that the rename itself survives.
#include "platform/pm/profile.h"
#include "platform/pm/profile_format.h"

#include "platform/dos/dos.h"
#include "platform/dos/drives.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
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
    std::string path; // symbolic links resolved: the link stays a link
    prf::Document doc;
    std::vector<Change> changes;
};

std::map<HINI, OpenProfile>& table() {
    static std::map<HINI, OpenProfile> t;
    return t;
}
HINI nextHandle = 0x100;
void (*commitHook)(const char*) = nullptr;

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

// Replaces path by data: temporary file, every write and the close
// checked, fsync, rename, fsync of the directory.
bool replaceFile(const std::string& path, const std::string& data) {
    const std::string dir = directoryOf(path);
    const auto slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmpl = dir + "/." + base + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const std::string tmp(name.data());

    // Keep the old file's permissions; a new one gets the usual 0666 less umask.
    struct stat st {};
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        // A refusal is no reason to lose the settings: keep mkstemp's 0600.
    }
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && commitHook != nullptr) commitHook(tmp.c_str());
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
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
    // A profile whose directory cannot take new files (the rename needs
    // that) lives in the configuration directory under the same name.
    if (!prf::directoryWritable(path)) {
        const std::string dir = prf::userDirectory();
        if (!dir.empty()) path = dir + "/" + baseName(*named);
    }
    std::string text;
    ReadResult r = readWhole(path, text);
    if (r == ReadResult::Missing) {
        // A new profile: make sure it can be created at all, without ever
        // truncating a file that appeared meanwhile.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            text.clear();
            r = ReadResult::Ok;
        } else if (errno == EEXIST) {
            r = readWhole(path, text);
        }
    }
    if (r != ReadResult::Ok) return NULLHANDLE;

    const HINI h = nextHandle++;
    OpenProfile p;
    p.path = std::move(path);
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
    if (p.changes.empty()) return TRUE;

    // Lay the changes onto the file as it is now; when it cannot be read
    // any more, onto what was read at opening.
    std::string text;
    prf::Document doc;
    if (readWhole(p.path, text) == ReadResult::Ok) {
        doc = prf::parse(text);
        for (const Change& c : p.changes)
            apply(doc, c);
    } else {
        doc = std::move(p.doc);
    }
    return replaceFile(p.path, prf::serialize(doc)) ? TRUE : FALSE;
}

namespace platform::profile {

bool directoryWritable(const std::string& filePath) {
    return ::access(directoryOf(filePath).c_str(), W_OK | X_OK) == 0;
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
