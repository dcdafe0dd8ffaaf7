// A module of its own, loaded by the module resources test as a program
// loads the logging module: it finds its handle, registers its resources
// under it and makes a frame that takes them from there.
#include "platform/dos/dos.h"
#include "platform/dos/modules.h"
#include "platform/pm/menu.h"
#include "platform/pm/pm.h"
#include "platform/pm/resources.h"

extern "C" __attribute__((visibility("default"))) HWND OpenFrame(HWND* client) {
    HMODULE self = NULLHANDLE;
    if (DosQueryModuleHandle("PMRESMOD", &self) != NO_ERROR) return NULLHANDLE;
    using platform::pm::MenuTemplateItem;
    platform::pm::registerMenu(
        self, 100,
        {{{108, MIS_TEXT | MIS_SUBMENU, 0, "~File", {{271, MIS_TEXT, 0, "~Close\tF3", {}}}}}});
    platform::pm::registerAccelTable(self, 100, {{{AF_VIRTUALKEY, VK_F3, 271}}});
    platform::pm::registerIcon(self, 100, platform::pm::iconFromRows({"x"}, {{'x', 0xFF0000}}));
    ULONG flags = FCF_TITLEBAR | FCF_MENU | FCF_ACCELTABLE | FCF_ICON | FCF_SIZEBORDER;
    return WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Module client", "Module ", 0, self, 100,
                              client);
}
