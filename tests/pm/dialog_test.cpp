// Dialogs on the test driver: templates become controls in dialog units,
// the modal loop runs our queue, default processing ends dialogs, and each
// control answers its messages and notifies its owner as a user's action
// would make it.
#include "tests/harness/pm_harness.h"

#include "platform/pm/dialog.h"

#include <functional>
#include <string>
#include <vector>

using namespace testing_pm;
namespace pmt = platform::pm::testing;
using platform::pm::DialogItem;
using platform::pm::DialogTemplate;

namespace {

constexpr HMODULE kModule = 91;
constexpr ULONG kDialog = 5;
enum : USHORT {
    kLabel = 10,
    kCheck = 11,
    kRadioA = 12,
    kRadioB = 13,
    kRadioC = 14, // a group of its own
    kSpin = 15,
    kEdit = 16,
    kOther = 17,
    kReadOnly = 18,
};

DialogItem item(const char* cls, ULONG style, SHORT x, SHORT y, SHORT cx, SHORT cy, USHORT id,
                const char* text) {
    return {cls, WS_VISIBLE | style, x, y, cx, cy, id, text, {}};
}

// 8.Helv on the test driver: 4 pixels average width, 12 pixels high, so a
// dialog unit is 1 pixel across and 1.5 pixels up.
DialogTemplate smallDialog() {
    DialogTemplate d;
    d.title = "Small";
    d.x = 10;
    d.y = 20;
    d.cx = 200;
    d.cy = 100;
    d.items = {
        item(WC_STATIC.name, SS_TEXT, 4, 80, 60, 8, kLabel, "Label"),
        item(WC_BUTTON.name, BS_AUTOCHECKBOX | WS_GROUP, 4, 60, 60, 10, kCheck, "Check"),
        item(WC_BUTTON.name, BS_AUTORADIOBUTTON | WS_GROUP, 70, 60, 40, 10, kRadioA, "A"),
        item(WC_BUTTON.name, BS_AUTORADIOBUTTON, 70, 50, 40, 10, kRadioB, "B"),
        item(WC_BUTTON.name, BS_AUTORADIOBUTTON | WS_GROUP, 70, 40, 40, 10, kRadioC, "C"),
        item(WC_SPINBUTTON.name, SPBS_READONLY, 120, 60, 30, 12, kSpin, ""),
        item(WC_MLE.name, MLS_WORDWRAP, 4, 20, 100, 30, kEdit, "text"),
        item(WC_MLE.name, MLS_READONLY, 110, 20, 60, 16, kReadOnly, "fixed"),
        item(WC_BUTTON.name, BS_PUSHBUTTON | BS_DEFAULT, 4, 4, 40, 12, DID_OK, "Ok"),
        item(WC_BUTTON.name, BS_PUSHBUTTON, 50, 4, 40, 12, DID_CANCEL, "Cancel"),
        item(WC_BUTTON.name, BS_PUSHBUTTON, 96, 4, 40, 12, kOther, "Other"),
    };
    return d;
}

// A dialog for the keyboard: tab stops in template order (one hidden, one
// radio group), groups started by WS_GROUP, and mnemonics marked with "~".
constexpr ULONG kKeysDialog = 6;
enum : USHORT {
    kNameLabel = 30,
    kNameField = 31,
    kNotes = 32,
    kLoud = 33,
    kRepeatBox = 34,
    kDaily = 35,
    kWeekly = 36,
    kMonthly = 37,
    kCount = 38,
    kHidden = 39,
};

DialogTemplate keyboardDialog() {
    DialogTemplate d;
    d.title = "Keys";
    d.cx = 200;
    d.cy = 120;
    constexpr ULONG tab = WS_TABSTOP, group = WS_GROUP;
    d.items = {
        item(WC_STATIC.name, SS_TEXT, 4, 100, 30, 8, kNameLabel, "~Name:"),
        item(WC_ENTRYFIELD.name, tab | ES_MARGIN, 40, 100, 80, 8, kNameField, ""),
        item(WC_MLE.name, tab | MLS_BORDER, 4, 70, 120, 24, kNotes, ""),
        item(WC_BUTTON.name, group | tab | BS_AUTOCHECKBOX, 4, 56, 50, 10, kLoud, "~Loud"),
        item(WC_STATIC.name, SS_GROUPBOX, 60, 30, 80, 36, kRepeatBox, "Repeat"),
        item(WC_BUTTON.name, group | tab | BS_AUTORADIOBUTTON, 64, 52, 50, 10, kDaily, "~Daily"),
        item(WC_BUTTON.name, BS_AUTORADIOBUTTON, 64, 42, 50, 10, kWeekly, "~Weekly"),
        item(WC_BUTTON.name, BS_AUTORADIOBUTTON, 64, 32, 50, 10, kMonthly, "~Monthly"),
        item(WC_SPINBUTTON.name, group | tab | SPBS_READONLY, 150, 56, 30, 12, kCount, ""),
        item(WC_BUTTON.name, group | tab | BS_PUSHBUTTON | BS_DEFAULT, 4, 4, 40, 12, DID_OK, "~Ok"),
        item(WC_BUTTON.name, tab | BS_PUSHBUTTON, 50, 4, 40, 12, DID_CANCEL, "Cancel"),
        {WC_BUTTON.name, tab | BS_PUSHBUTTON, 96, 4, 40, 12, kHidden, "~Hidden", {}},
    };
    return d;
}

struct Heard {
    ULONG msg;
    USHORT id;
    USHORT code;
};
std::vector<Heard> heard;
HWND initFocus = NULLHANDLE;
const void* initParams = nullptr;

MRESULT recordingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        initFocus = HWNDFROMMP(mp1);
        initParams = PVOIDFROMMP<const void>(mp2);
        break;
    case WM_CONTROL:
    case WM_COMMAND: heard.push_back({msg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)}); break;
    default: break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class DialogTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        heard.clear();
        platform::pm::registerDialogTemplate(kModule, kDialog, smallDialog());
        platform::pm::registerDialogTemplate(kModule, kKeysDialog, keyboardDialog());
    }
    void TearDown() override {
        pmt::setDialogIdleHook(nullptr);
        platform::pm::forgetModuleDialogs(kModule);
        PmTest::TearDown();
    }
    HWND load(const void* params = nullptr) {
        const HWND dlg =
            WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, recordingDlgProc, kModule, kDialog, params);
        EXPECT_NE(dlg, NULLHANDLE);
        return dlg;
    }
    HWND item(HWND dlg, USHORT id) { return WinWindowFromID(dlg, id); }
    // Runs a modal dialog; `act` is called each time the loop has nothing to do.
    ULONG runModal(HWND dlg, std::vector<std::function<void(HWND)>> acts) {
        std::size_t next = 0;
        pmt::setDialogIdleHook([&](HWND d) {
            if (next < acts.size())
                acts[next++](d);
            else {
                ADD_FAILURE() << "the dialog is still open after the script";
                WinDismissDlg(d, 999);
            }
        });
        return WinProcessDlg(dlg);
    }
};

TEST_F(DialogTest, TemplateBecomesControlsInDialogUnits) {
    int params = 0;
    const HWND dlg = load(&params);
    SWP swp;
    WinQueryWindowPos(dlg, &swp);
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
              (std::vector<LONG>{10, 30, 200, 150}));
    EXPECT_FALSE(WinIsWindowVisible(dlg)) << "loaded hidden until processed";

    const HWND spin = item(dlg, kSpin);
    WinQueryWindowPos(spin, &swp);
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
              (std::vector<LONG>{120, 90, 30, 18}));
    char text[32];
    WinQueryDlgItemText(dlg, kLabel, sizeof text, text);
    EXPECT_STREQ(text, "Label");
    EXPECT_EQ(WinQueryWindow(spin, QW_OWNER), dlg);

    EXPECT_EQ(initFocus, item(dlg, kCheck)) << "the first control that takes input";
    EXPECT_EQ(initParams, &params);
    WinDestroyWindow(dlg);
}

// Every way a user ends a dialog, and what the dialog procedure hears.
TEST_F(DialogTest, DefaultProcessingEndsTheDialog) {
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        ULONG result;
        USHORT command;
    };
    const std::vector<Case> cases = {
        {"Enter presses the default button", [](HWND d) { pmt::pressEnter(d); }, DID_OK, DID_OK},
        {"Esc is Cancel", [](HWND d) { pmt::pressEscape(d); }, DID_CANCEL, DID_CANCEL},
        {"closing is Cancel", [](HWND d) { WinPostMsg(d, WM_CLOSE, 0, 0); }, DID_CANCEL,
         DID_CANCEL},
        {"a push button ends with its id", [this](HWND d) { pmt::click(item(d, kOther)); }, kOther,
         kOther},
        {"Enter presses the focused push button",
         [this](HWND d) {
             platform::pm::setControlFocus(item(d, kOther));
             pmt::pressEnter(d);
         },
         kOther, kOther},
        {"a key from the keyboard reaches the focused control",
         [this](HWND d) {
             platform::pm::setControlFocus(item(d, kSpin));
             driver_->typeKey(platform::pm::NullDriver::virtualKey(VK_ESC));
         },
         DID_CANCEL, DID_CANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        const HWND dlg = load();
        EXPECT_EQ(runModal(dlg, {c.act}), c.result);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back().msg, WM_COMMAND);
        EXPECT_EQ(heard.back().id, c.command);
        EXPECT_FALSE(WinIsWindowVisible(dlg));
        WinDestroyWindow(dlg);
    }
}

TEST_F(DialogTest, EnterInAnEditableFieldIsNoDefaultButton) {
    const HWND dlg = load();
    const HWND edit = item(dlg, kEdit);
    ULONG result =
        runModal(dlg, {[&](HWND) {
                           platform::pm::setControlFocus(edit);
                           driver_->typeKey(platform::pm::NullDriver::virtualKey(VK_NEWLINE));
                       },
                       [&](HWND d) {
                           EXPECT_TRUE(heard.empty());
                           pmt::pressEscape(d);
                       }});
    EXPECT_EQ(result, DID_CANCEL);
    WinDestroyWindow(dlg);
}

TEST_F(DialogTest, ModalLoopKeepsTimersAndDisablesTheOwner) {
    WinRegisterClass(hab_, "Owner", WinDefWindowProc, 0, 0);
    ULONG flags = FCF_TITLEBAR;
    HWND ownerClient = NULLHANDLE;
    const HWND ownerFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Owner", "Owner",
                                               0, 0, 1, &ownerClient);
    WinStartTimer(hab_, ownerClient, 3, 100);
    const HWND dlg =
        WinLoadDlg(HWND_DESKTOP, ownerClient, recordingDlgProc, kModule, kDialog, nullptr);
    const std::uint64_t start = clock_.millisecondsSinceBoot();
    int ticks = 0;
    const ULONG result = runModal(dlg, {[&](HWND) {
                                            EXPECT_FALSE(WinIsWindowEnabled(ownerClient));
                                            EXPECT_TRUE(WinIsWindowVisible(dlg));
                                            // Time passes while the user thinks: the owner's timer
                                            // ticks.
                                            driver_->clearMessages();
                                            clock_.advance(350);
                                        },
                                        [&](HWND d) {
                                            for (const auto& m : driver_->messages())
                                                if (m.hwnd == ownerClient && m.msg == WM_TIMER)
                                                    ++ticks;
                                            pmt::click(item(d, DID_OK));
                                        }});
    EXPECT_EQ(result, DID_OK);
    EXPECT_EQ(driver_->frames().at(dlg).owner, ownerFrame) << "it belongs to its owner's frame";
    EXPECT_GE(ticks, 1);
    EXPECT_GE(clock_.millisecondsSinceBoot(), start + 350);
    EXPECT_TRUE(WinIsWindowEnabled(ownerClient));
    WinDestroyWindow(dlg);
    WinDestroyWindow(ownerFrame);
}

TEST_F(DialogTest, QuitEndsTheDialogAndStaysForTheMainLoop) {
    const HWND dlg = load();
    const ULONG result = runModal(dlg, {[](HWND) { WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0); }});
    EXPECT_EQ(result, DID_CANCEL);
    QMSG m;
    EXPECT_FALSE(WinGetMsg(hab_, &m, NULLHANDLE, 0, 0)) << "WM_QUIT is still there";
    WinDestroyWindow(dlg);
}

TEST_F(DialogTest, NothingToWaitForEndsTheDialogInsteadOfHanging) {
    const HWND dlg = load();
    EXPECT_EQ(WinProcessDlg(dlg), DID_ERROR);
    WinDestroyWindow(dlg);
}

TEST_F(DialogTest, CheckBoxAndRadioGroups) {
    const HWND dlg = load();
    const HWND check = item(dlg, kCheck), a = item(dlg, kRadioA), b = item(dlg, kRadioB),
               c = item(dlg, kRadioC);
    WinSendMsg(c, BM_SETCHECK, MPFROMSHORT(TRUE), 0);

    pmt::click(check);
    pmt::click(a);
    pmt::click(b);
    dispatchPending();
    EXPECT_TRUE(pmt::isChecked(check));
    EXPECT_FALSE(pmt::isChecked(a)) << "B took the check from A";
    EXPECT_TRUE(pmt::isChecked(b));
    EXPECT_TRUE(pmt::isChecked(c)) << "C is a group of its own";
    ASSERT_EQ(heard.size(), 3u);
    for (const Heard& h : heard) {
        EXPECT_EQ(h.msg, WM_CONTROL);
        EXPECT_EQ(h.code, BN_CLICKED);
    }
    EXPECT_EQ(heard[0].id, kCheck);

    // The test driver's mouse gives the same click: press and release on it.
    driver_->click(check, 5, 5);
    dispatchPending();
    EXPECT_FALSE(pmt::isChecked(check));
    EXPECT_EQ(WinSendMsg(check, BM_QUERYCHECK, 0, 0), 0u);

    // Disabled: no change, no notification.
    heard.clear();
    WinEnableWindow(check, FALSE);
    pmt::click(check);
    dispatchPending();
    EXPECT_FALSE(pmt::isChecked(check));
    EXPECT_TRUE(heard.empty());
    WinDestroyWindow(dlg);
}

TEST_F(DialogTest, SpinFieldLimitsValuesAndArrows) {
    const HWND dlg = load();
    const HWND spin = item(dlg, kSpin);
    WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(12), MPFROMLONG(1));
    EXPECT_TRUE(WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(12), 0));
    EXPECT_FALSE(WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(13), 0)) << "outside the limits";
    EXPECT_EQ(pmt::spinValue(spin), 12);

    // Its own arrows wrap; the owner hears which arrow after the value moved.
    LONG seenAtNotify = 0;
    pmt::spinArrow(spin, true);
    dispatchPending();
    WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(&seenAtNotify), 0);
    EXPECT_EQ(seenAtNotify, 1);
    pmt::spinArrow(spin, false);
    pmt::spinArrow(spin, false);
    dispatchPending();
    EXPECT_EQ(pmt::spinValue(spin), 11);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].code, SPBN_UPARROW);
    EXPECT_EQ(heard[1].code, SPBN_DOWNARROW);
    EXPECT_EQ(heard[0].id, kSpin);

    // The mouse on its arrows (right end, upper half up) and the arrow keys.
    driver_->click(spin, 29, 15);
    dispatchPending();
    EXPECT_EQ(pmt::spinValue(spin), 12);
    platform::pm::setControlFocus(spin);
    WinSetFocus(HWND_DESKTOP, spin);
    driver_->typeKey(platform::pm::NullDriver::virtualKey(VK_DOWN));
    dispatchPending();
    EXPECT_EQ(pmt::spinValue(spin), 11);

    // With a buffer size the value comes as text, cut to the buffer.
    char text[8] = "xxxxxxx";
    EXPECT_TRUE(WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(text), MPFROM2SHORT(sizeof text, 0)));
    EXPECT_STREQ(text, "11");
    EXPECT_TRUE(WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(text), MPFROM2SHORT(2, 0)));
    EXPECT_STREQ(text, "1");
    WinDestroyWindow(dlg);
}

TEST_F(DialogTest, EditFieldsTakeTypingUnlessReadOnly) {
    const HWND dlg = load();
    pmt::typeText(item(dlg, kEdit), "new text");
    pmt::typeText(item(dlg, kReadOnly), "refused");
    dispatchPending();
    char text[32];
    WinQueryDlgItemText(dlg, kEdit, sizeof text, text);
    EXPECT_STREQ(text, "new text");
    WinQueryDlgItemText(dlg, kReadOnly, sizeof text, text);
    EXPECT_STREQ(text, "fixed");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].code, MLN_CHANGE);
    EXPECT_EQ(WinSendDlgItemMsg(dlg, kEdit, MLM_QUERYTEXTLENGTH, 0, 0), 8u);

    // Text set by the program is no user change; a short buffer cuts it.
    heard.clear();
    WinSetDlgItemText(dlg, kEdit, "0123456789");
    dispatchPending();
    EXPECT_TRUE(heard.empty());
    WinQueryDlgItemText(dlg, kEdit, 5, text);
    EXPECT_STREQ(text, "0123");
    WinDestroyWindow(dlg);
}

TEST_F(DialogTest, ControlsCreatedByTheProgramAndMoved) {
    WinRegisterClass(hab_, "Plain", WinDefWindowProc, 0, 0);
    ULONG flags = FCF_TITLEBAR;
    HWND client = NULLHANDLE;
    const HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Plain", "Plain", 0, 0, 1, &client);
    const HWND ok = WinCreateWindow(client, WC_BUTTON, "Ok", WS_VISIBLE | BS_PUSHBUTTON, 5, 5, 75,
                                    30, client, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(ok, NULLHANDLE);
    WinSetWindowPos(ok, NULLHANDLE, 40, 7, 0, 0, SWP_MOVE);
    SWP swp;
    WinQueryWindowPos(ok, &swp);
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
              (std::vector<LONG>{40, 7, 75, 30}));

    // Its command goes to its owner, the client, posted.
    driver_->clearMessages();
    platform::pm::setControlFocus(ok);
    pmt::pressEnter(ok);
    dispatchPending();
    EXPECT_TRUE(sequenceMatches(
        driver_->messages(),
        {{Posted, client, WM_COMMAND, MPFROMSHORT(1), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)},
         {Sent, client, WM_COMMAND, MPFROMSHORT(1), std::nullopt}},
        {WM_COMMAND}));
    WinDestroyWindow(frame);
    ASSERT_NE(driver_->control(ok), nullptr);
    EXPECT_TRUE(driver_->control(ok)->destroyed);
}

// Default dialog processing from the keyboard, on a dialog shown and active
// as the modal loop leaves it.
class DialogKeysTest : public DialogTest {
  protected:
    using NullDriver = platform::pm::NullDriver;

    void SetUp() override {
        DialogTest::SetUp();
        dlg_ =
            WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, recordingDlgProc, kModule, kKeysDialog, nullptr);
        ASSERT_NE(dlg_, NULLHANDLE);
        WinSetWindowPos(dlg_, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        heard.clear();
    }
    void TearDown() override {
        WinDestroyWindow(dlg_);
        DialogTest::TearDown();
    }
    HWND at(USHORT id) { return WinWindowFromID(dlg_, id); }
    void type(const platform::pm::KeyEvent& key) {
        driver_->typeKey(key);
        dispatchPending();
    }
    void tab(bool back = false) { type(NullDriver::virtualKey(back ? VK_BACKTAB : VK_TAB)); }
    // The window system's focus and the one the views show, by control id.
    ::testing::AssertionResult focusIs(USHORT id) {
        const USHORT ours = WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID);
        const USHORT shown = WinQueryWindowUShort(driver_->focusedControl(), QWS_ID);
        if (ours == id && shown == id) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "focus on " << ours << ", the views show " << shown << ", expected " << id;
    }
    std::vector<USHORT> heardIds(ULONG msg) {
        std::vector<USHORT> ids;
        for (const Heard& h : heard)
            if (h.msg == msg) ids.push_back(h.id);
        return ids;
    }

    HWND dlg_ = NULLHANDLE;
};

TEST_F(DialogKeysTest, TabAndShiftTabFollowTheTabStopsInTemplateOrder) {
    ASSERT_TRUE(focusIs(kNameField)) << "the first control that takes input";
    // Forward round the dialog: statics, a group's other radio buttons and a
    // hidden button are no stops; Tab in a multi-line field moves on too.
    for (USHORT id :
         std::vector<USHORT>{kNotes, kLoud, kDaily, kCount, DID_OK, DID_CANCEL, kNameField}) {
        tab();
        EXPECT_TRUE(focusIs(id));
    }
    // And back, Shift+Tab as Back Tab or as Shift with Tab.
    tab(true);
    EXPECT_TRUE(focusIs(DID_CANCEL));
    type(NullDriver::virtualKey(VK_TAB, true));
    EXPECT_TRUE(focusIs(DID_OK));

    // A radio group is entered at its checked button, from either side,
    // and left from it.
    WinSendMsg(at(kWeekly), BM_SETCHECK, MPFROMSHORT(TRUE), 0);
    platform::pm::setControlFocus(at(kLoud));
    tab();
    EXPECT_TRUE(focusIs(kWeekly));
    tab();
    EXPECT_TRUE(focusIs(kCount));
    tab(true);
    EXPECT_TRUE(focusIs(kWeekly));
    tab(true);
    EXPECT_TRUE(focusIs(kLoud));

    // A disabled stop is passed over; Ctrl+Tab and Alt+Tab are not ours.
    WinEnableWindow(at(kCount), FALSE);
    platform::pm::setControlFocus(at(kWeekly));
    tab();
    EXPECT_TRUE(focusIs(DID_OK));
    type(NullDriver::virtualKey(VK_TAB, false, true));
    type(NullDriver::virtualKey(VK_TAB, false, false, true));
    EXPECT_TRUE(focusIs(DID_OK));
    EXPECT_TRUE(heard.empty()) << "moving the focus clicks nothing";
}

TEST_F(DialogKeysTest, ArrowsMoveWithinAGroupAndCheckTheRadioButtonTheyReach) {
    platform::pm::setControlFocus(at(kDaily));
    type(NullDriver::virtualKey(VK_DOWN));
    EXPECT_TRUE(focusIs(kWeekly));
    EXPECT_TRUE(pmt::isChecked(at(kWeekly)));
    EXPECT_FALSE(pmt::isChecked(at(kDaily)));
    // Round the group's end, past a disabled button.
    WinEnableWindow(at(kMonthly), FALSE);
    type(NullDriver::virtualKey(VK_RIGHT));
    EXPECT_TRUE(focusIs(kDaily));
    type(NullDriver::virtualKey(VK_UP));
    EXPECT_TRUE(focusIs(kWeekly));
    EXPECT_EQ(heardIds(WM_CONTROL), (std::vector<USHORT>{kWeekly, kDaily, kWeekly}))
        << "the owner hears of each radio button checked";

    // Push buttons move without being pressed; a check box in a group with
    // nothing else to take the focus stays.
    heard.clear();
    platform::pm::setControlFocus(at(DID_OK));
    type(NullDriver::virtualKey(VK_RIGHT));
    EXPECT_TRUE(focusIs(DID_CANCEL));
    type(NullDriver::virtualKey(VK_LEFT));
    EXPECT_TRUE(focusIs(DID_OK));
    platform::pm::setControlFocus(at(kLoud));
    type(NullDriver::virtualKey(VK_DOWN));
    EXPECT_TRUE(focusIs(kLoud));
    EXPECT_TRUE(heard.empty());

    // Arrows a control uses are its own: text fields, a spin field's up
    // and down (which step it).
    platform::pm::setControlFocus(at(kNameField));
    type(NullDriver::virtualKey(VK_RIGHT));
    EXPECT_TRUE(focusIs(kNameField));
    platform::pm::setControlFocus(at(kCount));
    type(NullDriver::virtualKey(VK_UP));
    EXPECT_TRUE(focusIs(kCount));
    EXPECT_EQ(heardIds(WM_CONTROL), (std::vector<USHORT>{kCount}));
}

TEST_F(DialogKeysTest, MnemonicsChooseTheControlTheirLetterMarks) {
    const auto alt = [](char c) { return NullDriver::characterKey(c, false, true); };
    // Alt and the letter, in either case: the check box toggles and takes the focus.
    type(alt('l'));
    EXPECT_TRUE(pmt::isChecked(at(kLoud)));
    EXPECT_TRUE(focusIs(kLoud));
    type(alt('L'));
    EXPECT_FALSE(pmt::isChecked(at(kLoud)));
    // The letter alone where the focus takes no characters (a check box).
    type(NullDriver::characterKey('w'));
    EXPECT_TRUE(pmt::isChecked(at(kWeekly)));
    EXPECT_TRUE(focusIs(kWeekly));
    // A static text's mnemonic gives the focus to the control after it.
    type(alt('n'));
    EXPECT_TRUE(focusIs(kNameField));
    // There, a letter alone is typing, not a mnemonic.
    heard.clear();
    type(NullDriver::characterKey('d'));
    EXPECT_FALSE(pmt::isChecked(at(kDaily)));
    EXPECT_TRUE(focusIs(kNameField));
    // Hidden, disabled and unknown letters choose nothing.
    WinEnableWindow(at(kMonthly), FALSE);
    for (char c : {'h', 'm', 'z'})
        type(alt(c));
    EXPECT_FALSE(pmt::isChecked(at(kMonthly)));
    EXPECT_TRUE(focusIs(kNameField));
    EXPECT_TRUE(heard.empty());
    // A push button's mnemonic presses it.
    type(alt('o'));
    EXPECT_EQ(heardIds(WM_COMMAND), (std::vector<USHORT>{DID_OK}));
}

TEST_F(DialogKeysTest, SpaceTogglesCheckBoxesAndPressesButtons) {
    const auto space = NullDriver::characterKey(' ');
    platform::pm::setControlFocus(at(kLoud));
    type(space);
    EXPECT_TRUE(pmt::isChecked(at(kLoud)));
    type(space);
    EXPECT_FALSE(pmt::isChecked(at(kLoud)));
    platform::pm::setControlFocus(at(kMonthly));
    type(space);
    EXPECT_TRUE(pmt::isChecked(at(kMonthly)));
    platform::pm::setControlFocus(at(DID_CANCEL));
    type(space);
    EXPECT_EQ(heardIds(WM_COMMAND), (std::vector<USHORT>{DID_CANCEL}));
    EXPECT_EQ(heardIds(WM_CONTROL), (std::vector<USHORT>{kLoud, kLoud, kMonthly}));
}

TEST_F(DialogKeysTest, TheFocusAndTheViewsFocusMoveTogether) {
    // The program moves it: the views follow.
    WinSetFocus(HWND_DESKTOP, at(kCount));
    EXPECT_TRUE(focusIs(kCount));
    // The user moves it in a view (a click on a field): the keys follow.
    platform::pm::driverControlFocused(at(kLoud));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), at(kLoud));
    type(NullDriver::characterKey(' '));
    EXPECT_TRUE(pmt::isChecked(at(kLoud)));
}

} // namespace
