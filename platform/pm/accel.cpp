// Accelerator tables: copies of a module's tables behind handles, the table
// each frame uses, and the rule that turns a key press into a command.
#include "platform/pm/accel.h"

#include "platform/pm/menu.h"
#include "platform/pm/resources.h"

#include <map>

namespace platform::pm {
namespace {

// A table handle is a hidden window of its own class, so the tables go with
// the window system when it terminates and a handle from an earlier session
// can never name a table of this one.
constexpr const char* kAccelClass = "#AccelTable";

std::map<HACCEL, AccelTable>& tables() {
    static std::map<HACCEL, AccelTable> t;
    return t;
}

std::map<HWND, HACCEL>& frameTables() {
    static std::map<HWND, HACCEL> t;
    return t;
}

void forgetTable(HACCEL haccel) {
    tables().erase(haccel);
    std::erase_if(frameTables(), [haccel](const auto& entry) { return entry.second == haccel; });
}

MRESULT accelWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_DESTROY) forgetTable(hwnd);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

bool entryMatches(const ACCEL& entry, const KeyPress& key) {
    if (((entry.fs & AF_CONTROL) != 0) != key.ctrl) return false;
    if (((entry.fs & AF_ALT) != 0) != key.alt) return false;
    if (entry.fs & AF_VIRTUALKEY) {
        if (((entry.fs & AF_SHIFT) != 0) != key.shift) return false;
        return key.vkey != 0 && key.vkey == entry.key;
    }
    if ((entry.fs & AF_SHIFT) && !key.shift) return false;
    return key.ch != 0 && key.ch == entry.key;
}

} // namespace

std::optional<QMSG> translateAccelerator(const AccelTable& table, HWND target,
                                         const KeyPress& key) {
    if (key.keyUp) return std::nullopt;
    for (const ACCEL& entry : table.entries) {
        if (!entryMatches(entry, key)) continue;
        QMSG m;
        m.hwnd = target;
        m.msg = (entry.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND
                : (entry.fs & AF_HELP)     ? WM_HELP
                                           : WM_COMMAND;
        m.mp1 = MPFROMSHORT(entry.cmd);
        m.mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
        return m;
    }
    return std::nullopt;
}

const AccelTable* accelTableOf(HACCEL haccel) {
    auto it = tables().find(haccel);
    return it == tables().end() ? nullptr : &it->second;
}

} // namespace platform::pm

using namespace platform::pm;

HACCEL WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable) {
    const AccelTable* table = findAccelTable(hmod, idAccelTable);
    if (!table) return NULLHANDLE;
    if (!WinRegisterClass(hab, kAccelClass, accelWndProc, 0, 0)) return NULLHANDLE;
    const HACCEL haccel = WinCreateWindow(HWND_OBJECT, kAccelClass, nullptr, 0, 0, 0, 0, 0,
                                          HWND_OBJECT, HWND_TOP, idAccelTable, nullptr, nullptr);
    if (haccel) tables()[haccel] = *table;
    return haccel;
}

BOOL WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame) {
    if (!WinIsWindow(hab, hwndFrame)) return FALSE;
    if (haccel == NULLHANDLE) {
        frameTables().erase(hwndFrame);
        return TRUE;
    }
    if (!accelTableOf(haccel)) return FALSE;
    frameTables()[hwndFrame] = haccel;
    return TRUE;
}

HACCEL WinQueryAccelTable(HAB hab, HWND hwndFrame) {
    auto it = frameTables().find(hwndFrame);
    if (it == frameTables().end() || !WinIsWindow(hab, hwndFrame)) return NULLHANDLE;
    return it->second;
}

BOOL WinDestroyAccelTable(HACCEL haccel) {
    if (!accelTableOf(haccel)) return FALSE;
    return WinDestroyWindow(haccel);
}
