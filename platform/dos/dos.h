// The control program's services the program uses, on Linux. Names follow
// the platform; signatures are ours.
#pragma once

#include "platform/base_types.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dos/proc_status.h"

// Return codes.
constexpr APIRET NO_ERROR = 0;
constexpr APIRET ERROR_FILE_NOT_FOUND = 2;
constexpr APIRET ERROR_PATH_NOT_FOUND = 3;
constexpr APIRET ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr APIRET ERROR_ACCESS_DENIED = 5;
constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr APIRET ERROR_INVALID_DRIVE = 15;
constexpr APIRET ERROR_NO_MORE_FILES = 18;
constexpr APIRET ERROR_NOT_READY = 21;
constexpr APIRET ERROR_BAD_LENGTH = 24;
constexpr APIRET ERROR_INVALID_PARAMETER = 87;
constexpr APIRET ERROR_DISK_CHANGE = 107;
constexpr APIRET ERROR_INVALID_HANDLE = 6;
constexpr APIRET ERROR_WRITE_FAULT = 29;
constexpr APIRET ERROR_SHARING_VIOLATION = 32;
constexpr APIRET ERROR_OPEN_FAILED = 110;
constexpr APIRET ERROR_DISK_FULL = 112;
constexpr APIRET ERROR_INVALID_LEVEL = 124;
constexpr APIRET ERROR_INVALID_FREQUENCY = 395;
constexpr APIRET ERROR_BUFFER_OVERFLOW = 111;
constexpr APIRET ERROR_INVALID_NAME = 123;
constexpr APIRET ERROR_ENVVAR_NOT_FOUND = 203;
constexpr APIRET ERROR_FILENAME_EXCED_RANGE = 206;
constexpr APIRET ERROR_DUPLICATE_NAME = 285;
constexpr APIRET ERROR_NOT_SUPPORTED = 50;
constexpr APIRET ERROR_INVALID_PROCID = 303;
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
constexpr ULONG QSV_MS_COUNT = 14; // ms since boot (through platform::clock()), 32 bits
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
// current directory first. A directory that does not answer within the
// drive deadline (a dead network mount) ends the search with
// ERROR_NOT_READY unless SEARCH_IGNORENETERRS is given, which passes over
// it. Unset variable: ERROR_ENVVAR_NOT_FOUND; nothing
// found: ERROR_FILE_NOT_FOUND; result too long: ERROR_BUFFER_OVERFLOW.
APIRET DosSearchPath(ULONG flag, const char* pathOrVariable, const char* fileName, char* buffer,
                     ULONG cbBuffer);

// --- Hard errors ---------------------------------------------------------
// Nothing pops up on Linux, so the switch changes nothing. The trouble it
// guards against there, a drive query that never ends, is handled here
// always: queries of network, FUSE and automounted drives run under a
// deadline (see DosQueryFSInfo) whether or not hard errors are switched off.
constexpr ULONG FERR_DISABLEHARDERR = 0x0000;
constexpr ULONG FERR_ENABLEHARDERR = 0x0001;
constexpr ULONG FERR_ENABLEEXCEPTION = 0x0000;
constexpr ULONG FERR_DISABLEEXCEPTION = 0x0002;
APIRET DosError(ULONG error);

// --- Files -----------------------------------------------------------------
using HDIR = LHANDLE;
using HFILE = LHANDLE;
constexpr HDIR HDIR_SYSTEM = 1;
constexpr HDIR HDIR_CREATE = 0xFFFFFFFF;
constexpr ULONG FIL_STANDARD = 1;
constexpr ULONG FILE_NORMAL = 0x0000;
constexpr ULONG FILE_READONLY = 0x0001;
constexpr ULONG FILE_HIDDEN = 0x0002;
constexpr ULONG FILE_SYSTEM = 0x0004;
constexpr ULONG FILE_DIRECTORY = 0x0010;
constexpr ULONG FILE_ARCHIVED = 0x0020;

struct FILEFINDBUF3 {
    ULONG oNextEntryOffset = 0; // 0: one entry is returned per call
    std::time_t lastWrite = 0;  // seconds since the epoch
    // Sizes are 64 bits wide: a swap file on Linux may well exceed 4 GiB.
    std::uint64_t cbFile = 0;      // end of data
    std::uint64_t cbFileAlloc = 0; // space taken on the drive
    ULONG attrFile = 0;
    UCHAR cchName = 0;
    CHAR achName[256] = {};
};

// The first entry matching pathPattern: a drive path (S:\SWAPPER.DAT) or Linux
// path; '*' and '?' may stand in the last component (matched ignoring case).
// Follows symbolic links. Directories match only with FILE_DIRECTORY in
// attribute. *pcFileNames is set to the entries returned (0 or 1).
// Not found: ERROR_NO_MORE_FILES for a pattern, ERROR_FILE_NOT_FOUND or
// ERROR_PATH_NOT_FOUND for a name; a drive that does not answer in time:
// ERROR_NOT_READY. *phdir HDIR_CREATE gets a new handle, HDIR_SYSTEM stays.
APIRET DosFindFirst(const char* pathPattern, HDIR* phdir, ULONG attribute, FILEFINDBUF3* buffer,
                    ULONG cbBuffer, ULONG* pcFileNames, ULONG infoLevel);
APIRET DosFindClose(HDIR hdir);

// --- Drives and file systems ----------------------------------------------
constexpr ULONG FSIL_ALLOC = 1;
constexpr ULONG FSIL_VOLSER = 2;

#pragma pack(push, 1)
// 18 bytes, as callers size it. Bytes = cSectorUnit * cUnit * cbSector.
struct FSALLOCATE {
    ULONG idFileSystem;
    ULONG cSectorUnit;
    ULONG cUnit;      // total units
    ULONG cUnitAvail; // units free for an ordinary user
    USHORT cbSector;
};
struct VOLUMELABEL {
    BYTE cch;
    CHAR szVolLabel[12]; // at most 11 characters, terminated
};
// 17 bytes.
struct FSINFO {
    ULONG ulVSN; // serial: the device number of the file system
    VOLUMELABEL vol;
};
#pragma pack(pop)
static_assert(sizeof(FSALLOCATE) == 18 && sizeof(FSINFO) == 17);

// Space or label of a drive (1 = A, 0 = the drive of the current
// directory). The space comes from statvfs: one sector per unit, bytes per
// sector the fragment size; on drives whose unit count would not fit 32 bits
// the units are made larger (more sectors per unit) so the product stays
// right. On network, FUSE and automounted file systems the query runs on a
// worker and never blocks longer than a deadline (a second): a dead mount
// answers ERROR_NOT_READY, and at once on later calls while it stays dead;
// local disks are asked directly (a worker costs more than the call). A
// mapped directory that does not exist answers ERROR_NOT_READY too. Unmapped drive:
// ERROR_INVALID_DRIVE. Level not 1 or 2: ERROR_INVALID_LEVEL; buffer too small:
// ERROR_BUFFER_OVERFLOW. The label is that of udev's by-label links, empty
// when the file system has none.
APIRET DosQueryFSInfo(ULONG disk, ULONG infoLevel, void* buffer, ULONG cbBuffer);

constexpr ULONG FSAIL_QUERYNAME = 1;
constexpr ULONG FSAIL_DEVNUMBER = 2;
constexpr ULONG FSAIL_DRVNUMBER = 3;
constexpr USHORT FSAT_CHARDEV = 1;
constexpr USHORT FSAT_PSEUDODEV = 2;
constexpr USHORT FSAT_LOCALDRV = 3;
constexpr USHORT FSAT_REMOTEDRV = 4;

struct FSQBUFFER2 {
    USHORT iType = 0;         // FSAT_LOCALDRV or FSAT_REMOTEDRV
    CHAR szName[4] = {};      // "C:"
    CHAR szFSDName[64] = {};  // kernel file system type ("ext4", "nfs4"); "cdfs" for discs
    CHAR szFSAData[256] = {}; // what is mounted: device or server share
};

// Attach information of a drive, named "X:" (FSAIL_QUERYNAME) or numbered
// by ordinal (FSAIL_DRVNUMBER, 1 = A). *pcbBuffer must be at least
// sizeof(FSQBUFFER2). Unmapped: ERROR_INVALID_DRIVE; a mapped directory
// that is missing or does not answer in time: ERROR_NOT_READY.
APIRET DosQueryFSAttach(const char* deviceName, ULONG ordinal, ULONG infoLevel, FSQBUFFER2* buffer,
                        ULONG* pcbBuffer);

// Drives opened for device control: DosOpen of "X:" with OPEN_FLAGS_DASD
// (the only kind of open the program makes) and DosDevIOCtl
// IOCTL_DISK/DSK_BLOCKREMOVABLE, whose data byte answers 0 for a removable
// medium and 1 for a fixed one (USB, MMC, optical and devices the kernel
// marks removable count as removable).
constexpr ULONG OPEN_ACTION_FAIL_IF_NEW = 0x0000;
constexpr ULONG OPEN_ACTION_OPEN_IF_EXISTS = 0x0001;
constexpr ULONG OPEN_ACTION_REPLACE_IF_EXISTS = 0x0002;
constexpr ULONG OPEN_ACTION_CREATE_IF_NEW = 0x0010;
constexpr ULONG OPEN_ACCESS_READONLY = 0x0000;
constexpr ULONG OPEN_ACCESS_WRITEONLY = 0x0001;
// What DosOpen did (*pulAction).
constexpr ULONG FILE_EXISTED = 1;
constexpr ULONG FILE_CREATED = 2;
constexpr ULONG FILE_TRUNCATED = 3;
constexpr ULONG OPEN_SHARE_DENYNONE = 0x0040;
constexpr ULONG OPEN_FLAGS_FAIL_ON_ERROR = 0x2000;
constexpr ULONG OPEN_FLAGS_DASD = 0x8000;
constexpr ULONG IOCTL_DISK = 8;
constexpr ULONG DSK_BLOCKREMOVABLE = 0x20;

// Files are opened for reading only: OPEN_ACTION_OPEN_IF_EXISTS with
// OPEN_ACCESS_READONLY. The name is a drive path (S:\CONFIG.SYS, resolved
// through the drive map) or a Linux path. Only regular files open: a
// directory, a FIFO or a device (/dev/zero) answers ERROR_ACCESS_DENIED at
// once, as does a file we may not read; a missing file answers
// ERROR_FILE_NOT_FOUND, an unmapped drive ERROR_PATH_NOT_FOUND. Opening and
// reading run under the drive deadline (see DosQueryFSInfo): a file on a
// dead mount answers ERROR_NOT_READY.
APIRET DosOpen(const char* fileName, HFILE* phf, ULONG* pulAction, ULONG cbFile, ULONG attribute,
               ULONG openFlags, ULONG openMode, void* extendedAttributes);
// Reads up to cbRead bytes of a file opened with DosOpen; *pcbActual 0 is
// the end of the file.
APIRET DosRead(HFILE hf, void* buffer, ULONG cbRead, ULONG* pcbActual);
//
// Files opened for writing (OPEN_ACCESS_WRITEONLY):
// - OPEN_ACTION_OPEN_IF_EXISTS alone opens an existing regular file to
//   learn whether it may be written, and changes nothing: a file we may not
//   write, or a directory, answers ERROR_ACCESS_DENIED, one another program
//   holds locked against writers ERROR_SHARING_VIOLATION, a missing one
//   ERROR_FILE_NOT_FOUND. Writing through that handle fails.
// - OPEN_ACTION_CREATE_IF_NEW and/or OPEN_ACTION_REPLACE_IF_EXISTS make the
//   file anew: DosWrite writes into a temporary file beside it, and DosClose
//   flushes it to the disk and puts it in the file's place in one step, so
//   the file is written whole or not at all. When a write failed (a full
//   disk: ERROR_DISK_FULL) DosClose answers that error and the old file is
//   left as it was. A symbolic link of that name is replaced itself, the
//   file it points to is never written. A replaced file keeps its mode.
APIRET DosWrite(HFILE hf, const void* buffer, ULONG cbWrite, ULONG* pcbActual);
APIRET DosDevIOCtl(HFILE hf, ULONG category, ULONG function, void* params, ULONG cbParamsMax,
                   ULONG* pcbParams, void* data, ULONG cbDataMax, ULONG* pcbData);
APIRET DosClose(HFILE hf);

// --- Processes ---------------------------------------------------------------
// The layout of the snapshot is in proc_status.h. DosQProcStatus resizes the
// buffer to hold every process and thread and fills it; nothing is cut off.
APIRET DosQProcStatus(std::vector<BYTE>& buffer);
// What goes into the snapshot: everything, or the process records alone,
// each with its executable and thread count but without thread records,
// module lists and shared memory counts (a cheap look at who runs, for a
// machine with thousands of threads).
constexpr ULONG PS_EVERYTHING = 0;
constexpr ULONG PS_PROCESSES = 1;
APIRET DosQProcStatus(std::vector<BYTE>& buffer, ULONG content);

// The number of processes and of threads in the system, cheaply (no file per
// process is read): what a sample needs every second. Note that the sampler
// shows one more process than there are process records; this call returns
// the processes themselves.
APIRET DosQueryProcessCounts(ULONG* pcProcesses, ULONG* pcThreads);

// The full path of a module from a snapshot (executables and shared objects
// mapped by processes). A name longer than cbName - 1 is cut to fit and
// answers ERROR_BAD_LENGTH; an unknown handle ERROR_INVALID_HANDLE (and an
// empty text).
APIRET DosQueryModuleName(HMODULE hmod, ULONG cbName, char* pch);

// Ends one process: SIGTERM sent through a pidfd opened just before, so a
// process id reused since the snapshot is never hit by a stale signal once
// the descriptor is open. To end the very process a snapshot showed, hold
// it with platform::processes::hold (process_hold.h). Only DKP_PROCESS (not its descendants). No
// such process: ERROR_INVALID_PROCID; not ours to end: ERROR_ACCESS_DENIED.
constexpr ULONG DKP_PROCESSTREE = 0;
constexpr ULONG DKP_PROCESS = 1;
APIRET DosKillProcess(ULONG action, ULONG pid);

// --- Sound -------------------------------------------------------------------
// A tone of frequency Hz (37..32767) for duration ms on the default sound
// device; returns when it has sounded. Without a sound device it returns at
// once (ERROR_NOT_READY); with a device that stops draining it gives up
// shortly after the tone's length.
APIRET DosBeep(ULONG frequency, ULONG duration);

// --- The program's own information block ------------------------------------
struct TIB {
    ULONG tib_ordinal = 0; // the calling thread's id
};
struct PIB {
    ULONG pib_ulpid = 0;
    ULONG pib_ulppid = 0;
    // The program's fully qualified path (a drive path when a mapped drive
    // holds it, else its Linux path), a NUL, the arguments separated by
    // blanks, and two NULs. Valid until the next call.
    const char* pib_pchcmd = nullptr;
};
using PTIB = TIB*;
using PPIB = PIB*;
APIRET DosGetInfoBlocks(PTIB* pptib, PPIB* pppib);

// --- The user's configuration directory -------------------------------------
// What the platform keeps in the boot drive's root (the default CONFIG.SYS,
// the drive map, profiles that cannot live elsewhere) lives on Linux in
// $XDG_CONFIG_HOME/veltrix, or in $HOME/.config/veltrix when
// XDG_CONFIG_HOME is unset, empty or relative (relative values are ignored).
// Without an absolute HOME either there is none: ERROR_PATH_NOT_FOUND. With
// fCreate the directories are made (0700) when missing, and a directory that
// cannot be made answers ERROR_PATH_NOT_FOUND too. Too small a buffer:
// ERROR_BUFFER_OVERFLOW.
APIRET DosQueryConfigDirectory(char* buffer, ULONG cbBuffer, BOOL fCreate);

namespace platform::dos {
// The boot drive's CONFIG.SYS on a fresh account (a Linux path): when it is
// missing it is made, with REM lines that explain it, naming a folder beside
// it whose SWAPPER.DAT links to the machine's swap area of highest priority
// (or to /dev/null). An existing file is left as it is.
APIRET createDefaultConfigSys(const std::string& configSys);
// Where the areas are read from for it (empty: /proc/swaps).
void setDefaultSwapsFileForTests(const std::string& path);
} // namespace platform::dos

namespace platform {
// Gives up every named semaphore this process holds, for an end that does
// not come back through the program (the display lost).
void releaseEventSemaphores();
// The running program's own file (the link /proc/self/exe points to).
const char* executablePath();
} // namespace platform
