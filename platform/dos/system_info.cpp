// System values and the program's own path.
#include "platform/dos/dos.h"

#include "platform/clock.h"
#include "platform/dos/drives.h"

#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

bool systemValue(ULONG index, ULONG& value) {
    switch (index) {
    case QSV_MAX_PATH_LENGTH: value = PATH_MAX; return true;
    case QSV_BOOT_DRIVE: {
        // The drive of "/"; a hand-written map without one still boots from C:.
        int drive = platform::drives::driveOf("/");
        value = drive ? static_cast<ULONG>(drive) : 3;
        return true;
    }
    case QSV_VERSION_MAJOR: value = 20; return true;
    case QSV_VERSION_MINOR: value = 40; return true;
    case QSV_VERSION_REVISION: value = 0; return true;
    case QSV_MS_COUNT:
        // Kept 32 bits wide: the counter wraps after 49.7 days, as callers expect.
        value = static_cast<ULONG>(platform::clock().millisecondsSinceBoot());
        return true;
    default: return false;
    }
}

} // namespace

APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, void* buffer, ULONG cbBuffer) {
    if (iStart == 0 || iStart > iLast || !buffer) return ERROR_INVALID_PARAMETER;
    if ((static_cast<std::uint64_t>(iLast) - iStart + 1) * sizeof(ULONG) > cbBuffer)
        return ERROR_BUFFER_OVERFLOW;
    auto* out = static_cast<ULONG*>(buffer);
    for (ULONG i = iStart; i <= iLast; ++i) {
        ULONG value = 0;
        if (!systemValue(i, value)) return ERROR_INVALID_PARAMETER;
        std::memcpy(out + (i - iStart), &value, sizeof value);
    }
    return NO_ERROR;
}

namespace platform {

const char* executablePath() {
    static const std::string path = [] {
        std::string p(PATH_MAX, '\0');
        ssize_t n = readlink("/proc/self/exe", p.data(), p.size());
        p.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        // A program replaced while it runs reads back as "path (deleted)".
        constexpr std::string_view deleted = " (deleted)";
        if (p.size() > deleted.size() && p.ends_with(deleted)) p.resize(p.size() - deleted.size());
        return p;
    }();
    return path.c_str();
}

} // namespace platform
