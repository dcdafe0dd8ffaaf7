// Feeds arbitrary bytes to the CONFIG.SYS reader, in pieces of sizes the
// input chooses, and checks what the locator relies on: the answer never
// depends on how the file arrives, holds no blank or line break, fits the
// old 127-character line, and is upper case.
#include "swapfile/config_sys.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// The bytes in pieces whose sizes cycle through `sizes` (1..16 bytes).
std::optional<std::string> readInPieces(std::string_view text, std::string_view sizes) {
    std::size_t at = 0, turn = 0;
    return ConfigSys_FindSwapPath([&](char* buffer, std::size_t max) {
        std::size_t want =
            sizes.empty() ? max
                          : (static_cast<unsigned char>(sizes[turn++ % sizes.size()]) % 16) + 1;
        want = std::min({want, max, text.size() - at});
        std::memcpy(buffer, text.data() + at, want);
        at += want;
        return want;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte tells how many of the next are piece sizes.
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut =
        input.empty() ? 0 : std::min<std::size_t>(input[0] & 7, input.size() - 1);
    const std::string_view sizes = input.substr(input.empty() ? 0 : 1, cut);
    const std::string_view text = input.substr(input.empty() ? 0 : 1 + cut);

    const auto whole = readInPieces(text, {});
    const auto pieces = readInPieces(text, sizes);
    check(whole == pieces);
    if (whole) {
        check(whole->size() < 127);
        for (char c : *whole) {
            check(c != ' ' && c != '\n' && c != '\0');
            check(!std::islower(static_cast<unsigned char>(c)));
        }
    }
    return 0;
}
