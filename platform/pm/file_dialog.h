// The standard file dialog: the user picks a file to open or a name to
// save as. It is modal: the queue runs (timers and posted messages keep
// flowing) while it is up, and its owner takes no input.
#pragma once

#include "platform/pm/dialog.h"
#include "platform/pm/pm.h"

// Room for a full Linux path and its NUL.
constexpr ULONG CCHMAXPATH = 4096;

// Dialog flags (FILEDLG::fl). An open dialog is the default.
// FDS_PRELOAD_VOLINFO and FDS_ENABLEFILELB are taken and change nothing
// here: the dialog lists no drives with labels, and its file list is
// usable in both kinds of dialog.
constexpr ULONG FDS_CENTER = 0x0001;          // centred over its parent, else at (x, y)
constexpr ULONG FDS_PRELOAD_VOLINFO = 0x0020; // drives' labels read before it shows
constexpr ULONG FDS_OPEN_DIALOG = 0x0100;
constexpr ULONG FDS_SAVEAS_DIALOG = 0x0200;
constexpr ULONG FDS_ENABLEFILELB = 0x0800; // the file list is usable in a save-as dialog

// How the dialog ended (FILEDLG::lSRC).
constexpr LONG FDS_SUCCESSFUL = 0;         // it ran: lReturn says how the user left it
constexpr LONG FDS_ERR_INVALID_FLAGS = 1;  // flags this dialog does not know, or open and save-as
constexpr LONG FDS_ERR_INVALID_WINDOW = 2; // the parent or owner is no window
constexpr LONG FDS_ERR_INVALID_NAME = 3;   // szFullFile holds no NUL
constexpr LONG FDS_ERR_PATH_TOO_LONG = 4;  // the name chosen does not fit szFullFile

struct FILEDLG {
    ULONG cbSize = sizeof(FILEDLG);    // must be sizeof(FILEDLG)
    ULONG fl = 0;                      // FDS_*
    ULONG ulUser = 0;                  // the caller's own; left alone
    LONG lReturn = 0;                  // out: DID_OK or DID_CANCEL (0 when it could not run)
    LONG lSRC = 0;                     // out: FDS_SUCCESSFUL or FDS_ERR_*
    const char* pszTitle = nullptr;    // null: the dialog's own ("Save As", "Open")
    const char* pszOKButton = nullptr; // null: the dialog's own
    // Without FDS_CENTER: where the lower left corner goes, in the
    // parent's coordinates.
    SHORT x = 0;
    SHORT y = 0;
    // In: the name the dialog starts with (empty: none), a Linux path or a
    // name in the current directory. Out: the full Linux path chosen.
    CHAR szFullFile[CCHMAXPATH] = {};
};

// Shows the dialog (save-as with FDS_SAVEAS_DIALOG; it does not ask about
// replacing an existing file: that is the caller's business), owned by
// hwndOwner (NULLHANDLE or HWND_DESKTOP: by nobody), starting in the
// process's current directory without a type filter. Answers a handle
// (non-zero) once the user has answered: lReturn is DID_OK with the full
// path in szFullFile, or DID_CANCEL (the program ending while it is up
// cancels it too). Answers NULLHANDLE when it could not run (lSRC says
// why; nothing is written when cbSize is wrong).
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, FILEDLG* pfild);
