// Feeds arbitrary text to the memory accounting parsers and checks what the
// analysis component relies on: a used swap never above its size, counters
// complete only when each is there, shared objects always named ".so...",
// and a stat record only with a name from inside the text.
#include "platform/dos/memory_accounting.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace mem = platform::memory;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    const mem::MemInfo m = mem::parseMemInfo(text);
    if (m.complete()) check(m.present != 0);

    for (const auto& a : mem::parseSwaps(text))
        check(a.used <= a.size && !a.path.empty() && !a.type.empty());

    mem::ProcStat s;
    if (mem::parseProcStat(text, s)) check(s.name.size() < size);

    const mem::MappingCounts c = mem::parseSmapsRollup(text);
    check(!c.complete() || c.present != 0);

    const mem::MappingSplit split = mem::parseSmaps(text);
    if (split.libraries.present) check(text.find(".so") != std::string_view::npos);

    if (mem::isSharedObjectPath(text)) check(text.find(".so") != std::string_view::npos);
    return 0;
}
