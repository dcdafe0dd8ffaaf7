// Menus as windows: loading a template, searching submenus, the item
// messages, and what choosing an item would send.
#include "tests/harness/pm_harness.h"

#include "platform/pm/menu.h"
#include "platform/pm/resources.h"
#include "resources/veltrix_resources.h"

#include <string>

using namespace testing_pm;
using platform::pm::MenuTemplateItem;

namespace {

// Loads menus from templates and checks them through the messages they answer: finding items,
// changing attributes and texts, inserting, removing, and what a choice would send. The fixture
// registers a small nested menu and the program's resources and loads the small one into menu_,
// while tests of the program's popup load that themselves from module 0. Many lookups start at one
// menu and go down into submenus if the second half of mp1 is TRUE, so tests usually address
// nested items through the top menu.
constexpr HMODULE kTestModule = 77;
constexpr ULONG kTestMenu = 1;

// File(10: Open 11, Recent 12 (A 13, B 14)), Hint 15 (static), Quit 16.
platform::pm::MenuTemplate smallMenu() {
    // Built from the inside out: Recent is copied into File, and File into the menu. B alone
    // carries MIA_NODISMISS, which gives the attribute tests a bit that must survive their
    // changes.
    MenuTemplateItem recent{12,
                            MIS_TEXT | MIS_SUBMENU,
                            0,
                            "~Recent",
                            {{13, MIS_TEXT, 0, "A", {}}, {14, MIS_TEXT, MIA_NODISMISS, "B", {}}}};
    MenuTemplateItem file{
        10, MIS_TEXT | MIS_SUBMENU, 0, "~File", {{11, MIS_TEXT, 0, "~Open", {}}, recent}};
    return {{file,
             {0, MIS_SEPARATOR, 0, "", {}},
             {15, MIS_TEXT | MIS_STATIC, 0, "hint", {}},
             {16, MIS_TEXT, 0, "~Quit", {}}}};
}

MRESULT send(HWND menu, ULONG msg, MPARAM mp1 = 0, MPARAM mp2 = 0) {
    return WinSendMsg(menu, msg, mp1, mp2);
}

// Reads the low 16 bits as a signed number, so that codes such as MIT_NONE and MIT_ERROR can be
// compared with a position.
SHORT shortAnswer(MRESULT r) {
    return static_cast<SHORT>(SHORT1FROMMR(r));
}

std::string itemText(HWND menu, USHORT id, USHORT size = 64) {
    // The initial text shows whether a query wrote anything at all. A size passed in must not
    // exceed the 64 bytes here.
    char buffer[64] = "untouched";
    send(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, size), MPFROMP(buffer));
    return buffer;
}

class MenuTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        // Must come before WinLoadMenu, which looks the template up by this module and id.
        platform::pm::registerMenu(kTestModule, kTestMenu, smallMenu());
        registerVeltrixResources();
        menu_ = WinLoadMenu(HWND_OBJECT, kTestModule, kTestMenu);
        ASSERT_NE(menu_, NULLHANDLE);
    }
    void TearDown() override {
        platform::pm::forgetModuleResources(kTestModule);
        PmTest::TearDown();
    }

    HWND submenuOf(USHORT id) {
        MENUITEM mi;
        // An EXPECT because a fatal ASSERT can only be used in a function returning void.
        EXPECT_TRUE(send(menu_, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&mi)));
        return mi.hwndSubMenu;
    }

    HWND menu_ = NULLHANDLE;
};

TEST_F(MenuTest, LoadedMenuIsAWindowTreeWithTheTemplatesItems) {
    EXPECT_EQ(WinQueryWindow(menu_, QW_OWNER), HWND_OBJECT);
    EXPECT_EQ(WinQueryWindow(menu_, QW_PARENT), HWND_OBJECT);
    // The separator and the static hint count as items, but those inside File do not. Positions
    // therefore run from 0 to 3, and 4 is refused.
    EXPECT_EQ(send(menu_, MM_QUERYITEMCOUNT), 4u);
    EXPECT_EQ(send(menu_, MM_ITEMIDFROMPOSITION, 3), 16u);
    EXPECT_EQ(shortAnswer(send(menu_, MM_ITEMIDFROMPOSITION, 4)), MIT_ERROR);

    MENUITEM mi;
    ASSERT_TRUE(send(menu_, MM_QUERYITEM, MPFROM2SHORT(14, TRUE), MPFROMP(&mi)));
    EXPECT_EQ(mi.iPosition, 1); // position inside its own submenu
    EXPECT_EQ(mi.afAttribute, MIA_NODISMISS);
    EXPECT_EQ(itemText(menu_, 14), "B");

    const HWND recent = submenuOf(12);
    ASSERT_TRUE(platform::pm::isMenuWindow(recent));
    EXPECT_EQ(send(recent, MM_QUERYITEMCOUNT), 2u);
    EXPECT_EQ(WinQueryWindow(recent, QW_OWNER), HWND_OBJECT);
}

TEST_F(MenuTest, NestedItemsAreFoundOnlyWhenSubmenusAreIncluded) {
    MENUITEM mi;
    EXPECT_FALSE(send(menu_, MM_QUERYITEM, MPFROM2SHORT(13, FALSE), MPFROMP(&mi)));
    EXPECT_FALSE(send(menu_, MM_SETITEMATTR, MPFROM2SHORT(13, FALSE),
                      MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED)));
    EXPECT_EQ(shortAnswer(send(menu_, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(13, FALSE))), MIT_NONE);
    // Position 0 is a real answer here, A's place inside Recent, which is why a missing item is
    // reported as MIT_NONE and not as 0.
    EXPECT_EQ(send(menu_, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(13, TRUE)), 0u);
    // A submenu answers for its own items without the flag.
    EXPECT_TRUE(send(submenuOf(12), MM_QUERYITEM, MPFROM2SHORT(13, FALSE), MPFROMP(&mi)));
}

TEST_F(MenuTest, AttributesChangeOnlyUnderTheMask) {
    const MPARAM item = MPFROM2SHORT(14, TRUE);
    EXPECT_TRUE(send(menu_, MM_SETITEMATTR, item,
                     MPFROM2SHORT(MIA_CHECKED | MIA_DISABLED, MIA_CHECKED | MIA_DISABLED)));
    // The query's mask picks out bits: the first answer shows the check mark alone, the second
    // everything, including the MIA_NODISMISS from the template.
    EXPECT_EQ(send(menu_, MM_QUERYITEMATTR, item, MIA_CHECKED), MIA_CHECKED);
    EXPECT_EQ(send(menu_, MM_QUERYITEMATTR, item, 0xFFFF),
              MIA_CHECKED | MIA_DISABLED | MIA_NODISMISS);
    // Clearing the check mark leaves the other attributes alone.
    EXPECT_TRUE(send(menu_, MM_SETITEMATTR, item, MPFROM2SHORT(MIA_CHECKED, 0)));
    EXPECT_EQ(send(menu_, MM_QUERYITEMATTR, item, 0xFFFF), MIA_DISABLED | MIA_NODISMISS);
    // Bits outside the mask in the value are ignored.
    EXPECT_TRUE(send(menu_, MM_SETITEMATTR, item, MPFROM2SHORT(MIA_DISABLED, MIA_CHECKED)));
    // The mask named MIA_DISABLED and the value had only MIA_CHECKED. The disabled bit was
    // therefore cleared, and the check mark, outside the mask, was not set.
    EXPECT_EQ(send(menu_, MM_QUERYITEMATTR, item, 0xFFFF), MIA_NODISMISS);
    EXPECT_FALSE(send(menu_, MM_SETITEMATTR, MPFROM2SHORT(99, TRUE),
                      MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED)));
    // An unknown id answers 0, the same as an item with none of the bits set.
    EXPECT_EQ(send(menu_, MM_QUERYITEMATTR, MPFROM2SHORT(99, TRUE), 0xFFFF), 0u);
}

TEST_F(MenuTest, RemovingKeepsTheSubmenuWhileDeletingDestroysItAndItsOwn) {
    // Both handles are read first, because the items that lead to them are about to go.
    const HWND file = submenuOf(10);
    const HWND recent = submenuOf(12);
    // The answer counts the menu that held the item, here File, and not the menu the message was
    // sent to.
    EXPECT_EQ(send(menu_, MM_REMOVEITEM, MPFROM2SHORT(12, TRUE)), 1u); // File keeps Open
    EXPECT_TRUE(WinIsWindow(hab_, recent));
    EXPECT_EQ(send(recent, MM_QUERYITEMCOUNT), 2u);

    EXPECT_EQ(send(menu_, MM_DELETEITEM, MPFROM2SHORT(10, TRUE)), 3u);
    EXPECT_FALSE(WinIsWindow(hab_, file));
    // Removing took Recent's item out of File but left its window tied to File's, so destroying
    // File destroys it too.
    EXPECT_FALSE(WinIsWindow(hab_, recent));              // went with the menu that held it
    EXPECT_EQ(send(menu_, MM_ITEMIDFROMPOSITION, 0), 0u); // the separator moved up
    // Unknown ids change nothing and answer the count.
    EXPECT_EQ(send(menu_, MM_DELETEITEM, MPFROM2SHORT(10, TRUE)), 3u);
}

TEST_F(MenuTest, AnItemIsReplacedAtItsPlaceWithANewText) {
    MENUITEM mi;
    // Fills mi with Quit's id, style and position 3, so that inserting it again puts it back in
    // the same place. The text is not part of it and is passed separately.
    ASSERT_TRUE(send(menu_, MM_QUERYITEM, MPFROM2SHORT(16, TRUE), MPFROMP(&mi)));
    send(menu_, MM_DELETEITEM, MPFROM2SHORT(16, TRUE));
    EXPECT_EQ(shortAnswer(send(menu_, MM_INSERTITEM, MPFROMP(&mi), MPFROMP("~Leave"))), 3);
    EXPECT_EQ(send(menu_, MM_QUERYITEMCOUNT), 4u);
    EXPECT_EQ(send(menu_, MM_ITEMIDFROMPOSITION, 3), 16u);
    EXPECT_EQ(itemText(menu_, 16), "~Leave");

    MENUITEM first{0, MIS_TEXT, 0, 20, NULLHANDLE, 0};
    // Goes in front of File and makes five items, so the one asked for at 500 lands at position 5.
    EXPECT_EQ(shortAnswer(send(menu_, MM_INSERTITEM, MPFROMP(&first), MPFROMP("First"))), 0);
    MENUITEM far{500, MIS_TEXT, 0, 21, NULLHANDLE, 0}; // beyond the end: appended
    EXPECT_EQ(shortAnswer(send(menu_, MM_INSERTITEM, MPFROMP(&far), 0)), 5);
    EXPECT_EQ(shortAnswer(send(menu_, MM_INSERTITEM, 0, 0)), MIT_ERROR);
    MENUITEM bogus{MIT_END, MIS_SUBMENU, 0, 22, 0x12345, 0}; // not a menu
    EXPECT_EQ(shortAnswer(send(menu_, MM_INSERTITEM, MPFROMP(&bogus), 0)), MIT_ERROR);
}

TEST_F(MenuTest, TextsAreSetAndReadThroughSubmenusAndCutToTheBuffer) {
    // The text messages take the id alone in mp1 and look into submenus without a flag: A lies two
    // levels down.
    EXPECT_TRUE(send(menu_, MM_SETITEMTEXT, 13, MPFROMP("Alpha")));
    EXPECT_EQ(itemText(menu_, 13), "Alpha");
    EXPECT_EQ(send(menu_, MM_QUERYITEMTEXTLENGTH, 13), 5u);
    // Three bytes hold two characters and the terminator, so "Alpha" is cut to "Al".
    EXPECT_EQ(itemText(menu_, 13, 3), "Al");
    EXPECT_EQ(send(menu_, MM_QUERYITEMTEXT, MPFROM2SHORT(13, 0), MPFROMP(nullptr)), 0u);
    EXPECT_FALSE(send(menu_, MM_SETITEMTEXT, 99, MPFROMP("x")));
    // An unknown id leaves the caller's buffer as it was.
    EXPECT_EQ(itemText(menu_, 99), "untouched");
}

TEST_F(MenuTest, AMenuPutIntoItsOwnTreeDoesNotLoopTheSearch) {
    const HWND recent = submenuOf(12);
    // File already holds Recent, and this item in Recent leads back to File, which closes a
    // circle.
    MENUITEM loop{MIT_END, MIS_TEXT | MIS_SUBMENU, 0, 30, submenuOf(10), 0};
    send(recent, MM_INSERTITEM, MPFROMP(&loop), MPFROMP("loop"));
    MENUITEM mi;
    // An id that exists nowhere forces the search through the whole tree, so following the circle
    // would never end.
    EXPECT_FALSE(send(menu_, MM_QUERYITEM, MPFROM2SHORT(999, TRUE), MPFROMP(&mi)));
    // Quit comes after File, so the search has to come back out of the circle to reach it.
    EXPECT_TRUE(send(menu_, MM_QUERYITEM, MPFROM2SHORT(16, TRUE), MPFROMP(&mi)));
    MENUITEM self{MIT_END, MIS_TEXT | MIS_SUBMENU, 0, 31, recent, 0};
    // A menu given directly to itself is refused on insertion, unlike the longer way round above.
    EXPECT_EQ(shortAnswer(send(recent, MM_INSERTITEM, MPFROMP(&self), 0)), MIT_ERROR);
}

TEST_F(MenuTest, ChoosingAnItemSendsWhatItsStyleSays) {
    struct Case {
        USHORT id;
        // Empty if choosing the item sends nothing, in which case dismiss is not compared.
        std::optional<ULONG> msg;
        bool dismiss;
    };
    const HWND popup = WinLoadMenu(HWND_OBJECT, 0, ID_POPUP_MENU);
    ASSERT_NE(popup, NULLHANDLE);
    const Case cases[] = {
        {273, WM_COMMAND, false},     // Float on top: stays open
        {430, WM_COMMAND, true},      // CLOSE MENUS
        {271, WM_COMMAND, true},      // Exit
        {32786, WM_SYSCOMMAND, true}, // Keys help
        {389, std::nullopt, false},   // hint line
        {127, std::nullopt, false},   // submenu heading
        {385, std::nullopt, false},   // disabled at first
        {381, std::nullopt, false},   // inside the disabled Theseus2 submenu
        {999, std::nullopt, false},
    };
    for (const Case& c : cases) {
        auto choice = platform::pm::menuChoiceFor(popup, c.id);
        // An ASSERT, because the lines after it read both values and need them to be present or
        // absent together.
        ASSERT_EQ(choice.has_value(), c.msg.has_value()) << c.id;
        if (!choice) continue;
        EXPECT_EQ(choice->msg, *c.msg) << c.id;
        EXPECT_EQ(choice->mp1, MPFROMSHORT(c.id));
        EXPECT_EQ(choice->mp2, MPFROM2SHORT(CMDSRC_MENU, FALSE));
        EXPECT_EQ(choice->dismiss, c.dismiss) << c.id;
    }
    // The mask with a value of 0 enables the heading 380. Item 381 itself is not touched, yet it
    // can be chosen now, so it was the disabled heading that blocked it.
    send(popup, MM_SETITEMATTR, MPFROM2SHORT(380, TRUE), MPFROM2SHORT(MIA_DISABLED, 0));
    EXPECT_TRUE(platform::pm::menuChoiceFor(popup, 381).has_value());
}

TEST_F(MenuTest, AFramesMenuIsItsChildAndGoesWithIt) {
    ASSERT_TRUE(WinRegisterClass(hab_, "Plain", WinDefWindowProc, 0, 0));
    ULONG flags = FCF_BORDER;
    HWND client = 0;
    // Created without FCF_MENU, so the bar found below is the one that WinLoadMenu attaches to the
    // frame.
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Plain", "F", 0, 0, 5, &client);
    const HWND bar = WinLoadMenu(frame, kTestModule, kTestMenu);
    // The menu is found under FID_MENU, not under the id of its template.
    EXPECT_EQ(WinWindowFromID(frame, FID_MENU), bar);
    EXPECT_EQ(WinQueryWindow(bar, QW_OWNER), frame);
    const HWND recent = submenuOf(12);
    WinDestroyWindow(frame);
    EXPECT_FALSE(WinIsWindow(hab_, bar));
    EXPECT_TRUE(WinIsWindow(hab_, recent)); // the popup loaded in SetUp is another menu
    // An id with no registered template gives NULLHANDLE and no empty menu.
    EXPECT_EQ(WinLoadMenu(HWND_OBJECT, kTestModule, 99), NULLHANDLE);
}

TEST_F(MenuTest, ThePopupMenuHasTheProgramsTexts) {
    const HWND popup = WinLoadMenu(HWND_OBJECT, 0, ID_POPUP_MENU);
    EXPECT_EQ(send(popup, MM_QUERYITEMCOUNT), 11u);
    // Texts come back as stored, with the tilde that marks the mnemonic and the tab before the
    // shortcut.
    EXPECT_EQ(itemText(popup, 474), "~Maximize");
    EXPECT_EQ(itemText(popup, 437), "Time  F~ormat");
    EXPECT_EQ(itemText(popup, 381), "~SWAPPER.DAT analysis\tCtrl+S");
    EXPECT_EQ(send(popup, MM_QUERYITEMATTR, MPFROM2SHORT(380, TRUE), MIA_DISABLED), MIA_DISABLED);
    // Removing Help keeps the menu consistent for the rest of the run.
    EXPECT_EQ(send(popup, MM_REMOVEITEM, MPFROM2SHORT(425, TRUE)), 10u);
    MENUITEM mi;
    EXPECT_FALSE(send(popup, MM_QUERYITEM, MPFROM2SHORT(426, TRUE), MPFROMP(&mi)));
}

} // namespace
