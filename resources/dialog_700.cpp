// The alarm set-up dialog. Spin fields of one group are the same width, so
// that swapping two of them for a country's date order keeps them apart.
#include "platform/pm/dialog.h"
#include "resources/dialog_data.h"
#include "resources/veltrix_ids.h"

namespace veltrix_resources {

using platform::pm::DialogItem;
using platform::pm::DialogTemplate;

namespace {

constexpr ULONG kVisible = WS_VISIBLE;
// Given to the frame around the alarm text, which has no id of its own.
constexpr USHORT kNoId = 0xFFFF;

DialogItem groupBox(USHORT id, SHORT x, SHORT y, SHORT cx, SHORT cy, const char* text) {
    return {WC_STATIC.name, kVisible | SS_GROUPBOX, x, y, cx, cy, id, text, {}};
}
DialogItem spin(USHORT id, SHORT x, SHORT y, SHORT cx) {
    return {WC_SPINBUTTON.name, kSpinStyle | WS_TABSTOP, x, y, cx, 14, id, {}, {}};
}
DialogItem radio(USHORT id, SHORT x, SHORT y, const char* text, ULONG extra = 0) {
    return {WC_BUTTON.name, kVisible | BS_AUTORADIOBUTTON | extra, x, y, 44, 10, id, text, {}};
}

} // namespace

// The y coordinates count from the bottom edge, as usual in Presentation Manager. The date fields
// are 36 wide with gaps of 2: 10 to 46, 48 to 84 and 86 to 122, inside a frame that ends at 124. A
// wider field would need a wider frame. WS_GROUP on the Ok button also ends the group of six radio
// buttons, so it must stay there.
DialogTemplate alarmDialog() {
    DialogTemplate d;
    d.title = "Set up Alarm";
    d.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
    d.cx = 234;
    d.cy = 190;
    d.items = {
        // The year field holds four digits, so every date field does.
        groupBox(IDC_ALARM_DATE_GROUP, 6, 132, 118, 36, "Date (DD/MM/YY)"),
        spin(IDC_ALARM_DAY, 10, 138, 36),
        spin(IDC_ALARM_MONTH, 48, 138, 36),
        spin(IDC_ALARM_YEAR, 86, 138, 36),
        groupBox(IDC_ALARM_TIME_GROUP, 128, 132, 100, 36, "Time (HH:MM:SS)"),
        spin(IDC_ALARM_HOUR, 132, 138, 30),
        spin(IDC_ALARM_MINUTE, 164, 138, 30),
        spin(IDC_ALARM_SECOND, 196, 138, 30),
        groupBox(kNoId, 6, 64, 222, 64, "Alarm text"),
        item(WC_MLE.name, WS_TABSTOP | MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL, 12, 68, 210, 50,
             IDC_ALARM_TEXT, ""),
        item(WC_BUTTON.name, WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 8, 44, 56, 10,
             IDC_ALARM_ONE_TIME, "One time"),
        groupBox(IDC_ALARM_EVERY_GROUP, 68, 24, 160, 36, "Every"),
        radio(IDC_ALARM_EVERY_MINUTE, 74, 40, "Minute", WS_GROUP | WS_TABSTOP),
        radio(IDC_ALARM_EVERY_HOUR, 124, 40, "Hour"),
        radio(IDC_ALARM_EVERY_DAY, 176, 40, "Day"),
        radio(IDC_ALARM_EVERY_WEEK, 74, 28, "Week"),
        radio(IDC_ALARM_EVERY_MONTH, 124, 28, "Month"),
        radio(IDC_ALARM_EVERY_YEAR, 176, 28, "Year"),
        item(WC_BUTTON.name, WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 8, 6, 50, 14,
             DID_OK, "Ok"),
        item(WC_BUTTON.name, WS_TABSTOP | BS_PUSHBUTTON, 64, 6, 50, 14, DID_CANCEL, "Cancel"),
    };
    return d;
}

} // namespace veltrix_resources
