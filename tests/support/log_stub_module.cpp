// The stand-in logging module itself: its one export passes the call on to
// the test program that loaded it, and its unloading is counted there.
#include "tests/support/log_stub.h"

extern "C" __attribute__((visibility("default"))) void CreateWin(LogWinParams* block) {
    LogStub_CreateWin(block);
}

namespace {
__attribute__((destructor)) void unloaded() {
    LogStub_Unloaded();
}
} // namespace
