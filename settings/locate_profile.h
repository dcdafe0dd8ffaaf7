// Which profile file the program uses. The rules are written against the
// few services they need, so that tests can answer them.
#pragma once

#include <functional>
#include <string>

struct ProfileLocatorServices {
    std::function<std::string()> programPath;             // the running program's file
    std::function<bool(const std::string&)> fileReadable; // can be opened for reading
    std::function<std::string(const char*)> searchDpath;  // a file along DPATH, or ""
    std::function<int(const std::string&)> driveOf;       // 1 = A, 0 = none
    std::function<bool(int)> driveIsLocal;                // attach type local (3)
    std::function<int()> bootDrive;                       // 1 = A
};

// The program's path with its extension replaced by ".INI" (appended
// when the file name has none).
std::string ProfileNameFor(const std::string& programPath);

// 1. the program's name with ".INI", when that file can be read;
// 2. else "Veltrix.INI" found along DPATH;
// 3. else the name of 1, unless the program lies on a drive other than
//    A or B that is not a local drive: then Veltrix.INI in the boot
//    drive's root.
// The answer is a path as the platform names files (a drive path or a
// Linux path). Where a profile whose directory cannot be written lives
// is the profile functions' business (PrfOpenProfile).
std::string LocateProfileWith(const ProfileLocatorServices& services);
