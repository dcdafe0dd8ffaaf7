/*
 * Builds a complete environment for the program in a temporary directory and takes it down again.
 * SetUp points the drive map, DPATH and the configuration folder at that directory and registers
 * what the main window needs; a test may then rewrite the profile before start creates the window.
 * The program keeps its state in globals, so start resets them and TearDown undoes the environment
 * for the next test.
 */
#include "tests/support/program_fixture.h"

#include "tests/support/log_stub.h"

#include "app/main_window_proc.h"
#include "controller/commands.h"
#include "monitor/display.h"
#include "monitor/log_link.h"
#include "monitor/drive_scan.h"
#include "monitor/main_window.h"
#include "monitor/sampler.h"
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "resources/veltrix_resources.h"
#include "settings/settings.h"
#include "shared/product.h"
#include "swapfile/command_line.h"

#include <cstdlib>
#include <filesystem>

namespace testing_pm {

void ProgramTest::SetUp() {
    PmTest::SetUp();
    // The program runs as without a logging module unless a test chooses one.
    fakes::useLogStub(fakes::LogStub::Absent);
    root_.write("CONFIG.SYS", "SWAPPATH=S:\\SWAP\n");
    root_.write("SWAP/SWAPPER.DAT", std::string(4096, 'x'));
    // S: is mapped to root_, so S:\CONFIG.SYS below is the file just written. The variable has to
    // be set before the reload.
    setenv("VELTRIX_DRIVES", ("C=/;S=" + root_.path()).c_str(), 1);
    setenv("DPATH", root_.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", root_.file("config").c_str(), 1);
    platform::drives::reload();
    ConfigSysPath = "S:\\CONFIG.SYS";
    // A profile beside the test program would win over the one on DPATH.
    ASSERT_FALSE(std::filesystem::exists(
        std::filesystem::path(platform::executablePath()).replace_extension(".INI")))
        << "remove the stray profile beside the test program";
    platform::pm::useHelpViewer(platform::pm::recordingHelpViewer(help_));
    registerVeltrixResources();
    ASSERT_TRUE(WinRegisterClass(hab_, kProductTitle, VeltrixWndProc, CS_SIZEREDRAW, 0));
    writeProfile("[VeltrixV3]\nNoINIFile=0\nWhatsNew1.40=0\n");
}

void ProgramTest::TearDown() {
    // The windows go first, while the harness and the settings they were created under are still
    // in place.
    destroyProgramWindows();
    LogLink_OnClosed();
    fakes::useLogStub(fakes::LogStub::Real);
    platform::pm::useHelpViewer(nullptr);
    for (const char* v : {"VELTRIX_DRIVES", "DPATH", "XDG_CONFIG_HOME"})
        unsetenv(v);
    // Reloaded after the variable is gone, so the drive map does not keep naming the temporary
    // directory.
    platform::drives::reload();
    ConfigSysPath.clear();
    PmTest::TearDown();
}

void ProgramTest::destroyProgramWindows() {
    for (HWND w : {frame_, mainWindow.menu, mainWindow.alarmFrame})
        if (w && WinIsWindow(hab_, w)) WinDestroyWindow(w);
    frame_ = 0;
}

void ProgramTest::writeProfile(const std::string& text) {
    root_.write("Veltrix.INI", text);
}

std::string ProgramTest::profile() const {
    return test_support::readFile(root_.file("Veltrix.INI"));
}

void ProgramTest::start() {
    // The reset comes before the window is created, because the window procedure already runs
    // during creation and would see the previous run's values.
    sampleState = SampleState{};
    layoutState = LayoutState{};
    mainWindow = MainWindowState{};
    gLogWinParams = LogWinParams{};
    resetDriveScan();
    MenuOpen = 0;
    hasFocus = false;
    fIgnoreFocus = fInfoDialogOpen = FALSE;
    ULONG flags = FCF_BORDER | FCF_TASKLIST | FCF_NOBYTEALIGN | FCF_ACCELTABLE;
    frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE | WS_ANIMATE, &flags, kProductTitle,
                                kProductTitle, 0, NULLHANDLE, 256, &client_);
    ASSERT_NE(frame_, 0u);
}

bool ProgramTest::run(std::uint64_t ms) {
    // Cleared so that a quit seen in an earlier run is not reported again.
    quitSeen_ = false;
    runFor(ms);
    return quitSeen_;
}

void ProgramTest::stop() {
    WinDestroyWindow(frame_);
    frame_ = 0;
}

SWP ProgramTest::framePos() const {
    SWP swp;
    WinQueryWindowPos(frame_, &swp);
    return swp;
}

} // namespace testing_pm
