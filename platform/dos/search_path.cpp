// DosSearchPath: a file looked for along a ';'-separated directory list.
#include "platform/dos/dos.h"

#include "platform/dos/drives.h"
#include "platform/dos/linux_backends.h"
#include "platform/dos/paths.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Looks for the file in the directory an entry names (a drive path, an
// absolute or a relative Linux path). The look runs under the drive
// deadline: one dead network directory must not freeze the start.
APIRET lookInEntry(std::string_view entry, const std::string& fileName, std::string& found) {
    std::string root, rest;
    if (platform::drives::hasDriveLetter(entry)) {
        root =
            platform::drives::rootOf(std::toupper(static_cast<unsigned char>(entry[0])) - 'A' + 1);
        if (root.empty()) return ERROR_FILE_NOT_FOUND;
        rest = entry.substr(2);
    } else if (!entry.empty() && entry[0] == '/') {
        root = "/";
        rest = entry;
    } else {
        // A relative entry is relative to the current directory, as in a PATH.
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return ERROR_FILE_NOT_FOUND;
        root = cwd;
        rest = entry;
    }
    auto result = std::make_shared<std::string>();
    APIRET rc = platform::dos::runOnPathMount(root, rest, [root, rest, fileName, result] {
        std::string dir = platform::drives::matchComponents(root, rest);
        std::string candidate = platform::drives::matchComponents(dir, fileName);
        if (isFile(candidate)) *result = candidate;
        return NO_ERROR;
    });
    found = *result;
    return rc;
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
    if (flag & SEARCH_CUR_DIRECTORY) lookInEntry(".", fileName, found);
    std::string_view rest = list;
    while (found.empty() && !rest.empty()) {
        auto sep = rest.find(';');
        std::string_view entry = rest.substr(0, sep);
        rest.remove_prefix(sep == std::string_view::npos ? rest.size() : sep + 1);
        while (!entry.empty() && entry.front() == ' ')
            entry.remove_prefix(1);
        while (!entry.empty() && entry.back() == ' ')
            entry.remove_suffix(1);
        if (entry.empty()) continue;
        // A directory that does not answer is a network error: it ends the
        // search unless the caller said to ignore those.
        if (lookInEntry(entry, fileName, found) == ERROR_NOT_READY &&
            !(flag & SEARCH_IGNORENETERRS))
            return ERROR_NOT_READY;
    }
    if (found.empty()) return ERROR_FILE_NOT_FOUND;

    std::string shown = platform::drives::toDosPath(found);
    if (shown.empty()) shown = found;
    if (shown.size() + 1 > cbBuffer) return ERROR_BUFFER_OVERFLOW;
    std::memcpy(buffer, shown.c_str(), shown.size() + 1);
    return NO_ERROR;
}
