// LoadSettings and LocateProfile on the real platform services. Kept apart
// so that tests of the settings rules need none of them.
#include "platform/dos/dos.h"
#include "platform/pm/profile.h"
#include "settings/locate_profile.h"
#include "settings/settings.h"

#include <cctype>

namespace {

ProfileLocatorServices platformServices() {
    ProfileLocatorServices s;
    s.programPath = [] {
        PPIB pib = nullptr;
        if (DosGetInfoBlocks(nullptr, &pib) != NO_ERROR || pib == nullptr) return std::string();
        return std::string(pib->pib_pchcmd);
    };
    s.fileReadable = [](const std::string& path) {
        HFILE file = NULLHANDLE;
        ULONG action = 0;
        if (DosOpen(path.c_str(), &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
            return false;
        DosClose(file);
        return true;
    };
    s.searchDpath = [](const char* name) {
        char found[267] = {};
        if (DosSearchPath(SEARCH_ENVIRONMENT, "DPATH", name, found, sizeof found) != NO_ERROR)
            return std::string();
        return std::string(found);
    };
    // The letter of a drive path, as the platform writes paths; a program
    // on no mapped drive has a Linux path and no letter.
    s.driveOf = [](const std::string& path) {
        if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0])))
            return 0;
        return std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1;
    };
    s.driveIsLocal = [](int drive) {
        if (drive < 1 || drive > 26) return false;
        const char name[3] = {static_cast<char>('@' + drive), ':', '\0'};
        FSQBUFFER2 info;
        ULONG cb = sizeof info;
        return DosQueryFSAttach(name, 0, FSAIL_QUERYNAME, &info, &cb) == NO_ERROR &&
               info.iType == FSAT_LOCALDRV;
    };
    s.bootDrive = [] {
        ULONG boot = 0;
        if (DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot, sizeof boot) != NO_ERROR)
            return 0;
        return static_cast<int>(boot);
    };
    return s;
}

} // namespace

std::string LocateProfile() {
    return LocateProfileWith(platformServices());
}

void LoadSettings(HAB hab) {
    const std::string path = LocateProfile();
    LoadSettingsFromProfile(path.empty() ? NULLHANDLE : PrfOpenProfile(hab, path.c_str()));
}
