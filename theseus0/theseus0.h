// The analysis component THESEUS0 (libtheseus0.so): its fifteen entry
// points, resolved by name, and the records it hands out.
//
// On Linux the component reads the kernel's own memory accounting from
// /proc; what each figure means there is said at each call. Pages and
// frames are 4096 bytes whatever the machine's page size.
//
// Widths. Linux process ids exceed 16 bits and memory sizes exceed 32 bits,
// so the records and calls keep the fields and their order but carry
// process ids and thread counts as 32-bit ULONGs and byte counts as 64-bit
// unsigned integers: a value is never cut. Page counts stay 32 bits (they
// reach 16 TiB); one that would not fit is given as 0xFFFFFFFF.
#pragma once

#include "platform/base_types.h"

#include <cstddef>
#include <cstdint>

// The component calls nothing back; the pointer is kept and never called.
using T2CALLBACK = void (*)();

// Version of the component (2.01, high byte major, low byte minor).
constexpr ULONG kT2Version = 0x0201;

#pragma pack(push, 1)

// One process of T2FindProcesses, in the order /proc lists them. 21 bytes.
struct T2Process {
    ULONG pid;
    ULONG parentPid;   // 0 for the first process and kernel threads' parent
    ULONG threadCount; // threads of the process
    CHAR name[9];      // the kernel's command name cut to 8 characters, NUL-terminated
};

// Flags of a T2RamUse record.
constexpr ULONG T2RAM_UNREADABLE = 0x0001; // the process's memory could not be
                                           // read (another user's process without
                                           // privileges): the byte counts are 0
                                           // and mean nothing

// RAM of one process of T2RamUseByProcess. 30 bytes: the ten further
// bytes are the flags and six reserved (zero) bytes.
struct T2RamUse {
    ULONG pid;                  // 0: the system itself (record 0)
    std::uint64_t privateBytes; // Private_Clean + Private_Dirty of smaps_rollup
    std::uint64_t sharedBytes;  // Shared_Clean + Shared_Dirty of smaps_rollup
    ULONG flags;                // T2RAM_*
    BYTE reserved[6];
};

#pragma pack(pop)

static_assert(sizeof(T2Process) == 21 && offsetof(T2Process, name) == 12,
              "T2Process: packed, 32-bit ids and count, then the name");
static_assert(sizeof(T2RamUse) == 30 && offsetof(T2RamUse, privateBytes) == 4 &&
                  offsetof(T2RamUse, sharedBytes) == 12 && offsetof(T2RamUse, flags) == 20,
              "T2RamUse: packed, 32-bit id, 64-bit byte counts, then ten further bytes");

// Results of T2Initialize0.
constexpr ULONG T2INIT_READY = 0;
constexpr ULONG T2INIT_NO_DRIVER = 1;     // /proc/meminfo or /proc/PID/smaps_rollup missing
constexpr ULONG T2INIT_WRONG_VERSION = 2; // not given on Linux
constexpr ULONG T2INIT_INTERNAL = 4;      // the files are there but do not hold the counters

// Results of T2WSStart.
constexpr ULONG T2WS_STARTED = 0;
constexpr ULONG T2WS_ALREADY_COLLECTED = 1; // the process (or the system) is collected already
constexpr ULONG T2WS_SYSTEM_COLLECTED = 2;  // the system is, so no process can be
constexpr ULONG T2WS_INIT_FAILED = 4;       // the process's memory cannot be read or its
                                            // marks cleared (not ours), or no handle
constexpr ULONG T2WS_NO_PROCESS = 5;        // no such process
// Results of the process ticks besides 0 and 5 (gone).
constexpr ULONG T2WS_PROCESS_GONE = 5;
constexpr ULONG T2WS_UNREADABLE = 6; // the process could no longer be read
constexpr ULONG T2WS_BAD_STATE = 7;  // no such collection

// Other results.
constexpr ULONG T2_OK = 0;
constexpr ULONG T2_BAD_HANDLE = 6;

// The entry points' types: what the module exports (extern "C") under
// each name, for callers that resolve them by name with DosQueryProcAddr.
// The names themselves are not declared here, so that a caller may use
// them for a table of its own.

// T2Initialize0 checks that the kernel offers the accounting the calls read: 0 ready, 1
// no /proc/meminfo or /proc/self/smaps_rollup, 4 files without the counters.
// The version word is left as it is (2, which would fill it, is not given).
// Calling it again while initialised answers 0.
using PFNT2INITIALIZE0 = ULONG (*)(ULONG* version, T2CALLBACK callback);
// T2Terminate0 ends every collection and handle. Always 0.
using PFNT2TERMINATE0 = ULONG (*)();

// T2GetHandle0: a handle for one report or collection, never 0; 0 when not initialised.
using PFNT2GETHANDLE0 = ULONG (*)(T2CALLBACK callback);
// T2ReleaseHandle0 ends the handle and sets *handle to 0: 0, or T2_BAD_HANDLE.
using PFNT2RELEASEHANDLE0 = ULONG (*)(ULONG* handle);

// T2AnalyzeSwapper: swap frames in use and free: over all active swap areas of /proc/swaps
// (Used, and Size less Used), or SwapTotal less SwapFree and SwapFree of
// /proc/meminfo when /proc/swaps cannot be read. A machine without swap
// answers 0 and 0. 0, or T2_BAD_HANDLE (outputs 0).
using PFNT2ANALYZESWAPPER = ULONG (*)(ULONG handle, ULONG* framesUsed, ULONG* framesFree);

// T2FreeMemory: six RAM figures in bytes from /proc/meminfo (the table is in
// theseus0/component.cpp): free, idle, dirty, long-term locked, short-term
// locked, short-plus-long-term locked. 0, or T2_BAD_HANDLE (outputs 0).
using PFNT2FREEMEMORY = ULONG (*)(ULONG handle, std::uint64_t* freeRam, std::uint64_t* idleRam,
                                  std::uint64_t* dirtyRam, std::uint64_t* longTermLocked,
                                  std::uint64_t* shortTermLocked,
                                  std::uint64_t* shortAndLongTermLocked);

// T2FindProcesses: every process, one T2Process each; answers the count. The array is one
// block the caller gives back with DosFreeMem; no
// processes (or a bad handle): 0 and a null pointer.
using PFNT2FINDPROCESSES = ULONG (*)(ULONG handle, T2Process** processes);
// T2RamUseByProcess: record 0 for the system (private: the kernel's own memory, Slab +
// KernelStack + PageTables + SecPageTables + Percpu + VmallocUsed; shared:
// the page cache no process maps, Buffers + Cached - Mapped), then one per
// process in /proc order; a process that ends while it is read is left
// out, one that cannot be read is there with T2RAM_UNREADABLE. *freeRam
// gets MemFree in bytes. Answers the count; the array is given back as
// above. A bad handle: 0, a null pointer and 0.
using PFNT2RAMUSEBYPROCESS = ULONG (*)(ULONG handle, T2RamUse** ram, std::uint64_t* freeRam);

// T2WSStart starts a working-set collection of one process (pid) or of the whole
// system (pid 0) and fills *state (never 0). From then on each tick
// measures the interval since the one before (the first: since the start).
using PFNT2WSSTART = ULONG (*)(ULONG handle, ULONG* state, ULONG pid);

// Working sets. Linux keeps one referenced mark per page. At each tick the
// component reads smaps_rollup's Referenced (the pages touched since the
// marks were last cleared) and clears the marks (clear_refs), visiting
// each process once. So the memory accessed in an interval is exact; which
// pages were touched is not known, so the working set of the last
// `intervals` intervals is the most memory touched in any one of them:
// exact for a program that keeps working on the same data, less than the
// truth for one that wanders through memory.
//
// T2WSProcessTick: memory now = resident pages (Rss); working set as above;
// memory accessed = pages touched in this interval; the fourth output 0.
// Answers 0, 5 when the process is gone, 6 when it can no longer be read,
// 7 for an unknown state.
using PFNT2WSPROCESSTICK = ULONG (*)(ULONG state, ULONG intervals, ULONG* memoryNow,
                                     ULONG* workingSet, ULONG* memoryAccessed, ULONG* notUsed);
// T2WSProcessTick2: the same from /proc/PID/smaps, split into the process's own memory
// (everything but shared objects) and its shared objects' (the "DLL"
// figures: mappings of .so files).
using PFNT2WSPROCESSTICK2 = ULONG (*)(ULONG state, ULONG intervals, ULONG* memoryNow,
                                      ULONG* workingSet, ULONG* memoryAccessed, ULONG* dllMemoryNow,
                                      ULONG* dllWorkingSet, ULONG* dllMemoryAccessed,
                                      ULONG* notUsed);
// T2WSSystemTick: a tick over every process: memory now = the sum of the processes'
// Pss (shared pages split among their users); memory accessed = the sum of
// each process's touched pages weighted by its Pss/Rss; working set as
// above; free = MemFree; idle = Inactive; resident = what the kernel will
// not page out (Unevictable + SUnreclaim + KernelStack + PageTables +
// SecPageTables + Percpu); processes used = processes that touched memory
// in the interval; processes total less one = processes seen less one.
// The ninth output is the number of processes that could not be read (not
// ours): their memory is in none of the figures. Answers 0, or 7.
using PFNT2WSSYSTEMTICK = ULONG (*)(ULONG state, ULONG intervals, ULONG* memoryNow,
                                    ULONG* workingSet, ULONG* memoryAccessed, ULONG* freeMemory,
                                    ULONG* idleMemory, ULONG* processesUsed,
                                    ULONG* processesTotalLessOne, ULONG* residentMemory,
                                    ULONG* unreadableProcesses);

// T2WSStop ends the collection, sets *state to 0 and gives its results (the second
// argument is 1 and otherwise ignored): the ticks measured; the minimum
// memory = the smallest working set once a whole working set of intervals
// had been seen (before that, the latest); the recommended memory = the
// largest working set; the memory accessed = an upper estimate of all the
// pages touched during the collection, the sum of the intervals' touched
// pages but no more than the most memory it held (the truth lies between
// recommended and accessed). After T2WSProcessTick2 ticks these are the
// whole memory's. 0, or 7 (outputs 0).
using PFNT2WSSTOP = ULONG (*)(ULONG* state, ULONG results, ULONG* cycles, ULONG* minimum,
                              ULONG* recommended, ULONG* accessed);
// T2WSStop2: the same for the process's own memory, followed by its shared objects'
// (measured by T2WSProcessTick2 ticks; 0 after other ticks).
using PFNT2WSSTOP2 = ULONG (*)(ULONG* state, ULONG results, ULONG* cycles, ULONG* minimum,
                               ULONG* recommended, ULONG* accessed, ULONG* dllMinimum,
                               ULONG* dllRecommended, ULONG* dllAccessed);
// T2WSCheck: 0 while the collection runs, 7 otherwise.
using PFNT2WSCHECK = ULONG (*)(ULONG state);
