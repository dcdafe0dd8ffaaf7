// Keyboard and mouse as window procedures see them: the flags and virtual
// keys of WM_CHAR and the parameter layout of the mouse messages.
//
// WM_CHAR   mp1 = MPFROM2SHORT(KC_* flags, MAKEUSHORT(repeat count, scan code))
//           mp2 = MPFROM2SHORT(character, VK_* virtual key)
//           Press and release are both delivered; the release carries
//           KC_KEYUP and the same character and key as its press.
// WM_BUTTONnDOWN, WM_BUTTONnUP, WM_BUTTONnDBLCLK
//           mp1 = MPFROM2SHORT(x, y) in the receiving window (origin bottom
//           left, y up), mp2 = MPFROM2SHORT(HT_NORMAL, KC_SHIFT/KC_CTRL/KC_ALT).
//           The first press of a double click is a BUTTONDOWN, the second a
//           DBLCLK. WM_HITTEST (mp1 = the point in the frame) reaches the
//           frame before each of them.
#pragma once

#include "platform/base_types.h"

constexpr USHORT MAKEUSHORT(UCHAR low, UCHAR high) {
    return static_cast<USHORT>(low | (high << 8));
}
constexpr UCHAR CHAR3FROMMP(MPARAM mp) {
    return static_cast<UCHAR>((mp >> 16) & 0xFF);
}
constexpr UCHAR CHAR4FROMMP(MPARAM mp) {
    return static_cast<UCHAR>((mp >> 24) & 0xFF);
}

// Key flags (low word of WM_CHAR's mp1; high word of a mouse message's mp2).
constexpr USHORT KC_NONE = 0x0000;
constexpr USHORT KC_CHAR = 0x0001;       // the character in mp2 is valid
constexpr USHORT KC_VIRTUALKEY = 0x0002; // the virtual key in mp2 is valid
constexpr USHORT KC_SCANCODE = 0x0004;   // the scan code in mp1 is valid (a real key)
constexpr USHORT KC_SHIFT = 0x0008;
constexpr USHORT KC_CTRL = 0x0010;
constexpr USHORT KC_ALT = 0x0020;
constexpr USHORT KC_KEYUP = 0x0040;
constexpr USHORT KC_PREVDOWN = 0x0080; // an automatic repeat: the key was already down
constexpr USHORT KC_LONEKEY = 0x0100;  // a modifier released with nothing pressed meanwhile
constexpr USHORT KC_DEADKEY = 0x0200;
constexpr USHORT KC_COMPOSITE = 0x0400;
constexpr USHORT KC_INVALIDCOMP = 0x0800;

// Virtual keys.
constexpr USHORT VK_BUTTON1 = 0x01;
constexpr USHORT VK_BUTTON2 = 0x02;
constexpr USHORT VK_BUTTON3 = 0x03;
constexpr USHORT VK_BREAK = 0x04;
constexpr USHORT VK_BACKSPACE = 0x05;
constexpr USHORT VK_TAB = 0x06;
constexpr USHORT VK_BACKTAB = 0x07;
constexpr USHORT VK_NEWLINE = 0x08; // the main Enter key
constexpr USHORT VK_SHIFT = 0x09;
constexpr USHORT VK_CTRL = 0x0A;
constexpr USHORT VK_ALT = 0x0B;
constexpr USHORT VK_ALTGRAF = 0x0C;
constexpr USHORT VK_PAUSE = 0x0D;
constexpr USHORT VK_CAPSLOCK = 0x0E;
constexpr USHORT VK_ESC = 0x0F;
constexpr USHORT VK_SPACE = 0x10;
constexpr USHORT VK_PAGEUP = 0x11;
constexpr USHORT VK_PAGEDOWN = 0x12;
constexpr USHORT VK_END = 0x13;
constexpr USHORT VK_HOME = 0x14;
constexpr USHORT VK_LEFT = 0x15;
constexpr USHORT VK_UP = 0x16;
constexpr USHORT VK_RIGHT = 0x17;
constexpr USHORT VK_DOWN = 0x18;
constexpr USHORT VK_PRINTSCRN = 0x19;
constexpr USHORT VK_INSERT = 0x1A;
constexpr USHORT VK_DELETE = 0x1B;
constexpr USHORT VK_SCRLLOCK = 0x1C;
constexpr USHORT VK_NUMLOCK = 0x1D;
constexpr USHORT VK_ENTER = 0x1E; // the keypad's Enter
constexpr USHORT VK_SYSRQ = 0x1F;
constexpr USHORT VK_F1 = 0x20;
constexpr USHORT VK_F2 = 0x21;
constexpr USHORT VK_F3 = 0x22;
constexpr USHORT VK_F4 = 0x23;
constexpr USHORT VK_F5 = 0x24;
constexpr USHORT VK_F6 = 0x25;
constexpr USHORT VK_F7 = 0x26;
constexpr USHORT VK_F8 = 0x27;
constexpr USHORT VK_F9 = 0x28;
constexpr USHORT VK_F10 = 0x29;
constexpr USHORT VK_F11 = 0x2A;
constexpr USHORT VK_F12 = 0x2B;
constexpr USHORT VK_CONTEXTMENU = 0x2C; // the Menu key of PC keyboards

// Hit-test answers (low word of a mouse message's mp2).
constexpr USHORT HT_NORMAL = 0;
