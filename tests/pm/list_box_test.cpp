// List boxes on the test driver: where items go, what follows them (the
// selection, their handles), what the owner hears, and that the driver's
// copy of the items is the list's.
#include "tests/harness/pm_harness.h"

#include "platform/pm/dialog.h"

#include <string>
#include <vector>

using namespace testing_pm;
namespace pmt = platform::pm::testing;
using platform::pm::DialogItem;
using platform::pm::DialogTemplate;

namespace {

// Both fixtures register their template under this same module and dialog id, so each TearDown has
// to forget it before the next test loads its own.
constexpr HMODULE kModule = 94;
constexpr ULONG kDialog = 8;
constexpr USHORT kList = 476;

// 8.Helv on the test driver: a line is 12 pixels, so the 60 pixel high list
// shows five items.
DialogTemplate listDialog() {
    DialogTemplate d;
    d.title = "List";
    d.cx = 160;
    d.cy = 80;
    // Sizes here are dialog units, not pixels: with a 12 pixel line, 40 units of height become 40
    // * 12 / 8 = 60 pixels. The mouse tests work out their click positions from that height, so a
    // change here moves the rows they hit.
    d.items = {
        {WC_LISTBOX.name, WS_VISIBLE | LS_HORZSCROLL, 4, 20, 120, 40, kList, {}, {}},
        {WC_BUTTON.name, WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT, 4, 4, 40, 12, DID_OK, "Ok", {}},
    };
    return d;
}

struct Heard {
    // The notification code, taken from the high word of the WM_CONTROL message's first parameter.
    USHORT code;
    LONG selection; // as the list answered while the owner was told
};
// These two records live outside the fixtures because the dialog procedures are plain functions
// with no fixture object to reach. They outlast a test, which is why each SetUp clears them.
std::vector<Heard> heard;
std::vector<USHORT> commands;

MRESULT listDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CONTROL && SHORT1FROMMP(mp1) == kList) {
        // The query goes back into the list while it is still telling its owner. The recorded
        // value therefore shows whether the selection was already in place when the notice went
        // out, which a query after the fact could not tell.
        const auto sel = static_cast<LONG>(
            WinSendMsg(HWNDFROMMP(mp2), LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
        heard.push_back({SHORT2FROMMP(mp1), sel});
    }
    if (msg == WM_COMMAND) commands.push_back(SHORT1FROMMP(mp1));
    // Messages are recorded but never swallowed: the default procedure still gets each one, so the
    // dialog behaves as it would without the recording.
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class ListBoxTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        heard.clear();
        commands.clear();
        // The template must be registered before WinLoadDlg, which looks it up by module and
        // dialog id.
        platform::pm::registerDialogTemplate(kModule, kDialog, listDialog());
        dlg_ = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, listDlgProc, kModule, kDialog, nullptr);
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // against a null list handle. TearDown still runs.
        ASSERT_NE(dlg_, NULLHANDLE);
        list_ = WinWindowFromID(dlg_, kList);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the window goes before its template, and the base
        // fixture last.
        WinDestroyWindow(dlg_);
        platform::pm::forgetModuleDialogs(kModule);
        PmTest::TearDown();
    }
    LONG send(ULONG msg, MPARAM mp1 = 0, MPARAM mp2 = 0) {
        // The answer is narrowed to LONG, which suits counts, indices and the negative LIT_ codes
        // but would cut a pointer-wide item handle. Tests that compare handles call WinSendMsg
        // directly.
        return static_cast<LONG>(WinSendMsg(list_, msg, mp1, mp2));
    }
    LONG insert(LONG at, const char* text) {
        // The position travels as 16 bits, so a negative one wraps on the way: -7 is sent as
        // 0xFFF9, and the list has to read it back as signed to refuse it. A null text is passed
        // on as a null parameter.
        return send(LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(at)), MPFROMP(text));
    }
    LONG selection() { return send(LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)); }
    // The items as the list answers for them, checked against what the
    // driver was given.
    std::vector<std::string> items() {
        // Reads the items one by one through the list's own messages, then compares the result,
        // the count and the selection with the driver's copy. Each call is thus also a check that
        // the two agree. Texts must stay below 64 characters, or the buffer cuts them and the
        // comparison fails.
        std::vector<std::string> out;
        const LONG n = send(LM_QUERYITEMCOUNT);
        for (LONG i = 0; i < n; ++i) {
            char text[64];
            send(LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(i), sizeof text),
                 MPFROMP(text));
            out.emplace_back(text);
        }
        const platform::pm::ShownControl* shown = driver_->control(list_);
        // Each check tests the pointer first, so a control the driver does not know fails the test
        // instead of crashing it. They are EXPECTs because the fatal ASSERT forms cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(shown && shown->items == out) << "the driver shows other items";
        EXPECT_TRUE(shown && shown->description.itemCount == n);
        EXPECT_TRUE(shown && shown->description.selected == selection());
        return out;
    }

    HWND dlg_ = NULLHANDLE;
    HWND list_ = NULLHANDLE;
};

TEST_F(ListBoxTest, ItemsGoWhereTheyAreAsked) {
    struct Insert {
        // Either a zero-based index or one of the LIT_ codes for the end or a sorted place.
        LONG at;
        const char* text;
        LONG index; // the answer
    };
    struct Case {
        const char* name;
        std::vector<Insert> inserts;
        std::vector<std::string> items;
    };
    // The inserts of a case run in order against one growing list, so each expected index depends
    // on those before it. In the ascending case "pear" gets 0, "Apple" goes before it at 0,
    // "banana" between them at 1, "apple" after its equal "Apple" at 1, and the empty text before
    // them all at 0.
    const std::vector<Case> cases = {
        {"at the end, in order",
         {{LIT_END, "one", 0}, {LIT_END, "two", 1}, {LIT_END, "three", 2}},
         {"one", "two", "three"}},
        {"at an index, before the item there",
         {{LIT_END, "a", 0}, {LIT_END, "c", 1}, {1, "b", 1}, {0, "first", 0}},
         {"first", "a", "b", "c"}},
        {"an index past the end appends", {{LIT_END, "a", 0}, {7, "b", 1}}, {"a", "b"}},
        {"sorted ascending, case folded, after equal ones",
         {{LIT_SORTASCENDING, "pear", 0},
          {LIT_SORTASCENDING, "Apple", 0},
          {LIT_SORTASCENDING, "banana", 1},
          {LIT_SORTASCENDING, "apple", 1},
          {LIT_SORTASCENDING, "", 0}},
         {"", "Apple", "apple", "banana", "pear"}},
        {"sorted descending",
         {{LIT_SORTDESCENDING, "b", 0}, {LIT_SORTDESCENDING, "c", 0}, {LIT_SORTDESCENDING, "a", 2}},
         {"c", "b", "a"}},
        {"an index that means nothing is refused",
         {{LIT_END, "a", 0}, {-7, "b", LIT_ERROR}},
         {"a"}},
        {"no text is an empty item", {{LIT_END, nullptr, 0}}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One list serves all the cases, so it is emptied first. The first pass also shows that
        // emptying an empty list answers TRUE.
        EXPECT_EQ(send(LM_DELETEALL), TRUE);
        for (const Insert& i : c.inserts)
            EXPECT_EQ(insert(i.at, i.text), i.index)
                << "inserting \"" << (i.text ? i.text : "") << "\"";
        EXPECT_EQ(items(), c.items);
    }
    EXPECT_TRUE(heard.empty()) << "inserting selects nothing";
}

TEST_F(ListBoxTest, SelectionAndHandlesFollowTheirItems) {
    for (const char* t : {"a", "b", "c"})
        insert(LIT_END, t);
    for (LONG i = 0; i < 3; ++i)
        EXPECT_EQ(send(LM_SETITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(i)),
                       static_cast<MPARAM>(0x1000 + i)),
                  TRUE);
    // A handle is as wide as a pointer: nothing of it is lost.
    const auto wide = static_cast<MPARAM>(~std::uintptr_t{0} - 5);
    // Replaces the 0x1002 that the loop gave to "c" with a value whose high bits are set, which a
    // 32-bit store would visibly damage.
    send(LM_SETITEMHANDLE, MPFROMSHORT(2), wide);

    EXPECT_EQ(send(LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE)), TRUE);
    // Selecting the selected item again still succeeds, but must not produce a second notice.
    EXPECT_EQ(send(LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE)), TRUE);
    ASSERT_EQ(heard.size(), 1u) << "told once, when the selection changed";
    EXPECT_EQ(heard[0].code, LN_SELECT);
    EXPECT_EQ(heard[0].selection, 1) << "the list is selected when the owner hears of it";
    // The parameter is the item to search after: from item 1 on there is no further selection,
    // although item 1 itself is selected.
    EXPECT_EQ(send(LM_QUERYSELECTION, MPFROMSHORT(1)), LIT_NONE) << "nothing after it";

    // The three items move up by one, so "b" with handle 0x1001 is now at 2 and "c" with the wide
    // handle at 3. The new item at 0 starts with a zero handle.
    insert(0, "first");
    EXPECT_EQ(selection(), 2) << "the selection moves with its item";
    EXPECT_EQ(WinSendMsg(list_, LM_QUERYITEMHANDLE, MPFROMSHORT(2), 0), MRESULT{0x1001});
    EXPECT_EQ(WinSendMsg(list_, LM_QUERYITEMHANDLE, MPFROMSHORT(3), 0), wide);
    EXPECT_EQ(WinSendMsg(list_, LM_QUERYITEMHANDLE, MPFROMSHORT(0), 0), MRESULT{0});

    EXPECT_EQ(send(LM_DELETEITEM, MPFROMSHORT(0)), 3) << "answers the items left";
    EXPECT_EQ(selection(), 1);
    // Item 1 is "b" again after the deletion above, and it is the selected one. The selection is
    // dropped, not passed on to "c", which takes over index 1.
    EXPECT_EQ(send(LM_DELETEITEM, MPFROMSHORT(1)), 2);
    EXPECT_EQ(selection(), LIT_NONE) << "the selected item went";
    EXPECT_EQ(items(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(WinSendMsg(list_, LM_QUERYITEMHANDLE, MPFROMSHORT(1), 0), wide);

    send(LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
    // LIT_NONE as the index clears the selection. That counts as a change, so the owner hears it
    // too.
    send(LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_NONE)), MPFROMLONG(FALSE));
    EXPECT_EQ(selection(), LIT_NONE);
    send(LM_SETTOPINDEX, MPFROMSHORT(1));
    EXPECT_EQ(driver_->control(list_)->description.top, 1);
    EXPECT_EQ(send(LM_DELETEALL), TRUE);
    EXPECT_EQ(items(), std::vector<std::string>{});
    EXPECT_EQ(driver_->control(list_)->description.top, 0);
    // The three are "b" selected, "c" selected and the selection cleared.
    ASSERT_EQ(heard.size(), 3u) << "only the program's selections are heard, not deletions";
}

TEST_F(ListBoxTest, IndicesThatNameNoItemAreRefused) {
    insert(LIT_END, "abcdef");
    // The buffer starts with other text, so the checks can tell a written result from one left
    // alone. It holds three characters and the terminator, hence the answer 3 for "abcdef".
    char text[4] = "xyz";
    EXPECT_EQ(send(LM_QUERYITEMTEXT, MPFROM2SHORT(0, sizeof text), MPFROMP(text)), 3);
    EXPECT_STREQ(text, "abc") << "cut to the buffer";
    // A bad index answers 0 and also empties the buffer, so a caller never reads the text of an
    // earlier query.
    EXPECT_EQ(send(LM_QUERYITEMTEXT, MPFROM2SHORT(5, sizeof text), MPFROMP(text)), 0);
    EXPECT_STREQ(text, "");
    // With no room, or no buffer at all, nothing can be written, not even a terminator, and the
    // answer is 0.
    EXPECT_EQ(send(LM_QUERYITEMTEXT, MPFROM2SHORT(0, 0), MPFROMP(text)), 0);
    EXPECT_EQ(send(LM_QUERYITEMTEXT, MPFROM2SHORT(0, sizeof text), 0), 0);
    EXPECT_EQ(send(LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(0)), 6);
    // The length query answers LIT_ERROR for a bad index, unlike the text query's 0, so an empty
    // item and a missing one can be told apart here.
    EXPECT_EQ(send(LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(1)), LIT_ERROR);
    EXPECT_EQ(send(LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE)), FALSE);
    EXPECT_EQ(send(LM_SETITEMHANDLE, MPFROMSHORT(1), 5), FALSE);
    EXPECT_EQ(send(LM_QUERYITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(-2))), 0);
    EXPECT_EQ(send(LM_SETTOPINDEX, MPFROMSHORT(3)), FALSE);
    EXPECT_EQ(send(LM_DELETEITEM, MPFROMSHORT(1)), LIT_ERROR);
    EXPECT_EQ(items(), std::vector<std::string>{"abcdef"});
    EXPECT_TRUE(heard.empty());

    // Indices are 16-bit: the list stops short of the item whose index
    // would turn negative.
    for (LONG i = 1; i < 32767; ++i)
        ASSERT_EQ(insert(LIT_END, "x"), i);
    // With "abcdef" at 0, the loop has filled the list to 32767 items, the last at index 32766.
    // That count is the largest a signed 16-bit value holds, and the refused insert leaves it
    // unchanged.
    EXPECT_EQ(insert(LIT_END, "one too many"), LIT_ERROR);
    EXPECT_EQ(send(LM_QUERYITEMCOUNT), 32767);
}

TEST_F(ListBoxTest, TheUserSelectsAndEnters) {
    for (const char* t : {"a", "b", "c", "d", "e", "f"})
        insert(LIT_END, t);
    pmt::selectItem(list_, 2);
    pmt::enterItem(list_, 4);
    // The user's actions reach the owner through pending messages, so the records are read only
    // after these have been dispatched.
    dispatchPending();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].code, LN_SELECT);
    EXPECT_EQ(heard[0].selection, 2);
    EXPECT_EQ(heard[1].code, LN_SELECT) << "a double click selects its item first";
    EXPECT_EQ(heard[1].selection, 4);
    EXPECT_EQ(heard[2].code, LN_ENTER);

    // The keyboard: arrows move the selection, Enter is the list's, not
    // the default button's.
    heard.clear();
    WinSetFocus(HWND_DESKTOP, list_);
    platform::pm::setControlFocus(list_);
    // The selection is still at 4 from the double click, so Down moves it to 5, the last item, and
    // Home then to 0.
    driver_->typeKey(platform::pm::NullDriver::virtualKey(VK_DOWN));
    driver_->typeKey(platform::pm::NullDriver::virtualKey(VK_HOME));
    driver_->typeKey(platform::pm::NullDriver::virtualKey(VK_NEWLINE));
    dispatchPending();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].selection, 5);
    EXPECT_EQ(heard[1].selection, 0);
    EXPECT_EQ(heard[2].code, LN_ENTER);
    EXPECT_TRUE(commands.empty()) << "Enter in the list pressed a button";

    // The mouse: a line per item from the top item down (12 pixels).
    heard.clear();
    send(LM_SETTOPINDEX, MPFROMSHORT(1));
    // Window coordinates count from the bottom: y is 43, which is 17 pixels below the top of the
    // list and so in its second row. With item 1 on top, that row is item 2.
    driver_->click(list_, 10, 60 - 12 - 5);
    dispatchPending();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].selection, 2);
    // Here y is 19, or 41 pixels below the top: the fourth row, which is item 4. Like enterItem,
    // the double click gives a select notice and then an enter notice.
    driver_->doubleClick(list_, 10, 60 - 36 - 5);
    dispatchPending();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[1].selection, 4);
    EXPECT_EQ(heard[2].code, LN_ENTER);

    // Below the last item, and a disabled list, take no selection.
    heard.clear();
    // Item 5 is the last and now sits in the top row, so the click in the second row points at an
    // item 6 that does not exist.
    send(LM_SETTOPINDEX, MPFROMSHORT(5));
    driver_->click(list_, 10, 60 - 12 - 5);
    WinEnableWindow(list_, FALSE);
    pmt::selectItem(list_, 1);
    pmt::enterItem(list_, 1);
    dispatchPending();
    EXPECT_TRUE(heard.empty());
    // Neither the click nor the actions on the disabled list moved the selection from where the
    // double click left it.
    EXPECT_EQ(selection(), 4);
}

} // namespace

namespace {

constexpr USHORT kDropDown = 201;

// A drop-down list is the list box's record shown as one field: what its
// owner hears, the text it shows and whose keys are whose.
class DropDownListTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        heard.clear();
        commands.clear();
        DialogTemplate d;
        d.title = "Drop-down";
        d.cx = 160;
        d.cy = 60;
        d.items = {
            {WC_COMBOBOX.name,
             WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST,
             4,
             30,
             120,
             14,
             kDropDown,
             {},
             {}},
            {WC_BUTTON.name,
             WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT,
             4,
             4,
             40,
             12,
             DID_OK,
             "Ok",
             {}},
        };
        platform::pm::registerDialogTemplate(kModule, kDialog, d);
        dlg_ = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, dropDownDlgProc, kModule, kDialog, nullptr);
        ASSERT_NE(dlg_, NULLHANDLE);
        box_ = WinWindowFromID(dlg_, kDropDown);
        // Inserting selects nothing, so each test starts with three items, an empty field and no
        // notices.
        for (const char* t : {"Entire System", "init", "bash"})
            WinSendMsg(box_, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(t));
    }
    void TearDown() override {
        WinDestroyWindow(dlg_);
        platform::pm::forgetModuleDialogs(kModule);
        PmTest::TearDown();
    }
    // Static, so that it can be passed as a window procedure. It records like listDlgProc, into
    // the same vectors, but listens for the drop-down's id.
    static MRESULT dropDownDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        if (msg == WM_CONTROL && SHORT1FROMMP(mp1) == kDropDown) {
            const auto sel =
                static_cast<LONG>(WinSendMsg(HWNDFROMMP(mp2), LM_QUERYSELECTION,
                                             MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), 0));
            heard.push_back({SHORT2FROMMP(mp1), sel});
        }
        if (msg == WM_COMMAND) commands.push_back(SHORT1FROMMP(mp1));
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
    std::string text() const {
        char t[64] = "";
        // The buffer starts out empty, so a query that writes nothing yields an empty string.
        WinQueryWindowText(box_, sizeof t, t);
        return t;
    }
    std::vector<USHORT> codes() const {
        std::vector<USHORT> out;
        for (const Heard& h : heard)
            out.push_back(h.code);
        return out;
    }

    HWND dlg_ = NULLHANDLE;
    HWND box_ = NULLHANDLE;
};

TEST_F(DropDownListTest, TheSelectionIsTheFieldsTextAndTheOwnerHearsBothNotices) {
    const platform::pm::ShownControl* shown = driver_->control(box_);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->description.kind, platform::pm::ControlKind::DropDownList);
    EXPECT_EQ(shown->items, (std::vector<std::string>{"Entire System", "init", "bash"}));
    EXPECT_EQ(text(), "");

    // The program's choice and the user's alike: the list's notice, then the field's.
    WinSendMsg(box_, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
    EXPECT_EQ(codes(), (std::vector<USHORT>{CBN_LBSELECT, CBN_EFCHANGE}));
    // The second notice is checked, as the field's text and the list's selection must both be in
    // place by then.
    EXPECT_EQ(heard[1].selection, 1);
    EXPECT_EQ(text(), "init");
    pmt::selectItem(box_, 2);
    pmt::selectItem(box_, 2); // the same again: no change, nothing told
    dispatchPending();
    // Two notices from the program's choice and two from the user's first one; the repeated choice
    // adds none.
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[3].selection, 2);
    EXPECT_EQ(text(), "bash");
    EXPECT_EQ(driver_->control(box_)->description.text, "bash") << "the view shows it";

    // An item inserted before it keeps the text; the selected one deleted empties it.
    heard.clear();
    WinSendMsg(box_, LM_INSERTITEM, MPFROMSHORT(0), MPFROMP("first"));
    EXPECT_EQ(text(), "bash");
    // The insert at 0 moved "bash" from 2 to 3, so this deletes the selected item. The field
    // empties with it, yet the owner gets no notice, not even of the changed text.
    WinSendMsg(box_, LM_DELETEITEM, MPFROMSHORT(3), 0);
    EXPECT_EQ(text(), "");
    EXPECT_TRUE(heard.empty());
}

TEST_F(DropDownListTest, UpAndDownChooseEnterIsTheDialogs) {
    WinShowWindow(dlg_, TRUE); // Enter presses only a button that shows
    WinSendMsg(box_, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
    // Drops the two notices of the program's own choice, so that what follows counts only what the
    // keys cause.
    heard.clear();
    WinSetFocus(HWND_DESKTOP, box_);
    platform::pm::setControlFocus(box_);
    driver_->typeKey(platform::pm::NullDriver::virtualKey(VK_DOWN));
    dispatchPending();
    EXPECT_EQ(text(), "init");
    EXPECT_EQ(codes(), (std::vector<USHORT>{CBN_LBSELECT, CBN_EFCHANGE}));
    driver_->typeKey(platform::pm::NullDriver::virtualKey(VK_NEWLINE));
    dispatchPending();
    EXPECT_EQ(commands, (std::vector<USHORT>{DID_OK})) << "Enter pressed the default button";
    // The two are those of the Down key above. A plain list box keeps Enter and reports LN_ENTER;
    // the drop-down list lets the key through to the dialog.
    EXPECT_EQ(heard.size(), 2u) << "no notice of the list's own for Enter";
}

} // namespace
