// The program's bitmaps, drawn by scripts/draw-bitmaps.py.
#include "resources/veltrix_ids.h"
#include "resources/xpm.h"

#include "platform/pm/bitmap.h"

#include <cassert>
#include <iterator>

namespace veltrix_resources {
namespace {

#include "resources/bitmaps/bitmap_263.xpm"
#include "resources/bitmaps/bitmap_268.xpm"
#include "resources/bitmaps/bitmap_269.xpm"
#include "resources/bitmaps/bitmap_270.xpm"
#include "resources/bitmaps/bitmap_306.xpm"
#include "resources/bitmaps/bitmap_900.xpm"
#include "resources/bitmaps/bitmap_901.xpm"
#include "resources/bitmaps/bitmap_902.xpm"
#include "resources/bitmaps/bitmap_903.xpm"
#include "resources/bitmaps/bitmap_904.xpm"
#include "resources/bitmaps/bitmap_905.xpm"
#include "resources/bitmaps/bitmap_906.xpm"
#include "resources/bitmaps/bitmap_907.xpm"
#include "resources/bitmaps/bitmap_908.xpm"
#include "resources/bitmaps/bitmap_909.xpm"
#include "resources/bitmaps/bitmap_910.xpm"

// A pointer to the XPM strings does not carry their number, so the count is stored beside it.
struct Picture {
    ULONG id;
    const char* const* xpm;
    std::size_t lines;
};

// The number serves as the id and, pasted into the name, selects the array: 263 gives bitmap_263.
// std::size must see the array itself, before it becomes a pointer.
#define VELTRIX_PICTURE(n) {n, bitmap_##n, std::size(bitmap_##n)}
const Picture kPictures[] = {
    VELTRIX_PICTURE(263), VELTRIX_PICTURE(268), VELTRIX_PICTURE(269), VELTRIX_PICTURE(270),
    VELTRIX_PICTURE(306), VELTRIX_PICTURE(900), VELTRIX_PICTURE(901), VELTRIX_PICTURE(902),
    VELTRIX_PICTURE(903), VELTRIX_PICTURE(904), VELTRIX_PICTURE(905), VELTRIX_PICTURE(906),
    VELTRIX_PICTURE(907), VELTRIX_PICTURE(908), VELTRIX_PICTURE(909), VELTRIX_PICTURE(910),
};
#undef VELTRIX_PICTURE

} // namespace

// Parses each picture and registers it for the module under its id.
void registerBitmaps(HMODULE module) {
    for (const Picture& p : kPictures) {
        auto bitmap = bitmapFromXpm(p.xpm, p.lines);
        // A malformed picture stops a build with assertions on. With NDEBUG defined the assert is
        // gone, and the test below leaves that picture out while the others are still registered.
        assert(bitmap && "a bitmap of the program is a malformed XPM picture");
        if (bitmap) platform::pm::registerBitmap(module, p.id, std::move(*bitmap));
    }
}

} // namespace veltrix_resources
