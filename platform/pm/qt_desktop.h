// For the Qt driver only: the desktop's clipboard, the standard file dialog
// and the mouse pointer, shown with Qt.
#pragma once

#include "platform/pm/driver.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <string>

class QMimeData;

namespace platform::pm {

// The CLIPBOARD selection. Text is handed to the desktop with "\n" line
// ends, as UTF-8 when its bytes are well-formed UTF-8 (the local code page
// here), else as Latin-1, byte for byte, so that no byte turns into a
// replacement character. Text from other programs comes back as UTF-8 with
// "\r\n" line ends.
class QtClipboard {
  public:
    void setText(const std::string& text);
    void empty();
    DesktopClipboard contents();

  private:
    // What we put there; Qt deletes it once another program takes the
    // clipboard over.
    QPointer<QMimeData> ours_;
};

// Runs a QFileDialog of Qt's own (not the desktop's native one, which may
// be missing), modal to the owner frame's window.
std::optional<std::string> runQtFileDialog(const FileDialogRequest& request,
                                           const std::function<bool()>& runQueueOnce);

// The pointer as an override cursor over all the program's windows; the
// arrow is no override at all.
class QtPointer {
  public:
    QtPointer() = default;
    ~QtPointer();
    QtPointer(const QtPointer&) = delete;
    QtPointer& operator=(const QtPointer&) = delete;
    void show(PointerShape shape);

  private:
    bool overriding_ = false;
};

} // namespace platform::pm
