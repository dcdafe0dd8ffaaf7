// Settings: their built-in values, the rules for reading the stored texts,
// the consistency rules, and the stored forms.
#include "settings/settings.h"

#include "platform/pm/profile.h"
#include "resources/veltrix_ids.h"
#include "settings/setting_place.h"

#include <cassert>
#include <climits>
#include <cstddef>
#include <cstring>
#include <string>

LogWinParams gLogWinParams{};
AlarmSettings gAlarmSettings{};
HINI hiniProfile = NULLHANDLE;

// The settings hold their built-in values from the start (see kSettings).
LONG NoINIFile;
ULONG RefreshTime;
char FontNameSize[kFontSlots][kFontNameSize];
LONG ColorBackGround;
LONG ColorForeGround;
LONG LeftBottomX;
LONG LeftBottomY;
LONG StartMaximized;
LONG FloatOnTop;
LONG FixeTitleBar;
ULONG NumberFormat;
char ThousandSeparator;
LONG DisplayDate;
LONG DisplayTime;
LONG TimeWithSeconds;
LONG BeepWhenChange;
LONG SwapSizeOnly;
LONG FreeSpaceOnly;
LONG SwapAndFree;
LONG Alternate;
LONG LocalDrives;
LONG RemoteDrives;
LONG SwapColor;
LONG ExcludedDrives[kDriveLetters];
LONG IncludedDrives[kDriveLetters];
LONG ShowPercent;
LONG FileSystem;
LONG KeepVisible;
LONG Date2ndLine;
LONG Time2ndLine;
LONG ElapsedTime;
LONG Processes;
LONG LoggingWindow;
LONG ConfirmOnExit;
LONG VolumeLabel;
LONG VolumeLabelLower;
LONG DriveSize;
LONG DriveSizeMb;
LONG DriveFreeSpace;
LONG SwapperDatSize;
LONG RightBorderFixed;
LONG RightBorder;
LONG AttachedToCorner;

BOOL fSecondLine = FALSE;
LONG LoggingWindowAtClose = 0;

namespace {

constexpr const char* kApp = "VeltrixV3";
constexpr const char* kAlarmApp = "Alarm";
constexpr ULONG kValueSize = 80;

constexpr LONG kCyan = 0x00FFFF;
constexpr LONG kBlue = 0x0000FF;
constexpr LONG kRed = 0xFF0000;

#define SHARED(field) SHARED_SETTING(field)
#define ALARM(field) placeOf(gAlarmSettings.field)

// How a stored text becomes a value, and how the value is stored.
enum class Kind {
    Number,     // the C library's atoi rules; stored in decimal
    Colour,     // a number, or the row's colour when the text is empty
    Unit,       // K... 1024, M... 1048576, anything else 1; stored "Kb", "Mb", " "
    Character,  // the first character, 0 for none
    DateFormat, // "M..." mm/dd, "D..." dd/mm, else the country's (case matters)
    TimeFormat, // "A..." AM-PM, "2..." 24 hours, else the country's
    Drives,     // one '0' or '1' per drive letter from the row's first letter
    Text,       // taken as it is, cut to the field
    BlockFont,  // a font of the shared record: too long for its field, the default is used
};

// What is written at exit in place of the value as it stands.
enum class Save {
    Value,
    Zero,               // NoINIFile: the next start is not the first
    FrameX,             // LeftBottomX, LeftBottomY: where the frame is now
    FrameY,             //
    RightEdge,          // Right Border: the frame's right edge now
    LoggingAtClose,     // LoggingWindow: as it was when the main window closed
    LogMinimizedIfOpen, // LoggingMinimized: only for a logging window that will open again
};

struct Setting {
    const char* app;
    const char* key;
    Kind kind;
    SettingPlace place;
    const char* missing;   // the text read when an open profile lacks the key
    const char* noProfile; // the text read when there is no profile at all
    LONG colour = 0;       // Colour: the value when the text is empty
    Save save = Save::Value;
    int firstDrive = 0; // Drives: the drive of the text's first character (0 = A)
};

const char* const kFontKeys[kFontSlots] = {"FontNameSize[0]", "FontNameSize[1]", "FontNameSize[2]",
                                           "FontNameSize[3]", "FontNameSize[4]", "FontNameSize[5]",
                                           "FontNameSize[6]", "FontNameSize[7]"};

Setting font(int slot, const char* missing, const char* noProfile) {
    return {kApp, kFontKeys[slot], Kind::Text, placeOf(FontNameSize[slot]), missing, noProfile};
}
Setting number(const char* key, SettingPlace place, const char* missing, const char* noProfile,
               Save save = Save::Value) {
    return {kApp, key, Kind::Number, place, missing, noProfile, 0, save};
}
Setting colour(const char* key, SettingPlace place, LONG fallback) {
    return {kApp, key, Kind::Colour, place, "", "", fallback};
}
Setting alarm(const char* key, SettingPlace place, const char* missing) {
    return {kAlarmApp, key, Kind::Number, place, missing, missing};
}

// Every setting, in the order the profile is written. Where an open profile
// and no profile at all give different values, the two columns say so.
const Setting kSettings[] = {
    //     key                      place                           missing   no profile
    number("NoINIFile", placeOf(NoINIFile), "1", "0", Save::Zero),
    number("RefreshTime", placeOf(RefreshTime), "5000", "5000"),
    font(0, "8.Helv", "8.Helv"),
    font(1, "18.Tms Rmn Bold Italic", "10.Helvetica Bold"),
    font(2, "12.Helv", "5.System VIO"),
    font(3, "8.Tms Rmn", "8.Tms Rmn"),
    font(4, "18.Tms Rmn Bold Italic", "10.System Monospaced.Bold"),
    font(5, "10.Times New Roman Italic", "10.Times New Roman Italic"),
    font(6, "8.Helv Italic", "8.Helv Italic"),
    font(7, "12.Helvetica Italic", "12.Tms Rmn Italic"),
    {kApp, "FontNameSizeLog", Kind::BlockFont, SHARED(szFontLog), "2.System VIO", "2.System VIO"},
    {kApp, "FontNameSizeStatic", Kind::BlockFont, SHARED(szFontStatus), "10.Tms Rmn", "10.Tms Rmn"},
    colour("ColorBackGround", placeOf(ColorBackGround), kCyan),
    colour("ColorForeGround", placeOf(ColorForeGround), kBlue),
    colour("ColorLogBackGround", SHARED(rgbLogBackground), kCyan),
    colour("LoggingColorForeGround", SHARED(rgbLogForeground), kBlue),
    number("LeftBottomX", placeOf(LeftBottomX), "0", "0", Save::FrameX),
    number("LeftBottomY", placeOf(LeftBottomY), "0", "0", Save::FrameY),
    {kApp, "NumberFormat", Kind::Unit, placeOf(NumberFormat), "KB", "KB"},
    {kApp, "NumberFormatLogging", Kind::Unit, SHARED(ulLogUnit), "KB", "KB"},
    {kApp, "DateFormat", Kind::DateFormat, SHARED(idDateFormat), "Country", "Country"},
    {kApp, "TimeFormat", Kind::TimeFormat, SHARED(idTimeFormat), "Country", "Country"},
    colour("SwapColor", placeOf(SwapColor), kRed),
    {kApp, "ExcludedDrives", Kind::Drives, placeOf(ExcludedDrives), "", "", 0, Save::Value, 2},
    {kApp, "IncludedDrives", Kind::Drives, placeOf(IncludedDrives), "", "", 0, Save::Value, 0},
    {kApp, "ThousandSeparator", Kind::Character, placeOf(ThousandSeparator), ".", "."},
    number("StartMaximized", placeOf(StartMaximized), "1", "1"),
    number("FloatOnTop", placeOf(FloatOnTop), "1", "1"),
    number("FixeTitleBar", placeOf(FixeTitleBar), "0", "0"),
    number("TimeWithSeconds", placeOf(TimeWithSeconds), "0", "0"),
    number("DisplayDate", placeOf(DisplayDate), "1", "1"),
    number("DisplayTime", placeOf(DisplayTime), "1", "1"),
    number("BeepWhenChange", placeOf(BeepWhenChange), "1", "1"),
    number("SwapSizeOnly", placeOf(SwapSizeOnly), "1", "0"),
    number("FreeSpaceOnly", placeOf(FreeSpaceOnly), "0", "0"),
    number("SwapAndFree", placeOf(SwapAndFree), "0", "0"),
    number("LocalDrives", placeOf(LocalDrives), "0", "1"),
    number("RemoteDrives", placeOf(RemoteDrives), "0", "0"),
    number("RoundNumbers", SHARED(fRoundNumbers), "1", "1"),
    number("ShowPercent", placeOf(ShowPercent), "1", "1"),
    number("Alternate", placeOf(Alternate), "1", "1"),
    number("FileSystem", placeOf(FileSystem), "1", "1"),
    number("KeepVisible", placeOf(KeepVisible), "0", "0"),
    number("Date2ndLine", placeOf(Date2ndLine), "1", "1"),
    number("Time2ndLine", placeOf(Time2ndLine), "0", "0"),
    number("ElapsedTime", placeOf(ElapsedTime), "1", "1"),
    number("Processes", placeOf(Processes), "1", "1"),
    number("LongDate", SHARED(fLongDate), "1", "1"),
    number("LoggingWindow", placeOf(LoggingWindow), "1", "1", Save::LoggingAtClose),
    number("AutoScroll", SHARED(fAutoScroll), "1", "1"),
    number("ShowExtrema", SHARED(fShowExtrema), "1", "1"),
    number("LoggingMinimized", SHARED(fLogMinimized), "0", "0", Save::LogMinimizedIfOpen),
    number("NoWarning", SHARED(fNoWarning), "0", "0"),
    number("ConfirmOnExit", placeOf(ConfirmOnExit), "0", "0"),
    number("VolumeLabel", placeOf(VolumeLabel), "0", "0"),
    number("VolumeLabelLower", placeOf(VolumeLabelLower), "1", "1"),
    number("Drive Size", placeOf(DriveSize), "0", "0"),
    number("Drive Size Mb", placeOf(DriveSizeMb), "1", "1"),
    number("Drive free space", placeOf(DriveFreeSpace), "1", "1"),
    number("SWAPPER.DAT size", placeOf(SwapperDatSize), "0", "1"),
    number("Right border fixed", placeOf(RightBorderFixed), "1", "1"),
    number("Attached to corner", placeOf(AttachedToCorner), "0", "1"),
    number("Right Border", placeOf(RightBorder), "0", "0", Save::RightEdge),
    // The alarm: 1 January 1996, 00:00:00, once, no text.
    alarm("Year", ALARM(year), "96"),
    alarm("Month", ALARM(month), "0"),
    alarm("Day", ALARM(day), "1"),
    alarm("Hour", ALARM(hour), "0"),
    alarm("Minute", ALARM(minute), "0"),
    alarm("Second", ALARM(second), "0"),
    alarm("Every", ALARM(recurrence), "0"),
    {kAlarmApp, "Text", Kind::Text, ALARM(text), "", ""},
};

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

// Copies a text field that should be NUL-terminated but is never trusted
// to be.
void copyField(char* out, std::size_t outSize, const char* field, std::size_t fieldSize) {
    std::size_t n = strnlen(field, fieldSize);
    if (n >= outSize) n = outSize - 1;
    std::memcpy(out, field, n);
    out[n] = '\0';
}

// Gives one setting its value from its stored text.
void take(const Setting& s, const char* text) {
    const SettingPlace& place = s.place;
    switch (s.kind) {
    case Kind::Number: place.set(atoiRule(text)); break;
    case Kind::Colour: place.set(text[0] == '\0' ? s.colour : atoiRule(text)); break;
    case Kind::Unit: {
        const char c = text[0];
        place.set(c == 'K' || c == 'k' ? 1024 : c == 'M' || c == 'm' ? 1048576 : 1);
        break;
    }
    case Kind::Character: *place.bytes() = text[0]; break;
    case Kind::DateFormat:
        place.set(text[0] == 'M'   ? IDM_DATE_MMDD
                  : text[0] == 'D' ? IDM_DATE_DDMM
                                   : IDM_DATE_COUNTRY);
        break;
    case Kind::TimeFormat:
        place.set(text[0] == 'A'   ? IDM_TIME_AMPM
                  : text[0] == '2' ? IDM_TIME_24H
                                   : IDM_TIME_COUNTRY);
        break;
    case Kind::Drives: {
        LONG* flags = reinterpret_cast<LONG*>(place.bytes());
        const std::size_t len = std::strlen(text);
        for (int d = 0; d < kDriveLetters; ++d) {
            const std::size_t at = static_cast<std::size_t>(d - s.firstDrive);
            flags[d] =
                d >= s.firstDrive && at < len ? (static_cast<unsigned char>(text[at]) & 1) : 0;
        }
        break;
    }
    case Kind::Text: copyField(place.bytes(), place.size, text, std::strlen(text) + 1); break;
    case Kind::BlockFont: {
        // A stored font longer than the field would be a different font cut
        // short: the default is used instead.
        const char* chosen = std::strlen(text) < place.size ? text : s.missing;
        copyField(place.bytes(), place.size, chosen, std::strlen(chosen) + 1);
        break;
    }
    }
}

void load(HINI h) {
    for (const Setting& s : kSettings) {
        if (h == NULLHANDLE) {
            take(s, s.noProfile);
            continue;
        }
        char text[kAlarmTextSize] = "";
        const ULONG size = s.kind == Kind::Text ? static_cast<ULONG>(s.place.size) : kValueSize;
        PrfQueryProfileString(h, s.app, s.key, s.missing, text, size);
        take(s, text);
    }
}

// The settings have their built-in values before anything is loaded.
const bool kBuiltInValuesSet = (load(NULLHANDLE), true);

// Products and sums of flags read from a hand-edited file may be any
// 32-bit values; work in 64 bits so that "on times on" never wraps to off.
LONG product(LONG a, LONG b) {
    const long long v = static_cast<long long>(a) * b;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<LONG>(v);
}

LONG clampToLong(long long v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<LONG>(v);
}

// The stored form of one setting, with the frame's position (x, y) and
// width (cx) as they are at exit.
std::string storedForm(const Setting& s, LONG x, LONG y, LONG cx) {
    const auto decimal = [](long long v) { return std::to_string(static_cast<LONG>(v)); };
    switch (s.save) {
    case Save::Value: break;
    case Save::Zero: return "0";
    case Save::FrameX: return decimal(x);
    case Save::FrameY: return decimal(y);
    case Save::RightEdge: return decimal(clampToLong(static_cast<long long>(x) + cx - 1));
    case Save::LoggingAtClose: return decimal(LoggingWindowAtClose);
    case Save::LogMinimizedIfOpen: return decimal(LoggingWindowAtClose != 0 ? s.place.get() : 0);
    }
    const SettingPlace& place = s.place;
    switch (s.kind) {
    case Kind::Number:
    case Kind::Colour: return decimal(place.get());
    case Kind::Unit: {
        const LONG unit = place.get();
        return unit == 1024 ? "Kb" : unit == 1048576 ? "Mb" : " ";
    }
    case Kind::Character: return std::string(place.bytes(), *place.bytes() != '\0' ? 1 : 0);
    case Kind::DateFormat: {
        const LONG id = place.get();
        return id == IDM_DATE_MMDD ? "MMDD" : id == IDM_DATE_DDMM ? "DDMM" : "Country";
    }
    case Kind::TimeFormat: {
        const LONG id = place.get();
        return id == IDM_TIME_AMPM ? "AMPM" : id == IDM_TIME_24H ? "24 Hours" : "Country";
    }
    case Kind::Drives: {
        const LONG* flags = reinterpret_cast<const LONG*>(place.bytes());
        std::string bits;
        for (int d = s.firstDrive; d < kDriveLetters; ++d)
            bits += flags[d] != 0 ? '1' : '0';
        return bits;
    }
    case Kind::Text:
    case Kind::BlockFont: return std::string(place.bytes(), strnlen(place.bytes(), place.size - 1));
    }
    return {};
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
    // Down to the nearest interval the menu offers.
    const ULONG allowed[] = {60000, 30000, 20000, 10000, 5000, 3000, 2000};
    ULONG refresh = 1000;
    for (ULONG a : allowed)
        if (RefreshTime >= a) {
            refresh = a;
            break;
        }
    RefreshTime = refresh;
    // Seconds only with the time.
    TimeWithSeconds = product(TimeWithSeconds, DisplayTime);
    // At most one of the minimized display's contents.
    const long long shown =
        static_cast<long long>(SwapSizeOnly) + FreeSpaceOnly + SwapAndFree + Alternate;
    if (shown > 1) {
        SwapSizeOnly = FreeSpaceOnly = SwapAndFree = 0;
        Alternate = 1;
    }
    // A window in a corner keeps no edge of its own.
    if (AttachedToCorner != 0 && (FixeTitleBar != 0 || RightBorderFixed != 0))
        FixeTitleBar = RightBorderFixed = 0;
    // The date on the second line only with the date.
    Date2ndLine = product(Date2ndLine, DisplayDate);
    // One form of the volume label, the lower case one first.
    if (VolumeLabelLower != 0) VolumeLabel = 0;
    // One form of the drive size, in bytes first.
    if (DriveSize != 0) DriveSizeMb = 0;
    // Local only and remote only together mean all drives.
    if (static_cast<long long>(LocalDrives) + RemoteDrives > 1) LocalDrives = RemoteDrives = 0;
}

void LoadSettingsFromProfile(HINI hini) {
    hiniProfile = hini;
    gAlarmSettings = AlarmSettings{}; // the fields derived from the others start over
    load(hini);
    NormaliseSettings();
    gLogWinParams.chThousandSep = ThousandSeparator;
    UpdateSecondLine();
}

void SaveSettings(LONG x, LONG y, LONG cx) {
    if (hiniProfile == NULLHANDLE) return;
    for (const Setting& s : kSettings)
        PrfWriteProfileString(hiniProfile, s.app, s.key, storedForm(s, x, y, cx).c_str());
    PrfCloseProfile(hiniProfile);
    hiniProfile = NULLHANDLE;
}
