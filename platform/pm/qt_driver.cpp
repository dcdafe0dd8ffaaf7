// The Qt driver: shows the window system's frames as real top-level windows
// and turns Qt's events into our queue's messages.
#include "platform/pm/core_state.h"
#include "platform/pm/paint_record.h"
#include "platform/pm/qt_paint.h"

#include "platform/clock.h"
#include "platform/pm/qt_controls.h"
#include "platform/pm/qt_desktop.h"
#include "platform/pm/qt_frames.h"
#include "platform/pm/qt_input.h"
#include "platform/pm/qt_menu.h"
#include "platform/pm/qt_switch_list.h"
#include "platform/pm/qt_menu_bar.h"
#include "platform/pm/qt_palettes.h"
#include "platform/pm/qt_screen.h"
#include "platform/pm/qt_wm_hints.h"
#include "platform/pm/qt_x11.h"
#include "platform/pm/null_driver.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QIcon>
#include <QMenuBar>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QKeyEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <QPointer>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <dlfcn.h>
#include <thread>
#include <xcb/xcb.h>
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

int screenHeight() {
    return qtDesktopBottom();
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
        // Colours and fonts from the palettes, and colours of other programs.
        setAcceptDrops(true);
        // The strip gives the activation back, and its tips still show.
        setAttribute(Qt::WA_AlwaysShowToolTips, true);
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
        if (visible && !isVisible() && showing_) showing_(hwnd_);
        QWidget::setVisible(visible);
        if (visible) x11SetTransientFor(this, owner_);
    }
    // Told before the frame's widget shows.
    void onShowing(std::function<void(HWND)> showing) { showing_ = std::move(showing); }

    void setKeeping(const FrameKeeping& keeping) {
        keeping_ = keeping;
        if (isVisible()) x11SetKeeping(this, keeping_);
    }

    void setToolTips(HWND window, const std::vector<ToolTipArea>& tips) {
        if (tips.empty())
            tips_.erase(window);
        else
            tips_[window] = tips;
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
        // The desktop asks to close (title bar, task list): the frame's
        // procedure decides, as for its system menu's Close.
        event->ignore();
        driverFrameCloseRequested(hwnd_);
    }

    // Before the window is mapped: what the window manager is to give it,
    // read again at each mapping.
    void showEvent(QShowEvent* event) override {
        if (!event->spontaneous()) {
            x11SetFrameHints(this, frameFlags_);
            // Only what was asked: by default the window manager decides.
            if (keeping_ != FrameKeeping{}) x11SetKeeping(this, keeping_);
        }
        QWidget::showEvent(event);
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) input_.desktopActivated(hwnd_, this);
        if (event->type() == QEvent::WindowDeactivate) input_.desktopDeactivated(hwnd_);
        if (event->type() == QEvent::ToolTip) {
            showToolTip(*static_cast<QHelpEvent*>(event));
            return true;
        }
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

    void dragEnterEvent(QDragEnterEvent* event) override {
        qtFrameDragEvent(hwnd_, height(), event, false);
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        qtFrameDragEvent(hwnd_, height(), event, false);
    }
    void dropEvent(QDropEvent* event) override { qtFrameDragEvent(hwnd_, height(), event, true); }

    void keyPressEvent(QKeyEvent* event) override { key(event, false); }
    void keyReleaseEvent(QKeyEvent* event) override { key(event, true); }

    void moveEvent(QMoveEvent*) override { reportGeometry(); }

    // Paints the desktop asks for (exposed, grabbed) run the window
    // procedure's WM_PAINT again; those asked for after a recording show
    // what it drew then. Either way the screen gets the frame's canvas.
    void paintEvent(QPaintEvent* event) override {
        const QRegion region = event->region();
        const bool exposed = !(region - requested_).isEmpty();
        requested_ -= region;
        if (exposed || stale_ || !canvasFits()) record(region, exposed);
        QPainter painter(this);
        painter.drawImage(0, 0, canvas_);
    }

    void changeEvent(QEvent* event) override {
        // The frame's own background comes from the palette.
        if (event->type() == QEvent::PaletteChange) shownWhole_ = false;
        if (event->type() == QEvent::WindowStateChange && !applyingState_) {
            const Qt::WindowStates now = windowState();
            driverFrameState(hwnd_, (now & Qt::WindowMinimized)   ? FrameState::Minimized
                                    : (now & Qt::WindowMaximized) ? FrameState::Maximized
                                                                  : FrameState::Normal);
        }
        QWidget::changeEvent(event);
    }

    void resizeEvent(QResizeEvent*) override {
        ++sizeChanges_;
        stale_ = true;
        // Painted again whole at the new size.
        for (HWND w : canvasWindowsOf(hwnd_))
            markInvalid(w, nullptr);
        markInvalid(hwnd_, nullptr);
        shownWhole_ = false; // its steps were placed for the old height
        reportGeometry();
    }

  public:
    // Shown minimized, maximized or normal, as the window system says: a
    // hidden frame only takes the state, which it shows with.
    void applyState(FrameState state, bool activate) {
        applyingState_ = true;
        setAttribute(Qt::WA_ShowWithoutActivating, !activate);
        const Qt::WindowState wanted = state == FrameState::Minimized   ? Qt::WindowMinimized
                                       : state == FrameState::Maximized ? Qt::WindowMaximized
                                                                        : Qt::WindowNoState;
        if (!isVisible())
            setWindowState(wanted);
        else if (state == FrameState::Minimized)
            showMinimized();
        else if (state == FrameState::Maximized)
            showMaximized();
        else
            showNormal();
        applyingState_ = false;
    }

    // WinScrollWindow: the canvas's pixels inside `area` (frame
    // coordinates) move by (dx, dy), y up; the screen gets the moved ones.
    void scroll(const RECTL& area, LONG dx, LONG dy) {
        // Without a canvas of the frame's size a whole paint comes anyway.
        if (!canvasFits()) return;
        const QRect a(area.xLeft, height() - area.yTop, area.xRight - area.xLeft,
                      area.yTop - area.yBottom);
        const QRect to = a.intersected(a.translated(dx, -dy)).intersected(rect());
        shownWhole_ = false; // the recording no longer says what the canvas shows
        if (to.isEmpty()) return;
        const QRect from = to.translated(-dx, dy);
        const qreal ratio = canvas_.devicePixelRatio();
        QImage moved = canvas_.copy(QRect((QPointF(from.topLeft()) * ratio).toPoint(),
                                          (QSizeF(from.size()) * ratio).toSize()));
        moved.setDevicePixelRatio(ratio);
        {
            QPainter p(&canvas_);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(to.topLeft(), moved);
        }
        requested_ += to;
        update(to);
    }

    const QImage& canvas() const { return canvas_; }

    // WinUpdateWindow: what is invalid is painted now.
    void updateNow() {
        if (!isVisible()) return;
        bool due = stale_ || invalidRectOf(hwnd_).has_value();
        for (HWND w : canvasWindowsOf(hwnd_))
            due = due || invalidRectOf(w).has_value();
        if (due) record();
    }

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
    // A frame rectangle (y up) in the widget's coordinates.
    QRect qtRect(const RECTL& r) const {
        return QRect(r.xLeft, height() - r.yTop, r.xRight - r.xLeft, r.yTop - r.yBottom);
    }

    // Runs WM_PAINT of the frame's canvas windows with something invalid
    // into a new recording and draws it on the canvas where it was invalid;
    // the screen gets the pixels that changed, apart from the region being
    // painted now. Exposed (or never drawn): every window paints all of
    // itself, and when the recording of the last such paint still says what
    // the canvas shows, only where the two differ is drawn. The windows'
    // presentation spaces draw into the recording while their WM_PAINT runs,
    // and nowhere once it returns.
    void record(const QRegion& paintingNow = QRegion(), bool exposed = false) {
        stale_ = false;
        const int sizeChanges = sizeChanges_;
        const bool fitted = canvasFits();
        const std::vector<HWND> windows = canvasWindowsOf(hwnd_);
        if (exposed || !fitted) {
            for (HWND w : windows)
                markInvalid(w, nullptr);
            // The frame's own background only where the canvas may not show it.
            if (!fitted || !shownWhole_) markInvalid(hwnd_, nullptr);
        }
        QRegion areas;
        bool whole = true; // every window paints all of itself
        std::vector<HWND> due;
        for (HWND w : windows) {
            const auto r = invalidRectOf(w);
            const Window* ww = findWindow(w);
            if (!r || !ww) {
                whole = false;
                continue;
            }
            due.push_back(w);
            const POINTL o = originInFrame(w);
            areas +=
                qtRect(RECTL{o.x + r->xLeft, o.y + r->yBottom, o.x + r->xRight, o.y + r->yTop});
            if (!(*r == RECTL{0, 0, ww->cx, ww->cy})) whole = false;
        }
        QRegion background;
        if (const auto r = invalidRectOf(hwnd_)) {
            background = qtRect(*r);
            takeInvalid(hwnd_);
        }
        PaintRecording next(
            [this](const FontRequest& font, POINTL at, std::string_view text, std::size_t from) {
                return painting_.fonts.textReach(font, at, text, from);
            });
        {
            const HWND outerFrame = painting_.frame;
            PaintSurface* outerSurface = painting_.surface;
            painting_.frame = hwnd_;
            painting_.surface = &next;
            for (HWND w : due)
                if (findWindow(w)) WinSendMsg(w, WM_PAINT, 0, 0);
            painting_.frame = outerFrame;
            painting_.surface = outerSurface;
        }
        const bool resized = sizeChanges != sizeChanges_;
        const bool newCanvas = !canvasFits();
        QRegion redraw;
        if (newCanvas) {
            // At the screen's own resolution, drawn in the frame's pixels.
            const qreal ratio = devicePixelRatioF();
            canvas_ = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_RGB32);
            canvas_.setDevicePixelRatio(ratio);
            redraw = rect();
        } else if (whole && shownWhole_ && fitted && !resized) {
            for (const RECTL& r : next.differencesFrom(shown_))
                redraw += qtRect(r);
            redraw += background;
        } else {
            redraw = areas + background;
        }
        redraw &= rect();
        // What the canvas holds there, to send only the pixels that change
        // (where its pixels are the frame's).
        const bool samePixels = canvas_.devicePixelRatio() == 1.0;
        std::vector<std::pair<QRect, QImage>> before;
        if (!newCanvas && samePixels)
            for (const QRect& r : redraw)
                before.emplace_back(r, canvas_.copy(r));
        paintCanvas(next, redraw);
        QRegion changed;
        if (newCanvas || !samePixels) changed = redraw;
        for (const auto& [r, old] : before)
            changed += changedPixels(old, r);

        // The recording says what the canvas shows only after a whole paint
        // at this size.
        if (whole) shown_ = std::move(next);
        shownWhole_ = whole && !resized;
        if (resized) stale_ = true;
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

    // The pointer rests on the frame: the tip of the area under it, which
    // Qt hides once the pointer leaves that area.
    void showToolTip(const QHelpEvent& event) {
        const POINTL at{event.pos().x(), height() - 1 - event.pos().y()};
        for (const auto& [window, tips] : tips_)
            for (const ToolTipArea& t : tips)
                if (t.rect.xLeft <= at.x && at.x < t.rect.xRight && t.rect.yBottom <= at.y &&
                    at.y < t.rect.yTop) {
                    const QRect area(t.rect.xLeft, height() - t.rect.yTop,
                                     t.rect.xRight - t.rect.xLeft, t.rect.yTop - t.rect.yBottom);
                    QToolTip::showText(event.globalPos(), QString::fromLocal8Bit(t.shown().c_str()),
                                       this, area);
                    return;
                }
        QToolTip::hideText();
    }

    HWND hwnd_;
    ULONG frameFlags_;
    QtPainting& painting_;
    QtInput& input_;
    QPointer<QWidget> owner_;
    std::function<void(HWND)> showing_;
    bool applying_ = false;
    bool applyingState_ = false;
    FrameKeeping keeping_;
    std::map<HWND, std::vector<ToolTipArea>> tips_;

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

// What shows the windows once the display went away: nothing. It keeps
// the null driver's bookkeeping and waits in real time for the timers.
class HeadlessDriver final : public NullDriver {
  public:
    HeadlessDriver() : NullDriver(nullptr) {}

    bool waitForEvents(std::optional<std::uint64_t> deadlineMs) override {
        const std::uint64_t now = platform::clock().millisecondsSinceBoot();
        std::uint64_t wait = kLongestWaitMs;
        if (deadlineMs) wait = std::min(wait, *deadlineMs > now ? *deadlineMs - now : 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        return true;
    }

    ULONG runMessageBox(const MessageBoxRequest& request, const std::function<void()>&) override {
        return messageBoxEscapeAnswer(request.style);
    }

  private:
    static constexpr std::uint64_t kLongestWaitMs = 50;
};

class QtDriver;
// The driver in use, for the end that follows a lost display.
QtDriver* liveDriver = nullptr;
// An icon resource as an image: PNG bytes, or its pixels.
QImage imageOf(const IconImage& icon) {
    if (!icon.png.empty())
        return QImage::fromData(icon.png.data(), static_cast<int>(icon.png.size()), "PNG");
    if (icon.cx <= 0 || icon.cy <= 0 ||
        icon.argb.size() != static_cast<std::size_t>(icon.cx) * static_cast<std::size_t>(icon.cy))
        return QImage();
    QImage image(icon.cx, icon.cy, QImage::Format_ARGB32);
    for (LONG y = 0; y < icon.cy; ++y)
        for (LONG x = 0; x < icon.cx; ++x)
            image.setPixel(x, y, icon.argb[static_cast<std::size_t>(y * icon.cx + x)]);
    return image;
}

// Every size of an icon resource.
QIcon iconOf(const IconImage& icon) {
    QIcon all;
    const QImage image = imageOf(icon);
    if (!image.isNull()) all.addPixmap(QPixmap::fromImage(image));
    for (const IconImage& size : icon.otherSizes) {
        const QImage other = imageOf(size);
        if (!other.isNull()) all.addPixmap(QPixmap::fromImage(other));
    }
    return all;
}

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
        menuBars_ =
            std::make_unique<QtMenuBars>([this](HWND frame) -> QWidget* { return find(frame); });
        termination_ = std::make_unique<TerminationWatch>();
        palettes_ = std::make_unique<QtPalettes>();
        clipboard_ = std::make_unique<QtClipboard>();
        pointer_ = std::make_unique<QtPointer>();
        if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
            xcb_ = x11->connection();
        liveDriver = this;
    }

    // The X server went away: Qt would end the process from inside its
    // event handling (and the exit handlers would then pull the
    // application out from under it), so the program's own orderly end
    // runs instead, without Qt.
    bool displayGone() const { return xcb_ != nullptr && xcb_connection_has_error(xcb_) != 0; }
    [[noreturn]] void loseDisplay() {
        liveDriver = nullptr;
        driverDisplayLost(std::make_unique<HeadlessDriver>());
    }

    ~QtDriver() override {
        if (liveDriver == this) liveDriver = nullptr;
        for (auto& [h, f] : frames_)
            delete f;
        frames_.clear();
        menuBars_.reset();
        palettes_.reset();
        controls_.reset();
        pointer_.reset();
        clipboard_.reset();
        termination_.reset();
        popup_.reset();
        input_.reset();
        wake_.reset();
        delete app_;
    }

    void frameCreated(const FrameDescription& frame) override {
        auto* w = new QtFrame(frame.hwnd, frame.frameFlags, painting_, *input_);
        w->onShowing([this](HWND shown) { controls_->frameShowing(shown); });
        w->setWindowTitle(QString::fromLocal8Bit(frame.title.c_str()));
        if (frame.icon) {
            const QIcon icon = iconOf(*frame.icon);
            if (!icon.isNull()) w->setWindowIcon(icon);
        }
        frames_[frame.hwnd] = w;
    }

    void frameDestroyed(HWND frame) override {
        auto it = frames_.find(frame);
        if (it == frames_.end()) return;
        menuBars_->frameGone(frame);
        controls_->frameGone(frame);
        input_->forget(frame);
        it->second->hide();
        it->second->deleteLater();
        frames_.erase(it);
    }

    void frameGeometryChanged(HWND frame, LONG x, LONG y, LONG cx, LONG cy) override {
        if (QtFrame* w = find(frame)) w->placeAt(x, y, cx, cy);
        controls_->framePlaced(frame);
        menuBars_->framePlaced(frame);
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
    void controlInkChanged(HWND control, const ControlInk& ink) override {
        controls_->inkChanged(control, ink);
    }

    void paletteOpened(DesktopPalette palette) override { palettes_->open(palette); }

    std::optional<std::vector<DesktopTask>> desktopTasks() override {
        auto tasks = x11TaskList();
        if (!tasks) return tasks;
        // Our own frames among them are known by their native windows.
        for (DesktopTask& t : *tasks)
            for (const auto& [hwnd, w] : frames_)
                if (w->internalWinId() &&
                    static_cast<std::uint64_t>(w->internalWinId()) == t.window)
                    t.frame = hwnd;
        return tasks;
    }

    bool activateDesktopTask(std::uint64_t window) override {
        return x11ActivateTask(window, find(WinQueryActiveWindow(HWND_DESKTOP)));
    }

    RECTL workArea() override { return monitors().front().workArea; }

    // Each screen's available area as Qt has it, less the panels' struts
    // that reach into it: with more than one monitor Qt leaves the panels
    // in (the desktop's one work area spans all monitors).
    std::vector<Monitor> monitors() override {
        const int bottom = qtDesktopBottom();
        const auto flip = [bottom](const QRect& r) {
            return RECTL{r.left(), bottom - (r.top() + r.height()), r.left() + r.width(),
                         bottom - r.top()};
        };
        QList<QScreen*> screens = QGuiApplication::screens();
        if (QScreen* primary = QGuiApplication::primaryScreen()) {
            screens.removeAll(primary);
            screens.prepend(primary);
        }
        const std::optional<X11Struts> struts = x11PanelStruts();
        std::vector<Monitor> monitors;
        for (const QScreen* screen : screens) {
            const QRect g = screen->geometry();
            QRect a = screen->availableGeometry();
            if (struts) {
                const RootBox free = monitorLessStruts(
                    RootBox{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()},
                    struts->struts, struts->rootCx, struts->rootCy);
                a &=
                    QRect(static_cast<int>(free.x0), static_cast<int>(free.y0),
                          static_cast<int>(free.x1 - free.x0), static_cast<int>(free.y1 - free.y0));
            }
            if (a.isEmpty()) a = g;
            monitors.push_back(Monitor{flip(g), flip(a)});
        }
        if (monitors.empty()) monitors.push_back(Monitor{RECTL{0, 0, 0, 0}, RECTL{0, 0, 0, 0}});
        return monitors;
    }

    void frameKeepingChanged(HWND frame, const FrameKeeping& keeping) override {
        if (QtFrame* w = find(frame)) w->setKeeping(keeping);
    }

    void toolTipsChanged(HWND frame, HWND window, const std::vector<ToolTipArea>& tips) override {
        if (QtFrame* w = find(frame)) w->setToolTips(window, tips);
    }

    void programIconSet(const IconImage& icon) override {
        QApplication::setWindowIcon(iconOf(icon));
    }

    // The style's scroll bar width and the height of a menu bar in the
    // application's font, measured once.
    FrameMetrics frameMetrics() override {
        if (metrics_.menuBarHeight == 0) {
            QMenuBar probe;
            probe.setNativeMenuBar(false);
            probe.addAction(QStringLiteral("File"));
            metrics_.menuBarHeight = std::max(1, probe.sizeHint().height());
            const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            metrics_.verticalScrollBarWidth = std::max(1, extent);
            metrics_.horizontalScrollBarHeight = std::max(1, extent);
        }
        return metrics_;
    }

    void frameStateChanged(HWND frame, FrameState state, bool activate) override {
        if (QtFrame* w = find(frame)) w->applyState(state, activate);
    }

    void menuBarSet(HWND frame, HWND menu, const RECTL& rect) override {
        menuBars_->set(frame, menu, rect);
    }
    void menuBarChanged(HWND frame, HWND menu) override { menuBars_->changed(frame, menu); }
    void menuBarClosed(HWND frame) override { menuBars_->closed(frame); }

    void windowScrolled(HWND frame, HWND, const RECTL& area, LONG dx, LONG dy) override {
        if (QtFrame* w = find(frame)) w->scroll(area, dx, dy);
    }
    void updateNow(HWND frame) override {
        if (QtFrame* w = find(frame)) w->updateNow();
    }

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

    void pollEvents() override {
        if (displayGone()) loseDisplay();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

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
        if (displayGone()) loseDisplay();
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
            // The session ends: the box goes as Cancel would.
            if (answer == 0 && terminationRequested())
                answer = messageBoxEscapeAnswer(request.style);
            // Closed by the window manager without a button: the escape answer.
            if (answer == 0 && !box.isVisible()) {
                QAbstractButton* esc = box.escapeButton();
                answer = esc && results.count(esc) ? results[esc] : MBID_CANCEL;
            }
        }
        box.hide();
        return answer;
    }

    void clipboardTextSet(const std::string& text) override { clipboard_->setText(text); }
    void clipboardEmptied() override { clipboard_->empty(); }
    DesktopClipboard clipboardContents() override { return clipboard_->contents(); }

    std::optional<std::string> runFileDialog(const FileDialogRequest& request,
                                             const std::function<bool()>& runQueueOnce) override {
        return runQtFileDialog(request, runQueueOnce);
    }

    void pointerShapeChanged(PointerShape shape) override { pointer_->show(shape); }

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
    std::unique_ptr<QtClipboard> clipboard_;
    std::unique_ptr<QtPointer> pointer_;
    std::unique_ptr<QtMenuBars> menuBars_;
    FrameMetrics metrics_;
    std::unique_ptr<QtPalettes> palettes_;
    QPointer<QtFrame> tracked_;
    QtPainting painting_;
    std::map<HWND, QtFrame*> frames_;
    xcb_connection_t* xcb_ = nullptr;
};

} // namespace

std::unique_ptr<Driver> makeQtDriver() {
    return std::make_unique<QtDriver>();
}

QImage qtFrameCanvas(HWND frame) {
    auto* w = static_cast<QtFrame*>(qtFrameWidget(frame));
    return w ? w->canvas() : QImage();
}

QWidget* qtFrameWidget(HWND frame) {
    if (!state().initialized) return nullptr;
    auto* driver = dynamic_cast<QtDriver*>(state().driver.get());
    return driver ? driver->find(frame) : nullptr;
}

} // namespace platform::pm

// Qt's X11 plugin ends the process with exit(1) when the X server goes away,
// in the middle of its event handling. This one definition stands in front
// of the C library's for the whole process: a call made on the window
// system's thread while the Qt driver runs and its display connection is
// broken becomes the program's orderly end (driverDisplayLost); every other
// call goes on to the C library's exit unchanged.
extern "C" void exit(int status) noexcept {
    using platform::pm::liveDriver;
    if (liveDriver && gettid() == getpid() && liveDriver->displayGone()) liveDriver->loseDisplay();
    using Exit = void (*)(int);
    static const Exit next = reinterpret_cast<Exit>(dlsym(RTLD_NEXT, "exit"));
    if (next) next(status);
    std::_Exit(status);
}
