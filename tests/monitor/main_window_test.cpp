// The main window's life on the test driver: first start, the frame kept on
// the screen and in corners, exit with and without confirmation, and the
// settings saved with the frame's position.
#include "monitor/display.h"
#include "monitor/main_window.h"
#include "monitor/sampler.h"
#include "platform/pm/help.h"
#include "platform/pm/menu.h"
#include "platform/pm/monitors.h"
#include "settings/settings.h"
#include "shared/product.h"
#include "swapfile/swap_locator.h"
#include "tests/support/program_fixture.h"
#include "resources/veltrix_ids.h"

#include <string>
#include <vector>

using namespace testing_pm;

namespace {

class MainWindowTest : public ProgramTest {
  protected:
    // The line has to stand whole between two newlines, so "Right Border=102" is not found in
    // "Right Border=1023". The first line of the profile can never match, having no newline before
    // it.
    bool profileHas(const std::string& line) {
        return profile().find("\n" + line + "\n") != std::string::npos;
    }
};

TEST_F(MainWindowTest, FirstStartSitsAtTheBottomRightAndShowsWhatsNewOnce) {
    // An empty profile has neither NoINIFile nor WhatsNew1.40, which makes this a first start and
    // lets the panel come up.
    writeProfile("");
    start();
    run(2500); // the first sample and its paints
    const SWP f = framePos();
    EXPECT_EQ(f.x + f.cx, 1024) << "right edge at the screen's right edge";
    EXPECT_EQ(f.y, 0);
    ASSERT_EQ(help_.shown.size(), 1u);
    EXPECT_EQ(help_.shown[0].panelId, USHORT{7002});
    EXPECT_EQ(help_.shown[0].windowTitle, "Veltrix v1.41 ");
    stop();
    EXPECT_TRUE(profileHas("WhatsNew1.40=0"));
    EXPECT_TRUE(profileHas("NoINIFile=0"));
    // The saved border is the last column the frame covers, one less than x + cx: 1024 - 1 = 1023.
    EXPECT_TRUE(profileHas("Right Border=1023"));

    // The next start finds its place in the profile and no panel.
    help_.shown.clear();
    // This start reads what stop() has just saved. The list of shown panels was emptied before it,
    // so a panel found now could only come from the second start.
    start();
    run(2500);
    EXPECT_TRUE(help_.shown.empty());
    EXPECT_EQ(framePos().x + framePos().cx, 1024);
}

TEST_F(MainWindowTest, HelpRemovesTheTopLevelProductInformationItem) {
    writeProfile("");
    start();
    ASSERT_TRUE(mainWindow.helpAvailable);
    MENUITEM item;
    // TRUE in the second half of the parameter makes MM_QUERYITEM search the submenus too. A
    // failed query therefore means that the id is nowhere in the menu, and the two queries below
    // succeed for items at any depth.
    EXPECT_FALSE(WinSendMsg(mainWindow.menu, MM_QUERYITEM, MPFROM2SHORT(IDM_PRODUCT_INFO, TRUE),
                            MPFROMP(&item)));
    EXPECT_TRUE(WinSendMsg(mainWindow.menu, MM_QUERYITEM,
                           MPFROM2SHORT(IDM_PRODUCT_INFO_IN_HELP, TRUE), MPFROMP(&item)));
    EXPECT_TRUE(
        WinSendMsg(mainWindow.menu, MM_QUERYITEM, MPFROM2SHORT(IDM_HELP, TRUE), MPFROMP(&item)));
}

// One proposed position and the position the frame must end up at. Coordinates are those of
// Presentation Manager: the origin is at the lower left and y grows upwards.
struct PlacementCase {
    const char* name;
    LONG corner;
    LONG x, y; // proposed lower left corner
    LONG expectX, expectY;
};

TEST_F(MainWindowTest, FrameStaysOnScreenAndSnapsIntoTheNearestCorner) {
    writeProfile(
        "[VeltrixV3]\nNoINIFile=0\nWhatsNew1.40=0\nRight border fixed=0\nFixeTitleBar=0\n");
    start();
    const LONG cx = 100, cy = 20;
    // With a 100 by 20 frame the largest x is 924 and the largest y is 748. In the corner cases
    // the middle of the frame decides: at (300, 600) it is (350, 610), left of 512 and above 384,
    // so the frame goes to the upper left. In the last case the middle is exactly (512, 384), and
    // the tie goes to the lower left.
    const PlacementCase cases[] = {
        {"inside stays", 0, 300, 200, 300, 200},
        {"beyond the right edge", 0, 1000, 10, 1024 - cx, 10},
        {"beyond the top edge", 0, 10, 760, 10, 768 - cy},
        {"beyond the left and bottom", 0, -30, -5, 0, 0},
        {"corner: left of the middle", 1, 300, 600, 0, 768 - cy},
        {"corner: right of the middle", 1, 700, 100, 1024 - cx, 0},
        {"corner: exactly the middle goes left and down", 1, (1024 - cx) / 2, (768 - cy) / 2, 0, 0},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        AttachedToCorner = c.corner;
        // Position and size are both given, so no case depends on where the one before left the
        // frame. The result is read without running the queue: the correction has to happen within
        // this call.
        WinSetWindowPos(frame_, NULLHANDLE, c.x, c.y, cx, cy, SWP_MOVE | SWP_SIZE);
        EXPECT_EQ(framePos().x, c.expectX);
        EXPECT_EQ(framePos().y, c.expectY);
    }
    // Larger than the screen: the right and top edges win.
    AttachedToCorner = 0;
    WinSetWindowPos(frame_, NULLHANDLE, 10, 10, 1100, 800, SWP_MOVE | SWP_SIZE);
    EXPECT_EQ(framePos().x, 0);
    EXPECT_EQ(framePos().y, 0);
}

// Two monitors side by side (y up), the primary on the left with a panel
// along its bottom: its work area starts 40 rows up.
const std::vector<platform::pm::Monitor> kTwoMonitors = {
    {RECTL{0, 0, 1024, 768}, RECTL{0, 40, 1024, 768}},
    {RECTL{1024, 0, 2304, 1024}, RECTL{1024, 0, 2304, 1024}},
};

TEST_F(MainWindowTest, OnTwoMonitorsTheFrameKeepsToTheWorkAreaOfTheOneItIsOn) {
    // The monitors must be known before start(), because the frame is first placed there.
    driver_->setMonitors(kTwoMonitors);
    writeProfile(
        "[VeltrixV3]\nNoINIFile=0\nWhatsNew1.40=0\nRight border fixed=0\nFixeTitleBar=0\n");
    start();
    const LONG cx = 100, cy = 20;
    // At x 1000 the frame has 24 columns left of the seam at 1024 and 76 right of it, so it
    // belongs to the second monitor; at 950 it is 74 to 26 for the primary. At (300, 900) it
    // touches neither, but the primary's top is 132 rows away and the second monitor 624 columns.
    // The corners are those of the work area, so the primary's lower ones are at y 40.
    const PlacementCase cases[] = {
        {"on the primary, over its panel", 0, 300, 10, 300, 40},
        {"beyond the second's right edge", 0, 2250, 500, 2304 - cx, 500},
        {"beyond the second's top, above the primary's", 0, 1500, 1010, 1500, 1024 - cy},
        {"across the seam, mostly on the second", 0, 1000, 500, 1024, 500},
        {"across the seam, mostly on the primary", 0, 950, 500, 1024 - cx, 500},
        {"on no monitor: the nearest", 0, 300, 900, 300, 768 - cy},
        {"corner: the second's upper right", 1, 2000, 900, 2304 - cx, 1024 - cy},
        {"corner: the second's lower left", 1, 1100, 10, 1024, 0},
        {"corner: the primary's lower left, above the panel", 1, 50, 300, 0, 40},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        AttachedToCorner = c.corner;
        WinSetWindowPos(frame_, NULLHANDLE, c.x, c.y, cx, cy, SWP_MOVE | SWP_SIZE);
        EXPECT_EQ(framePos().x, c.expectX);
        EXPECT_EQ(framePos().y, c.expectY);
    }
    // A move alone keeps the size the frame has: it may not reach past an edge.
    AttachedToCorner = 0;
    // Without SWP_SIZE the two zeros are ignored and the frame is still 100 wide from the last
    // case: 2250 + 100 lies beyond 2304, so x becomes 2204.
    WinSetWindowPos(frame_, NULLHANDLE, 2250, 500, 0, 0, SWP_MOVE);
    EXPECT_EQ(framePos().x, 2304 - cx);
    // Larger than its work area: the left and bottom edges stay inside.
    WinSetWindowPos(frame_, NULLHANDLE, 10, 100, 1100, 800, SWP_MOVE | SWP_SIZE);
    // Most of the 1100 by 800 frame lies on the primary, so its work area counts, and the excess
    // sticks out at the right and the top.
    EXPECT_EQ(framePos().x, 0);
    EXPECT_EQ(framePos().y, 40);
}

TEST_F(MainWindowTest, AFirstStartGoesToThePrimarysCornerAboveItsPanel) {
    driver_->setMonitors(kTwoMonitors);
    // NoINIFile=0 is absent, so this counts as a first start although a profile exists.
    // WhatsNew1.40=0 keeps the panel away.
    writeProfile("[VeltrixV3]\nWhatsNew1.40=0\n");
    start();
    run(2500);
    const SWP f = framePos();
    EXPECT_EQ(f.x + f.cx, 1024) << "not on the monitor to the right";
    EXPECT_EQ(f.y, 40);
}

TEST_F(MainWindowTest, TheStripIsOnEveryWorkspaceAndFloatsAboveWhileFloatOnTopIsOn) {
    writeProfile("[VeltrixV3]\nNoINIFile=0\nWhatsNew1.40=0\nFloatOnTop=1\n");
    start();
    // Looks the frame up again at each call, so the checks see the present state and not a copy
    // from the start.
    const auto keeping = [&] { return driver_->frames().at(frame_).keeping; };
    // Checked before any time has run: this must not wait for the first sample, while the floating
    // is looked at after it.
    EXPECT_TRUE(keeping().onAllDesktops);
    run(2500);
    EXPECT_TRUE(keeping().above);
    const int raises = driver_->frames().at(frame_).raises;
    run(RefreshTime);
    EXPECT_GT(driver_->frames().at(frame_).raises, raises) << "still raised where that is all";
    FloatOnTop = 0;
    // Changing the setting does nothing by itself; the sample that falls within this interval
    // takes the frame down again.
    run(RefreshTime);
    EXPECT_FALSE(keeping().above);
    EXPECT_TRUE(keeping().onAllDesktops);
}

TEST_F(MainWindowTest, AttachingToACornerMovesTheWindowAtTheNextSample) {
    writeProfile("[VeltrixV3]\nNoINIFile=0\nWhatsNew1.40=0\nLeftBottomX=300\nLeftBottomY=300\n"
                 "Right border fixed=0\nAttached to corner=0\n");
    start();
    run(2500);
    EXPECT_EQ(framePos().x, 300);
    AttachedToCorner = 1;
    // One interval brings the sample that applies the setting. The frame at (300, 300) has its
    // middle in the lower left quarter of the screen, hence the corner (0, 0).
    run(RefreshTime);
    EXPECT_EQ(framePos().x, 0);
    EXPECT_EQ(framePos().y, 0);
}

TEST_F(MainWindowTest, ExitAnsweredNoKeepsRunningAndSavesNothing) {
    writeProfile("[VeltrixV3]\nNoINIFile=0\nWhatsNew1.40=0\nConfirmOnExit=1\nLeftBottomX=10\n");
    start();
    run(2500);
    const std::string before = profile();
    boxes_.expect(kProductTitle, "Are you sure you want to exit ?", MB_YESNO | MB_ICONQUESTION,
                  MBID_NO);
    MainWindow_Exit();
    // run() returns false when the time is up and the message loop is still alive, and true once
    // the loop has ended.
    EXPECT_FALSE(run(100));
    EXPECT_TRUE(WinIsWindow(hab_, frame_));
    EXPECT_EQ(profile(), before);

    boxes_.expect(kProductTitle, "Are you sure you want to exit ?", 0x14, MBID_YES);
    MainWindow_Exit();
    EXPECT_TRUE(run(100)) << "WM_CLOSE ends the message loop";
}

TEST_F(MainWindowTest, CloseSavesTheFramesPosition) {
    writeProfile(
        "[VeltrixV3]\nNoINIFile=0\nWhatsNew1.40=0\nRight border fixed=0\nUnknownKey=kept\n");
    start();
    run(2500);
    WinSetWindowPos(frame_, NULLHANDLE, 222, 111, 0, 0, SWP_MOVE);
    WinPostMsg(frame_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(run(10));
    // The width is needed for the expected right border, so the frame is read before stop().
    const SWP f = framePos();
    stop();
    EXPECT_TRUE(profileHas("LeftBottomX=222"));
    EXPECT_TRUE(profileHas("LeftBottomY=111"));
    EXPECT_TRUE(profileHas("Right Border=" + std::to_string(222 + f.cx - 1)));
    // Saving must carry over keys the program does not know.
    EXPECT_TRUE(profileHas("UnknownKey=kept"));
}

TEST_F(MainWindowTest, NoSwapFileMeansAnOrderlyCloseWithSettingsSaved) {
    writeProfile("[VeltrixV3]\nNoINIFile=0\nWhatsNew1.40=0\n");
    root_.write("CONFIG.SYS", "FILES=20\n"); // and DPATH holds no SWAPPER.DAT
    // The box has to be announced before start(), since it can come up while the program is
    // starting.
    boxes_.expect(kProductTitle,
                  "No SWAPPATH statement found in S:\\CONFIG.SYS !\nPut the directory for "
                  "SWAPPER.DAT in DPATH.\n",
                  MB_OK | MB_ICONHAND, MBID_OK);
    start();
    EXPECT_TRUE(run(10));
    stop();
}

TEST_F(MainWindowTest, SystemCommandsOpenThePopupExceptTheHelpOnes) {
    writeProfile("[VeltrixV3]\nNoINIFile=0\nWhatsNew1.40=0\n");
    start();
    dispatchPending();
    // Messages left from the start would be counted with those of the commands below.
    driver_->clearMessages();
    WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(0x8004 /* close */), 0);
    WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_HELPKEYS), 0);
    WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_HELPINDEX), 0);
    WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_HELPEXTENDED), 0);
    // Of the four commands the close alone may post the click that opens the popup; the filter
    // leaves messages of other kinds out of the comparison.
    EXPECT_TRUE(sequenceMatches(driver_->messages(), {{Posted, client_, WM_BUTTON2DOWN, 0, 0}},
                                {WM_BUTTON2DOWN}));
}

TEST_F(MainWindowTest, HelpWithoutALibraryExplainsWhy) {
    writeProfile("[VeltrixV3]\nNoINIFile=0\nWhatsNew1.40=0\n");
    start();
    // Clearing the flag after a normal start takes the path of a missing library without removing
    // one.
    mainWindow.helpAvailable = false;
    boxes_.expect(
        kProductTitle,
        "Sorry, no help is available because the file Veltrix.Hlp could not be located in any "
        "directory from the HELP environment variable defined in Config.Sys",
        MB_OK | MB_ICONHAND, MBID_OK);
    EXPECT_EQ(WinSendMsg(client_, WM_HELP, 0, 0), 0u);
}

} // namespace
