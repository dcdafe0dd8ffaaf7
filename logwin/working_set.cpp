/*
 * Drives a working set collection from the logging window's menu. A command passes
 * WorkingSet_Command, which drops it unless the component is ready and the item is enabled; the
 * dialog then fills workingSet.params, and start hands them to the collection. The main window is
 * asked by posted messages to start and stop the ticks, and WorkingSet_OnTimer advances the
 * collection on each one. The disabled marks in the menu are the state of the sequence: the
 * enabled item moves from parameters to Start to Stop and back.
 */
#include "logwin/working_set.h"

#include "logwin/log_window.h"
#include "platform/clock.h"
#include "platform/pm/dialog.h"
#include "platform/pm/help.h"
#include "platform/pm/menu.h"
#include "platform/dos/dos.h"
#include "reports/process_report.h"
#include "resources/veltlog_ids.h"
#include "shared/messages.h"
#include "shared/product.h"

#include <ctime>

WorkingSetState workingSet;

namespace {

LogWinParams& block() {
    return *logModule.block;
}

// The same state in the window's menu and in the main window's.
void setDisabled(USHORT id, bool disabled) {
    const HWND ownMenu = WinWindowFromID(logWindow.frame, FID_MENU);
    for (HWND menu : {ownMenu, block().hwndMainMenu})
        if (menu)
            WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
                       MPFROM2SHORT(MIA_DISABLED, disabled ? MIA_DISABLED : 0));
}

// Reads the window's own menu, which setDisabled keeps in step with the main window's, so a
// command from either menu is judged by the same mark.
bool isDisabled(USHORT id) {
    return WinSendMsg(WinWindowFromID(logWindow.frame, FID_MENU), MM_QUERYITEMATTR,
                      MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_DISABLED)) != 0;
}

// Idle again: Set parameters only.
void idleItems() {
    setDisabled(IDM_WS_PARAMETERS, false);
    setDisabled(IDM_WS_START, true);
    setDisabled(IDM_WS_STOP, true);
}

// Both the program's own switch and a successful initialisation are needed before an entry point
// may be called.
bool componentReady() {
    return block().fTheseus2 && logModule.theseus2.ready;
}

// Gives the bound addresses their function types. processTick2 and stop2 come out null when the
// library lacks them, which is why start passes wsBasicOnly along with this table.
WsCalls calls() {
    const Theseus2& t = logModule.theseus2;
    const auto entry = [&t]<class F>(F& to, T2Entry e) { to = Theseus2_Entry<F>(t, e); };
    WsCalls c;
    entry(c.getHandle, T2GetHandle0);
    entry(c.releaseHandle, T2ReleaseHandle0);
    entry(c.start, T2WSStart);
    entry(c.systemTick, T2WSSystemTick);
    entry(c.processTick, T2WSProcessTick);
    entry(c.processTick2, T2WSProcessTick2);
    entry(c.stop, T2WSStop);
    entry(c.stop2, T2WSStop2);
    c.callback = Theseus2_Callback;
    return c;
}

struct Now {
    struct tm local {};
    double seconds = 0;
};

Now now() {
    Now n;
    const std::time_t t = platform::clock().timeOfDay();
    // std::localtime returns shared storage that a later call may overwrite, hence the copy; if it
    // returns null, the fields stay zero.
    if (const struct tm* l = std::localtime(&t)) n.local = *l;
    n.seconds = static_cast<double>(t);
    return n;
}

const ReportLine& logLine() {
    // Built once and kept for the life of the module, so the returned reference never dangles.
    static const ReportLine line = [](const std::string& text) { LogAppendLine(text.c_str()); };
    return line;
}

// Runs the dialog and moves the menu on. After OK the parameters item stays disabled until
// idleItems runs at the end of a collection, so the parameters can't change under a running one.
void setParameters(HWND client) {
    WsParams& params = workingSet.params;
    setDisabled(IDM_WS_PARAMETERS, true);
    // The name goes back with the process id, or a cancelled choice would
    // name another process in the headings.
    const WsParams before = params;
    const ULONG result = WinDlgBox(HWND_DESKTOP, client, WsParamsDlgProc, logModule.self,
                                   IDD_WS_PARAMETERS, nullptr);
    // The list serves the open dialog only, where a row's index is looked up in it.
    workingSet.processes.clear();
    // Anything but TRUE counts as a cancel, including the error value WinDlgBox returns when the
    // dialog can't be created.
    if (result != TRUE) {
        params = before;
        setDisabled(IDM_WS_PARAMETERS, false);
        return;
    }
    setDisabled(IDM_WS_START, false);
    // Start must already be enabled here, because the posted command goes through the same
    // isDisabled check as a menu choice.
    if (params.startImmediately) WinPostMsg(client, WM_COMMAND, MPFROMSHORT(IDM_WS_START), 0);
}

void start() {
    const Now at = now();
    const ULONG result = workingSet.collection.start(
        calls(), workingSet.params, logModule.theseus2.wsBasicOnly, block(), at.local, at.seconds,
        workingSet.headingCountdown, logLine());
    // A refusal leaves Start enabled and sends no tick request, so the user can try again with the
    // same parameters.
    if (result != 0) {
        WinMessageBox(HWND_DESKTOP, logWindow.frame, WorkingSetLog_StartRefusal(result),
                      kProductTitle, 0, MB_OK | MB_ERROR);
        return;
    }
    setDisabled(IDM_WS_START, true);
    setDisabled(IDM_WS_STOP, false);
    // The timer belongs to the main window; the interval it is given comes from the collection, so
    // the collection has to be started first.
    WinPostMsg(block().hwndMain, UM_TICKSTART, MPFROMLONG(workingSet.collection.intervalMs()), 0);
}

void stop() {
    idleItems();
    WinPostMsg(block().hwndMain, UM_TICKSTOP, 0, 0);
    const Now at = now();
    workingSet.collection.stop(block(), at.local, at.seconds, logLine());
}

} // namespace

// Without a ready component the menu items are left as they are, and WorkingSet_Command ignores
// them anyway.
void WorkingSet_OnCreate() {
    if (componentReady()) idleItems();
}

void WorkingSet_Command(HWND client, USHORT id) {
    if (!componentReady() || isDisabled(id)) return;
    switch (id) {
    case IDM_WS_PARAMETERS: setParameters(client); break;
    case IDM_WS_START: start(); break;
    case IDM_WS_STOP: stop(); break;
    default: break;
    }
}

void WorkingSet_OnTimer() {
    WorkingSetCollection& c = workingSet.collection;
    // The request to stop ticking is posted, not sent, so a tick can still arrive after the
    // collection has ended.
    if (!c.running()) return;
    const Now at = now();
    // Any result but goOn means the collection ended on this tick, and the menu returns to idle as
    // it does after a Stop command.
    if (c.tick(block(), at.local, workingSet.headingCountdown, logLine()) == WsTickEnd::goOn)
        return;
    WinPostMsg(block().hwndMain, UM_TICKSTOP, 0, 0);
    idleItems();
}

void WorkingSet_OnDestroy() {
    if (!workingSet.collection.running()) return;
    // Unlike stop, this passes no line writer, as the log window is going away.
    workingSet.collection.abandon();
    // The main program's timer would go on ticking for no one.
    WinPostMsg(block().hwndMain, UM_TICKSTOP, 0, 0);
}

// --- Dialog 200 ----------------------------------------------------------------------

namespace {

constexpr std::size_t kSpinTextSize = 16;

std::string moduleName(ULONG handle) {
    // Room for the longest entry text and its terminating null; a name the call can't deliver
    // becomes an empty string.
    char name[kWsEntryTextMax + 1] = "";
    if (DosQueryModuleName(static_cast<HMODULE>(handle), sizeof name, name) != NO_ERROR) return {};
    return name;
}

void initDialog(HWND dlg) {
    const WsParams& params = workingSet.params;
    platform::pm::centreOnScreen(dlg);
    // The upper limit goes first in this message, the lower one second.
    WinSendDlgItemMsg(dlg, IDC_WS_SECONDS, SPBM_SETLIMITS, MPFROMLONG(kWsSecondsMax),
                      MPFROMLONG(kWsSecondsMin));
    WinSendDlgItemMsg(dlg, IDC_WS_SECONDS, SPBM_SETCURRENTVALUE, MPFROMLONG(params.seconds), 0);
    WinSendDlgItemMsg(dlg, IDC_WS_INTERVALS, SPBM_SETLIMITS, MPFROMLONG(kWsIntervalsMax),
                      MPFROMLONG(kWsIntervalsMin));
    WinSendDlgItemMsg(dlg, IDC_WS_INTERVALS, SPBM_SETCURRENTVALUE, MPFROMLONG(params.intervals), 0);
    workingSet.processes = WorkingSetParams_ProcessList(ProcessReport_TakeSnapshot(), moduleName);
    // Appending at the end keeps row n equal to workingSet.processes[n], which chosen relies on; a
    // sorted insertion would select the wrong process.
    for (const WsProcessEntry& e : workingSet.processes)
        WinSendDlgItemMsg(dlg, IDC_WS_PROCESS, LM_INSERTITEM,
                          MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(e.text.c_str()));
    WinSendDlgItemMsg(dlg, IDC_WS_PROCESS, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
    WinSendDlgItemMsg(dlg, IDC_WS_START_NOW, BM_SETCHECK,
                      MPFROMSHORT(params.startImmediately ? 1 : 0), 0);
}

// Any control's notification 1: the chosen entry becomes the parameters.
void chosen(HWND dlg) {
    const auto index = static_cast<SHORT>(SHORT1FROMMR(WinSendDlgItemMsg(
        dlg, IDC_WS_PROCESS, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), 0)));
    // Writes straight into the shared parameters while the dialog is still open, which is why
    // setParameters keeps a copy to restore on cancel.
    const std::string pid = WorkingSetParams_Select(workingSet.params, workingSet.processes, index);
    WinSetDlgItemText(dlg, IDC_WS_PID, pid.c_str());
}

// Fetches the field as text and leaves turning it into a number to WorkingSetParams_SpinValue,
// which gets the same bounds the control was set up with.
ULONG spinValue(HWND dlg, USHORT id, ULONG min, ULONG max) {
    char text[kSpinTextSize] = "";
    WinSendDlgItemMsg(dlg, id, SPBM_QUERYVALUE, MPFROMP(text), MPFROM2SHORT(sizeof text, 0));
    return WorkingSetParams_SpinValue(text, min, max);
}

// The process is not read here, since chosen has already stored it. The controls are read before
// the dialog is dismissed, and TRUE is what setParameters takes as acceptance.
void accept(HWND dlg) {
    WsParams& params = workingSet.params;
    params.intervals = spinValue(dlg, IDC_WS_INTERVALS, kWsIntervalsMin, kWsIntervalsMax);
    params.seconds = spinValue(dlg, IDC_WS_SECONDS, kWsSecondsMin, kWsSecondsMax);
    params.startImmediately = WinSendDlgItemMsg(dlg, IDC_WS_START_NOW, BM_QUERYCHECK, 0, 0) != 0;
    WinDismissDlg(dlg, TRUE);
}

} // namespace

MRESULT WsParamsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: initDialog(hwnd); return 0;
    case WM_CONTROL:
        if (SHORT2FROMMP(mp1) == CBN_EFCHANGE) chosen(hwnd);
        return 0;
    case WM_HELP:
        if (block().hwndHelp)
            WinSendMsg(block().hwndHelp, HM_DISPLAY_HELP, MPFROMSHORT(IDH_WS_PARAMETERS),
                       MPFROMLONG(HM_RESOURCEID));
        return 0;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: accept(hwnd); return 0;
        case DID_CANCEL: WinDismissDlg(hwnd, FALSE); return 0;
        default: break;
        }
        break;
    default: break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
