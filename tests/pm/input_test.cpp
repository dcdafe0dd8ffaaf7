// Mouse, keyboard and activation on the test driver: where clicks and keys
// go and with what parameters, the focus messages, accelerators, the help
// key, and the window facts input handlers ask for.
#include "tests/harness/pm_harness.h"

#include "platform/pm/accel.h"
#include "platform/pm/help.h"
#include "platform/pm/menu.h"
#include "platform/pm/null_help.h"
#include "resources/veltrix_resources.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace testing_pm;
using platform::pm::NullDriver;

namespace {

// Plays mouse and key events into the test driver, lets dispatchPending deliver what is waiting,
// and compares the messages the driver recorded. This procedure leaves everything to the default
// processing, so what the tests see is the behaviour of the window system itself. The fixture
// shares two frames, one with an accelerator table and one without, and a test picks the one it
// needs by activating it. The record keeps growing until it is cleared, so tests clear it between
// steps that are compared separately.
MRESULT plainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Two top-level windows are needed because focus and activation messages name the window on the
// other side. Only frame_ has accelerators, so tests about plain keys activate other_.
class InputTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        registerVeltrixResources();
        ASSERT_TRUE(WinRegisterClass(hab_, "Input probe", plainProc, 0, 0));
        frame_ = makeFrame(FCF_BORDER | FCF_ACCELTABLE, 100, 50, &client_);
        other_ = makeFrame(FCF_BORDER, 400, 300, &otherClient_);
        // Creating and placing the windows sends messages too, and these must not show up in the
        // sequences the tests compare.
        driver_->clearMessages();
    }

    // Returns the frame and stores its client through the pointer. The flags are a by-value
    // parameter, so passing their address on leaves the caller's value alone.
    HWND makeFrame(ULONG flags, LONG x, LONG y, HWND* client) {
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Input probe", "", 0, 0,
                                        ID_MAIN_WINDOW, client);
        EXPECT_NE(frame, NULLHANDLE);
        // A known size keeps points such as (10, 5) inside the client. The position takes effect
        // only because SWP_MOVE and SWP_SIZE are given.
        WinSetWindowPos(frame, NULLHANDLE, x, y, 120, 40, SWP_MOVE | SWP_SIZE);
        return frame;
    }

    // Leaves out posted messages, because one that is posted and then dispatched is recorded
    // twice, as WM_CLOSE is in the Alt+F4 test. The result holds copies and stays valid when the
    // driver's record is cleared.
    std::vector<RecordedMessage> sentOf(std::vector<ULONG> only) {
        std::vector<RecordedMessage> out;
        for (const RecordedMessage& m : driver_->messages())
            if (m.kind == Sent && std::find(only.begin(), only.end(), m.msg) != only.end())
                out.push_back(m);
        return out;
    }

    HWND frame_ = 0, client_ = 0, other_ = 0, otherClient_ = 0;
};

TEST_F(InputTest, ClicksHitTestTheFrameAndReachTheWindowUnderThePointerInItsCoordinates) {
    // The client sits inside a one-pel border: (10, 5) of the client is (11, 6) of the frame.
    driver_->click(client_, 10, 5, 1, KC_SHIFT);
    // A double click is four events: press, release, double-click press, release. With the two of
    // the single click before it that makes six, hence six hit tests.
    driver_->doubleClick(client_, 10, 5, 2);
    dispatchPending();
    const std::vector<ULONG> mouse{WM_HITTEST,     WM_BUTTON1DOWN, WM_BUTTON1UP,
                                   WM_BUTTON2DOWN, WM_BUTTON2UP,   WM_BUTTON2DBLCLK};
    // The hit tests all come first: they are sent while the events are put in, and the button
    // messages wait for dispatchPending. The hit test uses frame coordinates and the button
    // message those of the client. The second parameter holds the hit result in its low half and
    // the shift state in its high half.
    EXPECT_TRUE(sequenceMatches(
        driver_->messages(),
        {{Sent, frame_, WM_HITTEST, MPFROM2SHORT(11, 6)},
         {Sent, frame_, WM_HITTEST, MPFROM2SHORT(11, 6)},
         {Sent, frame_, WM_HITTEST, MPFROM2SHORT(11, 6)},
         {Sent, frame_, WM_HITTEST, MPFROM2SHORT(11, 6)},
         {Sent, frame_, WM_HITTEST, MPFROM2SHORT(11, 6)},
         {Sent, frame_, WM_HITTEST, MPFROM2SHORT(11, 6)},
         {Sent, client_, WM_BUTTON1DOWN, MPFROM2SHORT(10, 5), MPFROM2SHORT(HT_NORMAL, KC_SHIFT)},
         {Sent, client_, WM_BUTTON1UP, MPFROM2SHORT(10, 5), MPFROM2SHORT(HT_NORMAL, KC_SHIFT)},
         {Sent, client_, WM_BUTTON2DOWN, MPFROM2SHORT(10, 5), MPFROM2SHORT(HT_NORMAL, 0)},
         {Sent, client_, WM_BUTTON2UP},
         {Sent, client_, WM_BUTTON2DBLCLK, MPFROM2SHORT(10, 5), MPFROM2SHORT(HT_NORMAL, 0)},
         {Sent, client_, WM_BUTTON2UP}},
        mouse));
}

TEST_F(InputTest, AClickOnTheBorderGoesToTheFrameAndNegativePointsKeepTheirSign) {
    // The corner of the frame lies on its border, outside the client, so the press stays with the
    // frame.
    driver_->click(frame_, 0, 0);
    dispatchPending();
    EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                {{Sent, frame_, WM_BUTTON1DOWN, MPFROM2SHORT(0, 0)}},
                                {WM_BUTTON1DOWN}));
    driver_->clearMessages();
    // A point left of and below the frame (a drag that left it) stays signed.
    driver_->releaseButton(frame_, -3, -2);
    dispatchPending();
    const auto up = sentOf({WM_BUTTON1UP});
    ASSERT_EQ(up.size(), 1u);
    // The coordinates travel as 16-bit halves, so -3 arrives as 65533. The cast to SHORT brings
    // the sign back, and without it the comparison would fail.
    EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMP(up[0].mp1)), -3);
    EXPECT_EQ(static_cast<SHORT>(SHORT2FROMMP(up[0].mp1)), -2);
}

TEST_F(InputTest, FocusMovesWithActivationAndEachSideHearsOfTheOther) {
    // Gives the activation to the other frame first, so that the click has somebody to take it
    // from.
    EXPECT_TRUE(WinSetActiveWindow(HWND_DESKTOP, other_));
    driver_->clearMessages();
    // The default processing of a press activates the clicked frame.
    driver_->click(client_, 1, 1);
    dispatchPending();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame_);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client_);
    // The losing side hears first: its client loses the focus, then its frame is deactivated.
    // After that the new frame is activated and its client gains the focus. The first parameter of
    // a focus change names the other window, and the second tells losing (FALSE) from gaining
    // (TRUE).
    EXPECT_TRUE(sequenceMatches(
        driver_->messages(),
        {{Sent, otherClient_, WM_FOCUSCHANGE, MPFROMHWND(client_), MPFROM2SHORT(FALSE, 0)},
         {Sent, other_, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(frame_)},
         {Sent, frame_, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(other_)},
         {Sent, client_, WM_FOCUSCHANGE, MPFROMHWND(otherClient_), MPFROM2SHORT(TRUE, 0)}},
        {WM_FOCUSCHANGE, WM_ACTIVATE}));
    EXPECT_EQ(driver_->activations(frame_), 1);

    // Another program takes the activation: the losing side hears of nobody,
    // and the driver is not asked to do what the desktop already did.
    driver_->clearMessages();
    // A null handle stands for a window of another program. The next call brings the activation
    // back in the same way.
    driver_->activateFromDesktop(NULLHANDLE);
    driver_->activateFromDesktop(frame_);
    EXPECT_TRUE(
        sequenceMatches(driver_->messages(),
                        {{Sent, client_, WM_FOCUSCHANGE, MPFROMHWND(0), MPFROM2SHORT(FALSE, 0)},
                         {Sent, client_, WM_FOCUSCHANGE, MPFROMHWND(0), MPFROM2SHORT(TRUE, 0)}},
                        {WM_FOCUSCHANGE}));
    // Still the one activation from the click. Had the desktop's change been sent back to the
    // driver, this would be 2.
    EXPECT_EQ(driver_->activations(frame_), 1);

    // Deactivating hands the activation back to the desktop.
    driver_->clearMessages();
    // The zeros are not a position: without SWP_MOVE and SWP_SIZE they are ignored, and only the
    // deactivation is carried out.
    WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 0, 0, SWP_DEACTIVATE);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), NULLHANDLE);
    EXPECT_EQ(driver_->deactivations(frame_), 1);
    EXPECT_TRUE(
        sequenceMatches(driver_->messages(),
                        {{Sent, client_, WM_FOCUSCHANGE, MPFROMHWND(0), MPFROM2SHORT(FALSE, 0)}},
                        {WM_FOCUSCHANGE}));
    // A window that goes takes its focus along without messages to it.
    WinSetActiveWindow(HWND_DESKTOP, other_);
    // The active window is destroyed, and the activation does not pass to the frame that remains.
    // Both queries must give null and not the dead handle.
    WinDestroyWindow(other_);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), NULLHANDLE);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), NULLHANDLE);
}

// One key with the parameters its WM_CHAR must carry. A zero in ch or vkey means that the key has
// no character or no virtual key.
struct KeyCase {
    const char* name;
    platform::pm::KeyEvent key;
    USHORT flags; // of the press; the release adds KC_KEYUP
    USHORT ch;
    USHORT vkey;
};

TEST_F(InputTest, KeysArriveAsPressAndReleaseWithFlagsScanCodeCharacterAndKey) {
    WinSetActiveWindow(HWND_DESKTOP, other_); // no accelerators there
    // Enter and Esc carry both a character and a virtual key, so both flags are set. A capital
    // brings KC_SHIFT without being asked for it, and Shift pressed alone reports itself as held.
    // Ctrl+x keeps the letter 'x' and does not turn into a control code.
    const KeyCase cases[] = {
        {"letter", NullDriver::characterKey('a'), KC_CHAR | KC_SCANCODE, 'a', 0},
        {"capital", NullDriver::characterKey('A'), KC_CHAR | KC_SCANCODE | KC_SHIFT, 'A', 0},
        {"Enter", NullDriver::characterKey('\r'), KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE, 13,
         VK_NEWLINE},
        {"Esc", NullDriver::characterKey('\x1b'), KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE, 27,
         VK_ESC},
        {"Shift alone", NullDriver::virtualKey(VK_SHIFT, true),
         KC_VIRTUALKEY | KC_SCANCODE | KC_SHIFT, 0, VK_SHIFT},
        {"Ctrl+x", NullDriver::characterKey('x', true), KC_CHAR | KC_SCANCODE | KC_CTRL, 'x', 0},
        {"F3 without a table", NullDriver::virtualKey(VK_F3), KC_VIRTUALKEY | KC_SCANCODE, 0,
         VK_F3},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        driver_->clearMessages();
        driver_->typeKey(c.key);
        dispatchPending();
        const auto chars = sentOf({WM_CHAR});
        // Exactly one press and one release, and the indexing below relies on it.
        ASSERT_EQ(chars.size(), 2u);
        EXPECT_EQ(chars[0].hwnd, otherClient_);
        // The first parameter packs the flags into its low 16 bits, then the repeat count and the
        // scan code in a byte each.
        EXPECT_EQ(SHORT1FROMMP(chars[0].mp1), c.flags);
        EXPECT_EQ(SHORT1FROMMP(chars[1].mp1), c.flags | KC_KEYUP);
        // The release repeats the character and virtual key of the press, so both messages go
        // through the same checks.
        for (const RecordedMessage& m : chars) {
            EXPECT_EQ(CHAR3FROMMP(m.mp1), 1); // repeat count
            EXPECT_NE(CHAR4FROMMP(m.mp1), 0); // a scan code
            EXPECT_EQ(SHORT1FROMMP(m.mp2), c.ch);
            EXPECT_EQ(SHORT2FROMMP(m.mp2), c.vkey);
        }
    }
}

TEST_F(InputTest, AReleaseWhosePressWentElsewhereReachesNobody) {
    // The key that chose a menu item is released after the menu closed.
    WinSetActiveWindow(HWND_DESKTOP, other_);
    driver_->releaseKey(NullDriver::characterKey('m'));
    driver_->typeKey(NullDriver::characterKey('n'));
    dispatchPending();
    const auto chars = sentOf({WM_CHAR});
    // Both messages belong to 'n'. The lone release of 'm' is dropped because no press of it was
    // seen here.
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(SHORT1FROMMP(chars[0].mp2), 'n');
    EXPECT_EQ(SHORT1FROMMP(chars[1].mp2), 'n');
}

// Each key ends in one of two ways, as a command without any WM_CHAR or as two WM_CHAR messages
// without a command.
TEST_F(InputTest, TheFramesAcceleratorsTurnPressesIntoCommandsAndSwallowTheirReleases) {
    WinSetActiveWindow(HWND_DESKTOP, frame_);
    struct Case {
        const char* name;
        platform::pm::KeyEvent key;
        // Empty when the key is not an accelerator and must arrive as ordinary input.
        std::optional<USHORT> command;
    };
    // Ctrl+s and Ctrl+S both give 381, so the case of the letter does not matter, but the
    // modifiers do: s alone and Alt+s stay plain keys.
    const Case cases[] = {
        {"F3", NullDriver::virtualKey(VK_F3), 271},
        {"F5", NullDriver::virtualKey(VK_F5), 114},
        {"Ctrl+s", NullDriver::characterKey('s', true), 381},
        {"Ctrl+S", NullDriver::characterKey('S', true), 381},
        {"Ctrl+o", NullDriver::characterKey('o', true), 387},
        {"s alone", NullDriver::characterKey('s'), std::nullopt},
        {"Alt+s", NullDriver::characterKey('s', false, true), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver_->clearMessages();
        driver_->typeKey(c.key);
        dispatchPending();
        // Both kinds are kept so that a release slipping through after the command would appear as
        // an extra WM_CHAR and break the match.
        const auto seen = sentOf({WM_COMMAND, WM_CHAR});
        if (c.command) {
            // To the frame, which hands it to its client; no WM_CHAR at all.
            EXPECT_TRUE(
                sequenceMatches(seen, {{Sent, frame_, WM_COMMAND, MPFROMSHORT(*c.command),
                                        MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE)},
                                       {Sent, client_, WM_COMMAND, MPFROMSHORT(*c.command)}}));
        } else {
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_EQ(seen[0].msg, WM_CHAR);
            EXPECT_EQ(seen[1].msg, WM_CHAR);
        }
    }
    // Without FCF_ACCELTABLE a frame has no table.
    EXPECT_NE(WinQueryAccelTable(hab_, frame_), NULLHANDLE);
    EXPECT_EQ(WinQueryAccelTable(hab_, other_), NULLHANDLE);
}

// Uses the frame without an accelerator table, so F1 and Alt+F4 must work without one.
TEST_F(InputTest, F1AsksTheFocusWindowForHelpAndAltF4ClosesTheFrame) {
    WinSetActiveWindow(HWND_DESKTOP, other_);
    driver_->typeKey(NullDriver::virtualKey(VK_F1));
    dispatchPending();
    // The help request carries the id of the focus window, here the client's. WM_CHAR is in the
    // filter to show that the key does not also arrive as input.
    EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                {{Sent, otherClient_, WM_HELP, MPFROMSHORT(FID_CLIENT),
                                  MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE)}},
                                {WM_HELP, WM_CHAR}));
    driver_->clearMessages();
    driver_->typeKey(NullDriver::virtualKey(VK_F4, false, false, true));
    dispatchPending();
    // Closing takes two steps. The system command is sent and posts WM_CLOSE, which reaches the
    // frame once the queue is dispatched and is handed on to the client.
    EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                {{Sent, other_, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE)},
                                 {Posted, other_, WM_CLOSE},
                                 {Sent, other_, WM_CLOSE},
                                 {Sent, otherClient_, WM_CLOSE}},
                                {WM_SYSCOMMAND, WM_CLOSE, WM_CHAR}));
    // The client does nothing of its own with WM_CLOSE, so its default processing is what ends the
    // message loop.
    EXPECT_TRUE(quitSeen_);
}

TEST_F(InputTest, ClassNamesAndIdsAreThoseTheWindowsWereMadeWith) {
    char name[16] = "";
    // The result is the number of characters copied, without the terminator: 2 for "#1". Frames
    // and menus belong to system classes, whose names are a number sign and a number.
    EXPECT_EQ(WinQueryClassName(frame_, sizeof name, name), 2);
    EXPECT_STREQ(name, "#1");
    EXPECT_EQ(WinQueryClassName(client_, sizeof name, name), 11);
    EXPECT_STREQ(name, "Input probe");
    // A buffer of 6 holds five characters and the terminator, so "Input probe" is cut to "Input".
    EXPECT_EQ(WinQueryClassName(client_, 6, name), 5); // cut to the buffer
    EXPECT_STREQ(name, "Input");
    const HWND menu = WinLoadMenu(HWND_OBJECT, 0, ID_POPUP_MENU);
    WinQueryClassName(menu, sizeof name, name);
    EXPECT_STREQ(name, "#4");
    // 0x1234 is the handle of no window. The queries answer 0 for it, and further down it is
    // refused as an owner.
    EXPECT_EQ(WinQueryClassName(0x1234, sizeof name, name), 0);

    EXPECT_EQ(WinQueryWindowUShort(client_, QWS_ID), FID_CLIENT);
    EXPECT_EQ(WinQueryWindowUShort(frame_, QWS_ID), ID_MAIN_WINDOW);
    // The menu was loaded as ID_POPUP_MENU, but its window id is FID_MENU.
    EXPECT_EQ(WinQueryWindowUShort(menu, QWS_ID), FID_MENU);
    EXPECT_EQ(WinQueryWindowUShort(0x1234, QWS_ID), 0);

    EXPECT_TRUE(WinSetOwner(menu, frame_));
    EXPECT_EQ(WinQueryWindow(menu, QW_OWNER), frame_);
    EXPECT_FALSE(WinSetOwner(menu, 0x1234));
}

// F1 through the help manager: the active window's general help, or the
// help of the menu item under the highlight.
TEST_F(InputTest, TheHelpKeyShowsTheActiveWindowsPanelAndAMenuItemsOwn) {
    ::unsetenv("HELP"); // the library built next to this program
    // Declared before the instance is made and used by its viewer, so the instance has to be
    // destroyed before this goes out of scope.
    platform::pm::HelpViewerLog log;
    platform::pm::useHelpViewer(platform::pm::recordingHelpViewer(log));
    HELPINIT hi;
    hi.idHelpTable = ID_HELP_TABLE;
    hi.pszHelpWindowTitle = "Help ";
    hi.pszHelpLibraryName = "Veltrix.HLP";
    const HWND help = WinCreateHelpInstance(hab_, &hi);
    ASSERT_NE(help, NULLHANDLE) << hi.ulReturnCode;
    ASSERT_TRUE(WinAssociateHelpInstance(help, frame_));

    WinSetActiveWindow(HWND_DESKTOP, frame_);
    driver_->typeKey(NullDriver::virtualKey(VK_F1));
    dispatchPending();
    ASSERT_FALSE(log.shown.empty());
    // F1 goes to the client, which has no help entry of its own for it, so the general panel of
    // the window is shown.
    EXPECT_EQ(log.shown.back().panelId, 2101);

    const HWND menu = WinLoadMenu(HWND_OBJECT, 0, ID_POPUP_MENU);
    ASSERT_TRUE(WinPopupMenu(frame_, frame_, menu, 0, 0, 0, PU_KEYBOARD));
    // With the menu open, help belongs to the highlighted item, so 273 leads to its own panel 2103
    // and not to 2101 again.
    driver_->pressHelpOnMenuItem(273);
    dispatchPending();
    EXPECT_EQ(log.shown.back().panelId, 2103);
    WinDestroyHelpInstance(help); // its viewer writes to `log`
    // The viewer setting outlives the test, so it is reset before the log it points to is gone.
    platform::pm::useHelpViewer(nullptr);
}

} // namespace
