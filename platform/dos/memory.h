// Shared memory: blocks that one part of the program fills and hands to
// another that frees them later (the clipboard takes over text this way).
#pragma once

#include "platform/base_types.h"
#include "platform/dos/dos.h"

#include <cstddef>
#include <optional>

constexpr APIRET ERROR_INVALID_ADDRESS = 487;

// Allocation flags. Access is PAG_READ, PAG_WRITE or both (writable memory
// can be read too); PAG_COMMIT is required: there is no call to commit
// reserved memory later, so a reservation could never be used.
// OBJ_GIVEABLE marks a block that may be handed to someone else.
constexpr ULONG PAG_READ = 0x0001;
constexpr ULONG PAG_WRITE = 0x0002;
constexpr ULONG PAG_COMMIT = 0x0010;
constexpr ULONG OBJ_GIVEABLE = 0x0200;

// Allocates cb bytes of unnamed shared memory, zeroed, mapped with the
// access the flags ask for (a block that is only readable traps when
// written, as on the platform), and puts its address in *ppb. The block
// lives until DosFreeMem, and is shared with child processes started later.
// Only unnamed memory is offered (name must be null).
//   ppb null, cb 0, a name, flags without access or PAG_COMMIT, or flags
//   this layer does not know: ERROR_INVALID_PARAMETER (*ppb set to null);
//   the system refuses the memory: ERROR_NOT_ENOUGH_MEMORY.
APIRET DosAllocSharedMem(void** ppb, const char* name, ULONG cb, ULONG flags);

// Frees a block from DosAllocSharedMem, given by the address it answered.
// Any other address (inside a block, already freed, never allocated, null):
// ERROR_INVALID_ADDRESS. A block handed over to the clipboard belongs to it
// and answers ERROR_ACCESS_DENIED (the clipboard frees it itself).
APIRET DosFreeMem(void* pb);

namespace platform {

// For the window system's clipboard, which takes blocks over: what the
// block at `base` was allocated as, when it is the address of a live block
// (nothing otherwise).
struct SharedBlockInfo {
    std::size_t size = 0; // as asked for
    bool giveable = false;
    bool takenOver = false;
};
std::optional<SharedBlockInfo> sharedBlockInfo(const void* base);
// Marks a live block as taken over (DosFreeMem then refuses it) and answers
// whether it was one; releasing frees it for good.
bool takeOverSharedBlock(const void* base);
void releaseSharedBlock(const void* base);

} // namespace platform
