// The program's bitmaps are kept as XPM pictures (C arrays of strings, made
// by scripts/draw-bitmaps.py) and turned into the window system's bitmaps
// when the resources are registered.
#pragma once

#include "platform/pm/bitmap_image.h"

#include <optional>

namespace veltrix_resources {

// An XPM picture ("<w> <h> <colours> <chars per pixel>", a "<chars> c
// #RRGGBB" line per colour, then the rows from the top) as a bitmap of 16
// colours when it has at most 16, else of 256. Nothing when the picture is
// malformed or has more than 256 colours.
std::optional<platform::pm::BitmapImage> bitmapFromXpm(const char* const* xpm, std::size_t lines);

} // namespace veltrix_resources
