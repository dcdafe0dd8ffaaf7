// The popup menu's commands on the real main window procedure: what each
// does to the settings, the check marks and disabled items read back from the
// menu, the sampling timer around the menu, and the hand-over of commands to
// the logging window.
#include "controller/commands.h"
#include "monitor/display.h"
#include "monitor/drive_scan.h"
#include "monitor/log_link.h"
#include "monitor/main_window.h"
#include "monitor/sampler.h"
#include "platform/pm/dialog.h"
#include "platform/pm/help.h"
#include "platform/pm/menu.h"
#include "resources/veltrix_resources.h"
#include "settings/settings.h"
#include "shared/messages.h"
#include "shared/product.h"
#include "tests/support/fake_dos.h"
#include "tests/support/log_stub.h"
#include "tests/support/program_fixture.h"
#include "resources/veltrix_ids.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace testing_pm;

namespace {

// These ids are typed as USHORT so they can share a braced list with other USHORT values. A
// range-for over such a list, as in the second-line test below, compiles only when all its
// elements have the same type.
constexpr USHORT kTimeOnSecondLine = IDM_TIME_2ND_LINE;
constexpr USHORT kSeconds = IDM_SECONDS;
constexpr USHORT kDateFormatSubmenu = IDM_DATE_FORMAT;

// Stands in for the logging window: a frame whose client hears what the
// main window posts to it, made by the stand-in module's CreateWin.
struct LogStub {
    // The frame is the handle to destroy, the client the one that hears commands. Both stay 0
    // until logStubCreateWin has run, and keep their old values after the window is gone, so test
    // a handle with WinIsWindow before using it in clean-up.
    HWND frame = 0, client = 0;
    bool noWindow = false;        // loaded, but refused our version: no window
    std::vector<MPARAM> commands; // WM_COMMAND mp1 as heard, in order
};
// One global record, because the window procedure and the CreateWin function are plain functions
// with no pointer to the fixture. SetUp assigns a fresh one, so nothing heard in one test shows up
// in the next.
LogStub logStub;

// Swallows each WM_COMMAND after noting its mp1 and leaves the rest to the default procedure. A
// posted command is recorded only when the queue is dispatched, so call dispatchPending before
// looking.
MRESULT logStubProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND) {
        logStub.commands.push_back(mp1);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Needs the "LogStub" class, which SetUp registers. With noWindow set it returns before touching
// the block, so hwndLog keeps whatever the caller had in it; that is how a module that loaded but
// made no window looks to the program.
void logStubCreateWin(LogWinParams* block) {
    if (logStub.noWindow) return;
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
    logStub.frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "LogStub", "Log", 0,
                                       NULLHANDLE, 0, &logStub.client);
    // The client is handed over, not the frame, so that what the main window posts reaches
    // logStubProc directly.
    block->hwndLog = logStub.client;
}

// Counts loads since SetUp put a fresh LogStubModule in place; together with logFrees it shows
// whether each opening was matched by a release.
int logOpens() {
    return fakes::logStubModule().loads;
}
int logFrees() {
    return fakes::logStubModule().unloads;
}

// Each test gets a started program with the logging window closed, fake drives and an empty
// message record. Tests change the global settings directly, send commands with choose, then read
// the result back from the settings, the menu or the recorded messages. Work that the program
// posts to itself runs only at dispatchPending or runFor.
class CommandsTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The logging window was closed at the last exit: it opens on command only.
        writeProfile("[VeltrixV3]\nNoINIFile=0\nWhatsNew1.40=0\nLoggingWindow=0\n");
        logStub = LogStub{};
        fakes::logStubModule() = fakes::LogStubModule{};
        fakes::logStubModule().createWin = logStubCreateWin;
        ASSERT_TRUE(WinRegisterClass(hab_, "LogStub", logStubProc, 0, 0));
        start();
    }
    // Takes things down in reverse: the program's windows first, while the drives and the stub are
    // still there, then the log frame, then the fake file system. The WinIsWindow test is needed
    // because a test may already have had the frame closed through UM_LOGCLOSED.
    void TearDown() override {
        destroyProgramWindows();
        if (logStub.frame && WinIsWindow(hab_, logStub.frame)) WinDestroyWindow(logStub.frame);
        drives_.reset();
        ProgramTest::TearDown();
    }

    // The program's start; from then on the drives and the process table
    // are the test's.
    void start() {
        // Hides the base class's start, hence the qualified call. A failed ASSERT in there only
        // returns from that function, so the fatal state has to be checked here before going on.
        ProgramTest::start();
        if (HasFatalFailure()) return;
        drives_.emplace();
        fakes::FakeDrive& s = drives_->drive('S');
        s.totalUnits = 1000;
        s.freeUnits = 500;
        drives_->setFile("S:\\SWAP\\SWAPPER.DAT", 4096);
        // Comes last so that the messages of the start-up are not mistaken for those of the test.
        driver_->clearMessages();
    }

    // A menu choice, as the menu sends it.
    void choose(USHORT id) {
        // Sent, not posted: the handler has finished when this returns, so settings and check
        // marks can be tested at once. Anything the handler posts is still waiting in the queue.
        WinSendMsg(client_, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    }
    // For commands whose effect comes through a posted message, such as opening the log window or
    // passing a command on to it.
    void chooseAndRun(USHORT id) {
        choose(id);
        dispatchPending();
    }
    // The program tells its own popup's end from another menu's by this id;
    // NoSamplesWhileTheOptionsAreOpen sends a different one to show that it is ignored.
    void menuEnd() { WinSendMsg(client_, WM_MENUEND, MPFROMSHORT(FID_MENU), 0); }

    // Returns only the bits selected by mask. The TRUE beside the id makes the search go down into
    // submenus; without it, items below the top level would not be found.
    USHORT attr(USHORT id, USHORT mask) const {
        return static_cast<USHORT>(
            WinSendMsg(mainWindow.menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), mask));
    }
    bool checked(USHORT id) const { return attr(id, MIA_CHECKED) != 0; }
    bool disabled(USHORT id) const { return attr(id, MIA_DISABLED) != 0; }
    bool hasItem(USHORT id) const {
        MENUITEM item;
        return WinSendMsg(mainWindow.menu, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&item)) !=
               0;
    }
    // The whole tree, whatever the start found missing (the logging module
    // does not exist yet in this build).
    void useFullMenu() {
        WinDestroyWindow(mainWindow.menu);
        mainWindow.menu = WinLoadMenu(HWND_OBJECT, NULLHANDLE, ID_POPUP_MENU);
        // The logging module gets the menu through this block, so the handle has to be replaced
        // together with mainWindow.menu; otherwise it would still name the menu destroyed above.
        gLogWinParams.hwndMainMenu = mainWindow.menu;
    }
    // Both halves are needed for the analysis commands: the flag that says the component is there,
    // and a logging module that loads. AFailedOpeningKeepsTheCommandPending later replaces only
    // the second half.
    void analysisAvailable() {
        gLogWinParams.fTheseus2 = TRUE;
        fakes::useLogStub(fakes::LogStub::Working);
    }
    // The commands the test's log window heard since the last look.
    std::vector<MPARAM> logHeard() {
        std::vector<MPARAM> heard;
        // Swapping with an empty vector hands over the record and clears it in one step, so a
        // second look returns only what came in between.
        heard.swap(logStub.commands);
        return heard;
    }

    // Optional because its lifetime is shorter than the fixture's: made after the program's start
    // and reset before the base TearDown. The two fakes below exist from the fixture's
    // construction on, so they are already there during the start.
    std::optional<fakes::FakeFileSystem> drives_;
    fakes::FakeProcesses processes_;
    fakes::RecordingSound sound_;
};

// --- What the commands do to the settings ------------------------------------

// Commands that flip one flag: the item mirrors it at once, and those that
// change the window's content let it fit again or repaint at the next sample.
TEST_F(CommandsTest, TogglesFlipTheirFlagAndMarkTheirItem) {
    // One row for each flag. The getter and setter are functions rather than a LONG pointer
    // because the flags do not all have the same type.
    struct Case {
        USHORT id;
        std::function<LONG()> get;
        std::function<void(LONG)> set;
        bool refits;  // the kept width of an alternating first line goes
        bool changes; // the next sample repaints
    };
// Expands to two lambdas separated by a comma and so fills both get and set of a row. They capture
// nothing, which works only because the flags are globals.
#define FLAG(f) [] { return static_cast<LONG>(f); }, [](LONG v) { f = v; }
    const Case cases[] = {
        {IDM_ROUNDED_NUMBERS, FLAG(gLogWinParams.fRoundNumbers), false, false},
        {IDM_DATE, FLAG(DisplayDate), true, true},
        {IDM_LONG_DATE, FLAG(gLogWinParams.fLongDate), true, true},
        {kSeconds, FLAG(TimeWithSeconds), true, true},
        {IDM_SWAP_SIZE, FLAG(SwapperDatSize), true, false},
        {IDM_ELAPSED_TIME, FLAG(ElapsedTime), true, false},
        {IDM_PROCESSES, FLAG(Processes), true, false},
        {IDM_FREE_SPACE, FLAG(DriveFreeSpace), true, false},
        {IDM_PERCENTAGE, FLAG(ShowPercent), true, false},
        {IDM_FILE_SYSTEM, FLAG(FileSystem), true, false},
        {IDM_BEEP, FLAG(BeepWhenChange), false, false},
        {IDM_CONFIRM_ON_EXIT, FLAG(ConfirmOnExit), false, false},
    };
#undef FLAG
    // The rows for the seconds and the long date need the time and the date on, as their items are
    // disabled otherwise.
    DisplayTime = DisplayDate = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (LONG before : {0, 1}) {
            // Needed on every pass because the date's own row ends by flipping 1 to 0. Without
            // this the long date row, which comes next, would run with the date off.
            if (c.id != IDM_DATE) DisplayDate = 1; // keeps the date's dependants enabled
            c.set(before);
            // Any value other than 0 would do; the program sets it to 0 when the window has to be
            // fitted again, so 77 still being there means it was left alone.
            layoutState.alternateWidth = 77;
            sampleState.drivesChanged = 0;
            choose(c.id);
            EXPECT_EQ(c.get(), before ? 0 : 1);
            EXPECT_EQ(checked(c.id), !before);
            EXPECT_EQ(layoutState.alternateWidth == 0, c.refits);
            EXPECT_EQ(sampleState.drivesChanged != 0, c.changes);
        }
    }
    // A flag saved as "2" is on; the command turns it off.
    Processes = 2;
    // The flip has to be a logical one. Toggling the lowest bit would turn 2 into 3, which still
    // counts as on.
    choose(IDM_PROCESSES);
    EXPECT_EQ(Processes, 0);
}

// Commands that choose one value of a group: only that item is marked.
TEST_F(CommandsTest, ChoicesSetTheirValueAndMarkOnlyTheirItem) {
    // The group lists all items that share one value, so the test can see that the previous mark
    // has gone as well as that the new one is there.
    struct Case {
        USHORT id;
        std::vector<USHORT> group;
        std::function<LONG()> value;
        LONG expected;
    };
    // The interval group holds all eight items although only three of them are chosen below; the
    // other five are still checked for staying unmarked.
    const std::vector<USHORT> units{IDM_UNIT_BYTE, IDM_UNIT_KB, IDM_UNIT_MB},
        colors{IDM_SWAP_BLACK, IDM_SWAP_BLUE,   IDM_SWAP_GREEN, IDM_SWAP_CYAN,  IDM_SWAP_RED,
               IDM_SWAP_PINK,  IDM_SWAP_YELLOW, IDM_SWAP_WHITE, IDM_SWAP_INVERT},
        seps{IDM_SEPARATOR_SPACE, IDM_SEPARATOR_COMMA, IDM_SEPARATOR_DOT, IDM_SEPARATOR_NONE},
        dates{IDM_DATE_MMDD, IDM_DATE_DDMM, IDM_DATE_COUNTRY},
        times{IDM_TIME_AMPM, IDM_TIME_24H, IDM_TIME_COUNTRY},
        intervals{IDM_REFRESH_1S,  IDM_REFRESH_2S,  IDM_REFRESH_3S,  IDM_REFRESH_5S,
                  IDM_REFRESH_10S, IDM_REFRESH_20S, IDM_REFRESH_30S, IDM_REFRESH_60S};
    auto unit = [] { return static_cast<LONG>(NumberFormat); };
    auto color = [] { return SwapColor; };
    auto sep = [] { return static_cast<LONG>(ThousandSeparator); };
    // For the date and time formats the stored setting is the menu id itself, so the expected
    // value in those rows equals the id chosen.
    auto date = [] { return gLogWinParams.idDateFormat; };
    auto time = [] { return gLogWinParams.idTimeFormat; };
    auto interval = [] { return static_cast<LONG>(RefreshTime); };
    // A unit is stored as its size in bytes, a colour as 0xRRGGBB with -1 for inverting, no
    // separator as 0, and an interval in milliseconds. Neighbouring rows of a group differ, so
    // each choice really has to change the value.
    const Case cases[] = {
        {IDM_UNIT_BYTE, units, unit, 1},
        {IDM_UNIT_KB, units, unit, 1024},
        {IDM_UNIT_MB, units, unit, 1048576},
        {IDM_SWAP_BLACK, colors, color, 0},
        {IDM_SWAP_BLUE, colors, color, 0x0000FF},
        {IDM_SWAP_GREEN, colors, color, 0x00FF00},
        {IDM_SWAP_CYAN, colors, color, 0x00FFFF},
        {IDM_SWAP_RED, colors, color, 0xFF0000},
        {IDM_SWAP_PINK, colors, color, 0xFF00FF},
        {IDM_SWAP_YELLOW, colors, color, 0xFFFF00},
        {IDM_SWAP_WHITE, colors, color, 0xFFFFFF},
        {IDM_SWAP_INVERT, colors, color, -1},
        {IDM_SEPARATOR_SPACE, seps, sep, ' '},
        {IDM_SEPARATOR_COMMA, seps, sep, ','},
        {IDM_SEPARATOR_DOT, seps, sep, '.'},
        {IDM_SEPARATOR_NONE, seps, sep, 0},
        {IDM_DATE_MMDD, dates, date, IDM_DATE_MMDD},
        {IDM_DATE_DDMM, dates, date, IDM_DATE_DDMM},
        {IDM_DATE_COUNTRY, dates, date, IDM_DATE_COUNTRY},
        {IDM_TIME_AMPM, times, time, IDM_TIME_AMPM},
        {IDM_TIME_24H, times, time, IDM_TIME_24H},
        {IDM_TIME_COUNTRY, times, time, IDM_TIME_COUNTRY},
        {IDM_REFRESH_1S, intervals, interval, 1000},
        {IDM_REFRESH_5S, intervals, interval, 5000},
        {IDM_REFRESH_60S, intervals, interval, 60000},
    };
    DisplayDate = 1;
    gLogWinParams.fLongDate = 0; // the date formats can be chosen
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        choose(c.id);
        EXPECT_EQ(c.value(), c.expected);
        for (USHORT other : c.group)
            EXPECT_EQ(checked(other), other == c.id) << "item " << other;
    }
    // The logging module formats with the separator's copy.
    choose(IDM_SEPARATOR_COMMA);
    EXPECT_EQ(gLogWinParams.chThousandSep, ',');
}

// Each row starts with the flag off and its partners on. The first command must turn the flag to 1
// and the partners to 0; the second must return the flag to 0 without bringing the partners back.
TEST_F(CommandsTest, ExclusivePartnersGoOffWhenTheirFlagGoesOn) {
    struct Case {
        USHORT id;
        LONG* flag;
        std::vector<LONG*> partners; // cleared when flag goes on
    };
    // The exclusion is not symmetrical in number: attaching to the corner clears both the fixed
    // title bar and the fixed right border, while each of those clears only the corner option.
    const Case cases[] = {
        {IDM_LOCAL_DRIVES, &LocalDrives, {&RemoteDrives}},
        {IDM_REMOTE_DRIVES, &RemoteDrives, {&LocalDrives}},
        {IDM_DRIVE_SIZE, &DriveSize, {&DriveSizeMb}},
        {IDM_DRIVE_SIZE_MB, &DriveSizeMb, {&DriveSize}},
        {IDM_VOLUME_LABEL, &VolumeLabel, {&VolumeLabelLower}},
        {IDM_VOLUME_LABEL_LOWER, &VolumeLabelLower, {&VolumeLabel}},
        {IDM_FLOAT_ON_TOP, &FloatOnTop, {&KeepVisible}},
        {IDM_KEEP_VISIBLE, &KeepVisible, {&FloatOnTop}},
        {IDM_TITLEBAR_FIXED, &FixeTitleBar, {&AttachedToCorner}},
        {IDM_RIGHT_BORDER_FIXED, &RightBorderFixed, {&AttachedToCorner}},
        {IDM_ATTACHED_TO_CORNER, &AttachedToCorner, {&FixeTitleBar, &RightBorderFixed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        *c.flag = 0;
        for (LONG* p : c.partners)
            *p = 1;
        choose(c.id);
        EXPECT_EQ(*c.flag, 1);
        EXPECT_TRUE(checked(c.id));
        for (LONG* p : c.partners)
            EXPECT_EQ(*p, 0);
        // Going off again leaves the partners off.
        choose(c.id);
        EXPECT_EQ(*c.flag, 0);
        for (LONG* p : c.partners)
            EXPECT_EQ(*p, 0);
        EXPECT_FALSE(checked(c.id));
    }
    // The placement options clear their partner going off too (a profile
    // may hold both on); the display columns leave theirs alone.
    FloatOnTop = KeepVisible = 1;
    choose(IDM_FLOAT_ON_TOP);
    EXPECT_EQ(FloatOnTop, 0);
    EXPECT_EQ(KeepVisible, 0);
    DriveSize = DriveSizeMb = 1;
    choose(IDM_DRIVE_SIZE);
    EXPECT_EQ(DriveSize, 0);
    EXPECT_EQ(DriveSizeMb, 1);
}

// The four flags act as a group in which one or none is on. Choosing the active one again turns it
// off and leaves none, unlike the groups above, where a choice always leaves one item marked.
TEST_F(CommandsTest, MinimizedDisplayShowsAtMostOneContent) {
    const std::vector<std::pair<USHORT, LONG*>> contents{{IDM_SHOW_SWAP, &SwapSizeOnly},
                                                         {IDM_SHOW_FREE, &FreeSpaceOnly},
                                                         {IDM_SHOW_SWAP_AND_FREE, &SwapAndFree},
                                                         {IDM_SHOW_ALTERNATE, &Alternate}};
    SwapSizeOnly = FreeSpaceOnly = SwapAndFree = 0;
    Alternate = 1;
    // Swap while Alternate is on: Alternate goes.
    choose(IDM_SHOW_SWAP);
    EXPECT_EQ(SwapSizeOnly, 1);
    EXPECT_EQ(Alternate, 0);
    EXPECT_TRUE(checked(IDM_SHOW_SWAP));
    EXPECT_FALSE(checked(IDM_SHOW_ALTERNATE));
    // Swap again: all four off.
    choose(IDM_SHOW_SWAP);
    for (auto [id, flag] : contents) {
        EXPECT_EQ(*flag, 0) << id;
        EXPECT_FALSE(checked(id)) << id;
    }
    // Each one chosen while all others are on leaves only itself.
    for (auto [id, flag] : contents) {
        SCOPED_TRACE(id);
        // The chosen flag itself starts at 0, so the command turns it on. Had it started at 1 as
        // well, the command would have turned it off, as in the second step above.
        for (auto [otherId, other] : contents)
            *other = otherId == id ? 0 : 1;
        sampleState.drivesChanged = 0;
        choose(id);
        for (auto [otherId, other] : contents)
            EXPECT_EQ(*other, otherId == id ? 1 : 0) << otherId;
        EXPECT_EQ(sampleState.drivesChanged, 1);
    }
}

// With the date or the time off, its dependants cannot be chosen, and the
// second-line flag reads 0 after the next command.
TEST_F(CommandsTest, DateOrTimeOffDisablesAndClearsWhatDependsOnIt) {
    // Splits the dependants by what happens to their setting: those in cleared lose it for good,
    // those in disabledOnly keep it and only become unavailable. The long date belongs to the
    // second kind, so it is still 1 after the date has been off.
    struct Case {
        const char* name;
        USHORT id;
        LONG* display;
        std::vector<std::pair<USHORT, LONG*>> cleared; // disabled, and off after the command
        std::vector<USHORT> disabledOnly;              // disabled, the setting kept
    };
    const Case cases[] = {
        {"time",
         IDM_TIME,
         &DisplayTime,
         {{kSeconds, &TimeWithSeconds}, {kTimeOnSecondLine, &Time2ndLine}},
         {}},
        {"date", IDM_DATE, &DisplayDate, {{IDM_DATE_2ND_LINE, &Date2ndLine}}, {IDM_LONG_DATE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayDate = DisplayTime = 1;
        TimeWithSeconds = Time2ndLine = Date2ndLine = 1;
        gLogWinParams.fLongDate = 1;
        // Closing the menus changes none of these settings itself, but like other commands it
        // brings the derived state up to date. Without it fSecondLine and the menu could still
        // reflect the previous row.
        choose(IDM_CLOSE_MENUS); // the refresh the popup's opening asks for
        ASSERT_TRUE(fSecondLine);
        choose(c.id);
        EXPECT_EQ(*c.display, 0);
        for (auto [id, flag] : c.cleared) {
            EXPECT_EQ(*flag, 0) << id;
            EXPECT_TRUE(disabled(id)) << id;
            EXPECT_FALSE(checked(id)) << id;
        }
        for (USHORT id : c.disabledOnly)
            EXPECT_TRUE(disabled(id)) << id;
        EXPECT_EQ(gLogWinParams.fLongDate, 1u);
        // Back on: the dependants can be chosen again and stay off.
        choose(c.id);
        for (auto [id, flag] : c.cleared) {
            EXPECT_EQ(*flag, 0) << id;
            EXPECT_FALSE(disabled(id)) << id;
        }
        for (USHORT id : c.disabledOnly)
            EXPECT_FALSE(disabled(id)) << id;
    }
    // Both second-line choices off: no second line.
    DisplayDate = 0;
    // Here the flag is set while the date is already off, so it is the refresh that has to clear
    // it and not the switching off of the date. With the time's flag at 0 too, nothing is left to
    // ask for a second line.
    Date2ndLine = 1;
    Time2ndLine = 0;
    choose(IDM_CLOSE_MENUS);
    EXPECT_EQ(Date2ndLine, 0);
    EXPECT_FALSE(fSecondLine);
}

// Switching a second-line choice on replaces the old title text, which was built for the previous
// layout, with the product title at once.
TEST_F(CommandsTest, SecondLineChoicesShowTheTitleUntilTheNextSample) {
    for (USHORT id : {USHORT{IDM_DATE_2ND_LINE}, kTimeOnSecondLine}) {
        SCOPED_TRACE(id);
        DisplayDate = DisplayTime = 1;
        // Both start at 0 on each pass, so fSecondLine can only come from the item being tested,
        // and choosing it again must bring it back to false.
        Date2ndLine = Time2ndLine = 0;
        // Stands for the text of an earlier sample. It differs from the product title, so the
        // comparison below cannot succeed unless the command wrote the title.
        std::snprintf(sampleState.TitleText, sizeof sampleState.TitleText, "12/12 10:15 ");
        choose(id);
        EXPECT_STREQ(sampleState.TitleText, kProductTitle);
        EXPECT_TRUE(checked(id));
        EXPECT_TRUE(fSecondLine);
        choose(id);
        EXPECT_FALSE(fSecondLine);
    }
}

TEST_F(CommandsTest, LongDateDisablesTheDateFormats) {
    DisplayDate = 1;
    // A known start: the first choice turns the long date on and the second turns it off again.
    gLogWinParams.fLongDate = 0;
    choose(IDM_LONG_DATE);
    EXPECT_TRUE(disabled(kDateFormatSubmenu));
    EXPECT_FALSE(platform::pm::menuChoiceFor(mainWindow.menu, IDM_DATE_DDMM))
        << "a format under the disabled submenu cannot be chosen";
    choose(IDM_LONG_DATE);
    EXPECT_FALSE(disabled(kDateFormatSubmenu));
    EXPECT_TRUE(platform::pm::menuChoiceFor(mainWindow.menu, IDM_DATE_DDMM));
}

// The two items show one number: a base of 0 marks counting from boot, any other base marks
// counting from the reset. The elapsed time is counted in whole seconds.
TEST_F(CommandsTest, ResetAndBootElapsedTimeAreOpposites) {
    choose(IDM_CLOSE_MENUS);
    EXPECT_TRUE(checked(IDM_BOOT_ELAPSED));
    EXPECT_FALSE(checked(IDM_RESET_ELAPSED));
    // Moves the clock well past the first second, so the base taken by the reset cannot be 0 and
    // be read as counting from boot. The extra half second shows the truncation: 90,500 ms alone
    // would give 90.
    clock_.advance(90'500);
    const ULONG sinceBoot = static_cast<ULONG>(clock_.millisecondsSinceBoot() / 1000);
    choose(IDM_RESET_ELAPSED);
    EXPECT_EQ(sampleState.ElapsedBase, sinceBoot);
    EXPECT_TRUE(checked(IDM_RESET_ELAPSED));
    EXPECT_FALSE(checked(IDM_BOOT_ELAPSED));
    choose(IDM_BOOT_ELAPSED);
    EXPECT_EQ(sampleState.ElapsedBase, 0u);
    EXPECT_TRUE(checked(IDM_BOOT_ELAPSED));
    EXPECT_FALSE(checked(IDM_RESET_ELAPSED));
}

// A drive whose query failed is remembered in driveFlags.infoFailed, indexed by letter from A = 0,
// so D is 3. Scans skip such a drive until a command clears the mark; this test counts the queries
// to show both sides.
TEST_F(CommandsTest, DriveListsAndRefreshAskFailedDrivesAgain) {
    fakes::FakeDrive& d = drives_->drive('D');
    d.totalUnits = 100;
    d.freeUnits = 10;
    d.spaceError = ERROR_NOT_READY;
    // With neither the local nor the remote filter on, the scan does not leave out D for its kind.
    LocalDrives = RemoteDrives = 0;
    LONG changed = 0;
    DriveCount = scanDrives(ExcludedDrives, IncludedDrives, 0, 0, DriveTable, changed);
    ASSERT_TRUE(driveFlags.infoFailed[3]);
    const int asked = drives_->calls('D').space;
    scanDrives(ExcludedDrives, IncludedDrives, 0, 0, DriveTable, changed);
    ASSERT_EQ(drives_->calls('D').space, asked) << "a failed drive is not asked again";

    // Refresh all drives: asked again at once, and listed with its sizes.
    d.spaceError = NO_ERROR;
    choose(IDM_REFRESH_DRIVES);
    // One query more than before shows that the command both cleared the mark and scanned before
    // it returned; nothing was dispatched in between.
    EXPECT_EQ(drives_->calls('D').space, asked + 1);
    EXPECT_FALSE(driveFlags.infoFailed[3]);
    ASSERT_GE(DriveCount, 1);
    const DriveInfo* dInfo = nullptr;
    // Searched by letter because the table has other drives too, S among them, and D's place in it
    // is not fixed by the test.
    for (int i = 0; i < DriveCount; ++i)
        if (DriveTable[i].letter == 'D') dInfo = &DriveTable[i];
    ASSERT_NE(dInfo, nullptr);
    EXPECT_EQ(dInfo->queryFailed, 0);

    // Excluding or including a drive gives it another chance too.
    driveFlags.infoFailed[3] = true;
    choose(402); // exclude D
    EXPECT_EQ(ExcludedDrives[3], 1);
    EXPECT_FALSE(driveFlags.infoFailed[3]);
    EXPECT_TRUE(checked(402));
    driveFlags.infoFailed[0] = true;
    choose(IDM_INCLUDE_A); // include A
    EXPECT_EQ(IncludedDrives[0], 1);
    EXPECT_FALSE(driveFlags.infoFailed[0]);
    EXPECT_TRUE(checked(IDM_INCLUDE_A));
    choose(402);
    EXPECT_EQ(ExcludedDrives[3], 0);
    EXPECT_FALSE(checked(402));
}

// --- The menu's states --------------------------------------------------------

TEST_F(CommandsTest, EveryCommandSetsEveryStateFromTheSettings) {
    // The values are mixed on purpose: in each exclusive pair or group one member is on and the
    // others off, so an item wired to the wrong setting shows up. No item is touched directly; all
    // marks below have to come from the settings.
    ConfirmOnExit = 1;
    FloatOnTop = 0;
    KeepVisible = 1;
    FixeTitleBar = 1;
    RightBorderFixed = 0;
    BeepWhenChange = 0;
    AttachedToCorner = 0;
    for (LONG& f : ExcludedDrives)
        f = 0;
    for (LONG& f : IncludedDrives)
        f = 0;
    ExcludedDrives[25] = 1; // Z
    IncludedDrives[1] = 1;  // B
    RefreshTime = 20000;
    DisplayDate = 1;
    gLogWinParams.fLongDate = 1;
    // The time is off while the date is on, so the seconds and the time's second line must be
    // disabled and the date's second line not. The long date set above disables the date format
    // submenu in the same way.
    DisplayTime = 0;
    TimeWithSeconds = 0;
    Date2ndLine = 1;
    Time2ndLine = 0;
    SwapSizeOnly = FreeSpaceOnly = Alternate = 0;
    SwapAndFree = 1;
    DriveSize = 0;
    DriveSizeMb = 1;
    DriveFreeSpace = 1;
    LocalDrives = 0;
    RemoteDrives = 1;
    ShowPercent = 0;
    FileSystem = 1;
    VolumeLabel = 0;
    VolumeLabelLower = 1;
    ElapsedTime = 1;
    SwapperDatSize = 0;
    // Any base other than 0 means the elapsed time was reset, so the reset item is the one to be
    // marked.
    sampleState.ElapsedBase = 17;
    Processes = 0;
    NumberFormat = 1048576;
    gLogWinParams.fRoundNumbers = 1;
    ThousandSeparator = 0;
    SwapColor = -1;
    gLogWinParams.idDateFormat = IDM_DATE_DDMM;
    gLogWinParams.idTimeFormat = IDM_TIME_AMPM;

    choose(IDM_CLOSE_MENUS);

    struct State {
        USHORT id;
        bool checked;
        bool disabled;
    };
    const State states[] = {
        {IDM_CONFIRM_ON_EXIT, true, false},
        {IDM_FLOAT_ON_TOP, false, false},
        {IDM_KEEP_VISIBLE, true, false},
        {IDM_TITLEBAR_FIXED, true, false},
        {IDM_RIGHT_BORDER_FIXED, false, false},
        {IDM_BEEP, false, false},
        {IDM_ATTACHED_TO_CORNER, false, false},
        {IDM_EXCLUDE_C, false, false},
        {IDM_EXCLUDE_Z, true, false},
        {IDM_INCLUDE_A, false, false},
        {IDM_INCLUDE_A + 1, true, false},
        {IDM_INCLUDE_Z, false, false},
        {IDM_REFRESH_20S, true, false},
        {IDM_DATE, true, false},
        {IDM_LONG_DATE, true, false},
        {IDM_TIME, false, false},
        {IDM_SECONDS, false, true},
        {IDM_DATE_FORMAT, false, true},
        {IDM_DATE_2ND_LINE, true, false},
        {IDM_TIME_2ND_LINE, false, true},
        {IDM_SHOW_SWAP, false, false},
        {IDM_SHOW_FREE, false, false},
        {IDM_SHOW_SWAP_AND_FREE, true, false},
        {IDM_SHOW_ALTERNATE, false, false},
        {IDM_DRIVE_SIZE, false, false},
        {IDM_DRIVE_SIZE_MB, true, false},
        {IDM_FREE_SPACE, true, false},
        {IDM_LOCAL_DRIVES, false, false},
        {IDM_REMOTE_DRIVES, true, false},
        {IDM_PERCENTAGE, false, false},
        {IDM_FILE_SYSTEM, true, false},
        {IDM_VOLUME_LABEL, false, false},
        {IDM_VOLUME_LABEL_LOWER, true, false},
        {IDM_ELAPSED_TIME, true, false},
        {IDM_SWAP_SIZE, false, false},
        {IDM_RESET_ELAPSED, true, false},
        {IDM_BOOT_ELAPSED, false, false},
        {IDM_PROCESSES, false, false},
        {IDM_UNIT_BYTE, false, false},
        {IDM_UNIT_KB, false, false},
        {IDM_UNIT_MB, true, false},
        {IDM_ROUNDED_NUMBERS, true, false},
        {IDM_SEPARATOR_SPACE, false, false},
        {IDM_SEPARATOR_COMMA, false, false},
        {IDM_SEPARATOR_DOT, false, false},
        {IDM_SEPARATOR_NONE, true, false},
        {IDM_SWAP_BLACK, false, false},
        {IDM_SWAP_WHITE, false, false},
        {IDM_SWAP_INVERT, true, false},
        {IDM_DATE_MMDD, false, false},
        {IDM_DATE_DDMM, true, false},
        {IDM_DATE_COUNTRY, false, false},
        {IDM_TIME_AMPM, true, false},
        {IDM_TIME_24H, false, false},
        {IDM_TIME_COUNTRY, false, false},
    };
    for (const State& s : states) {
        EXPECT_EQ(checked(s.id), s.checked) << "check mark of " << s.id;
        EXPECT_EQ(disabled(s.id), s.disabled) << "disabled state of " << s.id;
    }
    // The states are set item by item, with the flag that looks in submenus.
    for (const RecordedMessage& m : driver_->messages())
        if (m.msg == MM_SETITEMATTR) {
            // Each change has to go to the top menu with the search flag set; without that flag,
            // items inside submenus would not be reached.
            ASSERT_EQ(m.hwnd, mainWindow.menu);
            ASSERT_EQ(SHORT2FROMMP(m.mp1), TRUE);
        }
}

// WM_INITMENU carries the id of the submenu being opened, and only the items under it are brought
// up to date. If FloatOnTop goes from 0 to 1 here, its item stays unmarked after the number format
// opens and is marked once the options open.
TEST_F(CommandsTest, OpeningASubmenuRefreshesOnlyItsItems) {
    // Puts menu and settings in step first, so that the two changes below are the only
    // differences.
    choose(IDM_CLOSE_MENUS);
    // Changed behind the menu's back, as the logging window does.
    gLogWinParams.fRoundNumbers = !gLogWinParams.fRoundNumbers;
    FloatOnTop = !FloatOnTop;
    const bool round = gLogWinParams.fRoundNumbers != 0;
    WinSendMsg(client_, WM_INITMENU, MPFROMSHORT(IDM_NUMBER_FORMAT), 0);
    EXPECT_EQ(checked(IDM_ROUNDED_NUMBERS), round);
    EXPECT_EQ(checked(IDM_FLOAT_ON_TOP), !FloatOnTop) << "not in the opened submenu";
    WinSendMsg(client_, WM_INITMENU, MPFROMSHORT(IDM_OPTIONS), 0);
    EXPECT_EQ(checked(IDM_FLOAT_ON_TOP), FloatOnTop != 0);

    // The clock submenu disables what the time and date leave no room for.
    DisplayTime = 0;
    gLogWinParams.fLongDate = 1;
    WinSendMsg(client_, WM_INITMENU, MPFROMSHORT(IDM_CLOCK), 0);
    EXPECT_TRUE(disabled(kSeconds));
    EXPECT_TRUE(disabled(kTimeOnSecondLine));
    EXPECT_TRUE(disabled(kDateFormatSubmenu));
}

TEST_F(CommandsTest, LoggingItemsFollowWhetherTheWindowIsOpen) {
    // The start may have taken the logging items out of the menu, so the complete menu is loaded
    // before their states are read.
    useFullMenu();
    LoggingWindow = 0;
    WinSendMsg(client_, WM_INITMENU, MPFROMSHORT(IDM_LOGGING), 0);
    EXPECT_FALSE(disabled(IDM_LOG_OPEN));
    EXPECT_TRUE(disabled(IDM_LOG_CLOSE));
    EXPECT_TRUE(disabled(IDM_LOG_SHOW));
    LoggingWindow = 1;
    WinSendMsg(client_, WM_INITMENU, MPFROMSHORT(IDM_LOGGING), 0);
    EXPECT_TRUE(disabled(IDM_LOG_OPEN));
    EXPECT_FALSE(disabled(IDM_LOG_CLOSE));
    EXPECT_FALSE(disabled(IDM_LOG_SHOW));
    // The flag was set by hand with no window behind it, so it goes back to 0 before the program's
    // windows are destroyed.
    LoggingWindow = 0;
}

TEST_F(CommandsTest, MaximizeItemNamesTheOtherDisplayAndSwitchesToIt) {
    // Asks for the place as well as the text, because an item that was removed and inserted again
    // could have the right words and still have moved.
    const auto position = [this] {
        return static_cast<SHORT>(WinSendMsg(mainWindow.menu, MM_ITEMPOSITIONFROMID,
                                             MPFROM2SHORT(IDM_MAXIMIZE, TRUE), 0));
    };
    const SHORT before = position();
    char text[40];
    for (LONG maximized : {1, 0}) {
        StartMaximized = maximized;
        Commands_SetMaximizeText();
        // For this message the second half of mp1 is the size of the buffer, not the flag that
        // searches submenus.
        WinSendMsg(mainWindow.menu, MM_QUERYITEMTEXT, MPFROM2SHORT(IDM_MAXIMIZE, sizeof text),
                   MPFROMP(text));
        EXPECT_STREQ(text, maximized ? "~Minimize" : "~Maximize");
        EXPECT_EQ(position(), before) << "the item keeps its place";
    }
    driver_->clearMessages();
    // The command does not switch the display itself: it posts the double click to the client, so
    // menu and mouse take the same path.
    choose(IDM_MAXIMIZE);
    EXPECT_TRUE(sequenceMatches(driver_->messages(), {{Posted, client_, WM_BUTTON1DBLCLK, 0, 0}},
                                {WM_BUTTON1DBLCLK}));
}

// The command itself is the first message recorded; the second must be a WM_PAINT sent from inside
// its handler. Sent rather than posted means the painting is done before the command goes on to
// use the layout.
TEST_F(CommandsTest, EveryCommandBringsTheLayoutUpToDateFirst) {
    choose(IDM_BEEP);
    ASSERT_FALSE(driver_->messages().empty());
    const RecordedMessage& first = driver_->messages().front();
    EXPECT_EQ(first.kind, Sent);
    EXPECT_EQ(first.msg, WM_COMMAND);
    const RecordedMessage& second = driver_->messages().at(1);
    EXPECT_EQ(second.kind, Sent);
    EXPECT_EQ(second.hwnd, client_);
    EXPECT_EQ(second.msg, WM_PAINT);
}

TEST_F(CommandsTest, HelpCommands) {
    ASSERT_TRUE(mainWindow.helpAvailable);
    EXPECT_EQ(WinSendMsg(client_, HM_QUERY_KEYS_HELP, 0, 0), 427u);
    driver_->clearMessages();
    choose(IDM_USING_HELP);
    // With both parameters 0 no panel of the program is named, which asks the help manager for its
    // own instructions.
    EXPECT_TRUE(sequenceMatches(
        driver_->messages(), {{Sent, mainWindow.help, HM_DISPLAY_HELP, 0, 0}}, {HM_DISPLAY_HELP}));
}

// --- The sampling timer around the menu ------------------------------------------

TEST_F(CommandsTest, NewIntervalTakesEffectWhenTheMenuCloses) {
    runFor(2000); // the start-up delay ends with the first sample
    ASSERT_EQ(sampleState.sampleCount, 1u);
    ASSERT_EQ(RefreshTime, 5000u);
    choose(IDM_CLOSE_MENUS);
    ASSERT_TRUE(checked(IDM_REFRESH_5S));

    // The setting and the marks change at once, but the running timer keeps its old period until
    // the menu ends. That is why the next 5,000 ms still bring a sample.
    choose(IDM_REFRESH_10S);
    EXPECT_FALSE(checked(IDM_REFRESH_5S)) << "the old mark goes at once";
    EXPECT_TRUE(checked(IDM_REFRESH_10S)) << "and the new one appears";
    runFor(5000);
    EXPECT_EQ(sampleState.sampleCount, 2u) << "still sampling every 5 s";

    // Set by hand because the command was sent directly and no popup was ever opened; the end of
    // the menu has to clear it.
    MenuOpen = 1;
    menuEnd();
    EXPECT_EQ(MenuOpen, 0);
    EXPECT_TRUE(fIgnoreFocus);
    dispatchPending();
    EXPECT_EQ(sampleState.sampleCount, 3u) << "one sample at once";
    // The pair 9,999 and 1 pins the new period to the millisecond: 10,000 ms counted from the
    // menu's end, not from the last tick of the old timer.
    runFor(9999);
    EXPECT_EQ(sampleState.sampleCount, 3u);
    runFor(1);
    EXPECT_EQ(sampleState.sampleCount, 4u) << "then every 10 s";
}

TEST_F(CommandsTest, NoSamplesWhileTheOptionsAreOpen) {
    runFor(2000);
    ASSERT_EQ(sampleState.sampleCount, 1u);
    WinSendMsg(client_, WM_INITMENU, MPFROMSHORT(IDM_OPTIONS), 0);
    // At the 5 s interval this minute would bring twelve samples if the timer were still running.
    runFor(60000);
    EXPECT_EQ(sampleState.sampleCount, 1u);
    // Another menu's end is not ours.
    WinSendMsg(client_, WM_MENUEND, MPFROMSHORT(0x1234), 0);
    runFor(10000);
    EXPECT_EQ(sampleState.sampleCount, 1u);
    // The end of the popup posts one sample for at once and starts the timer again, so the next
    // follows a full 5 s later.
    menuEnd();
    dispatchPending();
    EXPECT_EQ(sampleState.sampleCount, 2u);
    runFor(5000);
    EXPECT_EQ(sampleState.sampleCount, 3u);
}

// --- The logging window -------------------------------------------------------------

TEST_F(CommandsTest, ProcessStatusWithoutTheAnalysisComponentDoesNothing) {
    // The module itself would load, so it is the missing component alone that keeps the command
    // from doing anything.
    fakes::useLogStub(fakes::LogStub::Working);
    gLogWinParams.fTheseus2 = FALSE;
    // Both paths are tried: with the window closed the command must not ask for it to be opened,
    // and with the flag on it must not be passed on.
    for (LONG open : {0, 1}) {
        SCOPED_TRACE(open);
        LoggingWindow = open;
        driver_->clearMessages();
        choose(IDM_PROCESS_STATUS);
        dispatchPending();
        EXPECT_EQ(gLogWinParams.cmdPending, 0u);
        EXPECT_EQ(logOpens(), 0);
        EXPECT_TRUE(
            sequenceMatches(driver_->messages(), {{Sent, client_, WM_COMMAND}}, {WM_COMMAND}));
    }
    LoggingWindow = 0;
}

// With the window closed the command is kept in cmdPending and an open command is posted.
// Dispatching that creates the window, and the next sample hands over the kept command and clears
// cmdPending. With the window open the command is posted to it directly.
TEST_F(CommandsTest, ProcessStatusOpensTheLogWindowAndFollowsAtTheNextSample) {
    analysisAvailable();
    LoggingWindow = 0;
    // Passes the first sample, so the next one is 5 s away and the waiting state can be seen
    // before it comes.
    runFor(2000);
    ASSERT_EQ(logOpens(), 0);
    choose(IDM_PROCESS_STATUS);
    EXPECT_EQ(gLogWinParams.cmdPending, 114u);
    EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                {{Sent, client_, WM_COMMAND, IDM_PROCESS_STATUS},
                                 {Posted, client_, WM_COMMAND, IDM_LOG_OPEN}},
                                {WM_COMMAND}));
    driver_->clearMessages();
    dispatchPending(); // the posted 265 opens the window
    EXPECT_EQ(logOpens(), 1);
    EXPECT_EQ(LoggingWindow, 1);
    EXPECT_TRUE(logHeard().empty()) << "the command waits for the next sample";
    runFor(5000);
    EXPECT_EQ(logHeard(), (std::vector<MPARAM>{IDM_PROCESS_STATUS}));
    EXPECT_EQ(gLogWinParams.cmdPending, 0u);

    // Now open: it goes straight to the window, which comes to the front.
    driver_->clearMessages();
    // Sent as an accelerator rather than through choose, because the source in mp2 must arrive
    // unchanged at the logging window; a fixed menu source would be noticed here.
    WinSendMsg(client_, WM_COMMAND, MPFROMSHORT(IDM_SWAPPER_ANALYSIS),
               MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                {{Sent, client_, WM_COMMAND},
                                 {Posted, logStub.client, WM_COMMAND, IDM_SWAPPER_ANALYSIS,
                                  MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE)}},
                                {WM_COMMAND}));
    EXPECT_TRUE(driver_->frames().at(logStub.frame).activated);
    dispatchPending();
    EXPECT_EQ(logHeard(), (std::vector<MPARAM>{IDM_SWAPPER_ANALYSIS}));
}

TEST_F(CommandsTest, WorkingSetCommandsNeedTheirItemEnabled) {
    useFullMenu();
    analysisAvailable();
    chooseAndRun(IDM_LOG_OPEN);
    ASSERT_EQ(LoggingWindow, 1);
    ASSERT_TRUE(disabled(IDM_WS_PARAMETERS)) << "disabled until the logging module enables it";
    // The accelerator arrives all the same, and is ignored.
    WinSendMsg(client_, WM_COMMAND, MPFROMSHORT(IDM_WS_PARAMETERS),
               MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    dispatchPending();
    EXPECT_TRUE(logHeard().empty());
    // The second parameter is a mask and the new bits: only MIA_DISABLED is touched, and it is
    // cleared, as the logging module would do to enable the item.
    WinSendMsg(mainWindow.menu, MM_SETITEMATTR, MPFROM2SHORT(IDM_WS_PARAMETERS, TRUE),
               MPFROM2SHORT(MIA_DISABLED, 0));
    WinSendMsg(client_, WM_COMMAND, MPFROMSHORT(IDM_WS_PARAMETERS),
               MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    dispatchPending();
    EXPECT_EQ(logHeard(), (std::vector<MPARAM>{IDM_WS_PARAMETERS}));
}

TEST_F(CommandsTest, AFailedOpeningKeepsTheCommandPending) {
    analysisAvailable();
    // Replaces the working stub set just above while leaving the component flag on, so the command
    // gets as far as trying to open the window and fails there.
    fakes::useLogStub(fakes::LogStub::WithoutEntryPoint);
    chooseAndRun(IDM_PROCESS_STATUS);
    EXPECT_EQ(LoggingWindow, 0);
    EXPECT_EQ(gLogWinParams.cmdPending, 114u);
    fakes::useLogStub(fakes::LogStub::Working);
    // A later opening is enough to deliver the command kept from the failed one. No time has
    // passed in this test yet, so the first sample comes at 2,000 ms and hands it over.
    chooseAndRun(IDM_LOG_OPEN);
    runFor(2000);
    EXPECT_EQ(logHeard(), (std::vector<MPARAM>{IDM_PROCESS_STATUS}));
}

TEST_F(CommandsTest, ClosingTheLogWindowKeepsItsStateAndFreesTheModule) {
    analysisAvailable();
    chooseAndRun(IDM_LOG_OPEN);
    ASSERT_EQ(LoggingWindow, 1);
    // Kept so the test can ask about this very window after the main window has destroyed it.
    const HWND logFrame = logStub.frame;

    // The menu's Close asks the logging window, which asks the user.
    chooseAndRun(IDM_LOG_CLOSE);
    EXPECT_EQ(logHeard(), (std::vector<MPARAM>{IDM_EXIT}));
    EXPECT_EQ(LoggingWindow, 1);

    // Its answer: the main window closes it.
    gLogWinParams.fLogMinimized = 1;
    WinPostMsg(client_, UM_LOGCLOSED, 0, 0);
    dispatchPending();
    EXPECT_FALSE(WinIsWindow(hab_, logFrame));
    EXPECT_EQ(gLogWinParams.fLogMinimized, 0) << "it was not minimized";
    EXPECT_EQ(gLogWinParams.hwndLog, 0u);
    EXPECT_EQ(logFrees(), 1);
    EXPECT_EQ(LoggingWindow, 0);

    // Again, with none open: nothing breaks, nothing is recorded.
    gLogWinParams.fLogMinimized = 1;
    WinSendMsg(client_, UM_LOGCLOSED, 0, 0);
    // The 1 put in by hand is still there, which shows that with no log window the step that
    // records its state is skipped.
    EXPECT_EQ(gLogWinParams.fLogMinimized, 1);
    EXPECT_EQ(LoggingWindow, 0);
    chooseAndRun(IDM_LOG_CLOSE);
    EXPECT_TRUE(logHeard().empty());
}

// A module that refused our version made no window and asks for 264: the
// flag must not stay set, or the window could never be opened again.
TEST_F(CommandsTest, VersionMismatchLeavesTheLogWindowClosedAndOpenable) {
    useFullMenu();
    analysisAvailable();
    // Has to be set before the opening, since logStubCreateWin looks at it when the program calls
    // it.
    logStub.noWindow = true;
    chooseAndRun(IDM_LOG_OPEN);
    ASSERT_EQ(LoggingWindow, 1); // the module's answer is not looked at
    // Posted as the module does it. With no window to ask, the close command must release the
    // module and clear the flag itself instead of passing IDM_EXIT on.
    WinPostMsg(client_, WM_COMMAND, MPFROMSHORT(IDM_LOG_CLOSE), 0);
    dispatchPending();
    EXPECT_EQ(LoggingWindow, 0);
    EXPECT_EQ(logFrees(), 1);
    EXPECT_FALSE(disabled(IDM_LOG_OPEN));
    logStub.noWindow = false;
    chooseAndRun(IDM_LOG_OPEN);
    EXPECT_EQ(LoggingWindow, 1);
    // A real handle this time: the flag alone would not prove it, as it was also 1 after the
    // refused opening.
    EXPECT_NE(gLogWinParams.hwndLog, 0u);
}

TEST_F(CommandsTest, WithoutModulesTheirCommandsDoNothing) {
    // No logging module: nothing opens, nothing fails.
    for (USHORT id : {IDM_LOG_OPEN, IDM_LOG_SHOW, IDM_LOG_CLOSE})
        chooseAndRun(id);
    EXPECT_EQ(LoggingWindow, 0);
    EXPECT_FALSE(fInfoDialogOpen);
}

TEST_F(CommandsTest, ProcessListOpensItsDialogForTheMainWindow) {
    int idle = 0;
    HWND dialog = 0;
    // The command does not return until the modal dialog ends, so the checks have to run from
    // inside its message loop. The hook may be called again before the dialog is gone; the counter
    // makes sure that Escape is pressed once.
    platform::pm::testing::setDialogIdleHook([&](HWND d) {
        if (idle++ > 0) return;
        dialog = d;
        EXPECT_EQ(WinQueryWindow(d, QW_OWNER), client_);
        EXPECT_FALSE(WinIsWindowEnabled(client_)) << "modal for the main window";
        EXPECT_NE(WinWindowFromID(d, IDC_PROCLIST_WINDOWS), 0u);
        platform::pm::testing::pressEscape(d);
    });
    chooseAndRun(IDM_PROCESS_LIST);
    // The hook refers to locals of this test, so it is removed before anything can return,
    // including the ASSERT that follows.
    platform::pm::testing::setDialogIdleHook(nullptr);
    ASSERT_NE(dialog, 0u);
    EXPECT_FALSE(WinIsWindow(hab_, dialog));
    EXPECT_TRUE(WinIsWindowEnabled(client_));
}

// --- Exit ----------------------------------------------------------------------------

TEST_F(CommandsTest, ExitAsksWhenConfirmationIsOn) {
    // An answer of nullopt means that no message box may appear at all; otherwise the box is
    // expected with exactly this text and style and returns the answer.
    struct Case {
        const char* name;
        LONG confirm;
        std::optional<ULONG> answer;
        bool closes;
    };
    const Case cases[] = {
        {"no confirmation", 0, std::nullopt, true},
        {"answered No", 1, MBID_NO, false},
        {"answered Yes", 1, MBID_YES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfirmOnExit = c.confirm;
        // Out of step with its item: only a refresh puts the mark on.
        FloatOnTop = 1;
        KeepVisible = 0;
        // Takes the mark off while the setting is on. The mark can only come back if the command
        // refreshed the menu, which makes it a sign of how far the handler got.
        WinSendMsg(mainWindow.menu, MM_SETITEMATTR, MPFROM2SHORT(IDM_FLOAT_ON_TOP, TRUE),
                   MPFROM2SHORT(MIA_CHECKED, 0));
        if (c.answer)
            boxes_.expect(kProductTitle, "Are you sure you want to exit ?",
                          MB_YESNO | MB_ICONQUESTION, *c.answer);
        driver_->clearMessages();
        choose(IDM_EXIT);
        // Checked at once, as the question has to be asked while the command is being handled,
        // before anything is dispatched.
        boxes_.verifyDone();
        if (c.closes)
            EXPECT_TRUE(sequenceMatches(driver_->messages(), {{Posted, frame_, WM_CLOSE, 0, 0}},
                                        {WM_CLOSE}));
        else
            EXPECT_TRUE(sequenceMatches(driver_->messages(), {}, {WM_CLOSE}));
        // After No the handler leaves before the refresh, so the mark stays off; in the two
        // closing cases it is back on.
        EXPECT_EQ(checked(IDM_FLOAT_ON_TOP), c.closes) << "No refreshes nothing";
        // The first case already ends with a quit, so without this the second would find the old
        // true and seem to close.
        quitSeen_ = false;
        dispatchPending();
        EXPECT_EQ(quitSeen_, c.closes);
    }
}

} // namespace
