// List boxes: texts in order, each with a handle the program may attach,
// at most one of them selected. The owner hears LN_SELECT whenever the
// selection changed (the program's LM_SELECTITEM too) and LN_ENTER for a
// double click on an item or Enter in the list. The keys that move the
// selection and Enter are the list's own; Esc is the dialog's.
//
// A drop-down list is the same list shown as the selected item's text (its
// window text) with a button; its owner hears CBN_LBSELECT and then
// CBN_EFCHANGE instead of LN_SELECT. Up and Down move its selection; Enter,
// the other arrows and letters are the dialog's.
#include "platform/pm/control.h"

#include "platform/pm/core_state.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace platform::pm {
namespace {

// Indices travel as 16-bit numbers.
constexpr std::size_t kMaxItems = 32767;

// The handle belongs to the item and moves with it when others are inserted or deleted; it is 0
// until LM_SETITEMHANDLE sets it.
struct ListItem {
    std::string text;
    MPARAM handle = 0;
};

class ListBox final : public Control {
  public:
    ListBox(ULONG style, bool dropDown)
        : Control(dropDown ? ControlKind::DropDownList : ControlKind::ListBox), dropDown(dropDown),
          horizontalScrollBar_((style & LS_HORZSCROLL) != 0) {}
    void describe(ControlDescription& d) const override {
        d.itemCount = static_cast<LONG>(items.size());
        d.selected = selected;
        d.top = top;
        d.horizontalScrollBar = horizontalScrollBar_ && !dropDown;
    }
    bool keepsEnter() const override { return !dropDown; }
    bool takesCharacters() const override { return !dropDown; }
    bool takesArrow(USHORT vkey) const override {
        return !dropDown || vkey == VK_UP || vkey == VK_DOWN;
    }
    bool has(LONG index) const { return index >= 0 && index < static_cast<LONG>(items.size()); }

    const bool dropDown;
    std::vector<ListItem> items;
    // Either LIT_NONE or a valid index; inserting, deleting and clearing keep it so.
    LONG selected = LIT_NONE;
    // The first item in view: a valid index, or 0 when the list is empty.
    LONG top = 0;

  private:
    bool horizontalScrollBar_;
};

// Sign-extends the low 16 bits, so 0xFFFF becomes -1 and the negative LIT_ values survive the
// trip. The largest index, 32766, still fits.
LONG indexFrom(MPARAM mp) {
    return static_cast<SHORT>(SHORT1FROMMP(mp));
}

// Going through ULONG keeps a negative LIT_ value from being sign-extended into a wider MRESULT.
MRESULT fromIndex(LONG index) {
    return static_cast<MRESULT>(static_cast<ULONG>(index));
}

// Sorted inserts fold case, so that "apple" and "Banana" keep their order.
int compareFolded(const std::string& a, const std::string& b) {
    // Folds A to Z alone; other bytes compare by their unsigned value, so those from 0x80 up sort
    // after ASCII.
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
    // When one text begins the other, the shorter comes first: "app" before "apple".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A drop-down list's field shows the selected item's text.
void showSelection(HWND hwnd, const ListBox& l) {
    if (!l.dropDown) return;
    if (Window* w = findWindow(hwnd)) w->text = l.has(l.selected) ? l.items[l.selected].text : "";
}

LONG insertItem(HWND hwnd, ListBox& l, LONG at, const char* text) {
    if (l.items.size() >= kMaxItems) return LIT_ERROR;
    const LONG count = static_cast<LONG>(l.items.size());
    std::string t = text ? text : "";
    LONG index = 0;
    if (at == LIT_SORTASCENDING || at == LIT_SORTDESCENDING) {
        // After the items that sort before it or with it.
        const int sign = at == LIT_SORTASCENDING ? 1 : -1;
        // Inserting "Banana" ascending into "apple", "cherry" passes "apple", stops at "cherry"
        // and gives index 1. Equal texts stay in the order they were inserted. The scan finds the
        // right place if the list is already in that order.
        while (index < count && sign * compareFolded(l.items[index].text, t) <= 0)
            ++index;
    } else if (at == LIT_END || at > count) {
        index = count;
    } else if (at < 0) {
        // Reached after the sort and end values have been tested, since those are negative too.
        return LIT_ERROR;
    } else {
        index = at;
    }
    l.items.insert(l.items.begin() + index, ListItem{t, 0});
    // Keeps the selection on the same item: with item 2 selected, an insert at 1 makes it 3. The
    // owner is not told, as the selected item is still the same.
    if (l.selected >= index) ++l.selected;
    // The description carries the item count but no texts, so the driver gets the new text by its
    // own call, before the changed count and selection.
    state().driver->listItemInserted(hwnd, index, t);
    controlChanged(hwnd);
    return index;
}

MRESULT deleteItem(HWND hwnd, ListBox& l, LONG index) {
    if (!l.has(index)) return fromIndex(LIT_ERROR);
    l.items.erase(l.items.begin() + index);
    if (l.selected == index) l.selected = LIT_NONE;
    if (l.selected > index) --l.selected;
    showSelection(hwnd, l);
    const LONG count = static_cast<LONG>(l.items.size());
    if (l.top >= count) l.top = std::max<LONG>(0, count - 1);
    state().driver->listItemDeleted(hwnd, index);
    controlChanged(hwnd);
    return static_cast<MRESULT>(count);
}

void deleteAll(HWND hwnd, ListBox& l) {
    if (l.items.empty() && l.top == 0) return;
    l.items.clear();
    l.selected = LIT_NONE;
    l.top = 0;
    showSelection(hwnd, l);
    state().driver->listCleared(hwnd);
    controlChanged(hwnd);
}

// Selects (or deselects) an item; LIT_NONE with `on` false deselects
// whichever is selected. The owner hears of a change.
bool selectItem(HWND hwnd, ListBox& l, LONG index, bool on) {
    LONG next = l.selected;
    if (index == LIT_NONE && !on)
        next = LIT_NONE;
    else if (!l.has(index))
        return false;
    else if (on)
        next = index;
    else if (l.selected == index)
        next = LIT_NONE;
    if (next == l.selected) return true;
    l.selected = next;
    showSelection(hwnd, l);
    controlChanged(hwnd);
    if (!l.dropDown) {
        notifyOwner(hwnd, LN_SELECT);
        return true;
    }
    notifyOwner(hwnd, CBN_LBSELECT);
    if (findControl(hwnd)) notifyOwner(hwnd, CBN_EFCHANGE);
    return true;
}

MRESULT queryItemText(const ListBox& l, MPARAM mp1, MPARAM mp2) {
    const LONG index = indexFrom(mp1);
    const USHORT size = SHORT2FROMMP(mp1);
    char* buffer = PVOIDFROMMP<char>(mp2);
    if (!buffer || size == 0) return 0;
    if (!l.has(index)) {
        buffer[0] = '\0';
        return 0;
    }
    const std::string& text = l.items[index].text;
    // Room is kept for the closing zero: a buffer of 4 takes "app" from "apple" and the answer is
    // 3. Size 0 has returned above, so the subtraction cannot wrap.
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1u);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

// The user's Enter or double click: the item (if any) is selected first.
void entered(HWND hwnd, ListBox& l, LONG index) {
    if (!isEnabled(hwnd)) return;
    if (l.has(index)) selectItem(hwnd, l, index, true);
    // Handling LN_SELECT may have destroyed the list, so its record is looked up again before the
    // second notification.
    if (findControl(hwnd)) notifyOwner(hwnd, LN_ENTER);
}

// The arrow keys move the selection, Home and End to the ends.
bool movedBy(HWND hwnd, ListBox& l, USHORT vkey) {
    const LONG last = static_cast<LONG>(l.items.size()) - 1;
    const LONG at = l.selected;
    LONG to = at;
    switch (vkey) {
    // With nothing selected, both Up and Down choose the first item.
    case VK_UP: to = at == LIT_NONE ? 0 : std::max<LONG>(0, at - 1); break;
    case VK_DOWN: to = at == LIT_NONE ? 0 : std::min(last, at + 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = last; break;
    default: return false;
    }
    // In an empty or disabled list the key moves nothing but still counts as used.
    if (last >= 0 && isEnabled(hwnd)) selectItem(hwnd, l, to, true);
    return true;
}

// The item under a point of the list (its coordinates), one line a row
// from the top item down.
LONG itemAt(HWND hwnd, const ListBox& l, MPARAM mp1) {
    Window* w = findWindow(hwnd);
    const LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    if (!w || y < 0 || y >= w->cy) return LIT_NONE;
    // y grows upwards from the bottom edge, so it is turned into a distance from the top. With a
    // height of 100 and lines of 16, y 50 gives 49 / 16 = 3, the fourth row in view.
    const LONG index = l.top + (w->cy - 1 - y) / lineHeightOf(hwnd);
    return l.has(index) ? index : LIT_NONE;
}

MRESULT listWndProc(bool dropDown, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        const auto* cs = PVOIDFROMMP<const CREATESTRUCT>(mp2);
        createControl(hwnd, std::make_unique<ListBox>(cs ? cs->flStyle : styleOf(hwnd), dropDown));
        return 0;
    }
    if (auto answer = commonControlMessage(hwnd, msg, mp1, mp2)) return *answer;
    ListBox* l = controlOf<ListBox>(hwnd);
    if (!l) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case LM_QUERYITEMCOUNT: return l->items.size();
    case LM_INSERTITEM:
        return fromIndex(insertItem(hwnd, *l, indexFrom(mp1), PVOIDFROMMP<const char>(mp2)));
    case LM_DELETEITEM: return deleteItem(hwnd, *l, indexFrom(mp1));
    case LM_DELETEALL: deleteAll(hwnd, *l); return TRUE;
    case LM_SELECTITEM:
        return selectItem(hwnd, *l, indexFrom(mp1), LONGFROMMP(mp2) != 0) ? TRUE : FALSE;
    case LM_QUERYSELECTION: {
        const LONG after = indexFrom(mp1);
        if (after == LIT_FIRST) return fromIndex(l->selected);
        return fromIndex(l->selected > after ? l->selected : LIT_NONE);
    }
    case LM_QUERYITEMTEXTLENGTH: {
        const LONG index = indexFrom(mp1);
        return fromIndex(l->has(index) ? static_cast<LONG>(l->items[index].text.size())
                                       : LIT_ERROR);
    }
    case LM_QUERYITEMTEXT: return queryItemText(*l, mp1, mp2);
    case LM_SETITEMHANDLE: {
        const LONG index = indexFrom(mp1);
        if (!l->has(index)) return FALSE;
        l->items[index].handle = mp2;
        return TRUE;
    }
    case LM_QUERYITEMHANDLE: {
        const LONG index = indexFrom(mp1);
        return l->has(index) ? l->items[index].handle : 0;
    }
    case LM_SETTOPINDEX: {
        const LONG index = indexFrom(mp1);
        if (!l->has(index)) return FALSE;
        l->top = index;
        controlChanged(hwnd);
        return TRUE;
    }
    case WM_CTLINPUT_SELECT:
        if (isEnabled(hwnd)) selectItem(hwnd, *l, static_cast<LONG>(LONGFROMMP(mp1)), true);
        return 0;
    case WM_CTLINPUT_ENTER: entered(hwnd, *l, static_cast<LONG>(LONGFROMMP(mp1))); return 0;
    case WM_BUTTON1DOWN: {
        // A drop-down list's items are chosen in its view's dropped list.
        if (l->dropDown) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        const LONG index = itemAt(hwnd, *l, mp1);
        if (index != LIT_NONE && isEnabled(hwnd)) selectItem(hwnd, *l, index, true);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_BUTTON1DBLCLK: {
        if (l->dropDown) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        const LONG index = itemAt(hwnd, *l, mp1);
        if (index != LIT_NONE) entered(hwnd, *l, index);
        return 0;
    }
    case WM_CHAR: {
        if (!keyDown(mp1)) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        const USHORT vkey = SHORT2FROMMP(mp2);
        if (l->dropDown && vkey != VK_UP && vkey != VK_DOWN)
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        if (vkey == VK_NEWLINE || vkey == VK_ENTER) {
            entered(hwnd, *l, LIT_NONE);
            return TRUE;
        }
        if (movedBy(hwnd, *l, vkey)) return TRUE;
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

MRESULT listBoxWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return listWndProc(false, hwnd, msg, mp1, mp2);
}

MRESULT dropDownListWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return listWndProc(true, hwnd, msg, mp1, mp2);
}

void driverListSelected(HWND list, LONG item) {
    // The item travels as a whole ULONG and is read back with LONGFROMMP, not as the 16-bit index
    // of the LM_ messages, so LIT_NONE arrives intact.
    driverPostInput(
        QMSG{list, WM_CTLINPUT_SELECT, static_cast<MPARAM>(static_cast<ULONG>(item)), 0, 0, {}});
}

void driverListEntered(HWND list, LONG item) {
    driverPostInput(
        QMSG{list, WM_CTLINPUT_ENTER, static_cast<MPARAM>(static_cast<ULONG>(item)), 0, 0, {}});
}

} // namespace platform::pm

namespace platform::pm::testing {

void selectItem(HWND list, LONG item) {
    driverListSelected(list, item);
}

void enterItem(HWND list, LONG item) {
    driverListEntered(list, item);
}

} // namespace platform::pm::testing
