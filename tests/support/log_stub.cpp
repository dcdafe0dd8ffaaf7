/*
 * Chooses through LD_LIBRARY_PATH which logging library a later load finds, and takes that
 * library's calls back into one record shared by the whole test program.
 */
#include "tests/support/log_stub.h"

#include <cstdlib>

namespace fakes {

LogStubModule& logStubModule() {
    static LogStubModule module;
    return module;
}

void useLogStub(LogStub which) {
    switch (which) {
    case LogStub::Real: unsetenv("LD_LIBRARY_PATH"); break;
    case LogStub::Absent: setenv("LD_LIBRARY_PATH", VELTRIX_LOG_STUB_DIR "/absent", 1); break;
    case LogStub::Working: setenv("LD_LIBRARY_PATH", VELTRIX_LOG_STUB_DIR "/working", 1); break;
    case LogStub::WithoutEntryPoint:
        setenv("LD_LIBRARY_PATH", VELTRIX_LOG_STUB_DIR "/no-entry", 1);
        break;
    }
}

} // namespace fakes

extern "C" void LogStub_CreateWin(LogWinParams* block) {
    fakes::LogStubModule& m = fakes::logStubModule();
    ++m.loads;
    // loads is already raised here, so the handler sees its own call counted.
    if (m.createWin) m.createWin(block);
}

extern "C" void LogStub_Unloaded() {
    ++fakes::logStubModule().unloads;
}
