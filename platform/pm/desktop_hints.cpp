/*
 * Passes the program's wishes for frames, tool tips and the icon on to the driver. Frame keeping
 * and tool tips are first stored in the window's record, and a request that changes nothing there
 * ends without a driver call. The icon is not recorded here.
 */
#include "platform/pm/desktop_hints.h"

#include "platform/pm/core_state.h"

#include <utility>

namespace platform::pm {
namespace {

// Null for an unknown handle, a child window or a frame being destroyed, so callers need only one
// check.
Window* topFrame(HWND frame) {
    Window* w = findWindow(frame);
    return w && w->isFrame && w->parent == HWND_DESKTOP && !w->destroying ? w : nullptr;
}

void changeKeeping(HWND frame, bool FrameKeeping::*field, bool on) {
    Window* w = topFrame(frame);
    if (!w || w->keeping.*field == on) return;
    w->keeping.*field = on;
    state().driver->frameKeepingChanged(frame, w->keeping);
}

} // namespace

void keepFrameAbove(HWND frame, bool on) {
    changeKeeping(frame, &FrameKeeping::above, on);
}

void showFrameOnAllDesktops(HWND frame, bool on) {
    changeKeeping(frame, &FrameKeeping::onAllDesktops, on);
}

FrameKeeping frameKeeping(HWND frame) {
    const Window* w = topFrame(frame);
    return w ? w->keeping : FrameKeeping{};
}

void setProgramIcon(IconImage icon) {
    // Without a driver the icon is dropped, not kept for later.
    if (state().driver) state().driver->programIconSet(icon);
}

void setToolTips(HWND window, std::vector<ToolTip> tips) {
    Window* w = findWindow(window);
    const HWND frame = topLevelFrameOf(window);
    if (!w || !frame || w->destroying) return;
    std::vector<ToolTipArea> areas;
    areas.reserve(tips.size());
    for (ToolTip& t : tips)
        areas.push_back(ToolTipArea{t.rect, std::move(t.key), std::move(t.text)});
    if (areas == w->toolTips) return;
    // The record keeps window coordinates, so the comparison above is unaffected by where the
    // window lies; only the local copy is shifted. With origin.x 100, an xLeft of 5 goes out as
    // 105.
    w->toolTips = areas;
    // The driver places them in the frame, where the window lies now.
    const POINTL origin = originInFrame(window);
    for (ToolTipArea& a : areas)
        a.rect = RECTL{a.rect.xLeft + origin.x, a.rect.yBottom + origin.y, a.rect.xRight + origin.x,
                       a.rect.yTop + origin.y};
    state().driver->toolTipsChanged(frame, window, areas);
}

} // namespace platform::pm
