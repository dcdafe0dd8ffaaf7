// What the program keeps of its command line, and how it reads it: a plain
// first argument is the CONFIG.SYS to read; --help and --version are
// answered without a window; any other option is refused.
#pragma once

#include <string>

// argv[0] as started, and argv[1] (the CONFIG.SYS to read) or empty.
extern std::string ProgramPath;
extern std::string ConfigSysPath;

struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    std::string configSys; // Run: the CONFIG.SYS named, or empty
    std::string problem;   // Refuse: what was wrong
};
CommandLine CommandLine_Parse(int argc, const char* const* argv);

// The texts printed for --help (with the program's name) and --version.
std::string CommandLine_Usage(const std::string& program);
std::string CommandLine_Version();
