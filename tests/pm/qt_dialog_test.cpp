// Dialog controls on the Qt driver (offscreen): real widgets inside the
// frame's widget, kept in step with the controls, and the user's clicks,
// arrows, typing and keys coming back through our queue.
#include "platform/pm/dialog.h"
#include "platform/pm/pm.h"
#include "platform/pm/presparam.h"
#include "platform/pm/qt_frames.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::pm::DialogItem;
using platform::pm::DialogTemplate;

// Both dialog templates below are registered under this one module, so their ids must differ (6
// and 7), and forgetting the module in TearDown covers both.
constexpr HMODULE kModule = 92;
constexpr ULONG kDialog = 6;

// Adds WS_VISIBLE to whatever style is given, so no template line has to name it. The numbers run
// x, y, cx, cy, then the control's id.
DialogItem item(const char* cls, ULONG style, SHORT x, SHORT y, SHORT cx, SHORT cy, USHORT id,
                const char* text) {
    return {cls, WS_VISIBLE | style, x, y, cx, cy, id, text, {}};
}

// Ids 10 to 18 are what the tests look controls up by. WS_GROUP starts a group that lasts until
// the next item carrying it: B (13) has none and so shares A's group (12), which is why checking
// one clears the other.
DialogTemplate smallDialog() {
    DialogTemplate d;
    d.title = "Qt small";
    d.cx = 220;
    d.cy = 120;
    d.items = {
        item(WC_STATIC.name, SS_TEXT, 4, 90, 80, 10, 10, "Label"),
        item(WC_BUTTON.name, BS_AUTOCHECKBOX | WS_GROUP, 4, 70, 70, 12, 11, "Check"),
        item(WC_BUTTON.name, BS_AUTORADIOBUTTON | WS_GROUP, 90, 70, 50, 12, 12, "A"),
        item(WC_BUTTON.name, BS_AUTORADIOBUTTON, 90, 56, 50, 12, 13, "B"),
        item(WC_SPINBUTTON.name, SPBS_READONLY, 150, 70, 40, 14, 15, ""),
        item(WC_MLE.name, MLS_WORDWRAP | MLS_VSCROLL | MLS_BORDER, 4, 24, 120, 28, 16, ""),
        item(WC_LISTBOX.name, LS_HORZSCROLL, 130, 24, 86, 40, 17, ""),
        item(WC_ENTRYFIELD.name, ES_CENTER | ES_READONLY | ES_MARGIN, 4, 56, 80, 12, 18, "fixed"),
        item(WC_BUTTON.name, BS_PUSHBUTTON | BS_DEFAULT, 4, 4, 50, 16, DID_OK, "Ok"),
        item(WC_BUTTON.name, BS_PUSHBUTTON, 60, 4, 50, 16, DID_CANCEL, "Cancel"),
    };
    return d;
}

// Taken from a message's first parameter: the low half is the control's or command's id, the high
// half the notification code. A WM_COMMAND has its id in the same place, so tests tell the two
// apart by msg.
struct Heard {
    ULONG msg;
    USHORT id;
    USHORT code;
};
// Global because a dialog procedure is a plain function with no test object to write to. SetUp
// empties it before the dialog is loaded, so whatever loading or a test's own preparation caused
// to be notified would be found here too.
std::vector<Heard> heard;

// Records first and then passes every message on: it is the default processing that ends the
// dialog on a WM_COMMAND, so without that call the modal runs would last until their time limit.
MRESULT recordingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CONTROL || msg == WM_COMMAND)
        heard.push_back({msg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)});
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Compares with the whole text as Qt holds it, mnemonic marks included, and takes the first match
// of type T at any depth. Null when nothing matches, so callers check before they use it.
template <typename T>
T* widgetWithText(QWidget* frame, const QString& text) {
    for (T* w : frame->findChildren<T*>())
        if (w->text() == text) return w;
    return nullptr;
}

// The widget that shows a control.
QWidget* widgetOf(QWidget* frame, HWND control) {
    // The control must not be 0: a widget without the property reads as 0 too and would be taken
    // for a match. Null means that no widget has been made for the control.
    for (QWidget* w : frame->findChildren<QWidget*>())
        if (w->property("veltrixControl").toULongLong() == control) return w;
    return nullptr;
}

std::vector<std::string> texts(const QListWidget& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list.item(i)->text().toStdString());
    return out;
}

class QtDialogTest : public ::testing::Test {
  protected:
    // The order matters: the message queue must exist before a window is created, and the template
    // must be registered before WinLoadDlg asks for it by module and id. An ASSERT that fails here
    // keeps the test body from running with a null frame.
    void SetUp() override {
        heard.clear();
        hab_ = WinInitialize(0);
        WinCreateMsgQueue(hab_, 0);
        platform::pm::registerDialogTemplate(kModule, kDialog, smallDialog());
        dlg_ = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, recordingDlgProc, kModule, kDialog, nullptr);
        ASSERT_NE(dlg_, 0u);
        frame_ = platform::pm::qtFrameWidget(dlg_);
        ASSERT_NE(frame_, nullptr);
        // The controls' widgets are made when their frame first shows.
        if (showDialog_) WinShowWindow(dlg_, TRUE);
    }
    // The window goes first, while its queue and anchor block still exist; WinTerminate comes
    // last.
    void TearDown() override {
        WinDestroyWindow(dlg_);
        platform::pm::forgetModuleDialogs(kModule);
        WinTerminate(hab_);
    }
    // Hides the free function of the same name within the fixtures: in a test, item(17) is the
    // window handle of control 17, while the template builders outside the class still get a
    // DialogItem.
    HWND item(USHORT id) { return WinWindowFromID(dlg_, id); }
    // Runs the dialog modally; the steps run one after another from Qt's
    // own event loop while ours waits, as a user's actions would.
    ULONG runModal(std::vector<std::function<void()>> steps) {
        // Steps fire 50 ms apart, which leaves the queue time to handle what one step caused
        // before the next begins. With three steps they come at 50, 100 and 150 ms, and the time
        // limit at 200 + 3000 = 3200 ms.
        int delay = 50;
        for (auto& step : steps) {
            // With the frame's widget as context object, Qt drops a timer still pending when that
            // widget is destroyed, so a late step cannot reach into the next test.
            QTimer::singleShot(delay, frame_, step);
            delay += 50;
        }
        // Never wait for ever: a dialog still open then fails the test.
        QTimer::singleShot(delay + 3000, frame_, [this] { WinDismissDlg(dlg_, 999); });
        // Returns the value the dialog was dismissed with. The time limit gives 999, which no test
        // expects, so a dialog that failed to end shows up as a wrong result instead of a hang.
        return WinProcessDlg(dlg_);
    }
    // Sends a press without release or text straight to the given widget, wherever the focus is.
    // sendEvent returns only after the widget has handled it, so the event can live on the stack.
    static void key(QWidget* w, Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }

    HAB hab_ = 0;
    HWND dlg_ = 0;
    QWidget* frame_ = nullptr;
    // Read in SetUp, so a derived fixture has to change it in its constructor, which runs earlier;
    // in the test body it would be too late.
    bool showDialog_ = true;
};

// A frame that never shows costs no widgets: they are made at its first
// showing, with what the controls were told meanwhile.
class QtHiddenDialogTest : public QtDialogTest {
  protected:
    QtHiddenDialogTest() { showDialog_ = false; }
};

TEST_F(QtHiddenDialogTest, TheWidgetsAreMadeAtTheFirstShowingWithWhatCameBefore) {
    // The frame exists at this point, but nothing inside it does. If widgets were already made
    // here, the rest of the test would no longer show that earlier changes are carried over.
    EXPECT_EQ(widgetOf(frame_, item(17)), nullptr);
    EXPECT_EQ(frame_->findChild<QPushButton*>(), nullptr);
    const HWND list = item(17);
    for (const char* t : {"pear", "apple", "fig", "kiwi"})
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(t));
    // Takes out "apple", leaving pear, fig, kiwi. With "first" then put in front, index 2 is
    // "fig", so both the order and the selection depend on all the earlier changes having been
    // applied in turn.
    WinSendMsg(list, LM_DELETEITEM, MPFROMSHORT(1), 0);
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(0), MPFROMP("first"));
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(2), MPFROMLONG(TRUE));
    // Upper limit first, then lower. The limits are set before the value so that 42 already lies
    // within 1 to 99 when it arrives.
    WinSendMsg(item(15), SPBM_SETLIMITS, MPFROMLONG(99), MPFROMLONG(1));
    WinSendMsg(item(15), SPBM_SETCURRENTVALUE, MPFROMLONG(42), 0);
    WinSetWindowText(item(10), "Moved");
    // The focus is given while the list has no widget to take it; it must be remembered and handed
    // over when the widget is made, as checked after the showing.
    WinSetFocus(HWND_DESKTOP, list);

    WinShowWindow(dlg_, TRUE);
    auto* shown = qobject_cast<QListWidget*>(widgetOf(frame_, list));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(texts(*shown), (std::vector<std::string>{"first", "pear", "fig", "kiwi"}));
    EXPECT_EQ(shown->currentRow(), 2);
    EXPECT_EQ(frame_->focusWidget(), shown);
    EXPECT_EQ(frame_->findChild<QSpinBox*>()->value(), 42);
    EXPECT_NE(widgetWithText<QLabel>(frame_, "Moved"), nullptr);
    EXPECT_NE(widgetWithText<QPushButton>(frame_, "Ok"), nullptr);

    // Hidden again and changed: the widgets stay and follow.
    WinShowWindow(dlg_, FALSE);
    // Uses the pointer obtained while the dialog was visible, so hiding must not destroy the
    // widgets. The list empties although nothing is on screen.
    WinSendMsg(list, LM_DELETEALL, 0, 0);
    EXPECT_EQ(shown->count(), 0);
}

TEST_F(QtDialogTest, WidgetsShowTheControlsState) {
    auto* ok = widgetWithText<QPushButton>(frame_, "Ok");
    auto* check = widgetWithText<QCheckBox>(frame_, "Check");
    auto* label = widgetWithText<QLabel>(frame_, "Label");
    auto* spin = frame_->findChild<QSpinBox*>();
    auto* edit = frame_->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(ok && check && label && spin && edit);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Our rectangle, with y turned over inside the frame's widget.
    SWP swp;
    WinQueryWindowPos(item(15), &swp);
    // The control's y counts upwards from the frame's lower edge to its own lower edge, Qt's
    // downwards to the upper edge, so the height is subtracted as well. In a frame 240 high, y =
    // 140 with cy = 28 gives 240 - 140 - 28 = 72.
    EXPECT_EQ(spin->geometry(), QRect(swp.x, frame_->height() - swp.y - swp.cy, swp.cx, swp.cy));

    // Changes made by the program show, also those made without a message
    // to the control (a move, a text set on the window).
    WinSendMsg(item(15), SPBM_SETLIMITS, MPFROMLONG(99), MPFROMLONG(1));
    WinSendMsg(item(15), SPBM_SETCURRENTVALUE, MPFROMLONG(42), 0);
    WinSendMsg(item(11), BM_SETCHECK, MPFROMSHORT(TRUE), 0);
    WinEnableWindow(item(12), FALSE);
    // With SWP_MOVE alone the two zeros for the size are ignored; the label keeps its width and
    // height.
    WinSetWindowPos(item(10), NULLHANDLE, 30, 40, 0, 0, SWP_MOVE);
    WinSetWindowText(item(10), "Moved");
    EXPECT_EQ(spin->value(), 42);
    EXPECT_TRUE(check->isChecked());
    EXPECT_FALSE(widgetWithText<QRadioButton>(frame_, "A")->isEnabled());
    EXPECT_EQ(label->text(), "Moved");
    EXPECT_EQ(label->geometry().x(), 30);

    // Fonts and colours set on a control show on its widget.
    const ULONG green = 0x00FF00;
    // The length of 8 counts the seven characters of the name and its closing zero. Sixteen points
    // at 96 pixels an inch are 21.3 pixels, hence the 21 expected below.
    WinSetPresParam(item(10), PP_FONTNAMESIZE, 8, "16.Helv");
    WinSetPresParam(item(10), PP_FOREGROUNDCOLOR, sizeof green, &green);
    EXPECT_EQ(label->font().pixelSize(), 21);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 255, 0));

    // Looked up by control and not by type, because a QSpinBox has a QLineEdit of its own inside
    // and a search by type could find that one.
    auto* entry = qobject_cast<QLineEdit*>(widgetOf(frame_, item(18)));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isReadOnly());
    // The alignment also holds a vertical part, so it is masked out before comparing.
    EXPECT_EQ(entry->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    WinSetDlgItemText(dlg_, 18, "changed");
    EXPECT_EQ(entry->text(), "changed");
}

TEST_F(QtDialogTest, ListBoxWidgetFollowsTheListAndTheUsersChoice) {
    const HWND hwnd = item(17);
    auto* list = qobject_cast<QListWidget*>(widgetOf(frame_, hwnd));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    for (const char* t : {"pear", "apple", "fig"})
        WinSendMsg(hwnd, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_SORTASCENDING)),
                   MPFROMP(t));
    // An explicit index puts the item there without regard to sorting: "first" stands before
    // "apple" although the other three were sorted in.
    WinSendMsg(hwnd, LM_INSERTITEM, MPFROMSHORT(0), MPFROMP("first"));
    WinSendMsg(hwnd, LM_SELECTITEM, MPFROMSHORT(2), MPFROMLONG(TRUE));
    EXPECT_EQ(texts(*list), (std::vector<std::string>{"first", "apple", "fig", "pear"}));
    EXPECT_EQ(list->currentRow(), 2);
    // Removing row 0 moves "fig" from row 2 to row 1. The selection has to stay with the item and
    // not with the number, or "pear" would be selected.
    WinSendMsg(hwnd, LM_DELETEITEM, MPFROMSHORT(0), 0);
    EXPECT_EQ(texts(*list), (std::vector<std::string>{"apple", "fig", "pear"}));
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().front()->text(), "fig");

    // The user clicks "pear", presses Enter in the list (its own, not the
    // default button's), then Esc.
    heard.clear();
    // Mouse events for an item view go to its viewport, and visualItemRect is in the viewport's
    // coordinates too. On release the left button is the one that changed but is no longer held,
    // hence NoButton for the state.
    const auto click = [list](int row) {
        const QPointF at = list->visualItemRect(list->item(row)).center();
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &e);
        }
    };
    const ULONG result = runModal({
        [&] { click(2); },
        [&] { key(list, Qt::Key_Return); },
        [&] { key(list, Qt::Key_Escape); },
    });
    EXPECT_EQ(result, DID_CANCEL);
    // Can still be asked after the run: dismissing a dialog hides it, and its controls live until
    // WinDestroyWindow. Row 2 is "pear", the one clicked.
    EXPECT_EQ(LONG(WinSendMsg(hwnd, LM_QUERYSELECTION, MPFROMSHORT(USHORT(LIT_FIRST)), 0)), 2);
    // The exact count shows that one click gives one notification. It is an ASSERT because the
    // lines after it index into the vector.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].code, LN_SELECT);
    EXPECT_EQ(heard[1].code, LN_ENTER);
    EXPECT_EQ(heard[2].msg, WM_COMMAND);
    EXPECT_EQ(heard[2].id, DID_CANCEL);

    WinSendMsg(hwnd, LM_DELETEALL, 0, 0);
    EXPECT_EQ(list->count(), 0);
}

TEST_F(QtDialogTest, DropDownListWidgetFollowsTheListAndTheUsersChoice) {
    // Created in a frame that is already showing, so its widget has to be made at once and not at
    // a first showing.
    const HWND hwnd = WinCreateWindow(dlg_, WC_COMBOBOX, "", WS_VISIBLE | CBS_DROPDOWNLIST, 130, 70,
                                      80, 20, dlg_, HWND_TOP, 19, nullptr, nullptr);
    auto* box = qobject_cast<QComboBox*>(widgetOf(frame_, hwnd));
    ASSERT_NE(box, nullptr);
    for (const char* t : {"Entire System", "init", "bash"})
        WinSendMsg(hwnd, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(t));
    EXPECT_EQ(box->count(), 3);
    // A QComboBox makes its first item current by itself when filled from empty; the control has
    // no selection yet, and the widget must show that.
    EXPECT_EQ(box->currentIndex(), -1) << "nothing chosen yet, whatever Qt would pick";
    WinSendMsg(hwnd, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
    EXPECT_EQ(box->currentText(), "init");

    // The user steps down in the box, then Esc is the dialog's.
    heard.clear();
    const ULONG result = runModal({
        [&] { key(box, Qt::Key_Down); },
        [&] { key(box, Qt::Key_Escape); },
    });
    EXPECT_EQ(result, DID_CANCEL);
    char text[32] = "";
    // The control's window text follows the choice: one step down from "init" is "bash". The
    // selection is notified first, then the changed text.
    WinQueryWindowText(hwnd, sizeof text, text);
    EXPECT_STREQ(text, "bash");
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].code, CBN_LBSELECT);
    EXPECT_EQ(heard[1].code, CBN_EFCHANGE);
    EXPECT_EQ(heard[2].id, DID_CANCEL);
    WinSendMsg(hwnd, LM_DELETEALL, 0, 0);
    EXPECT_EQ(box->count(), 0);
}

TEST_F(QtDialogTest, UserActionsComeBackAsNotificationsAndEnterEndsIt) {
    auto* check = widgetWithText<QCheckBox>(frame_, "Check");
    auto* radioB = widgetWithText<QRadioButton>(frame_, "B");
    auto* spin = frame_->findChild<QSpinBox*>();
    auto* edit = frame_->findChild<QPlainTextEdit*>();
    // Sets up the two interesting edges: the spin field stands at its upper limit, so one step up
    // wraps from 12 to 1, and A is checked, so clicking B must clear it.
    WinSendMsg(item(15), SPBM_SETLIMITS, MPFROMLONG(12), MPFROMLONG(1));
    WinSendMsg(item(15), SPBM_SETCURRENTVALUE, MPFROMLONG(12), 0);
    WinSendMsg(item(12), BM_SETCHECK, MPFROMSHORT(TRUE), 0);

    // The last step presses Enter on the check box, which has no use for it, so it falls to the
    // default button and the dialog ends with DID_OK.
    const ULONG result = runModal({
        [&] { check->click(); },
        [&] { radioB->click(); },
        [&] { spin->stepUp(); },
        [&] { edit->setPlainText("typed"); },
        [&] { key(check, Qt::Key_Return); },
    });
    EXPECT_EQ(result, DID_OK);
    EXPECT_TRUE(platform::pm::testing::isChecked(item(11)));
    EXPECT_FALSE(platform::pm::testing::isChecked(item(12))) << "B took the group's check";
    EXPECT_TRUE(radioB->isChecked());
    EXPECT_EQ(platform::pm::testing::spinValue(item(15)), 1) << "wrapped at its upper limit";
    char text[16];
    WinQueryDlgItemText(dlg_, 16, sizeof text, text);
    EXPECT_STREQ(text, "typed");
    std::vector<USHORT> codes;
    for (const Heard& h : heard)
        codes.push_back(h.code);
    // The list was not cleared after the preparation above, so five entries also prove that
    // SPBM_SETLIMITS, SPBM_SETCURRENTVALUE and BM_SETCHECK notify nothing, and that A losing its
    // check is not reported either.
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_EQ(codes[0], BN_CLICKED);
    EXPECT_EQ(codes[1], BN_CLICKED);
    EXPECT_EQ(codes[2], SPBN_UPARROW);
    EXPECT_EQ(codes[3], MLN_CHANGE);
    EXPECT_EQ(heard[4].msg, WM_COMMAND);
    EXPECT_EQ(heard[4].id, DID_OK);
}

TEST_F(QtDialogTest, EnterInTheEditFieldIsANewLineAndEscCancels) {
    auto* edit = frame_->findChild<QPlainTextEdit*>();
    // The check is a step of its own so that a command wrongly posted by Enter would have gone
    // through the queue by then. Testing for empty first keeps back() off an empty vector.
    const ULONG result = runModal({
        [&] { key(edit, Qt::Key_Return); },
        [&] { EXPECT_TRUE(heard.empty() || heard.back().msg != WM_COMMAND); },
        [&] { key(edit, Qt::Key_Escape); },
    });
    EXPECT_EQ(result, DID_CANCEL);
}

TEST_F(QtDialogTest, EnterPressesThePushButtonTheUserTabbedTo) {
    auto* cancel = widgetWithText<QPushButton>(frame_, "Cancel");
    const ULONG result = runModal({
        [&] { cancel->setFocus(Qt::TabFocusReason); },
        [&] { key(cancel, Qt::Key_Return); },
    });
    EXPECT_EQ(result, DID_CANCEL);
    // Moving the focus in Qt must also move it on our side; otherwise Enter would go to the
    // default button, Ok.
    EXPECT_EQ(platform::pm::controlFocus(dlg_), item(DID_CANCEL));
}

TEST_F(QtDialogTest, ClickingAPushButtonEndsTheDialog) {
    auto* cancel = widgetWithText<QPushButton>(frame_, "Cancel");
    EXPECT_EQ(runModal({[&] { cancel->click(); }}), DID_CANCEL);
    EXPECT_FALSE(frame_->isVisible());
}

// The keyboard in a dialog on Qt: keys sent to the widget Qt gives them to
// (the frame's focus widget) reach the default dialog processing, and the
// focus it moves shows on the widgets.
constexpr ULONG kKeysDialog = 7;

// Four groups hold a single control or field; the two radio buttons share one, as do Ok and
// Cancel. Weekly has no WS_TABSTOP, so arrows reach it, and Tab only when it is the checked button
// of its group.
DialogTemplate keysDialog() {
    DialogTemplate d;
    d.title = "Qt keys";
    d.cx = 220;
    d.cy = 100;
    constexpr ULONG tab = WS_TABSTOP, group = WS_GROUP;
    d.items = {
        item(WC_BUTTON.name, group | tab | BS_AUTOCHECKBOX, 4, 70, 70, 12, 21, "~Loud"),
        item(WC_BUTTON.name, group | tab | BS_AUTORADIOBUTTON, 90, 70, 50, 12, 22, "~Daily"),
        item(WC_BUTTON.name, BS_AUTORADIOBUTTON, 90, 56, 50, 12, 23, "~Weekly"),
        item(WC_SPINBUTTON.name, group | tab | SPBS_READONLY, 150, 70, 40, 14, 24, ""),
        item(WC_MLE.name, group | tab | MLS_BORDER, 4, 24, 120, 28, 25, ""),
        item(WC_BUTTON.name, group | tab | BS_PUSHBUTTON | BS_DEFAULT, 4, 4, 50, 16, DID_OK,
             "~Ok & go"),
        item(WC_BUTTON.name, tab | BS_PUSHBUTTON, 60, 4, 50, 16, DID_CANCEL, "Cancel"),
    };
    return d;
}

class QtDialogKeysTest : public QtDialogTest {
  protected:
    // The base fixture's dialog is loaded and shown as well, so two frames exist here. Use
    // control(), keysFrame_ and runKeys() for this one; item(), frame_ and runModal() still mean
    // the other.
    void SetUp() override {
        QtDialogTest::SetUp();
        platform::pm::registerDialogTemplate(kModule, kKeysDialog, keysDialog());
        keys_ =
            WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, recordingDlgProc, kModule, kKeysDialog, nullptr);
        ASSERT_NE(keys_, 0u);
        keysFrame_ = platform::pm::qtFrameWidget(keys_);
        ASSERT_NE(keysFrame_, nullptr);
        WinShowWindow(keys_, TRUE);
    }
    // This dialog has to go before the base TearDown, which forgets the module's templates and
    // ends the anchor block.
    void TearDown() override {
        WinDestroyWindow(keys_);
        QtDialogTest::TearDown();
    }
    HWND control(USHORT id) { return WinWindowFromID(keys_, id); }
    // The control whose widget (or a widget inside it) has the frame's focus.
    USHORT focusedId() {
        // Climbs from the focus widget to the nearest one that stands for a control, since a spin
        // box's focus sits on its inner line edit. Stops at the frame and gives 0 when no control
        // has the focus.
        for (QWidget* w = keysFrame_->focusWidget(); w && w != keysFrame_; w = w->parentWidget())
            if (w->property("veltrixControl").isValid())
                return WinQueryWindowUShort(
                    static_cast<HWND>(w->property("veltrixControl").toULongLong()), QWS_ID);
        return 0;
    }
    // A key pressed and released where Qt sends it.
    void type(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        // Looked up anew for each key, so a key goes where the one before it left the focus. The
        // release goes to the widget that got the press, even if the press moved the focus on.
        QWidget* target = keysFrame_->focusWidget() ? keysFrame_->focusWidget() : keysFrame_;
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods, text);
        QApplication::sendEvent(target, &release);
    }
    ULONG runKeys(std::vector<std::function<void()>> steps) {
        int delay = 50;
        for (auto& step : steps) {
            QTimer::singleShot(delay, keysFrame_, step);
            delay += 50;
        }
        QTimer::singleShot(delay + 3000, keysFrame_, [this] { WinDismissDlg(keys_, 999); });
        return WinProcessDlg(keys_);
    }

    HWND keys_ = 0;
    QWidget* keysFrame_ = nullptr;
};

TEST_F(QtDialogKeysTest, MnemonicsAreUnderlinedButLeftToTheWindowSystem) {
    auto* loud = qobject_cast<QCheckBox*>(widgetOf(keysFrame_, control(21)));
    auto* ok = qobject_cast<QPushButton*>(widgetOf(keysFrame_, control(DID_OK)));
    ASSERT_TRUE(loud && ok);
    EXPECT_EQ(loud->text().toStdString(), "&Loud");
    EXPECT_EQ(ok->text().toStdString(), "&Ok && go") << "a plain & is no mark";
    // Setting a button's text with an & makes Qt create the Alt shortcut itself. It must be taken
    // away again, or Qt would act on Alt+L before the dialog's own key handling saw it.
    EXPECT_TRUE(loud->shortcut().isEmpty());
    EXPECT_TRUE(ok->shortcut().isEmpty());
}

TEST_F(QtDialogKeysTest, WinSetFocusMovesTheWidgetsFocus) {
    WinSetFocus(HWND_DESKTOP, control(25));
    EXPECT_EQ(focusedId(), 25);
    WinSetFocus(HWND_DESKTOP, control(24));
    EXPECT_EQ(focusedId(), 24) << "a spin box's focus is its line edit's";
}

TEST_F(QtDialogKeysTest, TabArrowsMnemonicsAndSpaceFromTheKeyboard) {
    std::vector<USHORT> focus;
    // Run as separate steps, 50 ms after the key before, so what is noted is the focus after the
    // queue has settled.
    const auto note = [&] { focus.push_back(focusedId()); };
    const ULONG result = runKeys({
        note, // 21, the first control
        [&] { type(Qt::Key_Tab, Qt::NoModifier, "\t"); },
        note,                        // 22
        [&] { type(Qt::Key_Down); }, // arrow: 23, checked
        note,
        [&] { type(Qt::Key_Tab, Qt::NoModifier, "\t"); },
        note,                         // 24, the spin field
        [&] { type(Qt::Key_Right); }, // alone in its group: stays
        [&] { type(Qt::Key_Up); },    // its own: steps it
        note,
        [&] { type(Qt::Key_Backtab, Qt::ShiftModifier); },
        note,                                           // 23, the group's checked button
        [&] { type(Qt::Key_L, Qt::AltModifier, "l"); }, // toggles 21, focus there
        note,
        [&] { type(Qt::Key_Space, Qt::NoModifier, " "); }, // and back
        [&] { type(Qt::Key_D, Qt::NoModifier, "d"); },     // a letter alone on a button
        note,                                              // 22, checked
        [&] { WinSetFocus(HWND_DESKTOP, control(25)); },
        [&] { type(Qt::Key_W, Qt::NoModifier, "w"); }, // typing in the field
        note,
        [&] { type(Qt::Key_O, Qt::AltModifier, "o"); }, // presses Ok
    });
    EXPECT_EQ(result, DID_OK);
    // The second 24 is after Right and Up, neither of which leaves the spin field. The 23 after it
    // is Shift+Tab entering the radio group at its checked button and not at 22, which has the tab
    // stop.
    EXPECT_EQ(focus, (std::vector<USHORT>{21, 22, 23, 24, 24, 23, 21, 22, 25}));
    EXPECT_FALSE(platform::pm::testing::isChecked(control(21))) << "Alt+L, then Space";
    EXPECT_TRUE(platform::pm::testing::isChecked(control(22)));
    EXPECT_FALSE(platform::pm::testing::isChecked(control(23)));
    char text[8] = {};
    WinQueryDlgItemText(keys_, 25, sizeof text, text);
    EXPECT_STREQ(text, "w") << "a letter in a text field is typing";
    std::vector<std::pair<USHORT, USHORT>> ids;
    for (const Heard& h : heard)
        ids.emplace_back(h.id, h.code);
    // Moves by Tab or WinSetFocus leave no entry, while the arrow to Weekly counts as a click
    // because it checks the button. The command's code is 0, as the upper half of its parameter is
    // empty.
    EXPECT_EQ(ids, (std::vector<std::pair<USHORT, USHORT>>{{23, BN_CLICKED},
                                                           {24, SPBN_UPARROW},
                                                           {21, BN_CLICKED},
                                                           {21, BN_CLICKED},
                                                           {22, BN_CLICKED},
                                                           {25, MLN_CHANGE},
                                                           {DID_OK, 0}}));
}

// Keys typed faster than the queue runs: each goes where the one before it
// moved the focus, as Qt delivers them one after another.
TEST_F(QtDialogKeysTest, KeysTypedInOneGoFollowTheFocusTheyMove) {
    std::vector<USHORT> focus;
    const ULONG result = runKeys({
        [&] {
            // All four keys are sent within one step, with no return to the event loop between
            // them. If the focus moved only once the queue ran, Down would still reach 21 and Up
            // would not step the spin field.
            type(Qt::Key_Tab, Qt::NoModifier, "\t"); // to Daily
            type(Qt::Key_Down);                      // Weekly, checked
            type(Qt::Key_Tab, Qt::NoModifier, "\t"); // to the spin field
            type(Qt::Key_Up);                        // steps it
            focus.push_back(focusedId());
        },
        [&] { WinDismissDlg(keys_, DID_CANCEL); },
    });
    EXPECT_EQ(result, DID_CANCEL);
    EXPECT_EQ(focus, (std::vector<USHORT>{24}));
    EXPECT_TRUE(platform::pm::testing::isChecked(control(23)));
    std::vector<std::pair<USHORT, USHORT>> ids;
    for (const Heard& h : heard)
        ids.emplace_back(h.id, h.code);
    // Dismissing directly sends no WM_COMMAND, so just the two notifications caused by the keys
    // remain.
    EXPECT_EQ(ids, (std::vector<std::pair<USHORT, USHORT>>{{23, BN_CLICKED}, {24, SPBN_UPARROW}}));
}

} // namespace
