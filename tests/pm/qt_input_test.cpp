// Input and the popup menu on the Qt driver (offscreen): Qt's mouse and key
// events become our messages with the platform's coordinates and flags,
// and the program's popup menu is a tree of QMenus that stays open on
// no-dismiss items, shows check marks changed while it is up, and closes
// with the owner told.
#include "platform/pm/driver.h"
#include "platform/pm/menu.h"
#include "platform/pm/pm.h"
#include "platform/pm/qt_frames.h"
#include "platform/pm/qt_menu.h"
#include "resources/veltrix_resources.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One message as the client's window procedure got it. The parameters stay packed, so tests
// compare them with MPFROM2SHORT values or take them apart themselves.
struct Heard {
    ULONG msg;
    MPARAM mp1, mp2;
};
// Global because the window procedure is a plain function with no way to the fixture. SetUp,
// popup() and take() empty it, so each check sees only what came after the last of these.
std::vector<Heard> heard;
// The popup menu's handle for recordingProc, which has to change a check mark in it; SetUp stores
// it.
HWND menuOfTest = 0;

// Item ids in the popup menu resource. They arrive in the low half of mp1 with WM_COMMAND,
// WM_INITMENU and WM_MENUEND.
constexpr USHORT kFloatOnTop = 273, kPosition = 127, kOptions = 272, kExclude = 399;

// A drag as a user makes it, one step per tick of timer 1 while the track
// runs: Qt events sent to the frame's widget.
struct Drag {
    QWidget* widget = nullptr;
    // An empty list also means that a press on the client starts no track, so the click tests are
    // not caught in one.
    std::vector<std::function<void()>> steps;
    // Index of the step for the next tick, and so also the count of steps already begun: after a
    // full run of four steps it is 4.
    std::size_t next = 0;
    // What WinTrackRect returned: TRUE for a finished drag, FALSE for one cancelled with Esc. The
    // final rectangle is kept beside it.
    BOOL result = FALSE;
    RECTL rect;
} drag;

// The client's window procedure for every test here. It plays the drag's steps, records the
// messages that tests ask about, flips one check mark as a program would, and then hands every
// message to the default procedure, recorded or not.
MRESULT recordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The index goes up before the step runs, so a tick that arrives from within a step takes the
    // next one and does not repeat this one.
    if (msg == WM_TIMER && LONGFROMMP(mp1) == 1 && drag.next < drag.steps.size())
        drag.steps[drag.next++]();
    // WinTrackRect returns only when the track has ended. Meanwhile timer messages come back into
    // this same procedure and play the steps, so the press itself is recorded after the whole
    // drag.
    if (msg == WM_BUTTON1DOWN && !drag.steps.empty()) {
        SWP swp;
        WinQueryWindowPos(WinQueryWindow(hwnd, QW_PARENT), &swp);
        TRACKINFO ti;
        ti.cxKeyboard = ti.cyKeyboard = 8;
        // SWP holds a corner and a size, the track wants edges: 100, 100 with 120 x 40 becomes
        // left 100, bottom 100, right 220, top 140.
        ti.rclTrack = RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
        WinQueryWindowRect(HWND_DESKTOP, &ti.rclBoundary);
        // TF_MOVE shifts the rectangle without changing its size, and TF_ALLINBOUNDARY keeps the
        // whole of it inside the desktop rectangle set above.
        ti.fs = TF_MOVE | TF_STANDARD | TF_ALLINBOUNDARY;
        drag.result = WinTrackRect(HWND_DESKTOP, NULLHANDLE, &ti);
        drag.rect = ti.rclTrack;
    }
    // Timer ticks, paints and the like are left out, so the list holds only input and menu
    // messages.
    switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DOWN:
    case WM_CHAR:
    case WM_CONTEXTMENU:
    case WM_COMMAND:
    case WM_INITMENU:
    case WM_MENUEND: heard.push_back({msg, mp1, mp2}); break;
    default: break;
    }
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == kFloatOnTop) {
        // The query returns the bits of the mask that are set, so nonzero means checked, and the
        // opposite is written back. TRUE beside the id lets the search go into submenus, where
        // this item sits.
        const bool on = WinSendMsg(menuOfTest, MM_QUERYITEMATTR, MPFROM2SHORT(kFloatOnTop, TRUE),
                                   MPFROMSHORT(MIA_CHECKED)) != 0;
        WinSendMsg(menuOfTest, MM_SETITEMATTR, MPFROM2SHORT(kFloatOnTop, TRUE),
                   MPFROM2SHORT(MIA_CHECKED, on ? 0 : MIA_CHECKED));
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class QtInputTest : public ::testing::Test {
  protected:
    // The order matters: the queue comes before any window, the resources before the frame that
    // wants its accelerator table and before the menu, and the class before the window made from
    // it.
    void SetUp() override {
        heard.clear();
        drag = Drag{};
        hab_ = WinInitialize(0);
        WinCreateMsgQueue(hab_, 0);
        registerVeltrixResources();
        ASSERT_TRUE(WinRegisterClass(hab_, "Recording", recordingProc, 0, 0));
        ULONG flags = FCF_BORDER | FCF_ACCELTABLE;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Recording", "Strip ", 0, 0,
                                    ID_MAIN_WINDOW, &client_);
        // The position counts from the desktop's bottom left. With the one-pel border, 120 x 40
        // leaves the client 118 x 38; the expected coordinates in the tests rest on these numbers.
        WinSetWindowPos(frame_, NULLHANDLE, 100, 100, 120, 40, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        widget_ = platform::pm::qtFrameWidget(frame_);
        ASSERT_NE(widget_, nullptr);
        menuOfTest = menu_ = WinLoadMenu(HWND_OBJECT, 0, ID_POPUP_MENU);
    }
    void TearDown() override {
        WinDestroyWindow(frame_);
        WinTerminate(hab_);
    }

    // Runs our queue until it is empty, including messages that are posted while others are
    // dispatched. Qt's own event loop is not run here.
    void dispatchPending() {
        QMSG m;
        while (WinPeekMsg(hab_, &m, NULLHANDLE, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab_, &m);
    }
    // Dispatches what is pending, then returns the messages of the wanted kinds in the order
    // heard. The rest is dropped as well, so everything a test wants to compare must be asked for
    // in one call.
    std::vector<Heard> take(std::vector<ULONG> only) {
        dispatchPending();
        std::vector<Heard> out;
        for (const Heard& h : heard)
            if (std::find(only.begin(), only.end(), h.msg) != only.end()) out.push_back(h);
        heard.clear();
        return out;
    }
    // Sends a mouse event straight to a widget, by default the frame's. The point is in that
    // widget's own Qt coordinates, from the top left. No hit test takes place, so the caller
    // decides who gets the event.
    void mouse(QEvent::Type type, Qt::MouseButton button, QPoint at, QWidget* to = nullptr) {
        to = to ? to : widget_;
        QMouseEvent e(type, QPointF(at), QPointF(to->mapToGlobal(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(to, &e);
    }
    // A whole keystroke, press and release. The release goes to the same widget even if the press
    // closed it, so that widget has to outlive the press.
    void key(QWidget* to, int k, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods, text);
        QApplication::sendEvent(to, &release);
    }
    // Null when no popup is open, and also when the open popup has no QMenu for this handle. Tests
    // therefore ask for a submenu's widget after opening it.
    QMenu* menuWidget(HWND menu) {
        auto* popup = platform::pm::qtPopupMenu();
        return popup ? qobject_cast<QMenu*>(popup->widgetOf(menu)) : nullptr;
    }
    // The id must be that of an item that opens a submenu, at any depth of the menu.
    HWND submenu(USHORT id) {
        MENUITEM mi;
        WinSendMsg(menu_, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&mi));
        return mi.hwndSubMenu;
    }
    // Compares the text with its mnemonic ampersand, as in "E&xit Veltrix".
    QAction* actionTitled(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
    // Opens the menu at the frame's corner and then forgets what was heard on the way, so that a
    // test's list begins with its own keys. A failed assertion leaves only this helper, not the
    // test that called it.
    void popup() {
        ASSERT_TRUE(WinPopupMenu(frame_, frame_, menu_, 0, 0, 0,
                                 PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD));
        ASSERT_NE(menuWidget(menu_), nullptr);
        ASSERT_TRUE(menuWidget(menu_)->isVisible());
        heard.clear();
    }

    HAB hab_ = 0;
    HWND frame_ = 0, client_ = 0, menu_ = 0;
    QWidget* widget_ = nullptr;
};

TEST_F(QtInputTest, ClicksArriveInTheClientsCoordinatesFromTheBottomLeft) {
    // The frame is 40 high with a one-pel border: Qt's (11, 9) is the
    // client's (10, 40 - 1 - 9 - 1).
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {11, 9});
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {11, 9});
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, {11, 9});
    mouse(QEvent::MouseButtonPress, Qt::RightButton, {0, 39}); // the border: the frame's
    mouse(QEvent::MouseButtonPress, Qt::RightButton, {20, 1});
    const auto seen = take({WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK, WM_BUTTON2DOWN});
    // Five events were sent, but the press on the border at (0, 39) does not reach the client.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].msg, WM_BUTTON1DOWN);
    EXPECT_EQ(seen[0].mp1, MPFROM2SHORT(10, 29));
    EXPECT_EQ(seen[1].msg, WM_BUTTON1UP);
    EXPECT_EQ(seen[2].msg, WM_BUTTON1DBLCLK);
    EXPECT_EQ(seen[3].msg, WM_BUTTON2DOWN);
    // Qt's (20, 1) gives x = 20 - 1 = 19 and y = 40 - 1 - 1 - 1 = 37, the top row of a client 38
    // high.
    EXPECT_EQ(seen[3].mp1, MPFROM2SHORT(19, 37));
}

TEST_F(QtInputTest, KeysCarryTheirCharacterAndAcceleratorsBecomeCommands) {
    // Key messages go to the window with the focus, so the frame is made active first.
    WinSetActiveWindow(HWND_DESKTOP, frame_);
    key(widget_, Qt::Key_A, "a");
    key(widget_, Qt::Key_Escape, "\x1b");
    key(widget_, Qt::Key_S, "\x13", Qt::ControlModifier);
    const auto seen = take({WM_CHAR, WM_COMMAND});
    // Press and release of A, press and release of Esc, and one command. Ctrl+S turns into the
    // command alone, with no WM_CHAR for either half of the keystroke.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(SHORT1FROMMP(seen[0].mp1), KC_CHAR | KC_SCANCODE);
    // The low half is the character, the high half the virtual key. A letter has no virtual key,
    // hence 0; Esc has both, 27 and VK_ESC.
    EXPECT_EQ(seen[0].mp2, MPFROM2SHORT('a', 0));
    EXPECT_EQ(SHORT1FROMMP(seen[1].mp1), KC_CHAR | KC_SCANCODE | KC_KEYUP);
    EXPECT_EQ(seen[2].mp2, MPFROM2SHORT(27, VK_ESC));
    EXPECT_EQ(SHORT1FROMMP(seen[3].mp1) & KC_KEYUP, KC_KEYUP);
    EXPECT_EQ(seen[4].msg, WM_COMMAND);
    // The command that the frame's accelerator table gives for Ctrl+S.
    EXPECT_EQ(seen[4].mp1, MPFROMSHORT(381));
}

TEST_F(QtInputTest, TheMenuKeyAndShiftF10AskForThePopupMenu) {
    WinSetActiveWindow(HWND_DESKTOP, frame_);
    key(widget_, Qt::Key_Menu, "");
    key(widget_, Qt::Key_F10, "", Qt::ShiftModifier);
    key(widget_, Qt::Key_F10, "");
    // key() sends releases too, so a count of two also shows that letting a key go does not ask
    // for a second menu.
    const auto seen = take({WM_CONTEXTMENU});
    ASSERT_EQ(seen.size(), 2u) << "F10 alone asks for nothing";
    for (const Heard& h : seen) {
        EXPECT_EQ(h.mp1, MPFROM2SHORT(0, 0)) << "from the keyboard: the window's corner";
        EXPECT_EQ(h.mp2, MPFROM2SHORT(0, FALSE));
    }
}

TEST_F(QtInputTest, ADragMovesTheFrameWithThePointerAndArrowsMoveItByKeyboardSteps) {
    // The frame's top left is Qt's (100, 768 - 100 - 40); the press is 10 in.
    const QPoint start = widget_->mapToGlobal(QPoint(10, 10));
    // Events sent by hand do not move the real cursor. It is put where the press will be, so that
    // the two agree for code that asks for the pointer's position.
    QCursor::setPos(start);
    // Takes a screen position and maps it to the widget at the moment of the step. The frame moves
    // during the drag, so widget coordinates worked out beforehand would be off.
    auto moveTo = [this](QPoint global) {
        QMouseEvent e(QEvent::MouseMove, QPointF(widget_->mapFromGlobal(global)), QPointF(global),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget_, &e);
    };
    // Two pointer moves, one arrow key, then the release that ends the track, each on a tick of
    // its own. The second move is measured from the start as well, so the offsets do not add up:
    // 50 right in all, not 80.
    drag.steps = {[=] { moveTo(start + QPoint(30, -10)); },
                  [=] { moveTo(start + QPoint(50, -20)); },
                  [this] { key(widget_, Qt::Key_Left, ""); },
                  [=, this] {
                      mouse(QEvent::MouseButtonRelease, Qt::LeftButton,
                            widget_->mapFromGlobal(start + QPoint(50, -20)));
                  }};
    // Must run before the press is dispatched. The steps come only from this timer, and without it
    // nothing would end the track.
    WinStartTimer(hab_, client_, 1, 20);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
    // Dispatching the press runs the track on the ticks.
    EXPECT_TRUE(take({WM_BUTTON1UP}).empty()) << "the release that ended the track is no click";
    // All four steps ran, so the track did not end before the release.
    EXPECT_EQ(drag.next, 4u);
    EXPECT_TRUE(drag.result);
    // 50 right, 20 up, then one keyboard step left.
    EXPECT_EQ(drag.rect.xLeft, 100 + 50 - 8);
    EXPECT_EQ(drag.rect.yBottom, 100 + 20);
    SWP swp;
    WinQueryWindowPos(frame_, &swp);
    EXPECT_EQ(swp.x, 142);
    EXPECT_EQ(swp.y, 120);
    // The frame's top edge is 120 + 40 = 160 above the desktop's bottom, and Qt counts down from
    // the top: row 608 on a desktop 768 high.
    EXPECT_EQ(widget_->geometry().topLeft(),
              QPoint(142, widget_->screen()->geometry().height() - 160));

    // Esc cancels: the frame goes back.
    drag = Drag{};
    // The position is worked out when the step runs, from where the frame stands after the first
    // drag.
    drag.steps = {[=, this] { moveTo(widget_->mapToGlobal(QPoint(10, 10)) + QPoint(200, 0)); },
                  [this] { key(widget_, Qt::Key_Escape, "\x1b"); }};
    QCursor::setPos(widget_->mapToGlobal(QPoint(10, 10)));
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
    // Asks for nothing, but still empties the queue, and that is what dispatches the press and
    // runs the second track to its end. The timer started above is still ticking.
    take({});
    EXPECT_FALSE(drag.result);
    WinQueryWindowPos(frame_, &swp);
    // The place the first drag left it, not 142 + 200 = 342.
    EXPECT_EQ(swp.x, 142);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {10, 10});
}

TEST_F(QtInputTest, ANoDismissItemKeepsTheMenusUpAndItsCheckMarkFollows) {
    popup();
    // O is the mnemonic of the options item; the key opens its submenu, and only then is there a
    // widget to ask for.
    key(menuWidget(menu_), Qt::Key_O, "o");
    QMenu* options = menuWidget(submenu(kOptions));
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->isVisible());
    key(options, Qt::Key_P, "p");
    QMenu* position = menuWidget(submenu(kPosition));
    ASSERT_NE(position, nullptr);
    EXPECT_TRUE(position->isVisible());
    key(position, Qt::Key_F, "f");
    // Dispatching is also what lets recordingProc handle the command and set the check mark tested
    // below. WM_MENUEND is in the list to show that none came: the three entries are two submenus
    // opening and the command.
    auto seen = take({WM_INITMENU, WM_COMMAND, WM_MENUEND});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].mp1, MPFROM2SHORT(kOptions, 0));
    EXPECT_EQ(seen[1].mp1, MPFROM2SHORT(kPosition, 0));
    EXPECT_EQ(seen[2].msg, WM_COMMAND);
    EXPECT_EQ(seen[2].mp1, MPFROMSHORT(kFloatOnTop));
    // The source is a menu, and FALSE says that the keyboard chose the item, not the pointer.
    EXPECT_EQ(seen[2].mp2, MPFROM2SHORT(CMDSRC_MENU, FALSE));
    // The command ran from our queue and checked the item: the open menu shows it.
    QAction* item = actionTitled(position, "&Float on top");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(position->isVisible());
    EXPECT_TRUE(menuWidget(menu_)->isVisible());

    // Esc closes the levels one by one; the popup's end is told last.
    key(position, Qt::Key_Escape, "\x1b");
    key(options, Qt::Key_Escape, "\x1b");
    key(menuWidget(menu_), Qt::Key_Escape, "\x1b");
    seen = take({WM_MENUEND});
    // Innermost first, and each key goes to the level that is then on top. The root menu is
    // reported as FID_MENU, the submenus by the ids of their items.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].mp1, MPFROM2SHORT(kPosition, 0));
    EXPECT_EQ(seen[1].mp1, MPFROM2SHORT(kOptions, 0));
    EXPECT_EQ(seen[2].mp1, MPFROM2SHORT(FID_MENU, 0));
    EXPECT_EQ(platform::pm::openPopupMenu(), NULLHANDLE);
}

TEST_F(QtInputTest, ButtonOneChoosesButNotTheReleaseOfThePressThatOpenedTheMenu) {
    popup();
    key(menuWidget(menu_), Qt::Key_O, "o");
    QMenu* options = menuWidget(submenu(kOptions));
    ASSERT_NE(options, nullptr);
    QAction* beep = actionTitled(options, "&Beep");
    ASSERT_NE(beep, nullptr);
    // The action's geometry is in the menu's own coordinates, which is what mouse() expects when
    // the menu is its target.
    const QPoint at = options->actionGeometry(beep).center();
    // The right button's release after the press on the strip opened the menu.
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, at, options);
    // The right button does not choose here (PU_MOUSEBUTTON1 only).
    mouse(QEvent::MouseButtonPress, Qt::RightButton, at, options);
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, at, options);
    EXPECT_TRUE(take({WM_COMMAND}).empty());
    // Press and release both fall on the item; this pair chooses where the right button's did not.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, options);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at, options);
    const auto seen = take({WM_COMMAND});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].mp1, MPFROMSHORT(275));
    EXPECT_TRUE(options->isVisible()) << "Beep stays open";
}

TEST_F(QtInputTest, AnOrdinaryItemClosesEverythingBeforeItsCommand) {
    popup();
    QMenu* root = menuWidget(menu_);
    QAction* exit = actionTitled(root, "E&xit Veltrix");
    ASSERT_NE(exit, nullptr);
    // This only highlights the item; the Return key that follows chooses it.
    root->setActiveAction(exit);
    key(root, Qt::Key_Return, "\r");
    const auto seen = take({WM_MENUEND, WM_COMMAND});
    ASSERT_EQ(seen.size(), 2u);
    // The end of the menu is heard before the command, so a command that opens a window or ends
    // the program finds no menu in its way.
    EXPECT_EQ(seen[0].msg, WM_MENUEND);
    EXPECT_EQ(seen[1].mp1, MPFROMSHORT(271));
    // The menu's handle still exists, but with the popup closed there is no widget for it.
    EXPECT_EQ(menuWidget(menu_), nullptr);
}

TEST_F(QtInputTest, HintsAreTextAndColumnBreaksMakeColumnsOfCheckBoxes) {
    popup();
    key(menuWidget(menu_), Qt::Key_O, "o");
    QMenu* options = menuWidget(submenu(kOptions));
    ASSERT_NE(options, nullptr);
    // With the item highlighted, the Right key opens its submenu, so no mnemonic is needed.
    options->setActiveAction(actionTitled(options, "&Text color"));
    key(options, Qt::Key_Right, "");
    QMenu* textColor = menuWidget(submenu(370));
    ASSERT_NE(textColor, nullptr);
    QStringList hints;
    // The hints are labels inside widget actions. Ordinary items and widgets of another kind fall
    // through both casts, so the list holds only the hint lines, in menu order.
    for (QAction* a : textColor->actions())
        if (auto* w = qobject_cast<QWidgetAction*>(a))
            if (auto* label = qobject_cast<QLabel*>(w->defaultWidget())) hints << label->text();
    EXPECT_EQ(hints, (QStringList{"...then drag any color", "while pressing Ctrl key",
                                  "over Veltrix window"}));

    // Exclude drives: C..H, I..N, O..T, U..Z.
    WinSendMsg(menu_, MM_SETITEMATTR, MPFROM2SHORT(401, TRUE),
               MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
    // The mark on 401 was set before this submenu opens, so the boxes have to start with it. The
    // one on 402 further down is set while they are visible.
    options->setActiveAction(actionTitled(options, "&Exclude drives"));
    key(options, Qt::Key_Right, "");
    QMenu* exclude = menuWidget(submenu(kExclude));
    ASSERT_NE(exclude, nullptr);
    const auto boxes = exclude->findChildren<QCheckBox*>();
    // C to Z makes 24. Children are listed in the order they were added, so box n stands for the
    // letter n places after C: 5 is H, 6 is I, 17 is T, 18 is U.
    ASSERT_EQ(boxes.size(), 24);
    EXPECT_EQ(boxes[0]->text(), "&C");
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_EQ(boxes[0]->x(), boxes[5]->x()) << "C to H in one column";
    EXPECT_LT(boxes[5]->x(), boxes[6]->x()) << "I starts the next";
    EXPECT_LT(boxes[17]->x(), boxes[18]->x()) << "U starts the last";
    // A letter chooses its drive and the menu stays.
    key(exclude, Qt::Key_D, "d");
    const auto seen = take({WM_COMMAND});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].mp1, MPFROMSHORT(402));
    EXPECT_TRUE(exclude->isVisible());
    // recordingProc flips only the item with id 273, so for a drive the test sets the mark itself.
    WinSendMsg(menu_, MM_SETITEMATTR, MPFROM2SHORT(402, TRUE),
               MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
    EXPECT_TRUE(boxes[1]->isChecked());
}

} // namespace
