// Turns of the queue: each message dispatched is one, what its window
// procedure sends meanwhile belongs to it, and a modal loop inside it has
// turns of its own. Facts asked once per turn (the mount table) rest on this.
#include "platform/turn.h"
#include "tests/harness/pm_harness.h"

#include <vector>

using namespace testing_pm;

namespace {

constexpr ULONG UM_NOTE = WM_USER + 1;
constexpr ULONG UM_NESTED = WM_USER + 2;

std::vector<std::uint64_t> turnsSeen;

MRESULT turnProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case UM_NOTE:
        turnsSeen.push_back(platform::currentTurn());
        // A message sent meanwhile is handled in the same turn.
        if (LONGFROMMP(mp1) == 1) WinSendMsg(hwnd, UM_NOTE, 0, 0);
        return 0;
    case UM_NESTED: {
        turnsSeen.push_back(platform::currentTurn());
        // As a modal loop runs the queue inside a dispatch.
        WinPostMsg(hwnd, UM_NOTE, 0, 0);
        QMSG m;
        while (WinPeekMsg(WinQueryAnchorBlock(hwnd), &m, hwnd, UM_NOTE, UM_NOTE, PM_REMOVE))
            WinDispatchMsg(WinQueryAnchorBlock(hwnd), &m);
        turnsSeen.push_back(platform::currentTurn());
        return 0;
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

class TurnTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        turnsSeen.clear();
        WinRegisterClass(hab_, "Turns", turnProc, 0, 0);
        window_ = WinCreateWindow(HWND_OBJECT, "Turns", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP,
                                  1, nullptr, nullptr);
        ASSERT_NE(window_, NULLHANDLE);
    }
    void TearDown() override {
        WinDestroyWindow(window_);
        PmTest::TearDown();
    }
    HWND window_ = NULLHANDLE;
};

TEST_F(TurnTest, EachDispatchedMessageIsATurnAndWhatItSendsSharesIt) {
    EXPECT_EQ(platform::currentTurn(), 0u) << "outside any dispatch";
    WinSendMsg(window_, UM_NOTE, 0, 0); // sent from outside: no turn
    WinPostMsg(window_, UM_NOTE, MPFROMLONG(1), 0);
    WinPostMsg(window_, UM_NOTE, 0, 0);
    dispatchPending();
    ASSERT_EQ(turnsSeen.size(), 4u);
    EXPECT_EQ(turnsSeen[0], 0u);
    EXPECT_NE(turnsSeen[1], 0u);
    EXPECT_EQ(turnsSeen[2], turnsSeen[1]) << "sent inside the first dispatch";
    EXPECT_NE(turnsSeen[3], 0u);
    EXPECT_NE(turnsSeen[3], turnsSeen[1]) << "the next dispatch is a new turn";
    EXPECT_EQ(platform::currentTurn(), 0u);
}

TEST_F(TurnTest, AModalLoopInsideADispatchHasTurnsOfItsOwn) {
    WinPostMsg(window_, UM_NESTED, 0, 0);
    dispatchPending();
    ASSERT_EQ(turnsSeen.size(), 3u);
    const std::uint64_t outer = turnsSeen[0], inner = turnsSeen[1], after = turnsSeen[2];
    EXPECT_NE(outer, 0u);
    EXPECT_NE(inner, outer);
    // What the outer turn asked before the loop may be out of date now.
    EXPECT_NE(after, outer);
    EXPECT_NE(after, inner);
    EXPECT_NE(after, 0u);
}

} // namespace
