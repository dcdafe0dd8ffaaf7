// Presentation spaces: logical fonts, metrics, text, fills, lines, colours and
// mixes over the driver's fonts and paint surfaces.
#include "platform/pm/core_state.h"
#include "platform/pm/font_names.h"
#include "platform/pm/gpi.h"
#include "platform/pm/ink.h"
#include "platform/pm/presparam.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform::pm {
namespace {

static_assert(kMixOverpaint == FM_OVERPAINT && kMixInvert == FM_INVERT,
              "drivers get the mixes as gpi.h numbers them");

// Handles count up from here and newSpace never steps back, so a released handle is not given to a
// later space.
constexpr HPS kFirstHps = 0x50000001;
constexpr HDC kScreenDevice = 1;
constexpr LONG kFontResolution = 96;
constexpr int kDefaultPointSize = 8;

// The default colour table of index mode.
constexpr std::array<ULONG, 16> kIndexColors = {
    0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0x000000,
    0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC};

// Values from here down to kLowestSysColor are system colours.
constexpr LONG kHighestSysColor = -4;
// Both ends belong to the range: resolveColor hands -4 and -50 themselves to WinQuerySysColor, and
// refuses -51.
constexpr LONG kLowestSysColor = -50;

PaintState& paint() {
    return state().paint;
}

// An unknown or already released handle gives null, which the callers turn into their own failure
// value.
PresentationSpace* findSpace(HPS hps) {
    auto& spaces = paint().spaces;
    auto it = spaces.find(hps);
    return it == spaces.end() ? nullptr : &it->second;
}

// A counter of zero means no handle was given out yet. fromBeginPaint settles who may end the
// space: WinEndPaint erases the ones marked true, WinReleasePS the others.
HPS newSpace(HWND hwnd, bool fromBeginPaint) {
    PaintState& p = paint();
    if (p.nextHps == 0) p.nextHps = kFirstHps;
    const HPS hps = p.nextHps++;
    PresentationSpace ps;
    ps.hwnd = hwnd;
    ps.fromBeginPaint = fromBeginPaint;
    p.spaces.emplace(hps, std::move(ps));
    return hps;
}

// Identifies a font by size, face and style: 8-point bold Helv gives "8.Helv|b", the plain one
// "8.Helv|". The family and id are left out, so requests that differ only there share one entry.
std::string registryKey(const FontRequest& f) {
    return std::to_string(f.pointSize) + '.' + f.face + (f.bold ? "|b" : "|") +
           (f.italic ? "i" : "");
}

// Returns the id of an equal font already registered, or appends a new one. The id is the index
// into both fonts and measures, so the two must grow together and entries must not be removed or
// reordered: logical fonts, byNameSize and the lMatch values given to callers all keep these ids.
int registerFont(FontRequest font) {
    FontRegistry& r = paint().registry;
    const std::string key = registryKey(font);
    for (std::size_t i = 0; i < r.fonts.size(); ++i)
        if (registryKey(r.fonts[i]) == key) return static_cast<int>(i);
    font.id = static_cast<int>(r.fonts.size());
    r.fonts.push_back(std::move(font));
    r.measures.emplace_back();
    return r.fonts.back().id;
}

// Takes only ids that registerFont returned; at() throws on others.
const FontRequest& fontOf(int id) {
    return paint().registry.fonts.at(static_cast<std::size_t>(id));
}

// Asks the driver on first use and keeps the answer in the font's slot, so registering a font
// costs no measurement until somebody needs it.
const FontMeasures& measuresOf(int id) {
    auto& slot = paint().registry.measures.at(static_cast<std::size_t>(id));
    if (!slot) slot = currentDriver().fontMeasures(fontOf(id));
    return *slot;
}

// External leading stays out, which makes this the same sum GpiQueryFontMetrics reports as
// lMaxBaselineExt, the value GpiCreateLogFont searches by.
LONG lineHeightOf(int id) {
    const FontMeasures& m = measuresOf(id);
    return m.ascent + m.descent;
}

// Caches the id under the exact string. A string that does not parse is cached too, under its own
// text with the default font's id, so it is parsed once. Two spellings of the same font still meet
// in one registry entry through registerFont.
int fontForNameSize(std::string_view nameSize) {
    FontRegistry& r = paint().registry;
    if (auto it = r.byNameSize.find(std::string(nameSize)); it != r.byNameSize.end())
        return it->second;
    auto font = fontFromNameSize(nameSize);
    if (!font) font = fontFromNameSize(kDefaultFontNameSize);
    const int id = registerFont(std::move(*font));
    r.byNameSize.emplace(std::string(nameSize), id);
    return id;
}

// The window's own font: its PP_FONTNAMESIZE or the nearest parent's.
int windowFontId(HWND hwnd) {
    // The buffer starts zeroed and the query is told one byte less than its size, so the name
    // stays terminated even when it fills the room.
    char name[256] = {};
    if (hwnd != HWND_DESKTOP &&
        WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, nullptr, sizeof name - 1, name, 0) > 0)
        return fontForNameSize(name);
    return fontForNameSize(kDefaultFontNameSize);
}

// The logical font chosen with GpiSetCharSet wins; without one the window's font is looked up
// afresh on every call, so a changed PP_FONTNAMESIZE shows in the next text drawn or measured.
int currentFontId(const PresentationSpace& ps) {
    if (ps.charSet != LCID_DEFAULT) {
        auto it = ps.logicalFonts.find(ps.charSet);
        if (it != ps.logicalFonts.end()) return it->second;
    }
    return windowFontId(ps.hwnd);
}

// The point size of `font` whose line height comes nearest `lineHeight`:
// line heights grow about linearly with size, so a guess from one
// measurement and a look at its neighbours finds it.
int pointSizeForLineHeight(FontRequest font, LONG lineHeight) {
    font.pointSize = 12;
    // At least 1, because the next line divides by it.
    const LONG at12 = std::max<LONG>(1, lineHeightOf(registerFont(font)));
    // If 12 points measure 16 high and 20 is wanted, the guess is 20 * 12 / 16 = 15, and the loop
    // tries 13 to 17. Each size tried stays in the registry, so a later search over the same sizes
    // needs no new measurement.
    const int guess = static_cast<int>(std::lround(lineHeight * 12.0 / at12));
    int best = 0;
    LONG bestDistance = 0;
    for (int size = std::max(1, guess - 2); size <= std::min(200, guess + 2); ++size) {
        font.pointSize = size;
        const LONG distance = std::labs(lineHeightOf(registerFont(font)) - lineHeight);
        // Strictly less, so of two sizes equally near the smaller one wins.
        if (best == 0 || distance < bestDistance) {
            best = size;
            bestDistance = distance;
        }
    }
    return best ? best : kDefaultPointSize;
}

// Turns a colour value into RGB, or nothing if it has no meaning in the space's mode. The named
// and system colours are tested first because they hold in both modes; only values from zero up
// depend on rgbMode. In index mode 1 is 0x0000FF, in RGB mode it is 0x000001.
std::optional<ULONG> resolveColor(const PresentationSpace& ps, LONG value) {
    switch (value) {
    case CLR_DEFAULT:
    case CLR_BLACK: return 0x000000;
    case CLR_WHITE: return 0xFFFFFF;
    default: break;
    }
    if (value <= kHighestSysColor && value >= kLowestSysColor)
        return static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, value, 0));
    if (value < 0) return std::nullopt;
    if (ps.rgbMode) {
        if (static_cast<ULONG>(value) > 0xFFFFFF) return std::nullopt;
        return static_cast<ULONG>(value);
    }
    // Index mode knows 0 to 15; larger values are refused, not wrapped round.
    if (static_cast<std::size_t>(value) >= kIndexColors.size()) return std::nullopt;
    return kIndexColors[static_cast<std::size_t>(value)];
}

// Where the space draws now: nothing outside its frame's paint.
PaintSurface* surfaceFor(const PresentationSpace& ps, PaintTarget& target) {
    // A desktop space never draws, but its text can still be measured, since the callers take null
    // as "skip the drawing" and carry on.
    if (ps.hwnd == HWND_DESKTOP) return nullptr;
    const HWND frame = topLevelFrameOf(ps.hwnd);
    if (!frame) return nullptr;
    PaintSurface* surface = currentDriver().paintSurface(frame);
    // Outside its frame's paint a space of WinGetPS still draws on a
    // control, which keeps it as its ink.
    if (!surface) return ps.fromBeginPaint ? nullptr : inkSurfaceFor(ps.hwnd, target);
    // From here on target is filled in frame coordinates: where the window's own origin lies, and
    // what part of the frame it may draw on.
    const Window* w = findWindow(ps.hwnd);
    if (!w) return nullptr;
    target.window = ps.hwnd;
    target.origin = {};
    // Adds up the offsets from the window to just below the frame. A control at (10,20) in a
    // client at (4,4) gets the origin (14,24), and with a size of 100 by 30 the clip
    // (14,24)-(114,54). For the frame itself the origin stays (0,0).
    for (const Window* p = w; p && p->hwnd != frame; p = findWindow(p->parent)) {
        target.origin.x += p->x;
        target.origin.y += p->y;
    }
    target.clip =
        RECTL{target.origin.x, target.origin.y, target.origin.x + w->cx, target.origin.y + w->cy};
    // The update rectangle is in window coordinates, so it is shifted by the origin before it
    // narrows the clip. If the two do not meet, a left edge can end up past the right one.
    if (ps.paintClip) {
        const RECTL& c = *ps.paintClip;
        target.clip.xLeft = std::max(target.clip.xLeft, target.origin.x + c.xLeft);
        target.clip.yBottom = std::max(target.clip.yBottom, target.origin.y + c.yBottom);
        target.clip.xRight = std::min(target.clip.xRight, target.origin.x + c.xRight);
        target.clip.yTop = std::min(target.clip.yTop, target.origin.y + c.yTop);
    }
    return surface;
}

// FM_DEFAULT becomes overpaint only here, on the way to the driver; the space keeps FM_DEFAULT so
// GpiQueryMix gives back what was set.
LONG drawingMix(const PresentationSpace& ps) {
    return ps.mix == FM_INVERT ? kMixInvert : kMixOverpaint;
}

// A null pointer is fine with a count of zero. The assert stops debug builds; with NDEBUG the
// return value makes the caller fail instead.
bool validText(LONG count, const char* text) {
    assert((count == 0 || text) && "text with a count needs its characters");
    return count >= 0 && (count == 0 || text);
}

} // namespace

// Sends the message from inside the driver's paint of the frame, so that the handler's
// WinBeginPaint and drawing calls can find the frame's surface. Without a frame it is sent
// directly.
MRESULT dispatchPaint(const QMSG& message) {
    const HWND frame = topLevelFrameOf(message.hwnd);
    if (!frame) return WinSendMsg(message.hwnd, message.msg, message.mp1, message.mp2);
    // Stays 0 if the driver does not run the callback. The callback holds references to this
    // variable and to the message, so it must run before paintFromQueue returns.
    MRESULT result = 0;
    currentDriver().paintFromQueue(frame, message.hwnd, [&] {
        result = WinSendMsg(message.hwnd, message.msg, message.mp1, message.mp2);
    });
    return result;
}

// Drops the window's spaces of both kinds. Handles still held for them then fail in findSpace like
// unknown ones.
void forgetPresentationSpacesOf(HWND hwnd) {
    std::erase_if(paint().spaces, [hwnd](const auto& entry) { return entry.second.hwnd == hwnd; });
}

PresentationSpace* findPresentationSpace(HPS hps) {
    return findSpace(hps);
}

PaintSurface* surfaceOfSpace(const PresentationSpace& ps, PaintTarget& target) {
    return surfaceFor(ps, target);
}

std::optional<ULONG> colorOfSpace(const PresentationSpace& ps, LONG value) {
    return resolveColor(ps, value);
}

} // namespace platform::pm

using namespace platform::pm;

// ---------------------------------------------------------------------------
// Presentation spaces

HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* prclPaint) {
    State& s = state();
    Window* w = findWindow(hwnd);
    if (!s.initialized || !w) return NULLHANDLE;
    // The pending mark goes first, whether or not the window has a surface to draw on now.
    s.paintPending.erase(hwnd);
    // Read before takeInvalid removes the region. With nothing invalid the whole window counts as
    // the update area.
    const RECTL update = invalidRectOf(hwnd).value_or(RECTL{0, 0, w->cx, w->cy});
    // Painted only where the space draws: a sent WM_PAINT leaves it invalid.
    const HWND frame = topLevelFrameOf(hwnd);
    if (frame && currentDriver().paintSurface(frame)) takeInvalid(hwnd);
    if (prclPaint) *prclPaint = update;
    HPS answer = hps;
    // A space the caller brought is bound to this window and remains the caller's. A null or
    // unknown handle gets a new space instead, which WinEndPaint destroys.
    if (PresentationSpace* own = findSpace(hps))
        own->hwnd = hwnd;
    else
        answer = newSpace(hwnd, true);
    // Looked up by handle because the space may just have been created. surfaceFor limits all
    // drawing to this rectangle until WinEndPaint.
    findSpace(answer)->paintClip = update;
    return answer;
}

// A space made by WinBeginPaint ends here. One the caller brought only loses its update clip, so
// it can go on drawing on the whole window.
BOOL WinEndPaint(HPS hps) {
    PresentationSpace* ps = findSpace(hps);
    if (!ps) return FALSE;
    if (ps->fromBeginPaint)
        paint().spaces.erase(hps);
    else
        ps->paintClip.reset();
    return TRUE;
}

HPS WinGetPS(HWND hwnd) {
    if (!state().initialized) return NULLHANDLE;
    if (hwnd != HWND_DESKTOP && !findWindow(hwnd)) return NULLHANDLE;
    // Passing false is what lets surfaceFor fall back to the control's ink when the frame is not
    // being painted.
    return newSpace(hwnd, false);
}

HPS WinGetScreenPS(HWND) {
    return WinGetPS(HWND_DESKTOP);
}

BOOL WinReleasePS(HPS hps) {
    PresentationSpace* ps = findSpace(hps);
    // A space from WinBeginPaint is refused and stays alive; only WinEndPaint ends it.
    if (!ps || ps->fromBeginPaint) return FALSE;
    paint().spaces.erase(hps);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Colours and mixes

BOOL GpiCreateLogColorTable(HPS hps, ULONG, LONG lFormat, LONG, LONG lCount, const LONG*) {
    PresentationSpace* ps = findSpace(hps);
    // Only the built-in tables are offered: a call that brings its own entries fails and changes
    // nothing.
    if (!ps || lCount != 0) return FALSE;
    if (lFormat != LCOLF_RGB && lFormat != LCOLF_DEFAULT) return FALSE;
    ps->rgbMode = lFormat == LCOLF_RGB;
    // The old number would mean another colour in the new mode, or none at all, so the colour
    // starts over.
    ps->color = CLR_DEFAULT;
    return TRUE;
}

BOOL GpiSetColor(HPS hps, LONG lColor) {
    PresentationSpace* ps = findSpace(hps);
    // Resolved here only to reject values without a meaning, leaving the old colour in place. The
    // space stores the value itself, so a system colour is looked up again at each drawing.
    if (!ps || !resolveColor(*ps, lColor)) return FALSE;
    ps->color = lColor;
    return TRUE;
}

LONG GpiQueryColor(HPS hps) {
    PresentationSpace* ps = findSpace(hps);
    return ps ? ps->color : CLR_DEFAULT;
}

BOOL GpiSetMix(HPS hps, LONG lMixMode) {
    PresentationSpace* ps = findSpace(hps);
    if (!ps) return FALSE;
    // Other mixes are refused and the previous one stays set.
    if (lMixMode != FM_DEFAULT && lMixMode != FM_OVERPAINT && lMixMode != FM_INVERT) return FALSE;
    ps->mix = lMixMode;
    return TRUE;
}

LONG GpiQueryMix(HPS hps) {
    PresentationSpace* ps = findSpace(hps);
    return ps ? ps->mix : FM_DEFAULT;
}

// Fills with overpaint whatever mix the space has. TRUE means the arguments were good, not that
// something was drawn: an empty rectangle or a space without a surface succeeds too.
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
    PresentationSpace* ps = findSpace(hps);
    if (!ps || !prcl) return FALSE;
    // Checked before the rectangle, so a bad colour fails even when there is nothing to fill.
    const auto rgb = resolveColor(*ps, lColor);
    if (!rgb) return FALSE;
    if (prcl->xRight <= prcl->xLeft || prcl->yTop <= prcl->yBottom) return TRUE;
    PaintTarget target;
    if (PaintSurface* surface = surfaceFor(*ps, target))
        surface->fillRect(target, *prcl, *rgb, kMixOverpaint);
    return TRUE;
}

LONG WinDrawText(HPS hps, LONG cchText, const char* lpchText, const RECTL* prcl, LONG clrFore,
                 LONG clrBack, ULONG flCmd) {
    PresentationSpace* ps = findSpace(hps);
    if (!ps || !prcl) return 0;
    std::string_view text;
    // A negative count means the text is zero-terminated; a null pointer counts as empty text.
    if (lpchText)
        text = cchText < 0 ? std::string_view(lpchText)
                           : std::string_view(lpchText, static_cast<std::size_t>(cchText));
    // Draws one line only: "ab\r\ncd" is cut to "ab" and the call returns 2. Without a line break
    // both finds give npos and the text stays whole.
    text = text.substr(0, std::min(text.find('\n'), text.find('\r')));
    const RECTL& r = *prcl;
    PaintTarget target;
    PaintSurface* surface = surfaceFor(*ps, target);
    // Comes before the test for empty text, so an empty string still clears its rectangle. A
    // background that does not resolve only skips the erasing.
    if (flCmd & DT_ERASERECT) {
        const auto back = resolveColor(*ps, clrBack);
        if (surface && back && r.xRight > r.xLeft && r.yTop > r.yBottom)
            surface->fillRect(target, r, *back, kMixOverpaint);
    }
    if (text.empty()) return 0;
    const int id = currentFontId(*ps);
    const FontMeasures& m = measuresOf(id);
    const LONG width = currentDriver().textWidth(fontOf(id), text);
    LONG x = r.xLeft;
    // In a rectangle from 0 to 100, text 40 wide starts at 30. Text wider than the rectangle
    // starts left of it and is cut by the clip below. DT_CENTER wins if DT_RIGHT is set as well.
    if (flCmd & DT_CENTER)
        x = r.xLeft + (r.xRight - r.xLeft - width) / 2;
    else if (flCmd & DT_RIGHT)
        x = r.xRight - width;
    // y is the baseline and grows upwards, so text at the top sits one ascent below yTop.
    LONG y = r.yTop - m.ascent; // DT_TOP
    // With a rectangle from 0 to 20, ascent 10 and descent 3, the baseline is (20 - 13) / 2 + 3 =
    // 6 and the text covers 3 to 16.
    if (flCmd & DT_VCENTER)
        y = r.yBottom + (r.yTop - r.yBottom - (m.ascent + m.descent)) / 2 + m.descent;
    else if (flCmd & DT_BOTTOM)
        y = r.yBottom + m.descent;
    if (surface) {
        // The text stays inside its rectangle.
        target.clip.xLeft = std::max(target.clip.xLeft, target.origin.x + r.xLeft);
        target.clip.yBottom = std::max(target.clip.yBottom, target.origin.y + r.yBottom);
        target.clip.xRight = std::min(target.clip.xRight, target.origin.x + r.xRight);
        target.clip.yTop = std::min(target.clip.yTop, target.origin.y + r.yTop);
        // DT_TEXTATTRS takes the space's own colour in place of clrFore. A colour that does not
        // resolve is drawn black, not reported.
        const auto fore = resolveColor(*ps, (flCmd & DT_TEXTATTRS) ? ps->color : clrFore);
        surface->drawText(target, fontOf(id), POINTL{x, y}, text, fore.value_or(0),
                          drawingMix(*ps));
    }
    // Counts the characters of the line even when there was no surface to draw them on.
    return static_cast<LONG>(text.size());
}

// ---------------------------------------------------------------------------
// Lines and the current position

BOOL GpiMove(HPS hps, const POINTL* pptl) {
    PresentationSpace* ps = findSpace(hps);
    if (!ps || !pptl) return FALSE;
    ps->position = *pptl;
    return TRUE;
}

BOOL GpiQueryCurrentPosition(HPS hps, POINTL* pptl) {
    PresentationSpace* ps = findSpace(hps);
    if (!ps || !pptl) return FALSE;
    *pptl = ps->position;
    return TRUE;
}

// Draws from the current position and then moves it to the end point, so successive calls form a
// connected path. The position moves even when nothing can be drawn.
LONG GpiLine(HPS hps, const POINTL* pptl) {
    PresentationSpace* ps = findSpace(hps);
    if (!ps || !pptl) return GPI_ERROR;
    const auto rgb = resolveColor(*ps, ps->color);
    PaintTarget target;
    if (PaintSurface* surface = surfaceFor(*ps, target))
        surface->drawLine(target, ps->position, *pptl, rgb.value_or(0), drawingMix(*ps));
    ps->position = *pptl;
    return GPI_OK;
}

// ---------------------------------------------------------------------------
// Fonts

LONG GpiCreateLogFont(HPS hps, const char*, LONG lcid, const FATTRS* pfat) {
    PresentationSpace* ps = findSpace(hps);
    // LCID_DEFAULT is outside this range, as it stands for the window's font and cannot be
    // redefined.
    if (!ps || !pfat || lcid < 1 || lcid > 254) return GPI_ERROR;
    // The name may fill the whole array without a terminator, so the search for its end stops at
    // FACESIZE.
    const std::string_view face(pfat->szFacename, strnlen(pfat->szFacename, FACESIZE));
    const auto& fonts = paint().registry.fonts;
    int id = -1;
    LONG answer = FONT_MATCH;
    // The metrics gave out the face cut to FACESIZE - 1 characters.
    if (pfat->lMatch > 0 && static_cast<std::size_t>(pfat->lMatch) <= fonts.size() &&
        std::string_view(fonts[static_cast<std::size_t>(pfat->lMatch - 1)].face)
                .substr(0, FACESIZE - 1) == face) {
        // lMatch is the id plus one, as GpiQueryFontMetrics reports it, and counts only if the
        // face agrees too. The registered font is then taken as it is: size and style flags in
        // pfat are ignored.
        id = pfat->lMatch - 1;
    } else if (face.empty()) {
        id = fontForNameSize(kDefaultFontNameSize);
        answer = FONT_DEFAULT;
    } else {
        FontRequest font = fontFromFace(face);
        // The flags can only add bold or italic; a style fontFromFace already set remains.
        font.bold = font.bold || (pfat->fsSelection & FATTR_SEL_BOLD);
        font.italic = font.italic || (pfat->fsSelection & FATTR_SEL_ITALIC);
        // A positive line height picks the size by measuring. Otherwise the size comes from the
        // face, with kDefaultPointSize passed along.
        font.pointSize = pfat->lMaxBaselineExt > 0
                             ? pointSizeForLineHeight(font, pfat->lMaxBaselineExt)
                             : pointSizeForFace(face, kDefaultPointSize);
        id = registerFont(std::move(font));
    }
    // Replaces any font the lcid had. If that lcid is the selected one, the next text already uses
    // the new font.
    ps->logicalFonts[lcid] = id;
    return answer;
}

BOOL GpiSetCharSet(HPS hps, LONG lcid) {
    PresentationSpace* ps = findSpace(hps);
    if (!ps) return FALSE;
    // The logical font must exist before it can be selected; a failed call keeps the previous
    // selection.
    if (lcid != LCID_DEFAULT && !ps->logicalFonts.count(lcid)) return FALSE;
    ps->charSet = lcid;
    return TRUE;
}

LONG GpiQueryCharSet(HPS hps) {
    PresentationSpace* ps = findSpace(hps);
    return ps ? ps->charSet : LCID_DEFAULT;
}

BOOL GpiDeleteSetId(HPS hps, LONG lcid) {
    PresentationSpace* ps = findSpace(hps);
    if (!ps) return FALSE;
    if (lcid == LCID_ALL) {
        ps->logicalFonts.clear();
        ps->charSet = LCID_DEFAULT;
        return TRUE;
    }
    if (!ps->logicalFonts.erase(lcid)) return FALSE;
    // Back to the window's font. If the deleted lcid stayed selected, GpiQueryCharSet would still
    // report it, and a font created later under the same number would be in use at once.
    if (ps->charSet == lcid) ps->charSet = LCID_DEFAULT;
    return TRUE;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, FONTMETRICS* pfm) {
    PresentationSpace* ps = findSpace(hps);
    if (!ps || !pfm || lMetricsLength <= 0) return FALSE;
    // Settled before any reference is taken, since finding the window's font can register a new
    // one and grow the registry.
    const int id = currentFontId(*ps);
    const FontRequest& font = fontOf(id);
    const FontMeasures& m = measuresOf(id);
    FONTMETRICS fm;
    std::strncpy(fm.szFamilyname, font.family.c_str(), FACESIZE - 1);
    std::strncpy(fm.szFacename, font.face.c_str(), FACESIZE - 1);
    // One more than the id, so that the first font is not reported as 0, which GpiCreateLogFont
    // reads as "no match".
    fm.lMatch = id + 1;
    // In tenths of a point: 8 points are reported as 80.
    fm.sNominalPointSize = static_cast<SHORT>(font.pointSize * 10);
    fm.fsType = m.fixedPitch ? FM_TYPE_FIXED : 0;
    fm.fsSelection =
        static_cast<USHORT>((font.bold ? FM_SEL_BOLD : 0) | (font.italic ? FM_SEL_ITALIC : 0));
    fm.fsDefn = FM_DEFN_OUTLINE;
    fm.lEmHeight = m.emHeight;
    fm.lEmInc = m.emIncrement;
    fm.lXHeight = m.xHeight;
    fm.lMaxAscender = m.ascent;
    fm.lMaxDescender = m.descent;
    fm.lMaxBaselineExt = m.ascent + m.descent;
    // The part of the line height beyond the em: ascent 13, descent 3 and em height 13 give 3. It
    // is held at 0 when the em is taller than the line.
    fm.lInternalLeading = std::max<LONG>(0, fm.lMaxBaselineExt - m.emHeight);
    fm.lExternalLeading = m.externalLeading;
    fm.lAveCharWidth = m.averageWidth;
    fm.lMaxCharInc = m.maxCharIncrement;
    // Copies no more than the caller's length, so a short buffer gets the leading fields only.
    // Bytes past the structure are left alone.
    std::memcpy(pfm, &fm,
                std::min<std::size_t>(static_cast<std::size_t>(lMetricsLength), sizeof fm));
    return TRUE;
}

// ---------------------------------------------------------------------------
// Text

BOOL GpiQueryTextBox(HPS hps, LONG lCount1, const char* pchString, LONG lCount2,
                     POINTL* aptlPoints) {
    PresentationSpace* ps = findSpace(hps);
    assert((lCount2 <= 0 || aptlPoints) && "GpiQueryTextBox needs room for the points");
    if (!ps || !validText(lCount1, pchString) || lCount2 <= 0 || !aptlPoints) return FALSE;
    const int id = currentFontId(*ps);
    const FontMeasures& m = measuresOf(id);
    // Without characters the driver is not asked, which keeps a permitted null pointer out of the
    // string view.
    const LONG width =
        lCount1
            ? currentDriver().textWidth(fontOf(id), {pchString, static_cast<std::size_t>(lCount1)})
            : 0;
    // Relative to the start of the baseline: top left, bottom left, top right, bottom right, and
    // last the point where following text would begin. A caller asking for fewer points gets the
    // first ones in this order.
    const POINTL box[TXTBOX_COUNT] = {
        {0, m.ascent}, {0, -m.descent}, {width, m.ascent}, {width, -m.descent}, {width, 0}};
    std::copy_n(box, std::min<LONG>(lCount2, TXTBOX_COUNT), aptlPoints);
    return TRUE;
}

LONG GpiCharStringAt(HPS hps, const POINTL* pptl, LONG lCount, const char* pchString) {
    PresentationSpace* ps = findSpace(hps);
    if (!ps || !pptl || !validText(lCount, pchString)) return GPI_ERROR;
    const int id = currentFontId(*ps);
    // An empty string stands in for null, which validText lets through only with a count of zero.
    const std::string_view text(pchString ? pchString : "", static_cast<std::size_t>(lCount));
    PaintTarget target;
    if (PaintSurface* surface = surfaceFor(*ps, target)) {
        const auto rgb = resolveColor(*ps, ps->color);
        surface->drawText(target, fontOf(id), *pptl, text, rgb.value_or(0), drawingMix(*ps));
    }
    // Measured even when nothing was drawn, so the position moves on by the text's width along the
    // baseline in either case.
    const LONG width = text.empty() ? 0 : currentDriver().textWidth(fontOf(id), text);
    ps->position = POINTL{pptl->x + width, pptl->y};
    return GPI_OK;
}

LONG GpiCharString(HPS hps, LONG lCount, const char* pchString) {
    PresentationSpace* ps = findSpace(hps);
    if (!ps) return GPI_ERROR;
    // A copy, so the callee does not read its start through a pointer into the position it
    // updates.
    const POINTL at = ps->position;
    return GpiCharStringAt(hps, &at, lCount, pchString);
}

// ---------------------------------------------------------------------------
// The screen device

HDC GpiQueryDevice(HPS hps) {
    // All spaces share the one screen device, so the handle only tells that the space exists.
    return findSpace(hps) ? kScreenDevice : NULLHANDLE;
}

BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, LONG* alArray) {
    // A count of zero succeeds and needs no array.
    if (hdc != kScreenDevice || !state().initialized || lCount < 0 || (lCount && !alArray))
        return FALSE;
    const ScreenSize screen = currentDriver().screenSize();
    for (LONG i = 0; i < lCount; ++i) {
        // Element i answers capability lStart + i, so one call can read a run of them. Those not
        // listed here are filled with 0 and the call still succeeds.
        switch (lStart + i) {
        case CAPS_WIDTH: alArray[i] = screen.cx; break;
        case CAPS_HEIGHT: alArray[i] = screen.cy; break;
        case CAPS_HORIZONTAL_FONT_RES:
        case CAPS_VERTICAL_FONT_RES: alArray[i] = kFontResolution; break;
        default: alArray[i] = 0; break;
        }
    }
    return TRUE;
}
