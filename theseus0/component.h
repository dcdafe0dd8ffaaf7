// The analysis component's state and calls over one memory reader. The
// module's entry points (entry_points.cpp) are these calls on a component
// reading /proc; tests build one over a fixture directory or a counting
// reader. Every call may come from any thread; they take turns.
#pragma once

#include "platform/dos/memory_reader.h"
#include "theseus0/theseus0.h"
#include "theseus0/working_set.h"

#include <map>
#include <mutex>

namespace theseus0 {

class Component {
  public:
    explicit Component(platform::memory::MemoryReader& reader) : reader_(reader) {}

    ULONG initialize(ULONG* version, T2CALLBACK callback);
    ULONG terminate();
    ULONG getHandle(T2CALLBACK callback);
    ULONG releaseHandle(ULONG* handle);
    ULONG analyzeSwapper(ULONG handle, ULONG* framesUsed, ULONG* framesFree);
    ULONG freeMemory(ULONG handle, std::uint64_t* freeRam, std::uint64_t* idleRam,
                     std::uint64_t* dirtyRam, std::uint64_t* longTermLocked,
                     std::uint64_t* shortTermLocked, std::uint64_t* shortAndLongTermLocked);
    ULONG findProcesses(ULONG handle, T2Process** processes);
    ULONG ramUseByProcess(ULONG handle, T2RamUse** ram, std::uint64_t* freeRam);
    ULONG wsStart(ULONG handle, ULONG* state, ULONG pid);
    ULONG wsSystemTick(ULONG state, ULONG intervals, ULONG* memoryNow, ULONG* workingSet,
                       ULONG* memoryAccessed, ULONG* freeMemory, ULONG* idleMemory,
                       ULONG* processesUsed, ULONG* processesTotalLessOne, ULONG* residentMemory,
                       ULONG* unreadableProcesses);
    ULONG wsProcessTick(ULONG state, ULONG intervals, ULONG* memoryNow, ULONG* workingSet,
                        ULONG* memoryAccessed, ULONG* notUsed);
    ULONG wsProcessTick2(ULONG state, ULONG intervals, ULONG* memoryNow, ULONG* workingSet,
                         ULONG* memoryAccessed, ULONG* dllMemoryNow, ULONG* dllWorkingSet,
                         ULONG* dllMemoryAccessed, ULONG* notUsed);
    ULONG wsStop(ULONG* state, ULONG* cycles, ULONG* minimum, ULONG* recommended, ULONG* accessed);
    ULONG wsStop2(ULONG* state, ULONG* cycles, ULONG* minimum, ULONG* recommended, ULONG* accessed,
                  ULONG* dllMinimum, ULONG* dllRecommended, ULONG* dllAccessed);
    ULONG wsCheck(ULONG state);

  private:
    struct Collection {
        ULONG pid = 0;              // 0: the whole system
        WorkingSetSeries all;       // every page of the process (or the system)
        WorkingSetSeries own;       // the process's own memory (extended ticks)
        WorkingSetSeries libraries; // its shared objects (extended ticks)
    };

    struct ResultOutputs {
        ULONG* cycles = nullptr;
        ULONG* minimum = nullptr;
        ULONG* recommended = nullptr;
        ULONG* accessed = nullptr;
    };

    bool validHandle(ULONG handle) const;
    ULONG stop(ULONG* state, bool apart, const ResultOutputs& main, const ResultOutputs& libraries);
    Collection* collection(ULONG state);
    // One process tick: the counts of the interval, or why there are none.
    ULONG measureProcess(Collection& c, bool split, platform::memory::MappingSplit& out);

    platform::memory::MemoryReader& reader_;
    std::mutex mutex_;
    bool initialised_ = false;
    ULONG nextHandle_ = 1;
    ULONG nextState_ = 1;
    std::map<ULONG, T2CALLBACK> handles_;
    std::map<ULONG, Collection> collections_;
};

} // namespace theseus0
