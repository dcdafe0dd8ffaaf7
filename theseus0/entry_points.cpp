// The fifteen entry points of libtheseus0.so: the calls of one component
// reading the system's /proc. Only these names leave the library
// (exports.map).
#include "theseus0/component.h"
#include "theseus0/theseus0.h"

#include <memory>
#include <type_traits>

namespace {

// Every entry point goes through this one object, so a handle or collection made by one call is
// known to the next, whichever thread makes it. It is built on the first call into the library
// rather than at load, and C++ makes threads that arrive together wait until the building is done.
theseus0::Component& component() {
    // Declared before the component because statics are destroyed in reverse order: the reader
    // must outlive the object that refers to it.
    static const std::unique_ptr<platform::memory::MemoryReader> reader =
        platform::memory::openProcMemoryReader("/proc");
    // The component keeps only a reference to the reader; ownership stays with the pointer above.
    static theseus0::Component c(*reader);
    return c;
}

} // namespace

// The library is built with hidden symbols; these are the ones it shows.
#pragma GCC visibility push(default)
extern "C" {

ULONG T2Initialize0(ULONG* version, T2CALLBACK callback) {
    return component().initialize(version, callback);
}

// Ends the component's state but not the object, which lives until the process exits, so a later
// T2Initialize0 reaches the same one.
ULONG T2Terminate0() {
    return component().terminate();
}

ULONG T2GetHandle0(T2CALLBACK callback) {
    return component().getHandle(callback);
}

ULONG T2ReleaseHandle0(ULONG* handle) {
    return component().releaseHandle(handle);
}

ULONG T2AnalyzeSwapper(ULONG handle, ULONG* framesUsed, ULONG* framesFree) {
    return component().analyzeSwapper(handle, framesUsed, framesFree);
}

// The six outputs share one pointer type, so two swapped here would still compile; their order
// must follow Component::freeMemory.
ULONG T2FreeMemory(ULONG handle, std::uint64_t* freeRam, std::uint64_t* idleRam,
                   std::uint64_t* dirtyRam, std::uint64_t* longTermLocked,
                   std::uint64_t* shortTermLocked, std::uint64_t* shortAndLongTermLocked) {
    return component().freeMemory(handle, freeRam, idleRam, dirtyRam, longTermLocked,
                                  shortTermLocked, shortAndLongTermLocked);
}

ULONG T2FindProcesses(ULONG handle, T2Process** processes) {
    return component().findProcesses(handle, processes);
}

ULONG T2RamUseByProcess(ULONG handle, T2RamUse** ram, std::uint64_t* freeRam) {
    return component().ramUseByProcess(handle, ram, freeRam);
}

// The only working-set call that takes a handle: ticks, stops and the check go by the state it
// fills.
ULONG T2WSStart(ULONG handle, ULONG* state, ULONG pid) {
    return component().wsStart(handle, state, pid);
}

// Nine outputs of type ULONG* follow the two inputs. The type check at the end of the file cannot
// see two of them exchanged, so compare the order by hand when changing it.
ULONG T2WSSystemTick(ULONG state, ULONG intervals, ULONG* memoryNow, ULONG* workingSet,
                     ULONG* memoryAccessed, ULONG* freeMemory, ULONG* idleMemory,
                     ULONG* processesUsed, ULONG* processesTotalLessOne, ULONG* residentMemory,
                     ULONG* unreadableProcesses) {
    return component().wsSystemTick(state, intervals, memoryNow, workingSet, memoryAccessed,
                                    freeMemory, idleMemory, processesUsed, processesTotalLessOne,
                                    residentMemory, unreadableProcesses);
}

ULONG T2WSProcessTick(ULONG state, ULONG intervals, ULONG* memoryNow, ULONG* workingSet,
                      ULONG* memoryAccessed, ULONG* notUsed) {
    return component().wsProcessTick(state, intervals, memoryNow, workingSet, memoryAccessed,
                                     notUsed);
}

// The library figures come before notUsed, which is therefore the ninth argument here but the
// sixth in T2WSProcessTick.
ULONG T2WSProcessTick2(ULONG state, ULONG intervals, ULONG* memoryNow, ULONG* workingSet,
                       ULONG* memoryAccessed, ULONG* dllMemoryNow, ULONG* dllWorkingSet,
                       ULONG* dllMemoryAccessed, ULONG* notUsed) {
    return component().wsProcessTick2(state, intervals, memoryNow, workingSet, memoryAccessed,
                                      dllMemoryNow, dllWorkingSet, dllMemoryAccessed, notUsed);
}

// The unnamed second argument is dropped here. It must stay in the signature, or callers using
// PFNT2WSSTOP would have each later argument taken for the one before it.
ULONG T2WSStop(ULONG* state, ULONG, ULONG* cycles, ULONG* minimum, ULONG* recommended,
               ULONG* accessed) {
    return component().wsStop(state, cycles, minimum, recommended, accessed);
}

// Drops its second argument as T2WSStop does; the three library outputs follow the four main ones.
ULONG T2WSStop2(ULONG* state, ULONG, ULONG* cycles, ULONG* minimum, ULONG* recommended,
                ULONG* accessed, ULONG* dllMinimum, ULONG* dllRecommended, ULONG* dllAccessed) {
    return component().wsStop2(state, cycles, minimum, recommended, accessed, dllMinimum,
                               dllRecommended, dllAccessed);
}

ULONG T2WSCheck(ULONG state) {
    return component().wsCheck(state);
}

} // extern "C"
#pragma GCC visibility pop

// Each name exports the type callers cast it to.
static_assert(std::is_same_v<decltype(&T2Initialize0), PFNT2INITIALIZE0>);
static_assert(std::is_same_v<decltype(&T2Terminate0), PFNT2TERMINATE0>);
static_assert(std::is_same_v<decltype(&T2GetHandle0), PFNT2GETHANDLE0>);
static_assert(std::is_same_v<decltype(&T2ReleaseHandle0), PFNT2RELEASEHANDLE0>);
static_assert(std::is_same_v<decltype(&T2AnalyzeSwapper), PFNT2ANALYZESWAPPER>);
// The match is exact: one std::uint64_t* changed to ULONG* on either side stops the build, instead
// of letting a caller's 64-bit variable be half filled.
static_assert(std::is_same_v<decltype(&T2FreeMemory), PFNT2FREEMEMORY>);
static_assert(std::is_same_v<decltype(&T2FindProcesses), PFNT2FINDPROCESSES>);
static_assert(std::is_same_v<decltype(&T2RamUseByProcess), PFNT2RAMUSEBYPROCESS>);
static_assert(std::is_same_v<decltype(&T2WSStart), PFNT2WSSTART>);
static_assert(std::is_same_v<decltype(&T2WSSystemTick), PFNT2WSSYSTEMTICK>);
static_assert(std::is_same_v<decltype(&T2WSProcessTick), PFNT2WSPROCESSTICK>);
static_assert(std::is_same_v<decltype(&T2WSProcessTick2), PFNT2WSPROCESSTICK2>);
static_assert(std::is_same_v<decltype(&T2WSStop), PFNT2WSSTOP>);
static_assert(std::is_same_v<decltype(&T2WSStop2), PFNT2WSSTOP2>);
static_assert(std::is_same_v<decltype(&T2WSCheck), PFNT2WSCHECK>);
