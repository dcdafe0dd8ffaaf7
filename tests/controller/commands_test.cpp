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
#include "platform/pm/help.h"
#include "platform/pm/menu.h"
#include "resources/veltrix_resources.h"
#include "settings/settings.h"
#include "shared/messages.h"
#include "shared/product.h"
#include "tests/support/fake_dos.h"
#include "tests/support/log_stub.h"
#include "tests/support/program_fixture.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace testing_pm;

namespace {

constexpr USHORT kTimeOnSecondLine = 441;
constexpr USHORT kSeconds = 285;
constexpr USHORT kDateFormatSubmenu = 432;

// Stands in for the logging window: a frame whose client hears what the
// main window posts to it, made by the stand-in module's CreateWin.
struct LogStub {
    HWND frame = 0, client = 0;
    bool noWindow = false;        // loaded, but refused our version: no window
    std::vector<MPARAM> commands; // WM_COMMAND mp1 as heard, in order
};
LogStub logStub;

MRESULT logStubProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND) {
        logStub.commands.push_back(mp1);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void logStubCreateWin(LogWinParams* block) {
    if (logStub.noWindow) return;
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
    logStub.frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "LogStub", "Log", 0,
                                       NULLHANDLE, 0, &logStub.client);
    block->hwndLog = logStub.client;
}

int logOpens() {
    return fakes::logStubModule().loads;
}
int logFrees() {
    return fakes::logStubModule().unloads;
}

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
    void TearDown() override {
        destroyProgramWindows();
        if (logStub.frame && WinIsWindow(hab_, logStub.frame)) WinDestroyWindow(logStub.frame);
        drives_.reset();
        LogLink_OnClosed();
        fakes::useLogStub(fakes::LogStub::Off);
        ProgramTest::TearDown();
    }

    // The program's start; from then on the drives and the process table
    // are the test's.
    void start() {
        ProgramTest::start();
        if (HasFatalFailure()) return;
        drives_.emplace();
        fakes::FakeDrive& s = drives_->drive('S');
        s.totalUnits = 1000;
        s.freeUnits = 500;
        drives_->setFile("S:\\SWAP\\SWAPPER.DAT", 4096);
        driver_->clearMessages();
    }

    // A menu choice, as the menu sends it.
    void choose(USHORT id) {
        WinSendMsg(client_, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    }
    void chooseAndRun(USHORT id) {
        choose(id);
        dispatchPending();
    }
    void menuEnd() { WinSendMsg(client_, WM_MENUEND, MPFROMSHORT(FID_MENU), 0); }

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
        gLogWinParams.hwndMainMenu = mainWindow.menu;
    }
    void analysisAvailable() {
        gLogWinParams.fTheseus2 = TRUE;
        fakes::useLogStub(fakes::LogStub::Working);
    }
    // The commands the test's log window heard since the last look.
    std::vector<MPARAM> logHeard() {
        std::vector<MPARAM> heard;
        heard.swap(logStub.commands);
        return heard;
    }

    std::optional<fakes::FakeFileSystem> drives_;
    fakes::FakeProcesses processes_;
    fakes::RecordingSound sound_;
};

// --- What the commands do to the settings ------------------------------------

// Commands that flip one flag: the item mirrors it at once, and those that
// change the window's content let it fit again or repaint at the next sample.
TEST_F(CommandsTest, TogglesFlipTheirFlagAndMarkTheirItem) {
    struct Case {
        USHORT id;
        std::function<LONG()> get;
        std::function<void(LONG)> set;
        bool refits;  // the kept width of an alternating first line goes
        bool changes; // the next sample repaints
    };
#define FLAG(f) [] { return static_cast<LONG>(f); }, [](LONG v) { f = v; }
    const Case cases[] = {
        {281, FLAG(gLogWinParams.fRoundNumbers), false, false},
        {283, FLAG(DisplayDate), true, true},
        {429, FLAG(gLogWinParams.fLongDate), true, true},
        {kSeconds, FLAG(TimeWithSeconds), true, true},
        {123, FLAG(SwapperDatSize), true, false},
        {396, FLAG(ElapsedTime), true, false},
        {397, FLAG(Processes), true, false},
        {121, FLAG(DriveFreeSpace), true, false},
        {366, FLAG(ShowPercent), true, false},
        {393, FLAG(FileSystem), true, false},
        {275, FLAG(BeepWhenChange), false, false},
        {115, FLAG(ConfirmOnExit), false, false},
    };
#undef FLAG
    DisplayTime = DisplayDate = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (LONG before : {0, 1}) {
            if (c.id != 283) DisplayDate = 1; // keeps the date's dependants enabled
            c.set(before);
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
    choose(397);
    EXPECT_EQ(Processes, 0);
}

// Commands that choose one value of a group: only that item is marked.
TEST_F(CommandsTest, ChoicesSetTheirValueAndMarkOnlyTheirItem) {
    struct Case {
        USHORT id;
        std::vector<USHORT> group;
        std::function<LONG()> value;
        LONG expected;
    };
    const std::vector<USHORT> units{278, 279, 280},
        colors{291, 292, 293, 294, 295, 296, 297, 298, 299}, seps{362, 363, 364, 365},
        dates{433, 435, 436}, times{438, 439, 440},
        intervals{301, 302, 303, 305, 310, 320, 330, 360};
    auto unit = [] { return static_cast<LONG>(NumberFormat); };
    auto color = [] { return SwapColor; };
    auto sep = [] { return static_cast<LONG>(ThousandSeparator); };
    auto date = [] { return gLogWinParams.idDateFormat; };
    auto time = [] { return gLogWinParams.idTimeFormat; };
    auto interval = [] { return static_cast<LONG>(RefreshTime); };
    const Case cases[] = {
        {278, units, unit, 1},
        {279, units, unit, 1024},
        {280, units, unit, 1048576},
        {291, colors, color, 0},
        {292, colors, color, 0x0000FF},
        {293, colors, color, 0x00FF00},
        {294, colors, color, 0x00FFFF},
        {295, colors, color, 0xFF0000},
        {296, colors, color, 0xFF00FF},
        {297, colors, color, 0xFFFF00},
        {298, colors, color, 0xFFFFFF},
        {299, colors, color, -1},
        {362, seps, sep, ' '},
        {363, seps, sep, ','},
        {364, seps, sep, '.'},
        {365, seps, sep, 0},
        {433, dates, date, 433},
        {435, dates, date, 435},
        {436, dates, date, 436},
        {438, times, time, 438},
        {439, times, time, 439},
        {440, times, time, 440},
        {301, intervals, interval, 1000},
        {305, intervals, interval, 5000},
        {360, intervals, interval, 60000},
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
    choose(363);
    EXPECT_EQ(gLogWinParams.chThousandSep, ',');
}

TEST_F(CommandsTest, ExclusivePartnersGoOffWhenTheirFlagGoesOn) {
    struct Case {
        USHORT id;
        LONG* flag;
        std::vector<LONG*> partners; // cleared when flag goes on
    };
    const Case cases[] = {
        {289, &LocalDrives, {&RemoteDrives}},
        {392, &RemoteDrives, {&LocalDrives}},
        {120, &DriveSize, {&DriveSizeMb}},
        {125, &DriveSizeMb, {&DriveSize}},
        {444, &VolumeLabel, {&VolumeLabelLower}},
        {446, &VolumeLabelLower, {&VolumeLabel}},
        {273, &FloatOnTop, {&KeepVisible}},
        {394, &KeepVisible, {&FloatOnTop}},
        {274, &FixeTitleBar, {&AttachedToCorner}},
        {124, &RightBorderFixed, {&AttachedToCorner}},
        {126, &AttachedToCorner, {&FixeTitleBar, &RightBorderFixed}},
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
    choose(273);
    EXPECT_EQ(FloatOnTop, 0);
    EXPECT_EQ(KeepVisible, 0);
    DriveSize = DriveSizeMb = 1;
    choose(120);
    EXPECT_EQ(DriveSize, 0);
    EXPECT_EQ(DriveSizeMb, 1);
}

TEST_F(CommandsTest, MinimizedDisplayShowsAtMostOneContent) {
    const std::vector<std::pair<USHORT, LONG*>> contents{
        {286, &SwapSizeOnly}, {287, &FreeSpaceOnly}, {288, &SwapAndFree}, {369, &Alternate}};
    SwapSizeOnly = FreeSpaceOnly = SwapAndFree = 0;
    Alternate = 1;
    // Swap while Alternate is on: Alternate goes.
    choose(286);
    EXPECT_EQ(SwapSizeOnly, 1);
    EXPECT_EQ(Alternate, 0);
    EXPECT_TRUE(checked(286));
    EXPECT_FALSE(checked(369));
    // Swap again: all four off.
    choose(286);
    for (auto [id, flag] : contents) {
        EXPECT_EQ(*flag, 0) << id;
        EXPECT_FALSE(checked(id)) << id;
    }
    // Each one chosen while all others are on leaves only itself.
    for (auto [id, flag] : contents) {
        SCOPED_TRACE(id);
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
    struct Case {
        const char* name;
        USHORT id;
        LONG* display;
        std::vector<std::pair<USHORT, LONG*>> cleared; // disabled, and off after the command
        std::vector<USHORT> disabledOnly;              // disabled, the setting kept
    };
    const Case cases[] = {
        {"time",
         284,
         &DisplayTime,
         {{kSeconds, &TimeWithSeconds}, {kTimeOnSecondLine, &Time2ndLine}},
         {}},
        {"date", 283, &DisplayDate, {{395, &Date2ndLine}}, {429}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayDate = DisplayTime = 1;
        TimeWithSeconds = Time2ndLine = Date2ndLine = 1;
        gLogWinParams.fLongDate = 1;
        choose(430); // the refresh the popup's opening asks for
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
    Date2ndLine = 1;
    Time2ndLine = 0;
    choose(430);
    EXPECT_EQ(Date2ndLine, 0);
    EXPECT_FALSE(fSecondLine);
}

TEST_F(CommandsTest, SecondLineChoicesShowTheTitleUntilTheNextSample) {
    for (USHORT id : {USHORT{395}, kTimeOnSecondLine}) {
        SCOPED_TRACE(id);
        DisplayDate = DisplayTime = 1;
        Date2ndLine = Time2ndLine = 0;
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
    gLogWinParams.fLongDate = 0;
    choose(429);
    EXPECT_TRUE(disabled(kDateFormatSubmenu));
    EXPECT_FALSE(platform::pm::menuChoiceFor(mainWindow.menu, 435))
        << "a format under the disabled submenu cannot be chosen";
    choose(429);
    EXPECT_FALSE(disabled(kDateFormatSubmenu));
    EXPECT_TRUE(platform::pm::menuChoiceFor(mainWindow.menu, 435));
}

TEST_F(CommandsTest, ResetAndBootElapsedTimeAreOpposites) {
    choose(430);
    EXPECT_TRUE(checked(443));
    EXPECT_FALSE(checked(442));
    clock_.advance(90'500);
    const ULONG sinceBoot = static_cast<ULONG>(clock_.millisecondsSinceBoot() / 1000);
    choose(442);
    EXPECT_EQ(sampleState.ElapsedBase, sinceBoot);
    EXPECT_TRUE(checked(442));
    EXPECT_FALSE(checked(443));
    choose(443);
    EXPECT_EQ(sampleState.ElapsedBase, 0u);
    EXPECT_TRUE(checked(443));
    EXPECT_FALSE(checked(442));
}

TEST_F(CommandsTest, DriveListsAndRefreshAskFailedDrivesAgain) {
    fakes::FakeDrive& d = drives_->drive('D');
    d.totalUnits = 100;
    d.freeUnits = 10;
    d.spaceError = ERROR_NOT_READY;
    LocalDrives = RemoteDrives = 0;
    LONG changed = 0;
    DriveCount = scanDrives(ExcludedDrives, IncludedDrives, 0, 0, DriveTable, changed);
    ASSERT_TRUE(driveFlags.infoFailed[3]);
    const int asked = drives_->calls('D').space;
    scanDrives(ExcludedDrives, IncludedDrives, 0, 0, DriveTable, changed);
    ASSERT_EQ(drives_->calls('D').space, asked) << "a failed drive is not asked again";

    // Refresh all drives: asked again at once, and listed with its sizes.
    d.spaceError = NO_ERROR;
    choose(445);
    EXPECT_EQ(drives_->calls('D').space, asked + 1);
    EXPECT_FALSE(driveFlags.infoFailed[3]);
    ASSERT_GE(DriveCount, 1);
    const DriveInfo* dInfo = nullptr;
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
    choose(448); // include A
    EXPECT_EQ(IncludedDrives[0], 1);
    EXPECT_FALSE(driveFlags.infoFailed[0]);
    EXPECT_TRUE(checked(448));
    choose(402);
    EXPECT_EQ(ExcludedDrives[3], 0);
    EXPECT_FALSE(checked(402));
}

// --- The menu's states --------------------------------------------------------

TEST_F(CommandsTest, EveryCommandSetsEveryStateFromTheSettings) {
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
    sampleState.ElapsedBase = 17;
    Processes = 0;
    NumberFormat = 1048576;
    gLogWinParams.fRoundNumbers = 1;
    ThousandSeparator = 0;
    SwapColor = -1;
    gLogWinParams.idDateFormat = 435;
    gLogWinParams.idTimeFormat = 438;

    choose(430);

    struct State {
        USHORT id;
        bool checked;
        bool disabled;
    };
    const State states[] = {
        {115, true, false},  {273, false, false}, {394, true, false},  {274, true, false},
        {124, false, false}, {275, false, false}, {126, false, false}, {401, false, false},
        {424, true, false},  {448, false, false}, {449, true, false},  {473, false, false},
        {320, true, false},  {283, true, false},  {429, true, false},  {284, false, false},
        {285, false, true},  {432, false, true},  {395, true, false},  {441, false, true},
        {286, false, false}, {287, false, false}, {288, true, false},  {369, false, false},
        {120, false, false}, {125, true, false},  {121, true, false},  {289, false, false},
        {392, true, false},  {366, false, false}, {393, true, false},  {444, false, false},
        {446, true, false},  {396, true, false},  {123, false, false}, {442, true, false},
        {443, false, false}, {397, false, false}, {278, false, false}, {279, false, false},
        {280, true, false},  {281, true, false},  {362, false, false}, {363, false, false},
        {364, false, false}, {365, true, false},  {291, false, false}, {298, false, false},
        {299, true, false},  {433, false, false}, {435, true, false},  {436, false, false},
        {438, true, false},  {439, false, false}, {440, false, false},
    };
    for (const State& s : states) {
        EXPECT_EQ(checked(s.id), s.checked) << "check mark of " << s.id;
        EXPECT_EQ(disabled(s.id), s.disabled) << "disabled state of " << s.id;
    }
    // The states are set item by item, with the flag that looks in submenus.
    for (const RecordedMessage& m : driver_->messages())
        if (m.msg == MM_SETITEMATTR) {
            ASSERT_EQ(m.hwnd, mainWindow.menu);
            ASSERT_EQ(SHORT2FROMMP(m.mp1), TRUE);
        }
}

TEST_F(CommandsTest, OpeningASubmenuRefreshesOnlyItsItems) {
    choose(430);
    // Changed behind the menu's back, as the logging window does.
    gLogWinParams.fRoundNumbers = !gLogWinParams.fRoundNumbers;
    FloatOnTop = !FloatOnTop;
    const bool round = gLogWinParams.fRoundNumbers != 0;
    WinSendMsg(client_, WM_INITMENU, MPFROMSHORT(277), 0);
    EXPECT_EQ(checked(281), round);
    EXPECT_EQ(checked(273), !FloatOnTop) << "not in the opened submenu";
    WinSendMsg(client_, WM_INITMENU, MPFROMSHORT(272), 0);
    EXPECT_EQ(checked(273), FloatOnTop != 0);

    // The clock submenu disables what the time and date leave no room for.
    DisplayTime = 0;
    gLogWinParams.fLongDate = 1;
    WinSendMsg(client_, WM_INITMENU, MPFROMSHORT(431), 0);
    EXPECT_TRUE(disabled(kSeconds));
    EXPECT_TRUE(disabled(kTimeOnSecondLine));
    EXPECT_TRUE(disabled(kDateFormatSubmenu));
}

TEST_F(CommandsTest, LoggingItemsFollowWhetherTheWindowIsOpen) {
    useFullMenu();
    LoggingWindow = 0;
    WinSendMsg(client_, WM_INITMENU, MPFROMSHORT(262), 0);
    EXPECT_FALSE(disabled(265));
    EXPECT_TRUE(disabled(264));
    EXPECT_TRUE(disabled(261));
    LoggingWindow = 1;
    WinSendMsg(client_, WM_INITMENU, MPFROMSHORT(262), 0);
    EXPECT_TRUE(disabled(265));
    EXPECT_FALSE(disabled(264));
    EXPECT_FALSE(disabled(261));
    LoggingWindow = 0;
}

TEST_F(CommandsTest, MaximizeItemNamesTheOtherDisplayAndSwitchesToIt) {
    const auto position = [this] {
        return static_cast<SHORT>(
            WinSendMsg(mainWindow.menu, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(474, TRUE), 0));
    };
    const SHORT before = position();
    char text[40];
    for (LONG maximized : {1, 0}) {
        StartMaximized = maximized;
        Commands_SetMaximizeText();
        WinSendMsg(mainWindow.menu, MM_QUERYITEMTEXT, MPFROM2SHORT(474, sizeof text),
                   MPFROMP(text));
        EXPECT_STREQ(text, maximized ? "~Minimize" : "~Maximize");
        EXPECT_EQ(position(), before) << "the item keeps its place";
    }
    driver_->clearMessages();
    choose(474);
    EXPECT_TRUE(sequenceMatches(driver_->messages(), {{Posted, client_, WM_BUTTON1DBLCLK, 0, 0}},
                                {WM_BUTTON1DBLCLK}));
}

TEST_F(CommandsTest, EveryCommandBringsTheLayoutUpToDateFirst) {
    choose(275);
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
    choose(426);
    EXPECT_TRUE(sequenceMatches(
        driver_->messages(), {{Sent, mainWindow.help, HM_DISPLAY_HELP, 0, 0}}, {HM_DISPLAY_HELP}));
}

// --- The sampling timer around the menu ------------------------------------------

TEST_F(CommandsTest, NewIntervalTakesEffectWhenTheMenuCloses) {
    runFor(2000); // the start-up delay ends with the first sample
    ASSERT_EQ(sampleState.sampleCount, 1u);
    ASSERT_EQ(RefreshTime, 5000u);
    choose(430);
    ASSERT_TRUE(checked(305));

    choose(310);
    EXPECT_FALSE(checked(305)) << "the old mark goes at once";
    EXPECT_TRUE(checked(310)) << "and the new one appears";
    runFor(5000);
    EXPECT_EQ(sampleState.sampleCount, 2u) << "still sampling every 5 s";

    MenuOpen = 1;
    menuEnd();
    EXPECT_EQ(MenuOpen, 0);
    EXPECT_TRUE(fIgnoreFocus);
    dispatchPending();
    EXPECT_EQ(sampleState.sampleCount, 3u) << "one sample at once";
    runFor(9999);
    EXPECT_EQ(sampleState.sampleCount, 3u);
    runFor(1);
    EXPECT_EQ(sampleState.sampleCount, 4u) << "then every 10 s";
}

TEST_F(CommandsTest, NoSamplesWhileTheOptionsAreOpen) {
    runFor(2000);
    ASSERT_EQ(sampleState.sampleCount, 1u);
    WinSendMsg(client_, WM_INITMENU, MPFROMSHORT(272), 0);
    runFor(60000);
    EXPECT_EQ(sampleState.sampleCount, 1u);
    // Another menu's end is not ours.
    WinSendMsg(client_, WM_MENUEND, MPFROMSHORT(0x1234), 0);
    runFor(10000);
    EXPECT_EQ(sampleState.sampleCount, 1u);
    menuEnd();
    dispatchPending();
    EXPECT_EQ(sampleState.sampleCount, 2u);
    runFor(5000);
    EXPECT_EQ(sampleState.sampleCount, 3u);
}

// --- The logging window -------------------------------------------------------------

TEST_F(CommandsTest, ProcessStatusWithoutTheAnalysisComponentDoesNothing) {
    fakes::useLogStub(fakes::LogStub::Working);
    gLogWinParams.fTheseus2 = FALSE;
    for (LONG open : {0, 1}) {
        SCOPED_TRACE(open);
        LoggingWindow = open;
        driver_->clearMessages();
        choose(114);
        dispatchPending();
        EXPECT_EQ(gLogWinParams.cmdPending, 0u);
        EXPECT_EQ(logOpens(), 0);
        EXPECT_TRUE(
            sequenceMatches(driver_->messages(), {{Sent, client_, WM_COMMAND}}, {WM_COMMAND}));
    }
    LoggingWindow = 0;
}

TEST_F(CommandsTest, ProcessStatusOpensTheLogWindowAndFollowsAtTheNextSample) {
    analysisAvailable();
    LoggingWindow = 0;
    runFor(2000);
    ASSERT_EQ(logOpens(), 0);
    choose(114);
    EXPECT_EQ(gLogWinParams.cmdPending, 114u);
    EXPECT_TRUE(sequenceMatches(
        driver_->messages(), {{Sent, client_, WM_COMMAND, 114}, {Posted, client_, WM_COMMAND, 265}},
        {WM_COMMAND}));
    driver_->clearMessages();
    dispatchPending(); // the posted 265 opens the window
    EXPECT_EQ(logOpens(), 1);
    EXPECT_EQ(LoggingWindow, 1);
    EXPECT_TRUE(logHeard().empty()) << "the command waits for the next sample";
    runFor(5000);
    EXPECT_EQ(logHeard(), (std::vector<MPARAM>{114}));
    EXPECT_EQ(gLogWinParams.cmdPending, 0u);

    // Now open: it goes straight to the window, which comes to the front.
    driver_->clearMessages();
    WinSendMsg(client_, WM_COMMAND, MPFROMSHORT(381), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    EXPECT_TRUE(sequenceMatches(
        driver_->messages(),
        {{Sent, client_, WM_COMMAND},
         {Posted, logStub.client, WM_COMMAND, 381, MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE)}},
        {WM_COMMAND}));
    EXPECT_TRUE(driver_->frames().at(logStub.frame).activated);
    dispatchPending();
    EXPECT_EQ(logHeard(), (std::vector<MPARAM>{381}));
}

TEST_F(CommandsTest, WorkingSetCommandsNeedTheirItemEnabled) {
    useFullMenu();
    analysisAvailable();
    chooseAndRun(265);
    ASSERT_EQ(LoggingWindow, 1);
    ASSERT_TRUE(disabled(385)) << "disabled until the logging module enables it";
    // The accelerator arrives all the same, and is ignored.
    WinSendMsg(client_, WM_COMMAND, MPFROMSHORT(385), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    dispatchPending();
    EXPECT_TRUE(logHeard().empty());
    WinSendMsg(mainWindow.menu, MM_SETITEMATTR, MPFROM2SHORT(385, TRUE),
               MPFROM2SHORT(MIA_DISABLED, 0));
    WinSendMsg(client_, WM_COMMAND, MPFROMSHORT(385), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    dispatchPending();
    EXPECT_EQ(logHeard(), (std::vector<MPARAM>{385}));
}

TEST_F(CommandsTest, AFailedOpeningKeepsTheCommandPending) {
    analysisAvailable();
    fakes::useLogStub(fakes::LogStub::WithoutEntryPoint);
    chooseAndRun(114);
    EXPECT_EQ(LoggingWindow, 0);
    EXPECT_EQ(gLogWinParams.cmdPending, 114u);
    fakes::useLogStub(fakes::LogStub::Working);
    chooseAndRun(265);
    runFor(2000);
    EXPECT_EQ(logHeard(), (std::vector<MPARAM>{114}));
}

TEST_F(CommandsTest, ClosingTheLogWindowKeepsItsStateAndFreesTheModule) {
    analysisAvailable();
    chooseAndRun(265);
    ASSERT_EQ(LoggingWindow, 1);
    const HWND logFrame = logStub.frame;

    // The menu's Close asks the logging window, which asks the user.
    chooseAndRun(264);
    EXPECT_EQ(logHeard(), (std::vector<MPARAM>{271}));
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
    EXPECT_EQ(gLogWinParams.fLogMinimized, 1);
    EXPECT_EQ(LoggingWindow, 0);
    chooseAndRun(264);
    EXPECT_TRUE(logHeard().empty());
}

// A module that refused our version made no window and asks for 264: the
// flag must not stay set, or the window could never be opened again.
TEST_F(CommandsTest, VersionMismatchLeavesTheLogWindowClosedAndOpenable) {
    useFullMenu();
    analysisAvailable();
    logStub.noWindow = true;
    chooseAndRun(265);
    ASSERT_EQ(LoggingWindow, 1); // the module's answer is not looked at
    WinPostMsg(client_, WM_COMMAND, MPFROMSHORT(264), 0);
    dispatchPending();
    EXPECT_EQ(LoggingWindow, 0);
    EXPECT_EQ(logFrees(), 1);
    EXPECT_FALSE(disabled(265));
    logStub.noWindow = false;
    chooseAndRun(265);
    EXPECT_EQ(LoggingWindow, 1);
    EXPECT_NE(gLogWinParams.hwndLog, 0u);
}

TEST_F(CommandsTest, WithoutModulesTheirCommandsDoNothing) {
    // No process list or logging module: nothing opens, nothing fails.
    for (USHORT id : {476, 265, 261, 264})
        chooseAndRun(id);
    EXPECT_EQ(LoggingWindow, 0);
    EXPECT_FALSE(fInfoDialogOpen);
}

// --- Exit ----------------------------------------------------------------------------

TEST_F(CommandsTest, ExitAsksWhenConfirmationIsOn) {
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
        WinSendMsg(mainWindow.menu, MM_SETITEMATTR, MPFROM2SHORT(273, TRUE),
                   MPFROM2SHORT(MIA_CHECKED, 0));
        if (c.answer)
            boxes_.expect(kProductTitle, "Are you sure you want to exit ?",
                          MB_YESNO | MB_ICONQUESTION, *c.answer);
        driver_->clearMessages();
        choose(271);
        boxes_.verifyDone();
        if (c.closes)
            EXPECT_TRUE(sequenceMatches(driver_->messages(), {{Posted, frame_, WM_CLOSE, 0, 0}},
                                        {WM_CLOSE}));
        else
            EXPECT_TRUE(sequenceMatches(driver_->messages(), {}, {WM_CLOSE}));
        EXPECT_EQ(checked(273), c.closes) << "No refreshes nothing";
        quitSeen_ = false;
        dispatchPending();
        EXPECT_EQ(quitSeen_, c.closes);
    }
}

} // namespace
