/*
 * Pairs a process handle with the backend that issued it, so that signalling and releasing both go
 * back to that backend even when another is in use by then.
 */
#include "platform/dos/process_hold.h"

#include "platform/dos/dos.h"
#include "platform/dos/services.h"

#include <utility>

namespace platform::processes {

// The source is left with handle -1, so its destructor releases nothing and the handle is given
// back once.
Hold::Hold(Hold&& other) noexcept
    : backend_(std::exchange(other.backend_, nullptr)), handle_(std::exchange(other.handle_, -1)),
      pid_(std::exchange(other.pid_, 0)) {}

Hold& Hold::operator=(Hold&& other) noexcept {
    // A move onto itself must not release the handle it is meant to keep.
    if (this != &other) {
        release();
        backend_ = std::exchange(other.backend_, nullptr);
        handle_ = std::exchange(other.handle_, -1);
        pid_ = std::exchange(other.pid_, 0);
    }
    return *this;
}

Hold::~Hold() {
    release();
}

void Hold::release() {
    // Released to the backend that gave it, even if a test changed backends since.
    if (handle_ >= 0 && backend_) backend_->releaseHeld(handle_);
    backend_ = nullptr;
    handle_ = -1;
    pid_ = 0;
}

APIRET hold(const ProcStatusProcess& record, Hold& out) {
    // The old hold goes first, so a failed call leaves out empty.
    out.release();
    platform::dos::Processes& backend = platform::dos::processes();
    int handle = -1;
    const APIRET rc = backend.holdProcess(record.pid, record.startTime, handle);
    if (rc != NO_ERROR) return rc;
    out.backend_ = &backend;
    out.handle_ = handle;
    out.pid_ = record.pid;
    return NO_ERROR;
}

APIRET terminate(const Hold& held) {
    if (!held.held() || !held.backend_) return ERROR_INVALID_PROCID;
    return held.backend_->signalHeld(held.handle_);
}

} // namespace platform::processes
