// The clipboard: one text at a time, shared with the other programs of the
// desktop. The program opens it, empties it, hands over a block of text and
// closes it; other programs see the text once it is closed.
#pragma once

#include "platform/pm/pm.h"

// Formats and how their data is carried.
constexpr ULONG CF_TEXT = 1;          // NUL-terminated text, "\r\n" line ends
constexpr ULONG CFI_POINTER = 0x0400; // the data is the address of a shared block

// Open and close bracket every other call; one open at a time (a second
// open before the close fails). Calls with another anchor block than the
// window system's, or before WinInitialize, fail.
BOOL WinOpenClipbrd(HAB hab);
BOOL WinCloseClipbrd(HAB hab);

// Frees whatever the clipboard holds (and, at the close, empties the
// desktop's clipboard). Fails when the clipboard is not open.
BOOL WinEmptyClipbrd(HAB hab);

// Hands over CF_TEXT as CFI_POINTER: ulData is the address of a block from
// DosAllocSharedMem with OBJ_GIVEABLE. The clipboard takes the block over
// (DosFreeMem then refuses it) and frees it when its text is replaced or
// emptied, or the window system ends. The text ends at its NUL, or at the
// end of the block when it has none. Fails, leaving the block to the
// caller, when the clipboard is not open, the format is not CF_TEXT, the
// info is not CFI_POINTER, or ulData is no giveable block's address.
BOOL WinSetClipbrdData(HAB hab, ULONG_PTR ulData, ULONG fmt, ULONG rgfFmtInfo);

// The address of the CF_TEXT block the clipboard holds, 0 when it holds no
// text or is not open. When another program has put text on the desktop's
// clipboard since, that text is taken in (UTF-8, "\r\n" line ends) as a
// block of the clipboard's own. The block stays the clipboard's: read it
// before the close, never free it.
ULONG_PTR WinQueryClipbrdData(HAB hab, ULONG fmt);
