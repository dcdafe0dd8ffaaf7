// The window manager's task list on X11 (EWMH), for the switch list.
#pragma once

#include "platform/pm/driver.h"

#include <optional>
#include <vector>

class QWidget;

namespace platform::pm {

// The windows of _NET_CLIENT_LIST with their titles (_NET_WM_NAME, else
// WM_NAME) and processes: what the X server knows of the client through the
// X-Resource extension, when the server is on this machine and sees our
// processes as we do; else _NET_WM_PID of a window of this host. Nothing
// without an X11 display or a window manager that keeps the list.
std::optional<std::vector<DesktopTask>> x11TaskList();

// Asks the window manager to activate a window of its list, as a task list
// asks (source indication 2); `requestor` is our window active now, or
// null. False when the window is no longer listed.
bool x11ActivateTask(std::uint64_t window, const QWidget* requestor);

} // namespace platform::pm
