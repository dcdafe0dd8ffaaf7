/*
 * Holds the two path strings that Startup_Run fills from argv.
 */
#include "app/command_line.h"

std::string ProgramPath;
std::string ConfigSysPath;
