// The logging window's menu bar and its keys. The palette hints speak of
// the logging window; the font hint asks for a fixed-pitch font.
#include "resources/veltlog_resources.h"

#include "platform/pm/accel.h"
#include "platform/pm/dialog.h"
#include "platform/pm/help.h"
#include "platform/pm/input.h"
#include "platform/pm/resources.h"
#include "resources/menu_data.h"

namespace veltrix_resources {

platform::pm::DialogTemplate workingSetDialog(); // veltlog_dialog_200.cpp

using platform::pm::MenuTemplateItem;

namespace {

// Uses the same command ids as the popup menu's Theseus2 submenu but starts in a different state:
// the heading and Set parameters are enabled here, and only Start and Stop begin disabled. A
// command added to one list has to be added to the other by hand.
std::vector<MenuTemplateItem> theseus2Items() {
    return {text(IDM_SWAPPER_ANALYSIS, "~SWAPPER.DAT analysis\tCtrl+S"),
            text(IDM_MEMORY_ANALYSIS, "~Memory analysis\tCtrl+M"),
            text(IDM_PROCESS_ANALYSIS, "~Process analysis\tCtrl+P"),
            submenu(IDM_WORKING_SET, "~Working Set",
                    {text(IDM_WS_PARAMETERS, "~Set parameters\tCtrl+W"),
                     disabled(text(IDM_WS_START, "S~tart\tCtrl+T")),
                     disabled(text(IDM_WS_STOP, "St~op\tCtrl+O"))})};
}

} // namespace

// Nothing here is marked to stay open, so each choice closes the menu, even for the number format
// items that keep the popup menu open. Close sends IDM_EXIT, the id of the popup menu's Exit, so
// its effect depends on which window receives it. In the Font submenu the id IDM_HINT_CTRL carries
// the text "non-proportional font", so a hint's id does not tell its wording. The key names after
// the tabs are plain text and must be kept in step with logAccelerators.
platform::pm::MenuTemplate logMenu() {
    return {{
        submenu(IDM_LOG_FILE, "~File",
                {text(IDM_LOG_SAVE, "~Save\tF4"), text(IDM_EXIT, "~Close\tF3")}),
        submenu(IDM_LOG_EDIT, "~Edit",
                {text(IDM_LOG_CLEAR, "C~lear\tShift+Del"), text(IDM_LOG_COPY, "~Copy\tCtrl+Ins"),
                 text(IDM_LOG_TOP, "Move to ~Top\tCtrl+Home"),
                 text(IDM_LOG_BOTTOM, "Move to ~Bottom\tCtrl+End")}),
        submenu(IDM_LOG_OPTIONS, "~Options",
                {text(IDM_LOG_SHOW_EXTREMA, "S~how Extrema\tF2"),
                 text(IDM_LOG_AUTO_SCROLL, "~Auto Scroll\tF8"),
                 submenu(IDM_LOG_NUMBER_FORMAT, "~Number Format",
                         {text(IDM_UNIT_BYTE, "~Byte"), text(IDM_UNIT_KB, "~KB"),
                          text(IDM_UNIT_MB, "~MB"), text(IDM_ROUNDED_NUMBERS, "~Rounded")}),
                 submenu(IDM_TEXT_COLOR, "T~ext color",
                         {text(IDM_TEXT_PALETTE, "~Start Color Palette"),
                          hint(IDM_HINT_DRAG, "...then drag any color"),
                          hint(IDM_HINT_CTRL, "while pressing Ctrl key"),
                          hint(IDM_HINT_OVER, "over Logging window")}),
                 submenu(IDM_BACKGROUND_COLOR, "~Background Color",
                         {text(IDM_BACKGROUND_PALETTE, "~Start Color Palette"),
                          hint(IDM_HINT_DRAG, "...then drag any color"),
                          hint(IDM_HINT_OVER, "over Logging window")}),
                 submenu(IDM_FONT, "~Font",
                         {text(IDM_FONT_PALETTE, "~Start Font Palette"),
                          hint(IDM_HINT_DRAG, "...then drag any"),
                          hint(IDM_HINT_CTRL, "non-proportional font"),
                          hint(IDM_HINT_OVER, "over Logging window")})}),
        submenu(IDM_LOG_SYSTEM, "~System",
                {text(IDM_PROCESS_STATUS, "~Process Status\tF5"),
                 submenu(IDM_THESEUS2, "~Theseus2 functions", theseus2Items())}),
        submenu(IDM_HELP, "~Help",
                {sysCommand(SC_HELPINDEX, "Help ~index"),
                 sysCommand(SC_HELPEXTENDED, "~General help"), text(IDM_USING_HELP, "~Using help"),
                 sysCommand(SC_HELPKEYS, "~Keys help"), separator(),
                 text(IDM_PRODUCT_INFO_IN_HELP, "~Product information")}),
    }};
}

// Each entry gives the flags, the key and the command to send, which is the id of the matching
// menu item, so key and menu choice reach the same handler.
platform::pm::AccelTable logAccelerators() {
    // Character entries are matched by character code, so case matters: with Caps Lock on, Ctrl+S
    // can arrive as 'S' instead of 's'. Each letter therefore has two entries with the same
    // command, and a new letter key needs both.
    constexpr USHORT kCtrlChar = AF_CHAR | AF_CONTROL;
    return {{
        {AF_VIRTUALKEY, VK_F4, IDM_LOG_SAVE},
        {AF_VIRTUALKEY, VK_F3, IDM_EXIT},
        {AF_VIRTUALKEY | AF_SHIFT, VK_DELETE, IDM_LOG_CLEAR},
        {AF_VIRTUALKEY | AF_CONTROL, VK_INSERT, IDM_LOG_COPY},
        {AF_VIRTUALKEY | AF_CONTROL, VK_HOME, IDM_LOG_TOP},
        {AF_VIRTUALKEY | AF_CONTROL, VK_END, IDM_LOG_BOTTOM},
        {AF_VIRTUALKEY, VK_F2, IDM_LOG_SHOW_EXTREMA},
        {AF_VIRTUALKEY, VK_F8, IDM_LOG_AUTO_SCROLL},
        {AF_VIRTUALKEY, VK_F5, IDM_PROCESS_STATUS},
        {kCtrlChar, 'S', IDM_SWAPPER_ANALYSIS},
        {kCtrlChar, 's', IDM_SWAPPER_ANALYSIS},
        {kCtrlChar, 'M', IDM_MEMORY_ANALYSIS},
        {kCtrlChar, 'm', IDM_MEMORY_ANALYSIS},
        {kCtrlChar, 'P', IDM_PROCESS_ANALYSIS},
        {kCtrlChar, 'p', IDM_PROCESS_ANALYSIS},
        {kCtrlChar, 'W', IDM_WS_PARAMETERS},
        {kCtrlChar, 'w', IDM_WS_PARAMETERS},
        {kCtrlChar, 'T', IDM_WS_START},
        {kCtrlChar, 't', IDM_WS_START},
        {kCtrlChar, 'O', IDM_WS_STOP},
        {kCtrlChar, 'o', IDM_WS_STOP},
    }};
}

} // namespace veltrix_resources

void registerVeltlogResources(HMODULE hmod) {
    platform::pm::registerMenu(hmod, ID_LOG_WINDOW, veltrix_resources::logMenu());
    platform::pm::registerAccelTable(hmod, ID_LOG_WINDOW, veltrix_resources::logAccelerators());
    platform::pm::registerDialogTemplate(hmod, IDD_WS_PARAMETERS,
                                         veltrix_resources::workingSetDialog());
}
