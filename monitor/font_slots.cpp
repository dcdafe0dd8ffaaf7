#include "monitor/font_slots.h"

#include "monitor/display.h"
#include "monitor/main_window.h"
#include "platform/dos/dos.h"
#include "platform/pm/desktop.h"
#include "platform/pm/pm.h"
#include "platform/pm/presparam.h"

#include <algorithm>
#include <cstring>

FontSlot fontSlots[kFontSlots];
FONTMETRICS lastFontMetrics;
LONG driveLineHeight = 0;
LONG driveDescender = 0;

namespace {

char lastDroppedFont[kFontNameSize] = {};
int lastDropSlot = 0; // the slot a drop beside every column falls back to

// The slots filled so far: the drive table's are filled when it is first
// shown, since loading a font costs memory the one-line display never uses.
bool slotFilled[kFontSlots] = {};
bool filling = false; // the window's font changes to measure a slot, no drop

void fillSlot(int slot, const FONTMETRICS& fm) {
    slotFilled[slot] = true;
    FontSlot& s = fontSlots[slot];
    s.fattrs = FATTRS{};
    s.fattrs.usRecordLength = 56;
    s.fattrs.lMatch = fm.lMatch;
    std::memcpy(s.fattrs.szFacename, fm.szFacename, sizeof s.fattrs.szFacename);
    s.fattrs.szFacename[sizeof s.fattrs.szFacename - 1] = '\0';
    s.fattrs.idRegistry = fm.idRegistry;
    s.fattrs.lMaxBaselineExt = fm.lMaxBaselineExt;
    s.fattrs.lAveCharWidth = fm.lAveCharWidth;
    s.maxDescender = fm.lMaxDescender;
    s.charBox.cx = MAKEFIXED(static_cast<SHORT>(fm.lEmHeight & 0xFFFF), 0);
    s.charBox.cy = MAKEFIXED(static_cast<SHORT>(fm.lEmInc & 0xFFFF), 0);
}

void recomputeDriveLine(int lastSlot) {
    driveLineHeight = 0;
    driveDescender = 0;
    for (int i = 1; i <= lastSlot; ++i) {
        driveLineHeight = std::max(driveLineHeight, fontSlots[i].fattrs.lMaxBaselineExt);
        driveDescender = std::max(driveDescender, fontSlots[i].maxDescender);
    }
}

void takeColour(HWND client, ULONG id, LONG& setting, LONG systemFallback) {
    ULONG rgb = 0;
    // Only the colour itself is kept: bits above it (an alpha channel set
    // by someone) would make it no colour to paint with, nor to save.
    if (WinQueryPresParam(client, id, 0, nullptr, sizeof rgb, &rgb, 0) == sizeof rgb)
        setting = static_cast<LONG>(rgb & 0xFFFFFF);
    else
        setting = WinQuerySysColor(HWND_DESKTOP, systemFallback, 0);
}

// The slot under the pointer of the drop (frame coordinates).
int slotUnderPointer(SHORT x, SHORT y) {
    const DropLayout layout = Display_DropLayout();
    if (y > layout.firstLineBaseline || !StartMaximized) return 0;
    if (y > layout.driveAreaHeight) return 7;
    LONG edge = 0;
    for (int column = 0; column < 6; ++column) {
        edge += layout.columnWidth[column];
        if (x < edge) return column + 1;
    }
    return lastDropSlot;
}

void takeFont(HWND client) {
    const ULONG n = WinQueryPresParam(client, PP_FONTNAMESIZE, 0, nullptr, sizeof lastDroppedFont,
                                      lastDroppedFont, 0);
    // A name that fills the whole field without its end would be saved cut
    // short, and the next start would look for another font: it is not taken.
    const bool fits = std::memchr(lastDroppedFont, '\0', n) != nullptr;
    lastDroppedFont[sizeof lastDroppedFont - 1] = '\0';
    HPS hps = WinGetPS(client);
    GpiQueryFontMetrics(hps, sizeof lastFontMetrics, &lastFontMetrics);
    WinReleasePS(hps);
    if (filling) return;
    Display_ResetAlternateWidth();

    const SHORT y = mainWindow.hitY;
    if (y <= 0 || !fits) return;
    const SHORT x = mainWindow.hitX;
    const int slot = slotUnderPointer(x, y);
    lastDropSlot = slot;
    fillSlot(slot, lastFontMetrics);
    std::memcpy(FontNameSize[slot], lastDroppedFont, sizeof FontNameSize[slot]);
    recomputeDriveLine(6);
}

// The window's font becomes the slot's; its change hands us the metrics.
void fillFromWindowFont(HWND client, int slot) {
    filling = true;
    WinSetPresParam(client, PP_FONTNAMESIZE, kFontNameSize, FontNameSize[slot]);
    filling = false;
    fillSlot(slot, lastFontMetrics);
}

} // namespace

void FontSlots_Build(HWND client) {
    std::fill(std::begin(slotFilled), std::end(slotFilled), false);
    fillFromWindowFont(client, 0);
    const ULONG background = static_cast<ULONG>(ColorBackGround);
    WinSetPresParam(client, PP_BACKGROUNDCOLOR, sizeof background, &background);
}

void FontSlots_BuildDriveTable(HWND client) {
    bool any = false;
    for (int i = 1; i < kFontSlots; ++i)
        if (!slotFilled[i]) {
            fillFromWindowFont(client, i);
            any = true;
        }
    if (any) recomputeDriveLine(7);
}

void FontSlots_PresParamChanged(HWND client, ULONG id) {
    if (filling) {
        if (id == PP_FONTNAMESIZE) takeFont(client);
        return;
    }
    switch (id) {
    case PP_BACKGROUNDCOLOR: takeColour(client, id, ColorBackGround, SYSCLR_WINDOW); break;
    case PP_FOREGROUNDCOLOR: takeColour(client, id, ColorForeGround, SYSCLR_OUTPUTTEXT); break;
    case PP_FONTNAMESIZE: takeFont(client); break;
    default: return;
    }
    WinInvalidateRect(client, nullptr, FALSE);
}

const char* FontSlots_ColorPaletteFor(ULONG minorVersion) {
    return minorVersion >= 30 ? "<WP_HIRESCLRPAL>" : "<WP_CLRPAL>";
}

void FontSlots_OpenColorPalette() {
    ULONG minor = 0;
    DosQuerySysInfo(QSV_VERSION_MINOR, QSV_VERSION_MINOR, &minor, sizeof minor);
    WinSetObjectData(WinQueryObject(FontSlots_ColorPaletteFor(minor)), "OPEN=DEFAULT;");
}

void FontSlots_OpenFontPalette() {
    WinSetObjectData(WinQueryObject("<WP_FNTPAL>"), "OPEN=DEFAULT;");
}
