#include "settings/locate_profile.h"

std::string ProfileNameFor(const std::string& programPath) {
    const auto slash = programPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = programPath.rfind('.');
    // A leading dot makes a hidden name, not an extension.
    if (dot != std::string::npos && dot > nameStart) return programPath.substr(0, dot) + ".INI";
    return programPath + ".INI";
}

std::string LocateProfileWith(const ProfileLocatorServices& s) {
    const std::string own = ProfileNameFor(s.programPath());
    std::string chosen;
    if (s.fileReadable(own)) {
        chosen = own;
    } else if (const std::string found = s.searchDpath("Veltrix.INI"); !found.empty()) {
        chosen = s.toLinuxPath(found);
    } else {
        chosen = own;
        const int drive = s.driveOf(own);
        if (drive != 1 && drive != 2 && !s.driveIsLocal(drive)) {
            const int boot = s.bootDrive();
            if (boot >= 1 && boot <= 26) {
                const std::string root =
                    std::string(1, static_cast<char>('@' + boot)) + ":\\Veltrix.INI";
                chosen = s.toLinuxPath(root);
            } else {
                chosen.clear();
            }
        }
    }
    if (chosen.empty() || !s.directoryWritable(chosen)) {
        const std::string dir = s.userDirectory();
        if (!dir.empty()) {
            const std::string from = chosen.empty() ? std::string("Veltrix.INI") : chosen;
            const auto slash = from.rfind('/');
            chosen = dir + "/" + (slash == std::string::npos ? from : from.substr(slash + 1));
        }
    }
    return chosen;
}
