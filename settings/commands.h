// The main window's commands: every popup menu item and accelerator, the
// check marks and disabled items that mirror the settings, the sampling
// timer held back while the options are browsed, and the main window's side
// of the logging window's coming and going.
//
// The main window procedure lives in veltrix_monitor, which this library
// builds on, so the procedure cannot call in here directly. It calls through
// menuCommands instead: a table of plain function pointers defined in this
// header (an inline variable, so it needs no library), empty until
// Commands_Install fills it at start-up. An empty entry leaves the message to
// the default window procedure. The dependency stays one way: commands link
// monitor; monitor only sees this header's declarations.
#pragma once

#include "platform/pm/pm.h"

// Entry points for the main window procedure.
struct MenuCommandEntries {
    MRESULT (*command)(HWND client, MPARAM mp1, MPARAM mp2) = nullptr; // WM_COMMAND
    void (*initMenu)(HWND client, USHORT submenuId) = nullptr;         // WM_INITMENU
    void (*menuEnd)(HWND client, MPARAM mp1) = nullptr;                // WM_MENUEND
    MRESULT (*queryKeysHelp)() = nullptr;                              // HM_QUERY_KEYS_HELP
    void (*logClosed)(HWND client) = nullptr;                          // UM_LOGCLOSED
    // Gives item 474 its text for the display now shown; called as the
    // popup menu opens.
    void (*setMaximizeText)() = nullptr;
};
inline MenuCommandEntries menuCommands;

// Focus state shared with the mouse and focus handling, which may live in
// either library (inline for the same reason as menuCommands).
// One-shot: the next focus gain of the main window is not given back.
inline BOOL fIgnoreFocus = FALSE;
// The product information dialog opened from the menu is running; the focus
// changes it causes are not given back.
inline BOOL fInfoDialogOpen = FALSE;

// Fills menuCommands. Called once at start, after the resources are
// registered and before the main window is created.
void Commands_Install();

// What the commands open that lives elsewhere. Each is empty until its module
// sets it; a command whose hook is empty does nothing (no dialog, no window).
// The logging window opens through samplerLinks.openLogWindow, the one door
// the first sample uses too.
struct CommandHooks {
    void (*alarmDialog)(HWND owner) = nullptr;  // 700: modal alarm set-up dialog
    void (*processList)(HWND owner) = nullptr;  // 476: modal process list dialog
    void (*productInfo)(HWND owner) = nullptr;  // 259, 428: modal product information
    void (*colorPalette)(HWND owner) = nullptr; // 117, 119: the system colour palette
    void (*fontPalette)(HWND owner) = nullptr;  // 118: the system font palette
    void (*freeLogModule)() =
        nullptr; // frees the logging module, if loaded, once its window is gone
};
extern CommandHooks commandHooks;

// The three steps of a WM_COMMAND: bring the display's layout up to date,
// carry out the command, then consolidate the settings and refresh every
// menu state (skipped when the exit is answered No). Answers 0.
MRESULT Commands_OnCommand(HWND client, MPARAM mp1, MPARAM mp2);
// Refreshes the states of the submenu that opens; opening "~Options" stops
// the sampling timer until the menu closes.
void Commands_OnInitMenu(HWND client, USHORT submenuId);
// The popup menu closed (low word of mp1 FID_MENU): the sampling timer runs
// again with the current interval and one sample is taken at once.
void Commands_OnMenuEnd(HWND client, MPARAM mp1);
// The keys-help panel.
MRESULT Commands_OnQueryKeysHelp();
// The logging window is to close: keep whether it was minimized, destroy
// it, free its module and clear LoggingWindow. Harmless when none is open.
void Commands_OnLogClosed(HWND client);
// Every check mark and disabled item of the menu, from the settings.
void Commands_RefreshMenuStates();
// "~Minimize" in the maximized display, "~Maximize" in the minimized one.
void Commands_SetMaximizeText();
