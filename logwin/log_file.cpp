// Save, Copy and Clear: the whole log at once, to a file the user chooses,
// to the clipboard, or gone.
#include "logwin/log_text.h"
#include "logwin/log_window.h"

#include "platform/clock.h"
#include "platform/dos/dos.h"
#include "platform/dos/memory.h"
#include "platform/pm/clipboard.h"
#include "platform/pm/file_dialog.h"
#include "platform/pm/pointer.h"
#include "resources/veltlog_ids.h"
#include "shared/messages.h"
#include "shared/product.h"

#include <cstring>
#include <ctime>

namespace {

// Characters taken from the strip, without the terminating zero; a longer text is cut.
constexpr ULONG kStripTextMax = 199;

constexpr const char* kReadOnlyText = "This file is read-only. Access is denied.";
constexpr const char* kOverwriteQuestion = "This file already exits. Overwrite ?";
constexpr const char* kAccessErrorText = "Error accessing this file.";
constexpr const char* kWriteErrorText =
    "Error writing this file. The log was not saved; a file that was there is unchanged.";

// Takes the text as the strip window shows it, so Save and Copy both carry what the user sees. The
// buffer starts empty, so a failed query gives an empty string.
std::string extremaText() {
    char text[kStripTextMax + 1] = "";
    WinQueryWindowText(logWindow.strip, sizeof text, text);
    return text;
}

void waitPointer(bool on) {
    WinSetPointer(HWND_DESKTOP,
                  WinQuerySysPointer(HWND_DESKTOP, on ? SPTR_WAIT : SPTR_ARROW, FALSE));
}

// The file's name serves as the title of the box.
void tell(HWND client, const char* file, const char* text) {
    WinMessageBox(HWND_DESKTOP, client, text, file, 0, MB_OK | MB_ERROR);
}

// Whether the chosen file may be written, asking before an existing one is
// replaced.
bool mayWrite(HWND client, const char* file) {
    HFILE hf = 0;
    ULONG action = 0;
    // A trial open: without a create or replace flag it neither makes a missing file nor empties
    // an existing one.
    const APIRET rc = DosOpen(file, &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                              OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr);
    if (rc == ERROR_ACCESS_DENIED || rc == ERROR_SHARING_VIOLATION) {
        tell(client, file, kReadOnlyText);
        return false;
    }
    // Other errors, such as a bad path, also pass here; writeWhole then meets them and
    // LogFile_Save reports them.
    if (rc != NO_ERROR) return true; // not there yet
    // Closed before the question, so the file is not held open while the user decides.
    DosClose(hf);
    return WinMessageBox(HWND_DESKTOP, client, kOverwriteQuestion, file, 0,
                         MB_YESNO | MB_INFORMATION) == MBID_YES;
}

// Writes the file whole or not at all (what DosOpen's replacing gives).
APIRET writeWhole(const char* file, const std::string& text) {
    HFILE hf = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(file, &hf, &action, 0, FILE_NORMAL,
                        OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                        OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr);
    if (rc != NO_ERROR) return rc;
    ULONG written = 0;
    const APIRET wrc = DosWrite(hf, text.data(), static_cast<ULONG>(text.size()), &written);
    // The handle is closed even after a failed write. The write's error is the one returned; an
    // error from closing counts only when the write succeeded.
    rc = DosClose(hf);
    return wrc != NO_ERROR ? wrc : rc;
}

} // namespace

void LogFile_Save(HWND client) {
    if (LogWindow_Store().empty()) return;
    FILEDLG dialog{};
    dialog.cbSize = sizeof dialog;
    dialog.fl = FDS_SAVEAS_DIALOG | FDS_CENTER | FDS_PRELOAD_VOLINFO | FDS_ENABLEFILELB;
    if (!WinFileDlg(HWND_DESKTOP, logWindow.frame, &dialog) || dialog.lReturn != DID_OK) return;
    // Points into the dialog structure, which therefore has to live until the last message about
    // the file.
    const char* file = dialog.szFullFile;
    if (!mayWrite(client, file)) return;

    waitPointer(true);
    const std::time_t now = platform::clock().timeOfDay();
    // localtime returns storage shared with other calls, so the result is copied; if it returns
    // null, the fields stay zero.
    struct tm local {};
    if (const struct tm* t = std::localtime(&now)) local = *t;
    const std::string text = LogText_SavedFile(LogWindow_Store(), extremaText(), local);
    // The file is written whole or not at all: a full disk leaves the old
    // one as it was, and says so.
    const APIRET rc = writeWhole(file, text);
    // The arrow comes back before any error box is shown.
    waitPointer(false);
    if (rc == ERROR_ACCESS_DENIED || rc == ERROR_PATH_NOT_FOUND || rc == ERROR_FILE_NOT_FOUND)
        tell(client, file, kAccessErrorText);
    else if (rc != NO_ERROR)
        tell(client, file, kWriteErrorText);
}

void LogFile_Copy(HWND) {
    const LogStore& log = LogWindow_Store();
    if (log.empty()) return;
    waitPointer(true);
    const std::string text = LogText_Clipboard(log, extremaText());
    void* block = nullptr;
    // Data passed by pointer has to be in giveable shared memory for the clipboard to take it
    // over. The extra byte is for the terminating zero that CF_TEXT needs. If the allocation
    // fails, the clipboard keeps its old contents.
    if (DosAllocSharedMem(&block, nullptr, static_cast<ULONG>(text.size() + 1),
                          PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE) == NO_ERROR) {
        std::memcpy(block, text.c_str(), text.size() + 1);
        const HAB hab = logWindow.hab;
        if (WinOpenClipbrd(hab)) {
            // The old contents go first, and only once the new block is ready to replace them.
            WinEmptyClipbrd(hab);
            // From here the block is the clipboard's.
            if (!WinSetClipbrdData(hab, reinterpret_cast<ULONG_PTR>(block), CF_TEXT, CFI_POINTER))
                DosFreeMem(block);
            WinCloseClipbrd(hab);
        } else {
            // The clipboard could not be opened, so the block is still owned here.
            DosFreeMem(block);
        }
    }
    waitPointer(false);
}

void LogFile_Clear(HWND client) {
    if (WinMessageBox(HWND_DESKTOP, client, "Are you sure you want to clear this window?",
                      kProductTitle, 0, MB_YESNO | MB_ICONQUESTION) != MBID_YES)
        return;
    // The width and the lines are reset before UM_LOGRECALC. That message is sent, not posted, so
    // the recalculation runs at once and must already find the log empty.
    logWindow.view.widestLine = 0;
    // This also drops the note about removed lines and its count, so the new log starts without
    // them.
    LogWindow_Store().clear();
    WinSendMsg(client, UM_LOGRECALC, 0, 0);
    LogWinParams& p = *logModule.block;
    // Set in the program's shared record before the message goes out, so it is in place when the
    // main window handles it.
    p.fLogNow = 1;
    // Posted in the form of a tick of the sampling timer, so the main window gets it without
    // waiting for the next real one, and after this function has gone on.
    WinPostMsg(p.hwndMain, WM_TIMER, MPFROMLONG(TIMER_SAMPLE), 0);
    WinInvalidateRect(client, nullptr, FALSE);
}
