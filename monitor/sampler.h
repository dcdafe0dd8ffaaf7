// The heartbeat: every tick of the sampling timer measures the swap file and
// its drive, builds the first and second line, beeps on a size change, keeps
// the extremes, feeds the logging window, raises the window when asked,
// decides on a repaint and runs the alarm check.
#pragma once

#include "platform/dos/dos.h"
#include "platform/pm/pm.h"
#include "shared/messages.h"

#include <cstdint>
#include <ctime>

constexpr int kLineTextSize = 80; // 79 characters and the NUL

struct SampleState {
    bool started = false;
    unsigned long sampleCount = 0; // samples run so far
    // Bytes, at full width: swap files of 4 GiB and more are common. The
    // record shared with the logging module holds 32 bits and gets the size
    // capped to that.
    std::uint64_t swapSize = 0;
    std::uint64_t lastSwapSize = 0;
    bool firstChangeSeen = false;
    FSALLOCATE swapDriveAlloc{};
    double swapDriveFree = 0;
    ULONG lastSwapDriveAvail = 0;
    int lastMinute = 0;
    bool alternatePhase = false;
    LONG cornerWasOn = 0;
    LONG drivesChanged = 0;
    int firstDriveCount = 0;
    ULONG ElapsedBase = 0;
    struct {
        ULONG days = 0, hours = 0, minutes = 0, seconds = 0;
    } ElapsedParts;
    ULONG ProcessCount = 0;
    ULONG ThreadCount = 0;
    ULONG lastProcessCount = 0;
    ULONG lastThreadCount = 0;
    char TitleText[kLineTextSize] = {};
    char SecondLineText[kLineTextSize] = {};
    struct tm sampleTime {}; // the local time of the latest sample, lent to the logging window
};

extern SampleState sampleState;

// WM_TIMER of the main window: answers true when the message is done with
// (timers 10 and 11), false when it should go on to default processing.
bool Sampler_OnTimer(HWND hwnd, ULONG timerId, MPARAM mp1, MPARAM mp2);
// UM_SAMPLEDETAILS: drives, elapsed time and counts, in the maximized display.
void Sampler_OnDetails();
// UM_TICKSTART / UM_TICKSTOP from the logging module.
void Sampler_StartLogTick(HWND hwnd, ULONG periodMs);
void Sampler_StopLogTick(HWND hwnd);

// The commands Reset elapsed time and Boot elapsed time.
void Sampler_ResetElapsed();
void Sampler_BootElapsed();

// One sample, as a tick of timer 9 runs it.
void Sampler_Sample(HWND hwnd);
