// The eight fonts of the main window's display and how dropped colours and
// fonts become settings.
#pragma once

#include "platform/pm/gpi.h"
#include "settings/settings.h"

// Slot 0 the first line, 1 drive letters, 2 free space, 3 size,
// 4 percentage, 5 file system, 6 volume label, 7 the header lines.
// In a presentation space slot n is logical font n + 1.
struct FontSlot {
    FATTRS fattrs;
    SIZEF charBox;
    LONG maxDescender = 0;
};

extern FontSlot fontSlots[kFontSlots];
// The metrics of the font last taken over.
extern FONTMETRICS lastFontMetrics;
// The drive table's line height and descender: the largest of slots 1 to 6.
extern LONG driveLineHeight;
extern LONG driveDescender;

// Where the last paint put things, for choosing the slot under a dropped font.
struct DropLayout {
    LONG firstLineBaseline = 0;
    LONG driveAreaHeight = 0;
    LONG columnWidth[6] = {};
};

// At creation: the first line's font applied to the client as its font,
// and its slot filled from that font's metrics; then the background colour.
void FontSlots_Build(HWND client);
// The drive table's slots not filled yet are filled so, at the first paint
// of the maximized display: the one-line display never loads their fonts,
// and the window shows before they load.
void FontSlots_BuildDriveTable(HWND client);

// WM_PRESPARAMCHANGED of the main window: a dropped colour or font.
void FontSlots_PresParamChanged(HWND client, ULONG id);

// The palettes the menu opens for the user to drag from: the colour
// palette the system's version offers (the high-resolution one from minor
// version 30 on, the classic one before), and the font palette. A palette
// the desktop lacks is ignored.
const char* FontSlots_ColorPaletteFor(ULONG minorVersion);
void FontSlots_OpenColorPalette();
void FontSlots_OpenFontPalette();
