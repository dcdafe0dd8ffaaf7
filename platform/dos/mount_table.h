// The live mount table of this process, read again only when the kernel
// says it changed (POLLPRI on /proc/self/mountinfo). Within one turn of the
// queue (platform/turn.h) the kernel is asked once: a sample that asks for
// every drive's facts costs one poll.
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

// How often the kernel was asked whether the table changed (or it was
// read), since the start: what a sample costs in mount-table checks.
unsigned long mountTableChecks();

} // namespace platform::drives
