// The process list dialog: the switch list's titles above, the process id
// and executable of the selected entry below, and the three buttons. The
// list of executables is never seen (size zero, hidden).
#include "platform/pm/dialog.h"
#include "resources/dialog_data.h"
#include "resources/veltrix_ids.h"
#include "shared/product.h"

namespace veltrix_resources {

using platform::pm::DialogItem;
using platform::pm::DialogTemplate;

namespace {

DialogItem label(USHORT id, SHORT x, SHORT y, const char* text) {
    return item(WC_STATIC.name, SS_TEXT | DT_LEFT, x, y, 40, 8, id, text);
}
DialogItem field(USHORT id, SHORT x, SHORT y, SHORT cx) {
    return item(WC_ENTRYFIELD.name, ES_LEFT | ES_MARGIN | ES_READONLY, x, y, cx, 8, id, "");
}
DialogItem button(USHORT id, SHORT x, SHORT cx, const char* text, ULONG extra = 0) {
    return item(WC_BUTTON.name, WS_TABSTOP | BS_PUSHBUTTON | extra, x, 6, cx, 14, id, text);
}

} // namespace

// Presentation Manager counts y from the bottom edge, so the title at 172 is at the top and the
// buttons at 6 are at the bottom. The rows must not overlap: the group box ends at 26 + 54 = 80,
// the list runs from 84 to 168, and the title ends at 196, inside the height of 200.
DialogTemplate processListDialog() {
    DialogTemplate d;
    d.title = kProductTitle;
    d.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
    d.cx = 232;
    d.cy = 200;
    d.items = {
        item(WC_STATIC.name, SS_TEXT | DT_CENTER, 6, 172, 220, 24, IDC_PROCLIST_TITLE,
             "Process List", "24.Times New Roman Italic"),
        item(WC_LISTBOX.name, WS_GROUP | WS_TABSTOP | LS_HORZSCROLL, 6, 84, 220, 84,
             IDC_PROCLIST_WINDOWS, ""),
        {WC_LISTBOX.name, 0, 0, 0, 0, 0, IDC_PROCLIST_NAMES, "", ""},
        item(WC_STATIC.name, SS_GROUPBOX, 6, 26, 220, 54, IDC_PROCLIST_GROUP, "Selected Process"),
        label(IDC_PROCLIST_PID_LABEL, 12, 56, "PID:"),
        field(IDC_PROCLIST_PID, 56, 56, 60),
        label(IDC_PROCLIST_PROCESS_LABEL, 12, 38, "Process:"),
        field(IDC_PROCLIST_PROCESS, 56, 38, 164),
        button(DID_OK, 6, 50, "Ok", WS_GROUP | BS_DEFAULT),
        button(IDC_PROCLIST_KILL, 62, 50, "Kill"),
        button(IDC_PROCLIST_SWITCH, 118, 50, "Switch to"),
    };
    return d;
}

} // namespace veltrix_resources
