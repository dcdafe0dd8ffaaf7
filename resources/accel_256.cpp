// Keys of the main frame. Letters come twice: the character a key gives
// depends on Shift and Caps Lock, and either case should work.
#include "resources/menu_data.h"

namespace veltrix_resources {

namespace {
constexpr USHORT kCtrlChar = AF_CHAR | AF_CONTROL;
} // namespace

platform::pm::AccelTable mainAccelerators() {
    return {{
        {AF_VIRTUALKEY, VK_F3, 271}, // exit
        {AF_VIRTUALKEY, VK_F5, 114}, // process status
        {kCtrlChar, 'S', 381},
        {kCtrlChar, 's', 381}, // SWAPPER.DAT analysis
        {kCtrlChar, 'M', 382},
        {kCtrlChar, 'm', 382}, // memory analysis
        {kCtrlChar, 'P', 383},
        {kCtrlChar, 'p', 383}, // process analysis
        {kCtrlChar, 'W', 385},
        {kCtrlChar, 'w', 385}, // working set parameters
        {kCtrlChar, 'T', 386},
        {kCtrlChar, 't', 386}, // working set start
        {kCtrlChar, 'O', 387},
        {kCtrlChar, 'o', 387}, // working set stop
    }};
}

} // namespace veltrix_resources
