// Settings: their built-in values, the rules for reading the stored texts,
// the consistency rules, and the stored forms.
#include "settings/settings.h"

#include "platform/pm/profile.h"

#include <climits>
#include <cstdio>
#include <cstring>

LogWinParams gLogWinParams{};
AlarmSettings gAlarmSettings{};
HINI hiniProfile = NULLHANDLE;

LONG NoINIFile = 0;
ULONG RefreshTime = 5000;
char FontNameSize[kFontSlots][kFontNameSize] = {};
LONG ColorBackGround = 0x00FFFF;
LONG ColorForeGround = 0x0000FF;
LONG LeftBottomX = 0;
LONG LeftBottomY = 0;
LONG StartMaximized = 1;
LONG FloatOnTop = 1;
LONG FixeTitleBar = 0;
ULONG NumberFormat = 1024;
char ThousandSeparator = '.';
LONG DisplayDate = 1;
LONG DisplayTime = 1;
LONG TimeWithSeconds = 0;
LONG BeepWhenChange = 1;
LONG SwapSizeOnly = 0;
LONG FreeSpaceOnly = 0;
LONG SwapAndFree = 0;
LONG Alternate = 1;
LONG LocalDrives = 1;
LONG RemoteDrives = 0;
LONG SwapColor = 0xFF0000;
LONG ExcludedDrives[kDriveLetters] = {};
LONG IncludedDrives[kDriveLetters] = {};
LONG ShowPercent = 1;
LONG FileSystem = 1;
LONG KeepVisible = 0;
LONG Date2ndLine = 1;
LONG Time2ndLine = 0;
LONG ElapsedTime = 1;
LONG Processes = 1;
LONG LoggingWindow = 1;
LONG ConfirmOnExit = 0;
LONG VolumeLabel = 0;
LONG VolumeLabelLower = 1;
LONG DriveSize = 0;
LONG DriveSizeMb = 1;
LONG DriveFreeSpace = 1;
LONG SwapperDatSize = 1;
LONG RightBorderFixed = 1;
LONG RightBorder = 0;
LONG AttachedToCorner = 1;

BOOL fSecondLine = FALSE;
LONG LoggingWindowAtClose = 0;

namespace {

constexpr const char* kApp = "VeltrixV3";
constexpr const char* kAlarmApp = "Alarm";
constexpr ULONG kValueSize = 80;

// Fonts of the eight display slots: when the key is missing from an open
// profile, and when there is no profile at all.
const char* const kFontsMissing[kFontSlots] = {
    "8.Helv",        "18.Tms Rmn Bold Italic", "12.Helv",
    "8.Tms Rmn",     "18.Tms Rmn Bold Italic", "10.Times New Roman Italic",
    "8.Helv Italic", "12.Helvetica Italic"};
const char* const kFontsNoProfile[kFontSlots] = {
    "8.Helv",        "10.Helvetica Bold",         "5.System VIO",
    "8.Tms Rmn",     "10.System Monospaced.Bold", "10.Times New Roman Italic",
    "8.Helv Italic", "12.Tms Rmn Italic"};
constexpr const char* kFontLogDefault = "2.System VIO";
constexpr const char* kFontStatusDefault = "10.Tms Rmn";

constexpr LONG kCyan = 0x00FFFF;
constexpr LONG kBlue = 0x0000FF;
constexpr LONG kRed = 0xFF0000;

constexpr LONG kDateMMDD = 433, kDateDDMM = 435, kDateCountry = 436;
constexpr LONG kTimeAMPM = 438, kTime24 = 439, kTimeCountry = 440;

// The C library's atoi rules (white space, a sign, digits up to the first
// other character, none: 0), but a number too large for 32 bits stops at
// the largest one instead of being undefined.
LONG atoiRule(const char* s) {
    while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    return static_cast<LONG>(v);
}

struct Text {
    char s[kAlarmTextSize];
};

Text read(HINI h, const char* app, const char* key, const char* missing, ULONG size = kValueSize) {
    Text t;
    t.s[0] = '\0';
    PrfQueryProfileString(h, app, key, missing, t.s, size);
    return t;
}

LONG readNumber(HINI h, const char* key, const char* missing, const char* app = kApp) {
    return atoiRule(read(h, app, key, missing).s);
}

LONG readColour(HINI h, const char* key, LONG fallback) {
    const Text t = read(h, kApp, key, "");
    return t.s[0] == '\0' ? fallback : atoiRule(t.s);
}

ULONG readUnit(HINI h, const char* key) {
    const char c = read(h, kApp, key, "KB").s[0];
    if (c == 'K' || c == 'k') return 1024;
    if (c == 'M' || c == 'm') return 1048576;
    return 1;
}

// first is the drive of the value's first character (0 = A).
void readDrives(HINI h, const char* key, LONG* flags, int first) {
    for (int d = 0; d < kDriveLetters; ++d)
        flags[d] = 0;
    const Text t = read(h, kApp, key, "");
    const std::size_t len = std::strlen(t.s);
    for (int d = first; d < kDriveLetters; ++d) {
        const std::size_t at = static_cast<std::size_t>(d - first);
        flags[d] = at < len ? (static_cast<unsigned char>(t.s[at]) & 1) : 0;
    }
}

// Copies a text field that should be NUL-terminated but is never trusted
// to be.
void copyField(char* out, std::size_t outSize, const char* field, std::size_t fieldSize) {
    std::size_t n = strnlen(field, fieldSize);
    if (n >= outSize) n = outSize - 1;
    std::memcpy(out, field, n);
    out[n] = '\0';
}

// A stored font longer than the shared block's 36 characters would be a
// different font cut short: the built-in one is used instead.
void readBlockFont(HINI h, const char* key, char* field, const char* fallback) {
    const Text t = read(h, kApp, key, fallback);
    const char* chosen = std::strlen(t.s) < kLogFontNameSize ? t.s : fallback;
    copyField(field, kLogFontNameSize, chosen, std::strlen(chosen) + 1);
}

void setFont(char* slot, const char* name) {
    std::snprintf(slot, kFontNameSize, "%s", name);
}

void loadFromProfile(HINI h) {
    LogWinParams& p = gLogWinParams;
    NoINIFile = readNumber(h, "NoINIFile", "1");
    RefreshTime = static_cast<ULONG>(readNumber(h, "RefreshTime", "5000"));
    for (int i = 0; i < kFontSlots; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "FontNameSize[%d]", i);
        setFont(FontNameSize[i], read(h, kApp, key, kFontsMissing[i]).s);
    }
    readBlockFont(h, "FontNameSizeLog", p.szFontLog, kFontLogDefault);
    readBlockFont(h, "FontNameSizeStatic", p.szFontStatus, kFontStatusDefault);
    ColorBackGround = readColour(h, "ColorBackGround", kCyan);
    p.rgbLogBackground = static_cast<ULONG>(readColour(h, "ColorLogBackGround", kCyan));
    ColorForeGround = readColour(h, "ColorForeGround", kBlue);
    p.rgbLogForeground = static_cast<ULONG>(readColour(h, "LoggingColorForeGround", kBlue));
    LeftBottomX = readNumber(h, "LeftBottomX", "0");
    LeftBottomY = readNumber(h, "LeftBottomY", "0");
    StartMaximized = readNumber(h, "StartMaximized", "1");
    FloatOnTop = readNumber(h, "FloatOnTop", "1");
    FixeTitleBar = readNumber(h, "FixeTitleBar", "0");
    NumberFormat = readUnit(h, "NumberFormat");
    p.ulLogUnit = readUnit(h, "NumberFormatLogging");
    ThousandSeparator = read(h, kApp, "ThousandSeparator", ".").s[0];
    DisplayDate = readNumber(h, "DisplayDate", "1");
    DisplayTime = readNumber(h, "DisplayTime", "1");
    TimeWithSeconds = readNumber(h, "TimeWithSeconds", "0");
    BeepWhenChange = readNumber(h, "BeepWhenChange", "1");
    SwapSizeOnly = readNumber(h, "SwapSizeOnly", "1");
    FreeSpaceOnly = readNumber(h, "FreeSpaceOnly", "0");
    SwapAndFree = readNumber(h, "SwapAndFree", "0");
    Alternate = readNumber(h, "Alternate", "1");
    LocalDrives = readNumber(h, "LocalDrives", "0");
    RemoteDrives = readNumber(h, "RemoteDrives", "0");
    p.fRoundNumbers = static_cast<BOOL>(readNumber(h, "RoundNumbers", "1"));
    SwapColor = readColour(h, "SwapColor", kRed);
    readDrives(h, "ExcludedDrives", ExcludedDrives, 2);
    readDrives(h, "IncludedDrives", IncludedDrives, 0);
    ShowPercent = readNumber(h, "ShowPercent", "1");
    FileSystem = readNumber(h, "FileSystem", "1");
    KeepVisible = readNumber(h, "KeepVisible", "0");
    Date2ndLine = readNumber(h, "Date2ndLine", "1");
    Time2ndLine = readNumber(h, "Time2ndLine", "0");
    ElapsedTime = readNumber(h, "ElapsedTime", "1");
    Processes = readNumber(h, "Processes", "1");
    p.fLongDate = static_cast<BOOL>(readNumber(h, "LongDate", "1"));
    LoggingWindow = readNumber(h, "LoggingWindow", "1");
    p.fAutoScroll = static_cast<BOOL>(readNumber(h, "AutoScroll", "1"));
    p.fShowExtrema = static_cast<BOOL>(readNumber(h, "ShowExtrema", "1"));
    p.fNoWarning = static_cast<BOOL>(readNumber(h, "NoWarning", "0"));
    ConfirmOnExit = readNumber(h, "ConfirmOnExit", "0");
    VolumeLabel = readNumber(h, "VolumeLabel", "0");
    VolumeLabelLower = readNumber(h, "VolumeLabelLower", "1");
    p.fLogMinimized = static_cast<BOOL>(readNumber(h, "LoggingMinimized", "0"));
    DriveSize = readNumber(h, "Drive Size", "0");
    DriveSizeMb = readNumber(h, "Drive Size Mb", "1");
    DriveFreeSpace = readNumber(h, "Drive free space", "1");
    SwapperDatSize = readNumber(h, "SWAPPER.DAT size", "0");
    RightBorderFixed = readNumber(h, "Right border fixed", "1");
    RightBorder = readNumber(h, "Right Border", "0");
    AttachedToCorner = readNumber(h, "Attached to corner", "0");
    // Case matters here: "mmdd" is no month-first format.
    const char date = read(h, kApp, "DateFormat", "Country").s[0];
    p.idDateFormat = date == 'M' ? kDateMMDD : date == 'D' ? kDateDDMM : kDateCountry;
    const char time = read(h, kApp, "TimeFormat", "Country").s[0];
    p.idTimeFormat = time == 'A' ? kTimeAMPM : time == '2' ? kTime24 : kTimeCountry;

    AlarmSettings& a = gAlarmSettings;
    a.year = readNumber(h, "Year", "96", kAlarmApp);
    a.month = readNumber(h, "Month", "0", kAlarmApp);
    a.day = readNumber(h, "Day", "1", kAlarmApp);
    a.hour = readNumber(h, "Hour", "0", kAlarmApp);
    a.minute = readNumber(h, "Minute", "0", kAlarmApp);
    a.second = readNumber(h, "Second", "0", kAlarmApp);
    a.recurrence = readNumber(h, "Every", "0", kAlarmApp);
    a.text[0] = '\0';
    PrfQueryProfileString(h, kAlarmApp, "Text", "", a.text, kAlarmTextSize);
}

void loadBuiltIn() {
    LogWinParams& p = gLogWinParams;
    NoINIFile = 0;
    RefreshTime = 5000;
    for (int i = 0; i < kFontSlots; ++i)
        setFont(FontNameSize[i], kFontsNoProfile[i]);
    std::snprintf(p.szFontLog, kLogFontNameSize, "%s", kFontLogDefault);
    std::snprintf(p.szFontStatus, kLogFontNameSize, "%s", kFontStatusDefault);
    ColorBackGround = kCyan;
    p.rgbLogBackground = kCyan;
    ColorForeGround = kBlue;
    p.rgbLogForeground = kBlue;
    LeftBottomX = 0;
    LeftBottomY = 0;
    StartMaximized = 1;
    FloatOnTop = 1;
    FixeTitleBar = 0;
    NumberFormat = 1024;
    p.ulLogUnit = 1024;
    ThousandSeparator = '.';
    DisplayDate = 1;
    DisplayTime = 1;
    TimeWithSeconds = 0;
    BeepWhenChange = 1;
    SwapSizeOnly = 0;
    FreeSpaceOnly = 0;
    SwapAndFree = 0;
    Alternate = 1;
    LocalDrives = 1;
    RemoteDrives = 0;
    p.fRoundNumbers = 1;
    SwapColor = kRed;
    for (int d = 0; d < kDriveLetters; ++d)
        ExcludedDrives[d] = IncludedDrives[d] = 0;
    ShowPercent = 1;
    FileSystem = 1;
    KeepVisible = 0;
    Date2ndLine = 1;
    Time2ndLine = 0;
    ElapsedTime = 1;
    Processes = 1;
    p.fLongDate = 1;
    LoggingWindow = 1;
    p.fAutoScroll = 1;
    p.fShowExtrema = 1;
    p.fNoWarning = 0;
    ConfirmOnExit = 0;
    VolumeLabel = 0;
    VolumeLabelLower = 1;
    p.fLogMinimized = 0;
    DriveSize = 0;
    DriveSizeMb = 1;
    DriveFreeSpace = 1;
    SwapperDatSize = 1;
    RightBorderFixed = 1;
    RightBorder = 0;
    AttachedToCorner = 1;
    p.idDateFormat = kDateCountry;
    p.idTimeFormat = kTimeCountry;

    gAlarmSettings = AlarmSettings{}; // 1 January 1996, 00:00:00, once, no text
}

// Products and sums of flags read from a hand-edited file may be any
// 32-bit values; work in 64 bits so that "on times on" never wraps to off.
LONG product(LONG a, LONG b) {
    const long long v = static_cast<long long>(a) * b;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<LONG>(v);
}

// Stored forms.
void writeText(const char* app, const char* key, const char* value) {
    PrfWriteProfileString(hiniProfile, app, key, value);
}
void writeNumber(const char* key, long long v, const char* app = kApp) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%d", static_cast<LONG>(v));
    writeText(app, key, buf);
}
// Flags are written as decimal numbers: for 0 to 9 that is the single
// character '0' + value; larger values read back as they were.
void writeFlag(const char* key, long long v) {
    writeNumber(key, v);
}
void writeUnit(const char* key, ULONG unit) {
    writeText(kApp, key, unit == 1024 ? "Kb" : unit == 1048576 ? "Mb" : " ");
}
void writeDrives(const char* key, const LONG* flags, int first) {
    char buf[kDriveLetters + 1];
    int n = 0;
    for (int d = first; d < kDriveLetters; ++d)
        buf[n++] = flags[d] != 0 ? '1' : '0';
    buf[n] = '\0';
    writeText(kApp, key, buf);
}

LONG clampToLong(long long v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<LONG>(v);
}

} // namespace

void UpdateSecondLine() {
    fSecondLine = ((DisplayDate != 0 && Date2ndLine != 0) || (DisplayTime != 0 && Time2ndLine != 0))
                      ? TRUE
                      : FALSE;
}

void RememberLoggingWindowForSave() {
    LoggingWindowAtClose = LoggingWindow;
}

void NormaliseSettings() {
    // 1. Down to the nearest interval the menu offers.
    const ULONG allowed[] = {60000, 30000, 20000, 10000, 5000, 3000, 2000};
    ULONG refresh = 1000;
    for (ULONG a : allowed)
        if (RefreshTime >= a) {
            refresh = a;
            break;
        }
    RefreshTime = refresh;
    // 2.
    TimeWithSeconds = product(TimeWithSeconds, DisplayTime);
    // 3. At most one of the minimized display's contents.
    const long long shown =
        static_cast<long long>(SwapSizeOnly) + FreeSpaceOnly + SwapAndFree + Alternate;
    if (shown > 1) {
        SwapSizeOnly = FreeSpaceOnly = SwapAndFree = 0;
        Alternate = 1;
    }
    // 4. A window in a corner keeps no edge of its own.
    if (AttachedToCorner != 0 && (FixeTitleBar != 0 || RightBorderFixed != 0))
        FixeTitleBar = RightBorderFixed = 0;
    // 5.
    Date2ndLine = product(Date2ndLine, DisplayDate);
    // 6.
    if (VolumeLabelLower != 0) VolumeLabel = 0;
    // 7.
    if (DriveSize != 0) DriveSizeMb = 0;
    // 8.
    if (static_cast<long long>(LocalDrives) + RemoteDrives > 1) LocalDrives = RemoteDrives = 0;
}

void LoadSettingsFromProfile(HINI hini) {
    hiniProfile = hini;
    if (hini != NULLHANDLE)
        loadFromProfile(hini);
    else
        loadBuiltIn();
    NormaliseSettings();
    gLogWinParams.chThousandSep = ThousandSeparator;
    UpdateSecondLine();
}

void SaveSettings(LONG x, LONG y, LONG cx) {
    if (hiniProfile == NULLHANDLE) return;
    const LogWinParams& p = gLogWinParams;
    writeText(kApp, "NoINIFile", "0");
    writeNumber("RefreshTime", static_cast<LONG>(RefreshTime));
    for (int i = 0; i < kFontSlots; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "FontNameSize[%d]", i);
        char font[kFontNameSize];
        copyField(font, sizeof font, FontNameSize[i], sizeof FontNameSize[i]);
        writeText(kApp, key, font);
    }
    char font[kLogFontNameSize];
    copyField(font, sizeof font, p.szFontLog, sizeof p.szFontLog);
    writeText(kApp, "FontNameSizeLog", font);
    copyField(font, sizeof font, p.szFontStatus, sizeof p.szFontStatus);
    writeText(kApp, "FontNameSizeStatic", font);
    writeNumber("ColorBackGround", ColorBackGround);
    writeNumber("ColorForeGround", ColorForeGround);
    writeNumber("ColorLogBackGround", static_cast<LONG>(p.rgbLogBackground));
    writeNumber("LoggingColorForeGround", static_cast<LONG>(p.rgbLogForeground));
    writeNumber("LeftBottomX", x);
    writeNumber("LeftBottomY", y);
    writeUnit("NumberFormat", NumberFormat);
    writeUnit("NumberFormatLogging", p.ulLogUnit);
    writeText(kApp, "DateFormat",
              p.idDateFormat == kDateMMDD   ? "MMDD"
              : p.idDateFormat == kDateDDMM ? "DDMM"
                                            : "Country");
    writeText(kApp, "TimeFormat",
              p.idTimeFormat == kTimeAMPM ? "AMPM"
              : p.idTimeFormat == kTime24 ? "24 Hours"
                                          : "Country");
    writeNumber("SwapColor", SwapColor);
    writeDrives("ExcludedDrives", ExcludedDrives, 2);
    writeDrives("IncludedDrives", IncludedDrives, 0);
    const char sep[2] = {ThousandSeparator, '\0'};
    writeText(kApp, "ThousandSeparator", sep);
    writeFlag("StartMaximized", StartMaximized);
    writeFlag("FloatOnTop", FloatOnTop);
    writeFlag("FixeTitleBar", FixeTitleBar);
    writeFlag("TimeWithSeconds", TimeWithSeconds);
    writeFlag("DisplayDate", DisplayDate);
    writeFlag("DisplayTime", DisplayTime);
    writeFlag("BeepWhenChange", BeepWhenChange);
    writeFlag("SwapSizeOnly", SwapSizeOnly);
    writeFlag("FreeSpaceOnly", FreeSpaceOnly);
    writeFlag("SwapAndFree", SwapAndFree);
    writeFlag("LocalDrives", LocalDrives);
    writeFlag("RemoteDrives", RemoteDrives);
    writeFlag("RoundNumbers", static_cast<LONG>(p.fRoundNumbers));
    writeFlag("ShowPercent", ShowPercent);
    writeFlag("Alternate", Alternate);
    writeFlag("FileSystem", FileSystem);
    writeFlag("KeepVisible", KeepVisible);
    writeFlag("Date2ndLine", Date2ndLine);
    writeFlag("Time2ndLine", Time2ndLine);
    writeFlag("ElapsedTime", ElapsedTime);
    writeFlag("Processes", Processes);
    writeFlag("LongDate", static_cast<LONG>(p.fLongDate));
    writeFlag("LoggingWindow", LoggingWindowAtClose);
    writeFlag("AutoScroll", static_cast<LONG>(p.fAutoScroll));
    writeFlag("ShowExtrema", static_cast<LONG>(p.fShowExtrema));
    writeFlag("LoggingMinimized",
              LoggingWindowAtClose != 0 ? static_cast<LONG>(p.fLogMinimized) : 0);
    writeFlag("NoWarning", static_cast<LONG>(p.fNoWarning));
    writeFlag("ConfirmOnExit", ConfirmOnExit);
    writeFlag("VolumeLabel", VolumeLabel);
    writeFlag("VolumeLabelLower", VolumeLabelLower);
    writeFlag("Drive Size", DriveSize);
    writeFlag("Drive Size Mb", DriveSizeMb);
    writeFlag("Drive free space", DriveFreeSpace);
    writeFlag("SWAPPER.DAT size", SwapperDatSize);
    writeFlag("Right border fixed", RightBorderFixed);
    writeFlag("Attached to corner", AttachedToCorner);
    writeNumber("Right Border", clampToLong(static_cast<long long>(x) + cx - 1));

    const AlarmSettings& a = gAlarmSettings;
    writeNumber("Year", a.year, kAlarmApp);
    writeNumber("Month", a.month, kAlarmApp);
    writeNumber("Day", a.day, kAlarmApp);
    writeNumber("Hour", a.hour, kAlarmApp);
    writeNumber("Minute", a.minute, kAlarmApp);
    writeNumber("Second", a.second, kAlarmApp);
    writeNumber("Every", a.recurrence, kAlarmApp);
    char text[kAlarmTextSize];
    copyField(text, sizeof text, a.text, sizeof a.text);
    writeText(kAlarmApp, "Text", text);

    PrfCloseProfile(hiniProfile);
    hiniProfile = NULLHANDLE;
}
