// The live mount table of this process, read again only when the kernel
// says it changed (POLLPRI on /proc/self/mountinfo), so asking for it every
// second costs one poll.
#pragma once

#include "platform/dos/mountinfo.h"

#include <memory>

namespace platform::drives {

struct MountSnapshot {
    std::vector<MountEntry> mounts;
    unsigned long generation = 0; // grows with every change seen
};

// Never null; an unreadable table gives an empty list.
std::shared_ptr<const MountSnapshot> currentMounts();

} // namespace platform::drives
