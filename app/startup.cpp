#include "app/startup.h"

#include "app/main_window_proc.h"
#include "platform/dos/dos.h"
#include "platform/pm/pm.h"
#include "platform/pm/profile.h"
#include "resources/veltrix_resources.h"
#include "shared/product.h"

#include <utility>

namespace {

HAB hab = NULLHANDLE;
HMQ hmq = NULLHANDLE;
HEV instanceGuard = NULLHANDLE; // held until the settings are saved at the end

constexpr ULONG kMainFrameFlags = FCF_BORDER | FCF_TASKLIST | FCF_NOBYTEALIGN | FCF_ACCELTABLE;

// The settings could not be saved where they belong (standard error has
// heard already): the user is told while there is a screen to tell it on.
void tellOfAFailedSave() {
    char report[1024] = "";
    if (PrfQuerySaveError(report, sizeof report) <= 1) return;
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, report, kProductTitle, 0, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

bool Startup_AcquireInstanceGuard() {
    for (;;) {
        const APIRET rc = DosCreateEventSem(kInstanceGuardName, &instanceGuard, 0, FALSE);
        // Any other failure lets the program run without the guard.
        if (rc != ERROR_DUPLICATE_NAME) return true;
        const ULONG answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, kAnotherCopyText,
                                           kProductTitle, 0, MB_RETRYCANCEL | MB_ICONHAND);
        if (answer == MBID_CANCEL) return false;
    }
}

int Startup_Run(int argc, char** argv) {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    registerVeltrixResources();

    HWND frame = NULLHANDLE;
    if (Startup_AcquireInstanceGuard()) {
        WinRegisterClass(hab, kProductTitle, VeltrixWndProc, CS_SIZEREDRAW, 0);
        ProgramPath = argc > 0 && argv[0] ? argv[0] : "";
        ConfigSysPath = argc > 1 && argv[1] ? argv[1] : "";

        ULONG flags = kMainFrameFlags;
        HWND client = NULLHANDLE;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE | WS_ANIMATE, &flags, kProductTitle,
                                   kProductTitle, 0, NULLHANDLE, ID_MAIN_WINDOW, &client);
        // Without a frame there is nothing to run: clean up and end as usual.
        if (frame) {
            QMSG qmsg;
            while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
                WinDispatchMsg(hab, &qmsg);
        }
    }

    if (frame) WinDestroyWindow(frame);
    // The settings are saved now: a new copy may start, even while a worker
    // of this one still waits in the kernel for a dead drive (the process
    // is not gone until it comes back).
    if (instanceGuard != NULLHANDLE) DosCloseEventSem(std::exchange(instanceGuard, NULLHANDLE));
    tellOfAFailedSave();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
