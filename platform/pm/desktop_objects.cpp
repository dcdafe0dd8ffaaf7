// The desktop's palette objects and what their windows offer.
#include "platform/pm/desktop.h"

#include "platform/pm/core_state.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string_view>

namespace platform::pm {
namespace {

// Resolves a palette's object id to a fixed handle, then turns a setup string for that handle into
// a request to the driver to open the palette's window. A caller gets the handle from
// WinQueryObject and passes it to WinSetObjectData, which parses the whole string before it calls
// the driver, so a rejected string opens nothing. What the palettes contain is computed
// separately, from the arguments alone. Ids, setup keys and face names are compared without regard
// to case.
constexpr HOBJECT kColorPalette = 0x70000001;
constexpr HOBJECT kHiResColorPalette = 0x70000002;
constexpr HOBJECT kFontPalette = 0x70000003;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

bool sameText(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts matter because toupper is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// A colour of the hue circle: h in 0..5 sixths, at full saturation, scaled
// to `level` of 255.
ULONG hue(int step, int steps, int level) {
    // Step 3 of 8 gives h = 2.25, so sector 2 with f = 0.25: red 0, green full, blue a quarter. At
    // level 255 blue is 63.75, which the added 0.5 rounds to 64, and the colour is 0x00FF40.
    const double h = 6.0 * step / steps;
    const int sector = static_cast<int>(h) % 6;
    const double f = h - static_cast<int>(h);
    const auto c = [level](double v) { return static_cast<ULONG>(v * level + 0.5); };
    ULONG r = 0, g = 0, b = 0;
    switch (sector) {
    case 0: r = c(1), g = c(f), b = 0; break;
    case 1: r = c(1 - f), g = c(1), b = 0; break;
    case 2: r = 0, g = c(1), b = c(f); break;
    case 3: r = 0, g = c(1 - f), b = c(1); break;
    case 4: r = c(f), g = 0, b = c(1); break;
    default: r = c(1), g = 0, b = c(1 - f); break;
    }
    return (r << 16) | (g << 8) | b;
}

bool printableAscii(std::string_view s) {
    // Bytes of 0x80 and above fail whichever way char is signed: as negative values they miss the
    // lower bound, as large ones the upper.
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

} // namespace

std::vector<ULONG> paletteColors(DesktopPalette palette) {
    if (palette == DesktopPalette::Color) {
        // The default colour table's sixteen, then four more of the desktop's.
        return {0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0x000000,
                0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC,
                0xFF8000, 0x80FF00, 0x0080FF, 0xFFC0C0};
    }
    // Rows of twelve hues would not fit eight columns: six rows of eight
    // hues at falling brightness, then a row of greys.
    std::vector<ULONG> colours;
    for (int level : {255, 224, 192, 160, 128, 96})
        for (int step = 0; step < kPaletteColumns; ++step)
            colours.push_back(hue(step, kPaletteColumns, level));
    for (int i = 0; i < kPaletteColumns; ++i) {
        // Runs from white down to black: i = 0 gives 255, i = 1 gives 1530 / 7 = 218, i = 7 gives
        // 0. Multiplying before dividing keeps the integer division from losing the steps.
        const ULONG g = static_cast<ULONG>(255 * (kPaletteColumns - 1 - i) / (kPaletteColumns - 1));
        colours.push_back((g << 16) | (g << 8) | g);
    }
    return colours;
}

std::vector<std::string> paletteFontFaces(const std::vector<std::string>& installed) {
    std::vector<std::string> faces = {"Helv",         "Helv Bold",   "Helv Italic", "Tms Rmn",
                                      "Tms Rmn Bold", "Tms Rmn Italic", "Courier",  "Courier Bold",
                                      "System VIO"};
    // "24." and the NUL leave 76 bytes of the 80 for the face.
    constexpr std::size_t kLongestFace = 76;
    // Folds case just as the sort below does, so "courier" and "Courier" count as one face.
    std::set<std::string, bool (*)(const std::string&, const std::string&)> seen(
        [](const std::string& a, const std::string& b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                [](char x, char y) {
                                                    return std::toupper(static_cast<unsigned char>(x)) <
                                                           std::toupper(static_cast<unsigned char>(y));
                                                });
        });
    // With the classic faces in the set from the start, an installed family of the same name is
    // dropped below instead of being listed twice.
    for (const std::string& f : faces)
        seen.insert(f);
    std::vector<std::string> families;
    for (const std::string& name : installed) {
        const std::string_view family = trimmed(name);
        if (family.empty() || family.size() > kLongestFace || !printableAscii(family)) continue;
        // When two installed families differ in case alone, the spelling that comes first in the
        // input is kept.
        if (!seen.insert(std::string(family)).second) continue;
        families.emplace_back(family);
    }
    // The installed families are sorted apart from the classic faces, which keep their own order
    // at the front.
    std::sort(families.begin(), families.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) {
                                                return std::toupper(static_cast<unsigned char>(x)) <
                                                       std::toupper(static_cast<unsigned char>(y));
                                            });
    });
    faces.insert(faces.end(), families.begin(), families.end());
    return faces;
}

} // namespace platform::pm

using namespace platform::pm;

HOBJECT WinQueryObject(const char* pszObjectID) {
    if (!pszObjectID) return NULLHANDLE;
    const std::string_view id(pszObjectID);
    if (sameText(id, "<WP_CLRPAL>")) return kColorPalette;
    if (sameText(id, "<WP_HIRESCLRPAL>")) return kHiResColorPalette;
    if (sameText(id, "<WP_FNTPAL>")) return kFontPalette;
    return NULLHANDLE;
}

BOOL WinSetObjectData(HOBJECT hObject, const char* pszSetupString) {
    DesktopPalette palette;
    switch (hObject) {
    case kColorPalette: palette = DesktopPalette::Color; break;
    case kHiResColorPalette: palette = DesktopPalette::HiResColor; break;
    case kFontPalette: palette = DesktopPalette::Font; break;
    default: return FALSE;
    }
    if (!pszSetupString || !state().initialized) return FALSE;
    bool open = false;
    std::string_view rest(pszSetupString);
    while (!rest.empty()) {
        // Without a ';' find returns npos, and the min turns that into the rest of the string. For
        // "OPEN=DEFAULT" end is 12, and the min on the removal below cuts 13 back to 12, leaving
        // rest empty and ending the loop.
        const std::size_t end = std::min(rest.find(';'), rest.size());
        const std::string_view pair = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos) continue;
        if (!sameText(trimmed(pair.substr(0, eq)), "OPEN")) continue;
        // Another view fails the whole call, even after an earlier OPEN=DEFAULT in the same
        // string. That is why the loop just sets a flag and the driver is called after it.
        if (!sameText(trimmed(pair.substr(eq + 1)), "DEFAULT")) return FALSE;
        open = true;
    }
    // Repeated OPEN pairs open the palette once, and a string without one still succeeds.
    if (open) state().driver->paletteOpened(palette);
    return TRUE;
}
