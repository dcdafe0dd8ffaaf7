#include "swapfile/command_line.h"

std::string ProgramPath;
std::string ConfigSysPath;
