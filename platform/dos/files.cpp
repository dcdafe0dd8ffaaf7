// Files opened for reading, the program's information block and the user's
// configuration directory.
#include "platform/dos/dos.h"

#include "platform/dos/drives.h"
#include "platform/dos/linux_backends.h"
#include "platform/dos/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex fileLock;
std::map<HFILE, int> openFiles; // handle -> descriptor
HFILE nextFileHandle = 0x20000; // apart from the drive handles

APIRET errorOfOpen(int err) {
    switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_ACCESS_DENIED;
    }
}

int descriptorOf(HFILE hf) {
    std::lock_guard<std::mutex> hold(fileLock);
    auto it = openFiles.find(hf);
    return it == openFiles.end() ? -1 : it->second;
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
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errorOfOpen(errno);
    struct stat st {};
    // A directory opens on Linux but is no file to read.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return ERROR_ACCESS_DENIED;
    }
    std::lock_guard<std::mutex> hold(fileLock);
    const HFILE hf = nextFileHandle++;
    openFiles[hf] = fd;
    *phf = hf;
    return NO_ERROR;
}

bool closeFile(HFILE hf) {
    std::lock_guard<std::mutex> hold(fileLock);
    auto it = openFiles.find(hf);
    if (it == openFiles.end()) return false;
    ::close(it->second);
    openFiles.erase(it);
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
    const int fd = descriptorOf(hf);
    if (fd < 0) return ERROR_INVALID_HANDLE;
    ssize_t n;
    do
        n = ::read(fd, buffer, cbRead);
    while (n < 0 && errno == EINTR);
    if (n < 0) return errno == EISDIR ? ERROR_ACCESS_DENIED : ERROR_NOT_READY;
    if (pcbActual) *pcbActual = static_cast<ULONG>(n);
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
