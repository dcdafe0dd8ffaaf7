#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The strip needs an X display (under Wayland, XWayland): without one the
// program says so and ends, rather than leave it to the toolkit's abort.
bool displayReachable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::string(platform) != "xcb") return true;
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

} // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 0 && argv[0] ? argv[0] : "Veltrix3";
    const CommandLine line = CommandLine_Parse(argc, argv);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(CommandLine_Usage(program).c_str(), stdout);
        return 0;
    case CommandLine::Action::Version: std::fputs(CommandLine_Version().c_str(), stdout); return 0;
    case CommandLine::Action::Refuse:
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), line.problem.c_str(),
                     CommandLine_Usage(program).c_str());
        return 2;
    case CommandLine::Action::Run: break;
    }
    if (!displayReachable()) {
        std::fprintf(stderr,
                     "%s: no X display (DISPLAY is not set); Veltrix needs X11 or XWayland.\n",
                     program.c_str());
        return 1;
    }
    return Startup_Run(argc, argv);
}
