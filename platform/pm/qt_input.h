// Qt's key events as the window system's KeyEvent.
#pragma once

#include "platform/pm/driver.h"

#include <optional>

class QKeyEvent;

namespace platform::pm {

// Nothing for keys the window system has no use for (an automatic repeat's
// release, keys with neither a character nor a virtual key).
std::optional<KeyEvent> qtKeyEvent(const QKeyEvent& event, bool up);

} // namespace platform::pm
