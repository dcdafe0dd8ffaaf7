// The alarm inside the whole program on the test driver: the profile's
// alarm at start-up, the first samples, the ring and Ok, the set-up dialog
// from the menu command, and what is saved at exit.
#include "tests/alarm/alarm_test_support.h"

#include "alarm/alarm_dialog.h"
#include "alarm/alarm_window.h"
#include "controller/commands.h"
#include "monitor/main_window.h"
#include "platform/pm/dialog.h"
#include "platform/pm/menu.h"
#include "settings/settings.h"
#include "tests/support/fake_dos.h"
#include "tests/support/program_fixture.h"
#include "resources/veltrix_ids.h"

#include <string>

using namespace testing_pm;
namespace pmt = platform::pm::testing;
using alarm_test::at;

namespace {

class AlarmProgramTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        alarm_test::pinZone();
        alarmRinging = alarmSkipCheck = false;
        // Follows pinZone because at() converts through the current zone. Every test here
        // therefore starts at 12:00:00 on 10 March 2026.
        clock_.setTimeOfDay(at(2026, 3, 10, 12, 0, 0));
    }
    void TearDown() override {
        // The dialog test's hook captures local variables by reference, so it must not stay
        // installed once that test has returned.
        pmt::setDialogIdleHook(nullptr);
        alarmRinging = alarmSkipCheck = false;
        ProgramTest::TearDown();
    }
    // A profile with the alarm's keys (full year, month 1-12 as people write them).
    void alarmProfile(int year, int month, int day, int hour, int minute, int second, int every,
                      const std::string& extra = "") {
        // The extra text lands before the [Alarm] heading, so its keys belong to the program's own
        // section and need their own line end. March 2026 is written as Year=126 and Month=2.
        writeProfile("[VeltrixV3]\nNoINIFile=0\nWhatsNew1.40=0\n" + extra + "[Alarm]\nYear=" +
                     std::to_string(year - 1900) + "\nMonth=" + std::to_string(month - 1) +
                     "\nDay=" + std::to_string(day) + "\nHour=" + std::to_string(hour) +
                     "\nMinute=" + std::to_string(minute) + "\nSecond=" + std::to_string(second) +
                     "\nEvery=" + std::to_string(every) + "\nText=Alarm from the profile\n");
    }
    // Judged by what the user would see, the visible frame, not by the alarmRinging flag.
    bool ringing() { return WinIsWindowVisible(mainWindow.alarmFrame) != 0; }
    bool alarmItemDisabled() {
        return WinSendMsg(mainWindow.menu, MM_QUERYITEMATTR, MPFROM2SHORT(IDM_ALARM, TRUE),
                          MIA_DISABLED) != 0;
    }
    void pressOk() {
        pmt::click(WinWindowFromID(mainWindow.alarmClient, IDC_ALARM_WINDOW_OK));
        // Lets messages queued by the click be handled, so that callers can check the result at
        // once.
        dispatchPending();
    }

    fakes::RecordingSound sound_;
};

TEST_F(AlarmProgramTest, OneTimeAlarmThatPassedBeforeStartDoesNotRing) {
    alarmProfile(2026, 3, 10, 11, 59, 0, Once); // a minute before start
    start();
    EXPECT_FALSE(WinIsWindowVisible(mainWindow.alarmFrame)) << "created hidden";
    // Long enough for the samples at 2, 7, 12 and 17 seconds. The first already finds the alarm 62
    // seconds old, far beyond the 5-second interval.
    run(20000);
    EXPECT_FALSE(ringing());
}

TEST_F(AlarmProgramTest, OneTimeAlarmDueBeforeTheFirstCheckRingsThere) {
    // The first sample comes 2 s after start; the interval is 5 s.
    alarmProfile(2026, 3, 10, 12, 0, 1, Once);
    start();
    // At 1.5 seconds the alarm's moment has passed but no sample has been taken. The one at 2
    // seconds finds it 1 second late, inside the interval.
    run(1500);
    EXPECT_FALSE(ringing());
    run(1000);
    EXPECT_TRUE(ringing());
    EXPECT_TRUE(alarmItemDisabled());
    char text[64];
    WinQueryDlgItemText(mainWindow.alarmClient, IDC_ALARM_WINDOW_TEXT, sizeof text, text);
    EXPECT_STREQ(text, "Alarm from the profile");
    EXPECT_GE(sound_.tones.size(), 20u);
    // The sweep ends on this tone, so finding it last shows that the sweep ran to its end.
    EXPECT_EQ(sound_.tones.back(), (fakes::RecordingSound::Tone{18937, 25}));
    pressOk();
    EXPECT_FALSE(ringing());
    EXPECT_FALSE(alarmItemDisabled());
    run(60000);
    EXPECT_FALSE(ringing()) << "a one-time alarm rings once";
}

TEST_F(AlarmProgramTest, EveryMinuteAtAMinuteIntervalRingsAgainAtTheSecondSampleAfterOk) {
    // The first sample, at 12:00:02, lies 32 seconds into a period that turns at second 30. With a
    // 60-second interval any remainder is inside, so every sample is due and only the skip after
    // Ok keeps one silent.
    alarmProfile(2026, 1, 1, 0, 0, 30, EveryMinute, "RefreshTime=60000\n");
    start();
    run(2500);
    ASSERT_TRUE(ringing());
    pressOk();
    run(60000); // the skipped check
    EXPECT_FALSE(ringing());
    run(60000);
    EXPECT_TRUE(ringing());
}

TEST_F(AlarmProgramTest, CommandOpensTheSetUpDialogAndOkChangesTheAlarm) {
    alarmProfile(2026, 3, 10, 13, 0, 0, Once);
    start();
    run(2500);
    HWND seen = NULLHANDLE;
    int step = 0;
    // Installed before the command is sent, because WinSendMsg does not return until the dialog
    // has ended. The hook takes one step each time the dialog is idle, so one input is handled
    // before the next; further idle calls press Enter.
    pmt::setDialogIdleHook([&](HWND dlg) {
        seen = dlg;
        switch (step++) {
        case 0: pmt::spinArrow(WinWindowFromID(dlg, 701), false); break; // 12:00
        case 1: pmt::click(WinWindowFromID(dlg, 708)); break;            // no longer once
        case 2: pmt::click(WinWindowFromID(dlg, 709)); break;            // every minute
        default: pmt::pressEnter(dlg); break;
        }
    });
    ::testing::internal::CaptureStdout();
    WinSendMsg(client_, WM_COMMAND, MPFROMSHORT(IDM_ALARM), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(seen, NULLHANDLE) << "no dialog";
    EXPECT_FALSE(WinIsWindow(hab_, seen)) << "destroyed when it ended";
    EXPECT_EQ(gAlarmSettings.hour, 12);
    EXPECT_EQ(gAlarmSettings.recurrence, EveryMinute);
    // The moment follows the edited hour at once, without a restart or a reload of the profile.
    EXPECT_EQ(alarmMoment, at(2026, 3, 10, 12, 0, 0));
    // 12:00 has passed by a few seconds: the next whole minute rings.
    run(55000);
    EXPECT_FALSE(ringing());
    // With samples at 2 seconds and then every 5, the one at 57 seconds is too far into the first
    // minute. The next, at 62, leaves 2 seconds over and rings.
    run(5000);
    EXPECT_TRUE(ringing());
}

TEST_F(AlarmProgramTest, NormalisedFieldsAreSavedAtExit) {
    writeProfile("[VeltrixV3]\nNoINIFile=0\nWhatsNew1.40=0\n[Alarm]\nYear=126\nMonth=0\nDay=32\n"
                 "Hour=7\nMinute=60\nSecond=0\nEvery=712\n");
    start();
    run(2500);
    // The profile is read only after the program has stopped, as saving belongs to its exit.
    // Minute 60 carries into hour 8, and day 32 of January becomes 1 February.
    stop();
    const std::string saved = profile();
    for (const char* line : {"Year=126\n", "Month=1\n", "Day=1\n", "Hour=8\n", "Minute=0\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
}

} // namespace
