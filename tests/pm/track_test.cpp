// WinTrackRect on the test driver, started as the program starts it: from
// a press on a frameless window, tracking the frame within the desktop.
#include "tests/harness/pm_harness.h"

#include <vector>

using namespace testing_pm;
using Step = platform::pm::NullDriver::TrackStep;

namespace {

struct Tracked {
    int tracks = 0;
    BOOL result = FALSE;
    RECTL rect;
    std::vector<ULONG> timersDuringTrack;
    bool inTrack = false;
    ULONG fs = TF_MOVE | TF_STANDARD | TF_ALLINBOUNDARY;
};
Tracked tracked;

// Tracks its frame on a press, as the program's main window does, and moves
// it to where the track ended.
MRESULT trackingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_TIMER && tracked.inTrack) tracked.timersDuringTrack.push_back(LONGFROMMP(mp1));
    if (msg != WM_BUTTON1DOWN) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    const HWND frame = WinQueryWindow(hwnd, QW_PARENT);
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    TRACKINFO ti;
    ti.cxBorder = ti.cyBorder = 1;
    ti.cxGrid = ti.cyGrid = 1;
    ti.cxKeyboard = ti.cyKeyboard = 8;
    ti.rclTrack = RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    ti.rclBoundary = RECTL{0, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
                           WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)};
    ti.ptlMaxTrackSize = POINTL{swp.cx, swp.cy};
    ti.fs = tracked.fs;
    ++tracked.tracks;
    tracked.inTrack = true;
    tracked.result = WinTrackRect(HWND_DESKTOP, NULLHANDLE, &ti);
    tracked.inTrack = false;
    tracked.rect = ti.rclTrack;
    if (tracked.result)
        WinSetWindowPos(frame, NULLHANDLE, ti.rclTrack.xLeft, ti.rclTrack.yBottom, 0, 0, SWP_MOVE);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class TrackTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        tracked = Tracked{};
        ASSERT_TRUE(WinRegisterClass(hab_, "Track probe", trackingProc, 0, 0));
        ULONG flags = FCF_BORDER;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Track probe", "", 0, 0, 1,
                                    &client_);
        WinSetWindowPos(frame_, NULLHANDLE, 100, 100, 200, 40, SWP_MOVE | SWP_SIZE);
        driver_->clearMessages();
    }

    // Presses in the client and dispatches the press: the track runs then.
    void dragWith(std::vector<Step> steps) {
        driver_->scriptTrack(std::move(steps));
        driver_->pressButton(client_, 10, 10);
        dispatchPending();
    }
    POINTL framePos() {
        SWP swp;
        WinQueryWindowPos(frame_, &swp);
        return POINTL{swp.x, swp.y};
    }
    int framePositionsProposed() {
        int n = 0;
        for (const RecordedMessage& m : driver_->messages())
            n += m.msg == WM_ADJUSTFRAMEPOS && m.hwnd == frame_;
        return n;
    }

    HWND frame_ = 0, client_ = 0;
};

TEST_F(TrackTest, TheFrameFollowsThePointerThroughItsOwnPositionRulesUntilReleased) {
    dragWith({Step::pointer(30, -10), Step::pointer(50, 20), Step::release()});
    EXPECT_EQ(tracked.tracks, 1);
    EXPECT_TRUE(tracked.result);
    EXPECT_EQ(tracked.rect.xLeft, 150);
    EXPECT_EQ(tracked.rect.yBottom, 120);
    EXPECT_EQ(tracked.rect.xRight, 350);
    EXPECT_EQ(tracked.rect.yTop, 160);
    EXPECT_EQ(framePos().x, 150);
    EXPECT_EQ(framePos().y, 120);
    // Each pointer step and the program's final move went through WM_ADJUSTFRAMEPOS.
    EXPECT_EQ(framePositionsProposed(), 3);
    ASSERT_EQ(driver_->tracks().size(), 1u);
    EXPECT_EQ(driver_->tracks()[0].frame, frame_);
    EXPECT_TRUE(driver_->tracks()[0].buttonDown);
}

// Handled late, the press finds the pointer already on its way: the frame
// still moves by all the pointer moved since the press.
TEST_F(TrackTest, ADragCountsFromThePressNotFromWhenTheTrackStarted) {
    driver_->pointerAheadAtTrackStart(20, 0);
    dragWith({Step::pointer(50, 20), Step::release()});
    EXPECT_EQ(framePos().x, 150);
    EXPECT_EQ(framePos().y, 120);
}

TEST_F(TrackTest, TheRectangleStaysInsideTheBoundaryWhereverThePointerGoes) {
    struct Case {
        const char* name;
        LONG dx, dy;
        LONG x, y;
    };
    // The screen is 1024 x 768 and the frame 200 x 40 at (100, 100).
    const Case cases[] = {{"beyond the right and top", 2000, 2000, 824, 728},
                          {"beyond the left and bottom", -500, -500, 0, 0},
                          {"inside", 10, 10, 110, 110}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WinSetWindowPos(frame_, NULLHANDLE, 100, 100, 0, 0, SWP_MOVE);
        dragWith({Step::pointer(c.dx, c.dy), Step::release()});
        EXPECT_TRUE(tracked.result);
        EXPECT_EQ(tracked.rect.xLeft, c.x);
        EXPECT_EQ(tracked.rect.yBottom, c.y);
        EXPECT_EQ(framePos().x, c.x);
    }
    // Without TF_ALLINBOUNDARY it goes where the pointer says.
    tracked.fs = TF_MOVE | TF_STANDARD;
    WinSetWindowPos(frame_, NULLHANDLE, 100, 100, 0, 0, SWP_MOVE);
    dragWith({Step::pointer(-500, 0), Step::release()});
    EXPECT_EQ(tracked.rect.xLeft, -400);
}

TEST_F(TrackTest, ArrowKeysMoveByTheKeyboardStepsEnterEndsAndEscCancels) {
    dragWith({Step::key(VK_LEFT), Step::key(VK_LEFT), Step::key(VK_UP), Step::pointer(5, 0),
              Step::key(VK_NEWLINE)});
    EXPECT_TRUE(tracked.result);
    EXPECT_EQ(tracked.rect.xLeft, 100 - 16 + 5);
    EXPECT_EQ(tracked.rect.yBottom, 108);

    // Cancelled: FALSE, the rectangle as it was, the frame back where it started.
    WinSetWindowPos(frame_, NULLHANDLE, 100, 100, 0, 0, SWP_MOVE);
    dragWith({Step::pointer(40, 40), Step::key(VK_ESC)});
    EXPECT_FALSE(tracked.result);
    EXPECT_EQ(tracked.rect.xLeft, 100);
    EXPECT_EQ(tracked.rect.yBottom, 100);
    EXPECT_EQ(framePos().x, 100);
    EXPECT_EQ(framePos().y, 100);
}

TEST_F(TrackTest, TimersKeepTickingWhileTheRectangleIsTracked) {
    WinStartTimer(hab_, client_, 9, 100);
    dragWith({Step::pointer(1, 1), Step::wait(350), Step::release()});
    EXPECT_TRUE(tracked.result);
    EXPECT_EQ(tracked.timersDuringTrack, (std::vector<ULONG>{9, 9, 9}));
}

TEST_F(TrackTest, AClickReleasedBeforeItsPressIsHandledTracksNothing) {
    driver_->click(client_, 10, 10);
    dispatchPending();
    EXPECT_EQ(tracked.tracks, 1);
    EXPECT_TRUE(tracked.result);
    EXPECT_EQ(tracked.rect.xLeft, 100);
    EXPECT_TRUE(driver_->tracks().empty());
    EXPECT_EQ(framePos().x, 100);
}

TEST_F(TrackTest, ATrackWithoutAScriptIsCancelledAndReported) {
    driver_->pressButton(client_, 10, 10);
    dispatchPending();
    EXPECT_FALSE(tracked.result);
    EXPECT_EQ(driver_->takeUnansweredTracks(), 1);
    // A track that is not started by a press works from the keyboard.
    driver_->scriptTrack({Step::key(VK_RIGHT), Step::key(VK_ENTER)});
    WinSendMsg(client_, WM_BUTTON1DOWN, 0, 0);
    EXPECT_TRUE(tracked.result);
    EXPECT_EQ(tracked.rect.xLeft, 108);
}

} // namespace
