// The drive lines of the maximized display: which drive letters take part,
// and what each shows (free space, size, file system, label).
#pragma once

#include "platform/base_types.h"
#include "platform/dos/dos.h"
#include "settings/settings.h"

#pragma pack(push, 1)
struct DriveInfo {
    char letter;          // 'A'..'Z'
    double freeBytes;     // sectors per unit * free units * bytes per sector
    double totalBytes;    // sectors per unit * total units * bytes per sector
    char fsName[10];      // driver name in lower case, or "error"; not terminated at 10 characters
    LONG attachType;      // 3 local, 4 remote
    LONG queryFailed;     // 1: the space query failed and the sizes are stale
    char volumeLabel[13]; // label and one blank, or "??? "
};
#pragma pack(pop)

// Per drive letter, kept for the whole run.
struct DriveFlags {
    bool skipDrive[kDriveLetters] = {}; // removable or not ready: examined again only when included
    bool infoFailed[kDriveLetters] = {}; // last space query failed: not asked again until refreshed
    bool isCdfs[kDriveLetters] = {};     // once seen as a disc drive: always asked again
};

extern DriveInfo DriveTable[kDriveLetters];
extern int DriveCount;
extern DriveFlags driveFlags;

// Fills table from its start in drive-letter order and answers the number
// of records written. drivesChanged is set when the free units at some table
// position differ from the previous scan's.
int scanDrives(const LONG excluded[kDriveLetters], const LONG included[kDriveLetters],
               LONG localOnly, LONG remoteOnly, DriveInfo table[kDriveLetters],
               LONG& drivesChanged);

// Scans so far, and the space a scan was answered for a drive (1 = A):
// false unless that scan asked the drive and had an answer. The first line
// takes the swap drive's space from the scan of the same sample.
unsigned long driveScanCount();
bool spaceFromScan(unsigned long scan, int driveNumber, FSALLOCATE& out);

// Refresh all drives: every failed drive is asked again at the next scan.
void clearDriveFailures();

// Forgets every flag and the free units seen, as at program start.
void resetDriveScan();
