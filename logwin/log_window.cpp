/*
 * Runs the logging window: the client that paints the log, the strip with the extremes above it,
 * and the frame around both, with strip and frame subclassed. Text enters through LogAppendLine,
 * goes into the store and moves the view; paint reads the store back through the view's
 * arithmetic. The shared record behind logModule.block holds the settings, while logWindow holds
 * the state of the window now open. Sizes flow from WM_SIZE or UM_LOGRECALC through layOut to the
 * scroll bars. CreateWin has to set logModule.block before the first message arrives.
 */
#include "logwin/log_window.h"

#include "logwin/log_text.h"
#include "logwin/working_set.h"
#include "platform/clock.h"
#include "platform/pm/desktop.h"
#include "platform/pm/dialog.h"
#include "platform/pm/gpi.h"
#include "platform/pm/help.h"
#include "platform/pm/input.h"
#include "platform/pm/menu.h"
#include "platform/pm/pointer.h"
#include "platform/pm/presparam.h"
#include "platform/pm/scrollbar.h"
#include "platform/dos/dos.h"
#include "platform/dos/memory.h"
#include "reports/process_report.h"
#include "reports/theseus_reports.h"
#include "resources/veltlog_ids.h"
#include "shared/messages.h"
#include "shared/product.h"

#include <algorithm>
#include <cstring>
#include <ctime>

LogModule logModule;
// Replaced whole at each WM_CREATE, so nothing in it outlives one window. The log's lines are kept
// apart from it for that reason.
LogWindowState logWindow;

// A function static, built at the first call; onCreate and onDestroy leave it alone, so the lines
// are still there when the window is opened again.
LogStore& LogWindow_Store() {
    static LogStore store;
    return store;
}

namespace {

// Looked up in the program's resources and not in this module's, as showProductInfo passes module
// handle 0.
constexpr ULONG kProductInfoDialog = 260;
constexpr ULONG kStripLineColour = 0x00000F;
// The strip shows at most this many characters: paintStrip reads the window text into a buffer one
// larger for the NUL, and the rest is cut off.
constexpr std::size_t kStripTextMax = 100;
constexpr std::size_t kFontNameMax = 80;
// Written as the presentation parameter wants it: point size, a dot, the face name.
constexpr const char* kLogFontDefault = "2.System VIO";

constexpr const char* kBadFontText = "Sorry, you must select a font with fixed spacing.";
constexpr const char* kLongFontText =
    "Sorry, the name of this font is too long to be kept (at most 36 characters).";
constexpr const char* kCloseQuestion = "Are you sure you want to close Logging window?";

LogWinParams& block() {
    return *logModule.block;
}
LogStore& store() {
    return LogWindow_Store();
}
LogView& view() {
    return logWindow.view;
}

HWND frameControl(ULONG id) {
    return WinWindowFromID(logWindow.frame, id);
}

// --- Fonts ------------------------------------------------------------------------

struct FontFacts {
    bool fixed = false;
    LONG charWidth = 0, lineHeight = 0, descender = 0;
};

// Measures the font the window uses now, so a new font has to be set before this is called. If the
// query fills nothing in, the zeroed metrics read as a font that is not fixed.
FontFacts fontOf(HWND hwnd) {
    HPS hps = WinGetPS(hwnd);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    return {(fm.fsType & FM_TYPE_FIXED) != 0, fm.lEmInc, fm.lMaxBaselineExt, fm.lMaxDescender};
}

// Width and height are kept at 1 or more, so the view's arithmetic never works with a line or
// character of no size.
void takeFont(const FontFacts& f) {
    view().charWidth = std::max<LONG>(1, f.charWidth);
    view().lineHeight = std::max<LONG>(1, f.lineHeight);
    view().descender = f.descender;
}

// The length counts the NUL. Setting the parameter makes PM send WM_PRESPARAMCHANGED to the window
// before this returns, so presParamChanged runs inside the call.
void setFont(HWND hwnd, const char* name) {
    WinSetPresParam(hwnd, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(name) + 1), name);
}

// --- Layout and scroll bars -------------------------------------------------------

// The bars hold 16 bits: a longer log is shown scaled.
void setBar(HWND bar, std::uint64_t position, std::uint64_t max, std::uint64_t visible,
            std::uint64_t total) {
    WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(LogView_ToBar(position, max)),
               MPFROM2SHORT(0, LogView_ToBar(max, max)));
    // The thumb shows the ratio of visible to total, so both are divided by the same scale to fit
    // 16 bits. For 100,000 lines with 40 visible the scale is 100000 / 32767 + 1 = 4, giving 10 of
    // 25,000; below 32,767 it is 1.
    const std::uint64_t scale = std::max<std::uint64_t>(1, total / kScrollBarMax + 1);
    WinSendMsg(
        bar, SBM_SETTHUMBSIZE,
        MPFROM2SHORT(static_cast<USHORT>(visible / scale), static_cast<USHORT>(total / scale)), 0);
    // A bar with an empty range has nothing to scroll and is disabled.
    WinEnableWindow(bar, max != 0);
}

void updateScrollBars() {
    LogView& v = view();
    const std::size_t count = store().count();
    const long maxOffset = LogView_MaxOffset(v);
    v.offset = std::min(v.offset, maxOffset);
    setBar(frameControl(FID_HORZSCROLL), static_cast<std::uint64_t>(v.offset),
           static_cast<std::uint64_t>(maxOffset), static_cast<std::uint64_t>(v.cx),
           static_cast<std::uint64_t>(std::max(v.widestLine, 1L)));
    const std::size_t maxTop = LogView_MaxTopLine(v, count);
    v.topLine = std::min(v.topLine, maxTop);
    setBar(frameControl(FID_VERTSCROLL), v.topLine, maxTop, LogView_VisibleLines(v), count);
}

// WM_SIZE and UM_LOGRECALC. A pending layout first places the strip at the
// top of the client area and gives the client the rest; the client's own
// resize brings the next WM_SIZE, which sets the scroll bars.
void layOut(HWND client, LONG cx, LONG cy) {
    LogView& v = view();
    v.cx = cx;
    v.cy = cy;
    // An empty client, such as that of a minimized window, leaves the layout pending until a real
    // size arrives.
    if (v.layoutPending && static_cast<long long>(cx) * cy != 0) {
        SWP frame;
        WinQueryWindowPos(logWindow.frame, &frame);
        RECTL area{0, 0, frame.cx, frame.cy};
        // TRUE turns the frame's rectangle into the client area inside it. Strip and client share
        // that area, so the strip's height comes from it and not from cx and cy, which are the
        // client's alone.
        WinCalcFrameRect(logWindow.frame, &area, TRUE);
        const LONG h = area.yTop - area.yBottom, w = area.xRight - area.xLeft;
        const LONG strip = LogView_StripHeight(h, v.lineHeight, block().fShowExtrema != 0);
        // Cleared before the client is resized: that resize comes back here through WM_SIZE, and a
        // flag still set would lay out again instead of reaching updateScrollBars.
        v.layoutPending = false;
        // y counts up from the bottom: in an area from 0 to 400 with a strip of 40, the strip
        // starts at 360 and the client takes 0 to 360.
        WinSetWindowPos(logWindow.strip, HWND_TOP, area.xLeft, area.yTop - strip, w, strip,
                        SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
        WinSetWindowPos(client, NULLHANDLE, area.xLeft, area.yBottom, w, h - strip,
                        SWP_MOVE | SWP_SIZE);
        return;
    }
    updateScrollBars();
}

// Sent, not posted, so the layout or the scroll bars are up to date when it returns. The handler
// passes the stored client size back to layOut.
void recalc(HWND client) {
    WinSendMsg(client, UM_LOGRECALC, 0, 0);
}

// --- Painting ---------------------------------------------------------------------

void setTitle(const std::string& title) {
    // Each paint comes through here, so an unchanged title is not set again and the title bar is
    // not redrawn for nothing.
    if (title == logWindow.shownTitle) return;
    logWindow.shownTitle = title;
    WinSetWindowText(frameControl(FID_TITLEBAR), title.c_str());
}

void paint(HWND client) {
    RECTL update{};
    HPS hps = WinBeginPaint(client, NULLHANDLE, &update);
    const LogWinParams& p = block();
    // From here on colours are RGB values instead of table indices, which is how the record holds
    // them, so this has to precede the first fill.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(hps, static_cast<LONG>(p.rgbLogForeground));
    WinFillRect(hps, &update, static_cast<LONG>(p.rgbLogBackground));

    LogView& v = view();
    const std::size_t count = store().count();
    const TitleLines shown = LogView_TitleLines(v, count);
    setTitle(LogText_Title(logWindow.titlePrefix, shown.first, shown.last, count));

    bool wider = false;
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    // Between a proportional font being dropped and badFont taking it back, just the background is
    // painted: the view's columns hold for fixed fonts alone.
    if (fm.fsType & FM_TYPE_FIXED) {
        // Lines outside the update band are skipped and so not measured either; widestLine
        // therefore grows as more of the log is painted.
        const LineRange lines = LogView_LinesIn(v, count, update.yTop, update.yBottom);
        for (std::size_t i = lines.first; i < lines.end; ++i) {
            const std::string_view text = store().line(i);
            POINTL at{static_cast<LONG>(v.charWidth - v.offset),
                      static_cast<LONG>(LogView_Baseline(v, i))};
            const LONG n = static_cast<LONG>(text.size());
            GpiCharStringAt(hps, &at, n, text.data());
            POINTL box[TXTBOX_COUNT];
            GpiQueryTextBox(hps, n, text.data(), TXTBOX_COUNT, box);
            // The text starts one character in from the left and gets one character of margin on
            // the right: 60 characters of 8 pixels give 480 + 16 = 496.
            const long width = box[TXTBOX_CONCAT].x + 2 * v.charWidth;
            if (width > v.widestLine) {
                v.widestLine = width;
                wider = true;
            }
        }
    }
    WinEndPaint(hps);
    // Waits for WinEndPaint, so the scroll bars change after the painting is complete. As
    // widestLine can only grow in this loop, the repeated calls stop once the widest line has been
    // measured.
    if (wider) recalc(client);
}

// The band of the line just added, while every line fits.
void invalidateLastLine(HWND client) {
    const LogView& v = view();
    const long count = static_cast<long>(store().count());
    RECTL band{0, static_cast<LONG>(v.cy - count * v.lineHeight), static_cast<LONG>(v.cx),
               static_cast<LONG>(v.cy - (count - 1) * v.lineHeight)};
    WinInvalidateRect(client, &band, FALSE);
}

// --- Scrolling --------------------------------------------------------------------

void scrollVertically(HWND client, int command, int barPosition) {
    LogView& v = view();
    const std::size_t count = store().count();
    const std::size_t maxTop = LogView_MaxTopLine(v, count);
    // The bar's position is turned back into a line number first, since a long log is scaled to
    // fit the bar.
    const long long step = LogView_VerticalStep(
        v, count, command, static_cast<std::size_t>(LogView_FromBar(barPosition, maxTop)));
    if (step == 0) return;
    v.topLine = static_cast<std::size_t>(static_cast<long long>(v.topLine) + step);
    // Moving the view down moves the text up.
    const long long dy = step * v.lineHeight;
    // A jump longer than the client leaves nothing on the screen to reuse, so all of it is
    // repainted. The product is compared in 64 bits before it is narrowed for the scroll call.
    if (dy > v.cy || -dy > v.cy)
        WinInvalidateRect(client, nullptr, FALSE);
    else
        WinScrollWindow(client, 0, static_cast<LONG>(dy), nullptr, nullptr, NULLHANDLE, nullptr,
                        SW_INVALIDATERGN);
    WinSendMsg(frameControl(FID_VERTSCROLL), SBM_SETPOS,
               MPFROMSHORT(LogView_ToBar(v.topLine, maxTop)), 0);
    // Paints the uncovered band at once, so quick repeated scrolling moves a finished picture.
    WinUpdateWindow(client);
}

void scrollSideways(HWND client, int command, int barPosition) {
    LogView& v = view();
    const long maxOffset = LogView_MaxOffset(v);
    const long step = LogView_HorizontalStep(
        v, command,
        static_cast<long>(LogView_FromBar(barPosition, static_cast<std::uint64_t>(maxOffset))));
    if (step == 0) return;
    v.offset += step;
    // A growing offset moves the text to the left, hence the minus sign.
    WinScrollWindow(client, -step, 0, nullptr, nullptr, NULLHANDLE, nullptr, SW_INVALIDATERGN);
    WinSendMsg(frameControl(FID_HORZSCROLL), SBM_SETPOS,
               MPFROMSHORT(LogView_ToBar(static_cast<std::uint64_t>(v.offset),
                                         static_cast<std::uint64_t>(maxOffset))),
               0);
    WinUpdateWindow(client);
}

// The caller may pass a line past the last valid top, as updateScrollBars clamps it before the
// repaint.
void moveTo(HWND client, std::size_t top) {
    view().topLine = top;
    updateScrollBars();
    WinInvalidateRect(client, nullptr, FALSE);
}

// --- Entries and the strip ----------------------------------------------------------

void writeEntry() {
    WorkingSet_LogWritten();
    // The empty line separates entries, and LogStore relies on it to remove whole entries from the
    // front. On an empty log it is not stored, so the log starts with the entry itself.
    LogAppendLine("");
    const auto [size, free] = LogText_Entry(block());
    LogAppendLine(size.c_str());
    LogAppendLine(free.c_str());
}

void rebuildExtrema() {
    WinSetWindowText(logWindow.strip, LogText_Extrema(block()).c_str());
}

// --- Creation and the end -----------------------------------------------------------

void showTheseus2Menus() {
    LogWinParams& p = block();
    const HWND ownMenu = frameControl(FID_MENU);
    if (p.fTheseus2) {
        for (USHORT id : {IDM_THESEUS2, IDM_WS_PARAMETERS})
            WinSendMsg(p.hwndMainMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
                       MPFROM2SHORT(MIA_DISABLED, 0));
        return;
    }
    for (HWND menu : {ownMenu, p.hwndMainMenu})
        WinSendMsg(menu, MM_DELETEITEM, MPFROM2SHORT(IDM_THESEUS2, TRUE), 0);
}

void writeWarning() {
    LogWinParams& p = block();
    if (p.fTheseus2 || p.fNoWarning) return;
    const Theseus2& t = logModule.theseus2;
    // A blank and not an empty text: the store would drop an empty one while the log is still
    // empty.
    LogAppendLine(" ");
    LogAppendLine(t.warning.c_str());
    LogAppendLine(t.menusRemoved.c_str());
    LogAppendLine(std::string(t.warning.size(), '-').c_str());
    // Keeps later openings quiet, until CreateWin clears it again for a component that is found
    // but does not start.
    p.fNoWarning = 1;
}

MRESULT logFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT stripProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The order matters: the handles come first because the subclass procedures use them, then font
// and colours, then the strip, and last the posted messages, which are handled after creation is
// over.
void onCreate(HWND client) {
    LogWinParams& p = block();
    p.hwndLog = client;
    logWindow = LogWindowState{};
    logWindow.hab = WinQueryAnchorBlock(client);
    logWindow.client = client;
    logWindow.frame = WinQueryWindow(client, QW_PARENT);
    logWindow.previousFrameProc = WinSubclassWindow(logWindow.frame, logFrameProc);
    // Each parameter set below sends WM_PRESPARAMCHANGED straight away. The flag makes
    // presParamChanged ignore it, as the strip does not exist yet and the values come from the
    // record anyway.
    logWindow.creating = true;
    if (p.hwndHelp) WinAssociateHelpInstance(p.hwndHelp, logWindow.frame);
    showTheseus2Menus();

    setFont(client, p.szFontLog);
    WinSetPresParam(client, PP_FOREGROUNDCOLOR, sizeof p.rgbLogForeground, &p.rgbLogForeground);
    WinSetPresParam(client, PP_BACKGROUNDCOLOR, sizeof p.rgbLogBackground, &p.rgbLogBackground);
    FontFacts font = fontOf(client);
    if (!font.fixed) {
        // A proportional font kept from an earlier run would be refused at
        // every opening: the built-in one takes its place, and the user is
        // told once.
        std::snprintf(p.szFontLog, sizeof p.szFontLog, "%s", kLogFontDefault);
        // Posted so that the box waits until the window stands; badFont then finds the built-in
        // font's name in the record.
        WinPostMsg(client, UM_LOGBADFONT, 0, 0);
    }
    takeFont(font);
    logWindow.creating = false;

    // Made with no size. The pending layout set below gives it its place at the first WM_SIZE
    // whose client is not empty.
    logWindow.strip = WinCreateWindow(logWindow.frame, WC_STATIC.name, "",
                                      WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER, 0, 0, 0, 0,
                                      logWindow.frame, HWND_TOP, 0, nullptr, nullptr);
    setFont(logWindow.strip, p.szFontStatus);
    logWindow.previousStripProc = WinSubclassWindow(logWindow.strip, stripProc);
    view().layoutPending = true;
    WorkingSet_OnCreate();

    p.fLogNow = 1;
    // A timer message posted by hand: the main window gets a sampling tick with fLogNow set,
    // without waiting for its timer to run out.
    WinPostMsg(p.hwndMain, WM_TIMER, MPFROMLONG(TIMER_SAMPLE), 0);
    WinPostMsg(client, UM_LOGEXTREMA, 0, 0);
    writeWarning();
}

// The working set code is ended while the component is still bound. The handles in the record are
// cleared so that no later test takes a destroyed window for an open one.
void onDestroy() {
    LogWinParams& p = block();
    p.hwndProductInfo = NULLHANDLE;
    WorkingSet_OnDestroy();
    Theseus2_Unbind(logModule.theseus2);
    p.hwndLog = NULLHANDLE;
}

// Destroys nothing itself: after a yes the main window is told by UM_LOGCLOSED. A running
// collection shows in the menu, where its Stop item is then enabled; the stop is sent and so is
// finished before that message is posted.
void askToClose(HWND client) {
    if (WinMessageBox(HWND_DESKTOP, client, kCloseQuestion, kProductTitle, 0,
                      MB_YESNO | MB_ICONQUESTION) != MBID_YES)
        return;
    // A collection that runs ends with its results first.
    if (block().fTheseus2 &&
        !WinSendMsg(frameControl(FID_MENU), MM_QUERYITEMATTR, MPFROM2SHORT(IDM_WS_STOP, TRUE),
                    MPFROMSHORT(MIA_DISABLED)))
        WinSendMsg(client, WM_COMMAND, MPFROMSHORT(IDM_WS_STOP), 0);
    WinPostMsg(block().hwndMain, UM_LOGCLOSED, 0, 0);
}

// --- Fonts and colours dropped on the client ----------------------------------------

// A colour dropped on the client or the strip is the window's, both of them
// share it; a colour taken away leaves the system's.
void takeColour(HWND hwnd, ULONG id) {
    LogWinParams& p = block();
    ULONG rgb = 0;
    const bool foreground = id == PP_FOREGROUNDCOLOR;
    // The call returns the length of the value found, so anything other than four bytes means that
    // no colour is set on the window.
    if (WinQueryPresParam(hwnd, id, 0, nullptr, sizeof rgb, &rgb, 0) != sizeof rgb)
        rgb = static_cast<ULONG>(
            WinQuerySysColor(HWND_DESKTOP, foreground ? SYSCLR_OUTPUTTEXT : SYSCLR_WINDOW, 0));
    (foreground ? p.rgbLogForeground : p.rgbLogBackground) = rgb & 0xFFFFFF;
}

// Takes over what was dropped on the client. A font is written to the record only when it is fixed
// and its name fits, so the record keeps the last accepted font, which the refusals go back to.
void presParamChanged(HWND client, ULONG id) {
    if (logWindow.creating) return;
    LogWinParams& p = block();
    switch (id) {
    case PP_FONTNAMESIZE: {
        char name[kFontNameMax] = "";
        WinQueryPresParam(client, PP_FONTNAMESIZE, 0, nullptr, sizeof name, name, 0);
        name[sizeof name - 1] = '\0';
        const FontFacts font = fontOf(client);
        if (!font.fixed) {
            WinPostMsg(client, UM_LOGBADFONT, 0, 0);
            break;
        }
        // A name exactly as long as the field is refused too, as its NUL would have no room.
        if (std::strlen(name) >= sizeof p.szFontLog) {
            // The record could not keep it: the next start would show another font.
            setFont(client, p.szFontLog);
            WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, kLongFontText, kProductTitle, 0,
                          MB_OK | MB_ERROR);
            break;
        }
        std::memcpy(p.szFontLog, name, std::strlen(name) + 1);
        takeFont(font);
        // The widths were measured in the old font; painting measures them anew. The layout is
        // pending because the strip's height depends on the line height.
        view().widestLine = 0;
        view().layoutPending = true;
        WinPostMsg(client, UM_LOGRECALC, 0, 0);
        break;
    }
    case PP_FOREGROUNDCOLOR:
    case PP_BACKGROUNDCOLOR: takeColour(client, id); break;
    default: break;
    }
    WinInvalidateRect(client, nullptr, FALSE);
    WinInvalidateRect(logWindow.strip, nullptr, FALSE);
}

// Puts back the name in the record, which a refused font never reached, and measures it again for
// the view. The box comes last, so the old font is already restored while it is open.
void badFont(HWND client) {
    setFont(client, block().szFontLog);
    takeFont(fontOf(client));
    WinInvalidateRect(client, nullptr, FALSE);
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, kBadFontText, kProductTitle, 0, MB_OK | MB_ERROR);
}

// --- Menus and commands -------------------------------------------------------------

void check(USHORT id, bool on) {
    WinSendMsg(frameControl(FID_MENU), MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
               MPFROM2SHORT(MIA_CHECKED, on ? MIA_CHECKED : 0));
}
void disable(USHORT id, bool on) {
    WinSendMsg(frameControl(FID_MENU), MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
               MPFROM2SHORT(MIA_DISABLED, on ? MIA_DISABLED : 0));
}

// Called as a submenu opens, so its checks follow the record even if a setting was changed
// elsewhere since.
void initMenu(USHORT submenu) {
    const LogWinParams& p = block();
    switch (submenu) {
    case IDM_LOG_NUMBER_FORMAT:
        check(IDM_UNIT_BYTE, p.ulLogUnit == 1);
        check(IDM_UNIT_KB, p.ulLogUnit == 1024);
        check(IDM_UNIT_MB, p.ulLogUnit == 1048576);
        check(IDM_ROUNDED_NUMBERS, p.fRoundNumbers != 0);
        break;
    case IDM_LOG_EDIT:
        disable(IDM_LOG_CLEAR, store().empty());
        disable(IDM_LOG_COPY, store().empty());
        break;
    case IDM_LOG_OPTIONS:
        check(IDM_LOG_AUTO_SCROLL, p.fAutoScroll != 0);
        check(IDM_LOG_SHOW_EXTREMA, p.fShowExtrema != 0);
        break;
    default: break;
    }
}

void setUnit(ULONG unit) {
    block().ulLogUnit = unit;
}

// The record's handle tells whether the dialog is already open, in which case it is brought to the
// front instead of a second one being made.
void showProductInfo(HWND client) {
    LogWinParams& p = block();
    if (p.hwndProductInfo != NULLHANDLE) {
        WinSetActiveWindow(HWND_DESKTOP, p.hwndProductInfo);
        return;
    }
    if (p.pfnProductInfoDlg)
        WinDlgBox(HWND_DESKTOP, client, p.pfnProductInfoDlg, NULLHANDLE, kProductInfoDialog,
                  nullptr);
}

// The title shows at once what the prefix says (a report runs without the
// queue, so no paint would show it meanwhile).
void showTitlePrefix(const std::string& prefix) {
    logWindow.titlePrefix = prefix;
    const std::size_t count = store().count();
    const TitleLines shown = LogView_TitleLines(view(), count);
    setTitle(LogText_Title(prefix, shown.first, shown.last, count));
}

// The process status report: one snapshot listed a process at a time, the
// title telling how far it is, Esc stopping it after the process listed.
void processStatus(HWND client) {
    const LogWinParams& p = block();
    WinSetActiveWindow(HWND_DESKTOP, logWindow.frame);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    const std::time_t now = platform::clock().timeOfDay();
    struct tm local {};
    // Copied because localtime returns a buffer that its next call overwrites. If it returns null,
    // the zeroed structure is used.
    if (const struct tm* t = std::localtime(&now)) local = *t;
    char date[200] = "", time[200] = "";
    p.pfnFormatDate(date, &local, static_cast<int>(p.fLongDate), p.idDateFormat);
    p.pfnFormatTime(time, &local, 1, p.idTimeFormat);
    WorkingSet_LogWritten();
    // The report knows no window: it gets one function for a line, one for its progress in the
    // title and one that puts the usual title back.
    const ProcessReportSink sink{[](const std::string& line) { LogAppendLine(line.c_str()); },
                                 [](const std::string& prefix) { showTitlePrefix(prefix); },
                                 [] { showTitlePrefix(kLogTitlePrefix); }};
    ProcessReport report;
    ProcessReport_Begin(report, ProcessReport_TakeSnapshot(), date, time, sink);
    while (ProcessReport_Next(report, sink)) {
        // LogAppendLine paints at once just when it scrolls; otherwise it only invalidates, and no
        // queued paint would arrive during this loop.
        WinUpdateWindow(client);
        if (ProcessReport_EscPressed(logWindow.hab, logWindow.frame, client)) {
            ProcessReport_Stop(report, sink);
            break;
        }
    }
    WinInvalidateRect(client, nullptr, FALSE);
}

// The desktop's palettes, from which colours and fonts are dropped on the
// window; the high-resolution colour palette from version 30 on.
void openPalette(USHORT id) {
    const char* object = "<WP_FNTPAL>";
    if (id != IDM_FONT_PALETTE) {
        // If the query fails the value stays 0, which picks the plain colour palette; 11 picks it
        // too, 40 the high-resolution one.
        ULONG minor = 0;
        DosQuerySysInfo(QSV_VERSION_MINOR, QSV_VERSION_MINOR, &minor, sizeof minor);
        object = minor >= 30 ? "<WP_HIRESCLRPAL>" : "<WP_CLRPAL>";
    }
    WinSetObjectData(WinQueryObject(object), "OPEN=DEFAULT;");
}

// F has to be the prototype that belongs to e. The two are paired by hand at each call, and the
// compiler cannot notice a wrong pair.
template <class F>
F entry(T2Entry e) {
    return Theseus2_Entry<F>(logModule.theseus2, e);
}

// The one-shot analyses: a handle of the component for the calls of one
// report, its lines, the handle given back.
void analysis(USHORT id) {
    // Without a component or a handle nothing is written. Each case ends in a break and not a
    // return, so the handle is given back at the end whichever report ran; a new case has to do
    // the same.
    const LogWinParams& p = block();
    if (!p.fTheseus2 || !logModule.theseus2.ready) return;
    ULONG handle = entry<PFNT2GETHANDLE0>(T2GetHandle0)(Theseus2_Callback);
    if (handle == 0) return;
    WorkingSet_LogWritten();
    const std::time_t now = platform::clock().timeOfDay();
    struct tm local {};
    if (const struct tm* t = std::localtime(&now)) local = *t;
    const ReportLine line = [](const std::string& text) { LogAppendLine(text.c_str()); };
    switch (id) {
    case IDM_SWAPPER_ANALYSIS: {
        ULONG used = 0, free = 0;
        entry<PFNT2ANALYZESWAPPER>(T2AnalyzeSwapper)(handle, &used, &free);
        TheseusReports_Swapper(p, local, used, free, line);
        break;
    }
    case IDM_MEMORY_ANALYSIS: {
        FreeMemoryFigures m;
        entry<PFNT2FREEMEMORY>(T2FreeMemory)(handle, &m.freeRam, &m.idleRam, &m.dirtyRam,
                                             &m.longTermLocked, &m.shortTermLocked,
                                             &m.shortAndLongTermLocked);
        TheseusReports_Memory(p, local, m, line);
        break;
    }
    case IDM_PROCESS_ANALYSIS: {
        T2Process* processes = nullptr;
        T2RamUse* ram = nullptr;
        std::uint64_t freeRam = 0;
        const ULONG count = entry<PFNT2FINDPROCESSES>(T2FindProcesses)(handle, &processes);
        const ULONG ramCount =
            entry<PFNT2RAMUSEBYPROCESS>(T2RamUseByProcess)(handle, &ram, &freeRam);
        // A missing array counts as empty whatever count came with it.
        TheseusReports_Processes(p, local, processes, processes ? count : 0, ram,
                                 ram ? ramCount : 0, freeRam, line);
        // The arrays become the caller's to free, and the report reads them, so they go after it
        // and before the handle is released.
        if (processes) DosFreeMem(processes);
        if (ram) DosFreeMem(ram);
        break;
    }
    default: break;
    }
    entry<PFNT2RELEASEHANDLE0>(T2ReleaseHandle0)(&handle);
}

void carryOut(HWND client, USHORT id) {
    LogWinParams& p = block();
    switch (id) {
    case IDM_LOG_SAVE: LogFile_Save(client); break;
    case IDM_EXIT: askToClose(client); break;
    case IDM_LOG_CLEAR: LogFile_Clear(client); break;
    case IDM_LOG_COPY: LogFile_Copy(client); break;
    case IDM_LOG_TOP: moveTo(client, 0); break;
    case IDM_LOG_BOTTOM: moveTo(client, LogView_MaxTopLine(view(), store().count())); break;
    case IDM_LOG_SHOW_EXTREMA:
        p.fShowExtrema = p.fShowExtrema ? 0 : 1;
        check(IDM_LOG_SHOW_EXTREMA, p.fShowExtrema != 0);
        // The strip's height changes with the setting, so a full layout is needed and not just new
        // scroll bars.
        view().layoutPending = true;
        recalc(client);
        break;
    case IDM_LOG_AUTO_SCROLL:
        p.fAutoScroll = p.fAutoScroll ? 0 : 1;
        check(IDM_LOG_AUTO_SCROLL, p.fAutoScroll != 0);
        break;
    case IDM_UNIT_BYTE:
    case IDM_UNIT_KB:
    case IDM_UNIT_MB:
    case IDM_ROUNDED_NUMBERS:
        if (id == IDM_ROUNDED_NUMBERS)
            p.fRoundNumbers = p.fRoundNumbers ? 0 : 1;
        else
            setUnit(id == IDM_UNIT_BYTE ? 1 : id == IDM_UNIT_KB ? 1024 : 1048576);
        // Lines already logged keep the unit they were written in.
        WinPostMsg(client, UM_LOGEXTREMA, 0, 0);
        WinInvalidateRect(logWindow.strip, nullptr, FALSE);
        break;
    case IDM_USING_HELP:
        if (p.hwndHelp) WinSendMsg(p.hwndHelp, HM_DISPLAY_HELP, 0, 0);
        break;
    case IDM_PRODUCT_INFO_IN_HELP: showProductInfo(client); break;
    case IDM_PROCESS_STATUS: processStatus(client); break;
    case IDM_SWAPPER_ANALYSIS:
    case IDM_MEMORY_ANALYSIS:
    case IDM_PROCESS_ANALYSIS: analysis(id); break;
    case IDM_TEXT_PALETTE:
    case IDM_BACKGROUND_PALETTE:
    case IDM_FONT_PALETTE: openPalette(id); break;
    case IDM_WS_PARAMETERS:
    case IDM_WS_START:
    case IDM_WS_STOP: WorkingSet_Command(client, id); break;
    default: break;
    }
}

// The wait pointer covers the whole command and the arrow comes back whichever case ran. The main
// window's paint is sent, so it is handled before a command that may take long begins.
MRESULT command(HWND client, USHORT id) {
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    WinSendMsg(block().hwndMain, WM_PAINT, 0, 0);
    carryOut(client, id);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    return 0;
}

// Cursor and page keys go to the scroll bars, which turn them into WM_VSCROLL and WM_HSCROLL;
// keyboard and mouse thus share the same scrolling code.
MRESULT key(HWND client, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    if (flags & KC_VIRTUALKEY) {
        switch (SHORT2FROMMP(mp2)) {
        case VK_UP:
        case VK_DOWN:
        case VK_PAGEUP:
        case VK_PAGEDOWN: return WinSendMsg(frameControl(FID_VERTSCROLL), WM_CHAR, mp1, mp2);
        case VK_LEFT:
        case VK_RIGHT: return WinSendMsg(frameControl(FID_HORZSCROLL), WM_CHAR, mp1, mp2);
        default: break;
        }
    }
    return WinDefWindowProc(client, WM_CHAR, mp1, mp2);
}

// --- The frame's and the strip's subclasses -----------------------------------------

MRESULT logFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_SYSCOMMAND:
        // Closing from the frame asks the same question as the menu's Close.
        if (SHORT1FROMMP(mp1) == SC_CLOSE) {
            WinPostMsg(logWindow.client, WM_COMMAND, MPFROMSHORT(IDM_EXIT), 0);
            return 0;
        }
        break;
    case WM_ADJUSTFRAMEPOS:
        // A change of size makes the WM_SIZE that follows lay out strip and client again; a mere
        // move does not ask for it. The message still goes on to the frame's own procedure.
        view().layoutPending = (PVOIDFROMMP<SWP>(mp1)->fl & SWP_SIZE) != 0;
        break;
    default: break;
    }
    return logWindow.previousFrameProc(hwnd, msg, mp1, mp2);
}

void paintStrip(HWND strip) {
    const LogWinParams& p = block();
    RECTL update{};
    HPS hps = WinBeginPaint(strip, NULLHANDLE, &update);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL area;
    WinQueryWindowRect(strip, &area);
    WinFillRect(hps, &area, static_cast<LONG>(p.rgbLogBackground));
    char text[kStripTextMax + 1] = "";
    // With the extremes hidden the text stays empty and the background alone is drawn; the strip
    // may still have some height, to keep the client a whole number of lines high.
    if (p.fShowExtrema) WinQueryWindowText(strip, sizeof text, text);
    const LONG n = static_cast<LONG>(std::strlen(text));
    POINTL box[TXTBOX_COUNT];
    GpiQueryTextBox(hps, n, text, TXTBOX_COUNT, box);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    const LONG w = area.xRight - area.xLeft, h = area.yTop - area.yBottom;
    // Centres the text both ways; y is the baseline, which lies one descender above the bottom of
    // the character cell. For a strip 400 by 40, text 300 wide, height 16 and descender 4, this
    // gives x = 50 and y = 12 + 4 = 16.
    POINTL at{(w - box[TXTBOX_CONCAT].x) / 2, (h - fm.lMaxBaselineExt) / 2 + fm.lMaxDescender};
    GpiSetColor(hps, static_cast<LONG>(p.rgbLogForeground));
    GpiCharStringAt(hps, &at, n, text);
    if (p.fShowExtrema) {
        GpiSetColor(hps, static_cast<LONG>(kStripLineColour));
        // A rectangle's right edge lies outside it while the line's end point is drawn, hence the
        // minus 1.
        POINTL from{area.xLeft, area.yBottom}, to{area.xRight - 1, area.yBottom};
        GpiMove(hps, &from);
        GpiLine(hps, &to);
    }
    WinEndPaint(hps);
}

// The strip takes proportional fonts too, as its text is measured when it is centred. Colours go
// into the shared record, so the client has to be repainted as well.
void stripPresParamChanged(HWND strip, ULONG id) {
    LogWinParams& p = block();
    switch (id) {
    case PP_FONTNAMESIZE: {
        char name[kFontNameMax] = "";
        WinQueryPresParam(strip, PP_FONTNAMESIZE, 0, nullptr, sizeof name, name, 0);
        name[sizeof name - 1] = '\0';
        // A name too long for the record is shown but not kept.
        if (std::strlen(name) < sizeof p.szFontStatus)
            std::memcpy(p.szFontStatus, name, std::strlen(name) + 1);
        break;
    }
    case PP_FOREGROUNDCOLOR:
    case PP_BACKGROUNDCOLOR: takeColour(strip, id); break;
    default: break;
    }
    WinInvalidateRect(strip, nullptr, FALSE);
    WinInvalidateRect(logWindow.client, nullptr, FALSE);
}

// Painting is handled here completely, while the other messages, font and colour changes included,
// still reach the static control's own procedure.
MRESULT stripProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PRESPARAMCHANGED: stripPresParamChanged(hwnd, LONGFROMMP(mp1)); break;
    case WM_BUTTON1DBLCLK:
        WinPostMsg(logWindow.client, WM_COMMAND, MPFROMSHORT(IDM_LOG_SHOW_EXTREMA), 0);
        break;
    case WM_PAINT: paintStrip(hwnd); return 0;
    default: break;
    }
    return logWindow.previousStripProc(hwnd, msg, mp1, mp2);
}

} // namespace

// Stores one line and brings the view up to date: the shift of removed lines first, then either a
// repaint of one band or a scroll. A null text counts as an empty line.
void LogAppendLine(const char* text) {
    const LogStore::Appended added = store().append(text ? text : "");
    if (!added.stored) return;
    LogView& v = view();
    const HWND client = logWindow.client;
    if (added.shifted > 0) {
        // The oldest lines left: what is shown moved with them.
        v.topLine = v.topLine > added.shifted ? v.topLine - added.shifted : 0;
        WinInvalidateRect(client, nullptr, FALSE);
    }
    const std::size_t maxTop = LogView_MaxTopLine(v, store().count());
    // While all lines fit nothing scrolls and the bars stay as they are; a line that is too wide
    // is noticed when it is painted.
    if (maxTop == 0) {
        invalidateLastLine(client);
        return;
    }
    if (block().fAutoScroll) {
        v.topLine = std::min(v.topLine + 1, maxTop);
        WinScrollWindow(client, 0, v.lineHeight, nullptr, nullptr, NULLHANDLE, nullptr,
                        SW_INVALIDATERGN);
        WinSendMsg(frameControl(FID_VERTSCROLL), SBM_SETPOS,
                   MPFROMSHORT(LogView_ToBar(v.topLine, maxTop)), 0);
        WinUpdateWindow(client);
    }
    // Needed without automatic scrolling as well: the text stays put, but the bar's range has
    // grown by the new line.
    recalc(client);
}

// Cases that break go on to the default procedure after their own work, while those that return
// are finished here.
MRESULT LogWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: onCreate(hwnd); break;
    case WM_DESTROY: onDestroy(); break;
    case WM_SIZE: layOut(hwnd, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)); return 0;
    case UM_LOGRECALC: layOut(hwnd, view().cx, view().cy); return 0;
    case UM_LOGENTRY: writeEntry(); return 0;
    case UM_LOGEXTREMA: rebuildExtrema(); return 0;
    case UM_LOGBADFONT: badFont(hwnd); return 0;
    case WM_PAINT: paint(hwnd); return 0;
    // The second parameter carries the bar's position in its low half and the scroll command in
    // its high half.
    case WM_VSCROLL: scrollVertically(hwnd, SHORT2FROMMP(mp2), SHORT1FROMMP(mp2)); return 0;
    case WM_HSCROLL: scrollSideways(hwnd, SHORT2FROMMP(mp2), SHORT1FROMMP(mp2)); return 0;
    case WM_CHAR: return key(hwnd, mp1, mp2);
    case WM_BUTTON1DBLCLK:
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_LOG_SHOW_EXTREMA), 0);
        break;
    case WM_PRESPARAMCHANGED: presParamChanged(hwnd, LONGFROMMP(mp1)); break;
    case WM_INITMENU: initMenu(SHORT1FROMMP(mp1)); break;
    case WM_COMMAND: return command(hwnd, SHORT1FROMMP(mp1));
    case WM_TIMER:
        // Ticks of other timers are swallowed without effect.
        if (LONGFROMMP(mp1) == TIMER_LOGTICK) WorkingSet_OnTimer();
        return 0;
    case HM_QUERY_KEYS_HELP: return IDH_KEYS;
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
