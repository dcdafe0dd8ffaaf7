// The real backends of the services (inside platform/dos only).
#pragma once

#include "platform/dos/services.h"

namespace platform::dos {

FileSystem& linuxFileSystem();
Processes& linuxProcesses();
Sound& alsaSound();

} // namespace platform::dos
