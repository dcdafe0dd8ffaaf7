/*
 * Serves a test's own window list: tasks() hands out copies of entries, and activate only records
 * the request.
 */
#include "tests/support/fake_switch_list.h"

namespace fakes {

FakeSwitchList::FakeSwitchList() {
    platform::pm::setTaskList(this);
}

FakeSwitchList::~FakeSwitchList() {
    platform::pm::setTaskList(nullptr);
}

std::uint64_t FakeSwitchList::add(const std::string& title, ULONG pid) {
    platform::pm::DesktopTask t;
    // Taken before the push, so the first window gets 1.
    t.window = entries.size() + 1;
    t.title = title;
    t.pid = pid;
    entries.push_back(t);
    return t.window;
}

bool FakeSwitchList::activate(const platform::pm::DesktopTask& task) {
    activated.push_back(task.window);
    return activateResult;
}

} // namespace fakes
