#include "platform/turn.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<std::uint64_t> turnsBegun{0};
thread_local std::uint64_t turnNow = 0;

} // namespace

std::uint64_t currentTurn() {
    return turnNow;
}

QueueTurn::QueueTurn() : outer_(turnNow) {
    turnNow = ++turnsBegun;
}

QueueTurn::~QueueTurn() {
    // What the outer turn asked before may be out of date by now.
    turnNow = outer_ == 0 ? 0 : ++turnsBegun;
}

} // namespace platform
