// Files opened for reading, the program's information block and the user's
// configuration directory.
#include "platform/dos/dos.h"

#include "platform/dos/deadline.h"
#include "platform/dos/drives.h"
#include "platform/dos/linux_backends.h"
#include "platform/dos/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// An open file. Its calls run on a worker under the drive deadline (a file
// on a dead network or FUSE mount never answers). A read still stuck there
// keeps the descriptor until it returns, also past DosClose.
struct OpenFile {
    std::mutex lock;
    int fd = -1;
    bool stuck = false;  // a read did not come back in time
    bool closed = false; // DosClose came meanwhile
};

// Runs fn on a worker under the drive deadline: its answer, or nothing when
// it did not come in time. An answer that comes later goes to late, which
// lets go of what it holds.
template <class T>
std::optional<T> underDeadline(const std::string& key, std::function<T()> fn,
                               std::function<void(T&)> late) {
    struct Call {
        std::mutex lock;
        bool abandoned = false;
        bool done = false;
        T value{};
    };
    auto call = std::make_shared<Call>();
    platform::dos::runWithDeadline(
        key,
        [call, fn = std::move(fn), late = std::move(late)] {
            {
                std::lock_guard<std::mutex> hold(call->lock);
                if (call->abandoned) return;
            }
            T value = fn();
            std::lock_guard<std::mutex> hold(call->lock);
            if (call->abandoned) {
                if (late) late(value);
                return;
            }
            call->value = std::move(value);
            call->done = true;
        },
        platform::dos::queryDeadline());
    std::lock_guard<std::mutex> hold(call->lock);
    if (call->done) return std::move(call->value);
    call->abandoned = true;
    return std::nullopt;
}

std::mutex fileLock;
std::map<HFILE, std::shared_ptr<OpenFile>> openFiles;
HFILE nextFileHandle = 0x20000; // apart from the drive handles

APIRET errorOfOpen(int err) {
    switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EIO:
    case ENOTCONN:
    case ESTALE: return ERROR_NOT_READY;
    default: return ERROR_ACCESS_DENIED;
    }
}

std::shared_ptr<OpenFile> fileOf(HFILE hf) {
    std::lock_guard<std::mutex> hold(fileLock);
    auto it = openFiles.find(hf);
    return it == openFiles.end() ? nullptr : it->second;
}

// Opens a regular file for reading; anything else (a FIFO, a device, a
// directory) is refused without waiting: O_NONBLOCK keeps a FIFO from
// holding the open until a writer comes.
APIRET openRegular(const std::string& path, int& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errorOfOpen(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ERROR_ACCESS_DENIED;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    out = fd;
    return NO_ERROR;
}

std::string absolute(const std::string& dir) {
    return !dir.empty() && dir[0] == '/' ? dir : std::string();
}

} // namespace

namespace platform::dos {

std::string configDirectory(bool create) {
    // Relative values are ignored, as the XDG base directory rules ask: they
    // would name a different place from every working directory.
    const char* x = std::getenv("XDG_CONFIG_HOME");
    std::string base = x ? absolute(x) : std::string();
    if (base.empty()) {
        const char* home = std::getenv("HOME");
        if (!home || absolute(home).empty()) return {};
        base = std::string(home) + "/.config";
    }
    const std::string dir = base + "/veltrix";
    if (!create) return dir;
    ::mkdir(base.c_str(), 0700);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return dir;
}

APIRET openFileForReading(const char* fileName, HFILE* phf) {
    const auto path = fileName ? drives::linuxPathOf(fileName) : std::nullopt;
    if (!path) return ERROR_PATH_NOT_FOUND;
    if (path->empty()) return ERROR_FILE_NOT_FOUND;
    using Opened = std::pair<APIRET, int>;
    const auto opened = underDeadline<Opened>(
        "file:" + *path,
        [path = *path] {
            int fd = -1;
            const APIRET rc = openRegular(path, fd);
            return Opened{rc, fd};
        },
        [](Opened& late) {
            if (late.second >= 0) ::close(late.second);
        });
    if (!opened) return ERROR_NOT_READY;
    if (opened->first != NO_ERROR) return opened->first;
    auto file = std::make_shared<OpenFile>();
    file->fd = opened->second;
    std::lock_guard<std::mutex> hold(fileLock);
    const HFILE hf = nextFileHandle++;
    openFiles[hf] = std::move(file);
    *phf = hf;
    return NO_ERROR;
}

bool closeFile(HFILE hf) {
    std::shared_ptr<OpenFile> file;
    {
        std::lock_guard<std::mutex> hold(fileLock);
        auto it = openFiles.find(hf);
        if (it == openFiles.end()) return false;
        file = std::move(it->second);
        openFiles.erase(it);
    }
    std::lock_guard<std::mutex> hold(file->lock);
    file->closed = true;
    if (!file->stuck && file->fd >= 0) ::close(std::exchange(file->fd, -1));
    return true;
}

} // namespace platform::dos

namespace platform::drives {

std::optional<std::string> linuxPathOf(std::string_view path) {
    if (hasDriveLetter(path)) return resolve(path);
    return std::string(path);
}

} // namespace platform::drives

APIRET DosRead(HFILE hf, void* buffer, ULONG cbRead, ULONG* pcbActual) {
    if (pcbActual) *pcbActual = 0;
    if (!buffer && cbRead > 0) return ERROR_INVALID_PARAMETER;
    const auto file = fileOf(hf);
    if (!file) return ERROR_INVALID_HANDLE;
    int fd;
    {
        std::lock_guard<std::mutex> hold(file->lock);
        if (file->stuck || file->fd < 0) return ERROR_NOT_READY;
        fd = file->fd;
    }
    // The worker reads into a buffer of its own: it may outlive this call.
    using Got = std::pair<ssize_t, std::string>;
    const auto got = underDeadline<Got>(
        "read:" + std::to_string(hf),
        [fd, cbRead] {
            std::string data(cbRead, '\0');
            ssize_t n;
            do
                n = ::read(fd, data.data(), data.size());
            while (n < 0 && errno == EINTR);
            return Got{n, std::move(data)};
        },
        [file](Got&) {
            std::lock_guard<std::mutex> hold(file->lock);
            file->stuck = false;
            if (file->closed && file->fd >= 0) ::close(std::exchange(file->fd, -1));
        });
    if (!got) {
        std::lock_guard<std::mutex> hold(file->lock);
        file->stuck = true;
        return ERROR_NOT_READY;
    }
    if (got->first < 0) return ERROR_NOT_READY;
    std::memcpy(buffer, got->second.data(), static_cast<std::size_t>(got->first));
    if (pcbActual) *pcbActual = static_cast<ULONG>(got->first);
    return NO_ERROR;
}

APIRET DosQueryConfigDirectory(char* buffer, ULONG cbBuffer, BOOL fCreate) {
    if (!buffer || cbBuffer == 0) return ERROR_INVALID_PARAMETER;
    buffer[0] = '\0';
    const std::string dir = platform::dos::configDirectory(fCreate != FALSE);
    if (dir.empty()) return ERROR_PATH_NOT_FOUND;
    if (dir.size() + 1 > cbBuffer) return ERROR_BUFFER_OVERFLOW;
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return NO_ERROR;
}

APIRET DosGetInfoBlocks(PTIB* pptib, PPIB* pppib) {
    static TIB tib;
    static PIB pib;
    static std::string command;
    command = [] {
        // The program's path as the platform names it (on a mapped drive:
        // a drive path), then the arguments, as the platform lays them out.
        // The drive map may change while the program runs (tests reload it).
        const std::string exe = platform::executablePath();
        std::string dosPath = platform::drives::toDosPath(exe);
        std::string out = dosPath.empty() ? exe : dosPath;
        out += '\0';
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto first = args.find('\0');
        args = first == std::string::npos ? std::string() : args.substr(first + 1);
        while (!args.empty() && args.back() == '\0')
            args.pop_back();
        for (char& c : args)
            if (c == '\0') c = ' ';
        out += args;
        out += '\0';
        out += '\0';
        return out;
    }();
    pib.pib_ulpid = static_cast<ULONG>(::getpid());
    pib.pib_ulppid = static_cast<ULONG>(::getppid());
    pib.pib_pchcmd = command.c_str();
    tib.tib_ordinal = static_cast<ULONG>(::gettid());
    if (pptib) *pptib = &tib;
    if (pppib) *pppib = &pib;
    return NO_ERROR;
}
