// The memory accounting of a /proc directory. Every file is opened relative
// to the directory's descriptor and read whole into one reused buffer: the
// working-set ticks read the same few files every interval.
#include "platform/dos/memory_reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::memory {

namespace {

// Reads system-wide and per-process memory figures from a proc-style tree whose root directory
// stays open for the reader's lifetime. Most reads take the same path: a public method builds a
// relative path, readFile fills buffer_, and a parser turns that text into the caller's result.
// Errno values become a ReadStatus here, and per-process failures then pass through settle, which
// tells a process without memory from one that ended. Each read overwrites buffer_ and no lock
// guards it, so one reader must not serve two threads at once.
ReadStatus statusOfOpenError(int error) {
    switch (error) {
    case ENOENT: return ReadStatus::gone;
    // The kernel's answer for a process without an address space, when it
    // opens or reads its memory files (or for one that just ended).
    case ESRCH: return ReadStatus::noMemory;
    case EACCES:
    case EPERM: return ReadStatus::denied;
    default: return ReadStatus::failed;
    }
}

class ProcMemoryReader final : public MemoryReader {
  public:
    // A root that can't be opened doesn't throw: rootFd_ stays negative, the offers methods answer
    // false and the reads answer failed.
    explicit ProcMemoryReader(const std::string& root)
        : rootFd_(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        buffer_.reserve(8192);
    }
    ~ProcMemoryReader() override {
        if (rootFd_ >= 0) close(rootFd_);
    }
    // Not copyable, since two owners of rootFd_ would each close it.
    ProcMemoryReader(const ProcMemoryReader&) = delete;
    ProcMemoryReader& operator=(const ProcMemoryReader&) = delete;

    bool offersMemInfo() override { return exists("meminfo"); }
    bool offersRollup() override { return exists("self/smaps_rollup"); }
    bool offersClearRefs() override { return exists("self/clear_refs"); }

    ReadStatus readOwnRollup(MappingCounts& out) override { return rollupAt("self", out); }

    ReadStatus readMemInfo(MemInfo& out) override {
        if (ReadStatus s = readFile("meminfo"); s != ReadStatus::ok) return s;
        out = parseMemInfo(buffer_);
        // An incomplete parse still overwrites out, so its values count only when the status is
        // ok.
        return out.complete() ? ReadStatus::ok : ReadStatus::failed;
    }

    ReadStatus readSwaps(std::vector<SwapArea>& out) override {
        if (ReadStatus s = readFile("swaps"); s != ReadStatus::ok) return s;
        out = parseSwaps(buffer_);
        return ReadStatus::ok;
    }

    ReadStatus listProcesses(std::vector<ULONG>& out) override {
        out.clear();
        if (rootFd_ < 0) return ReadStatus::failed;
        // Opening "." again gives this listing its own read position, starting at the first entry,
        // and a descriptor that closedir can close while rootFd_ stays open.
        int fd = openat(rootFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return ReadStatus::failed;
        DIR* dir = fdopendir(fd);
        if (!dir) {
            // fdopendir takes over the descriptor only when it succeeds.
            close(fd);
            return ReadStatus::failed;
        }
        while (dirent* e = readdir(dir)) {
            const char* name = e->d_name;
            if (*name < '1' || *name > '9') continue;
            ULONG pid = 0;
            const char* end = name + std::strlen(name);
            auto [p, ec] = std::from_chars(name, end, pid);
            // The number must span the whole name and fit a ULONG: "12ab" stops at 'a', short of
            // end, and is skipped.
            if (ec == std::errc{} && p == end) out.push_back(pid);
        }
        closedir(dir);
        // readdir promises no order; callers get ascending ids.
        std::sort(out.begin(), out.end());
        return ReadStatus::ok;
    }

    ReadStatus readStat(ULONG pid, ProcStat& out) override {
        const std::string dir = std::to_string(pid);
        if (ReadStatus s = readFile(dir + "/stat"); s != ReadStatus::ok) return settle(s, dir);
        return parseProcStat(buffer_, out) ? ReadStatus::ok : ReadStatus::failed;
    }

    ReadStatus readRollup(ULONG pid, MappingCounts& out) override {
        return rollupAt(std::to_string(pid), out);
    }

    ReadStatus readMappings(ULONG pid, MappingSplit& out) override {
        const std::string dir = std::to_string(pid);
        if (ReadStatus s = readFile(dir + "/smaps"); s != ReadStatus::ok) return settle(s, dir);
        // A file that opens and reads well but holds nothing also counts as no memory.
        if (buffer_.empty()) return settle(ReadStatus::noMemory, dir);
        out = parseSmaps(buffer_);
        return ReadStatus::ok;
    }

    ReadStatus clearReferenced(ULONG pid) override {
        if (rootFd_ < 0) return ReadStatus::failed;
        const std::string dir = std::to_string(pid);
        int fd = openat(rootFd_, (dir + "/clear_refs").c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return settle(statusOfOpenError(errno), dir);
        ReadStatus status = ReadStatus::ok;
        ssize_t n;
        do
            n = write(fd, "1", 1);
        while (n < 0 && errno == EINTR);
        // With one byte to write, n is 1, 0 or negative. errno is read before close, which could
        // change it.
        if (n != 1) status = n < 0 ? statusOfOpenError(errno) : ReadStatus::failed;
        close(fd);
        return settle(status, dir);
    }

  private:
    // Tests presence only: a file that exists may still refuse to be read.
    bool exists(const std::string& rel) const {
        return rootFd_ >= 0 && faccessat(rootFd_, rel.c_str(), F_OK, 0) == 0;
    }

    // A read that found no memory (the kernel answers ESRCH, or nothing, for
    // a process without an address space) means a kernel thread or zombie
    // while the process is still listed, and a process that ended otherwise.
    ReadStatus settle(ReadStatus s, const std::string& dir) const {
        if (s != ReadStatus::noMemory) return s;
        return exists(dir) ? ReadStatus::noMemory : ReadStatus::gone;
    }

    ReadStatus rollupAt(const std::string& dir, MappingCounts& out) {
        if (ReadStatus s = readFile(dir + "/smaps_rollup"); s != ReadStatus::ok)
            return settle(s, dir);
        if (buffer_.empty()) return settle(ReadStatus::noMemory, dir);
        out = parseSmapsRollup(buffer_);
        return out.complete() ? ReadStatus::ok : ReadStatus::failed;
    }

    // The whole file into buffer_.
    ReadStatus readFile(const std::string& rel) {
        // Cleared before anything can fail, so an early return leaves no text from the previous
        // file.
        buffer_.clear();
        if (rootFd_ < 0) return ReadStatus::failed;
        int fd = openat(rootFd_, rel.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return statusOfOpenError(errno);
        ReadStatus status = ReadStatus::ok;
        std::size_t length = 0;
        for (;;) {
            // Keeps at least 4096 bytes free, as a read into no space would return 0 and pass for
            // the end of the file. With capacity 8192 and length 5000, 3192 are free, so the
            // capacity doubles to 16384.
            if (buffer_.capacity() - length < 4096) buffer_.reserve(buffer_.capacity() * 2);
            // read may write only within the string's size, so the size is stretched to the
            // capacity; length alone marks the real data.
            buffer_.resize(buffer_.capacity());
            ssize_t n = read(fd, buffer_.data() + length, buffer_.size() - length);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                status = statusOfOpenError(errno);
                break;
            }
            if (n == 0) break;
            length += static_cast<std::size_t>(n);
        }
        close(fd);
        // Cuts off the unused tail, or drops everything after a failed read so that no partial
        // file is parsed.
        buffer_.resize(status == ReadStatus::ok ? length : 0);
        return status;
    }

    int rootFd_;
    std::string buffer_;
};

} // namespace

// The result is never null, even for a root that could not be opened; that shows in the first
// call's answer.
std::unique_ptr<MemoryReader> openProcMemoryReader(const std::string& root) {
    return std::make_unique<ProcMemoryReader>(root);
}

} // namespace platform::memory
