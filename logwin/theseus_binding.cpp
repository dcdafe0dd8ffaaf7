/*
 * Loads the optional THESEUS0 library, resolves its entry points and initialises it, handing back
 * one Theseus2 value that records how far this got. A failure at any stage frees what was loaded
 * and leaves texts in that value instead of raising an error. Theseus2_Unbind takes the same value
 * back and undoes the binding.
 */
#include "logwin/theseus_binding.h"

#include "platform/dos/dos.h"
#include "platform/dos/modules.h"

#include <cstdio>

// The index is shared with T2Entry, so both lists must change together: entry 11 is
// T2WSProcessTick2 in each, and a swapped name would be called through the wrong function type.
const char* const kT2EntryNames[kT2Entries] = {
    "T2Initialize0", "T2Terminate0",     "T2GetHandle0",    "T2ReleaseHandle0",
    "T2FreeMemory",  "T2AnalyzeSwapper", "T2FindProcesses", "T2RamUseByProcess",
    "T2WSStart",     "T2WSSystemTick",   "T2WSProcessTick", "T2WSProcessTick2",
    "T2WSStop",      "T2WSStop2",        "T2WSCheck"};

namespace {

constexpr ULONG kFailNameSize = 100;
constexpr const char* kNotFound = "Warning: THESEUS0.DLL not found in LIBPATH.";
constexpr const char* kMenusRemoved = "Theseus2 menus removed.";

// The version word matters for result 2 alone: 0x00030002 reads as version 3 found and 2 required.
std::string initialisationWarning(ULONG result, ULONG version) {
    switch (result) {
    case 1: return "There is no THESEUS2.SYS device driver.";
    case 2: {
        char text[200];
        std::snprintf(text, sizeof text,
                      "Incorrect version of THESEUS2.SYS. Version %hu was found and %hu is "
                      "required.",
                      static_cast<unsigned short>(version >> 16),
                      static_cast<unsigned short>(version & 0xFFFF));
        return text;
    }
    case 3:
    case 4: return "Internal Theseus2 error. Try later.";
    default: return {};
    }
}

} // namespace

void Theseus2_Callback() {}

Theseus2 Theseus2_Bind() {
    Theseus2 t;
    char failName[kFailNameSize] = "";
    if (DosLoadModule(failName, sizeof failName, "THESEUS0", &t.module) != NO_ERROR) {
        t.warning = kNotFound;
        t.menusRemoved = kMenusRemoved;
        return t;
    }
    bool complete = true;
    for (int i = 0; i < kT2Entries; ++i) {
        if (DosQueryProcAddr(t.module, 0, kT2EntryNames[i], &t.entries[i]) == NO_ERROR) continue;
        // These two may be missing; their slots then stay null and wsBasicOnly tells the caller
        // so.
        if (i == T2WSProcessTick2 || i == T2WSStop2)
            t.wsBasicOnly = true;
        else
            complete = false;
    }
    // A library of that name without the component's calls is no component.
    if (!complete) {
        DosFreeModule(t.module);
        // The reset also drops addresses that pointed into the library just freed.
        t = Theseus2{};
        t.warning = kNotFound;
        t.menusRemoved = kMenusRemoved;
        return t;
    }
    t.found = true;
    ULONG version = 0;
    const ULONG result =
        reinterpret_cast<PFNT2INITIALIZE0>(t.entries[T2Initialize0])(&version, Theseus2_Callback);
    if (result == 0) {
        t.ready = true;
        return t;
    }
    // An uninitialised component is never called again: let it go now.
    DosFreeModule(t.module);
    // With the handle cleared, a later Theseus2_Unbind can't free the module twice; found stays
    // true.
    t.module = NULLHANDLE;
    t.warning = initialisationWarning(result, version);
    t.menusRemoved = kMenusRemoved;
    return t;
}

void Theseus2_Unbind(Theseus2& t) {
    // Termination runs code inside the library, so it has to come before the module is freed.
    if (t.ready) reinterpret_cast<PFNT2TERMINATE0>(t.entries[T2Terminate0])();
    if (t.module != NULLHANDLE) DosFreeModule(t.module);
    t = Theseus2{};
}
