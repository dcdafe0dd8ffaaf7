// The pointer on the test driver: system pointers, what the driver is told
// and when, and the arrow coming back once the program is idle.
#include "platform/pm/pointer.h"

#include "tests/harness/pm_harness.h"

namespace {

using platform::pm::PointerShape;
using testing_pm::PmTest;

MRESULT plainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class PointerTest : public PmTest {
  protected:
    // FALSE asks for the system pointer itself, not a copy.
    HPOINTER sys(LONG iptr) { return WinQuerySysPointer(HWND_DESKTOP, iptr, FALSE); }
};

TEST_F(PointerTest, SystemPointersHaveHandlesOfTheirOwn) {
    const HPOINTER arrow = sys(SPTR_ARROW), wait = sys(SPTR_WAIT);
    EXPECT_NE(arrow, 0u);
    EXPECT_NE(wait, 0u);
    EXPECT_NE(arrow, wait);
    EXPECT_NE(sys(SPTR_TEXT), 0u);
    EXPECT_NE(sys(SPTR_MOVE), 0u);
    EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, TRUE), wait) << "a copy is the pointer";
    // An id without a pointer gives a null handle; it does not fall back to the arrow.
    EXPECT_EQ(sys(0), 0u);
    EXPECT_EQ(sys(4), 0u);
    EXPECT_EQ(sys(999), 0u);
    EXPECT_EQ(WinQuerySysPointer(HWND_OBJECT, SPTR_WAIT, FALSE), 0u);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow) << "the arrow to start with";
}

// Five pointers are set but three changes reach the driver, because setting the current pointer
// again succeeds without telling it.
TEST_F(PointerTest, TheDriverHearsOfEachChangeOnce) {
    EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, sys(SPTR_WAIT)));
    EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, sys(SPTR_WAIT)));
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), sys(SPTR_WAIT));
    // A null handle is a valid choice that hides the pointer, and the driver hears of it as a
    // change.
    EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, NULLHANDLE)) << "hidden";
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), 0u);
    EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, sys(SPTR_ARROW)));
    EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, sys(SPTR_ARROW)));
    EXPECT_EQ(
        driver_->pointerChanges(),
        (std::vector<PointerShape>{PointerShape::Wait, PointerShape::Hidden, PointerShape::Arrow}));

    // A handle that is no pointer and a window other than the desktop are both refused, and the
    // arrow stays.
    EXPECT_FALSE(WinSetPointer(HWND_DESKTOP, 0x1234)) << "no pointer";
    EXPECT_FALSE(WinSetPointer(HWND_OBJECT, sys(SPTR_WAIT)));
    EXPECT_EQ(driver_->pointer(), PointerShape::Arrow);
}

TEST_F(PointerTest, TheWaitPointerLastsWhileTheProgramIsBusyAndGoesWhenItWaits) {
    ASSERT_TRUE(WinRegisterClass(hab_, "Plain", plainProc, 0, 0));
    // A window under HWND_OBJECT is never shown; it is here to have an address for the posted
    // message and the timer.
    const HWND hwnd = WinCreateWindow(HWND_OBJECT, "Plain", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP,
                                      1, nullptr, nullptr);
    ASSERT_NE(hwnd, 0u);
    WinSetPointer(HWND_DESKTOP, sys(SPTR_WAIT));

    // Work still queued: the program is busy, the pointer stays.
    WinPostMsg(hwnd, WM_USER, 0, 0);
    QMSG m;
    ASSERT_TRUE(WinGetMsg(hab_, &m, NULLHANDLE, 0, 0));
    EXPECT_EQ(m.msg, WM_USER);
    EXPECT_EQ(driver_->pointer(), PointerShape::Wait);

    // Nothing left: the loop waits (for the timer), and the arrow is back.
    WinStartTimer(hab_, hwnd, 1, 100);
    ASSERT_TRUE(WinGetMsg(hab_, &m, NULLHANDLE, 0, 0));
    EXPECT_EQ(m.msg, WM_TIMER);
    EXPECT_EQ(driver_->pointer(), PointerShape::Arrow);
    // The program's own view must change along with the driver's, or setting the wait pointer
    // again would look like no change.
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), sys(SPTR_ARROW));
    WinStopTimer(hab_, hwnd, 1);
    WinDestroyWindow(hwnd);
}

} // namespace
