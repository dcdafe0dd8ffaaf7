// Modules loaded at run time: the logging module and the analysis
// component, found along LIBPATH and bound all or nothing by their users.
#pragma once

#include "platform/base_types.h"

#include <functional>
#include <string>

constexpr APIRET ERROR_MOD_NOT_FOUND = 126;
constexpr APIRET ERROR_PROC_NOT_FOUND = 127;

using PFN = void (*)();

// Loads the module of that name ("VELTLOG" is libveltlog.so) from the first
// directory of LIBPATH that holds it: LD_LIBRARY_PATH, then the program's
// own directory. Only absolute paths are opened, never the current
// directory. On failure the module's name goes into failName and the
// loader's reason is kept for moduleLoadError(). A module loaded again
// while it is loaded answers the same handle, and stays loaded until it
// was freed as often as it was loaded; a module loaded anew after that gets
// a new handle (handles are never reused).
APIRET DosLoadModule(char* failName, ULONG cbFailName, const char* moduleName, HMODULE* phmod);
APIRET DosFreeModule(HMODULE hmod);
// The handle of a loaded module by its name ("VELTLOG"), as a module asks
// for its own to find its resources; ERROR_MOD_NOT_FOUND when none of that
// name is loaded.
APIRET DosQueryModuleHandle(const char* moduleName, HMODULE* phmod);
// The entry point of that name (ordinal 0) in a loaded module.
APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, const char* procName, PFN* ppfn);

namespace platform {
// Why the last DosLoadModule or DosQueryProcAddr failed, as the loader said.
const std::string& moduleLoadError();
// Called with the handle of each module that is freed for good (what was
// kept for it, its resources, can go).
void addModuleFreedListener(std::function<void(HMODULE)> listener);
} // namespace platform
