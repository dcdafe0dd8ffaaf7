#include "resources/veltrix_resources.h"

#include "resources/menu_data.h"

#include "platform/pm/desktop_hints.h"
#include "platform/pm/dialog.h"

namespace veltrix_resources {
platform::pm::DialogTemplate alarmDialog();       // dialog_700.cpp
platform::pm::DialogTemplate processListDialog(); // dialog_200.cpp
platform::pm::DialogTemplate productInfoDialog(); // dialog_260.cpp
void registerBitmaps(HMODULE module);             // bitmaps.cpp
} // namespace veltrix_resources

void registerVeltrixResources() {
    using namespace platform::pm;
    constexpr HMODULE kProgram = 0;
    registerMenu(kProgram, ID_POPUP_MENU, veltrix_resources::popupMenu());
    registerAccelTable(kProgram, ID_MAIN_WINDOW, veltrix_resources::mainAccelerators());
    registerHelpTable(kProgram, ID_HELP_TABLE, veltrix_resources::helpTable());
    registerHelpSubTable(kProgram, ID_HELP_MENUS, veltrix_resources::menuHelp());
    registerHelpSubTable(kProgram, ID_HELP_PROCLIST, veltrix_resources::processListHelp());
    registerDialogTemplate(kProgram, IDD_ALARM, veltrix_resources::alarmDialog());
    registerDialogTemplate(kProgram, IDD_PROCESS_LIST, veltrix_resources::processListDialog());
    registerDialogTemplate(kProgram, IDD_PRODUCT_INFO, veltrix_resources::productInfoDialog());
    veltrix_resources::registerBitmaps(kProgram);
    setProgramIcon(programIcon());
}
