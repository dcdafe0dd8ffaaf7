// A repaint of the maximized display with ten drives and every column, on
// the Qt driver (offscreen), as the screen asks for it. Run with
// QT_QPA_PLATFORM=offscreen display_bench.
#include "monitor/display.h"
#include "monitor/drive_scan.h"
#include "monitor/font_slots.h"
#include "monitor/sampler.h"
#include "platform/pm/presparam.h"
#include "settings/settings.h"
#include "swapfile/swap_locator.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

// Painting ends here with 0, while a font change also goes on to the default procedure after the
// slots have taken it in.
MRESULT displayProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Display_Paint(hwnd); return 0;
    case WM_PRESPARAMCHANGED: FontSlots_PresParamChanged(hwnd, LONGFROMMP(mp1)); break;
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

QWidget* shownWidget() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) return w;
    return nullptr;
}

void Qt_RepaintMaximizedTenDrives(benchmark::State& state) {
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    // Loaded before the assignments below, so that they override the profile's values and the run
    // does not depend on a user's settings.
    LoadSettingsFromProfile(NULLHANDLE);
    StartMaximized = 1;
    fSecondLine = TRUE;
    SwapperDatSize = ElapsedTime = Processes = 1;
    DriveFreeSpace = DriveSize = ShowPercent = FileSystem = VolumeLabel = 1;
    DriveSizeMb = VolumeLabelLower = 0;
    SwapColor = -1; // the invert mix costs the most
    RightBorderFixed = 0;
    // Drives count from A = 1, so 3 is C, the first row of the table filled below.
    SwapDriveNumber = 3;
    WinRegisterClass(hab, "Display", displayProc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_BORDER | FCF_TASKLIST;
    HWND client = 0;
    HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Display", "", 0, 0, 0, &client);
    FontSlots_Build(client);
    WinSetWindowPos(frame, NULLHANDLE, 100, 100, 50, 20, SWP_MOVE | SWP_SIZE | SWP_SHOW);

    // The window procedure handles no timer, so the sample is filled in by hand and stays the same
    // for every repaint.
    sampleState.started = true;
    std::snprintf(sampleState.TitleText, sizeof sampleState.TitleText,
                  "20,480 / 1,234,567 Kb  Fri Dec 18 2026 ");
    std::snprintf(sampleState.SecondLineText, sizeof sampleState.SecondLineText, "15:04:05 ");
    sampleState.ElapsedParts = {3, 4, 5, 6};
    sampleState.ProcessCount = 171;
    sampleState.ThreadCount = 230;
    // Letters run from C to L, and free space from 1.0e9 to 1.0e10 of 4.0e10 bytes, that is 2.5%
    // to 25%.
    for (int i = 0; i < 10; ++i) {
        DriveInfo& d = DriveTable[i];
        d = DriveInfo{};
        d.letter = static_cast<char>('C' + i);
        d.freeBytes = 1.0e9 * (i + 1);
        d.totalBytes = 4.0e10;
        // Copies four characters without a terminator; the bytes after them are those left by the
        // reset above.
        std::memcpy(d.fsName, i < 7 ? "ext4" : "nfs4", 4);
        d.attachType = i < 7 ? 3 : 4;
        std::snprintf(d.volumeLabel, sizeof d.volumeLabel, "LABEL%d ", i);
    }
    DriveCount = 10;
    QWidget* widget = shownWidget();
    widget->repaint(); // measures and fits the window
    // Delivers the events the fitting left pending, so that the next repaint already has the final
    // size and the loop times only settled paints.
    QCoreApplication::processEvents();
    widget->repaint();

    // QWidget::repaint paints before it returns, where update() would only queue and merge
    // requests.
    for (auto _ : state)
        widget->repaint();
    state.counters["width"] = layoutState.width;
    state.counters["height"] = layoutState.height;
    WinDestroyWindow(frame);
    WinTerminate(hab);
}
BENCHMARK(Qt_RepaintMaximizedTenDrives)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
