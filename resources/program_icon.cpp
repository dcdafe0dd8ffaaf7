// The program's icon: the PNG files of resources/icons, built in.
#include "resources/veltrix_resources.h"

// program_icon_data.cpp, made by the build.
extern const unsigned char kIcon16[], kIcon32[], kIcon48[], kIcon64[];
extern const unsigned long kIcon16Size, kIcon32Size, kIcon48Size, kIcon64Size;

namespace {

std::vector<BYTE> bytesOf(const unsigned char* bytes, unsigned long size) {
    return std::vector<BYTE>(bytes, bytes + size);
}

} // namespace

platform::pm::IconImage programIcon() {
    platform::pm::IconImage icon;
    icon.png = bytesOf(kIcon32, kIcon32Size);
    icon.otherSizes = {bytesOf(kIcon16, kIcon16Size), bytesOf(kIcon48, kIcon48Size),
                       bytesOf(kIcon64, kIcon64Size)};
    return icon;
}
