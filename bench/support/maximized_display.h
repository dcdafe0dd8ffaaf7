// The settings of a sample with everything on, as the benchmarks measure
// it: the maximized display with every column, the date and time with
// seconds, elapsed time and processes, no tones and no raising.
#pragma once

#include "settings/settings.h"

inline void Bench_EverythingOn() {
    LoadSettingsFromProfile(NULLHANDLE);
    StartMaximized = 1;
    SwapAndFree = 1;
    SwapSizeOnly = FreeSpaceOnly = Alternate = 0;
    DisplayDate = DisplayTime = TimeWithSeconds = 1;
    ElapsedTime = Processes = SwapperDatSize = 1;
    DriveFreeSpace = DriveSize = ShowPercent = FileSystem = VolumeLabel = 1;
    LocalDrives = RemoteDrives = 0;
    BeepWhenChange = 0;
    FloatOnTop = 0;
}
