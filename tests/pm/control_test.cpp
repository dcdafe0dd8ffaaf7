// What controls show, as the test driver records it: each change made by
// the program, through messages or the window table, reaches the driver
// once, and nothing reaches it when nothing changed.
#include "tests/harness/pm_harness.h"

#include "platform/pm/dialog.h"
#include "platform/pm/presparam.h"

#include <functional>
#include <string>
#include <vector>

using namespace testing_pm;
namespace pmt = platform::pm::testing;
using platform::pm::ControlDescription;
using platform::pm::ControlKind;
using platform::pm::DialogItem;
using platform::pm::DialogTemplate;
using platform::pm::TextAlignment;

namespace {

constexpr HMODULE kModule = 93;
constexpr ULONG kDialog = 7;
// The push buttons are missing here because they use the system's own DID_OK and DID_CANCEL.
enum : USHORT {
    kLabel = 10,
    kGroup = 11,
    kCheck = 12,
    kSpin = 13,
    kFixed = 14, // a centred read-only entry field
    kField = 15,
    kMle = 16,
    kList = 17,
};

// Adds WS_VISIBLE to every item. Inside the fixture this name is hidden by the member that finds a
// control by its id.
DialogItem item(const char* cls, ULONG style, SHORT x, SHORT y, SHORT cx, SHORT cy, USHORT id,
                const char* text) {
    return {cls, WS_VISIBLE | style, x, y, cx, cy, id, text, {}};
}

// 8.Helv on the test driver: a dialog unit is 1 pixel across and 1.5 up.
DialogTemplate everyKind() {
    DialogTemplate d;
    d.title = "Every kind";
    d.cx = 200;
    d.cy = 100;
    // The order counts: the group box and label take no input, which makes the check box the first
    // control that can have the focus. There are ten items, a number the case of the inherited
    // font depends on.
    d.items = {
        item(WC_STATIC.name, SS_GROUPBOX, 2, 2, 196, 96, kGroup, "Group"),
        item(WC_STATIC.name, SS_TEXT | DT_CENTER, 4, 80, 60, 8, kLabel, "Label"),
        item(WC_BUTTON.name, BS_AUTOCHECKBOX, 4, 60, 60, 10, kCheck, "Check"),
        item(WC_SPINBUTTON.name, SPBS_READONLY, 120, 60, 30, 12, kSpin, ""),
        item(WC_ENTRYFIELD.name, ES_CENTER | ES_READONLY | ES_MARGIN, 4, 40, 80, 10, kFixed,
             "fixed"),
        item(WC_ENTRYFIELD.name, ES_MARGIN, 90, 40, 80, 10, kField, ""),
        item(WC_MLE.name, MLS_WORDWRAP | MLS_VSCROLL, 4, 20, 100, 16, kMle, "text"),
        item(WC_LISTBOX.name, LS_HORZSCROLL, 110, 4, 80, 30, kList, ""),
        item(WC_BUTTON.name, BS_PUSHBUTTON | BS_DEFAULT, 4, 4, 40, 12, DID_OK, "Ok"),
        item(WC_BUTTON.name, BS_PUSHBUTTON, 50, 4, 40, 12, DID_CANCEL, "Cancel"),
    };
    return d;
}

// Loads the dialog but does not show it. The controls are described all the same, with their own
// visibility and not that of the dialog.
class ControlViewTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        platform::pm::registerDialogTemplate(kModule, kDialog, everyKind());
        dlg_ = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, kModule, kDialog, nullptr);
        ASSERT_NE(dlg_, NULLHANDLE);
    }
    void TearDown() override {
        WinDestroyWindow(dlg_);
        // The hook outlives a test and may refer to that test's local variables, so it must be
        // cleared before the next one runs.
        pmt::setDialogIdleHook(nullptr);
        platform::pm::forgetModuleDialogs(kModule);
        PmTest::TearDown();
    }
    HWND item(USHORT id) { return WinWindowFromID(dlg_, id); }
    // Gives a reference to the driver's own record, which moves on with the control, so a caller
    // who wants the state before a change has to copy it. An unknown control fails the test and
    // yields an empty record, so that the checks that follow do not go through a null pointer.
    const platform::pm::ShownControl& shown(USHORT id) {
        const platform::pm::ShownControl* c = driver_->control(item(id));
        EXPECT_NE(c, nullptr) << "control " << id << " was never shown";
        static const platform::pm::ShownControl none;
        return c ? *c : none;
    }
    // Adds up the notifications of every control the driver has a record of. Records outlast their
    // windows, so the sum is useful as a difference between two moments and not by itself.
    int changesOfAll() {
        int n = 0;
        for (const auto& [hwnd, c] : driver_->controls())
            n += c.changes;
        return n;
    }

    HWND dlg_ = NULLHANDLE;
};

TEST_F(ControlViewTest, ATemplateShowsItsControlsAsTheirStylesSay) {
    const ControlDescription& label = shown(kLabel).description;
    EXPECT_EQ(label.kind, ControlKind::Text);
    EXPECT_EQ(label.frame, dlg_);
    EXPECT_EQ(label.text, "Label");
    // Dialog units turned to pixels: x runs from 4 to 4 + 60 = 64, y from 80 * 1.5 = 120 to 120 +
    // 8 * 1.5 = 132.
    EXPECT_EQ(label.rect, (RECTL{4, 120, 64, 132}));
    EXPECT_EQ(label.alignment, TextAlignment::Centre);
    EXPECT_TRUE(label.visible);
    EXPECT_EQ(label.font, "8.Helv");

    const ControlDescription& fixed = shown(kFixed).description;
    EXPECT_EQ(fixed.kind, ControlKind::EntryField);
    // The border comes from ES_MARGIN in the template, the centring below from ES_CENTER.
    EXPECT_TRUE(fixed.readOnly && fixed.border);
    EXPECT_EQ(fixed.alignment, TextAlignment::Centre);
    EXPECT_EQ(fixed.text, "fixed");

    const ControlDescription& mle = shown(kMle).description;
    EXPECT_EQ(mle.kind, ControlKind::MultiLineEntry);
    EXPECT_TRUE(mle.wordWrap && mle.verticalScrollBar && !mle.horizontalScrollBar);
    EXPECT_FALSE(mle.readOnly);

    EXPECT_EQ(shown(kGroup).description.kind, ControlKind::GroupBox);
    EXPECT_EQ(shown(kCheck).description.kind, ControlKind::CheckBox);
    EXPECT_TRUE(shown(kSpin).description.readOnly);
    EXPECT_TRUE(shown(DID_OK).description.isDefault);
    EXPECT_FALSE(shown(DID_CANCEL).description.isDefault);
    const ControlDescription& list = shown(kList).description;
    EXPECT_EQ(list.kind, ControlKind::ListBox);
    EXPECT_TRUE(list.horizontalScrollBar);
    // An empty list has no selected item, which is told by LIT_NONE and not by index 0.
    EXPECT_EQ(list.selected, LIT_NONE);

    EXPECT_EQ(driver_->focusedControl(), item(kCheck)) << "the first control that takes input";
}

// Each row acts on a freshly loaded dialog and says how the control's
// description changes, in how many notifications, and how many other
// controls heard of a change; everything else must stay as it was.
TEST_F(ControlViewTest, WhatTheProgramChangesIsShownOnce) {
    struct Case {
        const char* name;
        USHORT id;
        // Gets the dialog as well as the control, since some changes are made through the dialog
        // and only then reach the control.
        std::function<void(HWND dlg, HWND control)> act;
        std::function<void(ControlDescription&)> expect;
        int notifications;
        // Counts notifications to all the other controls together. A font set on the dialog
        // reaches each of the ten, so one is the control looked at and nine are others.
        int others = 0;
    };
    // Presentation parameters are passed by address and size, so the colour needs a variable; the
    // case that uses it captures a copy.
    const ULONG green = 0x00FF00;
    const std::vector<Case> cases = {
        {"text set on the window", kLabel, [](HWND, HWND c) { WinSetWindowText(c, "New"); },
         [](ControlDescription& d) { d.text = "New"; }, 1},
        {"text set as a dialog item", kFixed,
         [](HWND dlg, HWND) { WinSetDlgItemText(dlg, kFixed, "1234"); },
         [](ControlDescription& d) { d.text = "1234"; }, 1},
        {"a check set by message", kCheck,
         [](HWND, HWND c) { WinSendMsg(c, BM_SETCHECK, MPFROMSHORT(TRUE), 0); },
         [](ControlDescription& d) { d.checked = true; }, 1},
        {"the default moved to another button", DID_CANCEL,
         [](HWND, HWND c) { WinSendMsg(c, BM_SETDEFAULT, MPFROMSHORT(TRUE), 0); },
         [](ControlDescription& d) { d.isDefault = true; }, 1},
        {"limits that move the value", kSpin,
         [](HWND, HWND c) { WinSendMsg(c, SPBM_SETLIMITS, MPFROMLONG(20), MPFROMLONG(5)); },
         [](ControlDescription& d) {
             // The message carries the upper limit first and the lower second. The value lies
             // below the new range and is pulled up to 5, and all three changes arrive as a single
             // notification.
             d.lower = 5;
             d.upper = 20;
             d.value = 5;
         },
         1},
        {"a value and a spin", kSpin,
         [](HWND, HWND c) {
             // With the limits 0 to 100, three steps up from 99 are 100, 0 and 1. Each message
             // gives one notification, whatever the number of steps.
             WinSendMsg(c, SPBM_SETCURRENTVALUE, MPFROMLONG(99), 0);
             WinSendMsg(c, SPBM_SPINUP, MPFROMLONG(3), 0); // wraps past 100
         },
         [](ControlDescription& d) { d.value = 1; }, 2},
        {"disabled", kCheck, [](HWND, HWND c) { WinEnableWindow(c, FALSE); },
         [](ControlDescription& d) { d.enabled = false; }, 1},
        {"hidden", kLabel, [](HWND, HWND c) { WinShowWindow(c, FALSE); },
         [](ControlDescription& d) { d.visible = false; }, 1},
        {"moved and sized", kLabel,
         [](HWND, HWND c) { WinSetWindowPos(c, NULLHANDLE, 30, 40, 10, 5, SWP_MOVE | SWP_SIZE); },
         [](ControlDescription& d) {
             // WinSetWindowPos takes pixels and a size, not dialog units and a corner: 30 + 10 =
             // 40 across and 40 + 5 = 45 up.
             d.rect = RECTL{30, 40, 40, 45};
         },
         1},
        {"a font set on the dialog is inherited", kLabel,
         [](HWND dlg, HWND) { WinSetPresParam(dlg, PP_FONTNAMESIZE, 8, "10.Helv"); },
         [](ControlDescription& d) { d.font = "10.Helv"; }, 1, 9},
        {"a colour set on the control", kLabel,
         [green](HWND, HWND c) { WinSetPresParam(c, PP_FOREGROUNDCOLOR, sizeof green, &green); },
         [](ControlDescription& d) { d.foreground = 0x00FF00; }, 1},
        {"typing cut to the text limit", kField,
         [](HWND, HWND c) {
             // The limit is the first notification and the typing the second. Of the eight letters
             // the first four fit, and the rest must not be reported.
             WinSendMsg(c, EM_SETTEXTLIMIT, MPFROMLONG(4), 0);
             pmt::typeText(c, "abcdefgh");
         },
         [](ControlDescription& d) {
             d.textLimit = 4;
             d.text = "abcd";
         },
         2},
        {"typing into a read-only field", kFixed, [](HWND, HWND c) { pmt::typeText(c, "refused"); },
         [](ControlDescription&) {}, 0},
        {"made read-only", kMle,
         [](HWND, HWND c) { WinSendMsg(c, MLM_SETREADONLY, MPFROMLONG(TRUE), 0); },
         [](ControlDescription& d) { d.readOnly = true; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each row keeps one change from leaking into the next. The handle goes
        // back into dlg_, so TearDown destroys the last one.
        WinDestroyWindow(dlg_);
        dlg_ = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, kModule, kDialog, nullptr);
        // A copy, not a reference: the row's own edit is applied to it later, and any field the
        // row does not mention must then still match.
        ControlDescription expected = shown(c.id).description;
        // Taken after the reload, so notifications from the loading and from the dialogs of
        // earlier rows are in the base and cancel out below.
        const int before = shown(c.id).changes, othersBefore = changesOfAll() - before;
        c.act(dlg_, item(c.id));
        // Changes that wait in the message queue are delivered before anything is compared, so a
        // late or doubled notification is counted as well.
        dispatchPending();
        c.expect(expected);
        EXPECT_EQ(shown(c.id).description, expected);
        EXPECT_EQ(shown(c.id).changes - before, c.notifications);
        EXPECT_EQ(changesOfAll() - shown(c.id).changes - othersBefore, c.others);
    }
}

TEST_F(ControlViewTest, NothingIsShownAgainWhenNothingChanged) {
    // Both values are changed once before the count is taken, so the same messages below meet a
    // control that already has them.
    WinSendMsg(item(kCheck), BM_SETCHECK, MPFROMSHORT(TRUE), 0);
    WinSendMsg(item(kSpin), SPBM_SETCURRENTVALUE, MPFROMLONG(7), 0);
    const int before = changesOfAll();

    WinSetWindowText(item(kLabel), "Label");
    WinSendMsg(item(kCheck), BM_SETCHECK, MPFROMSHORT(TRUE), 0);
    WinSendMsg(item(kSpin), SPBM_SETCURRENTVALUE, MPFROMLONG(7), 0);
    WinShowWindow(item(kLabel), TRUE);
    WinEnableWindow(item(kCheck), TRUE);
    // The size counts the NUL: six characters and one more. The font is the one the dialog already
    // has, so no control may hear of it.
    WinSetPresParam(dlg_, PP_FONTNAMESIZE, 7, "8.Helv");
    // The frame's own place and visibility are not what its controls show.
    WinSetWindowPos(dlg_, NULLHANDLE, 300, 200, 250, 180, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    WinShowWindow(dlg_, FALSE);
    dispatchPending();
    EXPECT_EQ(changesOfAll(), before);
}

TEST_F(ControlViewTest, FocusAndModalityReachTheDriver) {
    platform::pm::setControlFocus(item(kField));
    EXPECT_EQ(driver_->focusedControl(), item(kField));
    EXPECT_TRUE(driver_->modalDialogs().empty());

    // Starts at 0, so the test also fails if the hook never ran.
    std::size_t modalWhileRunning = 0;
    // WinProcessDlg does not return until the dialog is dismissed, so the hook is the place to
    // look at it while it is modal. Escape then ends it with DID_CANCEL; without that key press
    // the call would go on waiting.
    pmt::setDialogIdleHook([&](HWND d) {
        modalWhileRunning = driver_->modalDialogs().count(d);
        pmt::pressEscape(d);
    });
    EXPECT_EQ(WinProcessDlg(dlg_), DID_CANCEL);
    EXPECT_EQ(modalWhileRunning, 1u);
    EXPECT_TRUE(driver_->modalDialogs().empty());

    // Fetched beforehand, as the id can no longer be looked up once the dialog is gone.
    const HWND field = item(kField);
    WinDestroyWindow(dlg_);
    // TearDown must not be left with the handle of a window that has been destroyed.
    dlg_ = NULLHANDLE;
    // The driver keeps the record of a destroyed control and marks it, so it can still be asked
    // for by the old handle.
    EXPECT_TRUE(driver_->control(field)->destroyed);
    EXPECT_EQ(driver_->focusedControl(), NULLHANDLE) << "the focused control went";
}

} // namespace
