#include "platform/pm/monitors.h"

#include "platform/pm/core_state.h"

#include <algorithm>

namespace platform::pm {
namespace {

long long overlap(const RECTL& a, const RECTL& b) {
    const long long cx = std::min(a.xRight, b.xRight) - std::max(a.xLeft, b.xLeft);
    const long long cy = std::min(a.yTop, b.yTop) - std::max(a.yBottom, b.yBottom);
    return cx > 0 && cy > 0 ? cx * cy : 0;
}

// How far apart two rectangles are (0 when they touch or meet), squared.
long long gap(const RECTL& a, const RECTL& b) {
    const long long dx = std::max<long long>({0, b.xLeft - a.xRight, a.xLeft - b.xRight});
    const long long dy = std::max<long long>({0, b.yBottom - a.yTop, a.yBottom - b.yTop});
    return dx * dx + dy * dy;
}

} // namespace

std::vector<Monitor> desktopMonitors() {
    std::vector<Monitor> monitors = currentDriver().monitors();
    if (monitors.empty()) {
        const ScreenSize screen = currentDriver().screenSize();
        const RECTL all{0, 0, screen.cx, screen.cy};
        monitors.push_back(Monitor{all, all});
    }
    return monitors;
}

int monitorHolding(const std::vector<Monitor>& monitors, const RECTL& rect) {
    int best = -1;
    long long bestOverlap = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const long long o = overlap(monitors[i].rect, rect);
        if (o > bestOverlap) {
            bestOverlap = o;
            best = static_cast<int>(i);
        }
    }
    if (best >= 0) return best;
    // On none of them (an empty rectangle, or one beyond every edge): the
    // nearest, measured to its lower left corner when it has no area.
    long long bestGap = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const long long g = gap(monitors[i].rect, rect);
        if (best < 0 || g < bestGap) {
            bestGap = g;
            best = static_cast<int>(i);
        }
    }
    return best;
}

RECTL workAreaFor(const RECTL& rect) {
    const std::vector<Monitor> monitors = desktopMonitors();
    return monitors[static_cast<std::size_t>(monitorHolding(monitors, rect))].workArea;
}

RootBox monitorLessStruts(const RootBox& monitor, const std::vector<PanelStrut>& struts,
                          long rootCx, long rootCy) {
    RootBox area = monitor;
    // A band counts where it reaches into the monitor and ends inside it:
    // struts are measured from the root's edges, so a panel on a monitor
    // that does not touch that edge has a band across the monitors between.
    const auto reaches = [&](long x0, long y0, long x1, long y1) {
        return x0 < monitor.x1 && monitor.x0 < x1 && y0 < monitor.y1 && monitor.y0 < y1;
    };
    const auto insideX = [&](long x) { return monitor.x0 < x && x < monitor.x1; };
    const auto insideY = [&](long y) { return monitor.y0 < y && y < monitor.y1; };
    for (const PanelStrut& s : struts) {
        if (s.left > 0 && insideX(s.left) && reaches(0, s.leftY0, s.left, s.leftY1 + 1))
            area.x0 = std::max(area.x0, s.left);
        const long right = rootCx - s.right;
        if (s.right > 0 && insideX(right) && reaches(right, s.rightY0, rootCx, s.rightY1 + 1))
            area.x1 = std::min(area.x1, right);
        if (s.top > 0 && insideY(s.top) && reaches(s.topX0, 0, s.topX1 + 1, s.top))
            area.y0 = std::max(area.y0, s.top);
        const long bottom = rootCy - s.bottom;
        if (s.bottom > 0 && insideY(bottom) && reaches(s.bottomX0, bottom, s.bottomX1 + 1, rootCy))
            area.y1 = std::min(area.y1, bottom);
    }
    area.x1 = std::max(area.x1, area.x0);
    area.y1 = std::max(area.y1, area.y0);
    return area;
}

} // namespace platform::pm
