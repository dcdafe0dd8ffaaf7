// The kernel's memory accounting, read from a /proc directory given at run
// time (tests hand fixture directories). The analysis component asks only
// this; each call reads or writes one file.
#pragma once

#include "platform/base_types.h"
#include "platform/dos/memory_accounting.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::memory {

enum class ReadStatus {
    ok,
    gone,     // the process ended (or never was)
    denied,   // not ours to read: another user's process without privileges
    noMemory, // the process is there but holds no user memory (a kernel
              // thread, a zombie): its figures are truly zero
    failed,   // anything else: an unreadable or malformed file
};

class MemoryReader {
  public:
    virtual ~MemoryReader() = default;

    // Whether the kernel offers the files the component needs: meminfo,
    // and smaps_rollup and clear_refs of the reading process itself.
    virtual bool offersMemInfo() = 0;
    virtual bool offersRollup() = 0;
    virtual bool offersClearRefs() = 0;
    // smaps_rollup of the reading process itself.
    virtual ReadStatus readOwnRollup(MappingCounts& out) = 0;

    virtual ReadStatus readMemInfo(MemInfo& out) = 0;
    virtual ReadStatus readSwaps(std::vector<SwapArea>& out) = 0;
    // The process ids of the directory's numeric entries, ascending.
    virtual ReadStatus listProcesses(std::vector<ULONG>& out) = 0;
    virtual ReadStatus readStat(ULONG pid, ProcStat& out) = 0;
    virtual ReadStatus readRollup(ULONG pid, MappingCounts& out) = 0;
    // The full smaps, split into shared objects and the rest.
    virtual ReadStatus readMappings(ULONG pid, MappingSplit& out) = 0;
    // Clears the referenced marks of every page of the process (clear_refs
    // "1"), so that its next Referenced counts what it touches from now on.
    virtual ReadStatus clearReferenced(ULONG pid) = 0;
};

// The reader of a /proc directory ("/proc" for the system's own). The
// directory is opened once; each file is opened relative to it.
std::unique_ptr<MemoryReader> openProcMemoryReader(const std::string& root);

} // namespace platform::memory
