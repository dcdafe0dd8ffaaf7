// The platform's file and drive calls: handles, records and limits, over
// the FileSystem service.
#include "platform/dos/dos.h"

#include "platform/dos/drives.h"
#include "platform/dos/linux_backends.h"
#include "platform/dos/services.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>

using platform::dos::fileSystem;

namespace {

// Guards the find handles, the drive handles and both counters. It is held only while these are
// read or changed and is released before the file system is asked, so a slow disk does not block
// other threads.
std::mutex handleLock;
// HDIR_SYSTEM is open from the start and DosFindClose leaves it in, so a search can use it without
// creating a handle first.
std::set<HDIR> findHandles = {HDIR_SYSTEM};
HDIR nextFindHandle = 2;
// Kept apart from the writing handles, which start at 0x30000: DosClose knows the kind of a handle
// only by which table holds its number.
HFILE nextDriveHandle = 0x10000;
std::map<HFILE, int> openDrives;

// Copies at most N - 1 characters and fills the rest with zeros, so the field is terminated and
// holds no stale bytes. A 4-byte field given "udfs" ends up as "udf" and a zero.
template <std::size_t N>
void copyText(CHAR (&field)[N], std::string_view text) {
    std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

// "C:", "c:", "C:\" -> 3; anything else 0.
int driveOfDeviceName(const char* name) {
    if (!name) return 0;
    std::string_view n = name;
    // The length tests come first so that n[1] and n[2] are read only when they exist. A longer
    // path such as "C:\DIR" gives 0, since only a bare drive names a device.
    if (n.size() < 2 || n.size() > 3 || !std::isalpha(static_cast<unsigned char>(n[0])) ||
        n[1] != ':' || (n.size() == 3 && n[2] != '\\' && n[2] != '/'))
        return 0;
    return std::toupper(static_cast<unsigned char>(n[0])) - 'A' + 1;
}

// Gives 0 when the working directory cannot be read or lies under no mapped drive; DosQueryFSInfo
// then answers ERROR_INVALID_DRIVE.
int currentDrive() {
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? platform::drives::driveOf(cwd) : 0;
}

// Fits a byte count into the 32-bit record: bytes = sectorsPerUnit * units
// * bytesPerSector. A fragment size above 65535 moves into the sectors per
// unit; unit counts above 32 bits make the units larger (counts rounded
// down, so free space is never overstated).
void fitAllocation(const platform::dos::SpaceFacts& s, FSALLOCATE& out) {
    std::uint64_t sectorBytes = s.unitBytes ? s.unitBytes : 512;
    std::uint64_t sectorsPerUnit = 1;
    // Each halving is matched by a doubling, so the unit keeps its size: 131072 bytes become 4
    // sectors of 32768.
    while (sectorBytes > 0xFFFF && sectorBytes % 2 == 0)
        sectorBytes /= 2, sectorsPerUnit *= 2;
    if (sectorBytes > 0xFFFF) sectorBytes = 512; // odd sizes no one uses; keep it sane
    // Free units are capped at the total, so the record cannot show more free than there is.
    std::uint64_t total = s.totalUnits, avail = std::min(s.freeUnits, s.totalUnits);
    // 2^33 units are halved twice to 2^31, with four times the sectors in each. The second test
    // stops the doubling at 2^31, the largest power of two a 32-bit field holds.
    while (total > 0xFFFFFFFFull && sectorsPerUnit < 0x80000000ull) {
        total /= 2;
        avail /= 2;
        sectorsPerUnit *= 2;
    }
    out.idFileSystem = 0;
    out.cSectorUnit = static_cast<ULONG>(sectorsPerUnit);
    // Matters when the loop stopped at its sector limit with the count still too large: the record
    // then shows the largest count instead of a wrapped one.
    out.cUnit = static_cast<ULONG>(std::min<std::uint64_t>(total, 0xFFFFFFFFull));
    out.cUnitAvail = static_cast<ULONG>(std::min<std::uint64_t>(avail, 0xFFFFFFFFull));
    out.cbSector = static_cast<USHORT>(sectorBytes);
}

} // namespace

APIRET DosError(ULONG /*error*/) {
    return NO_ERROR;
}

// Returns at most one entry, however large the buffer is. The handle carries no search position;
// the set only records which numbers are open.
APIRET DosFindFirst(const char* pathPattern, HDIR* phdir, ULONG attribute, FILEFINDBUF3* buffer,
                    ULONG cbBuffer, ULONG* pcFileNames, ULONG infoLevel) {
    if (!pathPattern || !phdir || !buffer || !pcFileNames) return ERROR_INVALID_PARAMETER;
    if (infoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (cbBuffer < sizeof(FILEFINDBUF3)) return ERROR_BUFFER_OVERFLOW;
    *pcFileNames = 0;
    {
        std::lock_guard<std::mutex> hold(handleLock);
        // HDIR_CREATE is swapped for a fresh number; any other value must already be open.
        if (*phdir == HDIR_CREATE) {
            *phdir = nextFindHandle++;
            findHandles.insert(*phdir);
        } else if (!findHandles.count(*phdir)) {
            return ERROR_INVALID_HANDLE;
        }
    }
    platform::dos::FileFacts facts;
    // Of the attribute bits only FILE_DIRECTORY is passed on to the search.
    APIRET rc = fileSystem().findFile(pathPattern, (attribute & FILE_DIRECTORY) != 0, facts);
    if (rc != NO_ERROR) return rc;
    *buffer = FILEFINDBUF3{};
    buffer->lastWrite = facts.modified;
    buffer->cbFile = facts.size;
    buffer->cbFileAlloc = facts.allocated;
    buffer->attrFile = (facts.directory ? FILE_DIRECTORY : 0) |
                       (facts.readOnly ? FILE_READONLY : 0) | (facts.hidden ? FILE_HIDDEN : 0);
    // cchName is one byte, so a 256-character name would be counted as 0. The entry is refused and
    // the count stays 0.
    if (facts.name.size() > 255) return ERROR_FILENAME_EXCED_RANGE;
    buffer->cchName = static_cast<UCHAR>(facts.name.size());
    copyText(buffer->achName, facts.name);
    *pcFileNames = 1;
    return NO_ERROR;
}

APIRET DosFindClose(HDIR hdir) {
    std::lock_guard<std::mutex> hold(handleLock);
    if (!findHandles.count(hdir)) return ERROR_INVALID_HANDLE;
    // Closing HDIR_SYSTEM succeeds but keeps it open, so it can be used again.
    if (hdir != HDIR_SYSTEM) findHandles.erase(hdir);
    return NO_ERROR;
}

APIRET DosQueryFSInfo(ULONG disk, ULONG infoLevel, void* buffer, ULONG cbBuffer) {
    if (!buffer) return ERROR_INVALID_PARAMETER;
    // Disk 0 means the drive of the working directory; 1 is A.
    int drive = disk == 0 ? currentDrive() : static_cast<int>(disk);
    if (drive < 1 || drive > platform::drives::kDriveCount) return ERROR_INVALID_DRIVE;
    if (infoLevel == FSIL_ALLOC) {
        if (cbBuffer < sizeof(FSALLOCATE)) return ERROR_BUFFER_OVERFLOW;
        platform::dos::SpaceFacts space;
        if (APIRET rc = fileSystem().querySpace(drive, space)) return rc;
        FSALLOCATE alloc;
        fitAllocation(space, alloc);
        // The record is built locally and copied as bytes, so the caller's buffer needs no
        // alignment and stays untouched when the query fails.
        std::memcpy(buffer, &alloc, sizeof alloc);
        return NO_ERROR;
    }
    if (infoLevel == FSIL_VOLSER) {
        if (cbBuffer < sizeof(FSINFO)) return ERROR_BUFFER_OVERFLOW;
        platform::dos::LabelFacts label;
        if (APIRET rc = fileSystem().queryLabel(drive, label)) return rc;
        FSINFO info{};
        info.ulVSN = label.serial;
        std::string_view text = label.label;
        // Cut before cch is set, so the length byte matches the shortened label.
        text = text.substr(0, 11);
        info.vol.cch = static_cast<BYTE>(text.size());
        copyText(info.vol.szVolLabel, text);
        std::memcpy(buffer, &info, sizeof info);
        return NO_ERROR;
    }
    return ERROR_INVALID_LEVEL;
}

APIRET DosQueryFSAttach(const char* deviceName, ULONG ordinal, ULONG infoLevel, FSQBUFFER2* buffer,
                        ULONG* pcbBuffer) {
    if (!buffer || !pcbBuffer) return ERROR_INVALID_PARAMETER;
    // pcbBuffer works both ways: the caller's room on entry, the size of the record on success.
    if (*pcbBuffer < sizeof(FSQBUFFER2)) return ERROR_BUFFER_OVERFLOW;
    int drive = 0;
    // The level decides which argument counts: the name "C:" or the ordinal 3 reach the same
    // drive. Unlike in DosQueryFSInfo, 0 does not stand for the current drive here.
    if (infoLevel == FSAIL_QUERYNAME)
        drive = driveOfDeviceName(deviceName);
    else if (infoLevel == FSAIL_DRVNUMBER)
        drive = static_cast<int>(ordinal);
    else
        return ERROR_INVALID_LEVEL;
    if (drive < 1 || drive > platform::drives::kDriveCount) return ERROR_INVALID_DRIVE;
    platform::dos::AttachFacts facts;
    if (APIRET rc = fileSystem().queryAttach(drive, facts)) return rc;
    *buffer = FSQBUFFER2{};
    buffer->iType = facts.remote ? FSAT_REMOTEDRV : FSAT_LOCALDRV;
    char name[3] = {static_cast<char>('A' + drive - 1), ':', '\0'};
    copyText(buffer->szName, name);
    // Disc file systems carry the name the program knows discs by.
    std::string fs = facts.fsType;
    if (fs == "iso9660" || fs == "udf") fs = "cdfs";
    copyText(buffer->szFSDName, fs);
    copyText(buffer->szFSAData, facts.source);
    *pcbBuffer = sizeof(FSQBUFFER2);
    return NO_ERROR;
}

APIRET DosOpen(const char* fileName, HFILE* phf, ULONG* pulAction, ULONG /*cbFile*/,
               ULONG /*attribute*/, ULONG openFlags, ULONG openMode, void* /*eas*/) {
    if (!phf) return ERROR_INVALID_PARAMETER;
    *phf = NULLHANDLE;
    // Drives are opened for device control, files for reading or writing;
    // anything else is refused rather than half done.
    if (!(openMode & OPEN_FLAGS_DASD) && (openMode & 0x0007) == OPEN_ACCESS_WRITEONLY)
        return platform::dos::openFileForWriting(fileName, phf, pulAction, openFlags);
    if (!(openFlags & OPEN_ACTION_OPEN_IF_EXISTS)) return ERROR_INVALID_PARAMETER;
    if (!(openMode & OPEN_FLAGS_DASD)) {
        // Write-only was handled above, so this turns away read-write and other access modes.
        if ((openMode & 0x0007) != OPEN_ACCESS_READONLY) return ERROR_INVALID_PARAMETER;
        APIRET rc = platform::dos::openFileForReading(fileName, phf);
        if (rc == NO_ERROR && pulAction) *pulAction = 1; // FILE_EXISTED
        return rc;
    }
    int drive = driveOfDeviceName(fileName);
    // A null or malformed name has already become 0 here. The drive is checked before the lock is
    // taken.
    if (drive == 0 || !fileSystem().hasDrive(drive)) return ERROR_INVALID_DRIVE;
    std::lock_guard<std::mutex> hold(handleLock);
    HFILE hf = nextDriveHandle++;
    // No descriptor is opened for a drive; the handle only remembers its number for DosDevIOCtl.
    openDrives[hf] = drive;
    *phf = hf;
    if (pulAction) *pulAction = 1; // FILE_EXISTED
    return NO_ERROR;
}

APIRET DosDevIOCtl(HFILE hf, ULONG category, ULONG function, void* /*params*/,
                   ULONG /*cbParamsMax*/, ULONG* pcbParams, void* data, ULONG cbDataMax,
                   ULONG* pcbData) {
    int drive;
    {
        std::lock_guard<std::mutex> hold(handleLock);
        auto it = openDrives.find(hf);
        if (it == openDrives.end()) return ERROR_INVALID_HANDLE;
        // Copied out under the lock, so the query below still has its drive if another thread
        // closes the handle meanwhile.
        drive = it->second;
    }
    if (category != IOCTL_DISK || function != DSK_BLOCKREMOVABLE) return ERROR_INVALID_PARAMETER;
    if (!data || cbDataMax < 1) return ERROR_BUFFER_OVERFLOW;
    // The answer byte is the reverse of this flag: 0 for a removable drive, 1 for a fixed one.
    bool removable = false;
    if (APIRET rc = fileSystem().queryRemovable(drive, removable)) return rc;
    *static_cast<BYTE*>(data) = removable ? 0 : 1;
    if (pcbParams) *pcbParams = 1;
    if (pcbData) *pcbData = 1;
    return NO_ERROR;
}

// Offers the handle to the reading files, the writing files and then the drives, until one of them
// owns it.
APIRET DosClose(HFILE hf) {
    if (platform::dos::closeFile(hf)) return NO_ERROR;
    // A true result means the handle was a writing one; rc then says whether the new file was put
    // in place, so a failed save reaches the caller here.
    if (APIRET rc = NO_ERROR; platform::dos::closeWriteFile(hf, rc)) return rc;
    std::lock_guard<std::mutex> hold(handleLock);
    // erase returns how many entries it removed, so closing a drive handle twice gives
    // ERROR_INVALID_HANDLE the second time.
    return openDrives.erase(hf) ? NO_ERROR : ERROR_INVALID_HANDLE;
}
