// Runs a system call that may never return (statvfs on a dead network or
// FUSE mount) on a worker thread and waits for it only so long.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace platform::dos {

// Runs job on a worker and waits at most limit for it. False when it did
// not finish in time (it goes on running and must own everything it
// touches) or could not be started. While a job of the same key (the mount
// point) is still stuck, later jobs of that key fail at once instead of
// piling up threads on the same dead mount; other keys are not held up.
//
// The wait is in real time, not on platform::clock(): a hung call does not
// end because a test's virtual time stands still.
bool runWithDeadline(const std::string& key, std::function<void()> job,
                     std::chrono::milliseconds limit);

// The limit the drive and file queries use (tests shorten it).
std::chrono::milliseconds queryDeadline();
void setQueryDeadline(std::chrono::milliseconds limit);

} // namespace platform::dos
