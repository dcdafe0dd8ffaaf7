/*
 * Hands out time through a replaceable current clock and converts it to local time, with that same
 * clock pacing how often the zone is looked up.
 */
#include "platform/clock.h"

#include <atomic>
#include <time.h>

namespace platform {
namespace {

class SystemClock final : public Clock {
  public:
    std::uint64_t millisecondsSinceBoot() override {
        timespec ts{};
        clock_gettime(CLOCK_BOOTTIME, &ts);
        // Whole milliseconds, rounded down: 2 s and 1,999,999 ns give 2001.
        return static_cast<std::uint64_t>(ts.tv_sec) * 1000 +
               static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000;
    }
    std::time_t timeOfDay() override { return ::time(nullptr); }
};

SystemClock systemClock;
Clock* current = &systemClock;

} // namespace

bool localTimeOf(std::time_t t, struct tm& out) {
    // Only the sampling thread asks; the atomics keep another caller safe.
    static std::atomic<bool> looked{false};
    // The 0 here cannot stand for "never looked": at a clock reading of 30,000 it would pass for a
    // recent lookup.
    static std::atomic<std::uint64_t> lookedAt{0};
    const std::uint64_t now = current->millisecondsSinceBoot();
    const std::uint64_t at = lookedAt.load(std::memory_order_relaxed);
    // A clock that went back (another clock installed) looks again too.
    if (!looked.load(std::memory_order_relaxed) || now < at || now - at >= kTimeZoneRecheckMs) {
        // localtime_r need not look up the zone itself, so a changed zone is picked up here.
        tzset();
        lookedAt.store(now, std::memory_order_relaxed);
        looked.store(true, std::memory_order_relaxed);
    }
    struct tm local {};
    if (!localtime_r(&t, &local)) return false;
    out = local;
    return true;
}

Clock& clock() {
    return *current;
}
void setClock(Clock* replacement) {
    // Only the pointer is kept, so a replacement must outlive its use.
    current = replacement ? replacement : &systemClock;
}

} // namespace platform
