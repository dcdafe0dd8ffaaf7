// A hold on one process of a snapshot: the process itself, not its id.
// Linux gives an ended process's id to the next one that starts, so an id
// kept from a snapshot may name another process by the time it is used. A
// hold is taken right after the snapshot (a pidfd, checked against the
// start time the snapshot recorded) and ends the process it was taken on
// or nothing.
#pragma once

#include "platform/base_types.h"
#include "platform/dos/proc_status.h"

namespace platform::dos {
class Processes;
}

namespace platform::processes {

class Hold {
  public:
    Hold() = default;
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold();

    bool held() const { return handle_ >= 0; }
    ULONG pid() const { return pid_; }
    // Lets the process go (the hold ends with the object too).
    void release();

  private:
    friend APIRET hold(const ProcStatusProcess& record, Hold& out);
    friend APIRET terminate(const Hold& held);
    platform::dos::Processes* backend_ = nullptr;
    int handle_ = -1;
    ULONG pid_ = 0;
};

// Holds the process a snapshot record describes (its pid and start time).
// ERROR_INVALID_PROCID, and no hold, when that process has ended since,
// whether or not its id went to another; ERROR_TOO_MANY_OPEN_FILES when no
// descriptor is left; ERROR_NOT_SUPPORTED where the kernel cannot hold a
// process (before Linux 5.3).
APIRET hold(const ProcStatusProcess& record, Hold& out);

// Asks the held process to end (SIGTERM). ERROR_INVALID_PROCID when it has
// ended meanwhile (or nothing is held), ERROR_ACCESS_DENIED when it is not
// ours to end (another user's).
APIRET terminate(const Hold& held);

} // namespace platform::processes
