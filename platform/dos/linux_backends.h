// The real backends of the services (inside platform/dos only).
#pragma once

#include "platform/dos/services.h"

#include <functional>
#include <string>

namespace platform::dos {

FileSystem& linuxFileSystem();
Processes& linuxProcesses();
Sound& alsaSound();

// Runs query on the mount that holds root + rest (rest in '\' or '/'
// components, case ignored), under the query deadline when that mount may
// hang (network, FUSE, automount); ERROR_NOT_READY when it did not answer.
APIRET runOnPathMount(const std::string& root, const std::string& rest,
                      std::function<APIRET()> query);

} // namespace platform::dos
