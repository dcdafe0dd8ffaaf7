// The product information dialog: the title in a read-only field, the
// build time, two images that change sides, three animations and Ok. The
// images and the centre animation show when the dialog opens; the corner
// animations show their first frame from the start.
#include "platform/pm/bitmap.h"
#include "platform/pm/dialog.h"
#include "resources/veltrix_ids.h"
#include "shared/product.h"

namespace veltrix_resources {

using platform::pm::DialogItem;
using platform::pm::DialogTemplate;

namespace {

DialogItem bitmapStatic(USHORT id, SHORT x, SHORT y, SHORT cx, SHORT cy, const char* bitmap,
                        bool visible) {
    return {WC_STATIC.name, (visible ? WS_VISIBLE : 0) | SS_BITMAP, x, y, cx, cy, id, bitmap, {}};
}

} // namespace

DialogTemplate productInfoDialog() {
    DialogTemplate d;
    d.title = kProductTitle;
    d.frameFlags = FCF_DLGBORDER;
    d.cx = 270;
    d.cy = 176;
    d.items = {
        {WC_ENTRYFIELD.name, WS_VISIBLE | ES_CENTER | ES_READONLY | ES_MARGIN, 70, 152, 130, 12,
         IDC_INFO_TITLE, kProductTitle, "16.Helv"},
        {WC_STATIC.name, WS_VISIBLE | SS_TEXT | DT_CENTER, 71, 142, 130, 8, IDC_INFO_BUILD_TIME, "",
         "2.System VIO"},
        bitmapStatic(IDC_INFO_TOP_LEFT, 20, 150, 18, 15, "#910", false),
        bitmapStatic(IDC_INFO_TOP_RIGHT, 228, 150, 18, 15, "#910", false),
        bitmapStatic(IDC_INFO_BOTTOM_LEFT, 20, 26, 21, 16, "#269", true),
        bitmapStatic(IDC_INFO_BOTTOM_RIGHT, 228, 26, 21, 16, "#269", true),
        bitmapStatic(IDC_INFO_CENTRE, 123, 84, 21, 16, "#900", false),
        {WC_BUTTON.name, WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 98, 5, 75, 14, IDC_INFO_OK, "Ok",
         {}},
    };
    return d;
}

} // namespace veltrix_resources
