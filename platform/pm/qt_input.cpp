#include "platform/pm/qt_input.h"

#include <QKeyEvent>

namespace platform::pm {
namespace {

USHORT virtualKeyFor(int key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<USHORT>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return VK_BACKSPACE;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backtab: return VK_BACKTAB;
    case Qt::Key_Return: return VK_NEWLINE;
    case Qt::Key_Enter: return VK_ENTER;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CTRL;
    case Qt::Key_Alt: return VK_ALT;
    case Qt::Key_AltGr: return VK_ALTGRAF;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPSLOCK;
    case Qt::Key_Escape: return VK_ESC;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PAGEUP;
    case Qt::Key_PageDown: return VK_PAGEDOWN;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_PRINTSCRN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_ScrollLock: return VK_SCRLLOCK;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_SysReq: return VK_SYSRQ;
    case Qt::Key_Menu: return VK_CONTEXTMENU;
    default: return 0;
    }
}

// The character without Ctrl folded into it: Ctrl+S gives 'S' or 's' as
// Shift and Caps Lock say, so that both kinds of accelerator entry match.
USHORT characterFor(const QKeyEvent& event) {
    const int key = event.key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Space: return ' ';
    default: break;
    }
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // X11's Lock bit; other platforms fold Caps Lock into the text.
        const bool caps = (event.nativeModifiers() & 0x2) != 0;
        const bool upper = ((mods & Qt::ShiftModifier) != 0) != caps;
        return static_cast<USHORT>((upper ? 'A' : 'a') + (key - Qt::Key_A));
    }
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        const QString text = event.text();
        if (text.size() == 1) {
            const char16_t c = text[0].unicode();
            if (c >= 0x20 && c != 0x7F && c < 0x100) return c;
        }
        return 0;
    }
    return key >= 0x20 && key < 0x7F ? static_cast<USHORT>(key) : 0;
}

} // namespace

std::optional<KeyEvent> qtKeyEvent(const QKeyEvent& event, bool up) {
    // A held key repeats as release and press pairs: only the presses count,
    // and the one release when the key comes up.
    if (up && event.isAutoRepeat()) return std::nullopt;
    KeyEvent key;
    key.vkey = virtualKeyFor(event.key());
    key.ch = characterFor(event);
    if (!key.vkey && !key.ch) return std::nullopt;
    const Qt::KeyboardModifiers mods = event.modifiers();
    key.shift = (mods & Qt::ShiftModifier) != 0;
    key.ctrl = (mods & Qt::ControlModifier) != 0;
    key.alt = (mods & Qt::AltModifier) != 0;
    // X11 key codes are PC scan codes moved up by 8.
    const quint32 native = event.nativeScanCode();
    key.scan = native > 8 && native < 264 ? static_cast<UCHAR>(native - 8) : 0;
    key.up = up;
    key.repeat = !up && event.isAutoRepeat();
    return key;
}

} // namespace platform::pm
