// The Qt driver: shows the window system's frames as real top-level windows
// and turns Qt's events into our queue's messages.
#include "platform/pm/core_state.h"
#include "platform/pm/qt_paint.h"

#include "platform/clock.h"
#include "platform/pm/qt_frames.h"
#include "platform/pm/qt_x11.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <map>

namespace platform::pm {
namespace {

// The platform's y axis points up from the bottom of the screen; Qt's down
// from the top.
int screenHeight() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

// What the frames share for painting: the font cache and the frame being
// painted now with its surface.
struct QtPainting {
    QtFontCache fonts;
    HWND frame = 0;
    PaintSurface* surface = nullptr;
};

class QtFrame final : public QWidget {
  public:
    QtFrame(HWND hwnd, ULONG frameFlags, QtPainting& painting)
        : hwnd_(hwnd), frameFlags_(frameFlags), painting_(painting) {
        Qt::WindowFlags flags = Qt::Window;
        if (!(frameFlags & FCF_TITLEBAR)) flags |= Qt::FramelessWindowHint;
        setWindowFlags(flags);
        setAttribute(Qt::WA_DeleteOnClose, false);
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    }

    // Geometry set by the window system itself is not reported back.
    void placeAt(LONG x, LONG y, LONG cx, LONG cy) {
        applying_ = true;
        const QRect r(x, screenHeight() - y - cy, std::max<LONG>(cx, 1), std::max<LONG>(cy, 1));
        setGeometry(r);
        applying_ = false;
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        // The desktop asks to close (task list, window manager): the program decides.
        event->ignore();
        WinPostMsg(hwnd_, WM_CLOSE, 0, 0);
    }

    void moveEvent(QMoveEvent*) override { reportGeometry(); }
    void resizeEvent(QResizeEvent*) override { reportGeometry(); }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        if (frameFlags_ & FCF_BORDER) {
            painter.setPen(QColor(0, 0, 0));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        HWND client = WinWindowFromID(hwnd_, FID_CLIENT);
        if (!client) return;
        // The client's presentation spaces draw through this surface while
        // its WM_PAINT runs, and nowhere once it returns.
        QtPaintSurface surface(painter, height(), painting_.fonts);
        const HWND outerFrame = painting_.frame;
        PaintSurface* outerSurface = painting_.surface;
        painting_.frame = hwnd_;
        painting_.surface = &surface;
        WinSendMsg(client, WM_PAINT, 0, 0);
        painting_.frame = outerFrame;
        painting_.surface = outerSurface;
    }

  private:
    void reportGeometry() {
        if (applying_ || !isVisible()) return;
        const QRect g = geometry();
        driverFrameGeometry(hwnd_, g.x(), screenHeight() - g.y() - g.height(), g.width(),
                            g.height());
    }

    HWND hwnd_;
    ULONG frameFlags_;
    QtPainting& painting_;
    bool applying_ = false;
};

struct ButtonChoice {
    QMessageBox::StandardButton button;
    ULONG result;
    const char* label; // our own label where Qt has no such button
};

std::vector<ButtonChoice> buttonsFor(ULONG style) {
    switch (style & MB_BUTTONMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, MBID_OK, nullptr}, {QMessageBox::Cancel, MBID_CANCEL, nullptr}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, MBID_RETRY, nullptr},
                {QMessageBox::Cancel, MBID_CANCEL, nullptr}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, MBID_ABORT, nullptr},
                {QMessageBox::Retry, MBID_RETRY, nullptr},
                {QMessageBox::Ignore, MBID_IGNORE, nullptr}};
    case MB_YESNO:
        return {{QMessageBox::Yes, MBID_YES, nullptr}, {QMessageBox::No, MBID_NO, nullptr}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, MBID_YES, nullptr},
                {QMessageBox::No, MBID_NO, nullptr},
                {QMessageBox::Cancel, MBID_CANCEL, nullptr}};
    case MB_CANCEL: return {{QMessageBox::Cancel, MBID_CANCEL, nullptr}};
    case MB_ENTER: return {{QMessageBox::Ok, MBID_ENTER, "Enter"}};
    case MB_ENTERCANCEL:
        return {{QMessageBox::Ok, MBID_ENTER, "Enter"},
                {QMessageBox::Cancel, MBID_CANCEL, nullptr}};
    default: return {{QMessageBox::Ok, MBID_OK, nullptr}};
    }
}

QMessageBox::Icon iconFor(ULONG style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    case MB_ICONHAND: return QMessageBox::Critical;
    default: return QMessageBox::NoIcon;
    }
}

class QtDriver final : public Driver {
  public:
    QtDriver() {
        // Placement, stacking and the task list need X11: under Wayland go
        // through XWayland.
        if (!std::getenv("QT_QPA_PLATFORM") && std::getenv("DISPLAY"))
            setenv("QT_QPA_PLATFORM", "xcb", 1);
        if (!QApplication::instance()) {
            app_ = new QApplication(argc_, argv_);
            QApplication::setQuitOnLastWindowClosed(false);
        }
        wake_ = std::make_unique<QTimer>();
        wake_->setSingleShot(true);
    }

    ~QtDriver() override {
        for (auto& [h, f] : frames_)
            delete f;
        frames_.clear();
        wake_.reset();
        delete app_;
    }

    void frameCreated(const FrameDescription& frame) override {
        auto* w = new QtFrame(frame.hwnd, frame.frameFlags, painting_);
        w->setWindowTitle(QString::fromLocal8Bit(frame.title.c_str()));
        frames_[frame.hwnd] = w;
    }

    void frameDestroyed(HWND frame) override {
        auto it = frames_.find(frame);
        if (it == frames_.end()) return;
        it->second->hide();
        it->second->deleteLater();
        frames_.erase(it);
    }

    void frameGeometryChanged(HWND frame, LONG x, LONG y, LONG cx, LONG cy) override {
        if (QtFrame* w = find(frame)) w->placeAt(x, y, cx, cy);
    }

    void frameVisibilityChanged(HWND frame, bool visible, bool activate) override {
        QtFrame* w = find(frame);
        if (!w) return;
        if (!visible) {
            w->hide();
            return;
        }
        w->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
        if (Window* state = findWindow(frame)) w->placeAt(state->x, state->y, state->cx, state->cy);
        w->show();
        if (activate) {
            w->raise();
            w->activateWindow();
        }
    }

    void frameTitleChanged(HWND frame, const std::string& title) override {
        if (QtFrame* w = find(frame)) w->setWindowTitle(QString::fromLocal8Bit(title.c_str()));
    }

    void frameRaised(HWND frame) override { raiseWithoutActivating(find(frame)); }

    bool frameFullyCovered(HWND frame) override { return x11FullyCovered(find(frame)); }

    void frameActivated(HWND) override {}
    void frameDeactivated(HWND) override {}
    void popupMenuShown(const PopupMenuRequest&) override {}
    void popupMenuChanged(HWND) override {}
    void popupMenuClosed() override {}
    void trackStarted(const TrackRequest&) override {}
    void trackEnded() override {}

    bool invalidate(HWND frame) override {
        if (QtFrame* w = find(frame)) w->update();
        return false;
    }

    ScreenSize screenSize() override {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return {};
        return {screen->geometry().width(), screen->geometry().height()};
    }

    FontMeasures fontMeasures(const FontRequest& font) override {
        return painting_.fonts.entry(font).measures;
    }

    LONG textWidth(const FontRequest& font, std::string_view text) override {
        return painting_.fonts.textWidth(font, text);
    }

    // The desktop's colours are the application palette's.
    ULONG systemColor(LONG sysclr) override {
        const QPalette palette = QGuiApplication::palette();
        QPalette::ColorRole role = QPalette::Base;
        switch (sysclr) {
        case -20: role = QPalette::Base; break;            // SYSCLR_WINDOW
        case -27: role = QPalette::Text; break;            // SYSCLR_OUTPUTTEXT
        case -23: role = QPalette::Highlight; break;       // SYSCLR_ACTIVETITLE
        case -28: role = QPalette::HighlightedText; break; // SYSCLR_ACTIVETITLETEXT
        case -14: role = QPalette::Mid; break;             // SYSCLR_INACTIVEBORDER
        default: return 0;
        }
        return palette.color(QPalette::Active, role).rgb() & 0xFFFFFF;
    }

    PaintSurface* paintSurface(HWND frame) override {
        return frame == painting_.frame ? painting_.surface : nullptr;
    }

    void pollEvents() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }

    bool waitForEvents(std::optional<std::uint64_t> deadlineMs) override {
        if (deadlineMs) {
            const std::uint64_t now = platform::clock().millisecondsSinceBoot();
            wake_->start(static_cast<int>(std::min<std::uint64_t>(
                *deadlineMs > now ? *deadlineMs - now : 0, 24u * 3600 * 1000)));
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        wake_->stop();
        return true;
    }

    ULONG runMessageBox(const MessageBoxRequest& request,
                        const std::function<void()>& runQueueOnce) override {
        QMessageBox box(iconFor(request.style), QString::fromLocal8Bit(request.title.c_str()),
                        QString::fromLocal8Bit(request.text.c_str()));
        box.setTextFormat(Qt::PlainText);
        const auto choices = buttonsFor(request.style);
        std::map<QAbstractButton*, ULONG> results;
        std::vector<QPushButton*> buttons;
        for (const ButtonChoice& c : choices) {
            QPushButton* b = box.addButton(c.button);
            if (c.label) b->setText(c.label);
            results[b] = c.result;
            buttons.push_back(b);
        }
        const std::size_t def = (request.style & MB_DEFBUTTON3)   ? 2
                                : (request.style & MB_DEFBUTTON2) ? 1
                                                                  : 0;
        if (def < buttons.size()) box.setDefaultButton(buttons[def]);

        ULONG answer = 0;
        QObject::connect(&box, &QMessageBox::buttonClicked, [&](QAbstractButton* b) {
            auto it = results.find(b);
            answer = it != results.end() ? it->second : MBID_CANCEL;
        });
        box.show();
        box.raise();
        box.activateWindow();
        while (answer == 0) {
            runQueueOnce();
            // Closed by the window manager without a button: the escape answer.
            if (answer == 0 && !box.isVisible()) {
                QAbstractButton* esc = box.escapeButton();
                answer = esc && results.count(esc) ? results[esc] : MBID_CANCEL;
            }
        }
        box.hide();
        return answer;
    }

    QtFrame* find(HWND frame) {
        auto it = frames_.find(frame);
        return it == frames_.end() ? nullptr : it->second;
    }

  private:

    int argc_ = 1;
    char name_[9] = "Veltrix3";
    char* argv_[2] = {name_, nullptr};
    QApplication* app_ = nullptr;
    std::unique_ptr<QTimer> wake_;
    QtPainting painting_;
    std::map<HWND, QtFrame*> frames_;
};

} // namespace

std::unique_ptr<Driver> makeQtDriver() {
    return std::make_unique<QtDriver>();
}

QWidget* qtFrameWidget(HWND frame) {
    if (!state().initialized) return nullptr;
    auto* driver = dynamic_cast<QtDriver*>(state().driver.get());
    return driver ? driver->find(frame) : nullptr;
}

} // namespace platform::pm
