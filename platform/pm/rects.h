// Rectangle arithmetic of the window system (x right, y up; a rectangle
// holds [xLeft, xRight) x [yBottom, yTop)).
#pragma once

#include "platform/base_types.h"

#include <algorithm>

namespace platform::pm::rects {

inline bool isEmpty(const RECTL& r) {
    return r.xRight <= r.xLeft || r.yTop <= r.yBottom;
}

inline RECTL intersection(const RECTL& a, const RECTL& b) {
    return RECTL{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom),
                 std::min(a.xRight, b.xRight), std::min(a.yTop, b.yTop)};
}

// The smallest rectangle holding both; an empty one adds nothing.
inline RECTL bounding(const RECTL& a, const RECTL& b) {
    if (isEmpty(a)) return b;
    if (isEmpty(b)) return a;
    return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom),
                 std::max(a.xRight, b.xRight), std::max(a.yTop, b.yTop)};
}

} // namespace platform::pm::rects
