// Which profile file the program uses. The rules are written against the
// few services they need, so that tests can answer them.
#pragma once

#include <functional>
#include <string>

struct ProfileLocatorServices {
    std::function<std::string()> programPath;                   // the running program's file
    std::function<bool(const std::string&)> fileReadable;       // can be opened for reading
    std::function<std::string(const char*)> searchDpath;        // a file along DPATH, or ""
    std::function<std::string(const std::string&)> toLinuxPath; // drive paths resolved; "" if not
    std::function<int(const std::string&)> driveOf;             // 1 = A, 0 = none
    std::function<bool(int)> driveIsLocal;                      // attach type local (3)
    std::function<int()> bootDrive;                             // 1 = A
    std::function<bool(const std::string&)> directoryWritable;
    std::function<std::string()> userDirectory; // where profiles go otherwise, or ""
};

// The program's path with its extension replaced by ".INI" (appended
// when the file name has none).
std::string ProfileNameFor(const std::string& programPath);

// 1. the program's name with ".INI", when that file can be read;
// 2. else "Veltrix.INI" found along DPATH;
// 3. else the name of 1, unless the program lies on a drive other than
//    A or B that is not a local drive: then Veltrix.INI in the boot
//    drive's root.
// A profile whose directory cannot take new files (the rename needs
// that) lives in the user directory under the same file name instead.
std::string LocateProfileWith(const ProfileLocatorServices& services);
