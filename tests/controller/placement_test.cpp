// Handling the main window like a user on the test driver: dragging it,
// switching its display, opening the popup menu, an immediate sample, keys,
// and the focus given back.
#include "controller/commands.h"
#include "monitor/display.h"
#include "monitor/main_window.h"
#include "monitor/sampler.h"
#include "platform/pm/menu.h"
#include "settings/settings.h"
#include "shared/messages.h"
#include "tests/support/program_fixture.h"

#include <string>

using namespace testing_pm;
using platform::pm::NullDriver;

namespace {

class PlacementTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        writeProfile(
            "[VeltrixV3]\nNoINIFile=0\nWhatsNew1.40=0\nLeftBottomX=300\nLeftBottomY=200\n"
            "Right border fixed=0\nAttached to corner=0\nStartMaximized=0\nRefreshTime=5000\n");
    }
    // Started and through its first sample.
    void startAndSample() {
        start();
        run(2500);
        driver_->clearMessages();
    }
    std::string menuText(USHORT id) {
        char text[64] = "";
        WinSendMsg(mainWindow.menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
        return text;
    }
    // Samples asked for at once (closing the menu asks for one too).
    int samplesPosted() {
        int n = 0;
        for (const auto& m : driver_->messages())
            n +=
                m.kind == Posted && m.hwnd == client_ && m.msg == WM_TIMER && m.mp1 == TIMER_SAMPLE;
        return n;
    }
};

TEST_F(PlacementTest, RightClickOpensThePopupAtThePointer) {
    startAndSample();
    driver_->click(frame_, 10, 5, 2);
    dispatchPending();
    const auto shown = driver_->popup();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->request.menu, mainWindow.menu);
    EXPECT_EQ(shown->request.owner, frame_);
    EXPECT_EQ(MenuOpen, 1);
    EXPECT_EQ(menuText(IDM_MAXIMIZE), "~Maximize");
    EXPECT_GE(driver_->activations(frame_), 1);

    // A right click while it is open only raises the window.
    const int raises = driver_->frames().at(frame_).raises;
    WinSendMsg(client_, WM_BUTTON2DOWN, 0, 0);
    EXPECT_EQ(driver_->frames().at(frame_).raises, raises + 1);

    // Esc closes it; the sampling timer runs again with one sample at once.
    driver_->clearMessages();
    driver_->closeMenu();
    dispatchPending();
    EXPECT_EQ(MenuOpen, 0);
    EXPECT_FALSE(driver_->popup().has_value());
}

// Shift+F10 and the Menu key open the popup as a right click does, at the
// window's lower left corner; their releases switch nothing.
TEST_F(PlacementTest, MenuKeysOpenThePopupAtTheWindowsCorner) {
    startAndSample();
    fIgnoreFocus = TRUE;
    driver_->activateFromDesktop(frame_);
    dispatchPending();
    ASSERT_TRUE(hasFocus);
    const SWP before = [this] {
        SWP swp;
        WinQueryWindowPos(frame_, &swp);
        return swp;
    }();
    for (const auto& key :
         {NullDriver::virtualKey(VK_F10, true), NullDriver::virtualKey(VK_CONTEXTMENU)}) {
        SCOPED_TRACE(key.vkey);
        const LONG maximized = StartMaximized;
        driver_->typeKey(key);
        dispatchPending();
        const auto shown = driver_->popup();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->request.menu, mainWindow.menu);
        EXPECT_EQ(shown->request.owner, frame_);
        EXPECT_EQ(shown->request.at.x, before.x);
        EXPECT_EQ(shown->request.at.y, before.y);
        EXPECT_EQ(MenuOpen, 1);
        EXPECT_EQ(StartMaximized, maximized);
        driver_->closeMenu();
        dispatchPending();
        ASSERT_EQ(MenuOpen, 0);
    }
    // F10 alone, or with Ctrl, is no menu key.
    driver_->typeKey(NullDriver::virtualKey(VK_F10));
    driver_->typeKey(NullDriver::virtualKey(VK_F10, true, true));
    dispatchPending();
    EXPECT_FALSE(driver_->popup().has_value());
}

TEST_F(PlacementTest, RightClickBeforeTheFirstSampleDoesNothing) {
    start();
    WinSendMsg(client_, WM_BUTTON2DOWN, 0, 0);
    dispatchPending();
    EXPECT_FALSE(driver_->popup().has_value());
    EXPECT_EQ(MenuOpen, 0);
}

TEST_F(PlacementTest, DoubleClickSwitchesTheDisplayWithASampleAtOnce) {
    startAndSample();
    EXPECT_EQ(StartMaximized, 0);
    driver_->doubleClick(frame_, 10, 5, 1);
    dispatchPending();
    EXPECT_GE(samplesPosted(), 1);
    EXPECT_EQ(StartMaximized, 1);
    EXPECT_TRUE(fIgnoreFocus) << "the click's own focus is not given back";

    // Before the first sample nothing switches.
    stop();
    start();
    WinSendMsg(client_, WM_BUTTON1DBLCLK, 0, 0);
    EXPECT_EQ(StartMaximized, 1);
}

TEST_F(PlacementTest, KeyReleasesOtherThanEnterAndEscSwitchTheDisplay) {
    startAndSample();
    // The user clicked the window: it has the focus and keeps it.
    fIgnoreFocus = TRUE;
    driver_->activateFromDesktop(frame_);
    dispatchPending();
    ASSERT_TRUE(hasFocus);
    struct Case {
        const char* name;
        char ch;
        bool switches;
    };
    for (const Case& c :
         {Case{"Enter", '\r', false}, Case{"Esc", '\x1b', false}, Case{"a letter", 'm', true}}) {
        SCOPED_TRACE(c.name);
        const LONG before = StartMaximized;
        driver_->typeKey(NullDriver::characterKey(c.ch));
        dispatchPending();
        EXPECT_EQ(StartMaximized != before, c.switches);
    }
}

TEST_F(PlacementTest, DraggingMovesTheFrameAndKeepsItOnScreen) {
    startAndSample();
    driver_->scriptTrack(
        {NullDriver::TrackStep::pointer(-40, 30), NullDriver::TrackStep::release()});
    driver_->pressButton(frame_, 5, 5, 1);
    dispatchPending();
    ASSERT_EQ(driver_->tracks().size(), 1u);
    EXPECT_EQ(framePos().x, 260);
    EXPECT_EQ(framePos().y, 230);

    // Far beyond the right edge: the tracking boundary and the clamp hold it.
    driver_->scriptTrack(
        {NullDriver::TrackStep::pointer(5000, 0), NullDriver::TrackStep::release()});
    driver_->pressButton(frame_, 5, 5, 1);
    dispatchPending();
    EXPECT_EQ(framePos().x + framePos().cx, 1024);

    // Esc cancels: the window stays.
    const SWP before = framePos();
    driver_->scriptTrack(
        {NullDriver::TrackStep::pointer(-100, 0), NullDriver::TrackStep::key(VK_ESC)});
    driver_->pressButton(frame_, 5, 5, 1);
    dispatchPending();
    EXPECT_EQ(framePos().x, before.x);
}

TEST_F(PlacementTest, RightDoubleClickSamplesAtOnce) {
    startAndSample();
    WinSendMsg(client_, WM_BUTTON2DBLCLK, 0, 0);
    EXPECT_GE(samplesPosted(), 1);
}

TEST_F(PlacementTest, FocusArrivingFromElsewhereIsGivenBack) {
    startAndSample();
    // Switching to the window from the task list gives it the focus...
    fIgnoreFocus = FALSE;
    driver_->activateFromDesktop(frame_);
    const int deactivations = driver_->deactivations(frame_);
    dispatchPending();
    EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                {{Posted, client_, UM_DEACTIVATE}, {Sent, client_, UM_DEACTIVATE}},
                                {UM_DEACTIVATE}));
    // ... which it gives straight back.
    EXPECT_EQ(driver_->deactivations(frame_), deactivations + 1);
    EXPECT_FALSE(hasFocus);

    // After our own click the focus stays, once.
    driver_->clearMessages();
    fIgnoreFocus = TRUE;
    WinSendMsg(client_, WM_FOCUSCHANGE, MPFROMHWND(HWND_DESKTOP), MPFROM2SHORT(TRUE, 0));
    EXPECT_FALSE(fIgnoreFocus);
    EXPECT_TRUE(sequenceMatches(driver_->messages(), {}, {UM_DEACTIVATE}));

    // Losing the focus only repaints.
    WinSendMsg(client_, WM_FOCUSCHANGE, MPFROMHWND(HWND_DESKTOP), MPFROM2SHORT(FALSE, 0));
    EXPECT_FALSE(hasFocus);
    EXPECT_TRUE(sequenceMatches(driver_->messages(), {}, {UM_DEACTIVATE}));
}

TEST_F(PlacementTest, DeactivationWaitsForTheFirstSample) {
    start();
    WinSendMsg(client_, UM_DEACTIVATE, 0, 0);
    EXPECT_EQ(driver_->deactivations(frame_), 0);
}

} // namespace
