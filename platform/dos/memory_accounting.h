// The kernel's memory accounting as plain records: /proc/meminfo, /proc/swaps,
// /proc/PID/stat, /proc/PID/smaps_rollup and /proc/PID/smaps, parsed by pure
// functions so that tests and the fuzzer feed them text. Sizes are bytes
// (the kernel writes kB, meaning KiB), 64 bits wide.
#pragma once

#include "platform/base_types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::memory {

// The counters of /proc/meminfo that the analysis component maps to its
// figures; a counter the kernel does not write stays 0 and its bit in
// `present` stays clear.
struct MemInfo {
    std::uint64_t memTotal = 0;
    std::uint64_t memFree = 0;
    std::uint64_t buffers = 0;
    std::uint64_t cached = 0;
    std::uint64_t inactive = 0;
    std::uint64_t unevictable = 0;
    std::uint64_t mlocked = 0;
    std::uint64_t swapTotal = 0;
    std::uint64_t swapFree = 0;
    std::uint64_t dirty = 0;
    std::uint64_t writeback = 0;
    std::uint64_t writebackTmp = 0;
    std::uint64_t mapped = 0;
    std::uint64_t sUnreclaim = 0;
    std::uint64_t sReclaimable = 0;
    std::uint64_t kernelStack = 0;
    std::uint64_t pageTables = 0;
    std::uint64_t secPageTables = 0;
    std::uint64_t percpu = 0;
    std::uint64_t vmallocUsed = 0;
    std::uint32_t present = 0; // one bit per counter, in the order above

    // Every counter the figures need is there (the kernel 4.14 and later
    // writes all of them but SecPageTables, which is optional).
    bool complete() const;
};

// One active swap area (a swap file or partition) of /proc/swaps.
struct SwapArea {
    std::string path; // escapes decoded
    std::string type; // "file", "partition"
    std::uint64_t size = 0;
    std::uint64_t used = 0;
    int priority = 0;
};

// The fields of /proc/PID/stat the process analysis uses.
struct ProcStat {
    ULONG pid = 0;
    ULONG parentPid = 0;
    ULONG threadCount = 0;
    std::string name; // the kernel's command name (at most 15 bytes)
    bool kernelThread = false;
    bool zombie = false; // ended, waiting for its parent (state Z or X)
};

// The counters of one mapping, or of all of them (smaps_rollup).
struct MappingCounts {
    std::uint64_t rss = 0;
    std::uint64_t pss = 0;
    std::uint64_t sharedClean = 0;
    std::uint64_t sharedDirty = 0;
    std::uint64_t privateClean = 0;
    std::uint64_t privateDirty = 0;
    std::uint64_t referenced = 0;
    std::uint32_t present = 0; // one bit per counter, in the order above

    // Every counter above is there.
    bool complete() const;
    std::uint64_t privateBytes() const { return privateClean + privateDirty; }
    std::uint64_t sharedBytes() const { return sharedClean + sharedDirty; }
    void add(const MappingCounts& other);
};

// A process's mappings split by what they map: shared objects (libc.so.6,
// ld-linux-x86-64.so.2, ...) and everything else (its program, heap, stacks,
// anonymous and other file mappings).
struct MappingSplit {
    MappingCounts libraries;
    MappingCounts rest;
};

// Lines the kernel writes as "Name:   1234 kB" are read; lines of other
// counters, and lines that do not parse, are passed over. Values that would
// not fit 64 bits as bytes are left out, as if not written.
MemInfo parseMemInfo(std::string_view text);
// Whole lines only: a last line without its line break may be cut off.
std::vector<SwapArea> parseSwaps(std::string_view text);
// False when the text is not a stat line (a torn or empty read).
bool parseProcStat(std::string_view text, ProcStat& out);
// The counters of smaps_rollup (its first line, the "[rollup]" range, is
// passed over). A text without any counter leaves `present` at 0.
MappingCounts parseSmapsRollup(std::string_view text);
// The counters of /proc/PID/smaps, added up per kind of mapping.
MappingSplit parseSmaps(std::string_view text);

// A mapping of a shared object: the file name holds ".so" followed by its
// end or by a version (".so.6"), " (deleted)" aside.
bool isSharedObjectPath(std::string_view path);

} // namespace platform::memory
