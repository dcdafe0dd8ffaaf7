// How long a call takes on the steady clock, for tests that bound the wait
// of something real (a deadline, a sound device, a dead mount).
#pragma once

#include <chrono>

namespace test_support {

template <typename F>
std::chrono::milliseconds timed(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

} // namespace test_support
