// Processes and threads from /proc. Counting reads one directory and one
// small file; the full listing reads a few files per process and thread and
// is meant for snapshots a person asked for.
#include "platform/dos/linux_backends.h"

#include "platform/dos/dos.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace platform::dos {

namespace {

bool isNumber(const char* name) {
    if (!*name) return false;
    for (const char* p = name; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

ULONG toUlong(std::string_view s) {
    std::uint64_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return static_cast<ULONG>(v);
}

// A small /proc file read whole; false when it is gone or unreadable.
bool readSmall(int dirFd, const char* path, std::string& out) {
    int fd = openat(dirFd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return !out.empty();
}

// Fields of a stat line after the command name, which may itself hold
// blanks and parentheses: [0] is the state (field 3 of the file).
std::vector<std::string_view> statFields(std::string_view line) {
    std::vector<std::string_view> f;
    auto close = line.rfind(')');
    if (close == std::string_view::npos) return f;
    line.remove_prefix(close + 1);
    while (!line.empty()) {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\n'))
            line.remove_prefix(1);
        auto end = line.find_first_of(" \n");
        if (!line.empty()) f.push_back(line.substr(0, end));
        line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    }
    return f;
}

// Index into statFields: file field number minus 3.
constexpr int kState = 0, kParent = 1, kSession = 3, kTty = 4, kFlags = 6, kUserTicks = 11,
              kSystemTicks = 12, kPriority = 15, kThreads = 17, kStartTime = 19;
constexpr unsigned long kKernelThreadFlag = 0x00200000; // PF_KTHREAD

template <typename T>
T number(std::string_view s) {
    T v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

ULONG ticksToMs(std::uint64_t t) {
    static const long perSecond = sysconf(_SC_CLK_TCK) > 0 ? sysconf(_SC_CLK_TCK) : 100;
    std::uint64_t ms = t * 1000 / static_cast<std::uint64_t>(perSecond);
    return ms > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(ms);
}

// One read: a stat line is far shorter than the buffer (the command name
// is at most 64 bytes), and a second read would only find its end.
bool readStat(int dirFd, const char* path, std::string& out) {
    int fd = openat(dirFd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[1024];
    ssize_t n;
    do
        n = read(fd, buf, sizeof buf);
    while (n < 0 && errno == EINTR);
    close(fd);
    if (n <= 0) return false;
    out.assign(buf, static_cast<std::size_t>(n));
    return true;
}

UCHAR threadState(char linuxState, bool isCaller) {
    switch (linuxState) {
    case 'R': return isCaller ? 5 : 1; // running or runnable; the reader itself runs
    case 'S':
    case 'D':
    case 'I':
    case 'W':
    case 'P': return 2;
    case 'T':
    case 't': return 9;
    default: return 0; // zombie, dead
    }
}

std::string readLink(int dirFd, const char* path) {
    char buf[4096];
    ssize_t n = readlinkat(dirFd, path, buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string s(buf, static_cast<std::size_t>(n));
    constexpr std::string_view deleted = " (deleted)";
    if (s.ends_with(deleted)) s.resize(s.size() - deleted.size());
    return s;
}

void readMaps(int procFd, const std::string& pid, ProcessFacts& p) {
    std::string maps;
    if (!readSmall(procFd, (pid + "/maps").c_str(), maps)) return;
    std::set<std::string_view> seen;
    std::string_view text = maps;
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // start-end perms offset dev inode [path]
        auto sp = line.find(' ');
        if (sp == std::string_view::npos || sp + 4 >= line.size()) continue;
        if (line[sp + 4] == 's') ++p.sharedMemCount;
        auto slash = line.find('/');
        if (slash == std::string_view::npos) continue;
        std::string_view path = line.substr(slash);
        if (path.ends_with(" (deleted)")) path.remove_suffix(10);
        auto name = path.substr(path.rfind('/') + 1);
        if (name.find(".so") == std::string_view::npos || path == p.executable) continue;
        if (seen.insert(path).second) p.modules.emplace_back(path);
    }
}

void readThreads(int procFd, const std::string& pid, ProcessFacts& p) {
    int taskFd = openat(procFd, (pid + "/task").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (taskFd < 0) return;
    DIR* d = fdopendir(taskFd);
    if (!d) {
        close(taskFd);
        return;
    }
    const long self = syscall(SYS_gettid);
    std::string line;
    while (dirent* e = readdir(d)) {
        if (!isNumber(e->d_name)) continue;
        if (!readSmall(taskFd, (std::string(e->d_name) + "/stat").c_str(), line)) continue;
        StatLine f;
        if (!parseStatLine(line, f)) continue; // vanished mid-read
        ThreadFacts t;
        t.tid = toUlong(e->d_name);
        t.priority = static_cast<ULONG>(f.priority);
        t.userMs = ticksToMs(f.userTicks);
        t.systemMs = ticksToMs(f.systemTicks);
        t.state = threadState(f.state, t.tid == self);
        p.threads.push_back(t);
    }
    closedir(d);
}

bool isKernelThread(const StatLine& f) {
    return (f.flags & kKernelThreadFlag) != 0;
}

// The facts of a process's own stat line.
ProcessFacts processFacts(const std::string& pid, const StatLine& f) {
    ProcessFacts p;
    p.pid = toUlong(pid);
    p.parentPid = f.parentPid;
    p.session = f.session;
    p.type = !isKernelThread(f) && f.hasTerminal ? 2 : 4;
    p.status = f.state == 'Z' || f.state == 'X' ? 0x44 : 0;
    p.startTicks = f.startTicks;
    p.threadCount = f.threads;
    return p;
}

// What a failed pidfd call means for the one who asked.
APIRET holdError(int err) {
    switch (err) {
    case ESRCH: return ERROR_INVALID_PROCID;
    case EPERM:
    case EACCES: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    default: return ERROR_NOT_SUPPORTED; // ENOSYS: a kernel before 5.3
    }
}

// Whether a pidfd's process has ended (its descriptor turns readable then).
bool hasEnded(int pidfd) {
    pollfd p{pidfd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

class LinuxProcesses final : public Processes {
  public:
    APIRET count(ULONG& processes, ULONG& threads) override {
        std::lock_guard<std::mutex> hold(lock_);
        if (procFd_ < 0) procFd_ = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (loadFd_ < 0) loadFd_ = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
        if (procFd_ < 0 || loadFd_ < 0) return ERROR_ACCESS_DENIED;

        // "load1 load5 load15 running/total lastpid": the total is the
        // kernel's task count at full width (sysinfo's is 16 bits), the last
        // pid the newest task's.
        char text[128];
        ssize_t len = pread(loadFd_, text, sizeof text - 1, 0);
        if (len <= 0) return ERROR_NOT_READY;
        text[len] = '\0';
        const char* slash = std::strchr(text, '/');
        if (!slash) return ERROR_NOT_READY;
        char* end = nullptr;
        const unsigned long tasks = std::strtoul(slash + 1, &end, 10);
        const unsigned long lastPid = std::strtoul(end, nullptr, 10);
        threads = static_cast<ULONG>(tasks);

        // Reading /proc is most of a sample's cost, and mostly nothing
        // started or ended since the last. Every new task takes a new last
        // pid, and without new tasks the total only falls when one ends: while
        // both stand, the processes are those counted last time. That holds
        // where these are the machine's own figures (the initial pid
        // namespace) and once the newest task was visible when counted (a
        // task whose pid is taken is not yet listed).
        if (countKnown_ && tasks == lastTasks_ && lastPid == lastPid_) {
            processes = lastProcesses_;
            return NO_ERROR;
        }

        // The newest task must be in the count for the count to be kept: a
        // task whose pid is taken is not listed until its fork is done.
        // Threads are never listed, so a count whose newest task is a thread
        // is not kept (the next is read afresh).
        char newest[24];
        const int newestLength = std::snprintf(newest, sizeof newest, "%lu", lastPid);
        bool newestListed = false;

        // Numeric entries of /proc, read straight from the directory stream
        // into one buffer large enough for the whole directory: one call
        // reads it, one more finds its end. A call that filled the buffer
        // may have left entries for the next: the buffer grows for later
        // counts.
        ULONG n = 0;
        if (lseek(procFd_, 0, SEEK_SET) < 0) return ERROR_NOT_READY;
        for (;;) {
            long got = syscall(SYS_getdents64, procFd_, entries_.data(), entries_.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return ERROR_NOT_READY; // a part of a count is no count
            if (got == 0) break;
            const char* buf = entries_.data();
            for (long off = 0; off < got;) {
                // struct linux_dirent64: ino 8, off 8, reclen 2, type 1, name
                unsigned short reclen;
                std::memcpy(&reclen, buf + off + 16, sizeof reclen);
                const char* name = buf + off + 19;
                if (name[0] >= '1' && name[0] <= '9') {
                    ++n;
                    if (!newestListed && name[0] == newest[0] &&
                        std::strncmp(name, newest, static_cast<std::size_t>(newestLength) + 1) == 0)
                        newestListed = true;
                }
                off += reclen;
            }
            if (static_cast<std::size_t>(got) + kLargestEntry > entries_.size() &&
                entries_.size() < kMostEntryBytes)
                grow_ = true;
        }
        if (grow_) {
            entries_.resize(std::min(entries_.size() * 2, kMostEntryBytes));
            grow_ = false;
        }
        processes = n;
        lastProcesses_ = n;
        lastTasks_ = tasks;
        lastPid_ = lastPid;
        countKnown_ = newestListed && inInitialPidNamespace();
        return NO_ERROR;
    }

    APIRET list(std::vector<ProcessFacts>& out) override { return listAll(out, true); }

    APIRET listProcesses(std::vector<ProcessFacts>& out) override { return listAll(out, false); }

    APIRET terminate(ULONG pid) override {
        if (pid == 0 || pid > 0x7FFFFFFF) return ERROR_INVALID_PROCID;
        int fd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
        if (fd < 0) return errno == ESRCH ? ERROR_INVALID_PROCID : ERROR_ACCESS_DENIED;
        long rc = syscall(SYS_pidfd_send_signal, fd, SIGTERM, nullptr, 0);
        int err = errno;
        close(fd);
        if (rc == 0) return NO_ERROR;
        return err == ESRCH ? ERROR_INVALID_PROCID : ERROR_ACCESS_DENIED;
    }

    void setEntryBuffer(std::size_t bytes) {
        std::lock_guard<std::mutex> hold(lock_);
        entries_.assign(std::clamp(bytes, kLargestEntry, kMostEntryBytes), 0);
        countKnown_ = false;
    }

    APIRET holdProcess(ULONG pid, ULONG startTime, int& handle) override {
        handle = -1;
        if (pid == 0 || pid > 0x7FFFFFFF) return ERROR_INVALID_PROCID;
        const int fd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
        if (fd < 0) return holdError(errno);
        // The descriptor holds whichever process has the id now. Read after
        // it was opened, a start time that is the snapshot's says that
        // process ran before the descriptor was opened and still runs after:
        // the descriptor holds it. Any other (or none) says it ended.
        char path[32];
        std::snprintf(path, sizeof path, "/proc/%u/stat", static_cast<unsigned>(pid));
        std::string line;
        StatLine f;
        const bool same = readStat(AT_FDCWD, path, line) && parseStatLine(line, f) &&
                          static_cast<ULONG>(f.startTicks) == startTime && f.state != 'Z' &&
                          f.state != 'X' && !hasEnded(fd);
        if (!same) {
            close(fd);
            return ERROR_INVALID_PROCID;
        }
        handle = fd;
        return NO_ERROR;
    }

    APIRET signalHeld(int handle) override {
        if (handle < 0 || hasEnded(handle)) return ERROR_INVALID_PROCID;
        if (syscall(SYS_pidfd_send_signal, handle, SIGTERM, nullptr, 0) == 0) return NO_ERROR;
        return holdError(errno);
    }

    void releaseHeld(int handle) override {
        if (handle >= 0) close(handle);
    }

  private:
    // Every process from its stat line and executable; `full` adds its
    // threads, modules and shared memory.
    static APIRET listAll(std::vector<ProcessFacts>& out, bool full) {
        out.clear();
        int procFd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (procFd < 0) return ERROR_ACCESS_DENIED;
        DIR* d = fdopendir(dup(procFd));
        if (!d) {
            close(procFd);
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        std::string line;
        while (dirent* e = readdir(d)) {
            if (!isNumber(e->d_name)) continue;
            std::string pid = e->d_name;
            StatLine f;
            if (!readStat(procFd, (pid + "/stat").c_str(), line) || !parseStatLine(line, f))
                continue; // ended
            ProcessFacts p = processFacts(pid, f);
            // Kernel threads have no executable; another user's answers
            // nothing (not ours to read), a zombie's is gone.
            if (!isKernelThread(f)) p.executable = readLink(procFd, (pid + "/exe").c_str());
            if (full) {
                if (!isKernelThread(f)) readMaps(procFd, pid, p);
                readThreads(procFd, pid, p);
                p.threadCount = static_cast<ULONG>(p.threads.size());
            }
            out.push_back(std::move(p));
        }
        closedir(d);
        close(procFd);
        return NO_ERROR;
    }

    // The kernel gives its first pid namespace a fixed inode number.
    static bool inInitialPidNamespace() {
        static const bool initial = [] {
            struct stat st {};
            return stat("/proc/self/ns/pid", &st) == 0 && st.st_ino == 0xEFFFFFFCu;
        }();
        return initial;
    }

    // A directory entry holds at most a 255-byte name and 19 bytes before
    // it, 8-byte aligned.
    static constexpr std::size_t kLargestEntry = 280;
    // 64 KiB hold about 2,500 processes; 4 MiB the kernel's highest pid count.
    static constexpr std::size_t kMostEntryBytes = 4u << 20;

    std::mutex lock_;
    std::vector<char> entries_ = std::vector<char>(64 * 1024);
    bool grow_ = false;
    int procFd_ = -1;
    int loadFd_ = -1;
    bool countKnown_ = false;
    ULONG lastProcesses_ = 0;
    unsigned long lastTasks_ = 0;
    unsigned long lastPid_ = 0;
};

} // namespace

bool parseStatLine(std::string_view line, StatLine& out) {
    auto f = statFields(line);
    if (f.size() <= kStartTime) return false;
    out.state = f[kState].empty() ? '?' : f[kState][0];
    out.parentPid = number<ULONG>(f[kParent]);
    out.session = number<ULONG>(f[kSession]);
    out.hasTerminal = f[kTty] != "0";
    out.flags = number<unsigned long>(f[kFlags]);
    out.userTicks = number<std::uint64_t>(f[kUserTicks]);
    out.systemTicks = number<std::uint64_t>(f[kSystemTicks]);
    out.priority = number<LONG>(f[kPriority]);
    out.threads = number<ULONG>(f[kThreads]);
    out.startTicks = number<std::uint64_t>(f[kStartTime]);
    return true;
}

namespace {

LinuxProcesses& theProcesses() {
    static LinuxProcesses* p = new LinuxProcesses;
    return *p;
}

} // namespace

Processes& linuxProcesses() {
    return theProcesses();
}

void setProcessEntryBuffer(std::size_t bytes) {
    theProcesses().setEntryBuffer(bytes);
}

} // namespace platform::dos
