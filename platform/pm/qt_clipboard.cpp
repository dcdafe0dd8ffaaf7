/*
 * Carries text between the program and the desktop clipboard, converting line ends and encoding on
 * the way. The data object last set is remembered in ours_, by which contents tells the program's
 * own text from another program's.
 */
#include "platform/pm/clipboard_text.h"
#include "platform/pm/qt_desktop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform::pm {

void QtClipboard::setText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    const std::string lines = desktopLineEnds(text);
    // Latin-1 gives every byte a character, so text that is not valid UTF-8 still arrives without
    // replacement characters.
    const QString unicode =
        isUtf8(lines) ? QString::fromUtf8(lines.data(), static_cast<qsizetype>(lines.size()))
                      : QString::fromLatin1(lines.data(), static_cast<qsizetype>(lines.size()));
    auto* data = new QMimeData;
    data->setText(unicode);
    // The clipboard takes ownership of data, so it is not deleted here.
    clipboard->setMimeData(data, QClipboard::Clipboard);
    ours_ = data;
}

void QtClipboard::empty() {
    ours_ = nullptr;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->clear(QClipboard::Clipboard);
}

DesktopClipboard QtClipboard::contents() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return {};
    // Ours while the data we set is still the clipboard's (another
    // program's taking it deletes it).
    if (ours_ && clipboard->mimeData(QClipboard::Clipboard) == ours_.data()) return {};
    ours_ = nullptr;
    DesktopClipboard answer{false, std::nullopt};
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    if (data && data->hasText()) answer.text = platformLineEnds(data->text().toStdString());
    return answer;
}

} // namespace platform::pm
