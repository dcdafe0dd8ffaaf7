// The desktop's monitors and their work areas, beside the desktop window's
// one rectangle: a window belongs on the monitor it mostly lies on, inside
// what the panels there leave free.
#pragma once

#include "platform/pm/driver.h"

#include <vector>

namespace platform::pm {

// The desktop's monitors, the primary first (one covering the screen where
// the desktop tells of none).
std::vector<Monitor> desktopMonitors();

// The monitor a rectangle is on: the one holding the largest part of it,
// or, for a rectangle on none of them, the nearest one; the first of
// equals. -1 for no monitors.
int monitorHolding(const std::vector<Monitor>& monitors, const RECTL& rect);

// The work area of the monitor the rectangle is on.
RECTL workAreaFor(const RECTL& rect);

// Rectangles in the X server's root coordinates: origin top left, y down,
// [x0, x1) x [y0, y1).
struct RootBox {
    long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const RootBox&) const = default;
};

// What a panel keeps to itself (_NET_WM_STRUT_PARTIAL): a band along each
// edge of the root window, as wide as given, over a range along that edge
// (first and last pixel). _NET_WM_STRUT is the same over whole edges.
struct PanelStrut {
    long left = 0, right = 0, top = 0, bottom = 0;
    long leftY0 = 0, leftY1 = 0, rightY0 = 0, rightY1 = 0;
    long topX0 = 0, topX1 = 0, bottomX0 = 0, bottomX1 = 0;
};

// A monitor less the bands of the struts that reach into it and end inside
// it: each takes the monitor's side it lies on back to its inner edge. The
// root is rootCx x rootCy.
RootBox monitorLessStruts(const RootBox& monitor, const std::vector<PanelStrut>& struts,
                          long rootCx, long rootCy);

} // namespace platform::pm
