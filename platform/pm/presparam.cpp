// Presentation parameters per window, and the system colours.
#include "platform/pm/core_state.h"
#include "platform/pm/presparam.h"

#include <algorithm>
#include <cstring>

using namespace platform::pm;

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, const void* pbParam) {
    Window* w = findWindow(hwnd);
    if (!w || id == 0 || cbParam == 0 || !pbParam) return FALSE;
    const auto* bytes = static_cast<const BYTE*>(pbParam);
    std::vector<BYTE> value(bytes, bytes + cbParam);
    if (id == PP_FONTNAMESIZE) {
        // A name is read up to its NUL; one that fills the buffer gets one.
        value.erase(std::find(value.begin(), value.end(), BYTE{0}), value.end());
        value.push_back(0);
    }
    w->presParams[id] = std::move(value);
    WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), 0);
    // Windows inside it inherit it unless they have their own.
    controlsMayHaveChangedIn(hwnd);
    return TRUE;
}

ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, ULONG* pulId, ULONG cbBuf, void* pbBuf,
                        ULONG fs) {
    if (pulId) *pulId = 0;
    if (!pbBuf || cbBuf == 0) return 0;
    // The nearest window that has either wins; on one window id1 before id2.
    for (const Window* w = findWindow(hwnd); w; w = findWindow(w->parent)) {
        for (ULONG id : {id1, id2}) {
            if (id == 0) continue;
            auto it = w->presParams.find(id);
            if (it == w->presParams.end()) continue;
            const ULONG n = std::min<ULONG>(cbBuf, static_cast<ULONG>(it->second.size()));
            std::memcpy(pbBuf, it->second.data(), n);
            if (pulId) *pulId = id;
            return n;
        }
        if (fs & QPF_NOINHERIT) break;
    }
    return 0;
}

BOOL WinRemovePresParam(HWND hwnd, ULONG id) {
    Window* w = findWindow(hwnd);
    if (!w || !w->presParams.erase(id)) return FALSE;
    WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), 0);
    // Windows inside it inherit it unless they have their own.
    controlsMayHaveChangedIn(hwnd);
    return TRUE;
}

LONG WinQuerySysColor(HWND, LONG clr, LONG) {
    if (!state().initialized) return 0;
    switch (clr) {
    case SYSCLR_INACTIVEBORDER:
    case SYSCLR_WINDOW:
    case SYSCLR_ACTIVETITLE:
    case SYSCLR_OUTPUTTEXT:
    case SYSCLR_ACTIVETITLETEXT:
        return static_cast<LONG>(currentDriver().systemColor(clr) & 0xFFFFFF);
    default: return 0;
    }
}
