// One sample after another on virtual time, with a fake swap file, drives,
// processes and a sound device that records its tones.
#include "alarm/alarm_model.h"
#include "monitor/drive_scan.h"
#include "monitor/log_link.h"
#include "monitor/main_window.h"
#include "monitor/sampler.h"
#include "settings/settings.h"
#include "shared/messages.h"
#include "swapfile/swap_locator.h"
#include "tests/harness/pm_harness.h"
#include "tests/support/fake_dos.h"
#include "tests/support/log_stub.h"

#include <cstring>
#include <string>
#include <vector>

using namespace testing_pm;
using Tone = fakes::RecordingSound::Tone;

namespace {

constexpr ULONG kMB = 1048576;

// Plays the main window's part for the sampler. A sample has two halves: the timer tick, and the
// details that follow with UM_SAMPLEDETAILS. Timers the sampler does not claim go on to the
// default procedure.
MRESULT sampledProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_TIMER:
        if (Sampler_OnTimer(hwnd, SHORT1FROMMP(mp1), mp1, mp2)) return 0;
        break;
    case UM_SAMPLEDETAILS: Sampler_OnDetails(); break;
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Stands in for the logging window: only hears what is posted to it.
std::vector<std::pair<ULONG, MPARAM>> logHeard;
// Keeps the message and its first parameter, in order of arrival. The filter drops the window's
// own traffic, such as creation and painting, so that tests can compare the whole list.
MRESULT logProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg >= WM_USER || msg == WM_COMMAND || msg == WM_TIMER) logHeard.emplace_back(msg, mp1);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class SamplerTest : public PmTest {
  protected:
    // The sampler works on global settings and state, so whatever a test relies on is set again
    // here; otherwise results would depend on which test ran before.
    void SetUp() override {
        PmTest::SetUp();
        // 12 Dec 2026 10:15:00 local time.
        struct tm start {};
        // Years count from 1900 and months from 0, so 126 and 11 are December 2026. The -1 below
        // lets mktime find out about daylight saving time itself.
        start.tm_year = 126;
        start.tm_mon = 11;
        start.tm_mday = 12;
        start.tm_hour = 10;
        start.tm_min = 15;
        start.tm_isdst = -1;
        clock_.setTimeOfDay(std::mktime(&start));

        // Loaded first, without a profile, so that the values assigned below are not overwritten
        // by it.
        LoadSettingsFromProfile(NULLHANDLE);
        hiniProfile = NULLHANDLE;
        gLogWinParams = LogWinParams{};
        // The largest value, so that the first size measured is below it and becomes the minimum.
        // The maximum starts at 0 for the same reason.
        gLogWinParams.ulSwapMin = 0xFFFFFFFF;
        gLogWinParams.fRoundNumbers = 0;
        gLogWinParams.idDateFormat = 433;
        gLogWinParams.idTimeFormat = 439;
        gLogWinParams.fLongDate = 0;
        ThousandSeparator = ',';
        // The logging window was open at the last exit: the first sample
        // loads the module again, which makes its window when the test says.
        LoggingWindow = 1;
        fakes::useLogStub(fakes::LogStub::Working);
        fakes::logStubModule() = fakes::LogStubModule{};
        FloatOnTop = 0;
        // A fresh state makes the next sample a first one again, with no earlier size to compare
        // with.
        sampleState = SampleState{};
        resetDriveScan();
        alarmRinging = alarmSkipCheck = false;
        alarmMoment = 0x7FFFFFFF; // far ahead: the alarm stays silent
        alarmRingTarget = NULLHANDLE;
        logHeard.clear();

        SwapFilePath = "C:\\OS2\\SYSTEM\\SWAPPER.DAT";
        // Drives count from A as 1, so 3 is C and has to agree with the path above.
        SwapDriveNumber = 3;
        fakes::FakeDrive& c = fs_.drive('C');
        // Units of 1 KB make the free space 1,234,567 KB, or 1,264,196,608 bytes, the figures the
        // expected texts show.
        c.unitBytes = 1024;
        c.totalUnits = 4'000'000;
        c.freeUnits = 1'234'567;
        fs_.setFile(SwapFilePath, 20 * kMB);
        processes_.countOverride = true;
        processes_.processCount = 170;
        processes_.threadCount = 230;

        ASSERT_TRUE(WinRegisterClass(hab_, "Sampled", sampledProc, 0, 0));
        ASSERT_TRUE(WinRegisterClass(hab_, "Log", logProc, 0, 0));
        ULONG flags = FCF_BORDER;
        frame_ =
            WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Sampled", "", 0, 0, 0, &client_);
        // The sampler reaches the frame through this global when it repaints or raises it; the
        // test window has to take the real one's place.
        mainWindow.frame = frame_;
    }
    void TearDown() override {
        // The link is closed while the stub still stands in for the module; only then is the real
        // one put back.
        LogLink_OnClosed();
        fakes::useLogStub(fakes::LogStub::Real);
        PmTest::TearDown();
    }

    // One tick of the sampling timer, as the queue delivers it.
    void sample() {
        // Sent, so the first half runs at once. Dispatching afterwards delivers what it left in
        // the queue: the details, and messages for the logging window. No virtual time passes, so
        // samples in a row share the same minute.
        WinSendMsg(client_, WM_TIMER, MPFROMLONG(TIMER_SAMPLE), 0);
        dispatchPending();
    }
    // Chooses what the first line shows. Date and time are switched off as well, since they would
    // be appended to the text that tests compare; a test wanting them sets them after this call.
    void minimizedDisplay(LONG ss, LONG fs, LONG sa, LONG alt) {
        StartMaximized = 0;
        SwapSizeOnly = ss;
        FreeSpaceOnly = fs;
        SwapAndFree = sa;
        Alternate = alt;
        DisplayDate = DisplayTime = 0;
    }
    std::string title() const { return sampleState.TitleText; }
    int invalidations() const { return driver_->frames().at(frame_).invalidations; }

    fakes::FakeFileSystem fs_;
    fakes::FakeProcesses processes_;
    fakes::RecordingSound sound_;
    HWND frame_ = 0, client_ = 0;
};

TEST_F(SamplerTest, FirstSampleKeepsBothExtremesAndAsksForALogEntryWithoutBeeping) {
    sample();
    EXPECT_TRUE(sampleState.started);
    // The first size has nothing before it, so it is no change and makes no sound.
    EXPECT_TRUE(sound_.tones.empty());
    EXPECT_TRUE(gLogWinParams.fLogNow) << "no logging window yet: the request waits";
    EXPECT_EQ(gLogWinParams.ulSwapSize, 20 * kMB);
    EXPECT_EQ(gLogWinParams.ulSwapMin, 20 * kMB);
    EXPECT_EQ(gLogWinParams.ulSwapMax, 20 * kMB);
    struct tm min = gLogWinParams.tmSwapMin, max = gLogWinParams.tmSwapMax;
    EXPECT_EQ(min.tm_hour, 10);
    EXPECT_EQ(min.tm_min, 15);
    EXPECT_EQ(max.tm_mday, 12);
    EXPECT_EQ(gLogWinParams.ptmSample->tm_min, 15);
    EXPECT_DOUBLE_EQ(gLogWinParams.dblSwapDriveFree, 1'234'567.0 * 1024);
}

TEST_F(SamplerTest, GrowingRisesAndShrinkingFalls) {
    sample();
    fs_.setFile(SwapFilePath, 22 * kMB);
    sample();
    fs_.setFile(SwapFilePath, 21 * kMB);
    sample();
    // The first pair is the growth from 20 to 22 MB, the second the fall to 21. As 21 lies between
    // the extremes, neither of them moves.
    EXPECT_EQ(sound_.tones,
              (std::vector<Tone>{{1760, 100}, {3520, 100}, {3520, 100}, {1760, 100}}));
    EXPECT_EQ(gLogWinParams.ulSwapMax, 22 * kMB);
    EXPECT_EQ(gLogWinParams.ulSwapMin, 20 * kMB);
}

TEST_F(SamplerTest, BeepSwitchedOnLaterBeepsAtTheNextChange) {
    BeepWhenChange = 0;
    sample();
    fs_.setFile(SwapFilePath, 22 * kMB);
    sample();
    EXPECT_TRUE(sound_.tones.empty());
    BeepWhenChange = 1;
    fs_.setFile(SwapFilePath, 24 * kMB);
    sample();
    // Only the step from 22 to 24 MB sounds; the one missed while the beep was off is not made up
    // for.
    EXPECT_EQ(sound_.tones, (std::vector<Tone>{{1760, 100}, {3520, 100}}));
}

TEST_F(SamplerTest, FirstLineTexts) {
    struct Case {
        const char* name;
        LONG ss, fs, sa;
        ULONG unit;
        const char* expected;
    };
    // The unit is the divisor in bytes. 1,264,196,608 / 1,048,576 is 1205.63 and shows as 1,206,
    // so the number is rounded, not cut off. Bytes carry no unit name, and the trailing blanks
    // belong to the text.
    const Case cases[] = {
        {"swap and free in KB", 0, 0, 1, 1024, "20,480 / 1,234,567 Kb  "},
        {"swap and free in bytes", 0, 0, 1, 1, "20,971,520 / 1,264,196,608  "},
        {"swap and free in MB", 0, 0, 1, kMB, "20 / 1,206 Mb  "},
        {"swap only", 1, 0, 0, 1024, "20,480 Kb Swap  "},
        {"free only", 0, 1, 0, 1024, "1,234,567 Kb Free  "},
        {"nothing chosen", 0, 0, 0, 1024, "Veltrix v1.41 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        minimizedDisplay(c.ss, c.fs, c.sa, 0);
        NumberFormat = c.unit;
        sample();
        EXPECT_EQ(title(), c.expected);
    }
}

TEST_F(SamplerTest, DateAndTimeGoToTheirLines) {
    minimizedDisplay(1, 0, 0, 0);
    DisplayDate = DisplayTime = 1;
    Date2ndLine = 1;
    Time2ndLine = 0;
    TimeWithSeconds = 0;
    sample();
    EXPECT_EQ(title(), "20,480 Kb Swap  10:15  ");
    EXPECT_EQ(std::string(sampleState.SecondLineText), "12/12  ");
}

TEST_F(SamplerTest, AlternateShowsFreeThenSwapAndRepaintsEverySample) {
    minimizedDisplay(0, 0, 0, 1);
    sample();
    EXPECT_EQ(title(), "1,234,567 Kb Free  ");
    sample();
    EXPECT_EQ(title(), "20,480 Kb Swap  ");
    sample();
    EXPECT_EQ(title(), "1,234,567 Kb Free  ");
    // Neither size changed, yet three samples give three repaints, because the text itself changes
    // each time.
    EXPECT_EQ(invalidations(), 3);
}

TEST_F(SamplerTest, RepaintOnlyWhenSomethingShownMayHaveChanged) {
    minimizedDisplay(0, 1, 0, 0);
    TimeWithSeconds = 0;
    sample();
    const int afterFirst = invalidations();
    EXPECT_EQ(afterFirst, 1) << "the first minute is new";
    sample();
    EXPECT_EQ(invalidations(), afterFirst);
    // A swap change alone is not visible with free space only.
    fs_.setFile(SwapFilePath, 30 * kMB);
    sample();
    EXPECT_EQ(invalidations(), afterFirst);
    // The free space moved by one unit.
    fs_.drive('C').freeUnits -= 1;
    // One unit is 1 KB, just enough to change the number shown, to 1,234,566.
    sample();
    EXPECT_EQ(invalidations(), afterFirst + 1);
    // Seconds shown repaint every sample, even without the time on screen.
    TimeWithSeconds = 1;
    sample();
    EXPECT_EQ(invalidations(), afterFirst + 2);
}

TEST_F(SamplerTest, FirstSampleComesAfterTwoSecondsEvenWithALongInterval) {
    RefreshTime = 60000;
    // The shorter of the two times wins: min(60000, 2000) gives 2000 ms.
    WinStartTimer(hab_, client_, TIMER_STARTUP, std::min<ULONG>(RefreshTime, 2000));
    runFor(1999);
    EXPECT_FALSE(sampleState.started);
    runFor(1);
    EXPECT_TRUE(sampleState.started);
    // Each sample looks for the swap file once, so this counter tells whether one took place. The
    // next is due exactly 60,000 ms after the first, not after the start.
    const ULONG fileLooks = fs_.findCalls();
    runFor(59'999);
    EXPECT_EQ(fs_.findCalls(), fileLooks);
    runFor(1);
    EXPECT_EQ(fs_.findCalls(), fileLooks + 1);
}

TEST_F(SamplerTest, ElapsedTimeSplitsIntoDaysHoursMinutesSecondsAndWrapsAt32Bits) {
    StartMaximized = 1;
    ElapsedTime = 1;
    Sampler_ResetElapsed();
    // 93,784 seconds, chosen so that days, hours, minutes and seconds all differ and no two can be
    // mixed up.
    clock_.advance((86400 + 2 * 3600 + 3 * 60 + 4) * 1000ull);
    sample();
    EXPECT_EQ(sampleState.ElapsedParts.days, 1u);
    EXPECT_EQ(sampleState.ElapsedParts.hours, 2u);
    EXPECT_EQ(sampleState.ElapsedParts.minutes, 3u);
    EXPECT_EQ(sampleState.ElapsedParts.seconds, 4u);

    // Counted from boot, the 32-bit millisecond counter starts again after
    // 49 days 17:02:47.
    Sampler_BootElapsed();
    // Brings the time since boot to 2^32 + 5000 ms. The low 32 bits are then 5000, so five seconds
    // are expected.
    clock_.advance((1ull << 32) + 5000 - clock_.millisecondsSinceBoot());
    sample();
    const auto& e = sampleState.ElapsedParts;
    EXPECT_EQ(e.days * 86400 + e.hours * 3600 + e.minutes * 60 + e.seconds, 5u);
}

// The swap drive's space is asked once a sample: by its drive line when
// it has one, else by the first line; a drive that failed (and is not
// asked again until a refresh) leaves the first line to ask.
TEST_F(SamplerTest, TheSwapDrivesSpaceIsAskedOnceASample) {
    SwapAndFree = 1;
    fakes::FakeDrive& d = fs_.drive('D');
    d.totalUnits = 1000;
    d.freeUnits = 500;
    for (const LONG maximized : {0, 1}) {
        StartMaximized = maximized;
        sample();
        // The sample before this settles the switch of display; only the calls of the next one are
        // to count.
        fs_.resetCalls();
        // A new value, so that a figure left from the sample before would be noticed.
        fs_.drive('C').freeUnits -= 1000;
        sample();
        EXPECT_EQ(fs_.calls('C').space, 1) << "maximized " << maximized;
        EXPECT_DOUBLE_EQ(sampleState.swapDriveFree,
                         static_cast<double>(fs_.drive('C').freeUnits) * 1024);
    }
    // Guards the table access below; C is the first entry.
    ASSERT_GE(DriveCount, 2);
    EXPECT_DOUBLE_EQ(DriveTable[0].freeBytes, sampleState.swapDriveFree);

    // The display is still maximized here. This sample marks the drive as failed, and with the
    // error gone its drive line still does not ask, so the single call counted below is the first
    // line's.
    fs_.drive('C').spaceError = ERROR_NOT_READY;
    sample();
    fs_.drive('C').spaceError = NO_ERROR;
    fs_.resetCalls();
    fs_.drive('C').freeUnits -= 1000;
    sample();
    EXPECT_EQ(fs_.calls('C').space, 1);
    EXPECT_DOUBLE_EQ(sampleState.swapDriveFree,
                     static_cast<double>(fs_.drive('C').freeUnits) * 1024);
}

TEST_F(SamplerTest, ProcessAndThreadCountsInTheMaximizedDisplay) {
    StartMaximized = 1;
    Processes = 1;
    sample();
    EXPECT_EQ(sampleState.ProcessCount, 171u) << "one more than there are processes";
    EXPECT_EQ(sampleState.ThreadCount, 230u);
    // 200 processes would give 201 if they were counted again; the old 171 has to stay.
    StartMaximized = 0;
    processes_.processCount = 200;
    sample();
    EXPECT_EQ(sampleState.ProcessCount, 171u) << "counted only in the maximized display";
}

TEST_F(SamplerTest, LogWindowGetsWhatWaitedOnceItIsOpen) {
    gLogWinParams.cmdPending = 270;
    sample();
    EXPECT_TRUE(logHeard.empty());
    EXPECT_EQ(gLogWinParams.cmdPending, 270u);
    EXPECT_TRUE(gLogWinParams.fLogNow);

    ULONG flags = 0;
    HWND logClient = 0;
    WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Log", "", 0, 0, 0, &logClient);
    // Setting this handle is what makes the window known to the sampler; the next sample then
    // hands over everything that waited.
    gLogWinParams.hwndLog = logClient;
    sample();
    // The order matters: the extremes first, then the entry, and the waiting command last. Both
    // requests are cleared afterwards, so they are not delivered twice.
    EXPECT_EQ(logHeard, (std::vector<std::pair<ULONG, MPARAM>>{
                            {UM_LOGEXTREMA, 0}, {UM_LOGENTRY, 0}, {WM_COMMAND, 270}}));
    EXPECT_EQ(gLogWinParams.cmdPending, 0u);
    EXPECT_FALSE(gLogWinParams.fLogNow);

    // Ticks of timer 11 go on to the logging window unchanged.
    logHeard.clear();
    Sampler_StartLogTick(client_, 500);
    // Exactly one interval, hence exactly one tick, which passes through sampledProc and the
    // sampler on its way.
    runFor(500);
    EXPECT_EQ(logHeard, (std::vector<std::pair<ULONG, MPARAM>>{{WM_TIMER, TIMER_LOGTICK}}));
    Sampler_StopLogTick(client_);
}

TEST_F(SamplerTest, KeepOnTopRules) {
    FloatOnTop = 1;
    sample();
    sample();
    // Floating raises the frame at each sample, covered or not. KeepVisible, tested next, raises
    // it only when it is fully covered.
    EXPECT_EQ(driver_->frames().at(frame_).raises, 2);

    FloatOnTop = 0;
    KeepVisible = 1;
    sample();
    EXPECT_EQ(driver_->frames().at(frame_).raises, 2) << "not covered: stays where it is";
    driver_->setFullyCovered(frame_, true);
    sample();
    EXPECT_EQ(driver_->frames().at(frame_).raises, 3);
}

TEST_F(SamplerTest, SwapFilesOf4GiBAndMoreShowTheirSizeAndAreCappedForTheLog) {
    minimizedDisplay(1, 0, 0, 0);
    // The suffix makes the shift 64 bits wide; 6 GiB does not fit in 32. The display shows the
    // full 6,291,456 KB, while the log's 32-bit fields stop at their largest value.
    fs_.setFile(SwapFilePath, 6ull << 30);
    sample();
    EXPECT_EQ(title(), "6,291,456 Kb Swap  ");
    EXPECT_EQ(gLogWinParams.ulSwapSize, 0xFFFFFFFFu);
    EXPECT_EQ(gLogWinParams.ulSwapMax, 0xFFFFFFFFu);
}

TEST_F(SamplerTest, AVanishedSwapFileKeepsTheLastSize) {
    minimizedDisplay(1, 0, 0, 0);
    sample();
    fs_.removeFile(SwapFilePath);
    sample();
    EXPECT_EQ(title(), "20,480 Kb Swap  ");
    // A directory of the same name must not be taken for the swap file either.
    fs_.setDirectory(SwapFilePath);
    sample();
    EXPECT_EQ(title(), "20,480 Kb Swap  ");
}

TEST_F(SamplerTest, TheAlarmIsCheckedAtTheEndOfEverySample) {
    ULONG flags = 0;
    HWND alarmClient = 0;
    WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Log", "", 0, 0, 0, &alarmClient);
    // The ring goes to a window of the Log class, so that logProc records it. The logging handle
    // itself stays unset, which keeps log messages out of the list.
    alarmRingTarget = alarmClient;
    gAlarmSettings.recurrence = Once;
    // Two seconds ago, and so less than one 5000 ms interval back: a moment that fell between two
    // samples.
    alarmMoment = clock_.timeOfDay() - 2;
    RefreshTime = 5000;
    sample();
    EXPECT_EQ(logHeard, (std::vector<std::pair<ULONG, MPARAM>>{{UM_ALARMRING, 0}}));
}

} // namespace
