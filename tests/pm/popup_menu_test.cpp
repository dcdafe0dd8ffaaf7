// The popup menu on the test driver, with the program's own menu: what the
// owner hears as submenus open and close, what choices send, which choices
// keep the menu open, and that changes made while it is open reach it.
#include "tests/harness/pm_harness.h"

#include "platform/pm/menu.h"
#include "resources/veltrix_resources.h"

#include <vector>

using namespace testing_pm;

namespace {

// These ids have to match the menu in the program's resources. The expected notices also rest on
// its nesting: 273 sits in submenu 127, which sits in submenu 272, and submenu 370 is a sibling of
// 127.
constexpr USHORT kOptions = 272, kPosition = 127, kFloatOnTop = 273, kRefreshTime = 300;
constexpr USHORT kCloseMenus = 430, kExit = 271, kTheseus2 = 380, kSwapAnalysis = 381;
constexpr USHORT kHelpIndex = 32787, kHint = 389, kTextColor = 370;

// A client that checks and unchecks "Float on top" on every choice of it,
// in place, as the program does.
MRESULT togglingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == kFloatOnTop) {
        // The handler looks up the open menu each time. That works here because this choice keeps
        // the menu open; after a choice that closes it the lookup gives NULLHANDLE.
        const HWND menu = platform::pm::openPopupMenu();
        // TRUE makes the query search the submenus too, which is needed because the item lies two
        // levels down.
        const bool on = WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(kFloatOnTop, TRUE),
                                   MPFROMSHORT(MIA_CHECKED)) != 0;
        // The first half of mp2 is the mask and the second the new bits, so no other attribute
        // changes. A checked item gets (MIA_CHECKED, 0), an unchecked one (MIA_CHECKED,
        // MIA_CHECKED).
        WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(kFloatOnTop, TRUE),
                   MPFROM2SHORT(MIA_CHECKED, on ? 0 : MIA_CHECKED));
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Each test starts with the program's menu already popped up over a small frame. Notices go to the
// frame as owner and from there to the client, whose procedure is togglingProc. The tests drive
// the menu through driver_ and compare what was recorded.
class PopupMenuTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        // The resources have to be registered before WinLoadMenu below can find the menu in them.
        registerVeltrixResources();
        ASSERT_TRUE(WinRegisterClass(hab_, "Popup probe", togglingProc, 0, 0));
        ULONG flags = FCF_BORDER;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Popup probe", "", 0, 0, 256,
                                    &client_);
        // The fixed position gives the popup a known screen point: 300 + 10 and 200 + 5 make 310,
        // 205.
        WinSetWindowPos(frame_, NULLHANDLE, 300, 200, 100, 30, SWP_MOVE | SWP_SIZE);
        // The menu is loaded without the frame as its owner. WinPopupMenu makes frame_ the owner,
        // which the first test checks.
        menu_ = WinLoadMenu(HWND_OBJECT, 0, ID_POPUP_MENU);
        ASSERT_NE(menu_, NULLHANDLE);
        // The first window is the one whose coordinates the point 10, 5 is in; the second is the
        // owner that gets the notices.
        ASSERT_TRUE(WinPopupMenu(frame_, frame_, menu_, 10, 5, 0,
                                 PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD));
    }

    // Gives the window of a submenu at any depth. Pass the id of an item that has a submenu, since
    // the handle is read straight from the item's data.
    HWND submenu(USHORT id) {
        MENUITEM mi;
        WinSendMsg(menu_, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&mi));
        return mi.hwndSubMenu;
    }
    // What the owner heard about the menu, as the client gets it from the frame.
    static const inline std::vector<ULONG> kMenuNotices{WM_INITMENU, WM_MENUEND, WM_COMMAND,
                                                        WM_SYSCOMMAND, WM_HELP};
    // Keeps what was posted and what reached the client. A notice sent to the frame is dropped,
    // because the same notice shows up again when the frame passes it on.
    std::vector<RecordedMessage> clientHeard() {
        std::vector<RecordedMessage> out;
        for (const RecordedMessage& m : driver_->messages())
            if (m.hwnd == client_ || m.kind == Posted) out.push_back(m);
        return out;
    }

    HWND frame_ = 0, client_ = 0, menu_ = 0;
};

TEST_F(PopupMenuTest, ThePopupIsOwnedShownAtTheScreenPointAndAnnounced) {
    EXPECT_EQ(WinQueryWindow(menu_, QW_OWNER), frame_);
    ASSERT_TRUE(driver_->popup());
    EXPECT_EQ(driver_->popup()->request.at.x, 310);
    EXPECT_EQ(driver_->popup()->request.at.y, 205);
    EXPECT_EQ(driver_->popup()->request.flags,
              PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
    EXPECT_EQ(platform::pm::openPopupMenu(), menu_);
    // The popup itself is announced under FID_MENU, while a submenu is announced under its own
    // item id. The frame hears first, then the client.
    EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                {{Sent, frame_, WM_INITMENU, MPFROM2SHORT(FID_MENU, 0), menu_},
                                 {Sent, client_, WM_INITMENU, MPFROM2SHORT(FID_MENU, 0), menu_}},
                                kMenuNotices));
    EXPECT_FALSE(WinPopupMenu(frame_, frame_, client_, 0, 0, 0, 0)) << "not a menu";
}

TEST_F(PopupMenuTest, ANoDismissItemStaysOpenAndItsCheckMarkChangesInPlace) {
    driver_->clearMessages();
    // Choosing an item opens the submenus that lead to it, outermost first: 272, then 127.
    ASSERT_TRUE(driver_->chooseMenuItem(kFloatOnTop));
    // The command is posted, not sent, so the check mark changes only once the queue has been run.
    dispatchPending();
    ASSERT_TRUE(driver_->popup()) << "the menu closed";
    EXPECT_TRUE(sequenceMatches(
        clientHeard(),
        {{Sent, client_, WM_INITMENU, MPFROM2SHORT(kOptions, 0), submenu(kOptions)},
         {Sent, client_, WM_INITMENU, MPFROM2SHORT(kPosition, 0), submenu(kPosition)},
         {Posted, frame_, WM_COMMAND, MPFROMSHORT(kFloatOnTop), MPFROM2SHORT(CMDSRC_MENU, FALSE)},
         {Sent, client_, WM_COMMAND, MPFROMSHORT(kFloatOnTop)}},
        kMenuNotices));
    EXPECT_EQ(driver_->popup()->openSubmenus,
              (std::vector<HWND>{submenu(kOptions), submenu(kPosition)}));
    // One change reached the shown menu: the single MM_SETITEMATTR from togglingProc.
    EXPECT_EQ(driver_->popup()->changes, 1);
    EXPECT_TRUE(WinSendMsg(menu_, MM_QUERYITEMATTR, MPFROM2SHORT(kFloatOnTop, TRUE),
                           MPFROMSHORT(MIA_CHECKED)));

    // Again: the submenus are open already, the mark goes.
    driver_->clearMessages();
    // No WM_INITMENU is expected this time, and togglingProc now finds the mark set and clears it.
    ASSERT_TRUE(driver_->chooseMenuItem(kFloatOnTop));
    dispatchPending();
    EXPECT_TRUE(sequenceMatches(clientHeard(),
                                {{Posted, frame_, WM_COMMAND, MPFROMSHORT(kFloatOnTop)},
                                 {Sent, client_, WM_COMMAND, MPFROMSHORT(kFloatOnTop)}},
                                kMenuNotices));
    EXPECT_FALSE(WinSendMsg(menu_, MM_QUERYITEMATTR, MPFROM2SHORT(kFloatOnTop, TRUE),
                            MPFROMSHORT(MIA_CHECKED)));
}

TEST_F(PopupMenuTest, AnOrdinaryItemClosesTheMenuBeforeItsCommandArrives) {
    // Asking for 127 opens 272 as well, as the two submenu WM_MENUEND notices below show.
    ASSERT_TRUE(driver_->openSubmenu(kPosition));
    driver_->clearMessages();
    ASSERT_TRUE(driver_->chooseMenuItem(kCloseMenus));
    // Checked before the queue runs: the menu is gone while its command still waits, so a handler
    // of that command finds no open menu.
    EXPECT_FALSE(driver_->popup());
    EXPECT_EQ(platform::pm::openPopupMenu(), NULLHANDLE);
    dispatchPending();
    // Menus end from the inside out, 127, 272 and then the popup, and the command comes after all
    // of them.
    EXPECT_TRUE(sequenceMatches(
        clientHeard(),
        {{Sent, client_, WM_MENUEND, MPFROM2SHORT(kPosition, 0), submenu(kPosition)},
         {Sent, client_, WM_MENUEND, MPFROM2SHORT(kOptions, 0), submenu(kOptions)},
         {Sent, client_, WM_MENUEND, MPFROM2SHORT(FID_MENU, 0), menu_},
         {Posted, frame_, WM_COMMAND, MPFROMSHORT(kCloseMenus), MPFROM2SHORT(CMDSRC_MENU, FALSE)},
         {Sent, client_, WM_COMMAND, MPFROMSHORT(kCloseMenus)}},
        kMenuNotices));
}

TEST_F(PopupMenuTest, SystemCommandItemsSendSystemCommandsAndUnchoosableItemsSendNothing) {
    ASSERT_TRUE(driver_->chooseMenuItem(kHelpIndex));
    dispatchPending();
    // The command ends at the frame: no entry for the client is expected. WM_COMMAND is in the
    // filter so that a stray ordinary command would fail the comparison.
    EXPECT_TRUE(sequenceMatches(
        driver_->messages(),
        {{Posted, frame_, WM_SYSCOMMAND, MPFROMSHORT(kHelpIndex), MPFROM2SHORT(CMDSRC_MENU, FALSE)},
         {Sent, frame_, WM_SYSCOMMAND, MPFROMSHORT(kHelpIndex)}},
        {WM_SYSCOMMAND, WM_COMMAND}));

    // The menu is popped up again so that the refusals below come from the items themselves. With
    // no menu open, a choice is refused whatever the item.
    ASSERT_TRUE(WinPopupMenu(frame_, frame_, menu_, 0, 0, 0, 0));
    driver_->clearMessages();
    EXPECT_FALSE(driver_->chooseMenuItem(kHint)) << "a static hint";
    EXPECT_FALSE(driver_->chooseMenuItem(kOptions)) << "a submenu";
    EXPECT_FALSE(driver_->chooseMenuItem(kTheseus2)) << "disabled";
    EXPECT_FALSE(driver_->chooseMenuItem(kSwapAnalysis)) << "under a disabled submenu";
    EXPECT_FALSE(driver_->chooseMenuItem(9999)) << "no such item";
    EXPECT_FALSE(driver_->openSubmenu(kExit)) << "not a submenu";
    dispatchPending();
    // An empty expected list means that none of these three messages occurred. WM_MENUEND is among
    // them because a refused choice must not close anything.
    EXPECT_TRUE(sequenceMatches(driver_->messages(), {}, {WM_COMMAND, WM_SYSCOMMAND, WM_MENUEND}));
    EXPECT_TRUE(driver_->popup());
}

TEST_F(PopupMenuTest, EscAnotherPopupOrTheMenuGoingAllCloseItWithTheirNotices) {
    // A submenu opening beside another closes that one first.
    ASSERT_TRUE(driver_->openSubmenu(kPosition));
    driver_->clearMessages();
    // 370 and 127 share the parent 272, so 127 ends and 272 stays open without a notice.
    ASSERT_TRUE(driver_->openSubmenu(kTextColor));
    EXPECT_TRUE(sequenceMatches(
        clientHeard(),
        {{Sent, client_, WM_MENUEND, MPFROM2SHORT(kPosition, 0)},
         {Sent, client_, WM_INITMENU, MPFROM2SHORT(kTextColor, 0), submenu(kTextColor)}},
        kMenuNotices));

    driver_->clearMessages();
    driver_->closeMenu();
    EXPECT_FALSE(driver_->popup());
    EXPECT_TRUE(sequenceMatches(clientHeard(),
                                {{Sent, client_, WM_MENUEND, MPFROM2SHORT(kTextColor, 0)},
                                 {Sent, client_, WM_MENUEND, MPFROM2SHORT(kOptions, 0)},
                                 {Sent, client_, WM_MENUEND, MPFROM2SHORT(FID_MENU, 0)}},
                                kMenuNotices));

    ASSERT_TRUE(WinPopupMenu(frame_, frame_, menu_, 0, 0, 0, 0));
    driver_->clearMessages();
    // Popping up the same menu while it is open ends the first showing before the second begins.
    // With HWND_DESKTOP the point is no longer offset by the frame's position, so x becomes 0 and
    // not 300.
    ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, frame_, menu_, 0, 0, 0, 0));
    EXPECT_TRUE(sequenceMatches(clientHeard(),
                                {{Sent, client_, WM_MENUEND, MPFROM2SHORT(FID_MENU, 0)},
                                 {Sent, client_, WM_INITMENU, MPFROM2SHORT(FID_MENU, 0)}},
                                kMenuNotices));
    EXPECT_EQ(driver_->popup()->request.at.x, 0);

    // Destroying the menu window while it is shown must also take it off the driver and clear the
    // open popup, or later calls would meet a dead handle.
    WinDestroyWindow(menu_);
    EXPECT_FALSE(driver_->popup());
    EXPECT_EQ(platform::pm::openPopupMenu(), NULLHANDLE);
    EXPECT_FALSE(driver_->chooseMenuItem(kExit));
}

TEST_F(PopupMenuTest, HelpOnAnItemAsksTheOwnerAboutThatItem) {
    driver_->clearMessages();
    // Help is posted to the owner with the item's id in mp1. The frame then passes it to the
    // client, and the menu stays open.
    driver_->pressHelpOnMenuItem(kFloatOnTop);
    dispatchPending();
    EXPECT_TRUE(sequenceMatches(
        driver_->messages(),
        {{Posted, frame_, WM_HELP, MPFROMSHORT(kFloatOnTop), MPFROM2SHORT(CMDSRC_MENU, FALSE)},
         {Sent, frame_, WM_HELP},
         {Sent, client_, WM_HELP, MPFROMSHORT(kFloatOnTop)}},
        {WM_HELP}));
    EXPECT_TRUE(driver_->popup());
}

} // namespace
