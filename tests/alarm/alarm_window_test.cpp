// The alarm window on the test driver: its layout, the ring (front, text,
// menu item, sweep), the blinking title and Ok.
#include "shared/messages.h"
#include "tests/alarm/alarm_test_support.h"

#include "alarm/alarm_window.h"
#include "platform/pm/dialog.h"
#include "platform/pm/gpi.h"
#include "platform/pm/menu.h"
#include "resources/veltrix_resources.h"
#include "settings/settings.h"
#include "tests/harness/pm_harness.h"
#include "tests/support/fake_dos.h"

#include <string>
#include <vector>

using namespace testing_pm;
namespace pmt = platform::pm::testing;
using alarm_test::at;
using alarm_test::setAlarm;
using Tone = fakes::RecordingSound::Tone;

namespace {

// Position and size as one vector, so a single comparison covers all four and a failure prints
// them together. The origin is the lower left corner, so the button's y of 5 puts it near the
// bottom edge.
std::vector<LONG> rectOf(HWND hwnd) {
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    return {swp.x, swp.y, swp.cx, swp.cy};
}

std::string textOf(HWND hwnd) {
    // Zeroed first, so a window without text gives an empty string; anything longer than 299
    // characters would be cut.
    char text[300] = {};
    WinQueryWindowText(hwnd, sizeof text, text);
    return text;
}

class AlarmWindowTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        alarm_test::pinZone();
        // The menu loaded next comes from these resources, so they have to be registered first.
        registerVeltrixResources();
        menu_ = WinLoadMenu(HWND_OBJECT, NULLHANDLE, ID_POPUP_MENU);
        gLogWinParams.hwndMainMenu = menu_;
        // Set before the window is created, because the text control already shows this text at
        // creation. The date is also the one expected in the blinking title.
        setAlarm(at(2026, 3, 5, 7, 30, 9), EveryWeek, "Stand-up");
        // As the main window creates it.
        WinRegisterClass(hab_, kAlarmWindowTitle, AlarmWndProc, CS_SIZEREDRAW, 0);
        ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
        // No WS_VISIBLE among the styles, so the frame starts hidden and only a ring brings it up.
        frame_ =
            WinCreateStdWindow(HWND_DESKTOP, WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_ANIMATE, &flags,
                               kAlarmWindowTitle, kAlarmWindowTitle, 0, NULLHANDLE, 800, &client_);
        ASSERT_NE(frame_, NULLHANDLE);
        alarmRingTarget = client_;
    }
    void TearDown() override {
        // The frame goes first, taking its client and controls with it, while the menu whose item
        // they switch still exists.
        WinDestroyWindow(frame_);
        WinDestroyWindow(menu_);
        gLogWinParams.hwndMainMenu = NULLHANDLE;
        alarmRingTarget = NULLHANDLE;
        alarmRinging = false;
        gAlarmSettings = AlarmSettings{};
        PmTest::TearDown();
    }
    bool menuItemDisabled() {
        return WinSendMsg(menu_, MM_QUERYITEMATTR, MPFROM2SHORT(IDM_ALARM, TRUE), MIA_DISABLED) !=
               0;
    }
    const platform::pm::ShownFrame& shown() { return driver_->frames().at(frame_); }
    void ring() {
        // Posts the request straight to the client, without checkAlarm, so these tests do not
        // depend on the time being due.
        WinPostMsg(client_, UM_ALARMRING, 0, 0);
        dispatchPending();
    }

    fakes::RecordingSound sound_;
    HWND menu_ = NULLHANDLE;
    HWND frame_ = NULLHANDLE;
    HWND client_ = NULLHANDLE;
};

TEST_F(AlarmWindowTest, CreatedHiddenWithItsLayout) {
    // The test screen is 1024 x 768.
    EXPECT_FALSE(WinIsWindowVisible(frame_));
    // Half the screen in each direction and centred: 1024 / 4 = 256 and 768 / 4 = 192 for the
    // corner, 512 by 384 for the size.
    EXPECT_EQ(rectOf(frame_), (std::vector<LONG>{256, 192, 512, 384}));
    const HWND ok = WinWindowFromID(client_, IDC_ALARM_WINDOW_OK);
    const HWND text = WinWindowFromID(client_, IDC_ALARM_WINDOW_TEXT);
    // Centred across a width of 512: (512 - 75) / 2 is 218.5, cut to 218. The text field is
    // centred too, with (512 - 384) / 2 = 64 and (384 - 192) / 2 = 96.
    EXPECT_EQ(rectOf(ok), (std::vector<LONG>{218, 5, 75, 30}));
    EXPECT_EQ(rectOf(text), (std::vector<LONG>{64, 96, 384, 192}));
    EXPECT_EQ(textOf(ok), "Ok");
    EXPECT_EQ(textOf(text), "Stand-up");
    // The focus matters later: Enter dismisses a ringing alarm only because the button holds it.
    EXPECT_EQ(platform::pm::controlFocus(frame_), ok);
    EXPECT_EQ(textOf(frame_), kAlarmWindowTitle);

    // The timer runs while hidden, and the title stays.
    runFor(3000);
    EXPECT_EQ(textOf(frame_), kAlarmWindowTitle);
    EXPECT_EQ(shown().raises, 1) << "only the raise at creation";

    // The client is pale grey; the controls paint themselves.
    driver_->paintFrame(frame_);
    const auto fills = driver_->drawnFills(frame_);
    ASSERT_FALSE(fills.empty());
    // The first fill belongs to the client and spans its full width, so the background is laid
    // down before anything a control draws.
    EXPECT_EQ(fills.front().hwnd, client_);
    EXPECT_EQ(fills.front().rect.xRight, rectOf(client_)[2]);
}

TEST_F(AlarmWindowTest, RingComesForwardWithTheTextOfNowAndTheSweep) {
    // Changed after creation, when the control already holds the old text, so the ring itself has
    // to fetch the current one.
    std::strcpy(gAlarmSettings.text, "changed since start-up, and long enough to need wrapping");
    ring();
    EXPECT_TRUE(alarmRinging);
    EXPECT_TRUE(shown().visible);
    EXPECT_TRUE(shown().activated);
    EXPECT_EQ(rectOf(frame_), (std::vector<LONG>{256, 192, 512, 384})) << "not moved or sized";
    const HWND text = WinWindowFromID(client_, IDC_ALARM_WINDOW_TEXT);
    EXPECT_EQ(textOf(text), gAlarmSettings.text);
    EXPECT_TRUE(menuItemDisabled());
    // Each tone is five quarters of the one before, with the fraction dropped: 275 gives 343.75,
    // so 343, and that gives 428. Twenty tones of 25 ms make half a second in all.
    const std::vector<ULONG> hz = {275,  343,  428,  535,  668,  835,  1043, 1303,  1628,  2035,
                                   2543, 3178, 3972, 4965, 6206, 7757, 9696, 12120, 15150, 18937};
    std::vector<Tone> expected;
    for (ULONG f : hz)
        expected.push_back({f, 25});
    EXPECT_EQ(sound_.tones, expected);

    // The user cannot edit it; it wraps and scrolls.
    pmt::typeText(text, "edited");
    EXPECT_EQ(textOf(text), gAlarmSettings.text);
    EXPECT_TRUE(WinSendMsg(text, MLM_QUERYREADONLY, 0, 0));
}

TEST_F(AlarmWindowTest, TitleBlinksAndComesBackToTheFrontEverySecondTick) {
    ring();
    std::vector<std::string> titles;
    std::vector<int> raises;
    for (int tick = 0; tick < 4; ++tick) {
        runFor(1000);
        // Title and raise count are taken together after each second, so the two rhythms can be
        // compared: the date appears on the same ticks that bring the window forward.
        titles.push_back(textOf(frame_));
        raises.push_back(shown().raises);
    }
    const std::string date = "Thu Mar  5 07:30:09 2026 (Every week)";
    EXPECT_EQ(titles, (std::vector<std::string>{kAlarmWindowTitle, date, kAlarmWindowTitle, date}));
    // Only differences are compared, since creating the window and ringing have already raised it.
    EXPECT_EQ(raises[1] - raises[0], 1);
    EXPECT_EQ(raises[2] - raises[1], 0);
    EXPECT_EQ(raises[3] - raises[2], 1);
}

TEST_F(AlarmWindowTest, DateTextIsAsctimesAndTheSuffixFollowsTheRecurrence) {
    for (std::time_t t : {at(2026, 3, 5, 7, 30, 9), at(1996, 1, 1), at(2037, 12, 31, 23, 59, 59)}) {
        setAlarm(t, Once);
        struct tm local {};
        localtime_r(&t, &local);
        // The text keeps the line end that asctime adds. The title form drops it before adding the
        // recurrence, as the cases below show.
        EXPECT_EQ(AlarmWindow_DateText(gAlarmSettings), std::asctime(&local));
    }
    struct Case {
        std::int32_t recurrence;
        const char* suffix;
    };
    const Case cases[] = {{Once, " (One time)"},        {EveryMinute, " (Every minute)"},
                          {EveryHour, " (Every hour)"}, {EveryDay, " (Every day)"},
                          {EveryWeek, " (Every week)"}, {EveryMonth, " (Every month)"},
                          {EveryYear, " (Every year)"}, {4711, ""}};
    setAlarm(at(2026, 3, 5, 7, 30, 9), Once);
    for (const Case& c : cases) {
        // Only the recurrence changes from case to case; the date stays. An unknown value such as
        // 4711 gives the bare date without a suffix.
        gAlarmSettings.recurrence = c.recurrence;
        EXPECT_EQ(AlarmWindow_DateTitle(gAlarmSettings),
                  std::string("Thu Mar  5 07:30:09 2026") + c.suffix);
    }
    // Fields that no date has are shown, not read past.
    gAlarmSettings.month = 40;
    // Written directly and not followed by computeAlarmMoment, which would have normalised month
    // 40 to May three years on. The names come from tables, so values outside them must give
    // question marks.
    gAlarmSettings.weekday = -3;
    EXPECT_EQ(AlarmWindow_DateText(gAlarmSettings), "??? ???  5 07:30:09 2026\n");
}

TEST_F(AlarmWindowTest, OkHidesItAndTheNextRingShowsItWhereTheUserLeftIt) {
    ring();
    pmt::pressEnter(frame_); // the Ok button has the focus
    dispatchPending();
    EXPECT_FALSE(alarmRinging);
    EXPECT_FALSE(WinIsWindowVisible(frame_));
    EXPECT_FALSE(menuItemDisabled());

    // The user had moved and sized it; the children keep their places.
    platform::pm::driverFrameGeometry(frame_, 10, 20, 300, 200);
    ring();
    // The ring shows the window again without placing it, so the user's geometry wins over the
    // centred one from creation.
    EXPECT_EQ(rectOf(frame_), (std::vector<LONG>{10, 20, 300, 200}));
    EXPECT_EQ(rectOf(WinWindowFromID(client_, IDC_ALARM_WINDOW_OK)),
              (std::vector<LONG>{218, 5, 75, 30}));
    // Enter was used for the first Ok; a mouse click must lead to the same end.
    pmt::click(WinWindowFromID(client_, IDC_ALARM_WINDOW_OK));
    dispatchPending();
    EXPECT_FALSE(WinIsWindowVisible(frame_));
}

// A ringing alarm wants the user's attention until Ok; one the user
// minimised is brought back, at the ring and at each return to the front.
TEST_F(AlarmWindowTest, ARingingAlarmWantsAttentionAndComesBackFromMinimised) {
    ring();
    EXPECT_TRUE(shown().flashing);
    SWP swp;

    // Minimised while it rings: the next time it comes to the front it is back.
    driver_->minimizeFromDesktop(frame_);
    WinQueryWindowPos(frame_, &swp);
    ASSERT_TRUE(swp.fl & SWP_MINIMIZE);
    // Two seconds cover one return to the front, as that happens on every second tick. The count
    // of exactly one restore shows that the other tick leaves the window alone.
    runFor(2000);
    EXPECT_FALSE(shown().minimized);
    EXPECT_EQ(shown().restores, 1);
    WinQueryWindowPos(frame_, &swp);
    EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
    EXPECT_TRUE(shown().visible);

    // Ok ends the attention; minimised between rings, the next ring restores it.
    pmt::pressEnter(frame_);
    dispatchPending();
    EXPECT_FALSE(shown().flashing);
    driver_->minimizeFromDesktop(frame_);
    // Three ticks would include a return to the front if the alarm were ringing. The timer still
    // runs, so the silence depends on the ringing state.
    runFor(3000);
    EXPECT_EQ(shown().restores, 1) << "not while it does not ring";
    ring();
    EXPECT_EQ(shown().restores, 2);
    EXPECT_FALSE(shown().minimized);
    EXPECT_TRUE(shown().flashing);
    EXPECT_TRUE(shown().activated);
}

TEST_F(AlarmWindowTest, TheDesktopsCloseDismissesItAndTheProgramRuns) {
    ring();
    // By default WM_CLOSE leads to WM_QUIT in Presentation Manager, which would end the whole
    // program. The close must instead do what Ok does: hide the window, end the ring and enable
    // the menu item.
    WinPostMsg(frame_, WM_CLOSE, 0, 0);
    dispatchPending();
    EXPECT_FALSE(quitSeen_);
    EXPECT_FALSE(alarmRinging);
    EXPECT_FALSE(WinIsWindowVisible(frame_));
    EXPECT_FALSE(menuItemDisabled());
}

} // namespace
