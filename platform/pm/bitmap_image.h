// What drivers are given to show of bitmaps and area-fill patterns: a
// module's bitmap as palette indices, and an 8 by 8 pattern.
#pragma once

#include "platform/base_types.h"

#include <array>
#include <memory>
#include <vector>

namespace platform::pm {

// A bitmap resource at its natural size. Rows go from the bottom up, as the
// platform's coordinates do; each pixel is an index into the palette.
struct BitmapImage {
    HMODULE module = 0;
    ULONG id = 0;
    LONG cx = 0;
    LONG cy = 0;
    USHORT bitCount = 0;        // 4: 16 colours, 8: 256 colours
    std::vector<ULONG> palette; // 0xRRGGBB
    std::vector<BYTE> pixels;   // cx * cy indices, the bottom row first

    // The colour at (x, y), counted from the lower left corner.
    ULONG rgbAt(LONG x, LONG y) const {
        const BYTE index = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(cx) +
                                  static_cast<std::size_t>(x)];
        return index < palette.size() ? palette[index] : 0;
    }
};

// Bitmaps stay shared by the handles loaded from them and by what drew them,
// so that a handle released right after drawing leaves the drawing intact.
using SharedBitmap = std::shared_ptr<const BitmapImage>;

// An area-fill pattern: eight rows of eight bits, the top row first, bit 7
// the leftmost pixel. A window's pattern starts at the window's origin: the
// pixel (x, y) takes bit 7 - x % 8 of row 7 - y % 8.
struct AreaPattern {
    LONG symbol = 0;
    std::array<BYTE, 8> rows{};

    bool setAt(LONG x, LONG y) const {
        const LONG col = ((x % 8) + 8) % 8;
        const LONG row = 7 - ((y % 8) + 8) % 8;
        return (rows[static_cast<std::size_t>(row)] >> (7 - col)) & 1;
    }
    bool operator==(const AreaPattern&) const = default;
};

// How a pattern meets the pixels it covers (raster operations without a
// source): copied over them, or ORed into them.
inline constexpr LONG kRopPatternCopy = 0xF0;
inline constexpr LONG kRopPatternOr = 0xFA;

} // namespace platform::pm
