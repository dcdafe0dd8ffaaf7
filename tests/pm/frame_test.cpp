// Standard frames on the test driver: the frame controls each creation
// flag makes, where they and the client go, frame and client rectangles,
// resources from a module's handle, closing through the frame's procedure,
// minimized and maximized frames, and the desktop's place for a new window.
#include "tests/harness/pm_harness.h"

#include "platform/pm/accel.h"
#include "platform/pm/menu.h"
#include "platform/pm/resources.h"
#include "platform/pm/scrollbar.h"

#include <string>
#include <vector>

using namespace testing_pm;
using platform::pm::FrameState;
using platform::pm::MenuTemplateItem;
using platform::pm::NullDriver;

namespace {

// Builds standard frames on the test driver and checks that the window side and the driver side
// agree. A test calls create() with a set of creation flags, then sizes the frame, sends it
// commands or lets the driver act as the desktop. Results come from window positions, from shown()
// for what the driver was told, and from the driver's message log for order. Menu, accelerator
// table and icon are registered in SetUp under one module and id, before any frame asks for them.
// The window procedures share file-level variables, so heard and swallowClose are reset for each
// test.
constexpr HMODULE kModule = 41;
constexpr ULONG kId = 100;
// kSave is both the menu item's command and the one F4 gives through the accelerator table.
constexpr USHORT kFile = 10, kSave = 11, kView = 20, kAuto = 21;
constexpr ULONG kAllControls = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER |
                               FCF_MINBUTTON | FCF_MAXBUTTON | FCF_VERTSCROLL | FCF_HORZSCROLL |
                               FCF_ICON | FCF_ACCELTABLE;

// The "F4" after the tab is only text shown in the menu; the key works because of the accelerator
// table registered in SetUp.
platform::pm::MenuTemplate barMenu() {
    return {{{kFile, MIS_TEXT | MIS_SUBMENU, 0, "~File", {{kSave, MIS_TEXT, 0, "~Save\tF4", {}}}},
             {kView, MIS_TEXT | MIS_SUBMENU, 0, "~View", {{kAuto, MIS_TEXT, 0, "~Auto", {}}}}}};
}

// Messages the client received, in order, including those sent during creation. A test that counts
// a message creation may also send has to clear this first.
std::vector<ULONG> heard;
MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    heard.push_back(msg);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The procedure WinSubclassWindow replaced. Both subclasses below pass messages on through it, so
// it must be set before they get one, and only one frame can be subclassed at a time.
PFNWP frameProcBelow = nullptr;
bool swallowClose = false;
MRESULT closeAskingFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Returning here keeps the command from the frame's own procedure, which would otherwise post
    // WM_CLOSE.
    if (msg == WM_SYSCOMMAND && SHORT1FROMMP(mp1) == SC_CLOSE && swallowClose) return 0;
    return frameProcBelow(hwnd, msg, mp1, mp2);
}

// Keeps frames at least 200 wide, as a frame subclass may.
MRESULT wideFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_ADJUSTFRAMEPOS) {
        SWP* swp = PVOIDFROMMP<SWP>(mp1);
        // mp1 points to the caller's own SWP, so a change made here is what gets applied: a width
        // of 150 becomes 200. Without SWP_SIZE, cx carries no meaning and is left alone.
        if ((swp->fl & SWP_SIZE) && swp->cx < 200) swp->cx = 200;
    }
    return frameProcBelow(hwnd, msg, mp1, mp2);
}

// Turns position and size into edges, in the parent's coordinates with y counted from the bottom.
// A window at (10, 10) of 200 by 120 gives {10, 10, 210, 130}, where right and top lie just
// outside it.
RECTL rectOf(HWND hwnd) {
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    return RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
}

class FrameTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        heard.clear();
        swallowClose = false;
        ASSERT_TRUE(WinRegisterClass(hab_, "Framed", clientProc, 0, 0));
        platform::pm::registerMenu(kModule, kId, barMenu());
        platform::pm::registerAccelTable(kModule, kId, {{{AF_VIRTUALKEY, VK_F4, kSave}}});
        // These bytes only have to come back unchanged; nothing in these tests draws them.
        platform::pm::registerIcon(kModule, kId, std::vector<BYTE>{0x89, 'P', 'N', 'G'});
    }
    void TearDown() override {
        // The cascade test makes no frame, so frame_ can still be 0 here.
        if (WinIsWindow(hab_, frame_)) WinDestroyWindow(frame_);
        platform::pm::forgetModuleResources(kModule);
        PmTest::TearDown();
    }
    // The frame starts hidden and without a size, so tests that look at layout have to call
    // WinSetWindowPos first. The same kId finds the menu, the accelerator table and the icon;
    // passing another hmod leaves them unfound.
    void create(ULONG flags, HMODULE hmod = kModule) {
        frame_ =
            WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Framed", "Log ", 0, hmod, kId, &client_);
        ASSERT_NE(frame_, NULLHANDLE);
    }
    // Looked up again on each call, so it follows frame_ when a test replaces its frame.
    const platform::pm::ShownFrame& shown() { return driver_->frames().at(frame_); }
    HWND frame_ = 0, client_ = 0;
};

TEST_F(FrameTest, EachFlagMakesItsFrameControl) {
    struct Row {
        ULONG flags;
        std::vector<ULONG> present;
    };
    const std::vector<ULONG> all{FID_SYSMENU,    FID_TITLEBAR,   FID_MINMAX, FID_MENU,
                                 FID_VERTSCROLL, FID_HORZSCROLL, FID_CLIENT};
    const Row rows[] = {
        {FCF_BORDER, {FID_CLIENT}},
        {FCF_TITLEBAR | FCF_SYSMENU, {FID_SYSMENU, FID_TITLEBAR, FID_CLIENT}},
        {FCF_MINBUTTON, {FID_MINMAX, FID_CLIENT}},
        {FCF_MENU | FCF_VERTSCROLL, {FID_MENU, FID_VERTSCROLL, FID_CLIENT}},
        {kAllControls, all},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        create(row.flags);
        for (ULONG id : all) {
            // Compared in both directions, so a control that no flag asked for fails the test just
            // as a missing one does.
            const bool wanted =
                std::find(row.present.begin(), row.present.end(), id) != row.present.end();
            EXPECT_EQ(WinWindowFromID(frame_, id) != NULLHANDLE, wanted)
                << "id 0x" << std::hex << id;
        }
        // The next create() overwrites frame_, and TearDown destroys only the last one.
        WinDestroyWindow(frame_);
    }
    create(kAllControls);
    // The frame's scroll bars are its own, and scroll bars.
    const HWND vertical = WinWindowFromID(frame_, FID_VERTSCROLL);
    EXPECT_EQ(WinQueryWindow(vertical, QW_OWNER), frame_);
    char cls[8] = "";
    WinQueryClassName(vertical, sizeof cls, cls);
    EXPECT_STREQ(cls, WC_SCROLLBAR.name);
    EXPECT_TRUE(driver_->control(vertical)->description.vertical);
    // The system menu closes the frame; with buttons it minimizes and restores too.
    const HWND sysmenu = WinWindowFromID(frame_, FID_SYSMENU);
    for (USHORT id : {SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE})
        EXPECT_EQ(platform::pm::menuChoiceFor(sysmenu, id)->msg, WM_SYSCOMMAND) << id;
}

TEST_F(FrameTest, TheTitleBarsTextIsTheFramesTitle) {
    create(FCF_TITLEBAR | FCF_SYSMENU);
    const HWND title = WinWindowFromID(frame_, FID_TITLEBAR);
    char text[64] = "";
    WinQueryWindowText(title, sizeof text, text);
    EXPECT_STREQ(text, "Log ");
    // One title is seen from three sides: title bar, frame and driver. It is set through the title
    // bar here and through the frame further down, and has to reach the others each time.
    WinSetWindowText(title, "Log  Line 1 to 3 of 3");
    EXPECT_EQ(shown().description.title, "Log  Line 1 to 3 of 3");
    WinQueryWindowText(frame_, sizeof text, text);
    EXPECT_STREQ(text, "Log  Line 1 to 3 of 3");
    WinSetWindowText(frame_, "Renamed");
    WinQueryWindowText(title, sizeof text, text);
    EXPECT_STREQ(text, "Renamed");
}

// A 400 x 300 frame with a sizing border (4), title (20), menu bar (20)
// and scroll bars (16) on the test driver.
TEST_F(FrameTest, TheFramePlacesItsControlsAroundTheClient) {
    create(kAllControls);
    // Drops whatever creation sent, so that the WM_SIZE count at the end covers the one call
    // below.
    heard.clear();
    WinSetWindowPos(frame_, NULLHANDLE, 10, 20, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    // Left is the border, 4. Bottom is border and scroll bar, 4 + 16 = 20. Right is 400 - 4 - 16 =
    // 380, and top is 300 - 4 - 20 - 20 = 256, below title and menu bar.
    EXPECT_EQ(rectOf(client_), (RECTL{4, 20, 380, 256}));
    // The vertical bar spans just the client's height and the horizontal one just its width, so
    // the 16 x 16 corner where they would meet stays free.
    EXPECT_EQ(rectOf(WinWindowFromID(frame_, FID_VERTSCROLL)), (RECTL{380, 20, 396, 256}));
    EXPECT_EQ(rectOf(WinWindowFromID(frame_, FID_HORZSCROLL)), (RECTL{4, 4, 380, 20}));
    EXPECT_EQ(rectOf(WinWindowFromID(frame_, FID_MENU)), (RECTL{4, 256, 396, 276}));
    // The system menu takes 20 on the left, 4 + 20 = 24, and the minimize and maximize buttons
    // take 40 on the right, 396 - 40 = 356.
    EXPECT_EQ(rectOf(WinWindowFromID(frame_, FID_TITLEBAR)), (RECTL{24, 276, 356, 296}));
    EXPECT_EQ(shown().menuBar, WinWindowFromID(frame_, FID_MENU));
    EXPECT_EQ(shown().menuBarRect, (RECTL{4, 256, 396, 276}));
    EXPECT_EQ(driver_->control(WinWindowFromID(frame_, FID_HORZSCROLL))->description.rect,
              (RECTL{4, 4, 380, 20}));
    // However many controls were placed, the client must be told its size once.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), WM_SIZE), 1);
}

TEST_F(FrameTest, CalcFrameRectCountsTheControlsThereAreBothWays) {
    struct Row {
        ULONG flags;
        RECTL client; // of the frame (0, 0, 400, 300)
    };
    // Each row takes off the border on all four sides, then what its controls need. In the dialog
    // border row the border is 3, so the top is 300 - 3 - 20 - 20 = 257.
    const Row rows[] = {
        {FCF_BORDER, {1, 1, 399, 299}},
        {FCF_TITLEBAR | FCF_SIZEBORDER, {4, 4, 396, 276}},
        {FCF_TITLEBAR | FCF_DLGBORDER | FCF_MENU, {3, 3, 397, 257}},
        {FCF_SIZEBORDER | FCF_VERTSCROLL, {4, 4, 380, 296}},
        {kAllControls, {4, 20, 380, 256}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        create(row.flags);
        WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 400, 300, SWP_SIZE);
        RECTL r{0, 0, 400, 300};
        ASSERT_TRUE(WinCalcFrameRect(frame_, &r, TRUE));
        EXPECT_EQ(r, row.client);
        EXPECT_EQ(r, rectOf(client_)) << "where the frame put its client";
        // r still holds the client's rectangle, so this call has to undo the one above exactly.
        ASSERT_TRUE(WinCalcFrameRect(frame_, &r, FALSE));
        EXPECT_EQ(r, (RECTL{0, 0, 400, 300}));
        WinDestroyWindow(frame_);
    }
    RECTL r{0, 0, 10, 10};
    EXPECT_FALSE(WinCalcFrameRect(client_, &r, TRUE)) << "a window that is no frame";
    create(kAllControls);
    r = RECTL{0, 0, 20, 30};
    WinCalcFrameRect(frame_, &r, TRUE);
    // The right edge would be 20 - 4 - 16 = 0 and the top 30 - 4 - 20 - 20 = -14. Both are raised
    // to the left and bottom edges, so the rectangle is empty but never inverted.
    EXPECT_EQ(r, (RECTL{4, 20, 4, 20})) << "too small for its controls: an empty client";
}

TEST_F(FrameTest, ResourcesComeFromTheModulesHandleAndMissingOnesAreLeftOut) {
    create(kAllControls);
    ASSERT_TRUE(shown().description.icon.has_value());
    EXPECT_EQ(shown().description.icon->png, (std::vector<BYTE>{0x89, 'P', 'N', 'G'}));
    // The frame has to be active for the typed key to reach it.
    WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 400, 300, SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    driver_->typeKey(NullDriver::virtualKey(VK_F4));
    dispatchPending();
    // heard belongs to the client, so this also shows that the command made from the key arrives
    // there and not just at the frame.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), WM_COMMAND), 1)
        << "F4 from the module's table";
    WinDestroyWindow(frame_);

    // The program's own module (0) has none of them.
    create(kAllControls, 0);
    // The flags still ask for a menu, an icon and a table. A resource that is not found does not
    // make creation fail, which create() has already asserted.
    EXPECT_EQ(WinWindowFromID(frame_, FID_MENU), NULLHANDLE);
    EXPECT_FALSE(shown().description.icon.has_value());
    EXPECT_EQ(WinQueryAccelTable(hab_, frame_), NULLHANDLE);
    WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 400, 300, SWP_SIZE);
    EXPECT_EQ(rectOf(client_).yTop, 276) << "no menu bar, no room for one";

    // A menu loaded for the frame later becomes its bar, and leaves with its room.
    const HWND bar = WinLoadMenu(frame_, kModule, kId);
    // No size was set in between: the frame lays itself out again when the menu arrives, and the
    // client's top drops by the bar's 20, from 276 to 256.
    EXPECT_EQ(rectOf(client_).yTop, 256);
    EXPECT_EQ(shown().menuBar, bar);
    WinDestroyWindow(bar);
    EXPECT_EQ(rectOf(client_).yTop, 276);
    EXPECT_EQ(shown().menuBar, NULLHANDLE);
}

TEST_F(FrameTest, AnIconDrawnAsRowsGivesItsPixels) {
    const auto icon = platform::pm::iconFromRows({"ab", "b"}, {{'a', 0xFF0000}, {'b', 0x00FF00}});
    EXPECT_EQ(icon.cx, 2);
    EXPECT_EQ(icon.cy, 2);
    // Pixels run row by row. The colours gain an opaque alpha, so 0xFF0000 becomes 0xFFFF0000, and
    // the second row, one short of the widest, is filled up with a fully transparent 0.
    EXPECT_EQ(icon.argb, (std::vector<ULONG>{0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0}));
    // Replaces the icon SetUp registered under the same id, so it has to come before create().
    platform::pm::registerIcon(kModule, kId, icon);
    create(FCF_ICON);
    EXPECT_EQ(shown().description.icon, icon);
}

TEST_F(FrameTest, ClosingFromTheDesktopAsksTheFrameProcedureFirst) {
    create(FCF_TITLEBAR | FCF_SYSMENU);
    frameProcBelow = WinSubclassWindow(frame_, closeAskingFrameProc);
    // Creation and subclassing may have left messages in the log; the sequences below are compared
    // from here on.
    driver_->clearMessages();
    swallowClose = true;
    driver_->closeFromDesktop(frame_);
    dispatchPending();
    // The last argument names the messages to compare. As WM_CLOSE is among them, the single
    // expected entry also proves that no WM_CLOSE followed.
    EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                {{Sent, frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE)}},
                                {WM_SYSCOMMAND, WM_CLOSE}));
    EXPECT_FALSE(quitSeen_) << "the subclass kept the frame";

    driver_->clearMessages();
    swallowClose = false;
    driver_->closeFromDesktop(frame_);
    dispatchPending();
    // Now the command reaches the frame's own procedure. It posts WM_CLOSE instead of sending it,
    // so the message is logged once when posted and again when dispatchPending delivers it, after
    // which the frame hands it to its client.
    EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                {{Sent, frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE)},
                                 {Posted, frame_, WM_CLOSE},
                                 {Sent, frame_, WM_CLOSE},
                                 {Sent, client_, WM_CLOSE}},
                                {WM_SYSCOMMAND, WM_CLOSE}));
}

TEST_F(FrameTest, MinimizedAndMaximizedFramesAreReportedAndRestored) {
    create(kAllControls);
    driver_->setWorkArea(RECTL{0, 30, 1024, 768});
    // Created minimized and shown without the activation.
    WinSetWindowPos(frame_, HWND_TOP, 50, 60, 400, 300,
                    SWP_ZORDER | SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_DEACTIVATE | SWP_MINIMIZE);
    SWP swp;
    WinQueryWindowPos(frame_, &swp);
    // The size and place given together with SWP_MINIMIZE must be remembered, as the restore
    // further down goes back to them.
    EXPECT_EQ(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_SHOW), SWP_MINIMIZE | SWP_SHOW);
    EXPECT_EQ(shown().state, FrameState::Minimized);
    EXPECT_FALSE(shown().activated);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), NULLHANDLE);

    // The zeros are ignored, since neither SWP_MOVE nor SWP_SIZE is given. Going straight from
    // minimized to maximized must not overwrite the remembered rectangle.
    WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
    WinQueryWindowPos(frame_, &swp);
    EXPECT_EQ(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE), SWP_MAXIMIZE);
    EXPECT_EQ(rectOf(frame_), (RECTL{0, 30, 1024, 768})) << "the work area";
    EXPECT_EQ(rectOf(client_).xRight, 1024 - 4 - 16);

    // Through the system menu's command: back where it was.
    WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    WinQueryWindowPos(frame_, &swp);
    EXPECT_EQ(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE), 0u);
    // The first call's rectangle, after two changes of state: 50 + 400 = 450 and 60 + 300 = 360.
    EXPECT_EQ(rectOf(frame_), (RECTL{50, 60, 450, 360}));
    EXPECT_EQ(shown().state, FrameState::Normal);
    EXPECT_FALSE(shown().activated);

    // The desktop's own changes are taken as they come.
    driver_->setStateFromDesktop(frame_, FrameState::Minimized);
    // The program made no call for this change, yet its own query has to show it.
    WinQueryWindowPos(frame_, &swp);
    EXPECT_EQ(swp.fl & SWP_MINIMIZE, SWP_MINIMIZE);
}

TEST_F(FrameTest, MinimizingTheActiveFrameDeactivatesIt) {
    create(FCF_TITLEBAR | FCF_MINBUTTON);
    WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 200, 100, SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame_);
    WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), 0);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), NULLHANDLE);
    // Exactly one, so the driver is not told a second time for the same loss of activation.
    EXPECT_EQ(driver_->deactivations(frame_), 1);
    // Restored with the activation asked for.
    WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE | SWP_ACTIVATE);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame_);
}

TEST_F(FrameTest, TheDesktopsMovesPassTheFrameProcedureToo) {
    create(FCF_TITLEBAR | FCF_SIZEBORDER);
    WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 300, 200, SWP_SIZE | SWP_SHOW);
    // Subclassed only after the first sizing, so the one adjustment checked below comes from the
    // desktop's move.
    frameProcBelow = WinSubclassWindow(frame_, wideFrameProc);
    driver_->clearMessages();
    platform::pm::driverFrameGeometry(frame_, 10, 10, 150, 120);
    // A single message: handing the corrected width back to the driver must not start another
    // round of adjusting.
    EXPECT_TRUE(sequenceMatches(driver_->messages(), {{Sent, frame_, WM_ADJUSTFRAMEPOS}},
                                {WM_ADJUSTFRAMEPOS}));
    // The desktop asked for 150 by 120. The procedure widened it to 200, so the right edge is 10 +
    // 200, while the height stays 120.
    EXPECT_EQ(rectOf(frame_), (RECTL{10, 10, 210, 130}));
    EXPECT_EQ(shown().cx, 200) << "what the procedure changed goes back to the desktop";
}

TEST_F(FrameTest, TaskWindowsCascadeFromTheWorkAreasTopLeft) {
    driver_->setWorkArea(RECTL{0, 40, 1200, 940}); // a panel along the bottom
    SWP swp;
    ASSERT_TRUE(WinQueryTaskSizePos(hab_, 0, &swp));
    EXPECT_EQ(swp.fl, SWP_MOVE | SWP_SIZE);
    // 800 by 600 is two thirds of the 1200 by 900 work area.
    EXPECT_EQ(swp.cx, 800);
    EXPECT_EQ(swp.cy, 600);
    // The top edge is kept rather than y, because y counts from the bottom while the cascade moves
    // down from the top.
    const LONG firstX = swp.x, firstTop = swp.y + swp.cy;
    EXPECT_EQ(firstX, 0);
    EXPECT_EQ(firstTop, 940);
    // Each next one 24 pixels further in, back at the corner before leaving the area.
    LONG lastX = firstX;
    int steps = 0;
    // Enough calls to force a return to the corner. Height runs out first: 900 - 600 leaves 300,
    // room for 12 steps of 24, while the width has room for 16.
    for (int i = 0; i < 40; ++i) {
        WinQueryTaskSizePos(hab_, 0, &swp);
        EXPECT_GE(swp.x, 0);
        EXPECT_GE(swp.y, 40);
        EXPECT_LE(swp.x + swp.cx, 1200);
        EXPECT_EQ(swp.y + swp.cy - firstTop, -(swp.x - firstX)) << "down as far as right";
        // Counts real steps only; a return to the corner does not match.
        if (swp.x == lastX + 24) ++steps;
        lastX = swp.x;
    }
    EXPECT_GT(steps, 10);

    // A small screen: the minimum, but never more than the area.
    driver_->setWorkArea(RECTL{0, 0, 300, 240});
    WinQueryTaskSizePos(hab_, 0, &swp);
    // The width is the whole area. Two thirds of the height would be only 160, so there the
    // minimum of 200 decides.
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 200);
    // The cascade had already moved on in the larger area, and that offset must not push a window
    // below this smaller one.
    EXPECT_GE(swp.y, 0);
}

} // namespace
