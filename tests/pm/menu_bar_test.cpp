// A frame's menu bar on the test driver: the notices its client hears as
// the user goes through it, what a choice sends, and item changes shown
// while it is in use.
#include "tests/harness/pm_harness.h"

#include "platform/pm/menu.h"
#include "platform/pm/resources.h"

#include <vector>

using namespace testing_pm;
using platform::pm::MenuTemplateItem;

namespace {

// Uses the driver to open, leave and choose items of a frame's menu bar, and compares the messages
// it logged with an expected sequence. Opening and closing notices are sent and can be checked at
// once, while a chosen command is posted and needs dispatchPending(). The tests clear the log
// before a step so that earlier notices do not count. The client procedure takes part too: it
// changes an item while its submenu is being opened.
constexpr HMODULE kModule = 42;
constexpr ULONG kId = 100;
// File 10 (Save 11, Recent 12 (A 13)), Edit 20 (Clear 21, Copy 22), Quit 30.
constexpr USHORT kFile = 10, kSave = 11, kRecent = 12, kA = 13, kEdit = 20, kClear = 21, kCopy = 22,
                 kQuit = 30;

platform::pm::MenuTemplate barMenu() {
    // Built first because it is nested in File. That puts A two submenus deep, so opening Recent
    // means having File open as well.
    MenuTemplateItem recent{
        kRecent, MIS_TEXT | MIS_SUBMENU, 0, "~Recent", {{kA, MIS_TEXT, MIA_NODISMISS, "A", {}}}};
    return {{{kFile,
              MIS_TEXT | MIS_SUBMENU,
              0,
              "~File",
              {{kSave, MIS_TEXT, 0, "~Save\tF4", {}}, recent}},
             {kEdit,
              MIS_TEXT | MIS_SUBMENU,
              0,
              "~Edit",
              {{kClear, MIS_TEXT, 0, "C~lear", {}}, {kCopy, MIS_TEXT, 0, "~Copy", {}}}},
             {kQuit, MIS_TEXT, 0, "~Quit", {}}}};
}

// The client disables Clear whenever Edit opens, as the logging window
// does for an empty log.
MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // WM_INITMENU also comes for the bar and for the other submenus, hence the check of the id.
    // mp2 is the submenu being opened, so Clear is one of its own items. In the second parameter
    // the mask comes first and the value second, and both being MIA_DISABLED sets the attribute.
    if (msg == WM_INITMENU && SHORT1FROMMP(mp1) == kEdit)
        WinSendMsg(HWNDFROMMP(mp2), MM_SETITEMATTR, MPFROM2SHORT(kClear, TRUE),
                   MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class MenuBarTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        // The window class and the menu have to be registered before WinCreateStdWindow, which
        // refers to both: the class by name, the menu by module and id because of FCF_MENU.
        ASSERT_TRUE(WinRegisterClass(hab_, "Barred", clientProc, 0, 0));
        platform::pm::registerMenu(kModule, kId, barMenu());
        ULONG flags = FCF_TITLEBAR | FCF_MENU | FCF_SIZEBORDER;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Barred", "Bar ", 0, kModule, kId,
                                    &client_);
        ASSERT_NE(frame_, NULLHANDLE);
        bar_ = WinWindowFromID(frame_, FID_MENU);
        ASSERT_NE(bar_, NULLHANDLE);
        WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 300, 200, SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        // Comes last, so that the messages of creating, showing and activating the frame are not
        // in a test's log.
        driver_->clearMessages();
    }
    void TearDown() override {
        // Takes the bar and its submenus down before their template is forgotten.
        WinDestroyWindow(frame_);
        platform::pm::forgetModuleResources(kModule);
        PmTest::TearDown();
    }
    // Searches from the bar with the flag that includes submenus, so Recent is found although it
    // is an item of File.
    HWND sub(USHORT id) {
        MENUITEM mi;
        WinSendMsg(bar_, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&mi));
        return mi.hwndSubMenu;
    }
    // True if at least one bit of the mask is set.
    bool attr(USHORT id, USHORT mask) {
        return WinSendMsg(bar_, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(mask)) != 0;
    }
    // Narrows a comparison to these messages, since the log holds others that the expected
    // sequences do not list.
    static inline const std::vector<ULONG> kNotices{WM_INITMENU, WM_MENUEND, WM_COMMAND};
    HWND frame_ = 0, client_ = 0, bar_ = 0;
};

TEST_F(MenuBarTest, OpeningAndChoosingTellTheClientInOrder) {
    // Nothing is opened beforehand: choosing Save has to go through the bar and File by itself.
    ASSERT_TRUE(driver_->chooseMenuBarItem(frame_, kSave));
    // Without this the posted WM_COMMAND would be in the log, but not its delivery to the frame
    // and the client.
    dispatchPending();
    // The notices nest like brackets: the bar opens, File opens, File closes, the bar closes. The
    // frame gets a notice before its client does. WM_COMMAND is posted once and arrives after the
    // last WM_MENUEND, so the client handles the command with the menus already closed.
    EXPECT_TRUE(sequenceMatches(
        driver_->messages(),
        {{Sent, frame_, WM_INITMENU, MPFROM2SHORT(FID_MENU, 0), bar_},
         {Sent, client_, WM_INITMENU, MPFROM2SHORT(FID_MENU, 0), bar_},
         {Sent, frame_, WM_INITMENU, MPFROM2SHORT(kFile, 0), sub(kFile)},
         {Sent, client_, WM_INITMENU, MPFROM2SHORT(kFile, 0), sub(kFile)},
         {Sent, frame_, WM_MENUEND, MPFROM2SHORT(kFile, 0), sub(kFile)},
         {Sent, client_, WM_MENUEND, MPFROM2SHORT(kFile, 0), sub(kFile)},
         {Sent, frame_, WM_MENUEND, MPFROM2SHORT(FID_MENU, 0), bar_},
         {Sent, client_, WM_MENUEND, MPFROM2SHORT(FID_MENU, 0), bar_},
         {Posted, frame_, WM_COMMAND, MPFROMSHORT(kSave), MPFROM2SHORT(CMDSRC_MENU, FALSE)},
         {Sent, frame_, WM_COMMAND, MPFROMSHORT(kSave), MPFROM2SHORT(CMDSRC_MENU, FALSE)},
         {Sent, client_, WM_COMMAND, MPFROMSHORT(kSave), MPFROM2SHORT(CMDSRC_MENU, FALSE)}},
        kNotices))
        << "the frame hands all of it to its client";
    EXPECT_TRUE(platform::pm::openMenuBarSubmenus(frame_).empty());
    EXPECT_EQ(driver_->frames().at(frame_).menuBarCloses, 1) << "the driver closes its menus";
}

TEST_F(MenuBarTest, MovingAcrossTheBarClosesOneSubmenuBeforeTheNextOpens) {
    // Opening Recent opens File on the way, and the open submenus are listed from the outermost
    // in.
    driver_->openMenuBarSubmenu(frame_, kRecent);
    EXPECT_EQ(platform::pm::openMenuBarSubmenus(frame_),
              (std::vector<HWND>{sub(kFile), sub(kRecent)}));
    driver_->clearMessages();
    driver_->openMenuBarSubmenu(frame_, kEdit);
    // Submenus close from the innermost out, Recent before File, and both are closed before Edit
    // is announced.
    EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                {{Sent, frame_, WM_MENUEND, MPFROM2SHORT(kRecent, 0)},
                                 {Sent, client_, WM_MENUEND, MPFROM2SHORT(kRecent, 0)},
                                 {Sent, frame_, WM_MENUEND, MPFROM2SHORT(kFile, 0)},
                                 {Sent, client_, WM_MENUEND, MPFROM2SHORT(kFile, 0)},
                                 {Sent, frame_, WM_INITMENU, MPFROM2SHORT(kEdit, 0)},
                                 {Sent, client_, WM_INITMENU, MPFROM2SHORT(kEdit, 0)}},
                                {WM_INITMENU, WM_MENUEND}))
        << "one menu of the bar all along: no second WM_INITMENU for FID_MENU";
    driver_->clearMessages();
    driver_->leaveMenuBar(frame_);
    // Edit was the one submenu open, so its end comes first and the bar's own end follows.
    EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                {{Sent, frame_, WM_MENUEND, MPFROM2SHORT(kEdit, 0)},
                                 {Sent, client_, WM_MENUEND, MPFROM2SHORT(kEdit, 0)},
                                 {Sent, frame_, WM_MENUEND, MPFROM2SHORT(FID_MENU, 0)},
                                 {Sent, client_, WM_MENUEND, MPFROM2SHORT(FID_MENU, 0)}},
                                {WM_INITMENU, WM_MENUEND, WM_COMMAND}));
}

TEST_F(MenuBarTest, ItemChangesReachTheBarAndDecideWhatCanBeChosen) {
    // Taken before Edit opens, because the client disables Clear during the opening and that
    // change is the one to be counted.
    const int changesBefore = driver_->frames().at(frame_).menuBarChanges;
    driver_->openMenuBarSubmenu(frame_, kEdit);
    EXPECT_TRUE(attr(kClear, MIA_DISABLED)) << "set by the client as Edit opened";
    EXPECT_GT(driver_->frames().at(frame_).menuBarChanges, changesBefore);
    driver_->clearMessages();
    EXPECT_FALSE(driver_->chooseMenuBarItem(frame_, kClear));
    // Gives a command posted by mistake the chance to arrive before the log is checked for none.
    dispatchPending();
    EXPECT_TRUE(sequenceMatches(driver_->messages(), {}, {WM_COMMAND}));

    WinSendMsg(bar_, MM_SETITEMATTR, MPFROM2SHORT(kCopy, TRUE),
               MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
    EXPECT_TRUE(attr(kCopy, MIA_CHECKED));
    // A whole submenu taken out of the bar, as the logging window does
    // without its analysis component.
    const HWND recent = sub(kRecent);
    // The handle was read beforehand, since the item can no longer be looked up once it is
    // deleted. Deleting also destroys the submenu's window, and A, which lay inside it, can no
    // longer be chosen.
    WinSendMsg(bar_, MM_DELETEITEM, MPFROM2SHORT(kRecent, TRUE), 0);
    EXPECT_FALSE(WinIsWindow(hab_, recent));
    EXPECT_FALSE(driver_->chooseMenuBarItem(frame_, kA));
    // An item of the bar itself, and one with MIA_NODISMISS, close it too.
    EXPECT_TRUE(driver_->chooseMenuBarItem(frame_, kQuit));
    EXPECT_TRUE(platform::pm::openMenuBarSubmenus(frame_).empty());
}

TEST_F(MenuBarTest, ABarThatGoesWhileOpenEndsQuietly) {
    driver_->openMenuBarSubmenu(frame_, kFile);
    driver_->clearMessages();
    // Destroys the bar while File is open. The record of open submenus and the frame's bar must go
    // with it, and no WM_MENUEND may be sent for a menu that no longer exists.
    WinDestroyWindow(bar_);
    EXPECT_TRUE(platform::pm::openMenuBarSubmenus(frame_).empty());
    EXPECT_EQ(driver_->frames().at(frame_).menuBar, NULLHANDLE);
    EXPECT_TRUE(sequenceMatches(driver_->messages(), {}, kNotices));
    // Leaving a bar that is already gone must do nothing: no late WM_MENUEND for File or for the
    // bar.
    driver_->leaveMenuBar(frame_);
    EXPECT_TRUE(sequenceMatches(driver_->messages(), {}, kNotices));
}

} // namespace
