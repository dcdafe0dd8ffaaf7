// Files opened for writing. Two kinds of opening are offered:
//
// - an existing file opened write-only (OPEN_ACTION_OPEN_IF_EXISTS): the
//   test a program makes before it replaces a file. Nothing is written
//   through the handle; it answers whether writing would be allowed.
// - a file created or replaced (OPEN_ACTION_CREATE_IF_NEW and/or
//   OPEN_ACTION_REPLACE_IF_EXISTS): what DosWrite writes goes to a temporary
//   file beside it, and DosClose puts it in the file's place in one step
//   (flushed to the disk first). A write that failed, a full disk among them,
//   leaves the old file as it was, and DosClose says why. A name that is a
//   symbolic link has the link replaced, never the file it points to.
#include "platform/dos/dos.h"

#include "platform/dos/drives.h"
#include "platform/dos/linux_backends.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct WriteFile {
    std::string path;      // the file that is to be replaced
    std::string temporary; // where the text goes meanwhile
    int fd = -1;
    APIRET failed = NO_ERROR; // the first write that went wrong
};

std::mutex writeLock;
std::map<HFILE, WriteFile> writeFiles;
HFILE nextWriteHandle = 0x30000; // apart from the drive and reading handles

APIRET errorOf(int error) {
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    default: return ERROR_WRITE_FAULT;
    }
}

// Another program that keeps the file locked against writers keeps us out
// too, as a file it opened deny-write would.
bool lockedByAnother(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK;
    flock(fd, LOCK_UN);
    return false;
}

APIRET testForWriting(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errorOf(errno);
    struct stat st {};
    APIRET rc = NO_ERROR;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        rc = ERROR_ACCESS_DENIED;
    else if (lockedByAnother(fd))
        rc = ERROR_SHARING_VIOLATION;
    ::close(fd);
    return rc;
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

APIRET openForReplacing(const std::string& path, ULONG openFlags, HFILE* phf, ULONG* pulAction) {
    struct stat st {};
    const bool exists = lstat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (exists && !(openFlags & OPEN_ACTION_REPLACE_IF_EXISTS)) return ERROR_OPEN_FAILED;
    if (!exists && !(openFlags & OPEN_ACTION_CREATE_IF_NEW)) return ERROR_OPEN_FAILED;
    const std::string dir = directoryOf(path);
    if (access(dir.c_str(), W_OK) != 0) return errorOf(errno);
    const std::size_t slash = path.rfind('/');
    std::string temporary =
        dir + "/." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return errorOf(errno);
    // A replaced file keeps its mode; a new one gets what the user's mask allows.
    mode_t mode = 0666;
    struct stat target {};
    if (exists && stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode))
        mode = target.st_mode & 07777;
    else {
        const mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    fchmod(fd, mode);
    std::lock_guard<std::mutex> hold(writeLock);
    const HFILE hf = nextWriteHandle++;
    writeFiles[hf] = WriteFile{path, temporary, fd};
    *phf = hf;
    if (pulAction) *pulAction = exists ? FILE_TRUNCATED : FILE_CREATED;
    return NO_ERROR;
}

} // namespace

namespace platform::dos {

APIRET openFileForWriting(const char* fileName, HFILE* phf, ULONG* pulAction, ULONG openFlags) {
    const auto path = fileName ? drives::linuxPathOf(fileName) : std::nullopt;
    if (!path) return ERROR_PATH_NOT_FOUND;
    if (path->empty()) return ERROR_FILE_NOT_FOUND;
    if (openFlags & (OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS))
        return openForReplacing(*path, openFlags, phf, pulAction);
    const APIRET rc = testForWriting(*path);
    if (rc != NO_ERROR) return rc;
    // Nothing goes through a handle of the test: writing to it fails.
    std::lock_guard<std::mutex> hold(writeLock);
    const HFILE hf = nextWriteHandle++;
    writeFiles[hf] = WriteFile{*path, "", -1, ERROR_ACCESS_DENIED};
    *phf = hf;
    if (pulAction) *pulAction = FILE_EXISTED;
    return NO_ERROR;
}

bool closeWriteFile(HFILE hf, APIRET& rc) {
    WriteFile file;
    {
        std::lock_guard<std::mutex> hold(writeLock);
        auto it = writeFiles.find(hf);
        if (it == writeFiles.end()) return false;
        file = std::move(it->second);
        writeFiles.erase(it);
    }
    rc = NO_ERROR;
    if (file.temporary.empty()) return true; // the test's handle
    APIRET failed = file.failed;
    if (failed == NO_ERROR && ::fsync(file.fd) != 0) failed = errorOf(errno);
    if (::close(file.fd) != 0 && failed == NO_ERROR) failed = errorOf(errno);
    if (failed == NO_ERROR && ::rename(file.temporary.c_str(), file.path.c_str()) != 0)
        failed = errorOf(errno);
    if (failed != NO_ERROR) {
        ::unlink(file.temporary.c_str());
        rc = failed;
        return true;
    }
    // The rename itself survives a crash once the directory is flushed.
    const int dfd = ::open(directoryOf(file.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace platform::dos

APIRET DosWrite(HFILE hf, const void* buffer, ULONG cbWrite, ULONG* pcbActual) {
    if (pcbActual) *pcbActual = 0;
    std::lock_guard<std::mutex> hold(writeLock);
    auto it = writeFiles.find(hf);
    if (it == writeFiles.end()) return ERROR_INVALID_HANDLE;
    WriteFile& file = it->second;
    if (file.failed != NO_ERROR) return file.failed;
    const char* at = static_cast<const char*>(buffer);
    ULONG done = 0;
    while (done < cbWrite) {
        const ssize_t n = ::write(file.fd, at + done, cbWrite - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            file.failed = errorOf(errno);
            break;
        }
        done += static_cast<ULONG>(n);
    }
    if (pcbActual) *pcbActual = done;
    return file.failed;
}
