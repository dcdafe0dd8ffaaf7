/*
 * Turns an XPM picture held as strings into an indexed bitmap, all or nothing: one bad line
 * discards the whole result. The header fixes how many lines must follow. Colour lines fill the
 * palette and a map from pixel characters to palette positions, through which the rows are then
 * translated.
 */
#include "resources/xpm.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace veltrix_resources {
namespace {

bool readNumbers(std::string_view text, long (&out)[4]) {
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (long& n : out) {
        while (p < end && *p == ' ')
            ++p;
        const auto [next, error] = std::from_chars(p, end, n);
        // Zero and negatives are refused here, so the caller can cast sizes to unsigned; text
        // after the fourth number is ignored.
        if (error != std::errc() || n <= 0) return false;
        p = next;
    }
    return true;
}

bool readColour(std::string_view text, ULONG& rgb) {
    const std::size_t c = text.find(" c #");
    // Four characters of " c #" plus exactly six digits: " c #FF0000" has c = 0 and size 10.
    if (c == std::string_view::npos || text.size() != c + 10) return false;
    const std::string_view hex = text.substr(c + 4);
    const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
    // Parsing stops at the first non-hex character, so without the end check "12G456" would pass
    // as 0x12.
    return error == std::errc() && end == hex.data() + hex.size();
}

} // namespace

std::optional<platform::pm::BitmapImage> bitmapFromXpm(const char* const* xpm, std::size_t lines) {
    long header[4] = {};
    if (!xpm || lines == 0 || !readNumbers(xpm[0], header)) return std::nullopt;
    const long width = header[0], height = header[1], colours = header[2], cpp = header[3];
    // These limits keep the sums and products below small, and the exact line count keeps every
    // xpm index in range: 16 rows and 3 colours need 20 lines.
    if (colours > 256 || cpp > 2 || width > 4096 || height > 4096 ||
        lines != static_cast<std::size_t>(1 + colours + height))
        return std::nullopt;
    platform::pm::BitmapImage b;
    b.cx = width;
    b.cy = height;
    b.bitCount = colours <= 16 ? 4 : 8;
    std::map<std::string, BYTE> index;
    for (long i = 0; i < colours; ++i) {
        const std::string_view line = xpm[1 + i];
        ULONG rgb = 0;
        // The length test must come first, as substr throws past the end. A repeated pixel code is
        // refused too.
        if (line.size() < static_cast<std::size_t>(cpp) || !readColour(line.substr(cpp), rgb) ||
            !index.emplace(std::string(line.substr(0, cpp)), static_cast<BYTE>(i)).second)
            return std::nullopt;
        b.palette.push_back(rgb);
    }
    // One byte per pixel, even when bitCount is 4.
    b.pixels.resize(static_cast<std::size_t>(width * height));
    for (long row = 0; row < height; ++row) {
        const std::string_view line = xpm[1 + colours + row];
        if (line.size() != static_cast<std::size_t>(width * cpp)) return std::nullopt;
        // XPM rows go from the top, a bitmap's from the bottom.
        const long y = height - 1 - row;
        for (long x = 0; x < width; ++x) {
            auto it = index.find(std::string(line.substr(static_cast<std::size_t>(x * cpp), cpp)));
            if (it == index.end()) return std::nullopt;
            b.pixels[static_cast<std::size_t>(y * width + x)] = it->second;
        }
    }
    return b;
}

} // namespace veltrix_resources
