// WinTrackRect: a modal loop over our own queue while the pointer or the
// arrow keys move a rectangle. There is no drawing on the desktop to show a
// rectangle with, so the frame being moved follows it itself; every step
// goes through WinSetWindowPos, so the frame's own rules (kept on screen,
// corners) see each one.
#include "platform/pm/core_state.h"

#include <algorithm>
#include <cassert>

namespace platform::pm {
namespace {

RECTL offset(RECTL r, LONG dx, LONG dy) {
    return RECTL{r.xLeft + dx, r.yBottom + dy, r.xRight + dx, r.yTop + dy};
}

// Grid and boundary applied to a proposed place of the rectangle.
RECTL constrained(const TRACKINFO& info, RECTL r) {
    if ((info.fs & TF_GRID) && info.cxGrid > 1 && info.cyGrid > 1) {
        const LONG gx = info.cxGrid, gy = info.cyGrid;
        const LONG x =
            (r.xLeft - info.rclBoundary.xLeft + gx / 2) / gx * gx + info.rclBoundary.xLeft;
        const LONG y =
            (r.yBottom - info.rclBoundary.yBottom + gy / 2) / gy * gy + info.rclBoundary.yBottom;
        r = offset(r, x - r.xLeft, y - r.yBottom);
    }
    if (info.fs & TF_ALLINBOUNDARY) {
        const RECTL& b = info.rclBoundary;
        // The right and top edges give way first; a rectangle larger than
        // the boundary keeps its lower left corner inside.
        if (r.xRight > b.xRight) r = offset(r, b.xRight - r.xRight, 0);
        if (r.yTop > b.yTop) r = offset(r, 0, b.yTop - r.yTop);
        if (r.xLeft < b.xLeft) r = offset(r, b.xLeft - r.xLeft, 0);
        if (r.yBottom < b.yBottom) r = offset(r, 0, b.yBottom - r.yBottom);
    } else if (info.fs & TF_PARTINBOUNDARY) {
        // At least one pel stays inside.
        const RECTL& b = info.rclBoundary;
        if (r.xLeft >= b.xRight) r = offset(r, b.xRight - 1 - r.xLeft, 0);
        if (r.xRight <= b.xLeft) r = offset(r, b.xLeft + 1 - r.xRight, 0);
        if (r.yBottom >= b.yTop) r = offset(r, 0, b.yTop - 1 - r.yBottom);
        if (r.yTop <= b.yBottom) r = offset(r, 0, b.yBottom + 1 - r.yTop);
    }
    return r;
}

void moveTo(TrackState& t, RECTL r) {
    t.current = constrained(t.info, r);
    if (t.frame && findWindow(t.frame))
        WinSetWindowPos(t.frame, NULLHANDLE, t.current.xLeft, t.current.yBottom, 0, 0, SWP_MOVE);
}

// The frame whose rectangle is tracked: the one the held press went to when
// it has that size, else a visible top-level frame exactly there.
HWND trackedFrame(const RECTL& r) {
    State& s = state();
    const LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
    if (Window* w = findWindow(s.pressedFrame); w && w->cx == cx && w->cy == cy) return w->hwnd;
    for (auto& [h, w] : s.windows)
        if (w.isFrame && w.parent == HWND_DESKTOP && w.visible && w.x == r.xLeft &&
            w.y == r.yBottom && w.cx == cx && w.cy == cy)
            return h;
    return NULLHANDLE;
}

} // namespace

void driverTrackPointer(POINTL onScreen) {
    TrackState* t = state().track;
    if (!t || t->done) return;
    const bool moved = onScreen.x != t->pointer.x || onScreen.y != t->pointer.y;
    t->pointer = onScreen;
    if (!t->anchor) {
        t->anchor = onScreen;
        return;
    }
    if (!moved) return;
    moveTo(*t, offset(t->base, onScreen.x - t->anchor->x, onScreen.y - t->anchor->y));
}

void driverTrackKey(USHORT vkey) {
    TrackState* t = state().track;
    if (!t || t->done) return;
    LONG dx = 0, dy = 0;
    switch (vkey) {
    case VK_LEFT: dx = -t->info.cxKeyboard; break;
    case VK_RIGHT: dx = t->info.cxKeyboard; break;
    case VK_UP: dy = t->info.cyKeyboard; break;
    case VK_DOWN: dy = -t->info.cyKeyboard; break;
    case VK_NEWLINE:
    case VK_ENTER:
        t->done = true;
        t->accepted = true;
        return;
    case VK_ESC:
        t->done = true;
        t->accepted = false;
        return;
    default: return;
    }
    moveTo(*t, offset(t->current, dx, dy));
    // The pointer goes on from here.
    t->base = t->current;
    if (t->anchor) t->anchor = t->pointer;
}

void driverTrackButtonReleased() {
    State& s = state();
    s.buttonsHeld = 0;
    if (!s.track || s.track->done) return;
    s.track->done = true;
    s.track->accepted = true;
}

} // namespace platform::pm

using namespace platform::pm;

BOOL WinTrackRect(HWND hwnd, HPS, TRACKINFO* pti) {
    assert(pti && "WinTrackRect needs a TRACKINFO");
    State& s = state();
    if (!s.initialized || !pti || s.track) return FALSE;
    assert((pti->fs & TF_MOVE) == TF_MOVE && "WinTrackRect only moves rectangles");
    if (hwnd != HWND_DESKTOP && !findWindow(hwnd)) return FALSE;
    const POINTL origin = hwnd == HWND_DESKTOP ? POINTL{} : screenOriginOf(hwnd);

    TrackState t;
    t.info = *pti;
    t.info.rclTrack = offset(pti->rclTrack, origin.x, origin.y);
    t.info.rclBoundary = offset(pti->rclBoundary, origin.x, origin.y);
    t.start = t.base = t.current = t.info.rclTrack;
    t.pointer = s.pointer;
    t.frame = trackedFrame(t.start);
    if (Window* f = findWindow(t.frame)) t.frameStart = POINTL{f->x, f->y};

    // Started by a press whose button is already up again: that was a click,
    // not a drag, and the rectangle stays where it is.
    const int press = s.dispatchingPress;
    const bool held = press != 0 && (s.buttonsHeld & (1u << (press - 1))) != 0;
    if (press != 0 && !held) return TRUE;
    // A drag moves by as much as the pointer moved since the press, also
    // where it moved on before the press was handled.
    if (held) t.anchor = s.pointer;

    s.track = &t;
    TrackRequest request{t.frame, t.info, held};
    s.driver->trackStarted(request);
    while (!t.done) {
        runQueueOnce();
        // The program is ending: nothing more to track.
        if (state().quitDeferred || !state().initialized) break;
    }
    if (state().initialized) {
        state().track = nullptr;
        state().driver->trackEnded();
    }
    const bool accepted = t.done && t.accepted;
    if (accepted) {
        pti->rclTrack = offset(t.current, -origin.x, -origin.y);
    } else if (t.frame && findWindow(t.frame)) {
        WinSetWindowPos(t.frame, NULLHANDLE, t.frameStart.x, t.frameStart.y, 0, 0, SWP_MOVE);
    }
    return accepted ? TRUE : FALSE;
}
