/*
 * Scans the drive letters A to Z and fills a table with the size, free space, file system and
 * label of the drives to be listed. Each scan goes through attach query, removability test,
 * listing decision, space query and label query, and a drive can drop out on the way. What a scan
 * learns about a drive is kept for later ones, so unready, removable or failed drives are not
 * queried again each time. Successful space answers are stamped with the scan's number, by which
 * spaceFromScan hands them out without asking the system again.
 */
#include "monitor/drive_scan.h"

#include "platform/dos/dos.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

DriveInfo DriveTable[kDriveLetters];
int DriveCount = 0;
// Indexed by drive, 0 for A, whereas the table is indexed by position among the listed drives.
DriveFlags driveFlags;

namespace {

// Free units seen at each table position by the previous scan.
ULONG lastAvailUnits[kDriveLetters] = {};

// The attach answer last seen per drive: a drive whose queries are held back
// after a failure keeps its own kind rather than another drive's.
USHORT lastAttachType[kDriveLetters] = {};
char lastDriverName[kDriveLetters][sizeof FSQBUFFER2::szFSDName] = {};

// Each drive's last space answer and the scan that had it (0: none).
unsigned long scans = 0;
FSALLOCATE answeredSpace[kDriveLetters] = {};
// An entry of answeredSpace counts only if the number here matches the scan asked for.
unsigned long answeredBy[kDriveLetters] = {};

// Up to width characters, zero padded; a text of width or more characters
// fills the field without a terminating NUL.
void copyPadded(char* field, std::size_t width, const char* text) {
    // In a field of 5, "abc" is followed by two NULs while "error" fills it completely, so readers
    // must limit themselves to the field's width.
    std::memset(field, 0, width);
    std::memcpy(field, text, std::min(std::strlen(text), width));
}

// DSK_BLOCKREMOVABLE: 1 fixed, 0 removable, -1 nothing learned.
int removability(const char* device) {
    HFILE hf = 0;
    ULONG action = 0;
    // Opens the volume as a whole rather than a file on it, and has errors returned to the caller.
    // A failed open or a failed query gives -1, which leaves the drive's skip flag as it was.
    if (DosOpen(device, &hf, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_FLAGS_DASD | OPEN_FLAGS_FAIL_ON_ERROR | OPEN_SHARE_DENYNONE |
                    OPEN_ACCESS_READONLY,
                nullptr) != NO_ERROR)
        return -1;
    BYTE param = 0, data = 0;
    ULONG cbParam = sizeof param, cbData = sizeof data;
    const APIRET rc = DosDevIOCtl(hf, IOCTL_DISK, DSK_BLOCKREMOVABLE, &param, sizeof param,
                                  &cbParam, &data, sizeof data, &cbData);
    DosClose(hf);
    return rc == NO_ERROR ? (data ? 1 : 0) : -1;
}

} // namespace

// Lets the next scan query failed drives again; the skip and CD marks stay.
void clearDriveFailures() {
    for (bool& failed : driveFlags.infoFailed)
        failed = false;
}

void resetDriveScan() {
    driveFlags = DriveFlags{};
    std::memset(lastAvailUnits, 0, sizeof lastAvailUnits);
    std::memset(lastAttachType, 0, sizeof lastAttachType);
    std::memset(lastDriverName, 0, sizeof lastDriverName);
    // Clearing the stamps is enough to void the kept space answers. The scan counter runs on, so a
    // number handed out before the reset cannot match a later scan.
    std::memset(answeredBy, 0, sizeof answeredBy);
    DriveCount = 0;
}

unsigned long driveScanCount() {
    return scans;
}

bool spaceFromScan(unsigned long scan, int driveNumber, FSALLOCATE& out) {
    // Scan 0 is refused because 0 marks drives that never answered. On any refusal, out is left
    // untouched.
    if (scan == 0 || driveNumber < 1 || driveNumber > kDriveLetters) return false;
    if (answeredBy[driveNumber - 1] != scan) return false;
    out = answeredSpace[driveNumber - 1];
    return true;
}

// An included drive overrides exclusion, skipping and both restrictions; with localOnly and
// remoteOnly both set, only included drives are listed. drivesChanged is only ever set to 1 here,
// so the caller has to clear it.
int scanDrives(const LONG excluded[kDriveLetters], const LONG included[kDriveLetters],
               LONG localOnly, LONG remoteOnly, DriveInfo table[kDriveLetters],
               LONG& drivesChanged) {
    ++scans;
    int n = 0;
    for (int d = 0; d < kDriveLetters; ++d) {
        const bool isIncluded = included[d] != 0;
        if ((driveFlags.skipDrive[d] || excluded[d]) && !isIncluded) continue;

        const char device[3] = {static_cast<char>('A' + d), ':', '\0'};

        // Attach query, unless the drive failed before.
        if (!driveFlags.infoFailed[d]) {
            FSQBUFFER2 attach;
            ULONG cb = sizeof attach;
            DosError(FERR_DISABLEHARDERR);
            const APIRET rc = DosQueryFSAttach(device, 0, FSAIL_QUERYNAME, &attach, &cb);
            DosError(FERR_ENABLEHARDERR);
            // Only an unready or changed disk holds the drive back from later scans; after other
            // errors it is tried again. An included drive goes on even so, with the attach type
            // last seen.
            driveFlags.skipDrive[d] = rc == ERROR_NOT_READY || rc == ERROR_DISK_CHANGE;
            if (rc != NO_ERROR && !isIncluded) continue;
            if (rc == NO_ERROR) {
                lastAttachType[d] = attach.iType;
                std::memcpy(lastDriverName[d], attach.szFSDName, sizeof attach.szFSDName);
                lastDriverName[d][sizeof lastDriverName[d] - 1] = '\0';
            }
        }
        const USHORT attachType = lastAttachType[d];

        bool fixed = false;
        // A drive that failed before is not opened again, except a CD drive, which is tried at
        // every scan that reaches this point.
        if (attachType == FSAT_LOCALDRV && (!driveFlags.infoFailed[d] || driveFlags.isCdfs[d])) {
            const int answer = removability(device);
            if (answer >= 0) {
                // A removable drive is skipped from the next scan on, unless it is included.
                driveFlags.skipDrive[d] = answer == 0;
                fixed = answer == 1;
            }
        }

        const bool listed =
            (fixed && !remoteOnly) || isIncluded || (!localOnly && attachType == FSAT_REMOTEDRV);
        if (!listed) continue;

        FSALLOCATE alloc{};
        bool failed = true;
        if (!driveFlags.infoFailed[d] || driveFlags.isCdfs[d]) {
            DosError(FERR_DISABLEHARDERR);
            failed = DosQueryFSInfo(d + 1, FSIL_ALLOC, &alloc, sizeof alloc) != NO_ERROR;
            DosError(FERR_ENABLEHARDERR);
            // A failure holds back further queries until clearDriveFailures or resetDriveScan,
            // while a CD drive that answers again clears its own mark here.
            driveFlags.infoFailed[d] = failed;
            if (!failed) {
                answeredSpace[d] = alloc;
                answeredBy[d] = scans;
            }
        }

        DriveInfo& rec = table[n];
        rec.letter = static_cast<char>('A' + d);
        rec.queryFailed = failed ? 1 : 0;
        if (failed) {
            copyPadded(rec.fsName, sizeof rec.fsName, "error");
            copyPadded(rec.volumeLabel, sizeof rec.volumeLabel, "??? ");
        } else {
            // Computed in double because a 32-bit product would overflow: 8 sectors of 512 bytes
            // make 4096 bytes a unit, and 1048576 such units already reach 4 GB.
            const double unitBytes = static_cast<double>(alloc.cSectorUnit) * alloc.cbSector;
            rec.totalBytes = unitBytes * alloc.cUnit;
            rec.freeBytes = unitBytes * alloc.cUnitAvail;
            // Compared by table position, so when a drive drops out, the next one is measured
            // against its predecessor's count and a difference is reported as a change.
            if (alloc.cUnitAvail != lastAvailUnits[n]) {
                lastAvailUnits[n] = alloc.cUnitAvail;
                drivesChanged = 1;
            }
            copyPadded(rec.fsName, sizeof rec.fsName, lastDriverName[d]);
            for (char& c : rec.fsName)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Compared after lowering, so the driver's spelling does not matter, and within the
            // field's width, as it may lack a NUL. The mark stays until resetDriveScan.
            if (std::strncmp(rec.fsName, "cdfs", sizeof rec.fsName) == 0)
                driveFlags.isCdfs[d] = true;
            rec.attachType = attachType;

            FSINFO info{};
            DosQueryFSInfo(d + 1, FSIL_VOLSER, &info, sizeof info);
            info.vol.szVolLabel[sizeof info.vol.szVolLabel - 1] = '\0';
            std::memset(rec.volumeLabel, 0, sizeof rec.volumeLabel);
            std::snprintf(rec.volumeLabel, sizeof rec.volumeLabel, "%s ", info.vol.szVolLabel);
        }
        ++n;
    }
    // Entries from n on keep their old contents, so the table is valid only together with this
    // count.
    return n;
}
