// The logging module's hold on the optional analysis component THESEUS0:
// loaded when the logging window is created, its fifteen entry points
// resolved by name, initialised, and let go when the window goes.
#pragma once

#include "platform/base_types.h"
#include "platform/dos/modules.h"

#include <string>

using PFNT2CALLBACK = void (*)();
// 0 ready; 1 no driver; 2 wrong driver version (the word then holds the found
// version in its high and the required one in its low 16 bits); 3, 4 internal.
using PFNT2INITIALIZE0 = ULONG (*)(ULONG* version, PFNT2CALLBACK callback);
using PFNT2TERMINATE0 = ULONG (*)();

enum T2Entry {
    T2Initialize0,
    T2Terminate0,
    T2GetHandle0,
    T2ReleaseHandle0,
    T2FreeMemory,
    T2AnalyzeSwapper,
    T2FindProcesses,
    T2RamUseByProcess,
    T2WSStart,
    T2WSSystemTick,
    T2WSProcessTick,
    T2WSProcessTick2,
    T2WSStop,
    T2WSStop2,
    T2WSCheck,
    kT2Entries
};

struct Theseus2 {
    HMODULE module = NULLHANDLE;
    PFN entries[kT2Entries] = {}; // resolved in T2Entry order
    bool wsBasicOnly = false;     // T2WSProcessTick2 or T2WSStop2 is missing
    bool found = false;           // a library with the component's calls was there
    bool ready = false;           // initialised: the reports may call it
    std::string warning;          // written into the log when it is not ready
    std::string menusRemoved;     // "Theseus2 menus removed." or empty
};

// An entry point of a bound component, as its type.
template <class F>
F Theseus2_Entry(const Theseus2& t, T2Entry e) {
    return reinterpret_cast<F>(t.entries[e]);
}
// The procedure the component is given to call back: there is nothing it
// needs to hear.
void Theseus2_Callback();

// The entry point names, in the order they are resolved.
extern const char* const kT2EntryNames[kT2Entries];

// Loads and initialises the component. When it is not ready the warning
// texts say why and the module is let go again.
Theseus2 Theseus2_Bind();
// Ends the component's work and frees it; harmless when it is not ready.
void Theseus2_Unbind(Theseus2& t);
