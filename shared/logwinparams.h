// The record the program shares with the logging module. The program owns
// the one instance (settings/settings.h: gLogWinParams) and hands its
// address to the module's CreateWin; both sides then read and write the
// fields directly on the one message thread.
//
// Layout: the fields follow each other with one-byte packing (the
// one-byte separator is directly followed by the log-now flag). Handles
// and flags are 32 bits wide; pointers (the sample time and the four
// procedures) are 64 bits on this platform, and struct tm is the C
// library's (56 bytes here: the nine classic fields plus tm_gmtoff and
// tm_zone). Because the record is packed, a struct tm field may sit at an
// odd address: copy it out (struct tm t = p->tmSwapMax;) before passing
// its address to a formatter.
#pragma once

#include "platform/base_types.h"

#include <cstddef>
#include <ctime>

// The formatters the program lends the logging module.
using PFNFORMATNUMBER = int (*)(char* out, double value, ULONG unit, int round, char separator);
using PFNFORMATTIME = char* (*)(char* out, const struct tm* time, int withSeconds,
                                int timeFormatId);
using PFNFORMATDATE = char* (*)(char* out, const struct tm* time, int longDate, int dateFormatId);
// A dialog procedure (the window system's procedure signature).
using PFNLOGWINDLGPROC = MRESULT (*)(HWND, ULONG, MPARAM, MPARAM);

constexpr std::size_t kLogFontNameSize = 37; // 36 characters and the NUL
constexpr std::size_t kLogVersionSize = 40;

#pragma pack(push, 1)
struct LogWinParams {
    HWND hwndMain;                      // 1 main client; target of the module's messages
    HWND hwndLog;                       // 2 logging client, set by the module
    HWND hwndHelp;                      // 3 the program's help instance, or 0
    BOOL fRoundNumbers;                 // 4 RoundNumbers
    BOOL fLongDate;                     // 5 LongDate
    BOOL fAutoScroll;                   // 6 AutoScroll
    BOOL fShowExtrema;                  // 7 ShowExtrema
    PFNLOGWINDLGPROC pfnProductInfoDlg; // 8 product information dialog procedure
    LONG idDateFormat;                  // 9 DateFormat: IDM_DATE_MMDD, _DDMM, _COUNTRY
    LONG idTimeFormat;                  // 10 TimeFormat: IDM_TIME_AMPM, _24H, _COUNTRY
    struct tm* ptmSample;               // 11 local time of the latest sample
    struct tm tmSwapMin;                // 12 latest sample at the lowest size
    struct tm tmSwapMax;                // 13 latest sample at the highest size
    ULONG ulSwapMin;                  // 14 lowest size in bytes, 0xFFFFFFFF before the first sample
    ULONG ulSwapMax;                  // 15 highest size in bytes, 0 before the first sample
    double dblSwapDriveFree;          // 16 free bytes on the swap drive
    ULONG ulSwapSize;                 // 17 current size in bytes
    ULONG ulLogUnit;                  // 18 NumberFormatLogging: 1, 1024, 1048576
    CHAR chThousandSep;               // 19 copy of ThousandSeparator, 0 for none
    BOOL fLogNow;                     // 20 log an entry at the next sample
    CHAR szFontLog[kLogFontNameSize]; // 21 FontNameSizeLog
    CHAR szFontStatus[kLogFontNameSize]; // 22 FontNameSizeStatic
    CHAR szVersion[kLogVersionSize];     // 23 the program's version text
    ULONG rgbLogBackground;              // 24 ColorLogBackGround
    ULONG rgbLogForeground;              // 25 LoggingColorForeGround
    BOOL fLogMinimized;                  // 26 LoggingMinimized
    HWND hwndMainMenu;                   // 27 the main popup menu
    HWND hwndProductInfo;                // 28 the open product information dialog, or 0
    BOOL fNoWarning;                     // 29 NoWarning
    ULONG cmdPending;                    // 30 command waiting for the logging window, or 0
    BOOL fTheseus2;                      // 31 the analysis component is loaded
    PFNFORMATTIME pfnFormatTime;         // 32
    PFNFORMATDATE pfnFormatDate;         // 33
    PFNFORMATNUMBER pfnFormatNumber;     // 34
};
#pragma pack(pop)

// The layout both modules rely on: every field directly after the one
// before it.
#define VELTRIX_LWP_FOLLOWS(next, prev)                                                            \
    static_assert(offsetof(LogWinParams, next) ==                                                  \
                      offsetof(LogWinParams, prev) + sizeof(LogWinParams::prev),                   \
                  "LogWinParams: padding before " #next)
static_assert(offsetof(LogWinParams, hwndMain) == 0, "LogWinParams: hwndMain comes first");
VELTRIX_LWP_FOLLOWS(hwndLog, hwndMain);
VELTRIX_LWP_FOLLOWS(hwndHelp, hwndLog);
VELTRIX_LWP_FOLLOWS(fRoundNumbers, hwndHelp);
VELTRIX_LWP_FOLLOWS(fLongDate, fRoundNumbers);
VELTRIX_LWP_FOLLOWS(fAutoScroll, fLongDate);
VELTRIX_LWP_FOLLOWS(fShowExtrema, fAutoScroll);
VELTRIX_LWP_FOLLOWS(pfnProductInfoDlg, fShowExtrema);
VELTRIX_LWP_FOLLOWS(idDateFormat, pfnProductInfoDlg);
VELTRIX_LWP_FOLLOWS(idTimeFormat, idDateFormat);
VELTRIX_LWP_FOLLOWS(ptmSample, idTimeFormat);
VELTRIX_LWP_FOLLOWS(tmSwapMin, ptmSample);
VELTRIX_LWP_FOLLOWS(tmSwapMax, tmSwapMin);
VELTRIX_LWP_FOLLOWS(ulSwapMin, tmSwapMax);
VELTRIX_LWP_FOLLOWS(ulSwapMax, ulSwapMin);
VELTRIX_LWP_FOLLOWS(dblSwapDriveFree, ulSwapMax);
VELTRIX_LWP_FOLLOWS(ulSwapSize, dblSwapDriveFree);
VELTRIX_LWP_FOLLOWS(ulLogUnit, ulSwapSize);
VELTRIX_LWP_FOLLOWS(chThousandSep, ulLogUnit);
VELTRIX_LWP_FOLLOWS(fLogNow, chThousandSep);
VELTRIX_LWP_FOLLOWS(szFontLog, fLogNow);
VELTRIX_LWP_FOLLOWS(szFontStatus, szFontLog);
VELTRIX_LWP_FOLLOWS(szVersion, szFontStatus);
VELTRIX_LWP_FOLLOWS(rgbLogBackground, szVersion);
VELTRIX_LWP_FOLLOWS(rgbLogForeground, rgbLogBackground);
VELTRIX_LWP_FOLLOWS(fLogMinimized, rgbLogForeground);
VELTRIX_LWP_FOLLOWS(hwndMainMenu, fLogMinimized);
VELTRIX_LWP_FOLLOWS(hwndProductInfo, hwndMainMenu);
VELTRIX_LWP_FOLLOWS(fNoWarning, hwndProductInfo);
VELTRIX_LWP_FOLLOWS(cmdPending, fNoWarning);
VELTRIX_LWP_FOLLOWS(fTheseus2, cmdPending);
VELTRIX_LWP_FOLLOWS(pfnFormatTime, fTheseus2);
VELTRIX_LWP_FOLLOWS(pfnFormatDate, pfnFormatTime);
VELTRIX_LWP_FOLLOWS(pfnFormatNumber, pfnFormatDate);
static_assert(sizeof(LogWinParams) ==
                  offsetof(LogWinParams, pfnFormatNumber) + sizeof(PFNFORMATNUMBER),
              "LogWinParams: padding at the end");
#undef VELTRIX_LWP_FOLLOWS

// The widths this layout was written for.
static_assert(sizeof(HWND) == 4 && sizeof(BOOL) == 4 && sizeof(ULONG) == 4 && sizeof(LONG) == 4,
              "LogWinParams: handles, flags and sizes are 32 bits");
static_assert(sizeof(void*) == 8 && sizeof(PFNFORMATTIME) == 8,
              "LogWinParams: pointers are 64 bits on this platform");
static_assert(sizeof(CHAR) == 1 && sizeof(double) == 8, "LogWinParams: char and double widths");
// 7 handles and flags, 1 pointer, 2 ids, 1 pointer, 2 struct tm, 2 sizes,
// double, 2 sizes, 1 char, 1 flag, 37 + 37 + 40 texts, 8 words, 3 pointers.
static_assert(sizeof(LogWinParams) == 7 * 4 + 8 + 2 * 4 + 8 + 2 * sizeof(struct tm) + 2 * 4 + 8 +
                                          2 * 4 + 1 + 4 + 37 + 37 + 40 + 8 * 4 + 3 * 8,
              "LogWinParams: total size");
