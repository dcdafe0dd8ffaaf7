// The SWAPPATH statement of CONFIG.SYS, read from the file's bytes as the
// old text-mode reader did. Pure: the bytes come through a callback, so
// that tests and the fuzzer feed them in any pieces.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// Fills buffer with up to max bytes of the file; 0 is its end.
using ConfigSysRead = std::function<std::size_t(char* buffer, std::size_t max)>;

// Far beyond any real CONFIG.SYS (a few KB); the rest of a larger file is
// not looked at, so that a huge one cannot hold the start.
constexpr std::size_t kConfigSysMaxBytes = 1024 * 1024;

// The directory of the first active SWAPPATH statement, or nothing. The
// file is read in pieces of at most 127 characters (a longer line goes on
// in the next piece, which counts as a line of its own), CR LF as LF; each
// piece is upper-cased and seen only up to a NUL byte. A piece whose first
// non-blank characters (blanks only, not tabs) are its first "REM" is a
// comment. In the first other piece holding "SWAPPATH", the text after the
// first "=" that follows it, blanks skipped and cut at the next blank or
// line break, is the answer; a piece with "SWAPPATH" but no "=" is passed
// over. Only the first kConfigSysMaxBytes bytes are read.
std::optional<std::string> ConfigSys_FindSwapPath(const ConfigSysRead& read);
