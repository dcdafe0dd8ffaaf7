// The logging module's working-set parameters dialog: the process (or the
// entire system) with its id below, the two spin fields and Start
// immediately.
#include "platform/pm/dialog.h"
#include "resources/dialog_data.h"
#include "resources/veltlog_ids.h"
#include "shared/product.h"

namespace veltrix_resources {

namespace {

platform::pm::DialogItem label(USHORT id, SHORT y, const char* text) {
    return item(WC_STATIC.name, SS_TEXT | DT_LEFT | DT_VCENTER, 14, y, 150, 10, id, text);
}
platform::pm::DialogItem spinField(USHORT id, SHORT y) {
    return {WC_SPINBUTTON.name, kSpinStyle | WS_GROUP | WS_TABSTOP, 168, y, 40, 12, id, {}, {}};
}
platform::pm::DialogItem pushButton(USHORT id, SHORT x, const char* text, ULONG extra) {
    return item(WC_BUTTON.name, WS_TABSTOP | BS_PUSHBUTTON | extra, x, 6, 50, 14, id, text);
}

} // namespace

platform::pm::DialogTemplate workingSetDialog() {
    return {
        .title = kProductTitle,
        .frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
        .cx = 226,
        .cy = 158,
        .items =
            {
                item(WC_STATIC.name, SS_GROUPBOX, 6, 40, 214, 104, IDC_WS_GROUP,
                     "Working Set parameters:"),
                label(IDC_WS_PROCESS_LABEL, 120, "Process:"),
                item(WC_COMBOBOX.name, WS_GROUP | WS_TABSTOP | CBS_DROPDOWNLIST, 56, 118, 152, 14,
                     IDC_WS_PROCESS, ""),
                item(WC_STATIC.name, SS_TEXT | DT_LEFT | DT_VCENTER, 56, 102, 152, 12, IDC_WS_PID,
                     "", "10.Times New Roman"),
                label(IDC_WS_SECONDS_LABEL, 84, "Number of seconds per sample interval:"),
                spinField(IDC_WS_SECONDS, 83),
                label(IDC_WS_INTERVALS_LABEL, 66, "Number of intervals in Working Set:"),
                spinField(IDC_WS_INTERVALS, 65),
                item(WC_BUTTON.name, WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 14, 46, 120, 10,
                     IDC_WS_START_NOW, "Start immediately"),
                pushButton(DID_OK, 6, "Ok", WS_GROUP | BS_DEFAULT),
                pushButton(DID_CANCEL, 62, "Cancel", 0),
                pushButton(IDC_WS_HELP, 118, "Help", BS_HELP),
            },
    };
}

} // namespace veltrix_resources
