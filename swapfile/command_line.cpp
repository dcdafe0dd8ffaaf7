/*
 * Sorts the command line into one of four actions and builds the help and version texts, without
 * printing or opening a file itself. CommandLine_Parse looks at the first argument alone and
 * returns a value, leaving the caller to act on it. The two path strings are defined here, but
 * none of these functions fills them.
 */
#include "swapfile/command_line.h"

#include "shared/product.h"

std::string ProgramPath;
std::string ConfigSysPath;

CommandLine CommandLine_Parse(int argc, const char* const* argv) {
    CommandLine line;
    // A missing argument leaves the defaults: Run with an empty configSys.
    if (argc < 2 || !argv[1]) return line;
    const std::string first = argv[1];
    if (first == "--help") {
        line.action = CommandLine::Action::Help;
    } else if (first == "--version") {
        line.action = CommandLine::Action::Version;
    } else if (first.rfind("--", 0) == 0) {
        // Two dashes make an option: "--x" is refused, and so is "--" alone, while "-x" falls
        // through and is taken as a file name.
        line.action = CommandLine::Action::Refuse;
        line.problem = "unknown option " + first;
    } else {
        // A plain name is the CONFIG.SYS, as it always was; what follows it
        // is left alone.
        line.configSys = first;
    }
    return line;
}

std::string CommandLine_Usage(const std::string& program) {
    return "Usage: " + program +
           " [CONFIG.SYS]\n"
           "Watches the swap file SWAPPER.DAT named by CONFIG.SYS's SWAPPATH (or found\n"
           "along DPATH) and the drives, in a small strip on the desktop.\n"
           "\n"
           "  CONFIG.SYS   the file to read, a drive path (S:\\CONFIG.SYS) or a Linux path;\n"
           "               without it $XDG_CONFIG_HOME/veltrix/CONFIG.SYS\n"
           "  --help       this text\n"
           "  --version    the version\n"
           "\n"
           "Environment: VELTRIX_DRIVES (drive letters, e.g. \"C=/;S=/srv/swap\"), DPATH,\n"
           "HELP, LD_LIBRARY_PATH (the logging module and the analysis component),\n"
           "XDG_CONFIG_HOME, XDG_RUNTIME_DIR, DISPLAY.\n";
}

std::string CommandLine_Version() {
    return std::string(kProductTitle) + "\n";
}
