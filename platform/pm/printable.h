// Texts from outside (window titles of other programs, file names) made fit
// to be shown on one line in the local code page (UTF-8).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::pm {

// Each control character (C0, DEL, C1: a line break, a tab) and each byte
// that is not part of a well-formed UTF-8 character becomes '?'; the text
// is then cut to at most maxBytes without splitting a character.
std::string printableText(std::string_view bytes, std::size_t maxBytes = std::string::npos);

} // namespace platform::pm
