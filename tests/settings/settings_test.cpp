/*
 * Exercises loading, normalising and saving of settings that live in globals, by writing profile
 * text to a temporary file, loading it and checking the globals or the text that a save leaves
 * behind. The fixture's load helpers replace the open profile, and its save helper closes it, so a
 * test that saves twice has to load again in between. Three sources of values are told apart: what
 * a key stores, what a key takes when an open profile lacks it, and what applies when there is no
 * profile. Since all tests share the same globals, each one starts from a load without a profile.
 */
#include "platform/pm/profile.h"
#include "settings/settings.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using test_support::readFile;
using test_support::TempDir;
using test_support::writeFile;

namespace {

// Keeps one temporary profile per test. Outside a load and its save, hiniProfile is expected to be
// NULLHANDLE, and the helpers use that value to decide whether a profile still has to be closed.
class Settings : public ::testing::Test {
  protected:
    // Loading with no profile gives the globals the built-in values, so a test does not inherit
    // what the one before it set.
    void SetUp() override {
        LoadSettingsFromProfile(NULLHANDLE);
        // Reset by hand because a save takes the logging window state from this global: a 1 left
        // by an earlier test would change what the next one stores.
        LoggingWindowAtClose = 0;
    }
    void TearDown() override {
        // A test that loads but never saves still has its profile open here. It is closed before
        // the temporary directory member is destroyed, as TearDown runs ahead of the fixture's
        // destructor.
        if (hiniProfile != NULLHANDLE) PrfCloseProfile(hiniProfile);
        hiniProfile = NULLHANDLE;
    }
    // Loads settings from a profile file holding text.
    void loadText(const std::string& text) {
        // A test may load many times in a loop, so the previous profile is closed before its file
        // is overwritten and opened anew.
        if (hiniProfile != NULLHANDLE) PrfCloseProfile(hiniProfile);
        writeFile(path, text);
        const HINI h = PrfOpenProfile(0, path.c_str());
        // ASSERT_NE returns from this helper only, which is why the helper has to be void; the
        // calling test carries on after the failure.
        ASSERT_NE(h, NULLHANDLE);
        LoadSettingsFromProfile(h);
    }
    // Builds a profile with a single key, so all other settings take their missing-key values. The
    // value is written as given, without added quotes, so blanks at its ends reach the reader
    // unprotected.
    void loadKey(const std::string& key, const std::string& value) {
        loadText("[VeltrixV3]\n" + key + "=" + value + "\n");
    }
    // Saves with the given position and width and returns the file's text. The file is read only
    // after the save has closed the profile, and later changes to the globals need a new load
    // before they can be saved.
    std::string save(LONG x = 10, LONG y = 20, LONG cx = 300) {
        SaveSettings(x, y, cx);
        EXPECT_EQ(hiniProfile, NULLHANDLE) << "saving closes the profile";
        return readFile(path);
    }
    // Returns the value of the first line that starts with the key and an equals sign, whatever
    // section it is in. Including the sign keeps "Drive Size" from matching "Drive Size Mb". An
    // absent key gives "<missing>", so it differs from a key stored with an empty value.
    static std::string line(const std::string& text, const std::string& key) {
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);)
            if (l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
        return "<missing>";
    }

    // Must stay declared before path: members are initialised in declaration order, and path asks
    // dir for its file name.
    TempDir dir;
    std::string path = dir.file("Veltrix3.INI");
};

// Pins the value each setting takes when a profile is open but lacks the key. These differ from
// the values used without a profile: font slot 1 is "18.Tms Rmn Bold Italic" here and
// "10.Helvetica Bold" there, and LocalDrives is 0 here and 1 there.
TEST_F(Settings, EmptyProfileTakesTheMissingColumn) {
    loadText("");
    const LogWinParams& p = gLogWinParams;
    // An open but empty profile reads as 1, while loading without a profile gives 0. The save at
    // the end of this test stores 0, so a later load of the same file no longer sees 1.
    EXPECT_EQ(NoINIFile, 1);
    EXPECT_EQ(RefreshTime, 5000u);
    const char* fonts[] = {"8.Helv",        "18.Tms Rmn Bold Italic", "12.Helv",
                           "8.Tms Rmn",     "18.Tms Rmn Bold Italic", "10.Times New Roman Italic",
                           "8.Helv Italic", "12.Helvetica Italic"};
    for (int i = 0; i < kFontSlots; ++i)
        EXPECT_STREQ(FontNameSize[i], fonts[i]) << i;
    EXPECT_STREQ(p.szFontLog, "2.System VIO");
    EXPECT_STREQ(p.szFontStatus, "10.Tms Rmn");
    EXPECT_EQ(ColorBackGround, 65535);
    // The unary plus hands the macro a promoted temporary instead of a reference to the struct
    // member, as EXPECT_EQ takes its arguments by reference.
    EXPECT_EQ(+p.rgbLogBackground, 65535u);
    EXPECT_EQ(ColorForeGround, 255);
    EXPECT_EQ(+p.rgbLogForeground, 255u);
    EXPECT_EQ(SwapColor, 16711680);
    EXPECT_EQ(NumberFormat, 1024u);
    EXPECT_EQ(+p.ulLogUnit, 1024u);
    EXPECT_EQ(ThousandSeparator, '.');
    EXPECT_EQ(+p.chThousandSep, '.');
    EXPECT_EQ(+p.idDateFormat, 436);
    EXPECT_EQ(+p.idTimeFormat, 440);
    // SwapSizeOnly and Alternate both read 1: Alternate alone stays on.
    EXPECT_EQ(SwapSizeOnly, 0);
    EXPECT_EQ(Alternate, 1);
    EXPECT_EQ(LocalDrives, 0);
    EXPECT_EQ(SwapperDatSize, 0);
    EXPECT_EQ(AttachedToCorner, 0);
    EXPECT_EQ(RightBorderFixed, 1);
    EXPECT_EQ(DriveSizeMb, 1);
    EXPECT_EQ(LoggingWindow, 1);
    EXPECT_TRUE(fSecondLine) << "date shown, on the second line";
    EXPECT_EQ(+p.fRoundNumbers, 1u);
    EXPECT_EQ(+p.fLongDate, 1u);
    EXPECT_EQ(+p.fAutoScroll, 1u);
    EXPECT_EQ(+p.fShowExtrema, 1u);
    EXPECT_EQ(+p.fNoWarning, 0u);
    EXPECT_EQ(+p.fLogMinimized, 0u);
    // The two flags are added per drive, so one check covers both lists: with no key stored, no
    // drive is excluded or included.
    for (int d = 0; d < kDriveLetters; ++d)
        EXPECT_EQ(ExcludedDrives[d] + IncludedDrives[d], 0);
    const AlarmSettings& a = gAlarmSettings;
    EXPECT_EQ(a.year, 96);
    EXPECT_EQ(a.month, 0);
    EXPECT_EQ(a.day, 1);
    EXPECT_EQ(a.hour + a.minute + a.second + a.recurrence, 0);
    EXPECT_STREQ(a.text, "");
    // The first save marks the profile as used.
    EXPECT_EQ(line(save(), "NoINIFile"), "0");
}

// Pins the second set of defaults, used when the handle is NULLHANDLE. Normalising runs on these
// too, which is why some of the values expected below are results of its rules and not the raw
// defaults.
TEST_F(Settings, NoProfileTakesTheBuiltInColumn) {
    LoadSettingsFromProfile(NULLHANDLE);
    EXPECT_EQ(hiniProfile, NULLHANDLE);
    EXPECT_EQ(NoINIFile, 0);
    const char* fonts[] = {
        "8.Helv",        "10.Helvetica Bold",         "5.System VIO",
        "8.Tms Rmn",     "10.System Monospaced.Bold", "10.Times New Roman Italic",
        "8.Helv Italic", "12.Tms Rmn Italic"};
    for (int i = 0; i < kFontSlots; ++i)
        EXPECT_STREQ(FontNameSize[i], fonts[i]) << i;
    EXPECT_EQ(SwapSizeOnly, 0);
    EXPECT_EQ(Alternate, 1);
    EXPECT_EQ(LocalDrives, 1);
    EXPECT_EQ(SwapperDatSize, 1);
    // Attached to a corner and a fixed right border both on: the border goes.
    EXPECT_EQ(AttachedToCorner, 1);
    EXPECT_EQ(RightBorderFixed, 0);
    EXPECT_EQ(FixeTitleBar, 0);
    EXPECT_EQ(+gLogWinParams.idDateFormat, 436);
    EXPECT_EQ(+gLogWinParams.idTimeFormat, 440);
    EXPECT_EQ(+gLogWinParams.ulLogUnit, 1024u);
    EXPECT_EQ(ThousandSeparator, '.');
    EXPECT_EQ(gAlarmSettings.year, 96);
    // Nothing is saved.
    SaveSettings(1, 2, 3);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// One row of the read table: a key, the text stored for it, and the value expected afterwards. The
// getter returns long long so that signed, unsigned and character settings can share one table,
// including results such as -1 and -120.
struct ReadCase {
    const char* key;
    const char* stored;
    std::function<long long()> get;
    long long expected;
};

// Checks how stored text becomes a value. Refresh times drop to the nearest permitted step, so
// 2500 gives 2000 and 59999 gives 30000; anything below the lowest step gives 1000, and -5 or an
// overlong number ends at 60000. Units go by the first letter in either case, while date and time
// names must match exactly or fall back to 436 and 440.
TEST_F(Settings, ReadRules) {
    auto refresh = [] { return static_cast<long long>(RefreshTime); };
    auto unit = [] { return static_cast<long long>(NumberFormat); };
    auto logUnit = [] { return static_cast<long long>(gLogWinParams.ulLogUnit); };
    auto date = [] { return static_cast<long long>(gLogWinParams.idDateFormat); };
    auto time = [] { return static_cast<long long>(gLogWinParams.idTimeFormat); };
    // An empty colour counts as missing and gives 65535, but text that is not a number gives 0.
    // The log background has the same fallback for an empty value.
    auto bg = [] { return static_cast<long long>(ColorBackGround); };
    auto logBg = [] { return static_cast<long long>(gLogWinParams.rgbLogBackground); };
    auto swap = [] { return static_cast<long long>(SwapColor); };
    // Here an empty value is not the same as a missing key: it means no separator and reads as 0,
    // where a missing key gives '.'. A blank has to be stored in quotes to survive, and of a
    // longer value only the first character counts.
    auto sep = [] { return static_cast<long long>(ThousandSeparator); };
    // Flags keep the number that was stored instead of being reduced to 0 or 1, so 2 stays 2 and
    // -1 stays -1.
    auto maxi = [] { return static_cast<long long>(StartMaximized); };
    auto x = [] { return static_cast<long long>(LeftBottomX); };
    auto round = [] { return static_cast<long long>(gLogWinParams.fRoundNumbers); };
    // The lambdas read the globals when they are called, not when the table is built, so each row
    // sees the result of its own load.
    const ReadCase cases[] = {
        {"RefreshTime", "2500", refresh, 2000},
        {"RefreshTime", "999", refresh, 1000},
        {"RefreshTime", "0", refresh, 1000},
        {"RefreshTime", "3000", refresh, 3000},
        {"RefreshTime", "59999", refresh, 30000},
        {"RefreshTime", "60000", refresh, 60000},
        {"RefreshTime", "4000000", refresh, 60000},
        {"RefreshTime", "-5", refresh, 60000},
        {"RefreshTime", "99999999999", refresh, 60000},
        {"RefreshTime", "  \t+10000ms", refresh, 10000},
        {"RefreshTime", "abc", refresh, 1000},
        {"RefreshTime", "", refresh, 1000},
        {"NumberFormat", "mb", unit, 1048576},
        {"NumberFormat", "Kb", unit, 1024},
        {"NumberFormat", "Byte", unit, 1},
        {"NumberFormat", "", unit, 1},
        {"NumberFormat", " ", unit, 1},
        {"NumberFormatLogging", "M", logUnit, 1048576},
        {"NumberFormatLogging", "k", logUnit, 1024},
        {"DateFormat", "MMDD", date, 433},
        {"DateFormat", "DDMM", date, 435},
        {"DateFormat", "mmdd", date, 436},
        {"DateFormat", "Country", date, 436},
        {"DateFormat", "", date, 436},
        {"TimeFormat", "AMPM", time, 438},
        {"TimeFormat", "24 Hours", time, 439},
        {"TimeFormat", "ampm", time, 440},
        {"TimeFormat", "", time, 440},
        {"ColorBackGround", "", bg, 65535},
        {"ColorBackGround", "abc", bg, 0},
        {"ColorBackGround", "16777215", bg, 16777215},
        {"ColorLogBackGround", "", logBg, 65535},
        {"ColorLogBackGround", "255", logBg, 255},
        {"SwapColor", "-1", swap, -1},
        {"SwapColor", "", swap, 16711680},
        {"ThousandSeparator", "", sep, 0},
        {"ThousandSeparator", "\" \"", sep, ' '},
        {"ThousandSeparator", " ", sep, 0}, // blanks around a value are not part of it
        {"ThousandSeparator", ",x", sep, ','},
        {"StartMaximized", "2", maxi, 2},
        {"StartMaximized", "x", maxi, 0},
        {"StartMaximized", "-1", maxi, -1},
        {"LeftBottomX", "-120", x, -120},
        {"RoundNumbers", "0", round, 0},
        {"RoundNumbers", "7", round, 7},
    };
    for (const auto& c : cases) {
        loadKey(c.key, c.stored);
        EXPECT_EQ(c.get(), c.expected) << c.key << " = \"" << c.stored << "\"";
    }
}

// Checks the mapping from list characters to drives. The excluded list starts at C, so "0101"
// marks D and F, and the first two flags stay 0; the included list starts at A. Characters beyond
// Z are ignored and a short list leaves the remaining drives off.
TEST_F(Settings, DriveLists) {
    struct Row {
        const char* key;
        const char* stored;
        const char* expected; // A..Z
    } rows[] = {
        {"ExcludedDrives", "1", "00100000000000000000000000"},
        {"ExcludedDrives", "0101", "00010100000000000000000000"},
        {"ExcludedDrives", "111111111111111111111111", "00111111111111111111111111"},
        {"ExcludedDrives", "1111111111111111111111111111", "00111111111111111111111111"},
        {"ExcludedDrives", "a c", "00101000000000000000000000"}, // lowest bit of each byte
        {"IncludedDrives", "1", "10000000000000000000000000"},
        {"IncludedDrives", "00000000000000000000000001", "00000000000000000000000001"},
        {"IncludedDrives", "", "00000000000000000000000000"},
    };
    for (const auto& r : rows) {
        loadKey(r.key, r.stored);
        const LONG* flags =
            std::strcmp(r.key, "ExcludedDrives") == 0 ? ExcludedDrives : IncludedDrives;
        std::string got;
        // Any nonzero flag counts as set, and the flags are spelled out from A to Z so that a
        // mismatch shows which drive is wrong.
        for (int d = 0; d < kDriveLetters; ++d)
            got += flags[d] ? '1' : '0';
        EXPECT_EQ(got, r.expected) << r.key << " = " << r.stored;
    }
    // Stored back: 24 characters from C, 26 from A.
    loadText("[VeltrixV3]\nExcludedDrives=0101\nIncludedDrives=1\n");
    const std::string out = save();
    EXPECT_EQ(line(out, "ExcludedDrives"), "010100000000000000000000");
    EXPECT_EQ(line(out, "IncludedDrives"), "10000000000000000000000000");
}

// One normalising rule under test: set puts the globals into a state, holds tells whether the
// state afterwards is right. Rows whose names begin with the same number cover the same rule.
struct NormCase {
    const char* name;
    std::function<void()> set;
    std::function<bool()> holds;
};

// Calls NormaliseSettings directly on values put in the globals, which reaches states without
// going through text. The rows cover both sides of most rules: the conflict that is resolved and
// the consistent state that must be left alone.
TEST_F(Settings, NormalisationRules) {
    const NormCase cases[] = {
        {"1 refresh lowered", [] { RefreshTime = 29999; }, [] { return RefreshTime == 20000; }},
        {"1 refresh 1999", [] { RefreshTime = 1999; }, [] { return RefreshTime == 1000; }},
        {"2 seconds need the time",
         [] {
             // The seconds flag depends on the time being shown at all, so it is cleared when
             // DisplayTime is 0.
             TimeWithSeconds = 1;
             DisplayTime = 0;
         },
         [] { return TimeWithSeconds == 0; }},
        {"2 seconds kept",
         [] {
             TimeWithSeconds = 1;
             DisplayTime = 1;
         },
         [] { return TimeWithSeconds == 1; }},
        {"2 large flags stay on",
         [] {
             // 65536 has its low 16 bits all zero. A rule that looked at only 16 bits would take
             // these flags for off and clear TimeWithSeconds.
             TimeWithSeconds = 65536;
             DisplayTime = 65536;
         },
         [] { return TimeWithSeconds != 0; }},
        {"3 two contents: alternate",
         [] {
             // The content flags are exclusive. Two of them make a total of 2, which is more than
             // one choice, so all are cleared and Alternate is switched on even though it was off.
             SwapSizeOnly = 1;
             SwapAndFree = 1;
             Alternate = 0;
         },
         [] {
             return SwapSizeOnly == 0 && SwapAndFree == 0 && FreeSpaceOnly == 0 && Alternate == 1;
         }},
        {"3 one content kept",
         [] {
             // Alternate has to be cleared here because the load before each row leaves it on;
             // together with FreeSpaceOnly it would make two choices and the rule would fire.
             FreeSpaceOnly = 1;
             Alternate = 0;
         },
         [] { return FreeSpaceOnly == 1 && Alternate == 0; }},
        {"3 a flag of 2 counts twice",
         [] {
             // The flags are summed, not counted as on or off, so a single flag of 2 already
             // exceeds one and leads to Alternate.
             SwapSizeOnly = 2;
             Alternate = 0;
         },
         [] { return SwapSizeOnly == 0 && Alternate == 1; }},
        {"4 corner frees both edges",
         [] {
             AttachedToCorner = 1;
             FixeTitleBar = 1;
             RightBorderFixed = 0;
         },
         [] { return FixeTitleBar == 0 && RightBorderFixed == 0; }},
        {"4 no corner keeps them",
         [] {
             AttachedToCorner = 0;
             FixeTitleBar = 1;
             RightBorderFixed = 1;
         },
         [] { return FixeTitleBar == 1 && RightBorderFixed == 1; }},
        {"5 second-line date needs the date",
         [] {
             // A date that is not displayed cannot be on the second line, so the placement flag is
             // cleared.
             Date2ndLine = 1;
             DisplayDate = 0;
         },
         [] { return Date2ndLine == 0; }},
        {"6 lower case label wins",
         [] {
             VolumeLabel = 1;
             VolumeLabelLower = 1;
         },
         [] { return VolumeLabel == 0 && VolumeLabelLower == 1; }},
        {"6 plain label kept",
         [] {
             VolumeLabel = 1;
             VolumeLabelLower = 0;
         },
         [] { return VolumeLabel == 1; }},
        {"7 size in MB needs no size",
         [] {
             // When both size flags are set, the plain DriveSize wins and the MB flag goes.
             DriveSize = 1;
             DriveSizeMb = 1;
         },
         [] { return DriveSize == 1 && DriveSizeMb == 0; }},
        {"8 local and remote: neither",
         [] {
             // Unlike the label and size pairs, this conflict has no winner: both flags are
             // cleared.
             LocalDrives = 1;
             RemoteDrives = 1;
         },
         [] { return LocalDrives == 0 && RemoteDrives == 0; }},
        {"8 remote alone kept",
         [] {
             LocalDrives = 0;
             RemoteDrives = 1;
         },
         [] { return RemoteDrives == 1; }},
    };
    for (const auto& c : cases) {
        // Every row begins from the built-in values, so what one row sets cannot affect the next.
        LoadSettingsFromProfile(NULLHANDLE);
        // The built-in values have the corner attachment on, which would clear the title bar and
        // right border flags in rows about other rules.
        AttachedToCorner = 0;
        c.set();
        NormaliseSettings();
        EXPECT_TRUE(c.holds()) << c.name;
    }
}

// Pins the saved file as a whole: which lines appear, in what order, and how each kind of value is
// spelled. The globals are changed between load and save so that forms other than the defaults are
// covered. A new setting needs an entry in the order list.
TEST_F(Settings, SaveWritesEveryKeyInOrderInItsStoredForm) {
    loadText("");
    RefreshTime = 2000;
    NumberFormat = 1;
    gLogWinParams.ulLogUnit = 1048576;
    gLogWinParams.idDateFormat = 433;
    gLogWinParams.idTimeFormat = 439;
    SwapColor = -1;
    ThousandSeparator = 0;
    StartMaximized = 2;
    // Stored as 1 only because the window counts as open at the close request below; without that
    // the minimised state is saved as 0.
    gLogWinParams.fLogMinimized = 1;
    LoggingWindow = 0;        // closed at the close request...
    LoggingWindowAtClose = 1; // ...but open when it came
    gAlarmSettings.month = 11;
    // The text has blanks at both ends and a real line break, none of which would survive in a
    // plain one-line value.
    std::snprintf(gAlarmSettings.text, sizeof gAlarmSettings.text, "%s", " Tea\nnow ");
    // The right border is stored as x + width - 1: -5 + 200 - 1 gives the 194 expected below.
    const std::string out = save(-5, 40, 200);

    const std::vector<std::string> order = {"[VeltrixV3]",
                                            "NoINIFile",
                                            "RefreshTime",
                                            "FontNameSize[0]",
                                            "FontNameSize[1]",
                                            "FontNameSize[2]",
                                            "FontNameSize[3]",
                                            "FontNameSize[4]",
                                            "FontNameSize[5]",
                                            "FontNameSize[6]",
                                            "FontNameSize[7]",
                                            "FontNameSizeLog",
                                            "FontNameSizeStatic",
                                            "ColorBackGround",
                                            "ColorForeGround",
                                            "ColorLogBackGround",
                                            "LoggingColorForeGround",
                                            "LeftBottomX",
                                            "LeftBottomY",
                                            "NumberFormat",
                                            "NumberFormatLogging",
                                            "DateFormat",
                                            "TimeFormat",
                                            "SwapColor",
                                            "ExcludedDrives",
                                            "IncludedDrives",
                                            "ThousandSeparator",
                                            "StartMaximized",
                                            "FloatOnTop",
                                            "FixeTitleBar",
                                            "TimeWithSeconds",
                                            "DisplayDate",
                                            "DisplayTime",
                                            "BeepWhenChange",
                                            "SwapSizeOnly",
                                            "FreeSpaceOnly",
                                            "SwapAndFree",
                                            "LocalDrives",
                                            "RemoteDrives",
                                            "RoundNumbers",
                                            "ShowPercent",
                                            "Alternate",
                                            "FileSystem",
                                            "KeepVisible",
                                            "Date2ndLine",
                                            "Time2ndLine",
                                            "ElapsedTime",
                                            "Processes",
                                            "LongDate",
                                            "LoggingWindow",
                                            "AutoScroll",
                                            "ShowExtrema",
                                            "LoggingMinimized",
                                            "NoWarning",
                                            "ConfirmOnExit",
                                            "VolumeLabel",
                                            "VolumeLabelLower",
                                            "Drive Size",
                                            "Drive Size Mb",
                                            "Drive free space",
                                            "SWAPPER.DAT size",
                                            "Right border fixed",
                                            "Attached to corner",
                                            "Right Border",
                                            "",
                                            "[Alarm]",
                                            "Year",
                                            "Month",
                                            "Day",
                                            "Hour",
                                            "Minute",
                                            "Second",
                                            "Every",
                                            "Text"};
    std::vector<std::string> keys;
    // Each line is cut at its first equals sign. A line without one is kept whole, as find returns
    // npos, so section headers and the blank line between the sections are compared as well.
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        keys.push_back(l.substr(0, l.find('=')));
    EXPECT_EQ(keys, order);

    // Stored spellings that a load must be able to read back. A unit of 1 is written as a quoted
    // blank, a separator of 0 as an empty value, and the alarm text in quotes with its line break
    // as a backslash and an n.
    const struct {
        const char* key;
        const char* stored;
    } forms[] = {
        {"NoINIFile", "0"},
        {"RefreshTime", "2000"},
        {"FontNameSize[1]", "18.Tms Rmn Bold Italic"},
        {"ColorBackGround", "65535"},
        {"LeftBottomX", "-5"},
        {"LeftBottomY", "40"},
        {"Right Border", "194"},
        {"NumberFormat", "\" \""},
        {"NumberFormatLogging", "Mb"},
        {"DateFormat", "MMDD"},
        {"TimeFormat", "24 Hours"},
        {"SwapColor", "-1"},
        {"ThousandSeparator", ""},
        {"ExcludedDrives", "000000000000000000000000"},
        {"IncludedDrives", "00000000000000000000000000"},
        {"StartMaximized", "2"},
        {"FloatOnTop", "1"},
        {"LoggingWindow", "1"},
        {"LoggingMinimized", "1"},
        {"Month", "11"},
        {"Year", "96"},
        {"Text", "\" Tea\\nnow \""},
    };
    for (const auto& f : forms)
        EXPECT_EQ(line(out, f.key), f.stored) << f.key;
}

// The saved logging state follows LoggingWindowAtClose and not the window's current state, because
// closing the program may close the logging window before the save.
TEST_F(Settings, LoggingStateComesFromTheCloseRequest) {
    loadText("");
    // Both live flags are on, yet both are expected as 0 in the file: without a close request the
    // window does not count as open, and minimised depends on it.
    gLogWinParams.fLogMinimized = 1;
    LoggingWindow = 1;
    LoggingWindowAtClose = 0; // no close request came
    std::string out = save();
    EXPECT_EQ(line(out, "LoggingWindow"), "0");
    EXPECT_EQ(line(out, "LoggingMinimized"), "0");

    // The save above closed the profile, and a save without a profile writes nothing, so a new one
    // is loaded.
    loadText("");
    LoggingWindow = 1;
    // Has to run while LoggingWindow is still 1, as it keeps that value for the save; after the
    // next line it would keep 0.
    RememberLoggingWindowForSave();
    LoggingWindow = 0; // the close request then closed the window
    gLogWinParams.fLogMinimized = 0;
    out = save();
    EXPECT_EQ(line(out, "LoggingWindow"), "1");
    EXPECT_EQ(line(out, "LoggingMinimized"), "0");
}

// Every setting, for comparing two loads.
std::string snapshot() {
    std::ostringstream s;
    const LogWinParams& p = gLogWinParams;
    s << NoINIFile << ' ' << RefreshTime << ' ';
    for (const auto& f : FontNameSize)
        s << '[' << f << ']';
    // The separator is printed as an int because it can be 0, which as a character would put a NUL
    // byte in the string.
    s << '[' << p.szFontLog << "][" << p.szFontStatus << "] " << ColorBackGround << ' '
      << ColorForeGround << ' ' << p.rgbLogBackground << ' ' << p.rgbLogForeground << ' '
      << LeftBottomX << ' ' << LeftBottomY << ' ' << StartMaximized << FloatOnTop << FixeTitleBar
      << ' ' << NumberFormat << ' ' << p.ulLogUnit << ' ' << int(ThousandSeparator) << ' '
      << DisplayDate << DisplayTime << TimeWithSeconds << BeepWhenChange << SwapSizeOnly
      << FreeSpaceOnly << SwapAndFree << Alternate << LocalDrives << RemoteDrives << ' '
      << p.fRoundNumbers << ' ' << SwapColor << ' ';
    for (int d = 0; d < kDriveLetters; ++d)
        s << ExcludedDrives[d] << IncludedDrives[d];
    s << ' ' << ShowPercent << FileSystem << KeepVisible << Date2ndLine << Time2ndLine
      << ElapsedTime << Processes << p.fLongDate << LoggingWindow << p.fAutoScroll << p.fShowExtrema
      << p.fNoWarning << ConfirmOnExit << VolumeLabel << VolumeLabelLower << p.fLogMinimized
      << DriveSize << DriveSizeMb << DriveFreeSpace << SwapperDatSize << RightBorderFixed << ' '
      << RightBorder << ' ' << AttachedToCorner << ' ' << p.idDateFormat << ' ' << p.idTimeFormat
      << ' ';
    const AlarmSettings& a = gAlarmSettings;
    s << a.year << ' ' << a.month << ' ' << a.day << ' ' << a.hour << ' ' << a.minute << ' '
      << a.second << ' ' << a.recurrence << " [" << a.text << ']';
    return s.str();
}

// Loads a full profile, saves it and loads the result; the two snapshots must be equal. Inputs
// that a save or normalising would change cannot be used here: NoINIFile is 0 because a save
// writes 0, and 20000 is a permitted refresh time.
TEST_F(Settings, LoadSaveLoadKeepsEveryKey) {
    // Values off the beaten track for every key (already consistent, so
    // normalising changes nothing).
    loadText("; mine\n[VeltrixV3]\nNoINIFile=0\nRefreshTime=20000\n"
             "FontNameSize[0]=9.Courier\nFontNameSize[7]= 12.Odd = Name \n"
             "FontNameSizeLog=8.Courier\nFontNameSizeStatic=9.Helv\n"
             "ColorBackGround=1\nColorLogBackGround=2\nColorForeGround=3\n"
             "LoggingColorForeGround=4\nLeftBottomX=111\nLeftBottomY=-22\nStartMaximized=0\n"
             "FloatOnTop=2\nFixeTitleBar=1\nNumberFormat=Mb\nNumberFormatLogging=\" \"\n"
             "ThousandSeparator=\nDisplayDate=1\nDisplayTime=1\nTimeWithSeconds=3\n"
             "BeepWhenChange=0\nSwapSizeOnly=0\nFreeSpaceOnly=1\nSwapAndFree=0\nAlternate=0\n"
             "LocalDrives=0\nRemoteDrives=1\nRoundNumbers=0\nSwapColor=-1\n"
             "ExcludedDrives=001\nIncludedDrives=11\nShowPercent=0\nFileSystem=0\n"
             "KeepVisible=1\nDate2ndLine=0\nTime2ndLine=1\nElapsedTime=0\nProcesses=0\n"
             "LongDate=0\nLoggingWindow=1\nAutoScroll=0\nShowExtrema=0\nNoWarning=1\n"
             "ConfirmOnExit=1\nVolumeLabel=1\nVolumeLabelLower=0\nLoggingMinimized=1\n"
             "Drive Size=1\nDrive Size Mb=0\nDrive free space=0\nSWAPPER.DAT size=1\n"
             "Right border fixed=0\nRight Border=500\nAttached to corner=0\n"
             "DateFormat=DDMM\nTimeFormat=AMPM\nUnknown=kept\n"
             "WhatsNew1.40=0\n[Alarm]\nYear=124\nMonth=1\nDay=29\nHour=23\nMinute=59\n"
             "Second=58\nEvery=712\nText=  Tea = ready; \\\\ done  \n");
    EXPECT_EQ(ThousandSeparator, 0);
    EXPECT_TRUE(fSecondLine) << "time shown, on the second line";
    // Only the first equals sign splits key from value, and blanks around the value are dropped.
    EXPECT_STREQ(FontNameSize[7], "12.Odd = Name");
    // In an unquoted value a semicolon starts no comment, blanks at the ends are dropped, and the
    // two backslashes in the file read as one.
    EXPECT_STREQ(gAlarmSettings.text, "Tea = ready; \\ done");
    const std::string first = snapshot();
    // Without this the save would store the logging window as closed and not minimised, and the
    // second snapshot would differ from the first.
    LoggingWindowAtClose = LoggingWindow;
    // The arguments repeat the loaded geometry, since a save stores these and not the globals: 111
    // + 390 - 1 gives the loaded right border of 500.
    const std::string out = save(111, -22, 390);
    // A save updates the profile's keys in place of replacing the file's content, so comments and
    // keys the program does not know are kept.
    EXPECT_NE(out.find("; mine\n"), std::string::npos);
    EXPECT_EQ(line(out, "Unknown"), "kept");
    EXPECT_EQ(line(out, "WhatsNew1.40"), "0");
    EXPECT_EQ(line(out, "FloatOnTop"), "2") << "a flag of 2 stays 2";
    loadText(out);
    EXPECT_EQ(snapshot(), first);
}

// Overlong values are handled in two ways. Font slots and the alarm text are cut to what fits, 79
// and 255 characters, while a log font that is too long is dropped as a whole and the default for
// a missing key is used.
TEST_F(Settings, ValuesLongerThanTheirBuffers) {
    const std::string font100(100, 'F');
    // Three characters of size prefix plus 37 make 40, which is too long; the next one has 3 + 33
    // = 36 and fits.
    const std::string font40 = "10." + std::string(37, 'L');
    const std::string font36 = "10." + std::string(33, 'S');
    const std::string text300(300, 't');
    loadText("[VeltrixV3]\nFontNameSize[3]=" + font100 + "\nFontNameSizeLog=" + font40 +
             "\nFontNameSizeStatic=" + font36 + "\n[Alarm]\nText=" + text300 + "\n");
    EXPECT_EQ(std::string(FontNameSize[3]), font100.substr(0, 79)) << "cut to 79";
    EXPECT_STREQ(gLogWinParams.szFontLog, "2.System VIO") << "too long for the block";
    EXPECT_EQ(std::string(gLogWinParams.szFontStatus), font36) << "36 characters fit";
    EXPECT_EQ(std::string(gAlarmSettings.text), text300.substr(0, 255));
}

// Feeds bytes that form no usable profile and expects the same values as from an empty one, then
// checks that a save adds its keys without losing the old content.
TEST_F(Settings, GarbageProfileFallsBackToTheMissingColumn) {
    std::string junk;
    // 131 is odd, so the formula runs through all 256 byte values before it repeats, control
    // characters and NUL included. Being a fixed formula, it gives the same bytes on every run.
    for (int i = 0; i < 20000; ++i)
        junk += static_cast<char>((i * 131 + 7) % 256);
    loadText(junk);
    EXPECT_EQ(NoINIFile, 1);
    EXPECT_EQ(RefreshTime, 5000u);
    EXPECT_EQ(+gLogWinParams.idTimeFormat, 440);
    const std::string out = save();
    EXPECT_EQ(line(out, "RefreshTime"), "5000");
    // Whatever the file held is still in it.
    std::istringstream lines(junk);
    // Only the presence of each old line is checked, not its place. The lines may contain NUL
    // bytes, which std::string searches like any other character.
    for (std::string l; std::getline(lines, l);) {
        while (!l.empty() && l.back() == '\r')
            l.pop_back();
        EXPECT_NE(out.find(l), std::string::npos);
    }
}

} // namespace
