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

std::map<HMODULE, void*> loaded;
// The library file each loaded module came from, for DosQueryModuleHandle.
std::map<HMODULE, std::string> loadedFiles;
HMODULE nextModule = 1;
std::string lastError;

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
            if (!dir.empty() && dir[0] == '/') dirs.push_back(dir);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    dirs.push_back(std::filesystem::path(platform::executablePath()).parent_path().string());
    return dirs;
}

// The library file of a module name: "VELTLOG" is libveltlog.so. Names
// are not paths: an empty name or one with a slash has none.
std::string libraryFileOf(const char* moduleName) {
    if (!moduleName || !*moduleName || std::strchr(moduleName, '/')) return {};
    std::string file = "lib";
    for (const char* p = moduleName; *p; ++p)
        file += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return file + ".so";
}

void setFailName(char* failName, ULONG cb, const char* name) {
    if (!failName || cb == 0) return;
    std::strncpy(failName, name ? name : "", cb - 1);
    failName[cb - 1] = '\0';
}

} // namespace

APIRET DosLoadModule(char* failName, ULONG cbFailName, const char* moduleName, HMODULE* phmod) {
    if (phmod) *phmod = NULLHANDLE;
    const std::string file = libraryFileOf(moduleName);
    if (file.empty() || !phmod) {
        setFailName(failName, cbFailName, moduleName);
        lastError = "not a module name";
        return ERROR_INVALID_NAME;
    }

    lastError = file + ": not found along LIBPATH";
    for (const std::string& dir : libraryPath()) {
        const std::string path = dir + "/" + file;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            lastError = why ? why : path + ": cannot be loaded";
            setFailName(failName, cbFailName, moduleName);
            return ERROR_MOD_NOT_FOUND;
        }
        const HMODULE hmod = nextModule++;
        loaded[hmod] = handle;
        loadedFiles[hmod] = file;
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
    dlclose(it->second);
    loaded.erase(it);
    loadedFiles.erase(hmod);
    return NO_ERROR;
}

APIRET DosQueryModuleHandle(const char* moduleName, HMODULE* phmod) {
    if (!phmod) return ERROR_INVALID_PARAMETER;
    *phmod = NULLHANDLE;
    const std::string file = libraryFileOf(moduleName);
    if (file.empty()) return ERROR_MOD_NOT_FOUND;
    // Handles only grow, so the first match is the earliest load still held.
    for (const auto& [hmod, loadedFile] : loadedFiles)
        if (loadedFile == file) {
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
    dlerror();
    void* sym = dlsym(it->second, procName);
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
} // namespace platform
