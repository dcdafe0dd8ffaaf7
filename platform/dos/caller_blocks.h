// Blocks that one module fills and hands to its caller, who gives each back
// when done with it: the analysis component's process and RAM arrays.
#pragma once

#include "platform/base_types.h"

namespace platform {

// cb bytes, zeroed; *ppb gets the address. cb 0 or ppb null:
// ERROR_INVALID_PARAMETER (and *ppb null); no memory: ERROR_NOT_ENOUGH_MEMORY.
APIRET allocateCallerFreedBlock(void** ppb, ULONG cb);
// Gives back a block from allocateCallerFreedBlock, by the address it
// answered. Any other address (inside a block, freed already, null):
// ERROR_INVALID_ADDRESS, and nothing is freed.
APIRET freeCallerFreedBlock(void* pb);
// The blocks handed out and not yet given back (tests look for leaks).
ULONG callerFreedBlocksOutstanding();

} // namespace platform
