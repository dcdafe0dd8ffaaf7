/*
 * Time comes from one process-wide pointer that starts at the real clock; a reference kept from
 * clock() before a setClock still reaches the earlier clock.
 */
#include "platform/clock.h"

#include <time.h>

namespace platform {
namespace {

class SystemClock final : public Clock {
  public:
    std::uint64_t millisecondsSinceBoot() override {
        timespec ts{};
        clock_gettime(CLOCK_BOOTTIME, &ts);
        // 12 s and 345,678,901 ns give 12,345.
        return static_cast<std::uint64_t>(ts.tv_sec) * 1000 +
               static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000;
    }
    std::time_t timeOfDay() override { return ::time(nullptr); }
};

SystemClock systemClock;
Clock* current = &systemClock;

} // namespace

Clock& clock() {
    return *current;
}
void setClock(Clock* replacement) {
    current = replacement ? replacement : &systemClock;
}

} // namespace platform
