// DosSearchPath: a file looked for along a ';'-separated directory list.
#include "platform/dos/dos.h"

#include "platform/dos/drives.h"
#include "platform/dos/paths.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The Linux directory an entry names, or empty when its drive is unmapped.
std::string entryDirectory(std::string_view entry) {
    if (platform::drives::hasDriveLetter(entry)) return platform::drives::resolve(entry).value_or("");
    if (!entry.empty() && entry[0] == '/') return platform::drives::matchComponents("/", entry);
    // A relative entry is relative to the current directory, as in a PATH.
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return {};
    return platform::drives::matchComponents(cwd, entry);
}

bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string lookIn(const std::string& dir, const char* fileName) {
    if (dir.empty()) return {};
    std::string candidate = platform::drives::matchComponents(dir, fileName);
    return isFile(candidate) ? candidate : std::string();
}

} // namespace

APIRET DosSearchPath(ULONG flag, const char* pathOrVariable, const char* fileName, char* buffer,
                     ULONG cbBuffer) {
    if (!pathOrVariable || !fileName || !*fileName || !buffer || cbBuffer == 0)
        return ERROR_INVALID_PARAMETER;
    buffer[0] = '\0';
    std::string list = pathOrVariable;
    if (flag & SEARCH_ENVIRONMENT) {
        const char* value = std::getenv(pathOrVariable);
        if (!value) return ERROR_ENVVAR_NOT_FOUND;
        list = value;
    }

    std::string found;
    if (flag & SEARCH_CUR_DIRECTORY) found = lookIn(entryDirectory("."), fileName);
    std::string_view rest = list;
    while (found.empty() && !rest.empty()) {
        auto sep = rest.find(';');
        std::string_view entry = rest.substr(0, sep);
        rest.remove_prefix(sep == std::string_view::npos ? rest.size() : sep + 1);
        while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
        while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
        if (!entry.empty()) found = lookIn(entryDirectory(entry), fileName);
    }
    if (found.empty()) return ERROR_FILE_NOT_FOUND;

    std::string shown = platform::drives::toDosPath(found);
    if (shown.empty()) shown = found;
    if (shown.size() + 1 > cbBuffer) return ERROR_BUFFER_OVERFLOW;
    std::memcpy(buffer, shown.c_str(), shown.size() + 1);
    return NO_ERROR;
}
