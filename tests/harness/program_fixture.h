// The whole program on the test driver: a private drive S: holding CONFIG.SYS
// and SWAP\SWAPPER.DAT, the profile Veltrix.INI found along DPATH, the
// resources and the command and placement tables installed, help recorded.
#pragma once

#include "tests/harness/pm_harness.h"

#include "platform/pm/null_help.h"

#include <filesystem>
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
    SWP framePos() const;

    std::filesystem::path root_;
    platform::pm::HelpViewerLog help_;
    HWND frame_ = 0, client_ = 0;
};

} // namespace testing_pm
