/*
 * Hands out anonymous shared mappings and records each in a table keyed by its start address. The
 * table supplies the length that munmap needs, since callers give back only the address. A block
 * leaves either through DosFreeMem, which refuses one that is taken over, or through
 * releaseSharedBlock, which does not look at that mark. One mutex guards the table throughout.
 */
#include "platform/dos/memory.h"

#include <sys/mman.h>

#include <map>
#include <mutex>

namespace {

struct Block {
    std::size_t size = 0;
    ULONG flags = 0;
    bool takenOver = false;
};

std::mutex blocksMutex;
std::map<const void*, Block> blocks;

constexpr ULONG kKnownFlags = PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE;

} // namespace

APIRET DosAllocSharedMem(void** ppb, const char* name, ULONG cb, ULONG flags) {
    if (!ppb) return ERROR_INVALID_PARAMETER;
    *ppb = nullptr;
    // PAG_WRITE | PAG_COMMIT (0x12) passes; PAG_COMMIT alone (0x10) fails for want of access.
    if (name || cb == 0 || (flags & ~kKnownFlags) || !(flags & (PAG_READ | PAG_WRITE)) ||
        !(flags & PAG_COMMIT))
        return ERROR_INVALID_PARAMETER;
    // Writable memory is readable too, as on the platform.
    const int protection = (flags & PAG_WRITE) ? PROT_READ | PROT_WRITE : PROT_READ;
    // Anonymous shared pages: zeroed, given real memory as they are first
    // touched, and shared with children forked later.
    void* p = mmap(nullptr, cb, protection, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return ERROR_NOT_ENOUGH_MEMORY;
    std::lock_guard lock(blocksMutex);
    blocks[p] = Block{cb, flags, false};
    *ppb = p;
    return NO_ERROR;
}

APIRET DosFreeMem(void* pb) {
    std::lock_guard lock(blocksMutex);
    auto it = blocks.find(pb);
    if (it == blocks.end()) return ERROR_INVALID_ADDRESS;
    if (it->second.takenOver) return ERROR_ACCESS_DENIED;
    // Unmapping and erasing stay under one lock: the system may give this address to a new mapping
    // at once, and that block's entry must go in after the old one is erased, not before.
    munmap(pb, it->second.size);
    blocks.erase(it);
    return NO_ERROR;
}

namespace platform {

std::optional<SharedBlockInfo> sharedBlockInfo(const void* base) {
    std::lock_guard lock(blocksMutex);
    auto it = blocks.find(base);
    if (it == blocks.end()) return std::nullopt;
    return SharedBlockInfo{it->second.size, (it->second.flags & OBJ_GIVEABLE) != 0,
                           it->second.takenOver};
}

bool takeOverSharedBlock(const void* base) {
    std::lock_guard lock(blocksMutex);
    auto it = blocks.find(base);
    if (it == blocks.end()) return false;
    it->second.takenOver = true;
    return true;
}

void releaseSharedBlock(const void* base) {
    std::lock_guard lock(blocksMutex);
    auto it = blocks.find(base);
    if (it == blocks.end()) return;
    munmap(const_cast<void*>(base), it->second.size);
    blocks.erase(it);
}

} // namespace platform
