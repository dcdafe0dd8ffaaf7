/*
 * Shows palette windows whose swatches and font faces start drags, and turns what is dropped on a
 * frame into an item for the driver. Each drag packs a colour or a size-and-face text into MIME
 * data. On the receiving side, qtFrameDragEvent flips the position to y up, has qtDroppedItem read
 * that data, and asks the driver whether the frame takes it. QtPalettes makes each window on its
 * first opening and deletes those still alive when it is destroyed.
 */
#include "platform/pm/qt_palettes.h"

#include "platform/pm/desktop.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstring>

namespace platform::pm {
namespace {

using L = PaletteLayout;

// Swatches run left to right, then down, 32 pixels apart: index 0 sits at (6, 6) and index
// kPaletteColumns at (6, 38). Painting and hit testing both use this, so they cannot disagree.
QRect swatchRect(int index) {
    return QRect(L::kMargin + (index % kPaletteColumns) * (L::kSwatch + L::kGap),
                 L::kMargin + (index / kPaletteColumns) * (L::kSwatch + L::kGap), L::kSwatch,
                 L::kSwatch);
}

class ColorPaletteWindow final : public QWidget {
  public:
    explicit ColorPaletteWindow(DesktopPalette palette) : colours_(paletteColors(palette)) {
        setWindowTitle(palette == DesktopPalette::Color ? kColorPaletteTitle
                                                        : kHiResColorPaletteTitle);
        // Rounds up, so a partly filled last row still gets its full height.
        const int rows = (static_cast<int>(colours_.size()) + kPaletteColumns - 1) / kPaletteColumns;
        setFixedSize(2 * L::kMargin + kPaletteColumns * (L::kSwatch + L::kGap) - L::kGap,
                     2 * L::kMargin + rows * (L::kSwatch + L::kGap) - L::kGap);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(Qt::black);
        for (std::size_t i = 0; i < colours_.size(); ++i) {
            const QRect r = swatchRect(static_cast<int>(i));
            p.fillRect(r, QColor::fromRgb(static_cast<QRgb>(colours_[i])));
            // A one-pixel outline covers one pixel more than its rectangle each way, so 27 by 27
            // keeps the frame within the 28-pixel swatch.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        // Cleared first, so a press in a gap or with another button leaves no swatch armed for
        // dragging.
        pressed_ = -1;
        if (event->button() != Qt::LeftButton) return;
        for (std::size_t i = 0; i < colours_.size(); ++i)
            if (swatchRect(static_cast<int>(i)).contains(event->position().toPoint()))
                pressed_ = static_cast<int>(i);
        pressedAt_ = event->position().toPoint();
    }

    void mouseReleaseEvent(QMouseEvent*) override { pressed_ = -1; }

    // A swatch dragged far enough becomes a colour on the move.
    void mouseMoveEvent(QMouseEvent* event) override {
        if (pressed_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
        if ((event->position().toPoint() - pressedAt_).manhattanLength() <
            QApplication::startDragDistance())
            return;
        const QColor colour = QColor::fromRgb(static_cast<QRgb>(colours_[static_cast<std::size_t>(pressed_)]));
        // Disarmed before exec, which runs its own event loop and may swallow the release;
        // otherwise a later move could start the same drag again.
        pressed_ = -1;
        auto* mime = new QMimeData;
        mime->setColorData(colour);
        QPixmap look(L::kSwatch, L::kSwatch);
        look.fill(colour);
        // Qt deletes the drag object once it is done, and the drag owns the MIME data, so neither
        // is deleted here.
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->setPixmap(look);
        drag->exec(Qt::CopyAction);
    }

  private:
    std::vector<ULONG> colours_;
    int pressed_ = -1;
    QPoint pressedAt_;
};

// Its rows carry the face; a drag carries the face at the chosen size.
class FaceList final : public QListWidget {
  public:
    FaceList(QWidget* parent, QComboBox* sizes) : QListWidget(parent), sizes_(sizes) {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setUniformItemSizes(true);
    }

  protected:
    QStringList mimeTypes() const override { return {QString::fromLatin1(kFontMimeType)}; }
    // The size is read when the drag starts, so a change in the combo box counts for the next drag
    // without touching the rows. Size 10 and row Helv give "10.Helv"; characters outside Latin-1
    // become '?'.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        if (items.isEmpty()) return nullptr;
        auto* mime = new QMimeData;
        const QString text = sizes_->currentText() + QLatin1Char('.') + items.front()->text();
        mime->setData(QString::fromLatin1(kFontMimeType), text.toLatin1());
        return mime;
    }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }

  private:
    QComboBox* sizes_;
};

class FontPaletteWindow final : public QWidget {
  public:
    FontPaletteWindow() {
        setWindowTitle(kFontPaletteTitle);
        setFixedSize(240, 320);
        auto* sizes = new QComboBox(this);
        for (int size : kPaletteFontSizes)
            sizes->addItem(QString::number(size));
        sizes->setCurrentText(QString::number(kPaletteDefaultFontSize));
        sizes->setGeometry(L::kMargin, L::kMargin, 80, L::kFontListTop - 2 * L::kMargin);
        auto* list = new FaceList(this, sizes);
        list->setFrameShape(QFrame::NoFrame);
        list->setGeometry(L::kMargin, L::kFontListTop, width() - 2 * L::kMargin,
                          height() - L::kFontListTop - L::kMargin);
        std::vector<std::string> installed;
        for (const QString& family : QFontDatabase::families())
            installed.push_back(family.toStdString());
        for (const std::string& face : paletteFontFaces(installed)) {
            auto* item = new QListWidgetItem(QString::fromStdString(face), list);
            item->setSizeHint(QSize(list->width(), L::kFontRowHeight));
        }
    }
};

bool ctrlHeld(const QDropEvent& event) {
    // The key state of the event may lag behind a key pressed during the
    // drag; the server's own answer does not.
    return ((event.modifiers() | QGuiApplication::queryKeyboardModifiers()) &
            Qt::ControlModifier) != 0;
}

} // namespace

QtPalettes::QtPalettes() = default;

QtPalettes::~QtPalettes() {
    // The windows have no parent to delete them. A QPointer whose window is already gone yields
    // null, which delete ignores.
    for (auto& [kind, w] : windows_)
        delete w.data();
}

void QtPalettes::open(DesktopPalette palette) {
    QPointer<QWidget>& w = windows_[palette];
    // Closing a window only hides it, so reopening shows the same one; it is made anew only if it
    // was destroyed.
    if (!w) {
        if (palette == DesktopPalette::Font)
            w = new FontPaletteWindow;
        else
            w = new ColorPaletteWindow(palette);
    }
    w->show();
    w->raise();
    w->activateWindow();
}

QWidget* QtPalettes::window(DesktopPalette palette) const {
    auto it = windows_.find(palette);
    return it == windows_.end() ? nullptr : it->second.data();
}

std::optional<DroppedItem> qtDroppedItem(const QMimeData& mime, bool ctrl) {
    DroppedItem item;
    item.ctrl = ctrl;
    // Colour is tried before font, and an invalid colour falls through to the raw channels.
    if (mime.hasColor()) {
        const QColor colour = qvariant_cast<QColor>(mime.colorData());
        if (colour.isValid()) {
            // rgb() fills the top byte with 0xFF; the mask leaves 0xRRGGBB, so red 0xFFFF0000
            // becomes 0xFF0000.
            item.rgb = colour.rgb() & 0xFFFFFF;
            return item;
        }
    }
    // Another program's colour as the X11 selection carries it: red, green,
    // blue and alpha, 16 bits each in the machine's order.
    const QByteArray raw = mime.data(QStringLiteral("application/x-color"));
    if (raw.size() == 8) {
        quint16 channel[4];
        std::memcpy(channel, raw.constData(), sizeof channel);
        // Scales 0..65535 to 0..255, rounding to nearest: 0xFFFF gives 255 and 0x8000 gives 128.
        // The product stays below 2^24, so 32 bits suffice.
        const auto eight = [](quint16 v) { return static_cast<ULONG>((v * 255u + 32767u) / 65535u); };
        item.rgb = (eight(channel[0]) << 16) | (eight(channel[1]) << 8) | eight(channel[2]);
        return item;
    }
    if (mime.hasFormat(QString::fromLatin1(kFontMimeType))) {
        item.kind = DroppedItem::Kind::Font;
        item.fontNameSize = mime.data(QString::fromLatin1(kFontMimeType)).toStdString();
        return item;
    }
    return std::nullopt;
}

void qtFrameDragEvent(HWND frame, int frameHeight, QDropEvent* event, bool dropNow) {
    const QPointF at = event->position();
    // In a frame 100 pixels high, Qt's y 0 becomes 99 and 99.5 becomes 0. Flooring keeps -0.5
    // outside the frame at -1, where a plain cast would give 0.
    const POINTL inFrame{static_cast<LONG>(std::floor(at.x())),
                         frameHeight - 1 - static_cast<LONG>(std::floor(at.y()))};
    const auto item = qtDroppedItem(*event->mimeData(), ctrlHeld(*event));
    // The driver is asked only when the data was understood, and only dropNow hands the item over;
    // moves merely test the spot.
    const bool taken = item && (dropNow ? driverDrop(frame, inFrame, *item)
                                        : driverDropAcceptable(frame, inFrame, *item));
    if (!taken) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace platform::pm
