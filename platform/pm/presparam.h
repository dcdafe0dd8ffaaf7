// Presentation parameters (a window's font and colours, inherited from its
// parents) and the system colours.
#pragma once

#include "platform/base_types.h"

// Colours are 4-byte RGB values (0xRRGGBB); the font is a name-size text such
// as "8.Helv" or "18.Tms Rmn Bold Italic", kept with its terminating NUL.
constexpr ULONG PP_FOREGROUNDCOLOR = 1;
constexpr ULONG PP_BACKGROUNDCOLOR = 3;
constexpr ULONG PP_FONTNAMESIZE = 15;

// The font of a window without PP_FONTNAMESIZE anywhere up its parents.
inline constexpr const char* kDefaultFontNameSize = "8.Helv";

// Sets the parameter on the window and sends it WM_PRESPARAMCHANGED (mp1 =
// the id) before returning, once per call even when the value is the same.
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, const void* pbParam);

// Looks for id1, then id2 (0: none), on the window and, unless QPF_NOINHERIT,
// on its parents. Copies at most cbBuf bytes of the first found, stores its
// id in *pulId (may be null) and answers the number of bytes copied: 0 when
// neither is set.
constexpr ULONG QPF_NOINHERIT = 0x0001;
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, ULONG* pulId, ULONG cbBuf, void* pbBuf,
                        ULONG fs);

// Removes the window's own value; WM_PRESPARAMCHANGED follows when there was one.
BOOL WinRemovePresParam(HWND hwnd, ULONG id);

// System colours. They are also valid colour values in a presentation space
// in either colour mode.
constexpr LONG SYSCLR_INACTIVEBORDER = -14;
constexpr LONG SYSCLR_WINDOW = -20;
constexpr LONG SYSCLR_ACTIVETITLE = -23;
constexpr LONG SYSCLR_OUTPUTTEXT = -27;
constexpr LONG SYSCLR_ACTIVETITLETEXT = -28;

// The colour as RGB (0xRRGGBB), from the desktop's palette; 0 for an id this
// system does not know.
LONG WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG lReserved);
