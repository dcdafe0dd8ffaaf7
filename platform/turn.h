// Turns of the queue: one message dispatched from it, with everything its
// window procedure does meanwhile (a sample of the monitor is one). Facts
// the kernel is asked for once per turn (whether the mount table changed)
// are asked again at the next turn; outside any turn (a caller that runs
// no queue, a worker thread) they are asked at every call.
#pragma once

#include <cstdint>

namespace platform {

// The turn this thread is in, or 0 outside any.
std::uint64_t currentTurn();

// Begins a new turn for its lifetime; the turn it interrupted (a modal loop
// dispatching inside a dispatch) resumes as a turn of its own afterwards.
class QueueTurn {
  public:
    QueueTurn();
    ~QueueTurn();
    QueueTurn(const QueueTurn&) = delete;
    QueueTurn& operator=(const QueueTurn&) = delete;

  private:
    std::uint64_t outer_;
};

} // namespace platform
