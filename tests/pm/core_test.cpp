// The window system's rules on the null driver: queue order and filters,
// sent versus posted, frames and their clients, positions, timers, closing.
#include "tests/harness/pm_harness.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace testing_pm;

namespace {

// A client that notes what it hears and can be told what to do.
struct Probe {
    std::vector<ULONG> heard;
    HWND frameInDestroy = 0;
    SWP frameAtDestroy{};
};
Probe probe;
int reportTo = -1; // a child process tells its parent what the probe heard

MRESULT probeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    probe.heard.push_back(msg);
    if (reportTo >= 0 && write(reportTo, &msg, sizeof msg) != sizeof msg) _exit(4);
    if (msg == WM_DESTROY) {
        probe.frameInDestroy = WinQueryWindow(hwnd, QW_PARENT);
        WinQueryWindowPos(probe.frameInDestroy, &probe.frameAtDestroy);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

PFNWP previousFrameProc = nullptr;
// Keeps every frame at least 100 pixels from the left edge.
MRESULT clampingFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_ADJUSTFRAMEPOS) {
        SWP* swp = PVOIDFROMMP<SWP>(mp1);
        if (swp->x < 100) swp->x = 100;
    }
    return previousFrameProc(hwnd, msg, mp1, mp2);
}

class CoreTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        probe = Probe{};
        ASSERT_TRUE(WinRegisterClass(hab_, "Probe", probeProc, CS_SIZEREDRAW, 0));
        ULONG flags = FCF_BORDER | FCF_TASKLIST;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Probe", "Title ", 0, 0, 256,
                                    &client_);
        ASSERT_NE(frame_, 0u);
        driver_->clearMessages();
        probe.heard.clear();
    }
    HWND frame_ = 0;
    HWND client_ = 0;
};

TEST_F(CoreTest, StdWindowCreatesItsClientInsideAndShowsTheFrameAfter) {
    EXPECT_EQ(WinQueryWindow(client_, QW_PARENT), frame_);
    EXPECT_EQ(WinWindowFromID(frame_, FID_CLIENT), client_);
    const auto& shown = driver_->frames().at(frame_);
    EXPECT_EQ(shown.description.title, "Title ");
    EXPECT_EQ(shown.description.frameFlags, FCF_BORDER | FCF_TASKLIST);
    EXPECT_TRUE(shown.visible);
    char text[32];
    EXPECT_EQ(WinQueryWindowText(frame_, sizeof text, text), 6);
    EXPECT_STREQ(text, "Title ");
}

TEST_F(CoreTest, PostedMessagesArriveInOrderAndSentOnesAtOnce) {
    WinPostMsg(client_, WM_USER + 1, 1, 0);
    WinPostMsg(client_, WM_USER + 2, 2, 0);
    WinSendMsg(client_, WM_USER + 3, 3, 0);
    EXPECT_EQ(probe.heard, (std::vector<ULONG>{WM_USER + 3}));
    dispatchPending();
    EXPECT_EQ(probe.heard, (std::vector<ULONG>{WM_USER + 3, WM_USER + 1, WM_USER + 2}));
    EXPECT_TRUE(sequenceMatches(driver_->messages(), {{Posted, client_, WM_USER + 1, 1},
                                                      {Posted, client_, WM_USER + 2, 2},
                                                      {Sent, client_, WM_USER + 3, 3},
                                                      {Sent, client_, WM_USER + 1, 1},
                                                      {Sent, client_, WM_USER + 2, 2}}));
}

TEST_F(CoreTest, PeekWithFiltersTakesOnlyMatchingMessages) {
    WinPostMsg(client_, WM_USER + 1, 0, 0);
    WinPostMsg(frame_, WM_USER + 2, 0, 0);
    WinPostMsg(client_, WM_CHAR, 0, 0);
    QMSG m;
    ASSERT_TRUE(WinPeekMsg(hab_, &m, client_, WM_CHAR, WM_CHAR, PM_REMOVE));
    EXPECT_EQ(m.msg, WM_CHAR);
    EXPECT_FALSE(WinPeekMsg(hab_, &m, client_, WM_CHAR, WM_CHAR, PM_REMOVE));
    ASSERT_TRUE(WinPeekMsg(hab_, &m, frame_, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.msg, WM_USER + 2);
    ASSERT_TRUE(WinPeekMsg(hab_, &m, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.msg, WM_USER + 1);
    ASSERT_TRUE(WinPeekMsg(hab_, &m, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.msg, WM_USER + 2);
    EXPECT_FALSE(WinPeekMsg(hab_, &m, NULLHANDLE, 0, 0, PM_REMOVE));
}

TEST_F(CoreTest, PostedBeforePaintBeforeTimer) {
    WinStartTimer(hab_, client_, 9, 10);
    clock_.advance(10);
    WinInvalidateRect(client_, nullptr, FALSE);
    WinPostMsg(client_, WM_USER, 0, 0);
    dispatchPending();
    EXPECT_EQ(probe.heard, (std::vector<ULONG>{WM_USER, WM_PAINT, WM_TIMER}));
}

TEST_F(CoreTest, TimersTickOnVirtualTimeWithoutBursts) {
    WinStartTimer(hab_, client_, 9, 1000);
    runFor(999);
    EXPECT_TRUE(probe.heard.empty());
    runFor(1);
    runFor(2000);
    EXPECT_EQ(std::count(probe.heard.begin(), probe.heard.end(), WM_TIMER), 3);

    // A queue that was not read for ten periods gets one tick, not ten.
    probe.heard.clear();
    clock_.advance(10'000);
    dispatchPending();
    EXPECT_EQ(std::count(probe.heard.begin(), probe.heard.end(), WM_TIMER), 1);

    // Starting it again changes the period; stopping it ends the ticks.
    probe.heard.clear();
    WinStartTimer(hab_, client_, 9, 100);
    runFor(300);
    EXPECT_EQ(std::count(probe.heard.begin(), probe.heard.end(), WM_TIMER), 3);
    EXPECT_TRUE(WinStopTimer(hab_, client_, 9));
    probe.heard.clear();
    runFor(1000);
    EXPECT_TRUE(probe.heard.empty());
    EXPECT_FALSE(WinStopTimer(hab_, client_, 9));
}

TEST_F(CoreTest, TimerTicksCarryTheirId) {
    WinStartTimer(hab_, client_, 10, 50);
    WinStartTimer(hab_, client_, 9, 30);
    runFor(50);
    EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                {{Sent, client_, WM_TIMER, 9}, {Sent, client_, WM_TIMER, 10}},
                                {WM_TIMER}));
}

TEST_F(CoreTest, EveryMoveAndSizeOfAFramePassesItsAdjustmentFirst) {
    previousFrameProc = WinSubclassWindow(frame_, clampingFrameProc);
    ASSERT_NE(previousFrameProc, nullptr);
    WinSetWindowPos(frame_, NULLHANDLE, 20, 30, 200, 40, SWP_MOVE | SWP_SIZE);
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(frame_, &swp));
    EXPECT_EQ(swp.x, 100);
    EXPECT_EQ(swp.y, 30);
    EXPECT_EQ(swp.cx, 200);
    EXPECT_EQ(swp.cy, 40);
    const auto& shown = driver_->frames().at(frame_);
    EXPECT_EQ(shown.x, 100);
    EXPECT_EQ(shown.cx, 200);
    // The border of one pixel surrounds the client.
    RECTL client;
    WinQueryWindowRect(client_, &client);
    EXPECT_EQ(client.xRight, 198);
    EXPECT_EQ(client.yTop, 38);
    EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                {{Sent, frame_, WM_ADJUSTFRAMEPOS}, {Sent, client_, WM_SIZE}},
                                {WM_ADJUSTFRAMEPOS, WM_SIZE}));

    // A show-only change asks nothing.
    driver_->clearMessages();
    WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 0, 0, SWP_SHOW);
    EXPECT_TRUE(sequenceMatches(driver_->messages(), {}, {WM_ADJUSTFRAMEPOS}));
}

TEST_F(CoreTest, CloseOfTheFrameReachesTheClientWhoseDefaultQuits) {
    WinPostMsg(frame_, WM_CLOSE, 0, 0);
    QMSG m;
    ASSERT_TRUE(WinGetMsg(hab_, &m, NULLHANDLE, 0, 0));
    WinDispatchMsg(hab_, &m);
    EXPECT_EQ(probe.heard, (std::vector<ULONG>{WM_CLOSE}));
    EXPECT_FALSE(WinGetMsg(hab_, &m, NULLHANDLE, 0, 0));
    EXPECT_EQ(m.msg, WM_QUIT);
}

TEST_F(CoreTest, DestroyTellsTheFrameThenTheClientAndLeavesNothing) {
    WinSetWindowPos(frame_, NULLHANDLE, 300, 5, 120, 22, SWP_MOVE | SWP_SIZE);
    WinStartTimer(hab_, client_, 9, 10);
    WinPostMsg(client_, WM_USER, 0, 0);
    driver_->clearMessages();
    ASSERT_TRUE(WinDestroyWindow(frame_));
    EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                {{Sent, frame_, WM_DESTROY}, {Sent, client_, WM_DESTROY}},
                                {WM_DESTROY}));
    // The client could still ask where its frame stood.
    EXPECT_EQ(probe.frameInDestroy, frame_);
    EXPECT_EQ(probe.frameAtDestroy.x, 300);
    EXPECT_EQ(probe.frameAtDestroy.cx, 120);
    EXPECT_FALSE(WinIsWindow(hab_, frame_));
    EXPECT_FALSE(WinIsWindow(hab_, client_));
    EXPECT_TRUE(driver_->frames().at(frame_).destroyed);
    probe.heard.clear();
    runFor(100);
    EXPECT_TRUE(probe.heard.empty());
}

TEST_F(CoreTest, MessageBoxesGoToTheResponderWithTheirStyle) {
    boxes_.expect("Title ", "Retry?", MB_RETRYCANCEL | MB_ICONHAND, MBID_RETRY);
    boxes_.expect("Title ", "Sure?", MB_YESNO | MB_ICONQUESTION, MBID_NO);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Retry?", "Title ", 0, 0x42), MBID_RETRY);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client_, "Sure?", "Title ", 0, 0x14), MBID_NO);
    ASSERT_EQ(boxes_.shown().size(), 2u);
    EXPECT_EQ(boxes_.shown()[1].owner, client_);
}

TEST_F(CoreTest, UnknownClassesAndDeadWindowsAreRefused) {
    ULONG flags = FCF_BORDER;
    HWND client = 0;
    EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "NoSuchClass", "", 0, 0, 0, &client), 0u);
    EXPECT_EQ(client, 0u);
    EXPECT_FALSE(WinPostMsg(0x7FFFFFFF, WM_USER, 0, 0));
    EXPECT_EQ(WinSendMsg(0x7FFFFFFF, WM_USER, 0, 0), 0u);
    EXPECT_EQ(WinStartTimer(hab_, 0x7FFFFFFF, 9, 10), 0u);
}

TEST_F(CoreTest, TerminationAsksEveryTaskListFrameToClose) {
    ULONG flags = FCF_BORDER; // no task-list entry
    HWND other = 0;
    const HWND quiet = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Probe", "", 0, 0, 0, &other);
    driver_->clearMessages();
    platform::pm::driverTerminationRequested();
    EXPECT_TRUE(sequenceMatches(driver_->messages(), {{Posted, frame_, WM_CLOSE}}, {WM_CLOSE}));
    dispatchPending();
    EXPECT_TRUE(quitSeen_) << "the client's default ends the loop";
    WinDestroyWindow(quiet);
}

// Once the session asked to end, nobody answers boxes: each closes as its
// Cancel would, without being shown (a start-up box used to hold a
// terminated program for ever), and a frame made later is asked to close.
TEST_F(CoreTest, AfterTerminationBoxesCloseAsCancelAndNewFramesClose) {
    platform::pm::driverTerminationRequested();
    const struct {
        ULONG style;
        ULONG answer;
    } rows[] = {
        {MB_OK | MB_ICONEXCLAMATION, MBID_OK},
        {MB_OKCANCEL, MBID_CANCEL},
        {MB_RETRYCANCEL | MB_ICONHAND, MBID_CANCEL},
        {MB_YESNO, MBID_NO},
        {MB_YESNOCANCEL, MBID_CANCEL},
        {MB_ABORTRETRYIGNORE, MBID_ABORT},
        {MB_ENTER, MBID_ENTER},
        {MB_ENTERCANCEL, MBID_CANCEL},
    };
    for (const auto& r : rows)
        EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Text", "Title ", 0, r.style), r.answer)
            << std::hex << r.style;
    EXPECT_TRUE(boxes_.shown().empty()) << "no box reaches the screen";
    driver_->clearMessages();
    ULONG flags = FCF_BORDER | FCF_TASKLIST;
    HWND client = 0;
    const HWND late = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Probe", "", 0, 0, 0, &client);
    EXPECT_TRUE(sequenceMatches(driver_->messages(), {{Posted, late, WM_CLOSE}}, {WM_CLOSE}));
    WinDestroyWindow(late);
}

// The display went away: the program's frames close as on a termination,
// their windows are destroyed (where the program saves), and the process
// ends with exit code 0 without returning to the loop it was in.
class TickingDriver final : public platform::pm::NullDriver {
  public:
    explicit TickingDriver(platform::VirtualClock* clock) : NullDriver(clock), clock_(clock) {}
    bool waitForEvents(std::optional<std::uint64_t>) override {
        clock_->advance(10);
        return true;
    }

  private:
    platform::VirtualClock* clock_;
};

TEST_F(CoreTest, ALostDisplayEndsTheProgramInOrder) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        reportTo = fds[1];
        platform::pm::driverDisplayLost(std::make_unique<TickingDriver>(&clock_));
        _exit(3); // never reached
    }
    close(fds[1]);
    std::vector<ULONG> heard;
    ULONG msg;
    while (read(fds[0], &msg, sizeof msg) == sizeof msg)
        heard.push_back(msg);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The client closed as on a termination, then was destroyed.
    const auto close = std::find(heard.begin(), heard.end(), ULONG{WM_CLOSE});
    ASSERT_NE(close, heard.end());
    EXPECT_NE(std::find(close, heard.end(), ULONG{WM_DESTROY}), heard.end());
}

// What the desktop is told of a frame besides its place: minimised and
// back, wanting attention, and the frame it belongs to.
TEST_F(CoreTest, MinimisedAttentionAndOwnersReachTheDesktop) {
    const auto& shown = driver_->frames().at(frame_);
    SWP swp;
    // The user minimises it: the program can tell, and bring it back.
    driver_->minimizeFromDesktop(frame_);
    WinQueryWindowPos(frame_, &swp);
    EXPECT_EQ(swp.fl, SWP_SHOW | SWP_MINIMIZE);
    WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    WinQueryWindowPos(frame_, &swp);
    EXPECT_EQ(swp.fl, SWP_SHOW);
    EXPECT_FALSE(shown.minimized);
    EXPECT_EQ(shown.restores, 1);
    // Restoring a frame that is not minimised tells the desktop nothing.
    WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_EQ(shown.restores, 1);
    WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    EXPECT_TRUE(shown.minimized);

    // Attention, asked through any window of the frame.
    EXPECT_TRUE(WinFlashWindow(client_, TRUE));
    EXPECT_TRUE(shown.flashing);
    EXPECT_TRUE(WinFlashWindow(frame_, FALSE));
    EXPECT_FALSE(shown.flashing);
    EXPECT_FALSE(WinFlashWindow(0x7FFFFFFF, TRUE));

    // A frame owned by a window of another frame belongs to that frame.
    ULONG flags = FCF_TITLEBAR;
    HWND client = 0;
    const HWND owned = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Probe", "", 0, 0, 0, &client);
    EXPECT_TRUE(WinSetOwner(owned, client_));
    EXPECT_EQ(driver_->frames().at(owned).owner, frame_);
    EXPECT_TRUE(WinSetOwner(owned, HWND_DESKTOP));
    EXPECT_EQ(driver_->frames().at(owned).owner, 0u);
    EXPECT_TRUE(WinSetOwner(owned, client)) << "its own client is no other frame";
    EXPECT_EQ(driver_->frames().at(owned).owner, 0u);
    WinDestroyWindow(owned);
}

} // namespace
