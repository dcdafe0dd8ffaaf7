// What the program keeps of its command line.
#pragma once

#include <string>

// argv[0] as started, and argv[1] (the CONFIG.SYS to read) or empty.
extern std::string ProgramPath;
extern std::string ConfigSysPath;
