// Scroll bars: a position within a range of 16-bit values and a thumb
// sized as the part shown out of the whole. The bar keeps the numbers; its
// owner decides what scrolling means. What the user does reaches the owner
// as WM_VSCROLL (SBS_VERT) or WM_HSCROLL (SBS_HORZ), sent, with
//   mp1 = MPFROMSHORT(the bar's id)
//   mp2 = MPFROM2SHORT(position, SB_* command)
// where the position is the thumb's for SB_SLIDERTRACK and
// SB_SLIDERPOSITION and the bar's current one otherwise. The bar does not
// move by itself: the owner sets the new position (SBM_SETPOS), as the
// program decides how far a line or a page goes. While the thumb is
// dragged it follows the pointer on the screen; SBM_QUERYPOS still answers
// the position last set.
//
// A scroll bar sent WM_CHAR turns the keys of its direction into the same
// messages: Up, Down, Page Up, Page Down for a vertical bar, Left and Right
// for a horizontal one; the key's release gives SB_ENDSCROLL. A disabled bar
// (WinEnableWindow) takes no input and no keys.
#pragma once

#include "platform/pm/dialog.h"

inline constexpr platform::pm::ControlClassName WC_SCROLLBAR{"#8"};

constexpr ULONG SBS_HORZ = 0x0000;
constexpr ULONG SBS_VERT = 0x0001;

// mp1 = MPFROMSHORT(position), mp2 = MPFROM2SHORT(first, last): the range
// and the position at once. A range given backwards (last < first) is the
// single value first; the position is kept inside the range.
constexpr ULONG SBM_SETSCROLLBAR = 0x01A0;
// mp1 = MPFROMSHORT(position), kept inside the range. Answers TRUE.
constexpr ULONG SBM_SETPOS = 0x01A1;
// Answers the position (a SHORT in the low word).
constexpr ULONG SBM_QUERYPOS = 0x01A2;
// Answers MRFROM2SHORT(first, last).
constexpr ULONG SBM_QUERYRANGE = 0x01A3;
// mp1 = MPFROM2SHORT(visible, total): the thumb shows that part of the
// whole (total 0: no size). Answers TRUE.
constexpr ULONG SBM_SETTHUMBSIZE = 0x01A6;

constexpr USHORT SB_LINEUP = 1;
constexpr USHORT SB_LINELEFT = 1;
constexpr USHORT SB_LINEDOWN = 2;
constexpr USHORT SB_LINERIGHT = 2;
constexpr USHORT SB_PAGEUP = 3;
constexpr USHORT SB_PAGELEFT = 3;
constexpr USHORT SB_PAGEDOWN = 4;
constexpr USHORT SB_PAGERIGHT = 4;
constexpr USHORT SB_SLIDERTRACK = 5;
constexpr USHORT SB_SLIDERPOSITION = 6;
constexpr USHORT SB_ENDSCROLL = 7;
