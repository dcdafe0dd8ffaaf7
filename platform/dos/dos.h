// The control program's services the program uses, on Linux. Names follow
// the platform; signatures are ours.
#pragma once

#include "platform/base_types.h"

// Return codes.
constexpr APIRET NO_ERROR = 0;
constexpr APIRET ERROR_FILE_NOT_FOUND = 2;
constexpr APIRET ERROR_PATH_NOT_FOUND = 3;
constexpr APIRET ERROR_ACCESS_DENIED = 5;
constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr APIRET ERROR_INVALID_DRIVE = 15;
constexpr APIRET ERROR_NO_MORE_FILES = 18;
constexpr APIRET ERROR_NOT_READY = 21;
constexpr APIRET ERROR_INVALID_PARAMETER = 87;
constexpr APIRET ERROR_INVALID_HANDLE = 6;
constexpr APIRET ERROR_BUFFER_OVERFLOW = 111;
constexpr APIRET ERROR_INVALID_NAME = 123;
constexpr APIRET ERROR_ENVVAR_NOT_FOUND = 203;
constexpr APIRET ERROR_FILENAME_EXCED_RANGE = 206;
constexpr APIRET ERROR_DUPLICATE_NAME = 285;
constexpr APIRET ERROR_TIMEOUT = 640;

// Named event semaphore, used only as the one-copy guard: while one process
// holds a name ("\SEM32\..."), creating it again (from any process, this one
// included) answers ERROR_DUPLICATE_NAME. The kernel releases the name
// however the holder ends. Other errors mean the guard could not be set up.
APIRET DosCreateEventSem(const char* name, HEV* phev, ULONG flAttr, BOOL fState);
// Gives the name up (the program itself never does; tests do).
APIRET DosCloseEventSem(HEV hev);

// System values.
constexpr ULONG QSV_MAX_PATH_LENGTH = 1;
constexpr ULONG QSV_BOOT_DRIVE = 5;     // drive number (1 = A) of the drive holding "/"
constexpr ULONG QSV_VERSION_MAJOR = 11; // 20
constexpr ULONG QSV_VERSION_MINOR = 12; // 40
constexpr ULONG QSV_VERSION_REVISION = 13;
constexpr ULONG QSV_MS_COUNT = 14;      // ms since boot (through platform::clock()), 32 bits
// Fills (last - first + 1) ULONGs into buffer (cbBuffer bytes). Any index
// not listed above answers ERROR_INVALID_PARAMETER.
APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, void* buffer, ULONG cbBuffer);

// Search control flags.
constexpr ULONG SEARCH_PATH = 0x0000;
constexpr ULONG SEARCH_IGNORENETERRS = 0x0001;
constexpr ULONG SEARCH_ENVIRONMENT = 0x0002;
constexpr ULONG SEARCH_CUR_DIRECTORY = 0x0004;
// Looks for fileName in each entry of a ';'-separated list: the list itself,
// or with SEARCH_ENVIRONMENT the value of the environment variable it names.
// Entries may be drive paths (D:\SWAP) or Linux paths. The result is the
// found file's drive path (S:\SWAPPER.DAT) when it lies under a mapped
// drive, else its Linux path. The file name is matched exactly, then
// ignoring case; directories do not count. SEARCH_CUR_DIRECTORY looks in the
// current directory first. Unset variable: ERROR_ENVVAR_NOT_FOUND; nothing
// found: ERROR_FILE_NOT_FOUND; result too long: ERROR_BUFFER_OVERFLOW.
APIRET DosSearchPath(ULONG flag, const char* pathOrVariable, const char* fileName, char* buffer,
                     ULONG cbBuffer);

namespace platform {
// The running program's own file (the link /proc/self/exe points to).
const char* executablePath();
} // namespace platform
