// The real backends of the services (inside platform/dos only).
#pragma once

#include "platform/dos/dos.h"
#include "platform/dos/services.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform::dos {

FileSystem& linuxFileSystem();
Processes& linuxProcesses();
Sound& alsaSound();

// Runs a query that looks at root + rest on disk (rest in '\' or '/'
// components) on a worker under the query deadline: the path may lead
// into a dead mount. ERROR_NOT_READY when it did not answer in time.
APIRET runOnPathMount(const std::string& root, const std::string& rest,
                      std::function<APIRET()> query);

// The configuration directory of DosQueryConfigDirectory, or empty.
std::string configDirectory(bool create);
// Where DosFindFirst reads the kernel's active swap areas (empty: /proc/swaps);
// forgets the sizes it reported.
void setSwapsFileForTests(const std::string& path);
// How often that table was read so far.
unsigned long swapTableReads();
// DosOpen of a file, and DosClose of one (false: not a file handle).
APIRET openFileForReading(const char* fileName, HFILE* phf);
bool closeFile(HFILE hf);
// DosOpen of a file for writing, and DosClose of one (false: not such a
// handle; rc: what closing it answers).
APIRET openFileForWriting(const char* fileName, HFILE* phf, ULONG* pulAction, ULONG openFlags);
bool closeWriteFile(HFILE hf, APIRET& rc);
// The buffer the process count reads /proc into (64 KiB at first, grown
// when a count filled it); tests shrink it to have /proc read in pieces.
void setProcessEntryBuffer(std::size_t bytes);
// What the snapshot takes from a /proc/PID/stat or /proc/PID/task/TID/stat
// line. The command name in it may hold blanks, parentheses and newlines.
struct StatLine {
    char state = '?';
    ULONG parentPid = 0;
    ULONG session = 0;
    bool hasTerminal = false;
    unsigned long flags = 0;
    std::uint64_t userTicks = 0;
    std::uint64_t systemTicks = 0;
    LONG priority = 0; // 20 + nice, or -2..-100 for real-time threads
    ULONG threads = 0;
    std::uint64_t startTicks = 0;
};
// False when the line is cut short (the task ended while it was read).
bool parseStatLine(std::string_view line, StatLine& out);

// Device readers, each taking its directory so tests can feed fixtures.
// Labels by device number from udev's by-label links (names decoded).
std::map<dev_t, std::string> readDeviceLabels(const std::string& directory);
// Whether the disk behind a block device is removable: the kernel's flag,
// optical drives, SD cards (not soldered eMMC), USB, and mapped devices
// (LVM, encryption) over any of these. sys is normally "/sys".
bool blockDeviceIsRemovable(const std::string& sys, unsigned major, unsigned minor);
// Where the real backend reads them (empty: the system's own); forgets
// what it read before.
void setDeviceDirectories(const std::string& sys, const std::string& labels);

} // namespace platform::dos
