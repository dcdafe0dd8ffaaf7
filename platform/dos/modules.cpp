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

void setFailName(char* failName, ULONG cb, const char* name) {
    if (!failName || cb == 0) return;
    std::strncpy(failName, name ? name : "", cb - 1);
    failName[cb - 1] = '\0';
}

} // namespace

APIRET DosLoadModule(char* failName, ULONG cbFailName, const char* moduleName, HMODULE* phmod) {
    if (phmod) *phmod = NULLHANDLE;
    if (!moduleName || !*moduleName || !phmod || std::strchr(moduleName, '/')) {
        setFailName(failName, cbFailName, moduleName);
        lastError = "not a module name";
        return ERROR_INVALID_NAME;
    }
    std::string file = "lib";
    for (const char* p = moduleName; *p; ++p)
        file += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    file += ".so";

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
    return NO_ERROR;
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
