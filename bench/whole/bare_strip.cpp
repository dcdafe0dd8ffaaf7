// The floor the whole-program figures are compared with: a frameless
// stay-on-top Qt 6 widget that shows one line and repaints it once a
// second, as a plain Qt program would write it (QStaticText keeps the laid
// out line and Qt's glyph cache the glyphs). No sampling, no window system
// of our own. Usage: veltrix_bare_strip [font pixel size]
#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QScreen>
#include <QStaticText>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {

class Strip final : public QWidget {
  public:
    explicit Strip(int pixelSize)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setWindowTitle(QStringLiteral("Bare strip"));
        font_ = QFont(QStringLiteral("Nimbus Sans"));
        font_.setPixelSize(pixelSize);
        line_.setTextFormat(Qt::PlainText);
        update_line();
        const QFontMetrics fm(font_);
        // As wide as the line will ever get, so the window never resizes.
        resize(fm.horizontalAdvance(QStringLiteral("00,000 / 0,000,000 Kb  00:00:00 ")) + 4,
               fm.height() + 2);
        if (QScreen* s = QGuiApplication::primaryScreen())
            move(s->geometry().bottomRight() - QPoint(width(), height()) + QPoint(1, 1));
        tick_.setTimerType(Qt::PreciseTimer);
        connect(&tick_, &QTimer::timeout, this, [this] {
            update_line();
            update();
        });
        tick_.start(1000);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x00, 0xFF, 0xFF));
        p.setPen(QColor(0x00, 0x00, 0xFF));
        p.setFont(font_);
        p.drawStaticText(2, 1, line_);
    }

  private:
    // What the small form shows: swap size, free space and the time.
    void update_line() {
        line_.setText(QStringLiteral("64 / 1,234,567 Kb  ") +
                      QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")));
        line_.prepare(QTransform(), font_);
    }

    QFont font_;
    QStaticText line_;
    QTimer tick_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Strip strip(argc > 1 ? std::atoi(argv[1]) : 11);
    strip.show();
    return app.exec();
}
