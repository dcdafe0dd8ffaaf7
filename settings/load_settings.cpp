// LoadSettings and LocateProfile on the real platform services. Kept apart
// so that tests of the settings rules need none of them.
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/pm/profile.h"
#include "settings/locate_profile.h"
#include "settings/settings.h"

#include <cstdio>

namespace {

bool isDrivePath(const std::string& p) {
    return p.size() >= 3 && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) &&
           p[1] == ':' && (p[2] == '\\' || p[2] == '/');
}

ProfileLocatorServices platformServices() {
    ProfileLocatorServices s;
    s.programPath = [] {
        const char* p = platform::executablePath();
        return std::string(p != nullptr ? p : "");
    };
    s.fileReadable = [](const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "r");
        if (f == nullptr) return false;
        std::fclose(f);
        return true;
    };
    s.searchDpath = [](const char* name) {
        char found[267] = {};
        if (DosSearchPath(SEARCH_ENVIRONMENT, "DPATH", name, found, sizeof found) != NO_ERROR)
            return std::string();
        return std::string(found);
    };
    s.toLinuxPath = [](const std::string& path) {
        if (!isDrivePath(path)) return path;
        return platform::drives::resolve(path).value_or(std::string());
    };
    s.driveOf = [](const std::string& path) { return platform::drives::driveOf(path); };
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
    s.directoryWritable = [](const std::string& path) {
        return platform::profile::directoryWritable(path);
    };
    s.userDirectory = [] { return platform::profile::userDirectory(); };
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
