// The same window system on the Qt driver (offscreen): frames become real
// top-level windows, and a message box runs our queue until it is answered.
#include "platform/pm/desktop_hints.h"
#include "platform/pm/driver.h"
#include "platform/pm/monitors.h"
#include "platform/pm/pm.h"
#include "platform/pm/qt_wm_hints.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

int ticks = 0;
bool closeHeard = false;

QWidget* topLevelTitled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

// Answers the box once three ticks have come through while it is up.
MRESULT tickingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CLOSE) closeHeard = true;
    if (msg == WM_TIMER && ++ticks == 3) {
        if (auto* box = qobject_cast<QMessageBox*>(topLevelTitled("Box title "))) {
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::AcceptRole) b->click();
        }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class QtDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ticks = 0;
        closeHeard = false;
        hab_ = WinInitialize(0);
        WinCreateMsgQueue(hab_, 0);
        ASSERT_TRUE(WinRegisterClass(hab_, "Ticking", tickingProc, 0, 0));
        ULONG flags = FCF_BORDER | FCF_TASKLIST;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Ticking", "Strip ", 0, 0, 0,
                                    &client_);
        ASSERT_NE(frame_, 0u);
    }
    void TearDown() override {
        WinDestroyWindow(frame_);
        WinTerminate(hab_);
    }
    HAB hab_ = 0;
    HWND frame_ = 0, client_ = 0;
};

TEST_F(QtDriverTest, FramesAreBorderlessTopLevelWindowsPlacedFromTheBottom) {
    WinSetWindowPos(frame_, NULLHANDLE, 10, 20, 100, 30, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    QWidget* w = topLevelTitled("Strip ");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    const int screenCy = QGuiApplication::primaryScreen()->geometry().height();
    EXPECT_EQ(w->geometry(), QRect(10, screenCy - 50, 100, 30));
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), screenCy);
}

// A titled frame's own title band is where the window manager puts its
// title: the Qt window is the rest of the frame, and it asks for only the
// title-bar controls its frame flags name.
TEST_F(QtDriverTest, ATitledFramesWindowLeavesItsTitleBandToTheWindowManager) {
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
    HWND client = 0;
    HWND titled =
        WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Ticking", "Titled ", 0, 0, 0, &client);
    ASSERT_NE(titled, 0u);
    WinSetWindowPos(titled, NULLHANDLE, 40, 60, 200, 120, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    QWidget* w = topLevelTitled("Titled ");
    ASSERT_NE(w, nullptr);
    const int screenCy = QGuiApplication::primaryScreen()->geometry().height();
    EXPECT_EQ(w->geometry(), QRect(40, screenCy - 180 + 20, 200, 100));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint) << "no system menu";
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinMaxButtonsHint);

    // Moved and sized from the desktop, the frame keeps its band.
    w->setGeometry(QRect(50, 100, 300, 150));
    QCoreApplication::processEvents();
    SWP swp;
    WinQueryWindowPos(titled, &swp);
    EXPECT_EQ(swp.x, 50);
    EXPECT_EQ(swp.y, screenCy - 250);
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 170);
    WinDestroyWindow(titled);
}

// As from the system menu: the frame's procedure (or its subclass) hears
// SC_CLOSE, and its own answer is WM_CLOSE, which reaches the client.
TEST_F(QtDriverTest, ClosingFromTheDesktopAsksTheFrameWithItsCloseCommand) {
    QWidget* w = topLevelTitled("Strip ");
    ASSERT_NE(w, nullptr);
    w->close();
    QMSG m;
    ASSERT_TRUE(WinGetMsg(hab_, &m, NULLHANDLE, 0, 0));
    EXPECT_EQ(m.hwnd, frame_);
    EXPECT_EQ(m.msg, WM_SYSCOMMAND);
    EXPECT_EQ(SHORT1FROMMP(m.mp1), SC_CLOSE);
    WinDispatchMsg(hab_, &m);
    ASSERT_TRUE(WinGetMsg(hab_, &m, NULLHANDLE, 0, 0));
    EXPECT_EQ(m.msg, WM_CLOSE);
    WinDispatchMsg(hab_, &m);
    EXPECT_TRUE(closeHeard);
    EXPECT_TRUE(w->isVisible()) << "the program decides whether to close";
    EXPECT_FALSE(WinGetMsg(hab_, &m, NULLHANDLE, 0, 0));
}

TEST_F(QtDriverTest, MessageBoxRunsTheQueueUntilAnswered) {
    WinStartTimer(hab_, client_, 9, 10);
    const ULONG answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Line one\nLine two",
                                       "Box title ", 0, MB_RETRYCANCEL | MB_ICONHAND);
    EXPECT_EQ(answer, MBID_RETRY);
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(topLevelTitled("Box title "), nullptr);
}

// A box with an owner belongs to the owner's frame: Qt tells the window
// manager so (WM_TRANSIENT_FOR) for a window with a transient parent.
TEST_F(QtDriverTest, AMessageBoxWithAnOwnerBelongsToItsFrame) {
    // Answers the box once it is up, noting the window it belongs to.
    const auto ownerOfBox = [this](HWND owner, const QString& title) {
        QWindow* seen = nullptr;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(topLevelTitled(title));
            if (!box) return;
            poll.stop();
            seen = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            box->buttons().front()->click();
        });
        poll.start(20);
        WinMessageBox(HWND_DESKTOP, owner, "Whose?", title.toLocal8Bit().constData(), 0, MB_OK);
        return seen;
    };
    QWidget* strip = topLevelTitled("Strip ");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(ownerOfBox(client_, "Owned "), strip->windowHandle());
    EXPECT_EQ(ownerOfBox(HWND_DESKTOP, "Free "), nullptr);
}

// The window manager is asked for exactly what the frame flags name, in
// both fields of the Motif hints.
TEST(MotifHintsTest, ExactlyWhatTheFrameFlagsName) {
    using namespace platform::pm;
    constexpr std::uint32_t both = kMwmHintsFunctions | kMwmHintsDecorations;
    struct Case {
        const char* name;
        ULONG flags;
        MotifHints hints;
    };
    const Case cases[] = {
        {"the strip: a thin border of its own, a task list entry",
         FCF_BORDER | FCF_TASKLIST | FCF_NOBYTEALIGN | FCF_ACCELTABLE,
         {both, kMwmFuncClose, 0}},
        {"the alarm: title bar and sizing border",
         FCF_TITLEBAR | FCF_SIZEBORDER,
         {both, kMwmFuncMove | kMwmFuncResize,
          kMwmDecorTitle | kMwmDecorBorder | kMwmDecorResizeHandle}},
        {"a dialog",
         FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
         {both, kMwmFuncMove | kMwmFuncClose, kMwmDecorTitle | kMwmDecorBorder | kMwmDecorMenu}},
        {"every control",
         FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
             FCF_TASKLIST,
         {both, kMwmFuncMove | kMwmFuncResize | kMwmFuncClose | kMwmFuncMinimize | kMwmFuncMaximize,
          kMwmDecorTitle | kMwmDecorBorder | kMwmDecorResizeHandle | kMwmDecorMenu |
              kMwmDecorMinimize | kMwmDecorMaximize}},
        {"sizable but untitled: no decorations", FCF_SIZEBORDER, {both, kMwmFuncResize, 0}},
        {"nothing at all", 0, {both, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MotifHints h = motifHintsFor(c.flags);
        EXPECT_EQ(h.flags, c.hints.flags);
        EXPECT_EQ(h.functions, c.hints.functions);
        EXPECT_EQ(h.decorations, c.hints.decorations);
    }
}

// The pointer resting on an area with a tip shows it as Qt's tool tip, also
// on a frame that is not active; elsewhere none shows.
TEST_F(QtDriverTest, AToolTipShowsWhereThePointerRestsOnItsArea) {
    WinSetWindowPos(frame_, NULLHANDLE, 10, 20, 100, 30, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    QWidget* w = topLevelTitled("Strip ");
    ASSERT_NE(w, nullptr);
    // The lower half of the client (one pel inside the border).
    platform::pm::setToolTips(client_, {{RECTL{0, 0, 98, 14}, "S: is /srv/swap"}});
    const auto rest = [&](QPoint at) {
        QHelpEvent event(QEvent::ToolTip, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &event);
    };
    rest(QPoint(50, 25)); // 4 rows above the frame's bottom
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString("S: is /srv/swap"));
    // Qt lets a tip fade out: it goes within a moment.
    const auto goneSoon = [] {
        QElapsedTimer waited;
        waited.start();
        while (QToolTip::isVisible() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return !QToolTip::isVisible();
    };
    rest(QPoint(50, 5));
    EXPECT_TRUE(goneSoon()) << "over the upper half, which has none";
    platform::pm::setToolTips(client_, {});
    rest(QPoint(50, 25));
    EXPECT_TRUE(goneSoon()) << "after the tips were taken away";
}

// The program's icon becomes every window's that has none of its own; the
// desktop's monitors are the screens, the primary first.
TEST_F(QtDriverTest, TheProgramsIconAndTheScreensReachQt) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    platform::pm::IconImage icon;
    icon.cx = icon.cy = 16;
    icon.argb.assign(16 * 16, 0xFFFF0000u);
    platform::pm::setProgramIcon(icon);
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_EQ(QApplication::windowIcon().pixmap(16).toImage().pixel(3, 3), 0xFFFF0000u);
    QApplication::setWindowIcon(QIcon());

    const QScreen* primary = QGuiApplication::primaryScreen();
    const std::vector<platform::pm::Monitor> monitors = platform::pm::desktopMonitors();
    ASSERT_EQ(monitors.size(), static_cast<std::size_t>(QGuiApplication::screens().size()));
    const QRect g = primary->geometry();
    EXPECT_EQ(monitors[0].rect, (RECTL{g.left(), 0, g.left() + g.width(), g.height()}));
    RECTL desktop;
    WinQueryWindowRect(HWND_DESKTOP, &desktop);
    EXPECT_EQ(desktop, monitors[0].rect);
}

} // namespace
