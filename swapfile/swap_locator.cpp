#include "swapfile/swap_locator.h"

#include "platform/dos/dos.h"
#include "platform/pm/pm.h"
#include "shared/product.h"
#include "swapfile/command_line.h"
#include "swapfile/config_sys.h"

#include <cstdio>
#include <cstring>

std::string SwapFilePath;
int SwapDriveNumber = 0;

namespace {

constexpr const char* kCannotOpenText =
    "Could not open the file: %s !\n"
    "Start Veltrix without parameter or specify complete path and filename for CONFIG.SYS.\n"
    "For example:\n"
    "Veltrix H:\\CONFIG.SYS";
constexpr const char* kNoStatementText =
    "No SWAPPATH statement found in %s !\nPut the directory for SWAPPER.DAT in DPATH.\n";

void showLocatorMessage(const char* format, const std::string& configSys, ULONG style) {
    std::string text(std::strlen(format) + configSys.size() + 1, '\0');
    const int n = std::snprintf(text.data(), text.size(), format, configSys.c_str());
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), kProductTitle, 0, style);
}

HFILE openConfigSys(const std::string& configSys) {
    HFILE file = NULLHANDLE;
    ULONG action = 0;
    if (DosOpen(configSys.c_str(), &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
        return NULLHANDLE;
    return file;
}

} // namespace

std::string bootConfigSysPath() {
    ULONG bootDrive = 0;
    DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &bootDrive, sizeof bootDrive);
    // The boot drive's root holds no CONFIG.SYS on Linux: the user's own
    // configuration directory stands in for it.
    char config[512];
    if (DosQueryConfigDirectory(config, sizeof config, FALSE) == NO_ERROR)
        return std::string(config) + "/CONFIG.SYS";
    return std::string(1, static_cast<char>('A' + (bootDrive ? bootDrive : 3) - 1)) +
           ":\\CONFIG.SYS";
}

void locateSwapFile(std::string& swapFilePath) {
    // A name longer than the old 127-character buffer is used whole: cutting
    // it would read some other file than the one the user named.
    const std::string configSys = !ConfigSysPath.empty() ? ConfigSysPath : bootConfigSysPath();
    // The boot drive's own, on a fresh account, is made first (the user's
    // own is read as it is, whatever it holds).
    if (ConfigSysPath.empty()) platform::dos::createDefaultConfigSys(configSys);

    const HFILE file = openConfigSys(configSys);
    if (file == NULLHANDLE) {
        showLocatorMessage(kCannotOpenText, configSys, MB_OK | MB_ICONEXCLAMATION);
        swapFilePath.clear();
        return;
    }

    const auto statement = ConfigSys_FindSwapPath([file](char* buffer, std::size_t max) {
        ULONG got = 0;
        if (DosRead(file, buffer, static_cast<ULONG>(max), &got) != NO_ERROR) return std::size_t{0};
        return static_cast<std::size_t>(got);
    });
    DosClose(file);
    const bool fromStatement = statement.has_value();
    if (statement) swapFilePath = *statement;

    if (swapFilePath.empty()) {
        char found[512] = "";
        if (DosSearchPath(SEARCH_ENVIRONMENT, "DPATH", "SWAPPER.DAT", found, sizeof found) ==
                NO_ERROR &&
            found[0]) {
            swapFilePath = found;
            return;
        }
    } else if (fromStatement) {
        if (swapFilePath.back() != '\\') swapFilePath += '\\';
        swapFilePath += "SWAPPER.DAT";
    }

    if (swapFilePath.empty()) showLocatorMessage(kNoStatementText, configSys, MB_OK | MB_ICONHAND);
}
