// The desktop's palette objects: a colour palette (classic and high
// resolution) and a font palette, opened by their object ids. They are small
// windows of the desktop's own that the user drags colours and fonts from
// onto our windows (drops: driver.h, driverDrop).
#pragma once

#include "platform/pm/driver.h"

#include <string>
#include <vector>

using HOBJECT = LHANDLE;

// "<WP_CLRPAL>", "<WP_HIRESCLRPAL>" or "<WP_FNTPAL>": the object's handle;
// NULLHANDLE for any other id.
HOBJECT WinQueryObject(const char* pszObjectID);
// Applies a setup string of "KEY=VALUE;" pairs to the object. "OPEN=DEFAULT"
// opens its window (or brings it to the front); other keys are ignored.
// FALSE for an unknown object or an OPEN of another view.
BOOL WinSetObjectData(HOBJECT hObject, const char* pszSetupString);

namespace platform::pm {

// What a colour palette offers, swatch by swatch (0xRRGGBB), in the order
// its window shows them: the classic one the sixteen colours of the default
// colour table and a few more; the high-resolution one a grid of hues and
// greys, kPaletteColumns to a row.
inline constexpr int kPaletteColumns = 8;
std::vector<ULONG> paletteColors(DesktopPalette palette);

// The font palette: the sizes it offers, and the faces for `installed`
// families: our classic faces first, then each installed family whose name
// is printable ASCII and leaves room for a size in an 80-byte name-size
// text, sorted and without repeats.
inline constexpr int kPaletteFontSizes[] = {6, 8, 9, 10, 12, 14, 18, 24};
inline constexpr int kPaletteDefaultFontSize = 10;
std::vector<std::string> paletteFontFaces(const std::vector<std::string>& installed);

} // namespace platform::pm
