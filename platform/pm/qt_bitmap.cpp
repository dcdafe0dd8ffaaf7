#include "platform/pm/qt_bitmap.h"

#include "platform/pm/ink.h"
#include "platform/pm/qt_paint.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <map>
#include <vector>
#include <utility>

namespace platform::pm {
namespace {

// Images by bitmap. A bitmap lives as long as its module's resources, so the
// cache holds the bitmap too and stays small (a program has few bitmaps).
struct ImageCache {
    static constexpr std::size_t kMaxImages = 256;
    std::map<const BitmapImage*, std::pair<SharedBitmap, QImage>> images;
};

ImageCache& imageCache() {
    static ImageCache cache;
    return cache;
}

QImage convert(const BitmapImage& b) {
    QImage image(static_cast<int>(b.cx), static_cast<int>(b.cy), QImage::Format_RGB32);
    for (LONG y = 0; y < b.cy; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(b.cy - 1 - y)));
        for (LONG x = 0; x < b.cx; ++x)
            row[x] = 0xFF000000u | b.rgbAt(x, y);
    }
    return image;
}

// Text drawn as ink is rare; it has a font cache of its own.
QtFontCache& inkFonts() {
    static QtFontCache fonts;
    return fonts;
}

class BitmapWidget final : public QWidget {
  public:
    explicit BitmapWidget(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void show(const SharedBitmap& bitmap) {
        if (bitmap == bitmap_) return;
        bitmap_ = bitmap;
        update();
    }

  protected:
    // At the lower left corner, clipped to the static; the rest shows the
    // dialog behind it.
    void paintEvent(QPaintEvent*) override {
        if (!bitmap_) return;
        QPainter p(this);
        p.drawImage(QPoint(0, height() - static_cast<int>(bitmap_->cy)), qtImageOf(bitmap_));
    }

  private:
    SharedBitmap bitmap_;
};

// Lies over the control's widget and paints the ink there, after the
// control painted itself: a pattern ORed in meets the control's pixels.
class InkLayer final : public QWidget {
  public:
    explicit InkLayer(QWidget* control) : QWidget(control) {
        setObjectName(QStringLiteral("veltrixInk"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    void show(const ControlInk& ink) {
        ink_ = ink;
        if (geometry() != parentWidget()->rect()) setGeometry(parentWidget()->rect());
        if (parentWidget()->children().constLast() != this) raise();
        // Ink that covers the whole control hides it: Qt need not paint the
        // control below it first.
        setAttribute(Qt::WA_OpaquePaintEvent, ink.covers(RECTL{0, 0, width(), height()}));
        if (!isVisible()) QWidget::show();
        const RECTL c = ink.changed();
        update(QRect(c.xLeft, height() - c.yTop, c.xRight - c.xLeft, c.yTop - c.yBottom));
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        if (ink_.empty()) return;
        QPainter p(this);
        QtPaintSurface surface(p, height(), inkFonts(), event->region());
        const PaintTarget target{0, POINTL{0, 0}, RECTL{0, 0, width(), height()}};
        ink_.replay(surface, target);
    }

  private:
    ControlInk ink_;
};

} // namespace

QImage qtImageOf(const SharedBitmap& bitmap) {
    if (!bitmap) return QImage();
    ImageCache& cache = imageCache();
    if (auto it = cache.images.find(bitmap.get()); it != cache.images.end())
        return it->second.second;
    if (cache.images.size() >= ImageCache::kMaxImages) cache.images.clear();
    QImage image = convert(*bitmap);
    cache.images.emplace(bitmap.get(), std::make_pair(bitmap, image));
    return image;
}

QImage qtPatternImage(const AreaPattern& pattern, const RECTL& rect, ULONG fore, ULONG back) {
    // An animation fills the same rectangle with the same few patterns again
    // and again: the last images made are kept.
    struct Made {
        AreaPattern pattern;
        RECTL rect;
        ULONG fore, back;
        QImage image;
    };
    static std::vector<Made> made;
    for (const Made& m : made)
        if (m.pattern == pattern && m.rect == rect && m.fore == fore && m.back == back)
            return m.image;
    const int w = std::max(0, static_cast<int>(rect.xRight - rect.xLeft));
    const int h = std::max(0, static_cast<int>(rect.yTop - rect.yBottom));
    QImage image(w, h, QImage::Format_RGB32);
    const QRgb set = 0xFF000000u | fore, clear = 0xFF000000u | back;
    for (int j = 0; j < h; ++j) {
        const LONG y = rect.yTop - 1 - j;
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(j));
        // One row of the pattern, then the row repeated from it.
        QRgb period[8];
        for (int i = 0; i < 8; ++i)
            period[i] = pattern.setAt(rect.xLeft + i, y) ? set : clear;
        for (int i = 0; i < w; ++i)
            row[i] = period[i & 7];
    }
    constexpr std::size_t kKept = 16;
    if (made.size() >= kKept) made.erase(made.begin());
    made.push_back(Made{pattern, rect, fore, back, image});
    return image;
}

QWidget* qtMakeBitmapWidget(QWidget* parent) {
    return new BitmapWidget(parent);
}

bool qtShowBitmap(QWidget* widget, const SharedBitmap& bitmap) {
    auto* b = dynamic_cast<BitmapWidget*>(widget);
    if (!b) return false;
    b->show(bitmap);
    return true;
}

void qtShowInk(QWidget* control, const ControlInk& ink) {
    if (!control) return;
    auto* layer = control->findChild<InkLayer*>(QStringLiteral("veltrixInk"),
                                                Qt::FindDirectChildrenOnly);
    if (!layer) {
        if (ink.empty()) return;
        layer = new InkLayer(control);
    }
    layer->show(ink);
}

} // namespace platform::pm
