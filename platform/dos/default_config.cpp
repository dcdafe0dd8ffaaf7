// The boot drive's CONFIG.SYS on a fresh account. Linux has none, and no
// SWAPPER.DAT: the first start without a CONFIG.SYS of the user's makes one
// in the configuration directory, naming a folder beside it whose
// SWAPPER.DAT is a link to the machine's swap area of highest priority (or
// to /dev/null, which reports 0, when the machine has no swap). The sizes
// of an active swap area are then the bytes it has in use (DosFindFirst).
#include "platform/dos/dos.h"

#include "platform/dos/linux_backends.h"
#include "platform/dos/memory_accounting.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::dos {

namespace {

std::string swapsFileForDefaults = "/proc/swaps";

// The swap area of highest priority, or /dev/null without any.
std::string chosenSwapArea() {
    std::ifstream in(swapsFileForDefaults);
    std::stringstream text;
    if (in) text << in.rdbuf();
    std::string best = "/dev/null";
    int priority = 0;
    bool found = false;
    for (const platform::memory::SwapArea& a : platform::memory::parseSwaps(text.str()))
        if (!found || a.priority > priority) {
            best = a.path;
            priority = a.priority;
            found = true;
        }
    return best;
}

} // namespace

APIRET createDefaultConfigSys(const std::string& configSys) {
    struct stat st;
    if (lstat(configSys.c_str(), &st) == 0) return NO_ERROR; // the user's own, or ours
    const std::size_t slash = configSys.rfind('/');
    if (slash == std::string::npos || slash == 0) return ERROR_PATH_NOT_FOUND;
    const std::string dir = configSys.substr(0, slash);
    const std::string swapDir = dir + "/swap";
    // The configuration directory may be new too, with the folders above it.
    for (std::size_t at = 1; at != std::string::npos; at = swapDir.find('/', at + 1)) {
        const std::string part = swapDir.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return ERROR_PATH_NOT_FOUND;
    }
    if (mkdir(swapDir.c_str(), 0700) != 0 && errno != EEXIST) return ERROR_PATH_NOT_FOUND;
    const std::string link = swapDir + "/SWAPPER.DAT";
    if (lstat(link.c_str(), &st) != 0 && symlink(chosenSwapArea().c_str(), link.c_str()) != 0)
        return ERROR_ACCESS_DENIED;
    const std::string text =
        "REM Made by Veltrix at its first start, for this account.\r\n"
        "REM Veltrix watches SWAPPER.DAT in the folder SWAPPATH names. Here it is a link to\r\n"
        "REM the machine's swap area of highest priority (or to /dev/null when there\r\n"
        "REM was none), whose size is the swap in use. Point the link elsewhere, or\r\n"
        "REM write another SWAPPATH, to watch something else.\r\n"
        "SWAPPATH=" +
        swapDir + "\r\n";
    HFILE hf = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(configSys.c_str(), &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW,
                        OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr);
    if (rc != NO_ERROR) return rc;
    ULONG written = 0;
    const APIRET wrc = DosWrite(hf, text.data(), static_cast<ULONG>(text.size()), &written);
    rc = DosClose(hf);
    return wrc != NO_ERROR ? wrc : rc;
}

void setDefaultSwapsFileForTests(const std::string& path) {
    swapsFileForDefaults = path.empty() ? "/proc/swaps" : path;
}

} // namespace platform::dos
