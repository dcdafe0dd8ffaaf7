#include "dialogs/process_list_dialog.h"

#include "platform/dos/dos.h"
#include "platform/dos/process_hold.h"
#include "platform/pm/dialog.h"
#include "platform/pm/printable.h"
#include "platform/pm/switch_list.h"
#include "resources/veltrix_ids.h"
#include "shared/product.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Texts of names and numbers: 79 characters and the end.
constexpr std::size_t kTextSize = 80;

// The process behind the switch entries, held from the snapshot on: a kill
// reaches that process or none, whatever took its id meanwhile.
struct HeldProcess {
    platform::processes::Hold hold;
    APIRET rc = ERROR_INVALID_PROCID; // of taking the hold
};

// The dialog's state, from its opening to its end.
struct ProcessListState {
    std::vector<BYTE> switchList; // the switch list snapshot: count, then entries
    ULONG switchCount = 0;
    // The PID table: the id of each process record at the index of its name
    // in the hidden list; names beyond what the list holds stay here.
    std::vector<ULONG> pidTable;
    LONG listedNames = 0;
    std::vector<std::string> unlistedNames;
    LONG selected = LIT_NONE;
    std::map<ULONG, HeldProcess> held; // by pid
};
ProcessListState processList;

// Entries past the first lie beyond SWBLOCK's declared array: copied out.
SWENTRY switchEntry(LONG index) {
    SWENTRY e;
    std::memcpy(&e,
                processList.switchList.data() + offsetof(SWBLOCK, aswentry) +
                    static_cast<std::size_t>(index) * sizeof(SWENTRY),
                sizeof e);
    return e;
}

bool isEntry(LONG index) {
    return index >= 0 && static_cast<ULONG>(index) < processList.switchCount;
}

// Every entry, in the switch list's order, whatever its visibility.
void takeSwitchList(HWND hwnd) {
    const HAB hab = WinQueryAnchorBlock(hwnd);
    const ULONG count = WinQuerySwitchList(hab, nullptr, 0);
    if (count == 0) return;
    processList.switchList.assign(sizeof(ULONG) + count * sizeof(SWENTRY), 0);
    processList.switchCount =
        WinQuerySwitchList(hab, reinterpret_cast<SWBLOCK*>(processList.switchList.data()),
                           static_cast<ULONG>(processList.switchList.size()));
    for (LONG i = 0; isEntry(i); ++i) {
        const SWENTRY e = switchEntry(i);
        WinSendDlgItemMsg(hwnd, IDC_PROCLIST_WINDOWS, LM_INSERTITEM, static_cast<MPARAM>(LIT_END),
                          MPFROMP(e.swctl.szSwtitle));
    }
}

// The executable's full path, shown on one line and cut to the field;
// "(System)" for process 0, nothing when it cannot be known (a kernel
// thread, another user's process, one that ended).
std::string processName(const ProcStatusProcess& p) {
    if (p.pid == 0) return "(System)";
    if (p.moduleHandle == 0) return {};
    char path[4096];
    const APIRET rc = DosQueryModuleName(p.moduleHandle, sizeof path, path);
    if (rc != NO_ERROR && rc != ERROR_BAD_LENGTH) return {};
    return platform::pm::printableText(path, kTextSize - 1);
}

void addProcess(HWND hwnd, const ProcStatusProcess& p) {
    const std::string name = processName(p);
    const MRESULT r = WinSendDlgItemMsg(hwnd, IDC_PROCLIST_NAMES, LM_INSERTITEM,
                                        static_cast<MPARAM>(LIT_END), MPFROMP(name.c_str()));
    const LONG index = static_cast<LONG>(LONGFROMMR(r));
    if (index >= 0) {
        if (processList.pidTable.size() <= static_cast<std::size_t>(index))
            processList.pidTable.resize(static_cast<std::size_t>(index) + 1);
        processList.pidTable[static_cast<std::size_t>(index)] = p.pid;
        processList.listedNames = index + 1;
    } else {
        // More processes than a list holds (32767): the rest stay searchable.
        processList.unlistedNames.push_back(name);
        processList.pidTable.push_back(p.pid);
    }
}

// The processes in snapshot order; those behind the switch entries are
// held at once, so that a later kill cannot hit a process that took the
// id of one that ended.
void takeProcessSnapshot(HWND hwnd) {
    std::set<ULONG> behindEntries;
    for (LONG i = 0; isEntry(i); ++i)
        if (const ULONG pid = switchEntry(i).swctl.idProcess; pid != 0) behindEntries.insert(pid);

    std::vector<BYTE> snapshot;
    DosQProcStatus(snapshot, PS_PROCESSES);
    const auto* header = procStatusAt<ProcStatusHeader>(snapshot, 0);
    ULONG at = header ? header->firstProcess : 0;
    while (const auto* p = procStatusAt<ProcStatusProcess>(snapshot, at)) {
        if (p->recordType != kProcessRecord) break;
        addProcess(hwnd, *p);
        if (behindEntries.count(p->pid) && !processList.held.count(p->pid)) {
            HeldProcess& h = processList.held[p->pid];
            h.rc = platform::processes::hold(*p, h.hold);
        }
        if (p->firstThread <= at) break; // a record that points back would never end
        at = p->firstThread;
        while (const auto* t = procStatusAt<ProcStatusThread>(snapshot, at)) {
            if (t->recordType != kThreadRecord) break;
            at += sizeof(ProcStatusThread);
        }
    }
}

// The name of the first process of the PID table with that id, or nothing.
std::string nameOf(HWND hwnd, ULONG pid) {
    for (std::size_t i = 0; i < processList.pidTable.size(); ++i) {
        if (processList.pidTable[i] != pid) continue;
        const LONG index = static_cast<LONG>(i);
        if (index >= processList.listedNames)
            return processList.unlistedNames[i - static_cast<std::size_t>(processList.listedNames)];
        char name[kTextSize] = {};
        WinSendDlgItemMsg(hwnd, IDC_PROCLIST_NAMES, LM_QUERYITEMTEXT,
                          MPFROM2SHORT(static_cast<USHORT>(index), sizeof name), MPFROMP(name));
        return name;
    }
    return {};
}

void onSelect(HWND hwnd) {
    const LONG index = static_cast<LONG>(LONGFROMMR(WinSendDlgItemMsg(
        hwnd, IDC_PROCLIST_WINDOWS, LM_QUERYSELECTION, static_cast<MPARAM>(LIT_FIRST), 0)));
    processList.selected = index;
    if (!isEntry(index)) {
        WinSetDlgItemText(hwnd, IDC_PROCLIST_PID, "");
        WinSetDlgItemText(hwnd, IDC_PROCLIST_PROCESS, "");
        return;
    }
    // A window whose process is not known shows none (id 0 is no process).
    const ULONG pid = switchEntry(index).swctl.idProcess;
    const std::string id = pid ? std::to_string(pid) : std::string();
    WinSetDlgItemText(hwnd, IDC_PROCLIST_PID, id.c_str());
    WinSetDlgItemText(hwnd, IDC_PROCLIST_PROCESS, pid ? nameOf(hwnd, pid).c_str() : "");
}

void onInitDlg(HWND hwnd) {
    processList = ProcessListState{};
    platform::pm::centreOnScreen(hwnd);
    takeSwitchList(hwnd);
    takeProcessSnapshot(hwnd);
    WinSendDlgItemMsg(hwnd, IDC_PROCLIST_WINDOWS, LM_SELECTITEM, 0, MPFROMLONG(TRUE));
}

void tellKillFailed(HWND hwnd, APIRET rc) {
    // A process that ended meanwhile is as the user wanted it.
    if (rc == NO_ERROR || rc == ERROR_INVALID_PROCID) return;
    WinMessageBox(HWND_DESKTOP, hwnd, rc == ERROR_ACCESS_DENIED ? kKillRefused : kKillFailed,
                  kProductTitle, 0, MB_OK | MB_WARNING);
}

void onKill(HWND hwnd) {
    const LONG index = processList.selected;
    if (!isEntry(index)) return;
    const ULONG pid = switchEntry(index).swctl.idProcess;
    if (pid == 0) {
        WinMessageBox(HWND_DESKTOP, hwnd, kProcessUnknown, kProductTitle, 0,
                      MB_OK | MB_INFORMATION);
        return;
    }
    if (WinMessageBox(HWND_DESKTOP, hwnd, kKillQuestion, kProductTitle, 0,
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) != MBID_YES)
        return;
    // No record of it in the snapshot: it had ended by then.
    APIRET rc = ERROR_INVALID_PROCID;
    if (auto it = processList.held.find(pid); it != processList.held.end())
        rc = it->second.rc == NO_ERROR ? platform::processes::terminate(it->second.hold)
                                       : it->second.rc;
    tellKillFailed(hwnd, rc);
    WinDismissDlg(hwnd, 1);
}

void onSwitchTo(HWND hwnd) {
    if (!isEntry(processList.selected)) return;
    WinSwitchToProgram(switchEntry(processList.selected).hswitch);
    WinDismissDlg(hwnd, 1);
}

void onControl(HWND hwnd, USHORT id, USHORT code) {
    if (id != IDC_PROCLIST_WINDOWS) return;
    if (code == LN_SELECT) onSelect(hwnd);
    if (code == LN_ENTER) onKill(hwnd);
}

} // namespace

MRESULT ProcessListDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: onInitDlg(hwnd); return 0;
    case WM_CONTROL: onControl(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)); return 0;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: WinDismissDlg(hwnd, 1); return 0;
        case IDC_PROCLIST_KILL: onKill(hwnd); return 0;
        case IDC_PROCLIST_SWITCH: onSwitchTo(hwnd); return 0;
        default: break;
        }
        break;
    case WM_DESTROY: processList = ProcessListState{}; break;
    default: break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void ProcessListDialog_Open(HWND owner) {
    WinDlgBox(HWND_DESKTOP, owner, ProcessListDlgProc, NULLHANDLE, IDD_PROCESS_LIST, nullptr);
}
