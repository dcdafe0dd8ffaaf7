// What the program asks of the desktop beyond the platform's own window
// calls: a frame kept above the others, a frame shown on every workspace,
// the program's icon, and tool tips over parts of a window.
#pragma once

#include "platform/pm/driver.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::pm {

// A top-level frame stays above the windows that are not kept above too
// (the window manager keeps it there; raising it is still possible).
void keepFrameAbove(HWND frame, bool on);
// A top-level frame shows on every workspace of the desktop.
void showFrameOnAllDesktops(HWND frame, bool on);
// What the desktop was asked for the frame so far.
FrameKeeping frameKeeping(HWND frame);

// The icon of every window of the program that has none of its own; the
// window system must be running.
void setProgramIcon(IconImage icon);

// A tip over an area of a window (window coordinates, y up). It says
// `key`, or what `text` answers when the tip shows: a text that costs
// lookups is only made when the pointer rests there. The same rectangle
// and key are the same tip.
struct ToolTip {
    RECTL rect;
    std::string key;
    std::function<std::string()> text = {};
};
// The tips a window offers from now on, replacing those it offered before;
// the desktop shows one while the pointer rests on its area. An empty list
// takes them away. Told to the desktop only when they changed.
void setToolTips(HWND window, std::vector<ToolTip> tips);

} // namespace platform::pm
