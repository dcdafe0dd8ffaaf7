// The program's start: one copy only, the command line, the main frame and
// the message loop.
#pragma once

#include "platform/base_types.h"
#include "swapfile/command_line.h"

inline constexpr const char* kInstanceGuardName = "\\SEM32\\VELTRIX3.SEM";
inline constexpr const char* kAnotherCopyText =
    "Another copy is already running. Only one copy may be active.\n\n"
    "Close other copy, then press Retry or press Cancel to exit.";

// Waits at the Retry/Cancel box while another copy runs; false when the user
// gave up.
bool Startup_AcquireInstanceGuard();

// The whole program: answers the exit code (always 0).
int Startup_Run(int argc, char** argv);
