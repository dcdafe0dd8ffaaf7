/*
 * Zeroed heap blocks are handed out with their addresses recorded in a mutex-guarded set, and a
 * free consults that set before it touches the heap.
 */
#include "platform/dos/caller_blocks.h"

#include "platform/dos/dos.h"

#include <cstdlib>
#include <mutex>
#include <set>

namespace platform {

namespace {

constexpr APIRET kErrorInvalidAddress = 487; // ERROR_INVALID_ADDRESS

std::mutex blocksMutex;
std::set<const void*>& blocks() {
    static std::set<const void*> live;
    return live;
}

} // namespace

APIRET allocateCallerFreedBlock(void** ppb, ULONG cb) {
    if (!ppb) return ERROR_INVALID_PARAMETER;
    *ppb = nullptr;
    if (cb == 0) return ERROR_INVALID_PARAMETER;
    void* p = std::calloc(1, cb);
    if (!p) return ERROR_NOT_ENOUGH_MEMORY;
    std::lock_guard lock(blocksMutex);
    blocks().insert(p);
    *ppb = p;
    return NO_ERROR;
}

APIRET freeCallerFreedBlock(void* pb) {
    std::lock_guard lock(blocksMutex);
    auto it = blocks().find(pb);
    // The set holds start addresses only, so a repeated free or a pointer into a block stops here
    // and never reaches std::free.
    if (it == blocks().end()) return kErrorInvalidAddress;
    blocks().erase(it);
    std::free(pb);
    return NO_ERROR;
}

ULONG callerFreedBlocksOutstanding() {
    std::lock_guard lock(blocksMutex);
    return static_cast<ULONG>(blocks().size());
}

} // namespace platform
