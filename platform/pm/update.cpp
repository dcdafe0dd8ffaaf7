// What is to be painted: each window's invalid area (a bounding
// rectangle), the canvas windows a frame's paint goes to, scrolling a
// window's pixels and painting what is invalid at once.
#include "platform/pm/rects.h"
#include "platform/pm/ink.h"
#include "platform/pm/core_state.h"

#include "platform/pm/control.h"
#include "platform/pm/gpi.h"
#include "platform/pm/menu.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform::pm {
namespace {

using rects::bounding;
using rects::intersection;
using rects::isEmpty;

RECTL shifted(const RECTL& r, LONG dx, LONG dy) {
    return RECTL{r.xLeft + dx, r.yBottom + dy, r.xRight + dx, r.yTop + dy};
}

RECTL wholeOf(const Window& w) {
    return RECTL{0, 0, w.cx, w.cy};
}

bool isTopFrame(const Window& w) {
    return w.isFrame && (w.parent == HWND_DESKTOP || w.parent == HWND_OBJECT);
}

void collectCanvas(const Window& w, std::vector<HWND>& out) {
    for (HWND c : w.children) {
        const Window* child = findWindow(c);
        if (!child || !child->visible || child->destroying) continue;
        if (isCanvasWindow(c)) out.push_back(c);
        // Inside a control or a menu nothing is painted by a procedure.
        if (child->cls.empty() || child->cls[0] != '#') collectCanvas(*child, out);
    }
}

// The windows an invalidation of `hwnd` reaches: itself, and those inside
// it unless it clips its children (and the caller did not ask for them).
void collectTargets(HWND hwnd, bool includeChildren, std::vector<HWND>& out) {
    const Window* w = findWindow(hwnd);
    if (!w) return;
    if (isCanvasWindow(hwnd)) out.push_back(hwnd);
    if (!includeChildren && (w->style & WS_CLIPCHILDREN)) return;
    for (HWND c : w->children)
        collectTargets(c, true, out);
}

// Marks the targets and has their paints come: queued by the window
// system, or painted by the driver from its own events.
void invalidateTargets(HWND frame, const std::vector<std::pair<HWND, RECTL>>& targets) {
    State& s = state();
    if (targets.empty()) return;
    const bool queue = !frame || s.driver->invalidate(frame);
    for (const auto& [hwnd, rect] : targets) {
        markInvalid(hwnd, &rect);
        if (queue && s.invalid.count(hwnd)) s.paintPending.insert(hwnd);
    }
}

} // namespace

bool isCanvasWindow(HWND hwnd) {
    const Window* w = findWindow(hwnd);
    if (!w || w->isFrame) return false;
    if (const Control* c = findControl(hwnd)) return c->paintsItself(*w);
    return w->cls.empty() || w->cls[0] != '#';
}

std::vector<HWND> canvasWindowsOf(HWND frame) {
    std::vector<HWND> out;
    if (const Window* f = findWindow(frame)) collectCanvas(*f, out);
    return out;
}

void markInvalid(HWND hwnd, const RECTL* rect) {
    const Window* w = findWindow(hwnd);
    if (!w) return;
    RECTL area = rect ? intersection(*rect, wholeOf(*w)) : wholeOf(*w);
    // A window without pixels is still painted, which may size it.
    if (isEmpty(wholeOf(*w)))
        area = wholeOf(*w);
    else if (isEmpty(area))
        return;
    auto& invalid = state().invalid;
    auto it = invalid.find(hwnd);
    if (it == invalid.end())
        invalid.emplace(hwnd, area);
    else
        it->second = bounding(it->second, area);
}

std::optional<RECTL> invalidRectOf(HWND hwnd) {
    const auto& invalid = state().invalid;
    auto it = invalid.find(hwnd);
    const Window* w = findWindow(hwnd);
    if (it == invalid.end() || !w) return std::nullopt;
    // The window may have shrunk since.
    const RECTL inside = intersection(it->second, wholeOf(*w));
    return isEmpty(inside) ? wholeOf(*w) : inside;
}

void takeInvalid(HWND hwnd) {
    state().invalid.erase(hwnd);
}

void invalidateFrameArea(HWND frame, const RECTL& rect) {
    const Window* f = findWindow(frame);
    if (!f || !isTopFrame(*f)) return;
    const RECTL area = intersection(rect, wholeOf(*f));
    if (isEmpty(area)) return;
    std::vector<std::pair<HWND, RECTL>> targets{{frame, area}};
    for (HWND c : canvasWindowsOf(frame)) {
        const POINTL o = originInFrame(c);
        const RECTL inWindow = shifted(area, -o.x, -o.y);
        if (const Window* cw = findWindow(c); cw && !isEmpty(intersection(inWindow, wholeOf(*cw))))
            targets.emplace_back(c, inWindow);
    }
    State& s = state();
    const bool queue = s.driver->invalidate(frame);
    for (const auto& [hwnd, r] : targets) {
        markInvalid(hwnd, &r);
        // The frame's own background: no procedure paints it.
        if (queue && hwnd != frame) s.paintPending.insert(hwnd);
    }
    if (queue) takeInvalid(frame);
}

void canvasWindowPlaced(HWND hwnd, const RECTL& oldInFrame, bool wasShown) {
    const HWND frame = topLevelFrameOf(hwnd);
    if (!frame) return;
    if (wasShown) invalidateFrameArea(frame, oldInFrame);
    if (WinIsWindowVisible(hwnd)) WinInvalidateRect(hwnd, nullptr, FALSE);
}

} // namespace platform::pm

using namespace platform::pm;

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
    const Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    // What was drawn on a control outside its paint goes with the repaint.
    windowInvalidated(hwnd, fIncludeChildren != FALSE);
    const RECTL area = prcl ? *prcl : wholeOf(*w);
    if (!isEmpty(wholeOf(*w)) && isEmpty(intersection(area, wholeOf(*w)))) return TRUE;
    const HWND frame = topLevelFrameOf(hwnd);
    if (frame == hwnd) {
        // The frame's background too, and what lies over it.
        if (fIncludeChildren || !(w->style & WS_CLIPCHILDREN)) {
            invalidateFrameArea(frame, area);
        } else {
            markInvalid(frame, &area);
            if (state().driver->invalidate(frame)) takeInvalid(frame);
        }
        return TRUE;
    }
    if (!frame) {
        // A window in no frame still gets its WM_PAINT.
        markInvalid(hwnd, &area);
        state().paintPending.insert(hwnd);
        return TRUE;
    }
    std::vector<HWND> reached;
    collectTargets(hwnd, fIncludeChildren != FALSE, reached);
    const POINTL origin = originInFrame(hwnd);
    std::vector<std::pair<HWND, RECTL>> targets;
    for (HWND t : reached) {
        const POINTL o = originInFrame(t);
        targets.emplace_back(t, shifted(area, origin.x - o.x, origin.y - o.y));
    }
    invalidateTargets(frame, targets);
    return TRUE;
}

LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL* prclScroll, const RECTL* prclClip,
                     HRGN hrgnUpdate, RECTL* prclUpdate, ULONG fs) {
    if (prclUpdate) *prclUpdate = RECTL{};
    const Window* w = findWindow(hwnd);
    if (!w || hrgnUpdate != NULLHANDLE) return RGN_ERROR;
    const RECTL whole = wholeOf(*w);
    const RECTL scroll = prclScroll ? intersection(*prclScroll, whole) : whole;
    const RECTL clip = prclClip ? intersection(*prclClip, whole) : whole;
    const RECTL area = intersection(scroll, clip);
    if (isEmpty(area) || (dx == 0 && dy == 0)) return RGN_NULL;

    // What was invalid inside moves along; what it leaves stays invalid.
    if (auto invalid = invalidRectOf(hwnd)) {
        const RECTL inside = intersection(*invalid, area);
        if (!isEmpty(inside)) {
            const RECTL moved = intersection(shifted(inside, dx, dy), area);
            markInvalid(hwnd, &moved);
        }
    }
    const HWND frame = topLevelFrameOf(hwnd);
    if (frame) {
        const POINTL o = originInFrame(hwnd);
        state().driver->windowScrolled(frame, hwnd, shifted(area, o.x, o.y), dx, dy);
    }

    // What the move uncovered: a band along the edge it moved away from
    // (both bands when it moved both ways, whose bounding box is the area).
    const LONG width = area.xRight - area.xLeft, height = area.yTop - area.yBottom;
    RECTL uncovered = area;
    if (std::abs(dx) < width && std::abs(dy) < height) {
        RECTL across{}, along{};
        if (dx > 0) across = RECTL{area.xLeft, area.yBottom, area.xLeft + dx, area.yTop};
        if (dx < 0) across = RECTL{area.xRight + dx, area.yBottom, area.xRight, area.yTop};
        if (dy > 0) along = RECTL{area.xLeft, area.yBottom, area.xRight, area.yBottom + dy};
        if (dy < 0) along = RECTL{area.xLeft, area.yTop + dy, area.xRight, area.yTop};
        uncovered = bounding(across, along);
    }
    if (prclUpdate) *prclUpdate = uncovered;
    if (fs & SW_INVALIDATERGN) WinInvalidateRect(hwnd, &uncovered, FALSE);
    return RGN_RECT;
}

BOOL WinUpdateWindow(HWND hwnd) {
    State& s = state();
    if (!findWindow(hwnd)) return FALSE;
    // Paints the window system queued, of the window and those inside it.
    std::vector<HWND> due;
    for (HWND pending : s.paintPending)
        for (HWND p = pending; p && p != HWND_DESKTOP && p != HWND_OBJECT;
             p = WinQueryWindow(p, QW_PARENT))
            if (p == hwnd) {
                due.push_back(pending);
                break;
            }
    for (HWND window : due)
        if (s.paintPending.erase(window) && findWindow(window))
            dispatchPaint(QMSG{window, WM_PAINT, 0, 0, 0, {}});
    if (const HWND frame = topLevelFrameOf(hwnd); frame && findWindow(frame))
        s.driver->updateNow(frame);
    return TRUE;
}
