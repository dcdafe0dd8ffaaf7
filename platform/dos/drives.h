// Drive letters on Linux: a map from letters to directories, and the
// resolution of drive paths (X:\DIR\FILE) to Linux paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::drives {

constexpr int kDriveCount = 26; // A..Z, numbered 1..26

// The directory mapped to a drive number (1 = A), or empty when unmapped.
std::string rootOf(int driveNumber);

// Where the file system that holds a drive's directory is mounted, from the
// mount table's text alone (a dead mount is never asked); empty when the
// drive is not mapped or no mount holds it.
std::string mountPointOf(int driveNumber);

// The drive number whose directory holds the Linux path (longest match), or 0.
int driveOf(std::string_view linuxPath);

// The Linux path named by a drive path. Each component is matched exactly
// first, then case-insensitively, because configuration lines arrive upper
// cased. A path without a drive letter is taken from /. Components that do
// not exist yet are kept as given. Empty when the drive is not mapped.
std::optional<std::string> resolve(std::string_view dosPath);

// The Linux path of any path the platform accepts: a drive path (any text
// that starts with a letter and ':') resolved as above, anything else
// taken as a Linux path as it stands. Empty when the drive is not mapped.
std::optional<std::string> linuxPathOf(std::string_view path);

// The drive path of a Linux path under a mapped drive (S:\SWAPPER.DAT), or
// empty when no drive holds it.
std::string toDosPath(std::string_view linuxPath);

// Builds the map again from VELTRIX_DRIVES, the drives file or the mount
// table (tests change the environment and call this).
void reload();

} // namespace platform::drives
