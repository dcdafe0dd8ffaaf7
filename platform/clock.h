// The one door through which time enters the program: timers, the
// millisecond counter and the time of day. Tests install a VirtualClock.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds on a steady clock that counts from boot and never goes back.
    virtual std::uint64_t millisecondsSinceBoot() = 0;
    // Seconds since the epoch, as time() gives them.
    virtual std::time_t timeOfDay() = 0;
};

// The clock in use. The real one reads CLOCK_BOOTTIME and time().
Clock& clock();
// Install a replacement (nullptr restores the real clock). Not owned.
void setClock(Clock* replacement);

// The local time of t, as localtime gives it (daylight saving included),
// into out; false (out untouched) when the library cannot represent it. The time zone is
// looked up again (TZ, else /etc/localtime) at the first call and then at
// most once a minute on the clock in use: localtime itself would look at
// /etc/localtime on every call.
bool localTimeOf(std::time_t t, struct tm& out);
constexpr std::uint64_t kTimeZoneRecheckMs = 60'000;

// Time that moves only when a test says so.
class VirtualClock final : public Clock {
  public:
    explicit VirtualClock(std::uint64_t bootMs = 1'000'000, std::time_t epoch = 1'700'000'000)
        : bootMs_(bootMs), startMs_(bootMs), epoch_(epoch) {}

    std::uint64_t millisecondsSinceBoot() override { return bootMs_; }
    std::time_t timeOfDay() override {
        return epoch_ + static_cast<std::time_t>((bootMs_ - startMs_) / 1000);
    }

    void advance(std::uint64_t ms) { bootMs_ += ms; }
    void setTimeOfDay(std::time_t t) {
        epoch_ = t;
        startMs_ = bootMs_ - bootMs_ % 1000;
    }

  private:
    std::uint64_t bootMs_;
    std::uint64_t startMs_;
    std::time_t epoch_;
};

} // namespace platform
