// Keys of the main frame. Letters come twice: the character a key gives
// depends on Shift and Caps Lock, and either case should work.
#include "resources/menu_data.h"

#include "resources/veltrix_ids.h"

#include "resources/veltrix_ids.h"

namespace veltrix_resources {

namespace {
constexpr USHORT kCtrlChar = AF_CHAR | AF_CONTROL;
} // namespace

platform::pm::AccelTable mainAccelerators() {
    return {{
        {AF_VIRTUALKEY, VK_F3, IDM_EXIT},           // exit
        {AF_VIRTUALKEY, VK_F5, IDM_PROCESS_STATUS}, // process status
        {kCtrlChar, 'S', IDM_SWAPPER_ANALYSIS},
        {kCtrlChar, 's', IDM_SWAPPER_ANALYSIS}, // SWAPPER.DAT analysis
        {kCtrlChar, 'M', IDM_MEMORY_ANALYSIS},
        {kCtrlChar, 'm', IDM_MEMORY_ANALYSIS}, // memory analysis
        {kCtrlChar, 'P', IDM_PROCESS_ANALYSIS},
        {kCtrlChar, 'p', IDM_PROCESS_ANALYSIS}, // process analysis
        {kCtrlChar, 'W', IDM_WS_PARAMETERS},
        {kCtrlChar, 'w', IDM_WS_PARAMETERS}, // working set parameters
        {kCtrlChar, 'T', IDM_WS_START},
        {kCtrlChar, 't', IDM_WS_START}, // working set start
        {kCtrlChar, 'O', IDM_WS_STOP},
        {kCtrlChar, 'o', IDM_WS_STOP}, // working set stop
    }};
}

} // namespace veltrix_resources
