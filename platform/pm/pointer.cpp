// The pointer's state; the driver shows it.
#include "platform/pm/pointer.h"

#include "platform/pm/core_state.h"

namespace platform::pm {
namespace {

// System pointers get handles of their own, apart from windows' handles.
constexpr HPOINTER kSystemPointerBase = 0x00010000;

struct SystemPointer {
    LONG iptr;
    PointerShape shape;
};
constexpr SystemPointer kSystemPointers[] = {
    {SPTR_ARROW, PointerShape::Arrow},
    {SPTR_TEXT, PointerShape::Text},
    {SPTR_WAIT, PointerShape::Wait},
    {SPTR_MOVE, PointerShape::Move},
};

// Adds the id to the base, so SPTR_WAIT (3) becomes 0x00010003.
constexpr HPOINTER handleOf(LONG iptr) {
    return kSystemPointerBase + static_cast<HPOINTER>(iptr);
}

constexpr HPOINTER kArrow = handleOf(SPTR_ARROW);

// The pointer shown now; the arrow until the program sets another.
HPOINTER current = kArrow;

// NULLHANDLE is a valid request and yields Hidden; an empty result means an unknown handle, which
// callers must test for.
std::optional<PointerShape> shapeOf(HPOINTER hptr) {
    if (hptr == NULLHANDLE) return PointerShape::Hidden;
    for (const SystemPointer& p : kSystemPointers)
        if (handleOf(p.iptr) == hptr) return p.shape;
    return std::nullopt;
}

// Records the handle before telling the driver, and skips the driver when nothing changes. The
// driver pointer is used unchecked, so callers test initialized first.
void show(HPOINTER hptr, PointerShape shape) {
    if (hptr == current) return;
    current = hptr;
    state().driver->pointerShapeChanged(shape);
}

} // namespace

// A hidden pointer differs from kArrow too, so the arrow also returns after WinSetPointer with
// NULLHANDLE.
void pointerBeforeWaiting() {
    if (state().initialized && current != kArrow) show(kArrow, PointerShape::Arrow);
}

// Resets the handle without calling the driver, so a later start begins with the arrow.
void pointerTerminate() {
    current = kArrow;
}

} // namespace platform::pm

using namespace platform::pm;

HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL) {
    if (!state().initialized || hwndDesktop != HWND_DESKTOP) return NULLHANDLE;
    for (const SystemPointer& p : kSystemPointers)
        if (p.iptr == iptr) return handleOf(iptr);
    return NULLHANDLE;
}

BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptr) {
    if (!state().initialized || hwndDesktop != HWND_DESKTOP) return FALSE;
    const auto shape = shapeOf(hptr);
    if (!shape) return FALSE;
    show(hptr, *shape);
    return TRUE;
}

// NULLHANDLE means either that the pointer is hidden or that the query was refused.
HPOINTER WinQueryPointer(HWND hwndDesktop) {
    if (!state().initialized || hwndDesktop != HWND_DESKTOP) return NULLHANDLE;
    return current;
}
