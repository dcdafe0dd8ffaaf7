// The logging window on the test driver: CreateWin with the program's
// record, entries as the sampler asks for them, the view, fonts, the strip,
// closing, Save, Copy and Clear byte for byte, and the working-set
// collection over the real analysis component on virtual time.
#include "logwin/log_window.h"

#include "logwin/log_text.h"
#include "logwin/working_set.h"
#include "monitor/format/format.h"
#include "platform/pm/clipboard.h"
#include "platform/pm/dialog.h"
#include "platform/pm/file_dialog.h"
#include "platform/pm/input.h"
#include "platform/pm/menu.h"
#include "platform/pm/presparam.h"
#include "resources/menu_data.h"
#include "resources/veltlog_ids.h"
#include "shared/messages.h"
#include "shared/product.h"
#include "tests/harness/pm_harness.h"
#include "tests/support/log_stub.h"
#include "tests/support/temp_dir.h"

#include <csignal>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Declared by hand with C linkage, so the call binds to the plain symbol name. It returns nothing:
// the tests read the outcome from hwndLog in the block, which stays 0 when no window was made.
extern "C" void CreateWin(LogWinParams* block);

using namespace testing_pm;

namespace {

// What the main window heard from the logging window.
std::vector<std::pair<ULONG, MPARAM>> mainHeard;
// The window procedure is a plain function that cannot see the fixture, so SetUp leaves the
// address of the current record here for the timer branch.
const LogWinParams* mainBlock = nullptr;
// Stands in for the main program: it passes the log ticks on, records what the tests compare, and
// starts or stops the tick timer on request. Each record keeps the message and mp1, and mp2 is
// dropped.
MRESULT mainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Timer 11 runs as the main program runs it, for the logging window.
    if (msg == WM_TIMER && LONGFROMMP(mp1) == TIMER_LOGTICK) {
        // The handle is read from the record at each tick, so a window opened later is found and a
        // tick before that goes nowhere.
        if (mainBlock && mainBlock->hwndLog) WinPostMsg(mainBlock->hwndLog, msg, mp1, mp2);
        // Returning ahead of the record keeps ticks out of mainHeard. The tests compare that list
        // exactly, and the number of ticks would otherwise change with the virtual time they run.
        return 0;
    }
    // Timer messages other than the log tick do get recorded: the request for an entry arrives as
    // WM_TIMER with id 9 and is checked as {WM_TIMER, 9}.
    if (msg == WM_TIMER || msg == WM_COMMAND || msg >= WM_USER) mainHeard.emplace_back(msg, mp1);
    // mp1 carries the interval in milliseconds, so a collection every 5 seconds arrives here as
    // 5000.
    if (msg == UM_TICKSTART)
        WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, TIMER_LOGTICK, LONGFROMMP(mp1));
    if (msg == UM_TICKSTOP) WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, TIMER_LOGTICK);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Also gives the length of the dashed line that closes the warning, so the expected underline
// follows the text if it changes.
constexpr const char* kNotFound = "Warning: THESEUS0.DLL not found in LIBPATH.";

// Holds the main program's side of the logging window. The record p_ is shared state: a test sets
// fields that the window reads, and the window writes back its handle, chosen unit, fonts and
// flags. The log store, the view and the working-set state are globals outside the fixture, which
// is why SetUp and TearDown reset some of them by hand.
class LogWindowTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        // No analysis component: a file of its name that is no library.
        fakes::useLogStub(fakes::LogStub::Absent);
        mainHeard.clear();
        mainBlock = &p_;
        // This state is global to the process, so parameters chosen in one test would otherwise be
        // the defaults of the next.
        workingSet = WorkingSetState{}; // as a fresh load of the module has it
        // The class has to be registered before WinCreateStdWindow names it as the client class;
        // main_ receives that client and mainFrame_ the frame around it.
        ASSERT_TRUE(WinRegisterClass(hab_, "Main", mainProc, 0, 0));
        ULONG flags = FCF_BORDER;
        mainFrame_ =
            WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Main", "", 0, 0, 0, &main_);
        // Zeroing comes before the fields are filled. It also makes hwndLog 0, which TearDown and
        // the version test take to mean that no logging window exists.
        std::memset(&p_, 0, sizeof p_);
        p_.hwndMain = main_;
        p_.pfnFormatNumber = formatNumber;
        p_.pfnFormatTime = formatTime;
        p_.pfnFormatDate = formatDate;
        // Bytes per logged unit: with 1024 a size of 20 * 1024 * 1024 bytes is logged as 20,480
        // Kb. Choosing Mb in the menu changes this field to 1048576.
        p_.ulLogUnit = 1024;
        p_.chThousandSep = ',';
        p_.idDateFormat = IDM_DATE_MMDD;
        p_.idTimeFormat = IDM_TIME_24H;
        p_.fAutoScroll = 1;
        p_.fShowExtrema = 1;
        // Marks the missing-component warning as already given, so the log starts empty although
        // the component is absent. The test of the warning sets this back to 0.
        p_.fNoWarning = 1;
        // The minimum starts at the top of the 32-bit range, where a real swap file size compares
        // lower.
        p_.ulSwapMin = 0xFFFFFFFF;
        p_.rgbLogBackground = 0x00FFFF;
        p_.rgbLogForeground = 0x0000FF;
        std::strcpy(p_.szFontLog, "10.Courier");
        std::strcpy(p_.szFontStatus, "10.Tms Rmn");
        // Has to match the title exactly, down to its trailing blank, or CreateWin refuses to open
        // the window.
        std::strcpy(p_.szVersion, kProductTitle);
        sample_ = tmAt(17, 10, 15, 0);
        // The record holds a pointer, not the time itself, so sample_ is a member that lives as
        // long as the fixture.
        p_.ptmSample = &sample_;
    }
    // Takes the logging window down first, while the main window and the record it uses still
    // exist. The window may be gone already, since some tests destroy it themselves, hence the
    // WinIsWindow check. hwndLog is the client, so its parent, the frame, is what gets destroyed.
    void TearDown() override {
        if (p_.hwndLog && WinIsWindow(hab_, p_.hwndLog))
            WinDestroyWindow(WinQueryWindow(p_.hwndLog, QW_PARENT));
        // The store outlives the window, and lines left in it would be counted by the next test.
        LogWindow_Store().clear();
        if (mainFrame_) WinDestroyWindow(mainFrame_);
        fakes::useLogStub(fakes::LogStub::Real);
        PmTest::TearDown();
    }

    // Fills a struct tm by its own conventions: years count from 1900 and months from 0, so month
    // 11 prints as 12 and tmAt(17, 10, 15, 0) is logged as "12/17  10:15:00". Fields not set here
    // stay 0.
    static struct tm tmAt(int day, int h, int m, int s) {
        struct tm t {};
        t.tm_year = 126;
        t.tm_mon = 11;
        t.tm_mday = day;
        t.tm_hour = h;
        t.tm_min = m;
        t.tm_sec = s;
        return t;
    }

    // Opens the window as the program does and lets its first messages run.
    void open() {
        CreateWin(&p_);
        // A fatal assertion leaves only this helper, not the calling test, so the test goes on
        // with client_ and frame_ still 0.
        ASSERT_NE(p_.hwndLog, 0u);
        client_ = p_.hwndLog;
        frame_ = WinQueryWindow(client_, QW_PARENT);
        dispatchPending();
    }
    // Copies the text out of the store, so a result kept by a test stays as it was while more
    // lines are appended or the store is cleared.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < LogWindow_Store().count(); ++i)
            out.emplace_back(LogWindow_Store().line(i));
        return out;
    }
    std::string title() const {
        char text[200] = "";
        WinQueryWindowText(frame_, sizeof text, text);
        return text;
    }
    // Plays the main program's answer to a request: the size goes into the record first, then the
    // message makes the window log it. Time and free space come from whatever the record holds.
    // The queue is worked off before returning, so the lines can be read at once.
    void entry(ULONG size) {
        p_.ulSwapSize = size;
        WinPostMsg(client_, UM_LOGENTRY, 0, 0);
        dispatchPending();
    }
    // Posts the command and runs the queue, so its handler has finished on return. Boxes and file
    // dialogs come up inside this call, which is why their answers are registered beforehand.
    void command(USHORT id) {
        WinPostMsg(client_, WM_COMMAND, MPFROMSHORT(id), 0);
        dispatchPending();
    }
    // Gives the client a height of `rows` lines, the strip hidden.
    void sizeTo(int rows) {
        // With the strip hidden it takes only the remainder of the height after whole lines. The
        // height below is a multiple of the line height, so that remainder is 0 and the view holds
        // exactly `rows` lines.
        p_.fShowExtrema = 0;
        const LONG h = rows * logWindow.view.lineHeight;
        // Sent, not posted, so the view has its new size on return. Only the client is told of the
        // size; the window itself is not resized.
        WinSendMsg(client_, WM_SIZE, 0, MPFROM2SHORT(400, h));
    }

    LogWinParams p_;
    struct tm sample_;
    HWND mainFrame_ = 0, main_ = 0, frame_ = 0, client_ = 0;
};

TEST_F(LogWindowTest, AVersionThatDiffersInOneCharacterIsRefused) {
    // The title ends in a blank, visible before the full stop in the box's last line. Leaving it
    // out is the single difference, so the comparison cannot be trimming the texts.
    std::strcpy(p_.szVersion, "Veltrix v1.41"); // no trailing blank
    boxes_.expect(kProductTitle,
                  "Incompatible versions:\nVeltrix3.exe is:  Veltrix v1.41\n"
                  "VeltLog3.dll is:  Veltrix v1.41 .",
                  MB_OK | MB_ERROR, MBID_OK);
    CreateWin(&p_);
    dispatchPending();
    EXPECT_EQ(p_.hwndLog, 0u) << "no window";
    // The refusal is reported as a close command, and the request for an entry that follows a
    // successful creation is absent.
    EXPECT_EQ(mainHeard, (std::vector<std::pair<ULONG, MPARAM>>{{WM_COMMAND, IDM_LOG_CLOSE}}));
}

TEST_F(LogWindowTest, CreationAsksForAnEntryAndTakesNoFocus) {
    p_.fLogMinimized = 1;
    // Another window has to be active beforehand, or finding it active afterwards would prove
    // nothing about the focus.
    WinSetActiveWindow(HWND_DESKTOP, mainFrame_);
    open();
    // rfind with position 0 can match only at the start, so comparing with 0 tests a prefix. The
    // line numbers after it depend on the window's size and are left open.
    EXPECT_EQ(title().rfind("Veltrix v1.41  - Logging Window -  Line ", 0), 0u) << title();
    EXPECT_TRUE(p_.fLogNow);
    EXPECT_EQ(mainHeard, (std::vector<std::pair<ULONG, MPARAM>>{{WM_TIMER, 9}}));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), mainFrame_);
    SWP swp;
    WinQueryWindowPos(frame_, &swp);
    EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
    EXPECT_TRUE(lines().empty()) << "the warning was written once before";
    // Without the analysis component its menu goes.
    MENUITEM item;
    // MM_QUERYITEM returns FALSE when the item does not exist. TRUE beside the id extends the
    // search to submenus.
    EXPECT_FALSE(WinSendMsg(WinWindowFromID(frame_, FID_MENU), MM_QUERYITEM,
                            MPFROM2SHORT(IDM_THESEUS2, TRUE), MPFROMP(&item)));
}

TEST_F(LogWindowTest, TheMissingComponentIsToldOnceUnlessAlreadyTold) {
    p_.fNoWarning = 0;
    open();
    EXPECT_EQ(lines(), (std::vector<std::string>{" ", kNotFound, "Theseus2 menus removed.",
                                                 std::string(std::strlen(kNotFound), '-')}));
    // The flag is set in the main program's own record, so it outlasts this window and keeps the
    // next opening silent.
    EXPECT_TRUE(p_.fNoWarning);
    EXPECT_FALSE(p_.fTheseus2);
}

TEST_F(LogWindowTest, EntriesAlignAndAreSeparatedByOneEmptyLine) {
    open();
    // The free space is a double in bytes; in the unit of 1024 it comes to 1,234,567.
    p_.dblSwapDriveFree = 1234567.0 * 1024;
    entry(20 * 1024 * 1024);
    entry(24 * 1024 * 1024);
    const auto [size, free] = LogText_Entry(p_);
    // Two entries of two lines each and one separator make five.
    ASSERT_EQ(lines().size(), 5u) << "no empty line before the first entry";
    EXPECT_EQ(lines()[0], "12/17  10:15:00  SWAPPER.DAT size:    20,480 Kb ");
    EXPECT_EQ(lines()[2], "");
    EXPECT_EQ(lines()[3], size);
    EXPECT_EQ(lines()[4], free);
}

TEST_F(LogWindowTest, TitleNumbersAndAutoScrollByExactlyOneLine) {
    open();
    sizeTo(4);
    for (const char* t : {"a", "b", "c"})
        LogAppendLine(t);
    // The title is brought up to date by painting, so each check of it sends WM_PAINT first.
    WinSendMsg(client_, WM_PAINT, 0, 0);
    EXPECT_EQ(title(), "Veltrix v1.41  - Logging Window -  Line 1 to 3 of 3");
    for (const char* t : {"d", "e", "f"})
        LogAppendLine(t);
    // Six lines in a view of four: the last full view starts at 6 - 4 = 2, counted from 0.
    EXPECT_EQ(logWindow.view.topLine, 2u) << "the view follows the end";
    // Scrolled to the top of a full window, each line moves the view one line.
    command(IDM_LOG_TOP);
    LogAppendLine("g");
    EXPECT_EQ(logWindow.view.topLine, 1u) << "down by one, not to the end";
    WinSendMsg(client_, WM_PAINT, 0, 0);
    EXPECT_EQ(title(), "Veltrix v1.41  - Logging Window -  Line 2 to 5 of 7");
    // Auto scroll off: the view stays.
    command(IDM_LOG_AUTO_SCROLL);
    LogAppendLine("h");
    EXPECT_EQ(logWindow.view.topLine, 1u);
    // A client lower than one line shows no line numbers.
    WinSendMsg(client_, WM_SIZE, 0, MPFROM2SHORT(400, 3));
    WinSendMsg(client_, WM_PAINT, 0, 0);
    // A height of 3 holds no whole line, so both numbers are 0 while the total still counts all
    // eight lines.
    EXPECT_EQ(title(), "Veltrix v1.41  - Logging Window -  Line 0 to 0 of 8");
}

TEST_F(LogWindowTest, ARepaintDrawsOnlyTheLinesInsideItsRectangle) {
    open();
    sizeTo(10);
    for (int i = 0; i < 50; ++i)
        LogAppendLine(("line " + std::to_string(i)).c_str());
    // Works off the repaint that the appended lines caused. Left pending, it would merge with the
    // band below and draw the whole view.
    dispatchPending();
    // The band of one line near the bottom.
    const LONG lh = logWindow.view.lineHeight;
    RECTL band{0, lh, 400, 2 * lh};
    WinInvalidateRect(client_, &band, FALSE);
    dispatchPending();
    std::vector<std::string> drawn;
    // The frame's drawing includes that of its other child windows, so only text drawn in the
    // client is kept.
    for (const auto& op : driver_->drawnTexts(frame_))
        if (op.hwnd == client_) drawn.push_back(op.text);
    ASSERT_FALSE(drawn.empty());
    EXPECT_LE(drawn.size(), 3u) << "only the lines of the band";
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "line 48"), drawn.end());
}

TEST_F(LogWindowTest, TheUnitChangesTheStripAtOnceButNotTheLinesLogged) {
    open();
    p_.ulSwapMax = p_.ulSwapMin = 4 * 1024 * 1024;
    entry(4 * 1024 * 1024);
    // Kept before the unit changes. The store holds finished text, so the old line must still read
    // in Kb afterwards, while the strip is formatted anew from the record.
    const std::string logged = lines()[0];
    command(IDM_UNIT_MB);
    char strip[200] = "";
    WinQueryWindowText(logWindow.strip, sizeof strip, strip);
    EXPECT_EQ(std::string(strip).rfind("SwapMax = 4 Mb at", 0), 0u) << strip;
    EXPECT_EQ(lines()[0], logged);
    EXPECT_EQ(p_.ulLogUnit, 1048576u);
}

TEST_F(LogWindowTest, AProportionalFontIsRefusedAndTheOldOneKept) {
    open();
    boxes_.expect(kProductTitle, "Sorry, you must select a font with fixed spacing.",
                  MB_OK | MB_ERROR, MBID_OK);
    const char* helv = "10.Helv";
    // The length counts the terminating zero, as PP_FONTNAMESIZE takes a zero-terminated string.
    WinSetPresParam(client_, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(helv) + 1), helv);
    dispatchPending();
    EXPECT_STREQ(p_.szFontLog, "10.Courier");
    // A fixed one is taken.
    const char* courier = "12.Courier";
    WinSetPresParam(client_, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(courier) + 1),
                    courier);
    dispatchPending();
    // A single box is expected in this test, for the proportional font, so the fixed one has to be
    // taken without a word.
    EXPECT_STREQ(p_.szFontLog, "12.Courier");
}

TEST_F(LogWindowTest, AProportionalFontKeptFromBeforeIsReplacedOnce) {
    std::strcpy(p_.szFontLog, "10.Helv");
    boxes_.expect(kProductTitle, "Sorry, you must select a font with fixed spacing.",
                  MB_OK | MB_ERROR, MBID_OK);
    open();
    // The replacement is written into the shared record. That is what lets the second opening
    // below, with the same record, start from a fixed font.
    EXPECT_STREQ(p_.szFontLog, "2.System VIO");
    runFor(1000);
    // Reopening finds a fixed font: no second complaint.
    WinDestroyWindow(frame_);
    open();
    runFor(1000);
}

TEST_F(LogWindowTest, ClosingAsksFirst) {
    open();
    boxes_.expect(kProductTitle, "Are you sure you want to close Logging window?",
                  MB_YESNO | MB_ICONQUESTION, MBID_NO);
    // Drops the request for an entry made at creation, so an empty list after the answer No means
    // that the main window was told nothing.
    mainHeard.clear();
    command(IDM_EXIT);
    EXPECT_TRUE(mainHeard.empty());
    boxes_.expect(kProductTitle, "Are you sure you want to close Logging window?",
                  MB_YESNO | MB_ICONQUESTION, MBID_YES);
    // The frame's own close asks the same.
    WinPostMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), 0);
    dispatchPending();
    // A second round for messages that were posted while the first was being handled.
    dispatchPending();
    EXPECT_EQ(mainHeard, (std::vector<std::pair<ULONG, MPARAM>>{{UM_LOGCLOSED, 0}}));
}

TEST_F(LogWindowTest, SaveWritesTheLogByteForByte) {
    open();
    entry(20 * 1024 * 1024);
    test_support::TempDir dir;
    const std::string file = dir.file("veltrix.log");
    const ULONG flags = FDS_SAVEAS_DIALOG | FDS_CENTER | FDS_PRELOAD_VOLINFO | FDS_ENABLEFILELB;
    fileDialogs_.choose(flags, "", file);
    // The stamp in the file comes from the clock, so it is set to a known moment. The expected
    // text passes the same value through localtime, which makes the test independent of the time
    // zone.
    clock_.setTimeOfDay(1766052307); // a moment of saving
    command(IDM_LOG_SAVE);
    const std::string saved = test_support::readFile(file);
    char strip[200] = "";
    WinQueryWindowText(logWindow.strip, sizeof strip, strip);
    const std::time_t at = 1766052307;
    // The strip's text goes ahead of the entries, and every line ends in CR LF, the last one
    // included.
    const std::string expected = std::string(kProductTitle) + "\r\n" +
                                 LogText_Asctime(*std::localtime(&at)) + "\r\n\r\n" + strip +
                                 "\r\n" + lines()[0] + "\r\n" + lines()[1] + "\r\n";
    EXPECT_EQ(saved, expected);
    // Six lines: title, stamp, empty line, extrema and the entry's two.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 6);

    // Saving again asks before replacing; No keeps the file.
    fileDialogs_.choose(flags, "", file);
    boxes_.expect(file, "This file already exits. Overwrite ?", MB_YESNO | MB_INFORMATION, MBID_NO);
    // Grows the log from two lines to five, so a file overwritten in spite of the answer No would
    // differ from the one saved before.
    entry(24 * 1024 * 1024);
    command(IDM_LOG_SAVE);
    EXPECT_EQ(test_support::readFile(file), saved);
    // A directory is refused before anything is written.
    fileDialogs_.choose(flags, "", dir.path());
    boxes_.expect(dir.path(), "This file is read-only. Access is denied.", MB_OK | MB_ERROR,
                  MBID_OK);
    command(IDM_LOG_SAVE);
}

TEST_F(LogWindowTest, CopyPutsTheLogOnTheClipboard) {
    open();
    entry(20 * 1024 * 1024);
    command(IDM_LOG_COPY);
    ASSERT_TRUE(WinOpenClipbrd(hab_));
    // The text belongs to the clipboard and can be read only while it is open, so it is compared
    // before WinCloseClipbrd.
    const char* text = reinterpret_cast<const char*>(WinQueryClipbrdData(hab_, CF_TEXT));
    ASSERT_NE(text, nullptr);
    char strip[200] = "";
    WinQueryWindowText(logWindow.strip, sizeof strip, strip);
    // Unlike a saved file, the copy has no title or stamp: it starts with the strip, then an empty
    // line and the entries.
    EXPECT_EQ(std::string(text),
              std::string(strip) + "\r\n\r\n" + lines()[0] + "\r\n" + lines()[1] + "\r\n");
    WinCloseClipbrd(hab_);
}

TEST_F(LogWindowTest, ClearAsksEmptiesAndAsksForAFreshEntry) {
    open();
    entry(20 * 1024 * 1024);
    boxes_.expect(kProductTitle, "Are you sure you want to clear this window?",
                  MB_YESNO | MB_ICONQUESTION, MBID_YES);
    mainHeard.clear();
    // Creation has set this flag already. Clearing it by hand makes the check below prove that the
    // clear command sets it again.
    p_.fLogNow = 0;
    command(IDM_LOG_CLEAR);
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(p_.fLogNow);
    EXPECT_EQ(mainHeard, (std::vector<std::pair<ULONG, MPARAM>>{{WM_TIMER, 9}}));
    // The next entry comes without a leading empty line.
    entry(20 * 1024 * 1024);
    // Two lines and not three: the separator depends on the log having content, not on whether an
    // entry was ever made.
    EXPECT_EQ(lines().size(), 2u);
}

} // namespace

namespace {

TEST_F(LogWindowTest, TheProcessStatusReportRunsToItsEndOrToEsc) {
    open();
    command(IDM_PROCESS_STATUS);
    const std::vector<std::string> all = lines();
    ASSERT_FALSE(all.empty());
    EXPECT_NE(std::find_if(all.begin(), all.end(),
                           [](const std::string& l) {
                               return l.rfind("Total number of processes:", 0) == 0;
                           }),
              all.end());
    // The report puts its own text in front of the title while it runs, so the usual prefix has to
    // be back once it ends.
    EXPECT_EQ(logWindow.titlePrefix, kLogTitlePrefix) << "its own prefix again";
    // Esc waiting for the client stops it after the first process.
    LogWindow_Store().clear();
    // The key must still be in the queue when the report looks for it: 27 is the character Esc,
    // and the flags mark it as a character with a scan code.
    WinPostMsg(client_, WM_CHAR, MPFROM2SHORT(KC_CHAR | KC_SCANCODE, MAKEUSHORT(1, 1)),
               MPFROM2SHORT(27, 0));
    // Sent directly because command() runs the queue, which would hand the waiting Esc to the
    // window before the report began.
    WinSendMsg(client_, WM_COMMAND, MPFROMSHORT(IDM_PROCESS_STATUS), 0);
    const std::vector<std::string> stopped = lines();
    ASSERT_FALSE(stopped.empty());
    EXPECT_EQ(stopped.back().rfind("Listing stopped (ESC pressed) after process #", 0), 0u)
        << stopped.back();
    // Esc as the Qt driver hands it over in a frame with controls (the
    // scroll bars): the window, no dialog, gets it as the key it was.
    LogWindow_Store().clear();
    platform::pm::driverDialogKey(frame_, platform::pm::DialogKey::Escape);
    WinSendMsg(client_, WM_COMMAND, MPFROMSHORT(IDM_PROCESS_STATUS), 0);
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines().back().rfind("Listing stopped (ESC pressed)", 0), 0u) << lines().back();
}

} // namespace

namespace {

// With the component beside the program its menus stay and the analyses
// write their reports.
TEST_F(LogWindowTest, WithTheComponentTheAnalysesWriteTheirReports) {
    // The base SetUp has made the component absent. The window looks for it during creation, so
    // the switch has to come before open().
    fakes::useLogStub(fakes::LogStub::Real);
    open();
    if (!p_.fTheseus2) GTEST_SKIP() << "the analysis component did not start here";
    MENUITEM item;
    EXPECT_TRUE(WinSendMsg(WinWindowFromID(frame_, FID_MENU), MM_QUERYITEM,
                           MPFROM2SHORT(IDM_THESEUS2, TRUE), MPFROMP(&item)));
    for (USHORT id : {IDM_SWAPPER_ANALYSIS, IDM_MEMORY_ANALYSIS, IDM_PROCESS_ANALYSIS})
        command(id);
    const std::vector<std::string> all = lines();
    for (const char* title :
         {" SWAPPER.DAT analysis:", "Free, Idle and Locked memory:", "Process List:"})
        EXPECT_NE(
            std::find_if(all.begin(), all.end(),
                         [&](const std::string& l) { return l.find(title) != std::string::npos; }),
            all.end())
            << title;
}

} // namespace

namespace {

namespace pmt = platform::pm::testing;
using Act = DialogAct;

// A process of ours that only waits, to be collected and to go away.
struct Sleeper {
    // Forks while the member is being initialised, so both processes run the constructor body. The
    // child sees 0 and stays in the loop there, which keeps it from running the tests a second
    // time; the parent carries on with the child's id.
    pid_t pid = fork();
    Sleeper() {
        if (pid == 0)
            for (;;)
                pause();
    }
    ~Sleeper() { end(); }
    // Can be called twice, by the test and then by the destructor, since pid is 0 after the first
    // time. A failed fork leaves -1, which also returns early: kill with 0 or -1 would signal a
    // whole group of processes.
    void end() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        // A killed child stays in the process table until its parent waits for it. Without this
        // the collection could still find the id.
        waitpid(pid, nullptr, 0);
        pid = 0;
    }
};

// Counts the component's stop calls on their way to it.
int stops = 0;
int releases = 0;
PFN realStop = nullptr;
PFN realRelease = nullptr;
// Takes the place of the component's entry in the table and must therefore have the same
// parameters as PFNT2WSSTOP. It passes the call on with its result, so the collection is really
// stopped as well as counted.
ULONG countedStop(ULONG* state, ULONG one, ULONG* a, ULONG* b, ULONG* c, ULONG* d) {
    ++stops;
    return reinterpret_cast<PFNT2WSSTOP>(realStop)(state, one, a, b, c, d);
}
ULONG countedRelease(ULONG* handle) {
    ++releases;
    return reinterpret_cast<PFNT2RELEASEHANDLE0>(realRelease)(handle);
}

// Runs the working-set collection with the real component. The main menu has to exist before
// open(), as the window sets the items in both menus from its creation on. Where the component
// does not start, the skip in SetUp leaves out the test body, while TearDown still runs.
class WorkingSetTest : public LogWindowTest {
  protected:
    void SetUp() override {
        LogWindowTest::SetUp();
        fakes::useLogStub(fakes::LogStub::Real);
        using namespace veltrix_resources;
        // The main window's items, all disabled until the logging window says.
        p_.hwndMainMenu = platform::pm::createMenuFromTemplate(
            main_,
            {{disabled(submenu(IDM_THESEUS2, "~Theseus2",
                               {submenu(IDM_WORKING_SET, "~Working Set",
                                        {disabled(text(IDM_WS_PARAMETERS, "~Set parameters")),
                                         disabled(text(IDM_WS_START, "S~tart")),
                                         disabled(text(IDM_WS_STOP, "St~op"))})}))}},
            0);
        open();
        if (!p_.fTheseus2) GTEST_SKIP() << "the analysis component did not start here";
        sizeTo(20);
    }
    // The states of 385, 386 and 387 ("E" enabled, "-" disabled) in the
    // window's menu; the main window's must be the same.
    std::string items() {
        std::string own, main;
        for (USHORT id : {IDM_WS_PARAMETERS, IDM_WS_START, IDM_WS_STOP}) {
            const auto state = [id](HWND menu) {
                return WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE),
                                  MPFROMSHORT(MIA_DISABLED))
                           ? '-'
                           : 'E';
            };
            own += state(WinWindowFromID(frame_, FID_MENU));
            main += state(p_.hwndMainMenu);
        }
        EXPECT_EQ(own, main) << "the main window's menu differs";
        return own;
    }
    // Set parameters, with one act each time the dialog waits for the user.
    void setParameters(std::vector<Act> acts) {
        // The command does not return while the dialog is up, so the script feeds it the acts from
        // inside. The last act has to close the dialog, by Ok or Cancel.
        runDialogScript(
            std::move(acts), [this] { command(IDM_WS_PARAMETERS); }, FALSE);
    }
    // Looks the process up when the act runs, not when it is made, because the list is filled for
    // the dialog. The position in that list is used as the item's index, so the control must show
    // the processes in the same order.
    static Act choose(pid_t pid) {
        return [pid](HWND dlg) {
            const auto& list = workingSet.processes;
            const auto at = std::find_if(list.begin(), list.end(), [pid](const WsProcessEntry& e) {
                return e.pid == static_cast<ULONG>(pid);
            });
            ASSERT_NE(at, list.end()) << "the process is not listed";
            pmt::selectItem(WinWindowFromID(dlg, IDC_WS_PROCESS),
                            static_cast<LONG>(at - list.begin()));
        };
    }
    static Act press(USHORT id) {
        return [id](HWND dlg) { pmt::click(WinWindowFromID(dlg, id)); };
    }
    static std::string textOf(HWND dlg, USHORT id) {
        char text[256] = "";
        WinQueryDlgItemText(dlg, id, sizeof text, text);
        return text;
    }
    static LONG spin(HWND dlg, USHORT id) { return pmt::spinValue(WinWindowFromID(dlg, id)); }
    // Reduces what the main window heard to the timer's history: a start gives its interval in
    // milliseconds and a stop gives 0, so a 5-second collection started and stopped reads {5000,
    // 0}.
    std::vector<ULONG> ticksHeard() const {
        std::vector<ULONG> out;
        for (const auto& [msg, mp1] : mainHeard)
            if (msg == UM_TICKSTART || msg == UM_TICKSTOP)
                out.push_back(msg == UM_TICKSTART ? static_cast<ULONG>(mp1) : 0);
        return out;
    }
    // The tick lines of a process collection with the extended calls.
    static bool isRow(const std::string& l) {
        // Fifteen characters of any kind, the width of "12/17  10:15:00", then exactly six numbers
        // up to the end of the line. Headings and logged entries do not match.
        static const std::regex row(R"(^.{15}( +\d+){6}$)");
        return std::regex_match(l, row);
    }
    // Gives the index of the first line that contains the text, so a test can go on to the lines
    // after it, or npos if there is none.
    std::size_t find(const std::string& part) const {
        const std::vector<std::string> all = lines();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].find(part) != std::string::npos) return i;
        return std::string::npos;
    }
};

TEST_F(WorkingSetTest, TheDialogShowsTheParametersAndCancelKeepsThem) {
    EXPECT_EQ(items(), "E--");
    Sleeper sleeper;
    std::string name;
    setParameters({
        [&](HWND dlg) {
            EXPECT_EQ(items(), "---") << "Set parameters waits for the dialog";
            LONG upper = 0, lower = 0;
            WinSendDlgItemMsg(dlg, IDC_WS_SECONDS, SPBM_QUERYLIMITS, MPFROMP(&upper),
                              MPFROMP(&lower));
            EXPECT_EQ(lower, 1);
            EXPECT_EQ(upper, 65);
            WinSendDlgItemMsg(dlg, IDC_WS_INTERVALS, SPBM_QUERYLIMITS, MPFROMP(&upper),
                              MPFROMP(&lower));
            EXPECT_EQ(lower, 2);
            EXPECT_EQ(upper, 100);
            EXPECT_EQ(spin(dlg, IDC_WS_SECONDS), 5);
            EXPECT_EQ(spin(dlg, IDC_WS_INTERVALS), 12);
            EXPECT_TRUE(pmt::isChecked(WinWindowFromID(dlg, IDC_WS_START_NOW)));
            EXPECT_EQ(textOf(dlg, IDC_WS_PROCESS), "Entire System");
            EXPECT_EQ(textOf(dlg, IDC_WS_PID), "Pid=0");
            WinSendDlgItemMsg(dlg, IDC_WS_INTERVALS, SPBM_SETCURRENTVALUE, MPFROMLONG(40), 0);
            // choose() only makes an act; it is called at once here so that the selection belongs
            // to this step. The next step then sees the dialog after it has reacted.
            choose(sleeper.pid)(dlg);
        },
        [&](HWND dlg) {
            EXPECT_EQ(textOf(dlg, IDC_WS_PID), "Pid=" + std::to_string(sleeper.pid));
            name = textOf(dlg, IDC_WS_PROCESS);
            EXPECT_FALSE(name.empty()) << "the program's own name";
            press(DID_CANCEL)(dlg);
        },
    });
    EXPECT_EQ(items(), "E--");
    // A reference to the live parameters, so the checks after the second dialog see the new values
    // through it.
    const WsParams& kept = workingSet.params;
    EXPECT_EQ(kept.intervals, 12u);
    EXPECT_EQ(kept.pid, 0u);
    EXPECT_EQ(kept.processName, "") << "the name goes back with the process";
    EXPECT_FALSE(workingSet.collection.running());

    // Spin texts beyond the limits are clamped; Ok without Start immediately
    // only offers Start.
    setParameters({
        [&](HWND dlg) {
            // The controls would not accept values outside their own limits of 1 to 65 and 2 to
            // 100. Widening them to 0 to 200 lets 200 and 0 through to the check made on Ok, which
            // turns them into 65 and 2.
            for (USHORT id : {IDC_WS_SECONDS, IDC_WS_INTERVALS})
                WinSendDlgItemMsg(dlg, id, SPBM_SETLIMITS, MPFROMLONG(200), MPFROMLONG(0));
            WinSendDlgItemMsg(dlg, IDC_WS_SECONDS, SPBM_SETCURRENTVALUE, MPFROMLONG(200), 0);
            WinSendDlgItemMsg(dlg, IDC_WS_INTERVALS, SPBM_SETCURRENTVALUE, MPFROMLONG(0), 0);
            choose(sleeper.pid)(dlg);
            // The box is checked when the dialog opens, so one click turns it off.
            press(IDC_WS_START_NOW)(dlg);
        },
        press(DID_OK),
    });
    EXPECT_EQ(kept.seconds, 65u);
    EXPECT_EQ(kept.intervals, 2u);
    EXPECT_EQ(kept.pid, static_cast<ULONG>(sleeper.pid));
    EXPECT_EQ(kept.processName, name);
    EXPECT_FALSE(kept.startImmediately);
    EXPECT_EQ(items(), "-E-");
    EXPECT_FALSE(workingSet.collection.running());
    EXPECT_TRUE(ticksHeard().empty());

    // A process gone before Start is refused with a box; nothing changes.
    sleeper.end();
    boxes_.expect(kProductTitle, "The requested process was not found as an active process.",
                  MB_OK | MB_ERROR, MBID_OK);
    const std::size_t before = lines().size();
    command(IDM_WS_START);
    EXPECT_EQ(items(), "-E-");
    EXPECT_EQ(lines().size(), before);
    EXPECT_TRUE(ticksHeard().empty());
}

TEST_F(WorkingSetTest, AProcessIsCollectedTickByTickUntilStop) {
    Sleeper sleeper;
    setParameters({choose(sleeper.pid), press(DID_OK)});
    EXPECT_EQ(items(), "--E") << "Start immediately started it";
    EXPECT_EQ(ticksHeard(), (std::vector<ULONG>{5000}));
    const std::string& name = workingSet.params.processName;
    EXPECT_NE(find(" Working Set for " + name), std::string::npos);
    EXPECT_NE(find("  PID= " + std::to_string(sleeper.pid) +
                   ", Interval = 5s, Working Set = 12 intervals."),
              std::string::npos);

    // Twelve ticks: a heading every ten rows; an entry between two ticks
    // brings the heading back at the next.
    runFor(12 * 5000);
    entry(20 * 1024 * 1024);
    runFor(5000);
    // Each heading opens a new count and each row adds to the latest one, so a row must have a
    // heading before it. Thirteen ticks give 10 rows, 2 more under the repeated heading, and 1
    // after the entry broke the table.
    std::vector<std::size_t> block; // rows under each heading
    for (const std::string& l : lines()) {
        if (l.find("------- Process Memory ------") != std::string::npos) block.push_back(0);
        if (isRow(l)) ++block.back();
    }
    EXPECT_EQ(block, (std::vector<std::size_t>{10, 2, 1}));

    // Stop: the results, Set parameters again, and no more ticks.
    command(IDM_WS_STOP);
    EXPECT_EQ(items(), "E--");
    EXPECT_EQ(ticksHeard(), (std::vector<ULONG>{5000, 0}));
    const std::size_t results = find(" Working Set final results for " + name +
                                     " (PID= " + std::to_string(sleeper.pid) + "):");
    ASSERT_NE(results, std::string::npos);
    EXPECT_EQ(lines()[results + 1], std::string(lines()[results].size(), '-'));
    // Twelve ticks before the entry and one after it: 13 cycles of 5 seconds are 65 seconds.
    EXPECT_EQ(lines()[results + 2], " Number of collection cycles: 13 ( 65 sec)");
    EXPECT_EQ(lines()[results + 3],
              "                                Process         DLL       Total");
    EXPECT_EQ(lines()[results + 6].rfind(" Recommended memory         : ", 0), 0u);
    const std::size_t written = lines().size();
    // Three more intervals pass on the virtual clock; a timer still running would have added rows.
    runFor(3 * 5000);
    EXPECT_EQ(lines().size(), written);
}

TEST_F(WorkingSetTest, AProcessThatEndsEndsTheCollection) {
    Sleeper sleeper;
    // Copied because end() sets the member to 0, and the id is needed for the expected message.
    const pid_t pid = sleeper.pid;
    setParameters({choose(pid), press(DID_OK)});
    runFor(5000);
    sleeper.end();
    runFor(5000);
    EXPECT_EQ(items(), "E--");
    EXPECT_FALSE(workingSet.collection.running());
    EXPECT_EQ(ticksHeard(), (std::vector<ULONG>{5000, 0}));
    const std::vector<std::string> all = lines();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], "");
    const std::string gone = " Process with PID " + std::to_string(pid) + " does no longer exist.";
    // More than 14 further characters have to stand before the message, which leaves room for a
    // time stamp of 15 without fixing its value.
    EXPECT_TRUE(all.back().ends_with(gone) && all.back().size() > gone.size() + 14) << all.back();
}

TEST_F(WorkingSetTest, ClosingStopsWithResultsDestroyingWithout) {
    // Ok with nothing changed takes the defaults: the entire system, as process id 0, started
    // immediately.
    setParameters({press(DID_OK)}); // the entire system
    runFor(5000);
    EXPECT_NE(find(" Working Set for Entire System (PID= 0):"), std::string::npos);
    boxes_.expect(kProductTitle, "Are you sure you want to close Logging window?",
                  MB_YESNO | MB_ICONQUESTION, MBID_YES);
    mainHeard.clear();
    command(IDM_EXIT);
    EXPECT_NE(find(" Working Set final results for Entire System (PID= 0):"), std::string::npos);
    // The order counts: the timer is stopped before the main window hears of the closing. This
    // main window only records that message, so the logging window stays open for the second half.
    EXPECT_EQ(mainHeard,
              (std::vector<std::pair<ULONG, MPARAM>>{{UM_TICKSTOP, 0}, {UM_LOGCLOSED, 0}}));

    // Started again and the window destroyed: the collection is stopped and
    // its handle given back, and nothing is written.
    Theseus2& t = logModule.theseus2;
    // The table entry is swapped for the counting function and the real address kept for it to
    // call. This must happen before the window is destroyed, as the calls go through the table.
    realStop = std::exchange(t.entries[T2WSStop], reinterpret_cast<PFN>(countedStop));
    realRelease = std::exchange(t.entries[T2ReleaseHandle0], reinterpret_cast<PFN>(countedRelease));
    setParameters({press(DID_OK)});
    ASSERT_TRUE(workingSet.collection.running());
    // Reset after the start, so only calls made while the window is being destroyed are counted.
    stops = releases = 0;
    mainHeard.clear();
    const std::size_t written = lines().size();
    WinDestroyWindow(frame_);
    EXPECT_EQ(std::make_pair(stops, releases), std::make_pair(1, 1));
    EXPECT_EQ(lines().size(), written);
    // The stop of the timer is posted to the main window, which hears it only when the queue runs.
    dispatchPending();
    EXPECT_EQ(ticksHeard(), (std::vector<ULONG>{0})) << "timer 11 is stopped";
}

} // namespace
