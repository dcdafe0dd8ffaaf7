// The whole program on the test driver: a private drive S: holding CONFIG.SYS
// and SWAP\SWAPPER.DAT, the profile Veltrix.INI found along DPATH, the
// resources registered, help recorded. The tests of the main window and of
// what it drives (commands, placement, the alarm) all start from here.
#pragma once

#include "tests/harness/pm_harness.h"
#include "tests/support/temp_dir.h"

#include "platform/pm/null_help.h"

#include <string>

namespace testing_pm {

class ProgramTest : public PmTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    void writeProfile(const std::string& text);
    std::string profile() const;
    // Creates the main window as the program's start does; the program's
    // state starts over as in a new run.
    void start();
    // Runs the queue; answers whether the program asked to quit.
    bool run(std::uint64_t ms);
    void stop();
    // Destroys the windows the program made that are still there: the main
    // frame, its popup menu and the alarm window.
    void destroyProgramWindows();
    SWP framePos() const;

    test_support::TempDir root_; // drive S:, and the folder DPATH names
    platform::pm::HelpViewerLog help_;
    HWND frame_ = 0, client_ = 0;
};

} // namespace testing_pm
