/*
 * Walks the input from the front: characterLength checks and decodes one character, isControl
 * judges its code point, and printableText copies it or puts one '?', until input or room runs
 * out.
 */
#include "platform/pm/printable.h"

#include <algorithm>

namespace platform::pm {
namespace {

// The length of the well-formed UTF-8 character at the start of `s`, or 0
// (an overlong form, a surrogate, beyond U+10FFFF, cut short, a stray
// continuation byte).
std::size_t characterLength(std::string_view s, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // Read without a size check, so `s` must not be empty.
    const unsigned char b = byte(0);
    std::size_t n = 0;
    char32_t min = 0;
    if (b < 0x80) {
        code = b;
        return 1;
    }
    // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF)
        n = 2, code = b & 0x1F, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 3, code = b & 0x0F, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 4, code = b & 0x07, min = 0x10000;
    else
        return 0;
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // ED A0 80 passes the loop but gives 0xD800, a surrogate, and is refused here.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

bool isControl(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

} // namespace

std::string printableText(std::string_view bytes, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(bytes.size(), maxBytes));
    while (!bytes.empty()) {
        char32_t code = 0;
        std::size_t n = characterLength(bytes, code);
        const bool fine = n > 0 && !isControl(code);
        const std::size_t shown = fine ? n : 1;
        if (out.size() + shown > maxBytes) break;
        if (fine)
            out.append(bytes.substr(0, n));
        else
            out.push_back('?');
        // A well-formed control such as C2 85 goes whole for one '?'; a malformed start skips one
        // byte, so a good character right after it survives.
        bytes.remove_prefix(n > 0 ? n : 1);
    }
    return out;
}

} // namespace platform::pm
