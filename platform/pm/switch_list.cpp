// The switch list over the driver's desktop, this program's own frames or
// a test's list. Each window listed keeps one switch handle for the life
// of the program, so that a handle taken from one look still names its
// window at the next.
#include "platform/pm/switch_list.h"

#include "platform/pm/core_state.h"
#include "platform/pm/printable.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <unistd.h>

namespace platform::pm {
namespace {

TaskList* replacement = nullptr;

// Own frames are told apart from the desktop's windows (32-bit X ids) by
// the bit above.
constexpr std::uint64_t kOwnFrame = std::uint64_t{1} << 32;

struct Listed {
    DesktopTask task;
    bool own = false; // one of our frames, listed by the window system itself
    bool fromTest = false;
};

struct SwitchTable {
    std::map<std::uint64_t, HSWITCH> byWindow;
    std::map<HSWITCH, Listed> entries; // as last listed
    HSWITCH next = 1;
};

SwitchTable& table() {
    static SwitchTable t;
    return t;
}

// Without a desktop that keeps a task list: the frames of this program
// that asked for an entry, hidden ones too, in the order they were made.
std::vector<DesktopTask> ownFrames() {
    std::vector<DesktopTask> out;
    const ULONG pid = static_cast<ULONG>(getpid());
    for (const auto& [hwnd, w] : state().windows) {
        if (!w.isFrame || w.parent != HWND_DESKTOP || !(w.frameFlags & FCF_TASKLIST)) continue;
        if (w.destroying) continue;
        out.push_back(DesktopTask{kOwnFrame | hwnd, hwnd, w.text, pid, true});
    }
    return out;
}

std::vector<Listed> currentTasks() {
    std::vector<Listed> out;
    if (replacement) {
        for (DesktopTask& t : replacement->tasks())
            out.push_back(Listed{std::move(t), false, true});
        return out;
    }
    State& s = state();
    if (s.initialized && s.driver) {
        if (auto desktop = s.driver->desktopTasks()) {
            for (DesktopTask& t : *desktop)
                out.push_back(Listed{std::move(t), false, false});
            return out;
        }
    }
    if (s.initialized)
        for (DesktopTask& t : ownFrames())
            out.push_back(Listed{std::move(t), true, false});
    return out;
}

HSWITCH handleOf(std::uint64_t window) {
    SwitchTable& t = table();
    auto [it, added] = t.byWindow.emplace(window, 0);
    if (added) it->second = t.next++;
    return it->second;
}

SWENTRY entryOf(HSWITCH h, const DesktopTask& task) {
    SWENTRY e;
    e.hswitch = h;
    e.swctl.hwnd = task.frame;
    e.swctl.idProcess = task.pid;
    e.swctl.uchVisibility = task.listed ? SWL_VISIBLE : SWL_INVISIBLE;
    e.swctl.fbJump = SWL_JUMPABLE;
    e.swctl.bProgType = PROG_PM;
    const std::string title = printableText(task.title, sizeof e.swctl.szSwtitle - 1);
    std::memcpy(e.swctl.szSwtitle, title.data(), title.size());
    e.swctl.szSwtitle[title.size()] = '\0';
    return e;
}

} // namespace

void setTaskList(TaskList* list) {
    replacement = list;
}

} // namespace platform::pm

using namespace platform::pm;

ULONG WinQuerySwitchList(HAB, SWBLOCK* pswblk, ULONG cbBuffer) {
    const std::vector<Listed> tasks = currentTasks();
    SwitchTable& t = table();
    std::vector<SWENTRY> entries;
    entries.reserve(tasks.size());
    for (const Listed& l : tasks) {
        const HSWITCH h = handleOf(l.task.window);
        t.entries[h] = l;
        entries.push_back(entryOf(h, l.task));
    }
    const ULONG count = static_cast<ULONG>(entries.size());
    if (!pswblk || cbBuffer < sizeof(ULONG) + sizeof(SWENTRY)) return count;
    const ULONG room = static_cast<ULONG>((cbBuffer - sizeof(ULONG)) / sizeof(SWENTRY));
    const ULONG stored = std::min(count, room);
    // Entries past the first lie beyond the declared array: written byte-wise.
    auto* bytes = reinterpret_cast<BYTE*>(pswblk);
    std::memcpy(bytes, &stored, sizeof stored);
    for (ULONG i = 0; i < stored; ++i)
        std::memcpy(bytes + offsetof(SWBLOCK, aswentry) + i * sizeof(SWENTRY), &entries[i],
                    sizeof(SWENTRY));
    return stored;
}

ULONG WinSwitchToProgram(HSWITCH hswitch) {
    SwitchTable& t = table();
    auto it = t.entries.find(hswitch);
    if (it == t.entries.end()) return 1;
    const Listed& l = it->second;
    if (l.fromTest) return replacement && replacement->activate(l.task) ? 0 : 1;
    if (l.own) {
        if (!WinIsWindow(0, l.task.frame)) return 1;
        WinSetWindowPos(l.task.frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
        return 0;
    }
    State& s = state();
    if (!s.initialized || !s.driver) return 1;
    return s.driver->activateDesktopTask(l.task.window) ? 0 : 1;
}
