/*
 * Loads shared libraries by module name and gives out counted handles for them. DosLoadModule
 * turns the name into a file name, looks through the library directories and either raises the
 * count of an entry with the same path or opens the file under a new handle. The other calls find
 * their module in that same table. DosFreeModule tells the listeners and closes the library only
 * when the count reaches zero. Failed loads and entry point lookups leave their reason in one
 * shared string, which a successful load clears.
 */
#include "platform/dos/modules.h"

#include "platform/dos/dos.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

struct Loaded {
    void* handle = nullptr;
    std::string file; // "libveltlog.so"
    std::string path;
    int loads = 0;
};
std::map<HMODULE, Loaded> loaded;
HMODULE nextModule = 1;
std::string lastError;

// Built on first use, so a listener added while another file's globals are being initialised
// already finds the list constructed.
std::vector<std::function<void(HMODULE)>>& freedListeners() {
    static std::vector<std::function<void(HMODULE)>> listeners;
    return listeners;
}

// "VELTLOG" is libveltlog.so.
std::string fileNameOf(const char* moduleName) {
    std::string file = "lib";
    // The cast keeps characters above 127 from reaching tolower as negative values, for which its
    // behaviour is undefined.
    for (const char* p = moduleName; *p; ++p)
        file += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return file + ".so";
}

// A slash is refused because the name is pasted into a path and could otherwise lead out of the
// searched directory.
bool validName(const char* moduleName) {
    return moduleName && *moduleName && !std::strchr(moduleName, '/');
}

// LD_LIBRARY_PATH entries, then the program's directory; relative entries
// are left out so that nothing is ever loaded from the current directory.
std::vector<std::string> libraryPath() {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("LD_LIBRARY_PATH")) {
        std::string list = env;
        std::size_t start = 0;
        while (start <= list.size()) {
            const std::size_t end = list.find(':', start);
            std::string dir =
                list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // "/a::lib:/b" gives "/a" and "/b": the empty entry and the relative "lib" are
            // dropped.
            if (!dir.empty() && dir[0] == '/') dirs.push_back(dir);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    dirs.push_back(std::filesystem::path(platform::executablePath()).parent_path().string());
    return dirs;
}

// Cuts the name to fit and always terminates it: with cb 4, "VELTLOG" becomes "VEL" and the null.
void setFailName(char* failName, ULONG cb, const char* name) {
    if (!failName || cb == 0) return;
    std::strncpy(failName, name ? name : "", cb - 1);
    failName[cb - 1] = '\0';
}

} // namespace

APIRET DosLoadModule(char* failName, ULONG cbFailName, const char* moduleName, HMODULE* phmod) {
    if (phmod) *phmod = NULLHANDLE;
    if (!validName(moduleName) || !phmod) {
        setFailName(failName, cbFailName, moduleName);
        lastError = "not a module name";
        return ERROR_INVALID_NAME;
    }
    const std::string file = fileNameOf(moduleName);

    // Set before the search, so it stands if no directory holds the file; the outcomes inside the
    // loop replace or clear it.
    lastError = file + ": not found along LIBPATH";
    for (const std::string& dir : libraryPath()) {
        const std::string path = dir + "/" + file;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        // Compared by full path, so a file of the same name found in another directory becomes a
        // module of its own.
        for (auto& [hmod, module] : loaded)
            if (module.path == path) {
                ++module.loads;
                *phmod = hmod;
                lastError.clear();
                return NO_ERROR;
            }
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // The first file found decides: if it cannot be opened, later directories are not tried.
        if (!handle) {
            const char* why = dlerror();
            lastError = why ? why : path + ": cannot be loaded";
            setFailName(failName, cbFailName, moduleName);
            return ERROR_MOD_NOT_FOUND;
        }
        const HMODULE hmod = nextModule++;
        loaded[hmod] = Loaded{handle, file, path, 1};
        *phmod = hmod;
        lastError.clear();
        return NO_ERROR;
    }
    setFailName(failName, cbFailName, moduleName);
    return ERROR_MOD_NOT_FOUND;
}

APIRET DosFreeModule(HMODULE hmod) {
    auto it = loaded.find(hmod);
    if (it == loaded.end()) return ERROR_INVALID_HANDLE;
    // After two loads the first free brings the count to 1 and stops here; the second goes on to
    // unload.
    if (--it->second.loads > 0) return NO_ERROR;
    // What was kept for it goes while its code is still there.
    for (const auto& listener : freedListeners())
        listener(hmod);
    dlclose(it->second.handle);
    loaded.erase(it);
    return NO_ERROR;
}

APIRET DosQueryModuleHandle(const char* moduleName, HMODULE* phmod) {
    if (!phmod) return ERROR_INVALID_PARAMETER;
    *phmod = NULLHANDLE;
    if (!validName(moduleName)) return ERROR_INVALID_NAME;
    const std::string file = fileNameOf(moduleName);
    // Handles are walked in ascending order, so of two modules with the same file name the one
    // loaded earlier answers.
    for (const auto& [hmod, module] : loaded)
        if (module.file == file) {
            *phmod = hmod;
            return NO_ERROR;
        }
    return ERROR_MOD_NOT_FOUND;
}

APIRET DosQueryProcAddr(HMODULE hmod, ULONG, const char* procName, PFN* ppfn) {
    if (ppfn) *ppfn = nullptr;
    auto it = loaded.find(hmod);
    if (it == loaded.end()) return ERROR_INVALID_HANDLE;
    if (!procName || !ppfn) return ERROR_INVALID_PARAMETER;
    // Drops any older message, so that the one read after a failed dlsym belongs to this lookup.
    dlerror();
    void* sym = dlsym(it->second.handle, procName);
    if (!sym) {
        const char* why = dlerror();
        lastError = why ? why : std::string(procName) + ": no such entry point";
        return ERROR_PROC_NOT_FOUND;
    }
    *ppfn = reinterpret_cast<PFN>(sym);
    return NO_ERROR;
}

namespace platform {
const std::string& moduleLoadError() {
    return lastError;
}
void addModuleFreedListener(std::function<void(HMODULE)> listener) {
    // An empty function is not kept, since calling it on a free would throw.
    if (listener) freedListeners().push_back(std::move(listener));
}
} // namespace platform
