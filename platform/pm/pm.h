// The window system the program is written against: anchor block and queue,
// window classes and procedures, frames, positions, timers and message boxes.
// The state and the rules live here; a driver shows them (Qt) or records them
// (tests).
#pragma once

#include "platform/base_types.h"
#include "platform/pm/input.h"

// Special window handles.
constexpr HWND HWND_DESKTOP = 1;
constexpr HWND HWND_OBJECT = 2;
constexpr HWND HWND_TOP = 3;
constexpr HWND HWND_BOTTOM = 4;

// Messages. Private ones start at WM_USER.
constexpr ULONG WM_NULL = 0x0000;
constexpr ULONG WM_CREATE = 0x0001;
constexpr ULONG WM_DESTROY = 0x0002;
constexpr ULONG WM_ENABLE = 0x0004;
constexpr ULONG WM_SHOW = 0x0005;
constexpr ULONG WM_MOVE = 0x0006;
constexpr ULONG WM_SIZE = 0x0007;
constexpr ULONG WM_HITTEST = 0x000C;
constexpr ULONG WM_ACTIVATE = 0x000D;
constexpr ULONG WM_SETFOCUS = 0x000F;
constexpr ULONG WM_COMMAND = 0x0020;
constexpr ULONG WM_SYSCOMMAND = 0x0021;
constexpr ULONG WM_HELP = 0x0022;
constexpr ULONG WM_PAINT = 0x0023;
constexpr ULONG WM_TIMER = 0x0024;
constexpr ULONG WM_CLOSE = 0x0029;
constexpr ULONG WM_QUIT = 0x002A;
constexpr ULONG WM_CONTROL = 0x0030;
// Scroll bars tell their owner: mp1 = MPFROMSHORT(bar id), mp2 =
// MPFROM2SHORT(position, SB_* command) (scrollbar.h).
constexpr ULONG WM_VSCROLL = 0x0031;
constexpr ULONG WM_HSCROLL = 0x0032;
constexpr ULONG WM_INITMENU = 0x0033;
constexpr ULONG WM_MENUEND = 0x0035;
constexpr ULONG WM_INITDLG = 0x003B;
constexpr ULONG WM_FOCUSCHANGE = 0x0045;
constexpr ULONG WM_ADJUSTFRAMEPOS = 0x0046;
constexpr ULONG WM_PRESPARAMCHANGED = 0x0047;
constexpr ULONG WM_MOUSEMOVE = 0x0070;
constexpr ULONG WM_BUTTON1DOWN = 0x0071;
constexpr ULONG WM_BUTTON1UP = 0x0072;
constexpr ULONG WM_BUTTON1DBLCLK = 0x0073;
constexpr ULONG WM_BUTTON2DOWN = 0x0074;
constexpr ULONG WM_BUTTON2UP = 0x0075;
constexpr ULONG WM_BUTTON2DBLCLK = 0x0076;
constexpr ULONG WM_CHAR = 0x007A;
// The keys that ask for a window's popup menu (Shift+F10, the Menu key)
// send it to the focus window by its default processing: mp1 =
// MPFROM2SHORT(x, y) in the window, (0, 0) from the keyboard; mp2 =
// MPFROM2SHORT(0, TRUE when the pointer asked).
constexpr ULONG WM_CONTEXTMENU = 0x0404;
constexpr ULONG WM_USER = 0x1000;

// Window styles (the high word) and class styles.
constexpr ULONG WS_VISIBLE = 0x80000000;
constexpr ULONG WS_DISABLED = 0x40000000;
constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
constexpr ULONG WS_ANIMATE = 0x00400000;
constexpr ULONG CS_SIZEREDRAW = 0x00000004;
// Accepted for the classes that ask for it: every window is painted when its
// queue is next empty, and WinUpdateWindow paints at once.
constexpr ULONG CS_SYNCPAINT = 0x02000000;

// Frame creation flags.
constexpr ULONG FCF_TITLEBAR = 0x00000001;
constexpr ULONG FCF_SYSMENU = 0x00000002;
constexpr ULONG FCF_MENU = 0x00000004;
constexpr ULONG FCF_SIZEBORDER = 0x00000008;
constexpr ULONG FCF_MINBUTTON = 0x00000010;
constexpr ULONG FCF_MAXBUTTON = 0x00000020;
constexpr ULONG FCF_MINMAX = FCF_MINBUTTON | FCF_MAXBUTTON;
constexpr ULONG FCF_VERTSCROLL = 0x00000040;
constexpr ULONG FCF_HORZSCROLL = 0x00000080;
constexpr ULONG FCF_BORDER = 0x00000200;
constexpr ULONG FCF_TASKLIST = 0x00000800;
constexpr ULONG FCF_NOBYTEALIGN = 0x00001000;
constexpr ULONG FCF_ICON = 0x00004000;
constexpr ULONG FCF_ACCELTABLE = 0x00008000;
constexpr ULONG FCF_DLGBORDER = 0x00000100;

// System commands (WM_SYSCOMMAND, low word of mp1). The help ones: help.h.
// The frame's own procedure carries out SC_CLOSE (WM_CLOSE to the frame,
// which hands it to its client) and SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE
// (WinSetWindowPos with SWP_MINIMIZE, SWP_MAXIMIZE, SWP_RESTORE). Closing a
// frame from the desktop (its title bar, the task list) and Alt+F4 post
// WM_SYSCOMMAND SC_CLOSE to the frame, so a frame subclass decides.
constexpr USHORT SC_MINIMIZE = 0x8002;
constexpr USHORT SC_MAXIMIZE = 0x8003;
constexpr USHORT SC_CLOSE = 0x8004;
constexpr USHORT SC_RESTORE = 0x8008;

// Frame control ids: the child windows WinCreateStdWindow makes for the
// frame creation flags. FID_SYSMENU is a menu (the system commands),
// FID_TITLEBAR a window whose text is the frame's title (setting either
// sets both), FID_MINMAX the buttons, FID_MENU (menu.h) the menu bar,
// FID_VERTSCROLL and FID_HORZSCROLL scroll bars (scrollbar.h) owned by the
// frame, which hands their WM_VSCROLL and WM_HSCROLL to its client.
constexpr ULONG FID_SYSMENU = 0x8002;
constexpr ULONG FID_TITLEBAR = 0x8003;
constexpr ULONG FID_MINMAX = 0x8004;
constexpr ULONG FID_VERTSCROLL = 0x8006;
constexpr ULONG FID_HORZSCROLL = 0x8007;
constexpr ULONG FID_CLIENT = 0x8008;

// Position record: the frame subclass reads and edits it in WM_ADJUSTFRAMEPOS.
struct SWP {
    ULONG fl = 0;
    LONG cy = 0;
    LONG cx = 0;
    LONG y = 0;
    LONG x = 0;
    HWND hwndInsertBehind = 0;
    HWND hwnd = 0;
};

constexpr ULONG SWP_SIZE = 0x0001;
constexpr ULONG SWP_MOVE = 0x0002;
constexpr ULONG SWP_ZORDER = 0x0004;
constexpr ULONG SWP_SHOW = 0x0008;
constexpr ULONG SWP_HIDE = 0x0010;
constexpr ULONG SWP_NOREDRAW = 0x0020;
constexpr ULONG SWP_NOADJUST = 0x0040;
constexpr ULONG SWP_ACTIVATE = 0x0080;
constexpr ULONG SWP_DEACTIVATE = 0x0100;
// Frames only. A maximized frame covers the desktop's work area; restoring
// brings back the rectangle it had before. A minimized frame keeps its
// rectangle. WinQueryWindowPos reports SWP_MINIMIZE or SWP_MAXIMIZE in fl
// while the frame is so, whoever made it so (the program or the desktop).
// None of them activates the frame unless SWP_ACTIVATE is given too;
// minimizing the active frame deactivates it.
constexpr ULONG SWP_MINIMIZE = 0x0400;
constexpr ULONG SWP_MAXIMIZE = 0x0800;
constexpr ULONG SWP_RESTORE = 0x1000;

// What WM_CREATE carries in mp2.
struct CREATESTRUCT {
    const void* pPresParams = nullptr;
    const void* pCtlData = nullptr;
    ULONG id = 0;
    HWND hwndInsertBehind = 0;
    HWND hwndOwner = 0;
    LONG cy = 0;
    LONG cx = 0;
    LONG y = 0;
    LONG x = 0;
    ULONG flStyle = 0;
    const char* pszText = nullptr;
    const char* pszClass = nullptr;
    HWND hwndParent = 0;
};

struct QMSG {
    HWND hwnd = 0;
    ULONG msg = 0;
    MPARAM mp1 = 0;
    MPARAM mp2 = 0;
    ULONG time = 0;
    POINTL ptl;
};

using PFNWP = MRESULT (*)(HWND, ULONG, MPARAM, MPARAM);

// Anchor block and queue.
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
HAB WinQueryAnchorBlock(HWND hwnd);

// Waits for the next message; FALSE when it is WM_QUIT. The filter (window,
// first and last message) takes only matching messages, the rest stay queued.
BOOL WinGetMsg(HAB hab, QMSG* pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast);
constexpr ULONG PM_REMOVE = 0x0001;
constexpr ULONG PM_NOREMOVE = 0x0000;
// As WinGetMsg without waiting: TRUE when a matching message was there.
BOOL WinPeekMsg(HAB hab, QMSG* pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast, ULONG fl);
MRESULT WinDispatchMsg(HAB hab, const QMSG* pqmsg);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Classes and procedures.
BOOL WinRegisterClass(HAB hab, const char* pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                      ULONG cbWindowData);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Installs a new procedure and answers the one it replaces.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);

// Windows.
HWND WinCreateWindow(HWND hwndParent, const char* pszClass, const char* pszName, ULONG flStyle,
                     LONG x, LONG y, LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind,
                     ULONG id, const void* pCtlData, const void* pPresParams);
// A frame with the controls the flags name and a client of the given class;
// the client's WM_CREATE runs before this returns.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags,
                        const char* pszClientClass, const char* pszTitle, ULONG flClientStyle,
                        HMODULE hmod, ULONG idResources, HWND* phwndClient);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinIsWindow(HAB hab, HWND hwnd);

constexpr LONG QW_PARENT = 5;
constexpr LONG QW_OWNER = 6;
HWND WinQueryWindow(HWND hwnd, LONG cmd);
HWND WinWindowFromID(HWND hwndParent, ULONG id);

// Every move or size of a frame passes WM_ADJUSTFRAMEPOS to the frame's
// procedure first, which may change the record.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinQueryWindowPos(HWND hwnd, SWP* pswp);

// A frame's client rectangle from a frame rectangle (fClient TRUE), or the
// frame rectangle around a client rectangle (FALSE), in whatever
// coordinates *prcl is in: the border, the title bar, the menu bar and the
// scroll bars the frame has now are counted. FALSE for a window that is no
// frame (the rectangle stays as it was).
BOOL WinCalcFrameRect(HWND hwndFrame, RECTL* prcl, BOOL fClient);

// Where the desktop would put a new sizeable window: about two thirds of
// the work area (the screen less the desktop's panels) in each direction,
// at least 320 x 200 where the work area allows, with its top left corner
// cascading from the work area's top left by 24 pixels per call, back to
// the corner when the next step would leave the work area. pswp gets x, y,
// cx, cy (y up, as always) and fl = SWP_MOVE | SWP_SIZE.
BOOL WinQueryTaskSizePos(HAB hab, ULONG flReserved, SWP* pswp);
BOOL WinQueryWindowRect(HWND hwnd, RECTL* prcl);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinIsWindowVisible(HWND hwnd);
// Visible and not completely covered by other windows.
BOOL WinIsWindowShowing(HWND hwnd);
BOOL WinSetWindowText(HWND hwnd, const char* pszText);
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, char* pchBuffer);
// Marks *prcl of the window (the whole window when null) as to be painted;
// the windows inside it too, unless the window has WS_CLIPCHILDREN and
// fIncludeChildren is FALSE. Windows shown by views of their own (controls,
// menus, frame controls) are left out. The window gets WM_PAINT when the
// queue is next empty (or at WinUpdateWindow); WinBeginPaint answers the
// bounding rectangle of what was invalidated.
BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
// Marks the window's frame as wanting the user's attention (the desktop
// shows it in its task list and title) until called again with FALSE.
BOOL WinFlashWindow(HWND hwnd, BOOL fFlash);

// The screen in pixels.
constexpr LONG SV_CXSCREEN = 20;
constexpr LONG SV_CYSCREEN = 21;
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);

// Timers: WM_TIMER with mp1 = the id, at most one pending per timer.
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);

// Message boxes.
constexpr ULONG MB_OK = 0x0000;
constexpr ULONG MB_OKCANCEL = 0x0001;
constexpr ULONG MB_RETRYCANCEL = 0x0002;
constexpr ULONG MB_ABORTRETRYIGNORE = 0x0003;
constexpr ULONG MB_YESNO = 0x0004;
constexpr ULONG MB_YESNOCANCEL = 0x0005;
constexpr ULONG MB_CANCEL = 0x0006;
constexpr ULONG MB_ENTER = 0x0007;
constexpr ULONG MB_ENTERCANCEL = 0x0008;
constexpr ULONG MB_BUTTONMASK = 0x000F;
constexpr ULONG MB_NOICON = 0x0000;
constexpr ULONG MB_ICONQUESTION = 0x0010;
constexpr ULONG MB_ICONEXCLAMATION = 0x0020;
constexpr ULONG MB_ICONASTERISK = 0x0030;
constexpr ULONG MB_ICONHAND = 0x0040;
constexpr ULONG MB_ICONMASK = 0x00F0;
constexpr ULONG MB_INFORMATION = MB_ICONASTERISK;
constexpr ULONG MB_WARNING = MB_ICONEXCLAMATION;
constexpr ULONG MB_ERROR = MB_ICONHAND;
constexpr ULONG MB_DEFBUTTON1 = 0x0000;
constexpr ULONG MB_DEFBUTTON2 = 0x0100;
constexpr ULONG MB_DEFBUTTON3 = 0x0200;
constexpr ULONG MB_APPLMODAL = 0x0000;
constexpr ULONG MB_SYSTEMMODAL = 0x1000;
constexpr ULONG MB_MOVEABLE = 0x4000;

constexpr ULONG MBID_OK = 1;
constexpr ULONG MBID_CANCEL = 2;
constexpr ULONG MBID_ABORT = 3;
constexpr ULONG MBID_RETRY = 4;
constexpr ULONG MBID_IGNORE = 5;
constexpr ULONG MBID_YES = 6;
constexpr ULONG MBID_NO = 7;
constexpr ULONG MBID_ENTER = 9;
constexpr ULONG MBID_ERROR = 0xFFFF;

// Shows the box and runs the queue until it is answered; timers and posted
// messages keep flowing meanwhile.
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, const char* pszText, const char* pszCaption,
                    ULONG idWindow, ULONG flStyle);

// ---------------------------------------------------------------------------
// Activation and focus. One frame of the program is active at a time, and
// one window (the active frame, or a window inside it) has the keyboard
// focus. A change sends WM_FOCUSCHANGE to the window losing the focus (mp1 =
// the window gaining it, mp2 = MPFROM2SHORT(FALSE, 0)), WM_ACTIVATE to the
// frames (mp1 = MPFROMSHORT(active), mp2 = the other frame), then
// WM_FOCUSCHANGE to the window gaining it (mp1 = the window losing it,
// mp2 = MPFROM2SHORT(TRUE, 0)). A window of another program is NULLHANDLE.
// A frame that becomes active gives the focus to the window in it that had it
// last, else to its client, else keeps it itself. The default processing of
// WM_BUTTON1DOWN and WM_BUTTON2DOWN activates the window's frame.

// Makes the frame of `hwnd` the active window (and brings it up on the desktop).
BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
HWND WinQueryActiveWindow(HWND hwndDesktop);
// Moves the focus to `hwnd`, activating its frame; NULLHANDLE takes it away.
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus);
HWND WinQueryFocus(HWND hwndDesktop);

// Owners: who hears of a window's events (a menu's choices, a dialog's end).
// A top-level frame owned by a window of another frame belongs to that
// frame on the desktop: it stays above it (a dialog over its program).
BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner);

// The class a window was created with: "#1" for frames, "#4" for menus,
// otherwise the registered name. Answers the length copied (0 on failure).
LONG WinQueryClassName(HWND hwnd, LONG cchMax, char* pch);
constexpr LONG QWS_ID = -1;
// QWS_ID: the window's id.
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);

// ---------------------------------------------------------------------------
// Popup menus (menus themselves: menu.h).

constexpr ULONG PU_NONE = 0x0000;
constexpr ULONG PU_POSITIONONITEM = 0x0001; // the item idItem comes under (x, y)
constexpr ULONG PU_HCONSTRAIN = 0x0002;     // kept on the screen horizontally
constexpr ULONG PU_VCONSTRAIN = 0x0004;     // and vertically
constexpr ULONG PU_MOUSEBUTTON1DOWN = 0x0008;
constexpr ULONG PU_MOUSEBUTTON2DOWN = 0x0010;
constexpr ULONG PU_MOUSEBUTTON3DOWN = 0x0018;
constexpr ULONG PU_SELECTITEM = 0x0020;   // idItem starts highlighted
constexpr ULONG PU_MOUSEBUTTON1 = 0x0040; // button 1 chooses items
constexpr ULONG PU_MOUSEBUTTON2 = 0x0080;
constexpr ULONG PU_MOUSEBUTTON3 = 0x0100;
constexpr ULONG PU_KEYBOARD = 0x0200; // the keyboard works in the menu

// Shows `hwndMenu` with its lower left corner at (x, y) of `hwndParent`
// (HWND_DESKTOP: the screen) and returns at once: the menu is tracked
// through the queue. It becomes owned by `hwndOwner`, which gets
// WM_INITMENU (mp1 = MPFROM2SHORT(menu id, 0), mp2 = the menu window) for the
// popup and for each submenu as it opens, the choices (WM_COMMAND posted
// with CMDSRC_MENU, WM_SYSCOMMAND for system-command items, WM_HELP for help
// items), and WM_MENUEND (same parameters as WM_INITMENU) for each submenu
// that closes and finally for the popup itself (FID_MENU). Items with
// MIA_NODISMISS leave the menu open when chosen; the menu shows attribute and
// text changes made while it is open. A menu already open is closed first.
// idItem: the item for PU_POSITIONONITEM / PU_SELECTITEM (0: none).
BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem,
                  ULONG fs);

// ---------------------------------------------------------------------------
// Tracking a rectangle with the mouse and the keyboard.

struct TRACKINFO {
    LONG cxBorder = 1, cyBorder = 1;
    LONG cxGrid = 1, cyGrid = 1;         // positions snap to this grid (with TF_GRID)
    LONG cxKeyboard = 1, cyKeyboard = 1; // one arrow key moves this far
    RECTL rclTrack;                      // in: where it starts; out: where it ended
    RECTL rclBoundary;                   // with TF_ALLINBOUNDARY it stays inside
    POINTL ptlMinTrackSize;
    POINTL ptlMaxTrackSize;
    ULONG fs = 0;
};

constexpr ULONG TF_LEFT = 0x0001;
constexpr ULONG TF_TOP = 0x0002;
constexpr ULONG TF_RIGHT = 0x0004;
constexpr ULONG TF_BOTTOM = 0x0008;
constexpr ULONG TF_MOVE = 0x000F; // all four edges: the rectangle moves
constexpr ULONG TF_SETPOINTERPOS = 0x0010;
constexpr ULONG TF_GRID = 0x0020;
constexpr ULONG TF_STANDARD = 0x0040;
constexpr ULONG TF_ALLINBOUNDARY = 0x0080;
constexpr ULONG TF_VALIDATETRACKRECT = 0x0100;
constexpr ULONG TF_PARTINBOUNDARY = 0x0200;

// Runs the queue (timers keep flowing) while the user moves the rectangle:
// the pointer drags it until the button is released, arrow keys move it by
// the keyboard steps, Enter ends, Esc cancels. `hwnd` is the window whose
// coordinates the rectangles are in (HWND_DESKTOP: the screen). When the
// rectangle is a frame's (the frame that got the button press that started
// it, or any top-level frame with that rectangle), the frame follows it on
// the screen through WinSetWindowPos, and goes back when cancelled. TRUE
// with the final rectangle in rclTrack; FALSE when cancelled (rclTrack as it
// was). Only moving (TF_MOVE) is supported.
BOOL WinTrackRect(HWND hwnd, HPS hps, TRACKINFO* pti);
