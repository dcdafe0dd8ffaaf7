// Bitmaps and area-fill patterns: bitmap resources of a module, loaded into
// handles and drawn at their natural size; the pattern, colour and
// background colour of a presentation space, and the block transfers that
// fill a rectangle with the pattern; statics that show a bitmap.
#pragma once

#include "platform/pm/bitmap_image.h"
#include "platform/pm/gpi.h"

using HBITMAP = LHANDLE;

namespace platform::pm {

// Registering again under the same module and id replaces the bitmap; the
// handles loaded from the old one keep drawing it.
void registerBitmap(HMODULE hmod, ULONG id, BitmapImage bitmap);
SharedBitmap findBitmap(HMODULE hmod, ULONG id);
void forgetModuleBitmaps(HMODULE hmod);
// The bitmap behind a handle of GpiLoadBitmap, or null.
SharedBitmap bitmapOfHandle(HBITMAP hbm);

} // namespace platform::pm

// ---------------------------------------------------------------------------
// Bitmaps

// Loads bitmap `id` of module `hmod` (0: the program) at its natural size
// (lWidth and lHeight 0; scaling is not offered). NULLHANDLE when there is
// no such bitmap.
HBITMAP GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG id, LONG lWidth, LONG lHeight);
BOOL GpiDeleteBitmap(HBITMAP hbm);

struct BITMAPINFOHEADER2 {
    ULONG cbFix = sizeof(BITMAPINFOHEADER2);
    ULONG cx = 0;
    ULONG cy = 0;
    USHORT cPlanes = 1;
    USHORT cBitCount = 0; // 4: 16 colours, 8: 256 colours
};
BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, BITMAPINFOHEADER2* pbmp);

constexpr ULONG DBM_NORMAL = 0x0000;
// Draws the whole bitmap (pwrcSrc NULL) at its natural size with its lower
// left corner at *pptlDst, in the space's window coordinates, clipped to the
// window. Only DBM_NORMAL; the colours matter only for one-bit bitmaps,
// which are not offered.
BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL* pwrcSrc, const POINTL* pptlDst,
                   LONG clrFore, LONG clrBack, ULONG fl);

// ---------------------------------------------------------------------------
// Area-fill patterns
//
// The dense patterns go from nearly solid (1) to nearly empty (8): pattern
// n sets 64 - 8n of its 64 bits (4 for 8), spread evenly.

constexpr LONG PATSYM_DEFAULT = 0; // solid
constexpr LONG PATSYM_DENSE1 = 1;
constexpr LONG PATSYM_DENSE2 = 2;
constexpr LONG PATSYM_DENSE3 = 3;
constexpr LONG PATSYM_DENSE4 = 4;
constexpr LONG PATSYM_DENSE5 = 5;
constexpr LONG PATSYM_DENSE6 = 6;
constexpr LONG PATSYM_DENSE7 = 7;
constexpr LONG PATSYM_DENSE8 = 8;
constexpr LONG PATSYM_NOSHADE = 15; // no bit set
constexpr LONG PATSYM_SOLID = 16;   // every bit set

BOOL GpiSetPattern(HPS hps, LONG lPatternSymbol);
LONG GpiQueryPattern(HPS hps);
// The colour of a pattern's clear bits (CLR_BACKGROUND until set); its set
// bits take the colour of GpiSetColor.
BOOL GpiSetBackColor(HPS hps, LONG lColor);
LONG GpiQueryBackColor(HPS hps);

namespace platform::pm {
// The bits of a pattern symbol (PATSYM_DEFAULT is solid).
AreaPattern areaPattern(LONG symbol);
} // namespace platform::pm

// Raster operations without a source: the pattern copied, or ORed into the
// target's pixels.
constexpr LONG ROP_PATCOPY = 0x00F0;
constexpr LONG ROP_PATOR = 0x00FA;
constexpr ULONG BBO_OR = 0;
constexpr ULONG BBO_AND = 1;
constexpr ULONG BBO_IGNORE = 2;

// Fills the target rectangle from aptlPoints[0] (lower left, included) to
// aptlPoints[1] (upper right, excluded), in window coordinates, with the
// current pattern in the current colours, combined with the pixels there by
// lRop. Only target rectangles (lCount 2, hpsSource NULLHANDLE) and the two
// raster operations above; GPI_ERROR for anything else.
LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, const POINTL* aptlPoints, LONG lRop,
               ULONG flOptions);

// ---------------------------------------------------------------------------
// Statics that show a bitmap: an SS_BITMAP static whose text is "#<id>"
// shows that bitmap of its frame's module at its lower left corner, clipped
// to the static. SM_SETHANDLE gives it another one (mp1 a handle of
// GpiLoadBitmap, 0: none), which stays shown after the handle is deleted.
constexpr ULONG SS_BITMAP = 0x0004;
constexpr ULONG SM_SETHANDLE = 0x0100;
constexpr ULONG SM_QUERYHANDLE = 0x0101; // the handle last set, 0 for the template's
