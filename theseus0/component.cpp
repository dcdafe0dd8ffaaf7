/*
 * Answers queries about memory by reading the kernel's counters through reader_ and turning them
 * into bytes or pages. A caller initialises, takes a handle, and passes it to the queries and to
 * wsStart; that gives a state number, which the ticks, the check and the stops take in place of
 * the handle. Each process tick reads the referenced counts, clears the marks and adds the
 * interval to the collection's history, from which the stop draws its results. Public methods hold
 * mutex_ throughout, and the helpers they share rely on that.
 */
#include "theseus0/component.h"

#include "platform/dos/memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace theseus0 {

using platform::memory::MappingCounts;
using platform::memory::MappingSplit;
using platform::memory::MemInfo;
using platform::memory::ProcStat;
using platform::memory::ReadStatus;

namespace {

// Lets a caller pass null for an output it doesn't want. T is deduced from both arguments, so the
// value must have exactly the output's type, as in 0u or std::uint64_t{0}.
template <typename T>
void put(T* out, T value) {
    if (out) *out = value;
}

// Subtracts without going below zero: minus(3, 5) is 0, where plain unsigned arithmetic would wrap
// to a huge number. Counters that aren't read at one instant can disagree in this way.
std::uint64_t minus(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : 0;
}

// The RAM figures of T2FreeMemory, each the nearest counter of the kernel:
//
//   free RAM                    MemFree        pages nobody uses
//   idle RAM                    Inactive       pages not used lately, the first
//                                              the kernel takes back (anon + file)
//   dirty RAM                   Dirty          changed file pages not yet written
//   long-term locked RAM        Unevictable    pages kept in RAM until let go:
//                                              mlock()ed (Mlocked is part of it),
//                                              ramfs, SHM_LOCKed segments
//   short-term locked RAM       Writeback +    pages held while their I/O is in
//                               WritebackTmp   flight
//   short+long-term locked RAM  the sum of the two above
struct FreeMemoryFigures {
    std::uint64_t free, idle, dirty, longTerm, shortTerm;
};

FreeMemoryFigures freeMemoryFigures(const MemInfo& m) {
    // The order is that of the struct's members. They all have the same type, so a swapped pair
    // would compile.
    return {m.memFree, m.inactive, m.dirty, m.unevictable, m.writeback + m.writebackTmp};
}

// The system's own record 0 of T2RamUseByProcess.
std::uint64_t kernelMemory(const MemInfo& m) {
    return m.sReclaimable + m.sUnreclaim + m.kernelStack + m.pageTables + m.secPageTables +
           m.percpu + m.vmallocUsed;
}
std::uint64_t unmappedCache(const MemInfo& m) {
    // Pages of the cache that processes have mapped already appear in those processes' records, so
    // they are taken off here. Buffers of 100, a cache of 900 and 300 mapped leave 700.
    return minus(m.buffers + m.cached, m.mapped);
}

// What the system tick calls resident: memory the kernel will not page out.
std::uint64_t residentMemory(const MemInfo& m) {
    // Unlike kernelMemory, this leaves out reclaimable slab and vmalloc memory and adds the
    // unevictable pages.
    return m.unevictable + m.sUnreclaim + m.kernelStack + m.pageTables + m.secPageTables + m.percpu;
}

// Copies records into one block the caller gives back with DosFreeMem;
// null for none.
template <typename T>
ULONG handOut(const std::vector<T>& records, T** out) {
    *out = nullptr;
    // A count of 0 with a null pointer also stands for a failed allocation; the caller has nothing
    // to free in either case.
    if (records.empty()) return 0;
    void* block = nullptr;
    const std::size_t bytes = records.size() * sizeof(T);
    // The size is checked before it is narrowed to a ULONG, since a truncated size would give a
    // block too small for the copy below.
    if (bytes > 0xFFFFFFFFu || DosAllocSharedMem(&block, nullptr, static_cast<ULONG>(bytes),
                                                 PAG_READ | PAG_WRITE | PAG_COMMIT) != NO_ERROR)
        return 0;
    std::memcpy(block, records.data(), bytes);
    *out = static_cast<T*>(block);
    return static_cast<ULONG>(records.size());
}

} // namespace

// Calling it again once it has succeeded changes nothing. Both parameters are accepted but not
// used.
ULONG Component::initialize(ULONG*, T2CALLBACK) {
    std::lock_guard lock(mutex_);
    if (initialised_) return T2INIT_READY;
    if (!reader_.offersMemInfo() || !reader_.offersRollup()) return T2INIT_NO_DRIVER;
    MemInfo m;
    MappingCounts own;
    // Having the files isn't enough: each is read once to prove that it can be used. initialised_
    // stays false on failure, so a later call tries afresh.
    if (reader_.readMemInfo(m) != ReadStatus::ok || reader_.readOwnRollup(own) != ReadStatus::ok ||
        !reader_.offersClearRefs())
        return T2INIT_INTERNAL;
    initialised_ = true;
    return T2INIT_READY;
}

ULONG Component::terminate() {
    std::lock_guard lock(mutex_);
    // All handles and running collections end here, whoever holds them. The counters for new
    // numbers aren't reset, so an old number isn't given out again right after a new start.
    handles_.clear();
    collections_.clear();
    initialised_ = false;
    return T2_OK;
}

ULONG Component::getHandle(T2CALLBACK callback) {
    std::lock_guard lock(mutex_);
    if (!initialised_) return 0;
    ULONG h = nextHandle_++;
    // 0 means failure to the caller, so after 0xFFFFFFFF the count goes on at 1.
    if (nextHandle_ == 0) nextHandle_ = 1;
    handles_[h] = callback;
    return h;
}

ULONG Component::releaseHandle(ULONG* handle) {
    std::lock_guard lock(mutex_);
    // erase looks the handle up and removes it in one step; an unknown one is left as the caller
    // had it. Collections aren't tied to the handle and run on after its release.
    if (!handle || !handles_.erase(*handle)) return T2_BAD_HANDLE;
    *handle = 0;
    return T2_OK;
}

// The caller must hold mutex_.
bool Component::validHandle(ULONG handle) const {
    return initialised_ && handles_.count(handle) != 0;
}

ULONG Component::analyzeSwapper(ULONG handle, ULONG* framesUsed, ULONG* framesFree) {
    std::lock_guard lock(mutex_);
    // Cleared before the first return, so that the outputs hold 0 and not leftovers when the
    // handle is bad.
    put(framesUsed, 0u);
    put(framesFree, 0u);
    if (!validHandle(handle)) return T2_BAD_HANDLE;
    std::uint64_t size = 0, used = 0;
    std::vector<platform::memory::SwapArea> areas;
    // The list of swap areas comes first and the meminfo totals are the fallback. An empty list
    // that was read without error means no swap, so both figures are 0.
    if (reader_.readSwaps(areas) == ReadStatus::ok) {
        for (const auto& a : areas) {
            size += a.size;
            used += a.used;
        }
    } else if (MemInfo m; reader_.readMemInfo(m) == ReadStatus::ok) {
        size = m.swapTotal;
        used = minus(m.swapTotal, m.swapFree);
    }
    put(framesUsed, pagesOf(used));
    put(framesFree, pagesOf(minus(size, used)));
    return T2_OK;
}

ULONG Component::freeMemory(ULONG handle, std::uint64_t* freeRam, std::uint64_t* idleRam,
                            std::uint64_t* dirtyRam, std::uint64_t* longTermLocked,
                            std::uint64_t* shortTermLocked, std::uint64_t* shortAndLongTermLocked) {
    std::lock_guard lock(mutex_);
    // Starts as zeros, which are what the caller gets with T2_OK if the counters can't be read.
    FreeMemoryFigures f{};
    if (!validHandle(handle)) {
        for (auto* p :
             {freeRam, idleRam, dirtyRam, longTermLocked, shortTermLocked, shortAndLongTermLocked})
            put(p, std::uint64_t{0});
        return T2_BAD_HANDLE;
    }
    if (MemInfo m; reader_.readMemInfo(m) == ReadStatus::ok) f = freeMemoryFigures(m);
    put(freeRam, f.free);
    put(idleRam, f.idle);
    put(dirtyRam, f.dirty);
    put(longTermLocked, f.longTerm);
    put(shortTermLocked, f.shortTerm);
    put(shortAndLongTermLocked, f.longTerm + f.shortTerm);
    return T2_OK;
}

ULONG Component::findProcesses(ULONG handle, T2Process** processes) {
    std::lock_guard lock(mutex_);
    if (!processes) return 0;
    *processes = nullptr;
    if (!validHandle(handle)) return 0;
    std::vector<ULONG> pids;
    reader_.listProcesses(pids);
    std::vector<T2Process> records;
    records.reserve(pids.size());
    ProcStat s;
    for (ULONG pid : pids) {
        // A process that ended since the listing is not listed.
        if (reader_.readStat(pid, s) != ReadStatus::ok) continue;
        // Cleared first, and strncpy below copies at most one byte less than the field holds, so a
        // long name is cut short but stays terminated.
        T2Process r{};
        r.pid = s.pid;
        r.parentPid = s.parentPid;
        r.threadCount = s.threadCount;
        std::strncpy(r.name, s.name.c_str(), sizeof r.name - 1);
        records.push_back(r);
    }
    return handOut(records, processes);
}

ULONG Component::ramUseByProcess(ULONG handle, T2RamUse** ram, std::uint64_t* freeRam) {
    std::lock_guard lock(mutex_);
    put(freeRam, std::uint64_t{0});
    if (!ram) return 0;
    *ram = nullptr;
    if (!validHandle(handle)) return 0;
    std::vector<ULONG> pids;
    reader_.listProcesses(pids);
    std::vector<T2RamUse> records;
    // One more than the processes, for the system's record.
    records.reserve(pids.size() + 1);

    // Cleared, so its pid is 0. It is added even when its counters can't be read, which lets
    // callers rely on record 0 being the system's.
    T2RamUse system{};
    if (MemInfo m; reader_.readMemInfo(m) == ReadStatus::ok) {
        system.privateBytes = kernelMemory(m);
        system.sharedBytes = unmappedCache(m);
        put(freeRam, m.memFree);
    } else {
        system.flags = T2RAM_UNREADABLE;
    }
    records.push_back(system);

    MappingCounts c;
    for (ULONG pid : pids) {
        T2RamUse r{};
        r.pid = pid;
        // break goes on to add the record, while continue belongs to the loop and leaves the
        // process out.
        switch (reader_.readRollup(pid, c)) {
        case ReadStatus::ok:
            r.privateBytes = c.privateBytes();
            r.sharedBytes = c.sharedBytes();
            break;
        case ReadStatus::noMemory: break; // truly nothing: a kernel thread or zombie
        case ReadStatus::gone: continue;
        case ReadStatus::denied:
        case ReadStatus::failed: r.flags = T2RAM_UNREADABLE; break;
        }
        records.push_back(r);
    }
    return handOut(records, ram);
}

ULONG Component::wsStart(ULONG handle, ULONG* state, ULONG pid) {
    std::lock_guard lock(mutex_);
    // Without a place for the state number the caller could not stop the collection, so nothing is
    // started.
    if (!state) return T2WS_INIT_FAILED;
    *state = 0;
    if (!validHandle(handle)) return T2WS_INIT_FAILED;
    // Different processes can be collected side by side, but not the same one twice. With 30 and
    // 40 running, pid 0 gets T2WS_ALREADY_COLLECTED; with the system running, 30 gets
    // T2WS_SYSTEM_COLLECTED.
    for (const auto& [id, c] : collections_) {
        if (c.pid == 0 && pid != 0) return T2WS_SYSTEM_COLLECTED;
        // The system's ticks clear every process's marks, so a process
        // collected already rules the system out too.
        if (c.pid == pid || pid == 0) return T2WS_ALREADY_COLLECTED;
    }
    if (pid == 0) {
        std::vector<ULONG> pids;
        if (reader_.listProcesses(pids) != ReadStatus::ok) return T2WS_INIT_FAILED;
        // Processes that are not ours stay as they are: their memory is
        // counted as unreadable at each tick.
        for (ULONG p : pids)
            reader_.clearReferenced(p);
    } else {
        // Read to learn whether the process exists and may be read; the counts themselves are
        // dropped.
        MappingCounts c;
        switch (reader_.readRollup(pid, c)) {
        case ReadStatus::ok: break;
        case ReadStatus::noMemory: {
            // A zombie is no active process; a kernel thread is one.
            ProcStat st;
            ReadStatus alive = reader_.readStat(pid, st);
            if (alive == ReadStatus::gone || (alive == ReadStatus::ok && st.zombie))
                return T2WS_NO_PROCESS;
            break;
        }
        case ReadStatus::gone: return T2WS_NO_PROCESS;
        case ReadStatus::denied:
        case ReadStatus::failed: return T2WS_INIT_FAILED;
        }
        // Clears the marks left from before the start, which would otherwise count as use in the
        // first interval.
        switch (reader_.clearReferenced(pid)) {
        case ReadStatus::ok:
        case ReadStatus::noMemory: break;
        case ReadStatus::gone: return T2WS_NO_PROCESS;
        case ReadStatus::denied:
        case ReadStatus::failed: return T2WS_INIT_FAILED;
        }
    }
    // Skips 0 as the handles do, because a state of 0 stands for no collection.
    ULONG id = nextState_++;
    if (nextState_ == 0) nextState_ = 1;
    collections_[id].pid = pid;
    *state = id;
    return T2WS_STARTED;
}

// Null if the number isn't known. The pointer is good until the collection is erased, and mutex_
// must be held while it is used.
Component::Collection* Component::collection(ULONG state) {
    auto it = collections_.find(state);
    return it == collections_.end() ? nullptr : &it->second;
}

ULONG Component::measureProcess(Collection& c, bool split, MappingSplit& out) {
    out = MappingSplit{};
    // Without the split the whole process goes into out.rest and libraries stays zero, so the
    // plain tick can take rest as the total.
    ReadStatus s = split ? reader_.readMappings(c.pid, out) : reader_.readRollup(c.pid, out.rest);
    if (s == ReadStatus::noMemory) {
        // A zombie has ended but for its parent's wait; a kernel thread
        // lives on with nothing to measure.
        ProcStat st;
        ReadStatus alive = reader_.readStat(c.pid, st);
        if (alive == ReadStatus::gone || (alive == ReadStatus::ok && st.zombie))
            return T2WS_PROCESS_GONE;
        // Drops anything the reader may have filled in, so that the interval counts as zero pages.
        out = MappingSplit{};
        return T2_OK;
    }
    if (s == ReadStatus::gone) return T2WS_PROCESS_GONE;
    if (s != ReadStatus::ok) return T2WS_UNREADABLE;
    // The next interval starts now. A process that ends meanwhile is found
    // gone at the next tick.
    reader_.clearReferenced(c.pid);
    return T2_OK;
}

ULONG Component::wsProcessTick(ULONG state, ULONG intervals, ULONG* memoryNow, ULONG* workingSet,
                               ULONG* memoryAccessed, ULONG* notUsed) {
    std::lock_guard lock(mutex_);
    for (auto* p : {memoryNow, workingSet, memoryAccessed, notUsed})
        put(p, 0u);
    Collection* c = collection(state);
    // A system collection has pid 0 and takes wsSystemTick instead.
    if (!c || c->pid == 0) return T2WS_BAD_STATE;
    MappingSplit m;
    // Returns before the history is touched, so a tick that fails doesn't count as a cycle.
    if (ULONG r = measureProcess(*c, false, m); r != T2_OK) return r;
    const MappingCounts& all = m.rest;
    put(workingSet, c->all.add(all.referenced / 4096, all.rss / 4096, intervals));
    put(memoryNow, pagesOf(all.rss));
    // Capped at the resident size: pages can't be reported as accessed beyond those held. With
    // 20480 bytes referenced and 16384 resident the result is 4 pages. notUsed keeps its 0.
    put(memoryAccessed, std::min(pagesOf(all.referenced), pagesOf(all.rss)));
    return T2_OK;
}

ULONG Component::wsProcessTick2(ULONG state, ULONG intervals, ULONG* memoryNow, ULONG* workingSet,
                                ULONG* memoryAccessed, ULONG* dllMemoryNow, ULONG* dllWorkingSet,
                                ULONG* dllMemoryAccessed, ULONG* notUsed) {
    std::lock_guard lock(mutex_);
    for (auto* p : {memoryNow, workingSet, memoryAccessed, dllMemoryNow, dllWorkingSet,
                    dllMemoryAccessed, notUsed})
        put(p, 0u);
    Collection* c = collection(state);
    if (!c || c->pid == 0) return T2WS_BAD_STATE;
    MappingSplit m;
    if (ULONG r = measureProcess(*c, true, m); r != T2_OK) return r;
    MappingCounts all = m.rest;
    // The whole is fed as well as the two parts, so that plain and extended ticks can be mixed on
    // one collection and wsStop still sees each interval.
    all.add(m.libraries);
    c->all.add(all.referenced / 4096, all.rss / 4096, intervals);
    put(workingSet, c->own.add(m.rest.referenced / 4096, m.rest.rss / 4096, intervals));
    put(memoryNow, pagesOf(m.rest.rss));
    put(memoryAccessed, std::min(pagesOf(m.rest.referenced), pagesOf(m.rest.rss)));
    put(dllWorkingSet,
        c->libraries.add(m.libraries.referenced / 4096, m.libraries.rss / 4096, intervals));
    put(dllMemoryNow, pagesOf(m.libraries.rss));
    put(dllMemoryAccessed, std::min(pagesOf(m.libraries.referenced), pagesOf(m.libraries.rss)));
    return T2_OK;
}

ULONG Component::wsSystemTick(ULONG state, ULONG intervals, ULONG* memoryNow, ULONG* workingSet,
                              ULONG* memoryAccessed, ULONG* freeMemory, ULONG* idleMemory,
                              ULONG* processesUsed, ULONG* processesTotalLessOne,
                              ULONG* residentMemory, ULONG* unreadableProcesses) {
    std::lock_guard lock(mutex_);
    for (auto* p : {memoryNow, workingSet, memoryAccessed, freeMemory, idleMemory, processesUsed,
                    processesTotalLessOne, residentMemory, unreadableProcesses})
        put(p, 0u);
    Collection* c = collection(state);
    if (!c || c->pid != 0) return T2WS_BAD_STATE;

    // The processes are listed anew at each tick, so those started since the last one are
    // included.
    std::vector<ULONG> pids;
    reader_.listProcesses(pids);
    // Floating point, because a process's share of a page is a fraction. With 400 KiB resident,
    // 200 KiB referenced and a Pss of 100 KiB, the share is a quarter and 50 KiB are added to
    // touched.
    double held = 0, touched = 0;
    ULONG seen = 0, used = 0, unreadable = 0;
    MappingCounts m;
    // Each process once: its counts, then its marks cleared for the next
    // interval.
    for (ULONG pid : pids) {
        switch (reader_.readRollup(pid, m)) {
        case ReadStatus::gone: continue;
        // Kernel threads and zombies count as processes, though they add no memory.
        case ReadStatus::noMemory: ++seen; continue;
        case ReadStatus::denied:
        case ReadStatus::failed:
            ++seen;
            ++unreadable;
            continue;
        case ReadStatus::ok: break;
        }
        ++seen;
        held += static_cast<double>(m.pss);
        // A page shared by several processes counts for each only in the
        // share its Pss gives it, so a library touched by all is not
        // counted once per process.
        if (m.rss > 0)
            touched += static_cast<double>(std::min(m.referenced, m.rss)) *
                       (static_cast<double>(m.pss) / static_cast<double>(m.rss));
        // Counts the processes that touched memory in this interval. It must be read before the
        // marks are cleared.
        if (m.referenced > 0) ++used;
        reader_.clearReferenced(pid);
    }
    // Rounded down to pages once for the sum, not per process, so the fractions add up instead of
    // being lost each time.
    const auto heldPages = static_cast<std::uint64_t>(held / 4096);
    const auto touchedPages = static_cast<std::uint64_t>(touched / 4096);
    put(workingSet, c->all.add(touchedPages, heldPages, intervals));
    put(memoryNow, saturate32(heldPages));
    put(memoryAccessed, saturate32(std::min(touchedPages, heldPages)));
    if (MemInfo mi; reader_.readMemInfo(mi) == ReadStatus::ok) {
        put(freeMemory, pagesOf(mi.memFree));
        put(idleMemory, pagesOf(mi.inactive));
        // Qualified because the output parameter of the same name hides the function.
        put(residentMemory, pagesOf(theseus0::residentMemory(mi)));
    }
    put(processesUsed, used);
    // With no process seen, 0 - 1 would wrap to the highest ULONG. Unreadable processes are part
    // of the total.
    put(processesTotalLessOne, seen > 0 ? seen - 1 : 0);
    put(unreadableProcesses, unreadable);
    return T2_OK;
}

ULONG Component::wsStop(ULONG* state, ULONG* cycles, ULONG* minimum, ULONG* recommended,
                        ULONG* accessed) {
    std::lock_guard lock(mutex_);
    // The empty set of library outputs is all null, which put ignores.
    return stop(state, false, {cycles, minimum, recommended, accessed}, {});
}

ULONG Component::wsStop2(ULONG* state, ULONG* cycles, ULONG* minimum, ULONG* recommended,
                         ULONG* accessed, ULONG* dllMinimum, ULONG* dllRecommended,
                         ULONG* dllAccessed) {
    std::lock_guard lock(mutex_);
    return stop(state, true, {cycles, minimum, recommended, accessed},
                {nullptr, dllMinimum, dllRecommended, dllAccessed});
}

// Shared end of both stops, called with mutex_ held. apart chooses between the whole process and
// its own memory beside its libraries.
ULONG Component::stop(ULONG* state, bool apart, const ResultOutputs& main,
                      const ResultOutputs& libraries) {
    auto give = [](const ResultOutputs& out, const WorkingSetResults& r) {
        put(out.cycles, r.cycles);
        put(out.minimum, r.minimum);
        put(out.recommended, r.recommended);
        put(out.accessed, r.accessed);
    };
    // Cleared first so that an unknown state leaves zeros in the outputs.
    give(main, {});
    give(libraries, {});
    Collection* c = state ? collection(*state) : nullptr;
    if (!c) return T2WS_BAD_STATE;
    // Apart: the process's own memory, and its shared objects'; otherwise
    // the whole. Every tick counts a cycle of the whole.
    WorkingSetResults r = (apart ? c->own : c->all).results();
    // Plain ticks don't feed own, so its count can lag: after three plain and two extended ticks
    // it stands at 2, and the whole gives the true 5.
    r.cycles = c->all.results().cycles;
    give(main, r);
    if (apart) give(libraries, c->libraries.results());
    // Comes after the last use of c, which points into the erased entry. The caller's number is
    // zeroed so that it can't be used again by mistake.
    collections_.erase(*state);
    *state = 0;
    return T2_OK;
}

ULONG Component::wsCheck(ULONG state) {
    std::lock_guard lock(mutex_);
    return collection(state) ? T2_OK : T2WS_BAD_STATE;
}

} // namespace theseus0
