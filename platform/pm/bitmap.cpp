// Bitmap resources and handles, drawing them, and area-fill patterns.
#include "platform/pm/bitmap.h"

#include "platform/pm/core_state.h"

#include <map>
#include <utility>

namespace platform::pm {
namespace {

using Key = std::pair<HMODULE, ULONG>;

// Bitmaps by module and id. This table and the handle table in the paint state each hold their own
// shared pointer, so an entry can go from one while the other keeps the image alive.
std::map<Key, SharedBitmap>& resources() {
    static std::map<Key, SharedBitmap> table;
    return table;
}

constexpr LHANDLE kFirstBitmap = 0x60000001;

// The rank of each bit: a pattern that sets n bits sets those ranked below
// n. The eighths go by (col + 3 row) % 8, taken in the order 0 4 2 6 1 5 3 7,
// so that every multiple of eight gives each row and each column its share
// (four eighths: a checkerboard); within an eighth the rows go in that
// order too.
int rankOf(std::size_t row, std::size_t col) {
    // The order is its own inverse: kOrder[r] is also where residue r comes.
    static constexpr int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // In one row the eight columns give eight different residues, and the rows differ in the
    // second term, so the 64 ranks are 0 to 63, each used once. Row 1, column 2 has residue 5 and
    // gets 8 * 5 + 4 = 44.
    return 8 * kOrder[(col + 3 * row) % 8] + kOrder[row];
}

// Ranks run from 0 to 63, so 0 bits leaves the pattern clear and 64 fills it. With 4 bits, only
// residue 0 in rows 0, 2, 4 and 6 qualifies, which gives the row bytes 0x80, 0x20, 0x08 and 0x02.
AreaPattern patternWithBits(LONG symbol, int bits) {
    AreaPattern p;
    p.symbol = symbol;
    for (std::size_t row = 0; row < 8; ++row)
        for (std::size_t col = 0; col < 8; ++col)
            if (rankOf(row, col) < bits) p.rows[row] |= static_cast<BYTE>(0x80 >> col);
    return p;
}

// Symbols 9 to 14 are refused here because areaPattern would turn them into a solid fill without
// complaint.
bool knownPattern(LONG symbol) {
    return (symbol >= PATSYM_DEFAULT && symbol <= PATSYM_DENSE8) || symbol == PATSYM_NOSHADE ||
           symbol == PATSYM_SOLID;
}

} // namespace

void registerBitmap(HMODULE hmod, ULONG id, BitmapImage bitmap) {
    bitmap.module = hmod;
    bitmap.id = id;
    // Only the table's pointer is replaced; the old image is not touched, as loaded handles may
    // still point to it.
    resources()[{hmod, id}] = std::make_shared<const BitmapImage>(std::move(bitmap));
}

SharedBitmap findBitmap(HMODULE hmod, ULONG id) {
    auto it = resources().find({hmod, id});
    return it == resources().end() ? nullptr : it->second;
}

// Takes away the resources only: handles already loaded from the module go on working until they
// are deleted.
void forgetModuleBitmaps(HMODULE hmod) {
    std::erase_if(resources(), [hmod](const auto& e) { return e.first.first == hmod; });
}

SharedBitmap bitmapOfHandle(HBITMAP hbm) {
    if (!state().initialized) return nullptr;
    auto& bitmaps = state().paint.bitmaps;
    auto it = bitmaps.find(hbm);
    return it == bitmaps.end() ? nullptr : it->second;
}

AreaPattern areaPattern(LONG symbol) {
    // Symbol 1 sets 56 bits, symbol 4 sets 32 and symbol 7 sets 8. The formula would give 0 for
    // symbol 8, the same as PATSYM_NOSHADE, so that one gets 4.
    if (symbol >= PATSYM_DENSE1 && symbol <= PATSYM_DENSE8)
        return patternWithBits(symbol, symbol == PATSYM_DENSE8 ? 4 : 64 - 8 * symbol);
    if (symbol == PATSYM_NOSHADE) return patternWithBits(symbol, 0);
    return patternWithBits(symbol, 64);
}

} // namespace platform::pm

using namespace platform::pm;

HBITMAP GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG id, LONG lWidth, LONG lHeight) {
    if (!findPresentationSpace(hps) || lWidth != 0 || lHeight != 0) return NULLHANDLE;
    SharedBitmap bitmap = findBitmap(hmod, id);
    if (!bitmap) return NULLHANDLE;
    PaintState& p = state().paint;
    // Zero means no handle has been given out yet. The counter then only moves up, so two loads of
    // one bitmap get two handles, each deleted on its own.
    if (p.nextBitmap == 0) p.nextBitmap = kFirstBitmap;
    const HBITMAP hbm = p.nextBitmap++;
    p.bitmaps.emplace(hbm, std::move(bitmap));
    return hbm;
}

BOOL GpiDeleteBitmap(HBITMAP hbm) {
    if (!state().initialized) return FALSE;
    return state().paint.bitmaps.erase(hbm) ? TRUE : FALSE;
}

BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, BITMAPINFOHEADER2* pbmp) {
    const SharedBitmap b = bitmapOfHandle(hbm);
    if (!b || !pbmp) return FALSE;
    pbmp->cbFix = sizeof(BITMAPINFOHEADER2);
    pbmp->cx = static_cast<ULONG>(b->cx);
    pbmp->cy = static_cast<ULONG>(b->cy);
    pbmp->cPlanes = 1;
    pbmp->cBitCount = b->bitCount;
    return TRUE;
}

BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL* pwrcSrc, const POINTL* pptlDst, LONG,
                   LONG, ULONG fl) {
    const PresentationSpace* ps = findPresentationSpace(hpsDst);
    const SharedBitmap bitmap = bitmapOfHandle(hbm);
    if (!ps || !bitmap || !pptlDst || pwrcSrc || fl != DBM_NORMAL) return FALSE;
    PaintTarget target;
    // A space without a surface to draw on is no error: nothing is drawn and the call still
    // succeeds.
    if (PaintSurface* surface = surfaceOfSpace(*ps, target))
        surface->drawBitmap(target, bitmap, *pptlDst);
    return TRUE;
}

BOOL GpiSetPattern(HPS hps, LONG lPatternSymbol) {
    PresentationSpace* ps = findPresentationSpace(hps);
    if (!ps || !knownPattern(lPatternSymbol)) return FALSE;
    ps->pattern = lPatternSymbol;
    return TRUE;
}

LONG GpiQueryPattern(HPS hps) {
    const PresentationSpace* ps = findPresentationSpace(hps);
    return ps ? ps->pattern : PATSYM_DEFAULT;
}

BOOL GpiSetBackColor(HPS hps, LONG lColor) {
    PresentationSpace* ps = findPresentationSpace(hps);
    // The colour must resolve now, but the value is stored as given and resolved again at each
    // fill.
    if (!ps || !colorOfSpace(*ps, lColor)) return FALSE;
    ps->backColor = lColor;
    return TRUE;
}

LONG GpiQueryBackColor(HPS hps) {
    const PresentationSpace* ps = findPresentationSpace(hps);
    return ps ? ps->backColor : CLR_BACKGROUND;
}

LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, const POINTL* aptlPoints, LONG lRop,
               ULONG) {
    const PresentationSpace* ps = findPresentationSpace(hpsTarget);
    if (!ps || hpsSource != NULLHANDLE || lCount != 2 || !aptlPoints) return GPI_ERROR;
    if (lRop != ROP_PATCOPY && lRop != ROP_PATOR) return GPI_ERROR;
    const RECTL rect{aptlPoints[0].x, aptlPoints[0].y, aptlPoints[1].x, aptlPoints[1].y};
    // Checked after the arguments, so an empty or inverted rectangle succeeds without drawing,
    // while a bad operation fails even then. From (0, 0) to (8, 8) covers 64 pixels; from (8, 0)
    // to (8, 8) covers none.
    if (rect.xRight <= rect.xLeft || rect.yTop <= rect.yBottom) return GPI_OK;
    const ULONG fore = colorOfSpace(*ps, ps->color).value_or(0);
    const ULONG back = colorOfSpace(*ps, ps->backColor).value_or(0xFFFFFF);
    PaintTarget target;
    if (PaintSurface* surface = surfaceOfSpace(*ps, target))
        surface->fillPattern(target, rect, areaPattern(ps->pattern), fore, back,
                             lRop == ROP_PATOR ? kRopPatternOr : kRopPatternCopy);
    return GPI_OK;
}
