// Modules loaded at run time: the logging module and the analysis
// component, found along LIBPATH and bound all or nothing by their users.
#pragma once

#include "platform/base_types.h"

#include <string>

constexpr APIRET ERROR_MOD_NOT_FOUND = 126;
constexpr APIRET ERROR_PROC_NOT_FOUND = 127;

using PFN = void (*)();

// Loads the module of that name ("VELTLOG" is libveltlog.so) from the first
// directory of LIBPATH that holds it: LD_LIBRARY_PATH, then the program's
// own directory. Only absolute paths are opened, never the current
// directory. On failure the module's name goes into failName and the
// loader's reason is kept for moduleLoadError().
APIRET DosLoadModule(char* failName, ULONG cbFailName, const char* moduleName, HMODULE* phmod);
APIRET DosFreeModule(HMODULE hmod);
// The handle DosLoadModule gave the module of that name while it is loaded
// (the name is matched as DosLoadModule matches it, so "veltlog" finds
// "VELTLOG"; loaded twice, the earlier load's handle). None loaded, or a
// name that is no module name: ERROR_MOD_NOT_FOUND and *phmod NULLHANDLE;
// phmod null: ERROR_INVALID_PARAMETER.
APIRET DosQueryModuleHandle(const char* moduleName, HMODULE* phmod);
// The entry point of that name (ordinal 0) in a loaded module.
APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, const char* procName, PFN* ppfn);

namespace platform {
// Why the last DosLoadModule or DosQueryProcAddr failed, as the loader said.
const std::string& moduleLoadError();
} // namespace platform
