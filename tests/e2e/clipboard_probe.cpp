// A small window-system program for the end-to-end clipboard script.
//
//   clipboard_probe copy    puts two lines on the clipboard as the logging
//                           window's Copy does (the second with a byte that
//                           is not UTF-8), prints COPIED and keeps running
//                           (serving the clipboard) until it is told to end
//   clipboard_probe paste   prints the clipboard's CF_TEXT, "\r" as \r, and ends
#include "platform/dos/memory.h"
#include "platform/pm/clipboard.h"
#include "platform/pm/pm.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

MRESULT probeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

bool copy(HAB hab) {
    const std::string text = "Veltrix clipboard\r\nline two caf\xE9\r\n";
    void* block = nullptr;
    if (DosAllocSharedMem(&block, nullptr, static_cast<ULONG>(text.size() + 1),
                          PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE) != NO_ERROR)
        return false;
    std::memcpy(block, text.c_str(), text.size() + 1);
    if (!WinOpenClipbrd(hab)) return false;
    const bool ok =
        WinEmptyClipbrd(hab) &&
        WinSetClipbrdData(hab, reinterpret_cast<ULONG_PTR>(block), CF_TEXT, CFI_POINTER);
    WinCloseClipbrd(hab);
    if (!ok) DosFreeMem(block);
    return ok;
}

bool paste(HAB hab) {
    if (!WinOpenClipbrd(hab)) return false;
    const ULONG_PTR data = WinQueryClipbrdData(hab, CF_TEXT);
    if (data)
        for (const char* p = reinterpret_cast<const char*>(data); *p; ++p)
            std::fputs(*p == '\r' ? "\\r" : std::string(1, *p).c_str(), stdout);
    WinCloseClipbrd(hab);
    return data != 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "copy" && mode != "paste") {
        std::fprintf(stderr, "usage: clipboard_probe copy|paste\n");
        return 2;
    }
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    int rc = 0;
    if (mode == "paste") {
        rc = paste(hab) ? 0 : 1;
    } else if (!copy(hab)) {
        std::fprintf(stderr, "the clipboard refused the text\n");
        rc = 1;
    } else {
        // A task-list frame, so that SIGTERM ends the program in order.
        WinRegisterClass(hab, "Clipboard probe", probeProc, 0, 0);
        ULONG flags = FCF_TASKLIST;
        HWND client = 0;
        const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Clipboard probe",
                                              "Clipboard probe", 0, 0, 0, &client);
        std::printf("COPIED\n");
        std::fflush(stdout);
        QMSG qmsg;
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
            WinDispatchMsg(hab, &qmsg);
        WinDestroyWindow(frame);
    }
    std::fflush(stdout);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return rc;
}
