// From the platform's font names to fonts we can show: "8.Helv" and
// "18.Tms Rmn Bold Italic" name-size texts, and FATTRS face names.
//
//   face (any case)                         kind   family shown by Qt
//   Helv, Helvetica                         Sans   Nimbus Sans (URW Helvetica)
//   Tms Rmn, Times New Roman, Times Roman   Serif  Nimbus Roman (URW Times)
//   Courier, System VIO, System Monospaced  Mono   DejaVu Sans Mono
//   any other: a family installed on the    as its name suggests ("Mono",
//   machine ("DejaVu Serif")                "Serif", ...; else Sans), shown
//                                           as itself, or as fontconfig's
//                                           substitute when it is missing
//
// "Bold" and "Italic" words at the end of the face (or ".Bold", ".Italic"
// after it) set weight and slant and stay part of the face name.
//
// System VIO sizes are the cell heights of a bitmap font in pixels, not
// points; they become a monospace point size whose line height is about the
// cell's, never below 6 points:
//
//   cell  8  10  12  14  16  18  20  24   (otherwise: round(cell * 0.6), min 6)
//   pt    6   6   7   8  10  11  12  14
#pragma once

#include "platform/pm/driver.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::pm {

// Face, kind and style of a face name ("Tms Rmn Bold Italic"); id and size unset.
FontRequest fontFromFace(std::string_view face);
// A name-size text, or nothing when it is not "<points>.<face>".
std::optional<FontRequest> fontFromNameSize(std::string_view nameSize);
// The point size a face is shown at for the size named with it.
int pointSizeForFace(std::string_view face, int namedSize);

} // namespace platform::pm
