// The same window system on the Qt driver (offscreen): frames become real
// top-level windows, and a message box runs our queue until it is answered.
#include "platform/pm/driver.h"
#include "platform/pm/pm.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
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

} // namespace
