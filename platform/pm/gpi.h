// Painting: presentation spaces, logical fonts and their metrics, text,
// filled rectangles, lines, colours and mixes, and the screen device.
//
// Coordinates are the window's own: origin at its bottom left, y up. A
// presentation space draws only while the screen paints its window's frame
// (the WM_PAINT a Qt paint event sends; on the test driver also one
// dispatched from the queue); at any other time it measures exactly the same
// but draws nowhere, so a WM_PAINT sent by the program still measures and
// resizes. The exception is a space of WinGetPS on a dialog control, whose
// drawing stays on the control until it paints again (ink.h). Drawing is
// clipped to the window. Bitmaps and area-fill patterns: bitmap.h.
#pragma once

#include "platform/base_types.h"

using HDC = LHANDLE;

// 16.16 fixed point.
using FIXED = LONG;
constexpr FIXED MAKEFIXED(SHORT intPart, USHORT fraction) {
    return static_cast<FIXED>((static_cast<ULONG>(static_cast<USHORT>(intPart)) << 16) | fraction);
}
constexpr SHORT FIXEDINT(FIXED f) {
    return static_cast<SHORT>(static_cast<ULONG>(f) >> 16);
}

struct SIZEF {
    FIXED cx = 0;
    FIXED cy = 0;
};

constexpr LONG GPI_ERROR = 0;
constexpr LONG GPI_OK = 1;

// ---------------------------------------------------------------------------
// Presentation spaces

// Starts painting `hwnd`: answers a presentation space for the window (or
// `hps` when the caller brings its own) and, in *prclPaint, the area to
// paint: the bounding rectangle of what was invalidated in the window since
// its last paint, or the whole window when nothing was (a WM_PAINT the
// program sends itself, a paint the screen asks for). Drawing is clipped to
// that area. A paint waiting in the queue for the window is taken as done;
// the invalid area is taken as painted only when the space draws on the
// screen (see above), so a sent WM_PAINT loses no pixels.
HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* prclPaint);
BOOL WinEndPaint(HPS hps);
// A presentation space for the window outside WM_PAINT (HWND_DESKTOP: the screen).
HPS WinGetPS(HWND hwnd);
HPS WinGetScreenPS(HWND hwndDesktop);
BOOL WinReleasePS(HPS hps);

// Paints now, in `hwnd` and the windows inside it, what is invalid there,
// instead of when the queue is next empty.
BOOL WinUpdateWindow(HWND hwnd);

// Regions are not kept: an update region handle is always NULLHANDLE.
using HRGN = LHANDLE;
constexpr ULONG SW_SCROLLCHILDREN = 0x0001; // not supported: children stay where they are
constexpr ULONG SW_INVALIDATERGN = 0x0002;
constexpr LONG RGN_ERROR = 0;
constexpr LONG RGN_NULL = 1;
constexpr LONG RGN_RECT = 2;
// Moves what `hwnd` shows inside *prclScroll (the whole window when null)
// by (dx, dy) pixels, y up, clipped to *prclClip (the whole window when
// null): the pixels move on the screen and are not painted again. What an
// invalid area of the window inside the scrolled rectangle covered moves
// with it. *prclUpdate (when given) gets the bounding rectangle of what the
// move uncovered, which SW_INVALIDATERGN invalidates. Answers RGN_NULL when
// nothing was uncovered, RGN_RECT when something was, RGN_ERROR for a bad
// window or a region handle.
LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL* prclScroll, const RECTL* prclClip,
                     HRGN hrgnUpdate, RECTL* prclUpdate, ULONG fs);

// ---------------------------------------------------------------------------
// Colours and mixes

// Index mode (the default): colours are indexes of the default table below.
// RGB mode (GpiCreateLogColorTable with LCOLF_RGB): colours are 0xRRGGBB.
// In both modes CLR_BLACK, CLR_WHITE, CLR_DEFAULT and the system colours
// (SYSCLR_*, see presparam.h) keep their meaning.
constexpr LONG CLR_DEFAULT = -3;
constexpr LONG CLR_WHITE = -2;
constexpr LONG CLR_BLACK = -1;
constexpr LONG CLR_BACKGROUND = 0;
constexpr LONG CLR_BLUE = 1;
constexpr LONG CLR_RED = 2;
constexpr LONG CLR_PINK = 3;
constexpr LONG CLR_GREEN = 4;
constexpr LONG CLR_CYAN = 5;
constexpr LONG CLR_YELLOW = 6;
constexpr LONG CLR_NEUTRAL = 7;
constexpr LONG CLR_DARKGRAY = 8;
constexpr LONG CLR_DARKBLUE = 9;
constexpr LONG CLR_DARKRED = 10;
constexpr LONG CLR_DARKPINK = 11;
constexpr LONG CLR_DARKGREEN = 12;
constexpr LONG CLR_DARKCYAN = 13;
constexpr LONG CLR_BROWN = 14;
constexpr LONG CLR_PALEGRAY = 15;

constexpr ULONG LCOL_RESET = 0x0001;
constexpr LONG LCOLF_DEFAULT = 0;
constexpr LONG LCOLF_RGB = 3;
// Switches the colour mode (LCOLF_RGB or LCOLF_DEFAULT; no table entries).
// The current colour goes back to CLR_DEFAULT.
BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                            const LONG* alTable);

BOOL GpiSetColor(HPS hps, LONG lColor);
LONG GpiQueryColor(HPS hps);

// Mixes for text, lines and GpiSetMix's other primitives. FM_INVERT turns
// every pixel the primitive covers into its inverse, whatever the colour.
constexpr LONG FM_DEFAULT = 0;
constexpr LONG FM_OVERPAINT = 2;
constexpr LONG FM_INVERT = 6;
BOOL GpiSetMix(HPS hps, LONG lMixMode);
LONG GpiQueryMix(HPS hps);

// Fills [xLeft, xRight) x [yBottom, yTop) with the colour (overpaint,
// whatever the mix).
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor);

// Text alignment in WinDrawText's rectangle (and in a static's style).
constexpr ULONG DT_LEFT = 0x0000;
constexpr ULONG DT_TOP = 0x0000;
constexpr ULONG DT_TEXTATTRS = 0x0040; // the space's colour instead of clrFore / clrBack
constexpr ULONG DT_CENTER = 0x0100;
constexpr ULONG DT_RIGHT = 0x0200;
constexpr ULONG DT_VCENTER = 0x0400;
constexpr ULONG DT_BOTTOM = 0x0800;
constexpr ULONG DT_ERASERECT = 0x8000; // fill the rectangle with clrBack first
// Draws one line of text (cchText bytes, -1: up to its NUL) in the current
// font inside *prcl, aligned as flCmd says, in colour clrFore (a colour of
// the space's mode). The text is cut at a line break. Answers the number
// of bytes drawn.
LONG WinDrawText(HPS hps, LONG cchText, const char* lpchText, const RECTL* prcl, LONG clrFore,
                 LONG clrBack, ULONG flCmd);

// ---------------------------------------------------------------------------
// Lines and the current position

BOOL GpiMove(HPS hps, const POINTL* pptl);
BOOL GpiQueryCurrentPosition(HPS hps, POINTL* pptl);
// A one-pixel line from the current position to *pptl, both ends included;
// the end becomes the current position.
LONG GpiLine(HPS hps, const POINTL* pptl);

// ---------------------------------------------------------------------------
// Fonts

constexpr LONG FACESIZE = 32;
constexpr LONG LCID_DEFAULT = 0;
constexpr LONG LCID_ALL = -1;

constexpr USHORT FATTR_SEL_ITALIC = 0x0001;
constexpr USHORT FATTR_SEL_BOLD = 0x0020;

// What a logical font asks for. A font is found by lMatch when it is one of
// the match numbers GpiQueryFontMetrics gave out (with the same face name);
// otherwise by face name (Bold and Italic in the name or in fsSelection) and
// the size whose line height comes nearest lMaxBaselineExt (8 points when 0).
struct FATTRS {
    USHORT usRecordLength = sizeof(FATTRS);
    USHORT fsSelection = 0;
    LONG lMatch = 0;
    char szFacename[FACESIZE] = {};
    USHORT idRegistry = 0;
    USHORT usCodePage = 0;
    LONG lMaxBaselineExt = 0;
    LONG lAveCharWidth = 0;
    USHORT fsType = 0;
    USHORT fsFontUse = 0;
};

// The program stores 56 as the record length, as the platform's record is long.
static_assert(sizeof(FATTRS) == 56, "FATTRS keeps its 56 bytes");

constexpr LONG FONT_DEFAULT = 1;
constexpr LONG FONT_MATCH = 2;
// Creates logical font `lcid` (1 to 254) in the space: FONT_MATCH when the
// font was found, FONT_DEFAULT when the face was empty and the default font
// was taken, GPI_ERROR for a bad id or record. An id in use is replaced.
LONG GpiCreateLogFont(HPS hps, const char* pName, LONG lcid, const FATTRS* pfat);
// Selects a logical font; LCID_DEFAULT is the window's own font.
BOOL GpiSetCharSet(HPS hps, LONG lcid);
LONG GpiQueryCharSet(HPS hps);
// Deletes one logical font, or all with LCID_ALL; a deleted current font
// gives way to the window's own.
BOOL GpiDeleteSetId(HPS hps, LONG lcid);

constexpr USHORT FM_TYPE_FIXED = 0x0001;
constexpr USHORT FM_SEL_ITALIC = 0x0001;
constexpr USHORT FM_SEL_BOLD = 0x0020;
constexpr USHORT FM_DEFN_OUTLINE = 0x0001;

// Metrics of the current font, in pixels. lMaxBaselineExt (the line height)
// is ascender + descender; lMatch names this exact font for a later FATTRS.
struct FONTMETRICS {
    char szFamilyname[FACESIZE] = {}; // "Tms Rmn"
    char szFacename[FACESIZE] = {};   // "Tms Rmn Bold Italic", as the font was named
    LONG lMatch = 0;
    USHORT idRegistry = 0;
    USHORT usCodePage = 0;
    SHORT sNominalPointSize = 0; // in tenths of a point
    USHORT fsType = 0;           // FM_TYPE_FIXED for fixed pitch
    USHORT fsSelection = 0;      // FM_SEL_BOLD, FM_SEL_ITALIC
    USHORT fsDefn = 0;
    LONG lEmHeight = 0; // the em square's height
    LONG lEmInc = 0;    // horizontal advance of "M"
    LONG lXHeight = 0;
    LONG lMaxAscender = 0;
    LONG lMaxDescender = 0;
    LONG lMaxBaselineExt = 0;
    LONG lInternalLeading = 0;
    LONG lExternalLeading = 0;
    LONG lAveCharWidth = 0;
    LONG lMaxCharInc = 0;
};

// Copies min(lMetricsLength, sizeof(FONTMETRICS)) bytes of the metrics.
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, FONTMETRICS* pfm);

// ---------------------------------------------------------------------------
// Text

constexpr LONG TXTBOX_TOPLEFT = 0;
constexpr LONG TXTBOX_BOTTOMLEFT = 1;
constexpr LONG TXTBOX_TOPRIGHT = 2;
constexpr LONG TXTBOX_BOTTOMRIGHT = 3;
constexpr LONG TXTBOX_CONCAT = 4;
constexpr LONG TXTBOX_COUNT = 5;

// The box of lCount1 characters relative to the start of their baseline:
// top = the ascender, bottom = minus the descender, right = the advance width;
// TXTBOX_CONCAT is where the next text would start. lCount2 points are
// filled (at most TXTBOX_COUNT).
BOOL GpiQueryTextBox(HPS hps, LONG lCount1, const char* pchString, LONG lCount2,
                     POINTL* aptlPoints);
// Draws lCount characters with their baseline starting at *pptl (at the
// current position for GpiCharString); the current position moves to the
// end of the text.
LONG GpiCharStringAt(HPS hps, const POINTL* pptl, LONG lCount, const char* pchString);
LONG GpiCharString(HPS hps, LONG lCount, const char* pchString);

// ---------------------------------------------------------------------------
// The screen device

constexpr LONG CAPS_HEIGHT = 4;
constexpr LONG CAPS_WIDTH = 5;
constexpr LONG CAPS_HORIZONTAL_FONT_RES = 6;
constexpr LONG CAPS_VERTICAL_FONT_RES = 7;

// Every presentation space here is on the screen device.
HDC GpiQueryDevice(HPS hps);
// Fills alArray[0..lCount) with the capabilities from lStart on: the
// screen's size in pixels and its font resolution (96 dots per inch, the
// resolution our point sizes are taken at). Unknown ones answer 0.
BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, LONG* alArray);
