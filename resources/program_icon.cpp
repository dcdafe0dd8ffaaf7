// The program's icon: the pictures of resources/icons, built in as pixels.
#include "resources/veltrix_resources.h"

#include <cstdint>

// program_icon_data.cpp, made by the build.
extern const std::uint32_t kIcon16[], kIcon32[], kIcon48[], kIcon64[];
extern const long kIcon16Width, kIcon16Height, kIcon32Width, kIcon32Height, kIcon48Width,
    kIcon48Height, kIcon64Width, kIcon64Height;

namespace {

platform::pm::IconImage pictureOf(const std::uint32_t* argb, long cx, long cy) {
    platform::pm::IconImage icon;
    icon.cx = cx;
    icon.cy = cy;
    icon.argb.assign(argb, argb + cx * cy);
    return icon;
}

} // namespace

platform::pm::IconImage programIcon() {
    platform::pm::IconImage icon = pictureOf(kIcon32, kIcon32Width, kIcon32Height);
    icon.otherSizes = {pictureOf(kIcon16, kIcon16Width, kIcon16Height),
                       pictureOf(kIcon48, kIcon48Width, kIcon48Height),
                       pictureOf(kIcon64, kIcon64Width, kIcon64Height)};
    return icon;
}
