// A stand-in logging module: a real library libveltlog.so, found along
// LIBPATH and loaded and freed as the program does it, whose CreateWin hands
// the call to the test program. A test chooses it with useLogStub and says
// what CreateWin does.
#pragma once

#include "shared/logwinparams.h"

#include <functional>

namespace fakes {

struct LogStubModule {
    std::function<void(LogWinParams*)> createWin; // empty: CreateWin does nothing
    int loads = 0;                                // times CreateWin ran
    int unloads = 0;                              // times the library left the process
};
LogStubModule& logStubModule();

// Which library LIBPATH finds first: the stand-in, a library of the same
// name without CreateWin, a file of that name that is no library (the
// program then runs as without a logging module), or the real module beside
// the program (LD_LIBRARY_PATH unset).
enum class LogStub { Real, Working, WithoutEntryPoint, Absent };
void useLogStub(LogStub which);

} // namespace fakes

// Called by the library; test programs that use it export their symbols.
extern "C" void LogStub_CreateWin(LogWinParams* block);
extern "C" void LogStub_Unloaded();
