// Private profiles: application / key / string value, kept in a text file
// (see profile_format.h) that is replaced atomically when it is closed.
#pragma once

#include "platform/base_types.h"

#include <string>

// Opens (reading it whole) or creates the profile file at a drive path or
// a Linux path. It is read from where it is and written where it can be:
// when its directory cannot take new files, the changes go to the
// configuration directory (DosQueryConfigDirectory) under the same file
// name, and a copy there that is newer than the file named (or stands in
// for a missing one) is what is read. Temporary files that a save killed
// midway left beside the profile (ours by name and owner, older than this
// process) are removed. Returns 0 when the file can neither be read nor
// created, is not a regular file (a FIFO, a device), or is larger than
// kProfileMaxBytes; such a file is never written.
HINI PrfOpenProfile(HAB hab, const char* fileName);

// Copies the value of key in app into buffer (at most cbBuffer - 1 bytes
// and a NUL), or defaultValue (nullptr: "") when the key is missing.
// With key nullptr: the names of app's keys; with app nullptr: the names
// of the applications; each NUL-terminated, the list ended by one more
// NUL. Returns the bytes written including the final NUL. An unknown
// handle answers with the default.
ULONG PrfQueryProfileString(HINI hini, const char* app, const char* key, const char* defaultValue,
                            char* buffer, ULONG cbBuffer);

// Whether key exists in app (an empty value exists); *pulSize gets the
// value's length.
BOOL PrfQueryProfileSize(HINI hini, const char* app, const char* key, ULONG* pulSize);

// Sets a value (value nullptr: removes the key; key nullptr: removes the
// whole application). Changes are held in memory until PrfCloseProfile.
BOOL PrfWriteProfileString(HINI hini, const char* app, const char* key, const char* value);

// Writes the changes, if any, and forgets the handle. The changes are laid
// onto the file as it is now (so keys another program added meanwhile
// stay) and written to a temporary file in the same directory, synced and
// renamed over the old one: a crash or a full disk leaves the old file
// whole. The new file keeps the old one's mode, and its owner and group
// where that is permitted. Returns FALSE when the changes could not be
// written there (the old file is then untouched); they are then written to
// the configuration directory under the same name when that works, and
// what happened is told on standard error and by PrfQuerySaveError.
BOOL PrfCloseProfile(HINI hini);

// What the last PrfCloseProfile that failed could not do, in words for the
// user (the file, the reason, and where the settings went instead, if they
// went anywhere); empty after one that wrote its file. Copies at most
// cbBuffer - 1 bytes and a NUL; returns the bytes written including the NUL.
ULONG PrfQuerySaveError(char* buffer, ULONG cbBuffer);

// Far beyond any real profile (a few KB); the parsed form of a pathological
// file of this size (a million empty lines) takes about 100 MB.
constexpr unsigned long kProfileMaxBytes = 1024ul * 1024;

namespace platform::profile {
// Whether new files can be created in the directory that holds filePath;
// never in /usr, which is the package manager's.
bool directoryWritable(const std::string& filePath);
// The configuration directory, created when missing; empty when there is
// no such place.
std::string userDirectory();
// Tests: called with the temporary file's path after it was synced and
// before it replaces the profile (a test ends the process there).
void setCommitHookForTests(void (*hook)(const char* tempPath));
} // namespace platform::profile
