// Between the controls' state (dialog.cpp) and what shows them (qt_dialog.cpp).
// The state is the truth: a view shows it and posts the user's actions back
// as input messages, which the controls' procedures carry out.
#pragma once

#include "platform/pm/dialog.h"

namespace platform::pm {

enum class ControlKind { Button, Static, Mle, Spin };

struct ControlState {
    ControlKind kind = ControlKind::Static;
    bool checked = false;
    bool isDefault = false;
    bool readOnly = false;
    bool pressed = false; // button 1 went down on it
    LONG value = 0;
    LONG lower = 0;
    LONG upper = 100;
    ULONG textLimit = 0; // 0: none
};

const ControlState* findControl(HWND hwnd);

// Input the views post to a control (or, for keys, to its top-level frame).
constexpr ULONG WM_CTLINPUT_CLICK = 0x0E01;  // a click on a button
constexpr ULONG WM_CTLINPUT_SPIN = 0x0E02;   // mp1 TRUE: up arrow, FALSE: down arrow
constexpr ULONG WM_CTLINPUT_EDITED = 0x0E03; // the field's text was changed by the user
constexpr ULONG WM_DLGINPUT_KEY = 0x0E04;    // mp1 kKeyEnter or kKeyEscape
constexpr ULONG kKeyEnter = 1;
constexpr ULONG kKeyEscape = 2;

// The user replaced an edit field's text (the view keeps its own copy).
void controlTextEdited(HWND mle, const std::string& text);
// The user moved the keyboard focus to a control inside its frame.
void controlFocusedByUser(HWND control);

// What the Qt views implement; without a Qt frame widget they do nothing.
namespace controlview {
void created(HWND control);
void changed(HWND control);
void destroyed(HWND control);
void focus(HWND control);
// Brings every view in step with the state (moves and texts set through the
// window table reach the views here).
void syncAll();
// A modal dialog starts or ends: the owner takes no input meanwhile.
void modal(HWND dialog, bool on);
} // namespace controlview

} // namespace platform::pm
