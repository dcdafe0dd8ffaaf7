// Named event semaphores as the one-copy guard: an flock on a file named
// after the semaphore. The kernel drops the lock however the holder ends;
// a leftover file does no harm.
#include "platform/dos/dos.h"

#include "platform/dos/paths.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::mutex semLock;
std::map<HEV, int> heldSemaphores; // handle -> locked descriptor
HEV nextHandle = 1;

// A directory that is ours alone: a real directory (not a link), owned by
// us, that nobody else may write into. Returns its descriptor or -1.
int openPrivateDirectory(int parentFd, const char* name, bool create) {
    if (create && mkdirat(parentFd, name, 0700) != 0 && errno != EEXIST) return -1;
    int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 022) != 0) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// $XDG_RUNTIME_DIR when it is usable, else /tmp/veltrix-$UID.
int openSemaphoreBase() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        int fd = openPrivateDirectory(AT_FDCWD, runtime, false);
        if (fd >= 0) return fd;
    }
    std::string fallback = "/tmp/veltrix-" + std::to_string(geteuid());
    return openPrivateDirectory(AT_FDCWD, fallback.c_str(), true);
}

// "\SEM32\VELTRIX3.SEM" -> {"SEM32", "VELTRIX3.SEM"}. Names are
// case-insensitive, so they are kept upper-cased; components that could
// leave the base directory make the name invalid.
bool splitSemaphoreName(const char* name, std::vector<std::string>& parts) {
    std::string_view n = name;
    if (n.size() < 8 || !platform::drives::equalsIgnoringCase(n.substr(0, 7), "\\SEM32\\"))
        return false;
    parts.push_back("SEM32");
    n.remove_prefix(7);
    while (!n.empty()) {
        auto sep = n.find('\\');
        std::string part(n.substr(0, sep));
        n.remove_prefix(sep == std::string_view::npos ? n.size() : sep + 1);
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos)
            return false;
        for (char& c : part)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        parts.push_back(std::move(part));
    }
    return parts.size() >= 2 && parts.back().size() <= 255;
}

APIRET errorFromErrno() {
    switch (errno) {
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    default: return ERROR_ACCESS_DENIED;
    }
}

} // namespace

APIRET DosCreateEventSem(const char* name, HEV* phev, ULONG /*flAttr*/, BOOL /*fState*/) {
    if (!phev) return ERROR_INVALID_PARAMETER;
    *phev = NULLHANDLE;
    std::vector<std::string> parts;
    if (!name || !splitSemaphoreName(name, parts)) return ERROR_INVALID_NAME;

    int dirFd = openSemaphoreBase();
    if (dirFd < 0) return errorFromErrno();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        int sub = openPrivateDirectory(dirFd, parts[i].c_str(), true);
        close(dirFd);
        if (sub < 0) return errorFromErrno();
        dirFd = sub;
    }
    // O_CLOEXEC: a program we start must not keep the name alive after us.
    int fd = openat(dirFd, parts.back().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    close(dirFd);
    if (fd < 0) return errorFromErrno();
    int rc;
    do
        rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int err = errno;
        close(fd);
        if (err == EWOULDBLOCK) return ERROR_DUPLICATE_NAME;
        errno = err;
        return errorFromErrno();
    }
    std::lock_guard<std::mutex> hold(semLock);
    HEV hev = nextHandle++;
    heldSemaphores[hev] = fd;
    *phev = hev;
    return NO_ERROR;
}

APIRET DosCloseEventSem(HEV hev) {
    std::lock_guard<std::mutex> hold(semLock);
    auto it = heldSemaphores.find(hev);
    if (it == heldSemaphores.end()) return ERROR_INVALID_HANDLE;
    close(it->second); // closing the only descriptor drops the lock
    heldSemaphores.erase(it);
    return NO_ERROR;
}

namespace platform {

void releaseEventSemaphores() {
    std::lock_guard<std::mutex> hold(semLock);
    for (const auto& [hev, fd] : heldSemaphores)
        close(fd);
    heldSemaphores.clear();
}

} // namespace platform
