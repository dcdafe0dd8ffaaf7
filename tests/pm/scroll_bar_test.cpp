// Scroll bars on the test driver: the 16-bit range, position and thumb the
// owner sets, what reaches the owner when the user acts on the bar or keys
// are sent to it, and a disabled bar that takes nothing.
#include "tests/harness/pm_harness.h"

#include "platform/pm/scrollbar.h"

#include <optional>
#include <vector>

using namespace testing_pm;
using platform::pm::NullDriver;

namespace {

// Builds a standard frame with a client and both scroll bars, works the bars by messages or
// through the driver, and compares what they answer, what the driver was given to show and which
// notifications went out. A notification carries the bar's id in its first parameter and position
// and command in its second; from the frame's own bars it reaches the frame first and then the
// client. A bar only reports: its position stays until a message sets it. Each test clears the
// recorded messages right before the step it examines, so that earlier traffic stays out of the
// comparison.
MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT send(HWND hwnd, ULONG msg, MPARAM mp1 = 0, MPARAM mp2 = 0) {
    return WinSendMsg(hwnd, msg, mp1, mp2);
}

// The answer carries the position as 16 unsigned bits, and the cast brings the sign back: -20
// travels as 65516 and reads as -20 again.
SHORT position(HWND bar) {
    return static_cast<SHORT>(SHORT1FROMMR(send(bar, SBM_QUERYPOS)));
}

// A WM_CHAR's parameters for a virtual key going down or up.
MPARAM keyFlags(bool up) {
    // The upper half is the same whatever key is sent, so the bar has to go by the virtual key,
    // which travels in the second parameter.
    return MPFROM2SHORT(static_cast<USHORT>(KC_VIRTUALKEY | KC_SCANCODE | (up ? KC_KEYUP : 0)),
                        MAKEUSHORT(1, 0x48));
}

class ScrollBarTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        ASSERT_TRUE(WinRegisterClass(hab_, "Scrolled", clientProc, 0, 0));
        ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_VERTSCROLL | FCF_HORZSCROLL;
        frame_ =
            WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Scrolled", "Bars ", 0, 0, 1, &client_);
        ASSERT_NE(frame_, NULLHANDLE);
        WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 300, 200, SWP_SIZE | SWP_SHOW);
        vbar_ = WinWindowFromID(frame_, FID_VERTSCROLL);
        hbar_ = WinWindowFromID(frame_, FID_HORZSCROLL);
        // Creating and sizing the frame has left messages behind; each test starts without them.
        driver_->clearMessages();
    }
    void TearDown() override {
        // The frame goes before the base class takes down what it runs on, and its client and bars
        // go with it as its children.
        WinDestroyWindow(frame_);
        PmTest::TearDown();
    }
    // What the driver was given to show, as opposed to what the bar answers to a query. The driver
    // must know the bar, as its answer is used unchecked.
    const platform::pm::ControlDescription& shown(HWND bar) {
        return driver_->control(bar)->description;
    }
    HWND frame_ = 0, client_ = 0, vbar_ = 0, hbar_ = 0;
};

TEST_F(ScrollBarTest, TheOwnerSetsRangePositionAndThumbIn16Bits) {
    struct Row {
        const char* what;
        SHORT pos, first, last;
        SHORT wantPos, wantFirst, wantLast;
    };
    // The range is settled first and the position then pulled into it: within 0 to 10, 40 becomes
    // 10 and -3 becomes 0. A range given backwards shrinks to its first value, so 5 to 2 holds
    // only 5, and position 7 becomes 5.
    const Row rows[] = {
        {"inside", 5, 0, 10, 5, 0, 10},
        {"past the end", 40, 0, 10, 10, 0, 10},
        {"before the start", -3, 0, 10, 0, 0, 10},
        {"negative range", -20, -30, -10, -20, -30, -10},
        {"full 16 bits", 32767, -32768, 32767, 32767, -32768, 32767},
        {"backwards: one value", 7, 5, 2, 5, 5, 5},
        {"empty", 0, 0, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Going through USHORT keeps a negative value within its own half of the parameter: -30
        // travels as 65506 and leaves the other half alone.
        EXPECT_EQ(send(vbar_, SBM_SETSCROLLBAR, MPFROMSHORT(static_cast<USHORT>(row.pos)),
                       MPFROM2SHORT(static_cast<USHORT>(row.first), static_cast<USHORT>(row.last))),
                  TRUE);
        EXPECT_EQ(position(vbar_), row.wantPos);
        const MRESULT range = send(vbar_, SBM_QUERYRANGE);
        EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(range)), row.wantFirst);
        EXPECT_EQ(static_cast<SHORT>(SHORT2FROMMR(range)), row.wantLast);
        EXPECT_EQ(shown(vbar_).value, row.wantPos);
        EXPECT_EQ(shown(vbar_).lower, row.wantFirst);
        EXPECT_EQ(shown(vbar_).upper, row.wantLast);
    }
    send(vbar_, SBM_SETSCROLLBAR, MPFROMSHORT(3), MPFROM2SHORT(0, 100));
    // Setting the position alone is held to the range as well: 150 becomes 100.
    send(vbar_, SBM_SETPOS, MPFROMSHORT(150));
    EXPECT_EQ(position(vbar_), 100);
    send(vbar_, SBM_SETTHUMBSIZE, MPFROM2SHORT(20, 120));
    EXPECT_EQ(shown(vbar_).thumbVisible, 20);
    EXPECT_EQ(shown(vbar_).thumbTotal, 120);
    // Taken after range, position and thumb have settled, so that only the repeated position below
    // could raise the count.
    const int changes = driver_->control(vbar_)->changes;
    send(vbar_, SBM_SETPOS, MPFROMSHORT(100));
    EXPECT_EQ(driver_->control(vbar_)->changes, changes) << "nothing changed, nothing shown";
}

TEST_F(ScrollBarTest, TheUsersActionsReachTheClientThroughTheFrame) {
    // Two different positions, 4 and 0, show in the notifications which bar's position was
    // reported.
    send(vbar_, SBM_SETSCROLLBAR, MPFROMSHORT(4), MPFROM2SHORT(0, 50));
    send(hbar_, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 80));
    driver_->clearMessages();
    driver_->scrollBarAction(vbar_, SB_LINEDOWN);
    driver_->scrollBarAction(vbar_, SB_PAGEUP);
    // The two slider actions bring a position of their own, which the notification carries: 30
    // here, and 99 cut to 50 below. Line, page and end actions report the bar's current position,
    // still 4 after the slider has moved.
    driver_->scrollBarAction(vbar_, SB_SLIDERTRACK, 30);
    driver_->scrollBarAction(vbar_, SB_SLIDERPOSITION, 99); // kept in the range
    driver_->scrollBarAction(vbar_, SB_ENDSCROLL);
    driver_->scrollBarAction(hbar_, SB_LINERIGHT);
    dispatchPending();
    const auto v = [](USHORT pos, USHORT cmd) { return MPFROM2SHORT(pos, cmd); };
    EXPECT_TRUE(sequenceMatches(
        driver_->messages(),
        {{Sent, frame_, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), v(4, SB_LINEDOWN)},
         {Sent, client_, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), v(4, SB_LINEDOWN)},
         {Sent, frame_, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), v(4, SB_PAGEUP)},
         {Sent, client_, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), v(4, SB_PAGEUP)},
         {Sent, frame_, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), v(30, SB_SLIDERTRACK)},
         {Sent, client_, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), v(30, SB_SLIDERTRACK)},
         {Sent, frame_, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), v(50, SB_SLIDERPOSITION)},
         {Sent, client_, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), v(50, SB_SLIDERPOSITION)},
         {Sent, frame_, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), v(4, SB_ENDSCROLL)},
         {Sent, client_, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), v(4, SB_ENDSCROLL)},
         {Sent, frame_, WM_HSCROLL, MPFROMSHORT(FID_HORZSCROLL), v(0, SB_LINERIGHT)},
         {Sent, client_, WM_HSCROLL, MPFROMSHORT(FID_HORZSCROLL), v(0, SB_LINERIGHT)}},
        {WM_VSCROLL, WM_HSCROLL}));
    EXPECT_EQ(position(vbar_), 4) << "the bar moves when its owner says so";

    // A disabled bar takes nothing.
    WinEnableWindow(vbar_, FALSE);
    EXPECT_FALSE(shown(vbar_).enabled);
    driver_->clearMessages();
    driver_->scrollBarAction(vbar_, SB_LINEDOWN);
    dispatchPending();
    // With an empty sequence expected, one WM_VSCROLL to either frame or client would fail the
    // test.
    EXPECT_TRUE(sequenceMatches(driver_->messages(), {}, {WM_VSCROLL}));
}

TEST_F(ScrollBarTest, KeysSentToABarBecomeItsDirectionsCommands) {
    struct Row {
        const char* what;
        bool vertical;
        USHORT vkey;
        bool up;
        std::optional<USHORT> command; // none: not the bar's key
    };
    // A bar takes the arrow keys of its own direction and leaves the others, so VK_LEFT means
    // something to the horizontal bar only. Releasing a key it knows ends the scroll.
    const Row rows[] = {
        {"up", true, VK_UP, false, SB_LINEUP},
        {"down", true, VK_DOWN, false, SB_LINEDOWN},
        {"page up", true, VK_PAGEUP, false, SB_PAGEUP},
        {"page down", true, VK_PAGEDOWN, false, SB_PAGEDOWN},
        {"released", true, VK_DOWN, true, SB_ENDSCROLL},
        {"left on a vertical bar", true, VK_LEFT, false, std::nullopt},
        {"left", false, VK_LEFT, false, SB_LINELEFT},
        {"right", false, VK_RIGHT, false, SB_LINERIGHT},
        {"down on a horizontal bar", false, VK_DOWN, false, std::nullopt},
        {"home", true, VK_HOME, false, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const HWND bar = row.vertical ? vbar_ : hbar_;
        driver_->clearMessages();
        // The key is sent and not posted, so the answer and the notifications are there when the
        // call returns, and nothing has to be dispatched.
        const MRESULT answer = send(bar, WM_CHAR, keyFlags(row.up), MPFROM2SHORT(0, row.vkey));
        const ULONG msg = row.vertical ? WM_VSCROLL : WM_HSCROLL;
        if (row.command) {
            EXPECT_EQ(answer, TRUE);
            const MPARAM id = MPFROMSHORT(WinQueryWindowUShort(bar, QWS_ID));
            // The position reported is 0 because this test never sets one on either bar.
            EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                        {{Sent, frame_, msg, id, MPFROM2SHORT(0, *row.command)},
                                         {Sent, client_, msg, id, MPFROM2SHORT(0, *row.command)}},
                                        {WM_VSCROLL, WM_HSCROLL}));
        } else {
            EXPECT_EQ(answer, FALSE);
            EXPECT_TRUE(sequenceMatches(driver_->messages(), {}, {WM_VSCROLL, WM_HSCROLL}));
        }
    }
    WinEnableWindow(vbar_, FALSE);
    driver_->clearMessages();
    // The same key gave SB_LINEDOWN while the bar was enabled. FALSE tells the sender that the key
    // was not used.
    EXPECT_EQ(send(vbar_, WM_CHAR, keyFlags(false), MPFROM2SHORT(0, VK_DOWN)), FALSE);
    EXPECT_TRUE(sequenceMatches(driver_->messages(), {}, {WM_VSCROLL}));
}

TEST_F(ScrollBarTest, ABarOfItsOwnTellsTheWindowThatOwnsIt) {
    // The client is both parent and owner here, and 7 is the id its notifications must carry.
    const HWND bar = WinCreateWindow(client_, WC_SCROLLBAR, nullptr, SBS_HORZ | WS_VISIBLE, 0, 0,
                                     100, 16, client_, HWND_TOP, 7, nullptr, nullptr);
    ASSERT_NE(bar, NULLHANDLE);
    EXPECT_FALSE(shown(bar).vertical);
    send(bar, SBM_SETSCROLLBAR, MPFROMSHORT(2), MPFROM2SHORT(0, 9));
    driver_->clearMessages();
    driver_->scrollBarAction(bar, SB_PAGERIGHT);
    dispatchPending();
    // The owner is told directly. A further WM_HSCROLL, such as one passing through the frame,
    // would break the match.
    EXPECT_TRUE(sequenceMatches(
        driver_->messages(),
        {{Sent, client_, WM_HSCROLL, MPFROMSHORT(7), MPFROM2SHORT(2, SB_PAGERIGHT)}},
        {WM_HSCROLL}));
}

} // namespace
