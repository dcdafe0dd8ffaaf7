// A small window-system program for the end-to-end process list script: a
// titled frame with a task-list entry that opens the real process list
// dialog, and reports on standard output, one line each, what the dialog
// shows and where its controls are, so that the script can act on them with
// the real mouse and keyboard:
//
//   OPEN <n>                        the n-th dialog is up
//   ENTRY <i>|<title>|<pid>|<exe>   what entry i shows when selected
//   CONTROL <id> <x> <y>            a control's centre, x from the dialog's
//                                   left, y from its bottom (platform units)
//   SELECTION <i>                   the entry selected now (each change)
//   CLOSED <n>                      the dialog has ended
//
// SIGUSR1 opens the next dialog; SIGTERM ends the program.
#include "dialogs/process_list_dialog.h"
#include "platform/pm/dialog.h"
#include "platform/pm/gpi.h"
#include "platform/pm/pm.h"
#include "resources/veltrix_ids.h"
#include "resources/veltrix_resources.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace {

volatile std::sig_atomic_t openRequested = 1;
HWND client = 0;
int openings = 0;
bool described = false;
LONG shownSelection = -2;

std::string text(HWND dialog, USHORT id) {
    char buffer[256] = {};
    WinQueryDlgItemText(dialog, id, sizeof buffer, buffer);
    return buffer;
}

LONG selection(HWND dialog) {
    return static_cast<LONG>(LONGFROMMR(WinSendDlgItemMsg(
        dialog, IDC_PROCLIST_WINDOWS, LM_QUERYSELECTION, static_cast<MPARAM>(LIT_FIRST), 0)));
}

void describe(HWND dialog) {
    std::printf("OPEN %d\n", openings);
    const LONG was = selection(dialog);
    const LONG count =
        static_cast<LONG>(WinSendDlgItemMsg(dialog, IDC_PROCLIST_WINDOWS, LM_QUERYITEMCOUNT, 0, 0));
    for (LONG i = 0; i < count; ++i) {
        char title[128] = {};
        WinSendDlgItemMsg(dialog, IDC_PROCLIST_WINDOWS, LM_QUERYITEMTEXT,
                          MPFROM2SHORT(static_cast<USHORT>(i), sizeof title), MPFROMP(title));
        WinSendDlgItemMsg(dialog, IDC_PROCLIST_WINDOWS, LM_SELECTITEM, static_cast<MPARAM>(i),
                          MPFROMLONG(TRUE));
        std::printf("ENTRY %d|%s|%s|%s\n", i, title, text(dialog, IDC_PROCLIST_PID).c_str(),
                    text(dialog, IDC_PROCLIST_PROCESS).c_str());
    }
    if (was >= 0)
        WinSendDlgItemMsg(dialog, IDC_PROCLIST_WINDOWS, LM_SELECTITEM, static_cast<MPARAM>(was),
                          MPFROMLONG(TRUE));
    for (USHORT id :
         {IDC_PROCLIST_WINDOWS, USHORT(DID_OK), IDC_PROCLIST_KILL, IDC_PROCLIST_SWITCH}) {
        SWP swp;
        WinQueryWindowPos(WinWindowFromID(dialog, id), &swp);
        // The list's point is its first item, just inside its top.
        const LONG y = id == IDC_PROCLIST_WINDOWS ? swp.y + swp.cy - 6 : swp.y + swp.cy / 2;
        std::printf("CONTROL %u %d %d\n", id,
                    swp.x + (id == IDC_PROCLIST_WINDOWS ? 20 : swp.cx / 2), y);
    }
}

// The dialog is the active window while it runs.
HWND openDialog() {
    const HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    return WinWindowFromID(active, IDC_PROCLIST_WINDOWS) ? active : NULLHANDLE;
}

MRESULT probeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_TIMER:
        if (const HWND dialog = openDialog()) {
            if (!described) {
                describe(dialog);
                described = true;
            }
            if (const LONG now = selection(dialog); now != shownSelection) {
                std::printf("SELECTION %d\n", now);
                shownSelection = now;
            }
        } else if (openRequested) {
            openRequested = 0;
            ++openings;
            described = false;
            shownSelection = -2;
            // Runs its own loop; the timer keeps ticking inside it.
            ProcessListDialog_Open(hwnd);
            std::printf("CLOSED %d\n", openings);
        }
        return 0;
    case WM_PAINT: {
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        WinEndPaint(hps);
        return 0;
    }
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGUSR1, [](int) { openRequested = 1; });
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    registerVeltrixResources();
    WinRegisterClass(hab, "Process list probe", probeProc, 0, 0);
    ULONG flags = FCF_TITLEBAR | FCF_TASKLIST;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Process list probe",
                                          "Process list probe", 0, 0, 0, &client);
    WinSetWindowPos(frame, HWND_TOP, 20, 20, 240, 60, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    WinStartTimer(hab, client, 1, 100);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
