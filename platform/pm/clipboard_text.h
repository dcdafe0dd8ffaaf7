// The clipboard's text at the edge to the desktop: the platform writes
// "\r\n" line ends in bytes of its code page; the desktop's programs expect
// "\n" and Unicode. The drivers convert with these.
#pragma once

#include <string>
#include <string_view>

namespace platform::pm {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).
bool isUtf8(std::string_view bytes);

// "\r\n" becomes "\n"; a lone "\r" or "\n" stays.
std::string desktopLineEnds(std::string_view text);

// Each "\n" not already after "\r" becomes "\r\n".
std::string platformLineEnds(std::string_view text);

} // namespace platform::pm
