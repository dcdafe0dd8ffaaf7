// A switch list given by the test, in place of the desktop's. Constructing
// it installs it; destroying it puts the desktop's back.
#pragma once

#include "platform/pm/switch_list.h"

#include <string>
#include <vector>

namespace fakes {

class FakeSwitchList final : public platform::pm::TaskList {
  public:
    FakeSwitchList();
    ~FakeSwitchList() override;
    FakeSwitchList(const FakeSwitchList&) = delete;
    FakeSwitchList& operator=(const FakeSwitchList&) = delete;

    // Adds a window of that title and process (0: not known); answers its
    // desktop id (1, 2, ... in the order added).
    std::uint64_t add(const std::string& title, ULONG pid);

    std::vector<platform::pm::DesktopTask> entries;
    bool activateResult = true;
    std::vector<std::uint64_t> activated; // windows asked to activate, in order

    std::vector<platform::pm::DesktopTask> tasks() override { return entries; }
    bool activate(const platform::pm::DesktopTask& task) override;
};

} // namespace fakes
