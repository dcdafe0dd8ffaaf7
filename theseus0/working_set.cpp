/*
 * Turns the page counts of successive intervals into a working set, the peak over a sliding
 * window, and keeps running extremes so that results can be given at any time without the full
 * history.
 */
#include "theseus0/working_set.h"

#include <algorithm>

namespace theseus0 {

ULONG saturate32(std::uint64_t value) {
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(value);
}

// Rounds down: 8191 bytes count as 1 page.
ULONG pagesOf(std::uint64_t bytes) {
    return saturate32(bytes / 4096);
}

ULONG WorkingSetSeries::add(std::uint64_t touched, std::uint64_t now, ULONG intervals) {
    const ULONG window = std::clamp<ULONG>(intervals, 1, kMaxWorkingSetIntervals);
    // The kernel counts touched pages among those held, but the two come
    // from one read of a changing process: keep touched within held.
    const ULONG held = saturate32(now);
    const ULONG seen = std::min(saturate32(touched), held);
    recent_.push_back(seen);
    while (recent_.size() > kMaxWorkingSetIntervals)
        recent_.pop_front();
    ++cycles_;

    const std::size_t span = std::min<std::size_t>(window, recent_.size());
    // With intervals 2, touched counts 5, 9, 2, 3 give 5, 9, 9, 3.
    latest_ = *std::max_element(recent_.end() - static_cast<std::ptrdiff_t>(span), recent_.end());
    // Shorter windows would make the minimum too low: above, the 5 is skipped and the minimum is
    // 3.
    if (cycles_ >= window) {
        smallestWhole_ = sawWhole_ ? std::min(smallestWhole_, latest_) : latest_;
        sawWhole_ = true;
    }
    largest_ = std::max(largest_, latest_);
    touchedSum_ += seen;
    peakNow_ = std::max(peakNow_, held);
    return latest_;
}

WorkingSetResults WorkingSetSeries::results() const {
    WorkingSetResults r;
    r.cycles = cycles_;
    r.minimum = sawWhole_ ? smallestWhole_ : latest_;
    r.recommended = largest_;
    // Pages touched again are summed again, hence the cap: a sum of 19 with a peak of 12 held
    // gives 12.
    r.accessed = saturate32(std::min<std::uint64_t>(touchedSum_, peakNow_));
    return r;
}

} // namespace theseus0
