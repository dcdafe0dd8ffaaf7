/*
 * Runs a Qt file dialog as a blocking call on top of the program's own message loop and returns
 * the chosen path, or nothing on cancel. The dialog is filled from the request and shown without a
 * nested Qt loop. The caller's runQueueOnce is then called again and again until the finished
 * signal sets a flag, the callback returns false or the dialog is no longer visible.
 */
#include "platform/pm/qt_desktop.h"
#include "platform/pm/qt_frames.h"
#include "platform/pm/qt_screen.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>

namespace platform::pm {

std::optional<std::string> runQtFileDialog(const FileDialogRequest& request,
                                           const std::function<bool()>& runQueueOnce) {
    QFileDialog dialog(qtFrameWidget(request.ownerFrame));
    // Qt's own dialog works on every desktop (a native one may be missing
    // or run a loop of its own).
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::WindowModal);
    if (request.saveAs) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The program asks about replacing a file itself.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!request.title.empty())
        dialog.setWindowTitle(QString::fromLocal8Bit(request.title.c_str()));
    if (!request.okButton.empty())
        dialog.setLabelText(QFileDialog::Accept, QString::fromLocal8Bit(request.okButton.c_str()));
    dialog.setDirectory(QFile::decodeName(request.startDirectory.c_str()));
    if (!request.initialName.empty())
        dialog.selectFile(QFile::decodeName(request.initialName.c_str()));

    bool answered = false;
    bool accepted = false;
    QObject::connect(&dialog, &QDialog::finished, [&](int result) {
        answered = true;
        accepted = result == QDialog::Accepted;
    });
    dialog.show();
    if (request.at) {
        const QRect frame = dialog.frameGeometry();
        // The request counts y upwards to the dialog's lower edge, Qt counts down to the top: with
        // a bottom of 1080, y 100 and a frame 400 high, the top goes to 580.
        dialog.move(request.at->x, qtDesktopBottom() - request.at->y - frame.height());
    }
    dialog.raise();
    dialog.activateWindow();
    while (!answered) {
        if (!runQueueOnce()) break;
        // Closed by the window manager: cancelled.
        if (!answered && !dialog.isVisible()) break;
    }
    dialog.hide();
    if (!answered || !accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    // QDir takes the whole file name as its path, so absolutePath keeps the last part, and
    // cleanPath folds "a/../b" into "b".
    const QByteArray path = QFile::encodeName(QDir::cleanPath(QDir(files.first()).absolutePath()));
    return path.toStdString();
}

} // namespace platform::pm
