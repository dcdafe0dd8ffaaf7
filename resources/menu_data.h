// Building blocks for writing menu templates as readable data (inside
// resources/ only).
#pragma once

#include "platform/pm/accel.h"
#include "platform/pm/menu.h"
#include "platform/pm/resources.h"

#include <string>
#include <vector>

namespace veltrix_resources {

inline platform::pm::MenuTemplateItem text(USHORT id, std::string label) {
    return {id, MIS_TEXT, 0, std::move(label), {}};
}
inline platform::pm::MenuTemplateItem separator() {
    return {0, MIS_SEPARATOR, 0, {}, {}};
}
// A hint line: shown, never chosen.
inline platform::pm::MenuTemplateItem hint(USHORT id, std::string label) {
    return {id, MIS_TEXT | MIS_STATIC, 0, std::move(label), {}};
}
// Handled by the window system (help) rather than by the program.
inline platform::pm::MenuTemplateItem sysCommand(USHORT id, std::string label) {
    return {id, MIS_TEXT | MIS_SYSCOMMAND, 0, std::move(label), {}};
}
inline platform::pm::MenuTemplateItem submenu(USHORT id, std::string label,
                                              std::vector<platform::pm::MenuTemplateItem> items) {
    return {id, MIS_TEXT | MIS_SUBMENU, 0, std::move(label), std::move(items)};
}
inline platform::pm::MenuTemplateItem disabled(platform::pm::MenuTemplateItem item) {
    item.attribute |= MIA_DISABLED;
    return item;
}
inline platform::pm::MenuTemplateItem staysOpenItem(platform::pm::MenuTemplateItem item) {
    item.attribute |= MIA_NODISMISS;
    return item;
}

platform::pm::MenuTemplate popupMenu();
platform::pm::AccelTable mainAccelerators();
platform::pm::HelpTable helpTable();
platform::pm::HelpSubTable menuHelp();
platform::pm::HelpSubTable processListHelp();

} // namespace veltrix_resources
