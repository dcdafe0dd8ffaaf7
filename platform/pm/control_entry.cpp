// Entry fields (one line) and multi-line entry fields: a text the user may
// type over unless the field is read-only, cut to the field's text limit.
// Enter in an entry field is the dialog's; an editable multi-line field
// keeps it as a new line.
#include "platform/pm/control.h"

#include "platform/pm/core_state.h"

namespace platform::pm {
namespace {

class TextField final : public Control {
  public:
    TextField(ControlKind kind, ULONG style) : Control(kind), style_(style) {
        readOnly = kind == ControlKind::EntryField ? (style & ES_READONLY) != 0
                                                   : (style & MLS_READONLY) != 0;
    }
    void describe(ControlDescription& d) const override {
        d.readOnly = readOnly;
        d.textLimit = textLimit;
        if (kind == ControlKind::EntryField) {
            d.alignment = (style_ & ES_CENTER)  ? TextAlignment::Centre
                          : (style_ & ES_RIGHT) ? TextAlignment::Right
                                                : TextAlignment::Left;
            d.border = (style_ & ES_MARGIN) != 0;
        } else {
            d.border = (style_ & MLS_BORDER) != 0;
            d.wordWrap = (style_ & MLS_WORDWRAP) != 0;
            d.verticalScrollBar = (style_ & MLS_VSCROLL) != 0;
            d.horizontalScrollBar = (style_ & MLS_HSCROLL) != 0;
        }
    }
    bool keepsEnter() const override { return kind == ControlKind::MultiLineEntry && !readOnly; }
    // Its keys move the cursor and select, also in a read-only field.
    bool takesCharacters() const override { return true; }
    bool takesArrow(USHORT) const override { return true; }

    bool readOnly = false;
    ULONG textLimit = 0; // 0: none

  private:
    ULONG style_;
};

// The messages both kinds answer alike, under their own numbers.
struct FieldMessages {
    ULONG setTextLimit, setReadOnly, queryReadOnly;
    USHORT changed;
};
constexpr FieldMessages kEntryMessages{EM_SETTEXTLIMIT, EM_SETREADONLY, EM_QUERYREADONLY,
                                       EN_CHANGE};
constexpr FieldMessages kMleMessages{MLM_SETTEXTLIMIT, MLM_SETREADONLY, MLM_QUERYREADONLY,
                                     MLN_CHANGE};

std::optional<MRESULT> fieldMessage(const FieldMessages& m, HWND hwnd, ULONG msg, MPARAM mp1) {
    TextField* f = controlOf<TextField>(hwnd);
    if (!f) return std::nullopt;
    if (msg == m.setReadOnly) {
        const bool was = f->readOnly;
        f->readOnly = LONGFROMMP(mp1) != 0;
        controlChanged(hwnd);
        return MRESULT{was ? TRUE : FALSE};
    }
    if (msg == m.queryReadOnly) return MRESULT{f->readOnly ? TRUE : FALSE};
    if (msg == m.setTextLimit) {
        f->textLimit = LONGFROMMP(mp1);
        controlChanged(hwnd);
        return MRESULT{msg == EM_SETTEXTLIMIT ? TRUE : FALSE};
    }
    if (msg == WM_CTLINPUT_EDITED) {
        notifyOwner(hwnd, m.changed);
        return MRESULT{0};
    }
    return std::nullopt;
}

MRESULT fieldWndProc(ControlKind kind, const FieldMessages& m, HWND hwnd, ULONG msg, MPARAM mp1,
                     MPARAM mp2) {
    if (msg == WM_CREATE) {
        const auto* cs = PVOIDFROMMP<const CREATESTRUCT>(mp2);
        createControl(hwnd, std::make_unique<TextField>(kind, cs ? cs->flStyle : styleOf(hwnd)));
        return 0;
    }
    if (auto answer = commonControlMessage(hwnd, msg, mp1, mp2)) return *answer;
    if (auto answer = fieldMessage(m, hwnd, msg, mp1)) return *answer;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

MRESULT entryFieldWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return fieldWndProc(ControlKind::EntryField, kEntryMessages, hwnd, msg, mp1, mp2);
}

MRESULT mleWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case MLM_QUERYTEXTLIMIT: {
        const TextField* f = controlOf<TextField>(hwnd);
        return f ? f->textLimit : 0;
    }
    case MLM_QUERYTEXTLENGTH: {
        Window* w = findWindow(hwnd);
        return w ? w->text.size() : 0;
    }
    default: return fieldWndProc(ControlKind::MultiLineEntry, kMleMessages, hwnd, msg, mp1, mp2);
    }
}

void driverControlEdited(HWND field, const std::string& text) {
    Window* w = findWindow(field);
    const TextField* f = controlOf<TextField>(field);
    if (!w || !f || f->readOnly || !isEnabled(field)) return;
    w->text = f->textLimit && text.size() > f->textLimit ? text.substr(0, f->textLimit) : text;
    // The view shows what the field took (a text cut to the limit).
    controlChanged(field);
    driverPostInput(QMSG{field, WM_CTLINPUT_EDITED, 0, 0, 0, {}});
}

} // namespace platform::pm

namespace platform::pm::testing {

void typeText(HWND mle, const std::string& text) {
    driverControlEdited(mle, text);
}

} // namespace platform::pm::testing
