// The switch list: the programs' entries of the desktop's task list, each
// with the title shown there and the process behind it, and switching to
// one. On X11 with a window manager these are the windows it lists (every
// program's); without one, the frames of this program created with
// FCF_TASKLIST. Tests replace the list with their own.
#pragma once

#include "platform/pm/driver.h"
#include "platform/pm/pm.h"

#include <vector>

using HSWITCH = LHANDLE;
using HPROGRAM = LHANDLE;

constexpr ULONG MAXNAMEL = 60;

// uchVisibility: shown in the desktop's own task list or kept out of it.
constexpr ULONG SWL_INVISIBLE = 0x01;
constexpr ULONG SWL_GRAYED = 0x02;
constexpr ULONG SWL_VISIBLE = 0x04;
// fbJump
constexpr ULONG SWL_NOTJUMPABLE = 0x01;
constexpr ULONG SWL_JUMPABLE = 0x02;
// bProgType
constexpr ULONG PROG_PM = 3;

struct SWCNTRL {
    HWND hwnd = 0; // the frame when it is one of this program's, else NULLHANDLE
    HWND hwndIcon = 0;
    HPROGRAM hprog = 0;
    ULONG idProcess = 0; // the process behind the window at full width; 0 when not known
    ULONG idSession = 0;
    ULONG uchVisibility = 0;
    ULONG fbJump = 0;
    // The title, cut to fit (whole characters) and shown on one line:
    // control characters and bytes that are no UTF-8 are '?'.
    CHAR szSwtitle[MAXNAMEL + 4] = {};
    ULONG bProgType = 0;
};

struct SWENTRY {
    HSWITCH hswitch = 0;
    SWCNTRL swctl;
};
static_assert(sizeof(SWENTRY) == 100, "switch entries are 100 bytes apart");

// The count, then cswentry entries: allocate sizeof(ULONG) + count *
// sizeof(SWENTRY) bytes and reach entry i at aswentry + i.
struct SWBLOCK {
    ULONG cswentry = 0;
    SWENTRY aswentry[1];
};

// Takes a fresh look at the task list. Without a buffer (or with one too
// small for the count) it answers the number of entries; with one, it
// fills as many entries as fit in cbBuffer bytes and answers how many.
ULONG WinQuerySwitchList(HAB hab, SWBLOCK* pswblk, ULONG cbBuffer);
// Brings the program of an entry to the front and activates its window:
// 0 when asked of the desktop, else non-zero (no such entry, or its window
// has gone).
ULONG WinSwitchToProgram(HSWITCH hswitch);

namespace platform::pm {

// Where the entries come from: the driver's desktop (DesktopTask), this
// program's own frames, or a list a test installs.
class TaskList {
  public:
    virtual ~TaskList() = default;
    virtual std::vector<DesktopTask> tasks() = 0;
    // Activates the task's window; false when it cannot.
    virtual bool activate(const DesktopTask& task) = 0;
};

// Tests only: the list to use instead (nullptr: the desktop's again). Not owned.
void setTaskList(TaskList* replacement);

} // namespace platform::pm
