// Message boxes and file dialogs answered without a screen: tests install
// a responder that sees every box (title, text, style) or file dialog and
// gives the answer.
#pragma once

#include "platform/base_types.h"

#include <functional>
#include <optional>
#include <string>

namespace platform::pm {

struct MessageBoxRequest {
    HWND parent = 0;
    HWND owner = 0;
    ULONG id = 0;
    ULONG style = 0;
    std::string title;
    std::string text;
};

using MessageBoxResponder = std::function<ULONG(const MessageBoxRequest&)>;

// While set, every WinMessageBox goes to the responder instead of the screen.
void setMessageBoxResponder(MessageBoxResponder responder);

// A standard file dialog as WinFileDlg shows it (file_dialog.h).
struct FileDialogRequest {
    HWND parent = 0;
    HWND owner = 0;
    HWND ownerFrame = 0; // the top-level frame of the owner (0: none); its window is the parent
    ULONG flags = 0;     // FDS_*
    bool saveAs = false;
    std::string title;          // empty: the dialog's own ("Save As", "Open")
    std::string okButton;       // empty: the dialog's own
    std::string initialName;    // what the name field starts with (may be empty)
    std::string startDirectory; // the process's current directory
    // Where the dialog's lower left corner goes on the screen (y up); none:
    // centred over its parent (FDS_CENTER).
    std::optional<POINTL> at;
};

// Answers the full name of the file chosen, or nothing when the user cancels.
using FileDialogResponder = std::function<std::optional<std::string>(const FileDialogRequest&)>;

// While set, every WinFileDlg goes to the responder instead of the screen.
void setFileDialogResponder(FileDialogResponder responder);

} // namespace platform::pm
