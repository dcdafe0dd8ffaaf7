// Building blocks for writing dialog templates as readable data (inside
// resources/ only), as menu_data.h has them for menus.
#pragma once

#include "platform/pm/dialog.h"

namespace veltrix_resources {

// A read-only numeric spin field, moved by its arrows only.
inline constexpr ULONG kSpinStyle =
    WS_VISIBLE | SPBS_MASTER | SPBS_NUMERICONLY | SPBS_READONLY | SPBS_JUSTRIGHT;

// A visible control; `font` empty for the dialog's own.
inline platform::pm::DialogItem item(const char* cls, ULONG style, SHORT x, SHORT y, SHORT cx,
                                     SHORT cy, USHORT id, const char* text, const char* font = "") {
    return {cls, WS_VISIBLE | style, x, y, cx, cy, id, text, font};
}

} // namespace veltrix_resources
