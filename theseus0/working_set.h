// The arithmetic of one working-set collection, from the pages touched in
// each interval (the kernel's referenced count after the marks were
// cleared at the interval's start) and the pages held at its end.
#pragma once

#include "platform/base_types.h"

#include <cstdint>
#include <deque>

namespace theseus0 {

// A working set spans 1 to this many intervals (the dialog offers 2..100).
constexpr ULONG kMaxWorkingSetIntervals = 100;

struct WorkingSetResults {
    ULONG cycles = 0;
    ULONG minimum = 0;
    ULONG recommended = 0;
    ULONG accessed = 0;
};

class WorkingSetSeries {
  public:
    // One interval: `touched` pages were touched in it, `now` are held at
    // its end. Answers the working set of the last `intervals` intervals
    // (clamped to 1..kMaxWorkingSetIntervals): the most touched in any one
    // of them, as which pages were touched is not known.
    ULONG add(std::uint64_t touched, std::uint64_t now, ULONG intervals);

    // The minimum is the smallest working set among the ticks that saw a
    // whole working set of intervals (the latest working set when none
    // did); the recommended one the largest; the accessed memory the sum of
    // the touched pages, but no more than the most pages held at one time.
    WorkingSetResults results() const;

  private:
    std::deque<ULONG> recent_; // touched pages, the latest last
    ULONG cycles_ = 0;
    ULONG latest_ = 0;
    ULONG smallestWhole_ = 0;
    bool sawWhole_ = false;
    ULONG largest_ = 0;
    std::uint64_t touchedSum_ = 0;
    ULONG peakNow_ = 0;
};

// Pages (4096 bytes) in 32 bits, 0xFFFFFFFF for more.
ULONG pagesOf(std::uint64_t bytes);
ULONG saturate32(std::uint64_t value);

} // namespace theseus0
