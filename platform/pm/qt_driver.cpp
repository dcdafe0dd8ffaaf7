// The Qt driver: shows the window system's frames as real top-level windows
// and turns Qt's events into our queue's messages.
#include "platform/pm/core_state.h"
#include "platform/pm/paint_record.h"
#include "platform/pm/qt_paint.h"

#include "platform/clock.h"
#include "platform/pm/qt_controls.h"
#include "platform/pm/qt_frames.h"
#include "platform/pm/qt_input.h"
#include "platform/pm/qt_menu.h"
#include "platform/pm/qt_wm_hints.h"
#include "platform/pm/qt_x11.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <QPointer>

#include <cerrno>
#include <cstring>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>
#include <cstdlib>
#include <map>
#include <utility>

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

// A point of the screen in the platform's coordinates (y up).
POINTL screenPoint(QPointF global) {
    return POINTL{static_cast<LONG>(std::floor(global.x())),
                  screenHeight() - 1 - static_cast<LONG>(std::floor(global.y()))};
}

USHORT keyFlagsOf(Qt::KeyboardModifiers mods) {
    USHORT kc = 0;
    if (mods & Qt::ShiftModifier) kc |= KC_SHIFT;
    if (mods & Qt::ControlModifier) kc |= KC_CTRL;
    if (mods & Qt::AltModifier) kc |= KC_ALT;
    return kc;
}

// What the frames share for input: telling the desktop's activations from
// those a click causes, and the track in progress.
//
// A click on an inactive window makes the window manager activate it, but
// here, as on the platform, the click's own default processing does that,
// after the window procedure saw the click (the main window sets its
// "ignore the next focus" flag first). So an activation that comes with a
// press on the same frame (just before or just after it) is left to the
// press; any other (task switching, a window closing) is reported, a moment
// late so that a press that follows it can still claim it.
class QtInput {
  public:
    QtInput() {
        activationDelay_.setSingleShot(true);
        QObject::connect(&activationDelay_, &QTimer::timeout, [this] { reportPending(); });
    }

    void pressed(HWND frame) {
        lastPressFrame_ = frame;
        sinceLastPress_.start();
        if (pendingActivation_ == frame) {
            pendingActivation_ = 0;
            activationDelay_.stop();
        }
    }

    void desktopActivated(HWND frame, QWidget* widget) {
        if (WinQueryActiveWindow(HWND_DESKTOP) == frame) return;
        const bool pressedJustNow = lastPressFrame_ == frame && sinceLastPress_.isValid() &&
                                    sinceLastPress_.elapsed() < kClickWindowMs;
        if (pressedJustNow || QGuiApplication::mouseButtons() != Qt::NoButton) return;
        pendingActivation_ = frame;
        pendingWidget_ = widget;
        activationDelay_.start(kClickWindowMs / 2);
    }

    void desktopDeactivated(HWND frame) {
        if (pendingActivation_ == frame) {
            pendingActivation_ = 0;
            activationDelay_.stop();
        }
        driverFrameActivated(frame, false);
    }

    void forget(HWND frame) {
        if (pendingActivation_ == frame) {
            pendingActivation_ = 0;
            activationDelay_.stop();
        }
        if (lastPressFrame_ == frame) lastPressFrame_ = 0;
    }

    bool tracking = false;
    bool buttonTrack = false;    // the held button's release ends it
    bool swallowRelease = false; // a press ended a keyboard track

  private:
    static constexpr int kClickWindowMs = 400;

    void reportPending() {
        const HWND frame = std::exchange(pendingActivation_, 0);
        if (frame && findWindow(frame) && pendingWidget_ && pendingWidget_->isActiveWindow())
            driverFrameActivated(frame, true);
    }

    HWND lastPressFrame_ = 0;
    QElapsedTimer sinceLastPress_;
    HWND pendingActivation_ = 0;
    QWidget* pendingWidget_ = nullptr;
    QTimer activationDelay_;
};

class QtFrame final : public QWidget {
  public:
    QtFrame(HWND hwnd, ULONG frameFlags, QtPainting& painting, QtInput& input)
        : hwnd_(hwnd), frameFlags_(frameFlags), painting_(painting), input_(input) {
        Qt::WindowFlags flags = Qt::Window;
        if (!(frameFlags & FCF_TITLEBAR)) {
            flags |= Qt::FramelessWindowHint;
        } else {
            // The title bar carries only the controls the frame asked for.
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
            if (frameFlags & FCF_SYSMENU)
                flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (frameFlags & FCF_MINBUTTON) flags |= Qt::WindowMinimizeButtonHint;
            if (frameFlags & FCF_MAXBUTTON) flags |= Qt::WindowMaximizeButtonHint;
        }
        setWindowFlags(flags);
        setAttribute(Qt::WA_DeleteOnClose, false);
        setAttribute(Qt::WA_OpaquePaintEvent, true);
        setFocusPolicy(Qt::StrongFocus);
    }

    // The frame it belongs to on the desktop (a dialog's owner), told to
    // the window manager now and at every showing.
    void setOwner(QWidget* owner) {
        owner_ = owner;
        x11SetTransientFor(this, owner);
    }

    // Qt writes WM_TRANSIENT_FOR as it maps a window (and takes it away for
    // a window of our kind): ours is told once Qt is done.
    void setVisible(bool visible) override {
        QWidget::setVisible(visible);
        if (visible) x11SetTransientFor(this, owner_);
    }

    // Geometry set by the window system itself is not reported back.
    void placeAt(LONG x, LONG y, LONG cx, LONG cy) {
        applying_ = true;
        // The window manager's title stands for the frame's own band.
        const LONG band = titleBand();
        const QRect r(x, screenHeight() - y - cy + band, std::max<LONG>(cx, 1),
                      std::max<LONG>(cy - band, 1));
        setGeometry(r);
        applying_ = false;
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        // The desktop asks to close (task list, window manager): the program decides.
        event->ignore();
        WinPostMsg(hwnd_, WM_CLOSE, 0, 0);
    }

    // Before the window is mapped: what the window manager is to give it,
    // read again at each mapping.
    void showEvent(QShowEvent* event) override {
        if (!event->spontaneous()) x11SetFrameHints(this, frameFlags_);
        QWidget::showEvent(event);
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) input_.desktopActivated(hwnd_, this);
        if (event->type() == QEvent::WindowDeactivate) input_.desktopDeactivated(hwnd_);
        return QWidget::event(event);
    }

    // Tab is a key like any other here, not a move between widgets.
    bool focusNextPrevChild(bool) override { return false; }

    void mousePressEvent(QMouseEvent* event) override { mouse(event, MouseAction::Down); }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        mouse(event, MouseAction::DoubleClick);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (input_.swallowRelease) {
            input_.swallowRelease = false;
            return;
        }
        if (input_.tracking) {
            if (input_.buttonTrack) driverTrackButtonReleased();
            return;
        }
        mouse(event, MouseAction::Up);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (input_.tracking) driverTrackPointer(screenPoint(event->globalPosition()));
    }

    void keyPressEvent(QKeyEvent* event) override { key(event, false); }
    void keyReleaseEvent(QKeyEvent* event) override { key(event, true); }

    void moveEvent(QMoveEvent*) override { reportGeometry(); }

    // Paints the desktop asks for (exposed, grabbed) run the window
    // procedure's WM_PAINT again; those asked for after a recording show
    // what it drew then. Either way the screen gets the frame's canvas.
    void paintEvent(QPaintEvent* event) override {
        const QRegion region = event->region();
        const bool asked = !stale_ && (region - requested_).isEmpty();
        requested_ -= region;
        if (!asked || !canvasFits()) record(region);
        QPainter painter(this);
        painter.drawImage(0, 0, canvas_);
    }

    void changeEvent(QEvent* event) override {
        // The frame's own background comes from the palette.
        if (event->type() == QEvent::PaletteChange) shownWhole_ = false;
        // Minimised or brought back, by the desktop or by us.
        if (event->type() == QEvent::WindowStateChange) driverFrameMinimized(hwnd_, isMinimized());
        QWidget::changeEvent(event);
    }

    void resizeEvent(QResizeEvent*) override {
        ++sizeChanges_;
        stale_ = true;
        shownWhole_ = false; // its steps were placed for the old height
        reportGeometry();
    }

  public:
    // The window system invalidated the frame: its WM_PAINT runs once the
    // events in hand are handled (a hidden frame's when it shows).
    void invalidate() {
        stale_ = true;
        if (recordQueued_) return;
        recordQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                recordQueued_ = false;
                if (stale_ && isVisible()) record();
            },
            Qt::QueuedConnection);
    }

  private:
    // Runs WM_PAINT into a new recording and has Qt repaint where it differs
    // from the one shown, apart from the region being painted now. The
    // client's presentation spaces draw into the recording while its
    // WM_PAINT runs, and nowhere once it returns.
    void record(const QRegion& paintingNow = QRegion()) {
        stale_ = false;
        const int sizeChanges = sizeChanges_;
        PaintRecording next(
            [this](const FontRequest& font, POINTL at, std::string_view text, std::size_t from) {
                return painting_.fonts.textReach(font, at, text, from);
            });
        if (HWND client = WinWindowFromID(hwnd_, FID_CLIENT)) {
            const HWND outerFrame = painting_.frame;
            PaintSurface* outerSurface = painting_.surface;
            painting_.frame = hwnd_;
            painting_.surface = &next;
            WinSendMsg(client, WM_PAINT, 0, 0);
            painting_.frame = outerFrame;
            painting_.surface = outerSurface;
        }
        const bool whole = !shownWhole_ || sizeChanges != sizeChanges_ || !canvasFits();
        QRegion redraw;
        if (whole) {
            if (!canvasFits()) {
                // At the screen's own resolution, drawn in the frame's pixels.
                const qreal ratio = devicePixelRatioF();
                canvas_ = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_RGB32);
                canvas_.setDevicePixelRatio(ratio);
            }
            redraw = rect();
        } else {
            for (const RECTL& r : next.differencesFrom(shown_))
                redraw += QRect(r.xLeft, height() - r.yTop, r.xRight - r.xLeft, r.yTop - r.yBottom);
            redraw &= rect();
        }
        // What the canvas holds there, to send only the pixels that change
        // (where its pixels are the frame's).
        const bool samePixels = canvas_.devicePixelRatio() == 1.0;
        std::vector<std::pair<QRect, QImage>> before;
        if (!whole && samePixels)
            for (const QRect& r : redraw)
                before.emplace_back(r, canvas_.copy(r));
        paintCanvas(next, redraw);
        QRegion changed;
        if (whole) changed = rect();
        if (!whole && !samePixels) changed = redraw;
        for (const auto& [r, old] : before)
            changed += changedPixels(old, r);

        shown_ = std::move(next);
        // Resized meanwhile: the recording was made for the old size.
        shownWhole_ = sizeChanges == sizeChanges_;
        if (!shownWhole_) stale_ = true;
        changed -= paintingNow; // shown from the canvas anyway
        if (changed.isEmpty()) return;
        requested_ += changed;
        update(changed);
    }

    bool canvasFits() const {
        return !canvas_.isNull() && canvas_.devicePixelRatio() == devicePixelRatioF() &&
               canvas_.deviceIndependentSize().toSize() == size();
    }

    // The frame's background and border, then the recorded steps, within
    // `where` only.
    void paintCanvas(const PaintRecording& r, const QRegion& where) {
        if (where.isEmpty()) return;
        QPainter p(&canvas_);
        p.setClipRegion(where);
        p.fillRect(rect(), palette().window());
        if (frameFlags_ & FCF_BORDER) {
            p.setPen(QColor(0, 0, 0));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        std::vector<RECTL> areas;
        for (const QRect& q : where)
            areas.push_back(
                RECTL{q.left(), height() - 1 - q.bottom(), q.right() + 1, height() - q.top()});
        QtPaintSurface surface(p, height(), painting_.fonts, where);
        r.replay(surface, areas);
    }

    // The bounding box of the canvas pixels in `area` that differ from `old`.
    QRect changedPixels(const QImage& old, const QRect& area) const {
        int top = -1, bottom = -1, left = area.width(), right = -1;
        const auto rowBytes = static_cast<std::size_t>(area.width()) * 4;
        for (int y = 0; y < area.height(); ++y) {
            const auto* was = reinterpret_cast<const QRgb*>(old.constScanLine(y));
            const auto* now =
                reinterpret_cast<const QRgb*>(canvas_.constScanLine(area.top() + y)) + area.left();
            if (std::memcmp(was, now, rowBytes) == 0) continue;
            if (top < 0) top = y;
            bottom = y;
            int x0 = 0, x1 = area.width() - 1;
            while (was[x0] == now[x0])
                ++x0;
            while (was[x1] == now[x1])
                --x1;
            left = std::min(left, x0);
            right = std::max(right, x1);
        }
        if (top < 0) return QRect();
        return QRect(area.left() + left, area.top() + top, right - left + 1, bottom - top + 1);
    }

  private:
    void mouse(QMouseEvent* event, MouseAction action) {
        const int button = event->button() == Qt::LeftButton    ? 1
                           : event->button() == Qt::RightButton ? 2
                                                                : 0;
        if (button == 0) return;
        if (action != MouseAction::Up) input_.pressed(hwnd_);
        if (input_.tracking) {
            // A press ends a track run from the keyboard; its release is no click.
            if (action != MouseAction::Up && !input_.buttonTrack) {
                input_.swallowRelease = true;
                driverTrackButtonReleased();
            }
            return;
        }
        const QPointF at = event->position();
        const POINTL inFrame{static_cast<LONG>(std::floor(at.x())),
                             height() - 1 - static_cast<LONG>(std::floor(at.y()))};
        driverMouseButton(hwnd_, inFrame, button, action, keyFlagsOf(event->modifiers()));
    }

    void key(QKeyEvent* event, bool up) {
        auto k = qtKeyEvent(*event, up);
        if (!k) return;
        if (input_.tracking) {
            if (!up) driverTrackKey(k->vkey);
            return;
        }
        k->frame = hwnd_;
        driverKey(*k);
    }

    void reportGeometry() {
        if (applying_ || !isVisible()) return;
        const QRect g = geometry();
        driverFrameGeometry(hwnd_, g.x(), screenHeight() - g.y() - g.height(), g.width(),
                            g.height() + titleBand());
    }

    LONG titleBand() const { return (frameFlags_ & FCF_TITLEBAR) ? kTitleBarHeight : 0; }

    HWND hwnd_;
    ULONG frameFlags_;
    QtPainting& painting_;
    QtInput& input_;
    QPointer<QWidget> owner_;
    bool applying_ = false;

    PaintRecording shown_{nullptr}; // what the canvas shows (once shownWhole_)
    QImage canvas_;                 // the frame's pixels, as the screen gets them
    bool shownWhole_ = false;
    bool stale_ = true; // the window procedure may draw differently now
    bool recordQueued_ = false;
    QRegion requested_; // asked of Qt after a recording, not yet painted
    int sizeChanges_ = 0;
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

// Termination signals become a close request on our queue: the handler only
// writes a byte to a pipe, which the event loop watches.
class TerminationWatch {
  public:
    TerminationWatch() {
        if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) return;
        writeEnd = fds_[1];
        notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            char drain[64];
            while (read(fds_[0], drain, sizeof drain) > 0) {
            }
            driverTerminationRequested();
        });
        struct sigaction sa {};
        sa.sa_handler = [](int) {
            const int saved = errno;
            const char byte = 1;
            if (writeEnd >= 0) (void)!write(writeEnd, &byte, 1);
            errno = saved;
        };
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &sa, &previous_[i]);
    }
    ~TerminationWatch() {
        if (writeEnd < 0) return;
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &previous_[i], nullptr);
        notifier_.reset();
        writeEnd = -1;
        close(fds_[0]);
        close(fds_[1]);
    }
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

  private:
    static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
    static inline int writeEnd = -1;
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_[std::size(kSignals)]{};
};

class QtDriver final : public Driver {
  public:
    QtDriver() {
        // Placement, stacking and the task list need X11: under Wayland go
        // through XWayland.
        if (!std::getenv("QT_QPA_PLATFORM") && std::getenv("DISPLAY"))
            setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Our windows are small and repaint small parts of themselves: with
        // shared memory every paint would first wait for the X server to be
        // done with the last one, and every flush would bring an event back.
        setenv("QT_XCB_NO_MITSHM", "1", 0);
        if (!QApplication::instance()) {
            app_ = new QApplication(argc_, argv_);
            QApplication::setQuitOnLastWindowClosed(false);
        }
        wake_ = std::make_unique<QTimer>();
        wake_->setSingleShot(true);
        // A coarse timer may fire a little early, which would cost a second
        // wake-up to wait out the rest.
        wake_->setTimerType(Qt::PreciseTimer);
        input_ = std::make_unique<QtInput>();
        popup_ = std::make_unique<QtPopupMenu>();
        controls_ =
            std::make_unique<QtControls>([this](HWND frame) -> QWidget* { return find(frame); });
        termination_ = std::make_unique<TerminationWatch>();
    }

    ~QtDriver() override {
        for (auto& [h, f] : frames_)
            delete f;
        frames_.clear();
        controls_.reset();
        termination_.reset();
        popup_.reset();
        input_.reset();
        wake_.reset();
        delete app_;
    }

    void frameCreated(const FrameDescription& frame) override {
        auto* w = new QtFrame(frame.hwnd, frame.frameFlags, painting_, *input_);
        w->setWindowTitle(QString::fromLocal8Bit(frame.title.c_str()));
        frames_[frame.hwnd] = w;
    }

    void frameDestroyed(HWND frame) override {
        auto it = frames_.find(frame);
        if (it == frames_.end()) return;
        input_->forget(frame);
        it->second->hide();
        it->second->deleteLater();
        frames_.erase(it);
    }

    void frameGeometryChanged(HWND frame, LONG x, LONG y, LONG cx, LONG cy) override {
        if (QtFrame* w = find(frame)) w->placeAt(x, y, cx, cy);
        controls_->framePlaced(frame);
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

    void frameMinimized(HWND frame, bool minimized) override {
        QtFrame* w = find(frame);
        if (!w) return;
        // Brought back from the desktop's icon, the window is mapped again.
        const Qt::WindowStates state = w->windowState();
        w->setWindowState(minimized ? (state | Qt::WindowMinimized)
                                    : (state & ~Qt::WindowMinimized));
    }

    void frameFlashed(HWND frame, bool on) override { x11SetDemandsAttention(find(frame), on); }

    void frameOwnerChanged(HWND frame, HWND ownerFrame) override {
        if (QtFrame* w = find(frame)) w->setOwner(find(ownerFrame));
    }

    bool frameFullyCovered(HWND frame) override { return x11FullyCovered(find(frame)); }

    void frameActivated(HWND frame) override {
        QtFrame* w = find(frame);
        if (!w || !w->isVisible()) return;
        w->raise();
        w->activateWindow();
    }

    void frameDeactivated(HWND frame) override {
        if (QtFrame* w = find(frame); w && w->isActiveWindow()) x11ActivateAnotherWindow(w);
    }

    void controlCreated(const ControlDescription& control) override { controls_->created(control); }
    void controlChanged(const ControlDescription& control) override { controls_->changed(control); }
    void controlDestroyed(HWND control) override { controls_->destroyed(control); }
    void listItemInserted(HWND list, LONG index, const std::string& text) override {
        controls_->itemInserted(list, index, text);
    }
    void listItemDeleted(HWND list, LONG index) override { controls_->itemDeleted(list, index); }
    void listCleared(HWND list) override { controls_->cleared(list); }
    void controlFocused(HWND control) override { controls_->focused(control); }
    void dialogModal(HWND dialog, bool on) override { controls_->modal(dialog, on); }

    void popupMenuShown(const PopupMenuRequest& request) override { popup_->show(request); }
    void popupMenuChanged(HWND menu) override { popup_->changed(menu); }
    void popupMenuClosed() override { popup_->close(); }

    void trackStarted(const TrackRequest& request) override {
        QtFrame* w = find(request.frame);
        if (!w || !w->isVisible()) {
            // Without a frame to move there is nothing to show the track with.
            for (auto& [h, f] : frames_)
                if (f->isVisible()) w = f;
        }
        if (!w) {
            driverTrackKey(VK_ESC);
            return;
        }
        tracked_ = w;
        input_->tracking = true;
        input_->buttonTrack = request.buttonDown;
        w->setMouseTracking(true);
        w->grabMouse();
        w->grabKeyboard();
        driverTrackPointer(screenPoint(QCursor::pos()));
    }

    void trackEnded() override {
        input_->tracking = false;
        if (!tracked_) return;
        tracked_->releaseKeyboard();
        tracked_->releaseMouse();
        tracked_->setMouseTracking(false);
        tracked_ = nullptr;
    }

    bool invalidate(HWND frame) override {
        if (QtFrame* w = find(frame)) w->invalidate();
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
            // Timers a few milliseconds apart (the sampler's and the alarm
            // window's both tick each second) are served together, a little
            // late, as a timer tick of the desktop would: a wake-up costs
            // more than what most ticks do.
            deadlineMs = timerDueWithin(*deadlineMs, kTimerSlackMs);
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
        // A box with an owner stays with the owner's frame on the desktop.
        if (QtFrame* owner = find(topLevelFrameOf(request.owner))) {
            owner->winId();
            box.winId();
            if (box.windowHandle()) box.windowHandle()->setTransientParent(owner->windowHandle());
        }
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
    static constexpr std::uint64_t kTimerSlackMs = 30;
    std::unique_ptr<QTimer> wake_;
    std::unique_ptr<TerminationWatch> termination_;
    std::unique_ptr<QtInput> input_;
    std::unique_ptr<QtPopupMenu> popup_;
    std::unique_ptr<QtControls> controls_;
    QPointer<QtFrame> tracked_;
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
