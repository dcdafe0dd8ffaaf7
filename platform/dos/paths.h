// Path helpers shared by the drive map, the path search and the file
// queries (inside platform/dos only).
#pragma once

#include <string>
#include <string_view>

namespace platform::drives {

// Appends the components of relative ('\' or '/' separated) to base, each
// matched on disk exactly first, then case-insensitively. "." is dropped and
// ".." never climbs above base. Components not found are kept as given.
std::string matchComponents(std::string base, std::string_view relative);

// ASCII case-insensitive equality: configuration lines are upper-cased
// with the C locale's rules.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// True for "X:" at the start of the text (any case).
bool hasDriveLetter(std::string_view path);

} // namespace platform::drives
