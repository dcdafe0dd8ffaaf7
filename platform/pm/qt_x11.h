// What Qt does not tell about top-level windows on X11: the desktop's
// stacking order and whether other windows cover one completely.
#pragma once

#include "platform/pm/monitors.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace platform::pm {

// True when the windows stacked above `window` cover every pixel of it.
// False where there is no X11 display (nothing can be known).
bool x11FullyCovered(const QWidget* window);

// Raises the window to the top of the stacking order without giving it the
// focus: through the window manager when there is one (_NET_RESTACK_WINDOW,
// which window managers honour where a plain raise may be refused).
void raiseWithoutActivating(QWidget* window);

// Hands the activation from `window` to the window below it in the stacking
// order (through the window manager), or to nobody when there is none.
void x11ActivateAnotherWindow(const QWidget* window);

// The panels' struts on the current workspace (the window manager's
// clients with _NET_WM_STRUT_PARTIAL or _NET_WM_STRUT), with the root's
// size; none where there is no X11 display. Read again only after the
// window manager's client list, work area or current workspace changed.
struct X11Struts {
    std::vector<PanelStrut> struts;
    long rootCx = 0, rootCy = 0;
};
std::optional<X11Struts> x11PanelStruts();

// What the helpers asked of the X server so far, for tests and benchmarks
// that watch for round trips coming back.
struct X11Counts {
    unsigned long atomRequests = 0;  // InternAtom round trips
    unsigned long stackingReads = 0; // stacking order read (property or tree)
    unsigned long supportReads = 0;  // _NET_SUPPORTED read
    unsigned long raises = 0;        // restack requests sent
    unsigned long strutReads = 0;    // the panels' struts read
};
X11Counts x11Counts();

} // namespace platform::pm
