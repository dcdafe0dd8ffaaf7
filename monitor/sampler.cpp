#include "monitor/sampler.h"

#include "alarm/alarm_model.h"
#include "monitor/display.h"
#include "monitor/drive_scan.h"
#include "monitor/format/format.h"
#include "monitor/log_link.h"
#include "monitor/main_window.h"
#include "platform/clock.h"
#include "platform/pm/desktop_hints.h"
#include "settings/settings.h"
#include "shared/messages.h"
#include "shared/product.h"
#include "swapfile/swap_locator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

SampleState sampleState;

namespace {

// Appends as much of text as fits the line (79 characters).
void appendText(char* line, const char* text) {
    const std::size_t used = std::strlen(line);
    if (used >= kLineTextSize - 1) return;
    const std::size_t add = std::min(std::strlen(text), kLineTextSize - 1 - used);
    std::memcpy(line + used, text, add);
    line[used + add] = '\0';
}

void dropLast(char* line, std::size_t count) {
    const std::size_t n = std::strlen(line);
    line[n > count ? n - count : 0] = '\0';
}

void numberText(char* out, double value) {
    formatNumber(out, value, NumberFormat, gLogWinParams.fRoundNumbers, ThousandSeparator);
}

void buildFirstLine(SampleState& s) {
    const bool SS = SwapSizeOnly != 0, FS = FreeSpaceOnly != 0, SA = SwapAndFree != 0,
               ALT = Alternate != 0;
    const bool P = s.alternatePhase;
    char number[kLineTextSize];
    s.TitleText[0] = '\0';
    if (SA || SS || (ALT && P)) {
        numberText(number, static_cast<double>(s.swapSize));
        // Both numbers share the one unit written after the free space.
        if ((NumberFormat == UNIT_KB || NumberFormat == UNIT_MB) && SA) dropLast(number, 3);
        appendText(s.TitleText, number);
        if (SS || (ALT && P)) {
            appendText(s.TitleText, "Swap  ");
        } else {
            dropLast(s.TitleText, 1);
            appendText(s.TitleText, " / ");
        }
    }
    if (SA || FS || (ALT && !P)) {
        numberText(number, s.swapDriveFree);
        appendText(s.TitleText, number);
        appendText(s.TitleText, FS || (ALT && !P) ? "Free  " : " ");
    }
}

void buildDateAndTime(SampleState& s, const struct tm& localNow) {
    char text[kLineTextSize + 1];
    s.SecondLineText[0] = '\0';
    if (DisplayDate) {
        formatDate(text, &localNow, gLogWinParams.fLongDate, gLogWinParams.idDateFormat);
        appendText(text, " ");
        appendText(Date2ndLine ? s.SecondLineText : s.TitleText, text);
    }
    if (DisplayTime) {
        formatTime(text, &localNow, TimeWithSeconds, gLogWinParams.idTimeFormat);
        appendText(text, " ");
        appendText(Time2ndLine ? s.SecondLineText : s.TitleText, text);
    }
}

// Falling tones for a smaller swap file, rising for a larger one.
void beepChange(std::uint64_t from, std::uint64_t to) {
    if (to < from) {
        DosBeep(3520, 100);
        DosBeep(1760, 100);
    } else {
        DosBeep(1760, 100);
        DosBeep(3520, 100);
    }
}

// The size as the shared record holds it.
ULONG sharedSize(const SampleState& s) {
    return static_cast<ULONG>(std::min<std::uint64_t>(s.swapSize, 0xFFFFFFFFu));
}

void noteExtremes(const SampleState& s, const struct tm& localNow) {
    LogWinParams& p = gLogWinParams;
    const ULONG size = sharedSize(s);
    // Equal sizes refresh the time: each is the latest sample at the extreme.
    if (size >= p.ulSwapMax) {
        p.ulSwapMax = size;
        std::memcpy(&p.tmSwapMax, &localNow, sizeof localNow);
    }
    if (size <= p.ulSwapMin) {
        p.ulSwapMin = size;
        std::memcpy(&p.tmSwapMin, &localNow, sizeof localNow);
    }
}

void feedLogWindow(const SampleState& s) {
    LogWinParams& p = gLogWinParams;
    // Until the window exists requests wait: fLogNow and cmdPending stay.
    if (!LoggingWindow || p.hwndLog == NULLHANDLE) return;
    const ULONG size = sharedSize(s);
    if (size == p.ulSwapMax || size == p.ulSwapMin) WinPostMsg(p.hwndLog, UM_LOGEXTREMA, 0, 0);
    if (p.fLogNow) {
        p.fLogNow = FALSE;
        WinPostMsg(p.hwndLog, UM_LOGENTRY, 0, 0);
    }
    if (p.cmdPending != 0) {
        WinPostMsg(p.hwndLog, WM_COMMAND, MPFROMLONG(p.cmdPending), 0);
        p.cmdPending = 0;
    }
}

void keepOnTop(HWND client) {
    // The window manager keeps a floating window on top by itself; the
    // raise stays for those that do not.
    platform::pm::keepFrameAbove(mainWindow.frame, FloatOnTop != 0);
    if (FloatOnTop || (KeepVisible && !WinIsWindowShowing(client)))
        WinSetWindowPos(mainWindow.frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
}

bool needsRepaint(const SampleState& s, const struct tm& localNow) {
    const bool SS = SwapSizeOnly != 0, FS = FreeSpaceOnly != 0, SA = SwapAndFree != 0;
    if (s.swapSize != s.lastSwapSize && (SS || SA)) return true;
    if (s.swapDriveAlloc.cUnitAvail != s.lastSwapDriveAvail && (FS || SA)) return true;
    if (TimeWithSeconds) return true;
    if (Alternate) return true;
    if (localNow.tm_min != s.lastMinute) return true;
    if (s.drivesChanged) return true;
    if (StartMaximized && (ElapsedTime || s.ProcessCount != s.lastProcessCount ||
                           DriveCount != s.firstDriveCount || s.ThreadCount != s.lastThreadCount))
        return true;
    return false;
}

} // namespace

void Sampler_Sample(HWND hwnd) {
    SampleState& s = sampleState;
    ++s.sampleCount;

    // The logging window that was open at the last exit opens again.
    if (!s.started) {
        s.started = true;
        if (LoggingWindow) LoggingWindow = OpenLogWindow(hwnd, gLogWinParams.hwndHelp) ? 1 : 0;
    }

    // One time stamp for the whole sample.
    const std::time_t now = platform::clock().timeOfDay();
    struct tm localNow {};
    platform::localTimeOf(now, localNow);
    s.sampleTime = localNow;
    gLogWinParams.ptmSample = &s.sampleTime;

    // Attaching to a corner: a one-pixel move lets the frame snap.
    if (AttachedToCorner && !s.cornerWasOn) {
        SWP swp;
        WinQueryWindowPos(mainWindow.frame, &swp);
        WinSetWindowPos(mainWindow.frame, NULLHANDLE, swp.x + 1, swp.y, 0, 0, SWP_MOVE);
    }
    s.cornerWasOn = AttachedToCorner;

    // Details first, so the texts and the repaint see fresh values.
    const unsigned long scansBefore = driveScanCount();
    WinSendMsg(hwnd, UM_SAMPLEDETAILS, 0, 0);
    const unsigned long scan = driveScanCount();

    // The swap file's size; when it cannot be read the last one stays.
    FILEFINDBUF3 found;
    HDIR hdir = HDIR_SYSTEM;
    ULONG count = 1;
    if (DosFindFirst(SwapFilePath.c_str(), &hdir, FILE_NORMAL, &found, sizeof found, &count,
                     FIL_STANDARD) == NO_ERROR &&
        count == 1)
        s.swapSize = found.cbFile;
    DosFindClose(hdir);
    gLogWinParams.ulSwapSize = sharedSize(s);

    // Free space of the swap drive, as its drive line was just told if it
    // has one; on failure the last answer stays.
    FSALLOCATE alloc;
    if ((scan != scansBefore && spaceFromScan(scan, SwapDriveNumber, alloc)) ||
        DosQueryFSInfo(static_cast<ULONG>(SwapDriveNumber), FSIL_ALLOC, &alloc, sizeof alloc) ==
            NO_ERROR)
        s.swapDriveAlloc = alloc;
    s.swapDriveFree = static_cast<double>(s.swapDriveAlloc.cSectorUnit) *
                      s.swapDriveAlloc.cUnitAvail * s.swapDriveAlloc.cbSector;
    gLogWinParams.dblSwapDriveFree = s.swapDriveFree;

    // The first line's sizes, then the date and time on the line each is set for.
    buildFirstLine(s);
    buildDateAndTime(s, localNow);

    // A change of size: the first one found never beeps.
    if (s.swapSize != s.lastSwapSize) {
        if (s.firstChangeSeen && BeepWhenChange)
            beepChange(s.lastSwapSize, s.swapSize);
        else
            s.firstChangeSeen = true;
        gLogWinParams.fLogNow = TRUE;
    }

    noteExtremes(s, localNow);
    feedLogWindow(s);
    keepOnTop(hwnd);

    // Nothing chosen for the first line: the product title.
    if (s.TitleText[0] == '\0') std::snprintf(s.TitleText, sizeof s.TitleText, "%s", kProductTitle);

    // Repaint only when something shown may have changed.
    if (needsRepaint(s, localNow)) WinInvalidateRect(hwnd, nullptr, FALSE);

    // Remember for the next sample.
    s.drivesChanged = 0;
    s.lastSwapSize = s.swapSize;
    s.lastSwapDriveAvail = s.swapDriveAlloc.cUnitAvail;
    s.lastMinute = localNow.tm_min;
    s.lastProcessCount = s.ProcessCount;
    s.lastThreadCount = s.ThreadCount;
    s.alternatePhase = !s.alternatePhase;

    // The alarm, checked against this sample's time.
    checkAlarm(now, localNow, static_cast<int>(RefreshTime / 1000));
}

void Sampler_OnDetails() {
    if (!StartMaximized) return;
    SampleState& s = sampleState;

    DriveCount = scanDrives(ExcludedDrives, IncludedDrives, LocalDrives, RemoteDrives, DriveTable,
                            s.drivesChanged);
    if (s.firstDriveCount == 0) {
        s.firstDriveCount = DriveCount;
        Display_ResetAlternateWidth();
    }

    if (ElapsedTime) {
        // The counter is 32 bits wide: counted from boot, elapsed time starts
        // again from 0 after 49 days 17:02:47.
        ULONG ms = 0;
        DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms);
        const ULONG elapsed = ms / 1000 - s.ElapsedBase;
        s.ElapsedParts.days = elapsed / 86400;
        s.ElapsedParts.hours = (elapsed - s.ElapsedParts.days * 86400) / 3600;
        s.ElapsedParts.minutes =
            (elapsed - s.ElapsedParts.days * 86400 - s.ElapsedParts.hours * 3600) / 60;
        s.ElapsedParts.seconds = elapsed % 60;
    }

    if (Processes) {
        // The count starts at 1 and adds one per process, as it always has:
        // the system itself counts as a process.
        ULONG processes = 0, threads = 0;
        DosQueryProcessCounts(&processes, &threads);
        s.ProcessCount = processes + 1;
        s.ThreadCount = threads;
    }
}

bool Sampler_OnTimer(HWND hwnd, ULONG timerId, MPARAM mp1, MPARAM mp2) {
    switch (timerId) {
    case TIMER_LOGTICK:
        if (gLogWinParams.hwndLog) WinPostMsg(gLogWinParams.hwndLog, WM_TIMER, mp1, mp2);
        return true;
    case TIMER_STARTUP:
        WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, TIMER_STARTUP);
        WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, TIMER_SAMPLE, RefreshTime);
        WinPostMsg(hwnd, WM_TIMER, MPFROMLONG(TIMER_SAMPLE), 0);
        return true;
    default: Sampler_Sample(hwnd); return false;
    }
}

void Sampler_StartLogTick(HWND hwnd, ULONG periodMs) {
    WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, TIMER_LOGTICK, periodMs);
}

void Sampler_StopLogTick(HWND hwnd) {
    WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, TIMER_LOGTICK);
}

void Sampler_ResetElapsed() {
    ULONG ms = 0;
    DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms);
    sampleState.ElapsedBase = ms / 1000;
}

void Sampler_BootElapsed() {
    sampleState.ElapsedBase = 0;
}
