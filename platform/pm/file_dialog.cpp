// The standard file dialog's rules; the driver shows it, or a test's
// responder answers it.
#include "platform/pm/file_dialog.h"

#include "platform/pm/core_state.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform::pm {

// While a responder is set, WinFileDlg asks it instead of the driver.
void setFileDialogResponder(FileDialogResponder responder) {
    state().fileDialogResponder = std::move(responder);
}

namespace {

// A bit outside this mask makes WinFileDlg fail, so a newly supported flag must be added here too.
constexpr ULONG kKnownFlags =
    FDS_CENTER | FDS_PRELOAD_VOLINFO | FDS_OPEN_DIALOG | FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB;

bool isWindowOrDesktop(HWND hwnd) {
    return hwnd == NULLHANDLE || hwnd == HWND_DESKTOP || findWindow(hwnd) != nullptr;
}

// Given a null buffer, getcwd allocates the result with malloc, hence the free. The root stands in
// when it fails.
std::string currentDirectory() {
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string("/");
}

HWND fail(FILEDLG* pfild, LONG error) {
    pfild->lReturn = 0;
    pfild->lSRC = error;
    return NULLHANDLE;
}

} // namespace

} // namespace platform::pm

using namespace platform::pm;

HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, FILEDLG* pfild) {
    State& s = state();
    // Checked before any write: with another cbSize the caller's layout is unknown, so not even
    // lSRC may be set.
    if (!s.initialized || !pfild || pfild->cbSize != sizeof(FILEDLG)) return NULLHANDLE;
    const ULONG fl = pfild->fl;
    if ((fl & ~kKnownFlags) || ((fl & FDS_OPEN_DIALOG) && (fl & FDS_SAVEAS_DIALOG)))
        return fail(pfild, FDS_ERR_INVALID_FLAGS);
    if (!isWindowOrDesktop(hwndParent) || !isWindowOrDesktop(hwndOwner))
        return fail(pfild, FDS_ERR_INVALID_WINDOW);
    // The name is read below as a C string, which would run past the array if it held no NUL.
    if (!std::memchr(pfild->szFullFile, '\0', sizeof pfild->szFullFile))
        return fail(pfild, FDS_ERR_INVALID_NAME);

    const bool owned = hwndOwner != NULLHANDLE && hwndOwner != HWND_DESKTOP;
    FileDialogRequest request;
    request.parent = hwndParent;
    request.owner = hwndOwner;
    request.ownerFrame = owned ? topLevelFrameOf(hwndOwner) : NULLHANDLE;
    request.flags = fl;
    request.saveAs = (fl & FDS_SAVEAS_DIALOG) != 0;
    request.title = pfild->pszTitle ? pfild->pszTitle : "";
    request.okButton = pfild->pszOKButton ? pfild->pszOKButton : "";
    request.initialName = pfild->szFullFile;
    request.startDirectory = currentDirectory();
    // A parent at (100, 50) with x = 20, y = 30 puts the corner at (120, 80) on the screen.
    if (!(fl & FDS_CENTER)) {
        POINTL origin{0, 0};
        if (hwndParent != NULLHANDLE && hwndParent != HWND_DESKTOP)
            origin = screenOriginOf(hwndParent);
        request.at = POINTL{origin.x + pfild->x, origin.y + pfild->y};
    }

    // Modal, as a dialog of the program's own: the owner takes no input
    // while it is up.
    const bool disableOwner = owned && WinIsWindowEnabled(hwndOwner);
    // An owner that was already disabled is left out, so that it is not enabled afterwards.
    if (disableOwner) WinEnableWindow(hwndOwner, FALSE);
    std::optional<std::string> chosen;
    if (s.fileDialogResponder) {
        chosen = s.fileDialogResponder(request);
    } else {
        // Each call runs the queue once; false means the program is quitting. The flag is read
        // again afterwards because that run may have set it.
        chosen = s.driver->runFileDialog(request, [] {
            if (state().quitDeferred) return false;
            runQueueOnce();
            return !state().quitDeferred;
        });
    }
    // The owner may have been destroyed while the queue ran. This comes before the path checks so
    // that their early return cannot leave it disabled.
    if (disableOwner && WinIsWindow(0, hwndOwner)) WinEnableWindow(hwndOwner, TRUE);

    pfild->lSRC = FDS_SUCCESSFUL;
    if (!chosen || chosen->empty()) {
        pfild->lReturn = DID_CANCEL;
    } else {
        // A relative answer is joined to the starting directory: "a.txt" becomes "/a.txt" in "/"
        // and "/tmp/a.txt" in "/tmp".
        std::string full = *chosen;
        if (full[0] != '/') {
            const std::string& dir = request.startDirectory;
            full = dir + (dir.empty() || dir.back() != '/' ? "/" : "") + full;
        }
        // Equal size fails too, as the NUL needs a byte: 4095 characters is the longest path.
        if (full.size() >= sizeof pfild->szFullFile) return fail(pfild, FDS_ERR_PATH_TOO_LONG);
        std::memcpy(pfild->szFullFile, full.c_str(), full.size() + 1);
        pfild->lReturn = DID_OK;
    }
    // The dialog's window, already gone as the dialog has ended.
    return s.nextHandle++;
}
