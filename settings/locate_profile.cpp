#include "settings/locate_profile.h"

std::string ProfileNameFor(const std::string& programPath) {
    const auto slash = programPath.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = programPath.rfind('.');
    // A leading dot makes a hidden name, not an extension.
    if (dot != std::string::npos && dot > nameStart) return programPath.substr(0, dot) + ".INI";
    return programPath + ".INI";
}

std::string LocateProfileWith(const ProfileLocatorServices& s) {
    const std::string own = ProfileNameFor(s.programPath());
    if (s.fileReadable(own)) return own;
    if (std::string found = s.searchDpath("Veltrix.INI"); !found.empty()) return found;
    const int drive = s.driveOf(own);
    if (drive == 1 || drive == 2 || s.driveIsLocal(drive)) return own;
    const int boot = s.bootDrive();
    // The boot drive is always known; a wrong answer keeps the program's own name.
    if (boot < 1 || boot > 26) return own;
    return std::string(1, static_cast<char>('@' + boot)) + ":\\Veltrix.INI";
}
