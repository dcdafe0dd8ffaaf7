// The logging window runs for days: appending a line and the repaint that
// follows must cost the same with 100 lines in the log as with 1,000,000.
// One run measures both (the window full, auto scroll on, the test driver
// painting what the queue asks for). Run: bench.sh, or log_bench.
#include "logwin/log_window.h"

#include "monitor/format/format.h"
#include "platform/pm/driver.h"
#include "platform/pm/null_driver.h"
#include "platform/pm/pm.h"
#include "shared/messages.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" void CreateWin(LogWinParams* block);

namespace {

MRESULT mainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

struct LogMachine {
    LogWinParams p{};
    HAB hab = 0;
    HWND mainFrame = 0, main = 0;

    LogMachine() {
        // No analysis component: nothing of its name is found.
        setenv("LD_LIBRARY_PATH", "/nonexistent", 1);
        platform::pm::useDriver(std::make_unique<platform::pm::NullDriver>(nullptr));
        hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "Main", mainProc, 0, 0);
        ULONG flags = FCF_BORDER;
        mainFrame =
            WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Main", "", 0, 0, 0, &main);
        std::memset(&p, 0, sizeof p);
        p.hwndMain = main;
        p.pfnFormatNumber = formatNumber;
        p.pfnFormatTime = formatTime;
        p.pfnFormatDate = formatDate;
        p.fAutoScroll = 1;
        p.fNoWarning = 1;
        p.rgbLogBackground = 0x00FFFF;
        std::strcpy(p.szFontLog, "10.Courier");
        std::strcpy(p.szFontStatus, "10.Tms Rmn");
        std::strcpy(p.szVersion, "Veltrix v1.41 ");
        CreateWin(&p);
        WinSendMsg(p.hwndLog, WM_SIZE, 0, MPFROM2SHORT(640, 40 * logWindow.view.lineHeight));
        drain();
    }
    void drain() {
        QMSG q;
        while (WinPeekMsg(hab, &q, NULLHANDLE, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &q);
    }
    void fill(std::size_t lines) {
        LogWindow_Store().clear();
        const std::string text = "12/17  10:15:00  SWAPPER.DAT size:    20,480 Kb ";
        for (std::size_t i = 0; i < lines; ++i)
            LogWindow_Store().append(text);
        logWindow.view.topLine = lines > 40 ? lines - 40 : 0;
        WinSendMsg(p.hwndLog, UM_LOGRECALC, 0, 0);
        drain();
    }
};

LogMachine& machine() {
    static LogMachine m;
    return m;
}

void BM_AppendAndRepaint(benchmark::State& state) {
    LogMachine& m = machine();
    const std::size_t lines = static_cast<std::size_t>(state.range(0));
    m.fill(lines);
    const std::string text = "                 Free space      : 1,234,567 Kb ";
    for (auto _ : state) {
        LogAppendLine(text.c_str());
        m.drain(); // the repaint the append asked for
        // The log stays near its size for the whole run.
        if (LogWindow_Store().count() > lines + lines / 10 + 100) {
            state.PauseTiming();
            m.fill(lines);
            state.ResumeTiming();
        }
    }
    state.counters["lines"] = static_cast<double>(LogWindow_Store().count());
}
BENCHMARK(BM_AppendAndRepaint)->Arg(100)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
