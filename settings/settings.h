// Every user option, held in memory for the whole run: read once from the
// private profile when the main window is created, written back once when
// it is destroyed. Each setting is named after its profile key (keys with
// blanks or a dot lose them: "Drive Size" is DriveSize). Flags are 32-bit
// integers, 0 off and anything else on.
//
// The settings the logging module reads or writes live in gLogWinParams:
//   RoundNumbers          -> fRoundNumbers     LongDate           -> fLongDate
//   AutoScroll            -> fAutoScroll       ShowExtrema        -> fShowExtrema
//   DateFormat            -> idDateFormat      TimeFormat         -> idTimeFormat
//   NumberFormatLogging   -> ulLogUnit         FontNameSizeLog    -> szFontLog
//   FontNameSizeStatic    -> szFontStatus      ColorLogBackGround -> rgbLogBackground
//   LoggingColorForeGround-> rgbLogForeground  LoggingMinimized   -> fLogMinimized
//   NoWarning             -> fNoWarning
// The alarm's keys fill gAlarmSettings.
#pragma once

#include "platform/base_types.h"
#include "settings/alarm_settings.h"
#include "shared/logwinparams.h"

#include <string>

// The record shared with the logging module; the program's one instance.
extern LogWinParams gLogWinParams;

// The profile, open from LoadSettings to SaveSettings; 0 when none could
// be opened (then nothing is saved).
extern HINI hiniProfile;

constexpr int kFontSlots = 8;
constexpr int kFontNameSize = 80; // 79 characters and the NUL
constexpr int kDriveLetters = 26; // index 0 = A

extern LONG NoINIFile;    // 1: first start with this profile
extern ULONG RefreshTime; // sampling interval, ms: 1000 ... 60000
extern char FontNameSize[kFontSlots][kFontNameSize];
extern LONG ColorBackGround; // colours: 0xRRGGBB
extern LONG ColorForeGround;
extern LONG LeftBottomX;
extern LONG LeftBottomY;
extern LONG StartMaximized;
extern LONG FloatOnTop;
extern LONG FixeTitleBar;
extern ULONG NumberFormat;     // 1, 1024 or 1048576
extern char ThousandSeparator; // 0: none
extern LONG DisplayDate;
extern LONG DisplayTime;
extern LONG TimeWithSeconds;
extern LONG BeepWhenChange;
extern LONG SwapSizeOnly;
extern LONG FreeSpaceOnly;
extern LONG SwapAndFree;
extern LONG Alternate;
extern LONG LocalDrives;
extern LONG RemoteDrives;
extern LONG SwapColor;                     // -1: invert
extern LONG ExcludedDrives[kDriveLetters]; // only C..Z are stored
extern LONG IncludedDrives[kDriveLetters];
extern LONG ShowPercent;
extern LONG FileSystem;
extern LONG KeepVisible;
extern LONG Date2ndLine;
extern LONG Time2ndLine;
extern LONG ElapsedTime;
extern LONG Processes;
extern LONG LoggingWindow; // also: the logging window is open now
extern LONG ConfirmOnExit;
extern LONG VolumeLabel;
extern LONG VolumeLabelLower;
extern LONG DriveSize;        // "Drive Size"
extern LONG DriveSizeMb;      // "Drive Size Mb"
extern LONG DriveFreeSpace;   // "Drive free space"
extern LONG SwapperDatSize;   // "SWAPPER.DAT size"
extern LONG RightBorderFixed; // "Right border fixed"
extern LONG RightBorder;      // "Right Border"
extern LONG AttachedToCorner; // "Attached to corner"

// Derived: a second line is shown (date or time placed there and shown).
extern BOOL fSecondLine;
void UpdateSecondLine();

// What LoggingWindow was when the main window got its close request; it
// is what the next start finds. 0 until the close request remembers it.
extern LONG LoggingWindowAtClose;
void RememberLoggingWindowForSave();

// Chooses the profile, opens it and fills every setting (from the profile,
// or the built-in values when none could be opened), then brings them into
// a consistent state. Leaves hiniProfile set.
void LoadSettings(HAB hab);

// Fills every setting from an open profile, or from the built-in values
// when hini is 0, and normalises; for LoadSettings and tests. Sets
// hiniProfile to hini.
void LoadSettingsFromProfile(HINI hini);

// The consistency rules, in their order (part of loading).
void NormaliseSettings();

// Writes every key with the frame's position (x, y) and width (cx) as they
// are now, then closes the profile. Does nothing without a profile.
void SaveSettings(LONG x, LONG y, LONG cx);

// The profile file to use (a Linux path); see settings/locate_profile.cpp.
std::string LocateProfile();
