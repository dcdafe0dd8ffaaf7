// The alarm set-up dialog driven as a user would: spin arrows stepping the
// working copy, the recurrence controls, the text, Ok and Cancel, and the
// date order of the country.
#include "tests/alarm/alarm_test_support.h"

#include "alarm/alarm_dialog.h"
#include "platform/pm/dialog.h"
#include "resources/veltrix_resources.h"
#include "tests/harness/pm_harness.h"
#include "tests/support/test_locale.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace testing_pm;
namespace pmt = platform::pm::testing;
using alarm_test::at;
using alarm_test::setAlarm;

namespace {

// Control ids of the dialog under test. The loops from kMinuteRadio to kEvery run through 709 to
// 715 without a gap, so they also check 710, 713 and 714, which have no name here.
enum : USHORT {
    kHour = 701,
    kMinute = 702,
    kSecond = 703,
    kDay = 704,
    kMonth = 705,
    kYear = 706,
    kText = 707,
    kOneTime = 708,
    kMinuteRadio = 709,
    kDayRadio = 711,
    kWeekRadio = 712,
    kEvery = 715,
};

using Act = std::function<void(HWND dialog)>;

// Runs the modal dialog from a script: each test sets the alarm, hands run a list of acts, and
// checks the fields inside the acts or gAlarmSettings after run returns. The last act has to end
// the dialog.
class AlarmDialogTest : public PmTest {
  protected:
    // The base class comes first. The zone is pinned because the tests compare local clock fields,
    // which would otherwise depend on the machine's own zone.
    void SetUp() override {
        PmTest::SetUp();
        alarm_test::pinZone();
        registerVeltrixResources();
    }
    // Undone in reverse: the hook goes first because it refers to locals of a run that has ended,
    // then the settings return to their defaults so that no alarm leaks into the next test.
    void TearDown() override {
        pmt::setDialogIdleHook(nullptr);
        gAlarmSettings = AlarmSettings{};
        PmTest::TearDown();
    }

    // Opens the dialog and takes one act each time it waits for the user;
    // the last act ends it. Answers what the dialog wrote to standard output.
    std::string run(std::vector<Act> acts) {
        // The hook holds next and acts by reference, so it is valid only while run is on the
        // stack. It stays installed afterwards, until the following run replaces it or TearDown
        // removes it.
        std::size_t next = 0;
        pmt::setDialogIdleHook([&](HWND dlg) {
            dialog_ = dlg;
            if (next < acts.size()) {
                // The index moves on before the act's body runs, so an act that makes the dialog
                // wait again would be followed by the next act and not repeated.
                acts[next++](dlg);
            } else {
                // A script that does not end the dialog would leave the modal loop waiting for
                // ever; this fails the test and closes the dialog instead.
                ADD_FAILURE() << "the dialog is still open after the script";
                WinDismissDlg(dlg, 0);
            }
        });
        ::testing::internal::CaptureStdout();
        // Returns only when the dialog has ended, so all the acts run inside this call.
        AlarmDialog_Open(HWND_DESKTOP);
        const std::string out = ::testing::internal::GetCapturedStdout();
        // Failures inside the dialog were printed into the capture.
        if (HasFailure()) std::fputs(out.c_str(), stderr);
        // Catches the opposite case: an act closed the dialog early and the checks in the
        // remaining acts never ran.
        EXPECT_EQ(next, acts.size()) << "the dialog ended before the script did";
        return out;
    }

    static HWND item(HWND dlg, USHORT id) { return WinWindowFromID(dlg, id); }
    // The id and direction are captured by value, because the act runs long after this helper has
    // returned.
    static Act arrow(USHORT id, bool up) {
        return [id, up](HWND d) { pmt::spinArrow(item(d, id), up); };
    }
    static Act click(USHORT id) {
        return [id](HWND d) { pmt::click(item(d, id)); };
    }
    // The six fields as shown: hour, minute, second, day, month, year.
    static std::vector<LONG> fields(HWND d) {
        std::vector<LONG> v;
        for (USHORT id : {kHour, kMinute, kSecond, kDay, kMonth, kYear})
            v.push_back(pmt::spinValue(item(d, id)));
        return v;
    }
    // Compares all six fields at once, so that one failure prints the whole date and time shown.
    static Act expectFields(std::vector<LONG> expected) {
        return [expected](HWND d) { EXPECT_EQ(fields(d), expected); };
    }

    // The dialog last seen by the idle hook, for acts that ignore their own parameter.
    HWND dialog_ = NULLHANDLE;
};

TEST_F(AlarmDialogTest, OpensCentredWithTheAlarmInItsFields) {
    setAlarm(at(1997, 6, 30, 18, 5, 7), Once, "tea");
    run({[](HWND d) {
        SWP swp;
        // The desktop is expected to be 1024 by 768. The halves are integer divisions, so an odd
        // remainder is cut towards the left and bottom edges.
        WinQueryWindowPos(d, &swp);
        EXPECT_EQ(swp.x, (1024 - swp.cx) / 2);
        EXPECT_EQ(swp.y, (768 - swp.cy) / 2);
        EXPECT_EQ(fields(d), (std::vector<LONG>{18, 5, 7, 30, 6, 1997}));
        LONG upper = 0, lower = 0;
        WinSendMsg(item(d, kYear), SPBM_QUERYLIMITS, MPFROMP(&upper), MPFROMP(&lower));
        // Of the year's limits only the lowest is checked; the next query overwrites both
        // variables.
        EXPECT_EQ(lower, 1901);
        WinSendMsg(item(d, kMonth), SPBM_QUERYLIMITS, MPFROMP(&upper), MPFROMP(&lower));
        EXPECT_EQ((std::vector<LONG>{lower, upper}), (std::vector<LONG>{1, 12}));
        char text[16];
        WinQueryDlgItemText(d, kText, sizeof text, text);
        EXPECT_STREQ(text, "tea");
        EXPECT_TRUE(pmt::isChecked(item(d, kOneTime)));
        // The daily button carries the mark although the alarm is Once and the whole group is
        // disabled.
        EXPECT_TRUE(pmt::isChecked(item(d, kDayRadio)));
        for (USHORT id = kMinuteRadio; id <= kEvery; ++id)
            EXPECT_FALSE(WinIsWindowEnabled(item(d, id))) << id;
        pmt::pressEscape(d);
    }});
}

// Each row: the alarm, the arrows pressed, the fields then shown.
TEST_F(AlarmDialogTest, SpinStepsCarryLikeTheDigitsOfAClock) {
    struct Case {
        const char* name;
        std::time_t start;
        std::vector<std::pair<USHORT, bool>> arrows;
        std::vector<LONG> shown;
    };
    // A date that does not exist runs over into the following month: 31 January 2025 plus a month
    // is 31 February, three days past the 28th, hence 3 March; in 2024, with 29 days, it is 2
    // March. In the last row the step down from 1901 must have no effect: had it reached 1900, the
    // step up would show 1901 and not 1902.
    const std::vector<Case> cases = {
        {"23:59:59 plus a second",
         at(2025, 12, 31, 23, 59, 59),
         {{kSecond, true}},
         {0, 0, 0, 1, 1, 2026}},
        {"59 minutes plus one",
         at(2025, 3, 4, 10, 59, 0),
         {{kMinute, true}},
         {11, 0, 0, 4, 3, 2025}},
        {"31 January plus a month",
         at(2025, 1, 31, 8, 0, 0),
         {{kMonth, true}},
         {8, 0, 0, 3, 3, 2025}},
        {"31 January plus a month, leap year",
         at(2024, 1, 31, 8, 0, 0),
         {{kMonth, true}},
         {8, 0, 0, 2, 3, 2024}},
        {"January plus a month", at(2025, 1, 15), {{kMonth, true}}, {0, 0, 0, 15, 2, 2025}},
        {"December plus a month", at(2025, 12, 15), {{kMonth, true}}, {0, 0, 0, 15, 1, 2026}},
        {"January minus a month", at(2025, 1, 15), {{kMonth, false}}, {0, 0, 0, 15, 12, 2024}},
        {"day 1 minus one", at(2025, 3, 1), {{kDay, false}}, {0, 0, 0, 28, 2, 2025}},
        {"day 1 minus one, leap year", at(2024, 3, 1), {{kDay, false}}, {0, 0, 0, 29, 2, 2024}},
        {"day 31 plus one, past the field's own limit",
         at(2025, 1, 31),
         {{kDay, true}},
         {0, 0, 0, 1, 2, 2025}},
        {"hour 0 minus one", at(2025, 3, 1, 0, 30), {{kHour, false}}, {23, 30, 0, 28, 2, 2025}},
        {"into this century",
         at(1999, 12, 31, 23, 59, 59),
         {{kSecond, true}},
         {0, 0, 0, 1, 1, 2000}},
        {"year steps stop at the field's first year",
         at(1901, 6, 1),
         {{kYear, false}, {kYear, true}},
         {0, 0, 0, 1, 6, 1902}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setAlarm(c.start, EveryDay);
        // Each arrow is an act of its own, so the dialog has dealt with one step before the next
        // is pressed. The check comes after the last arrow, and Escape closes the script.
        std::vector<Act> acts;
        for (auto [id, up] : c.arrows)
            acts.push_back(arrow(id, up));
        acts.push_back(expectFields(c.shown));
        acts.push_back([](HWND d) { pmt::pressEscape(d); });
        run(acts);
    }
}

// On the nights the clocks change, a step moves the alarm the way its arrow
// points: over the spring-forward gap and back, and through each hour shown
// on the night an hour comes twice; a day step across a change keeps the
// hour. Two zones, whose changes fall on other dates and hours.
TEST_F(AlarmDialogTest, StepsAcrossDaylightSavingChangesMoveTheWayTheArrowPoints) {
    struct Case {
        const char* zone;
        const char* name;
        // Kept as parts and not as a time_t, because at() depends on the zone in force and the
        // table is built before the row's zone is pinned.
        std::vector<int> start; // year, month, day, hour, minute, second
        std::vector<std::pair<USHORT, bool>> arrows;
        // In the overlap rows the repeated hour takes one step, not two: in Berlin 01:30 goes to
        // 02:30 and then to 03:30, although three hours really pass between the first and the
        // last.
        std::vector<LONG> shown;
    };
    constexpr bool up = true, down = false;
    // In the gap rows a step that lands on a missing time goes on in the arrow's direction. From
    // 03:00 a minute down would be 02:59, which does not exist, so 01:59 is shown; from 01:30 an
    // hour up would be 02:30, so 03:30 is shown. A day down from 30 March 02:30 likewise ends
    // before the gap, at 01:30.
    const std::vector<Case> cases = {
        // Europe/Berlin, 2026: 02:00 becomes 03:00 on 29 March, 03:00
        // becomes 02:00 on 25 October.
        {"Europe/Berlin",
         "gap: minute down from 03:00",
         {2026, 3, 29, 3, 0, 0},
         {{kMinute, down}},
         {1, 59, 0, 29, 3, 2026}},
        {"Europe/Berlin",
         "gap: hour down from 03:00",
         {2026, 3, 29, 3, 0, 0},
         {{kHour, down}},
         {1, 0, 0, 29, 3, 2026}},
        {"Europe/Berlin",
         "gap: minute up from 01:59",
         {2026, 3, 29, 1, 59, 0},
         {{kMinute, up}},
         {3, 0, 0, 29, 3, 2026}},
        {"Europe/Berlin",
         "gap: hour up from 01:30",
         {2026, 3, 29, 1, 30, 0},
         {{kHour, up}},
         {3, 30, 0, 29, 3, 2026}},
        {"Europe/Berlin",
         "gap: a minute down and up again",
         {2026, 3, 29, 3, 0, 0},
         {{kMinute, down}, {kMinute, up}},
         {3, 0, 0, 29, 3, 2026}},
        {"Europe/Berlin",
         "gap: a day down onto the missing hour",
         {2026, 3, 30, 2, 30, 0},
         {{kDay, down}},
         {1, 30, 0, 29, 3, 2026}},
        {"Europe/Berlin",
         "spring: a day up across the change keeps the hour",
         {2026, 3, 28, 12, 0, 0},
         {{kDay, up}},
         {12, 0, 0, 29, 3, 2026}},
        {"Europe/Berlin",
         "spring: a month up across the change keeps the hour",
         {2026, 3, 15, 12, 0, 0},
         {{kMonth, up}},
         {12, 0, 0, 15, 4, 2026}},
        {"Europe/Berlin",
         "overlap: hours up through the night",
         {2026, 10, 25, 1, 30, 0},
         {{kHour, up}, {kHour, up}},
         {3, 30, 0, 25, 10, 2026}},
        {"Europe/Berlin",
         "overlap: hours down through the night",
         {2026, 10, 25, 3, 30, 0},
         {{kHour, down}, {kHour, down}},
         {1, 30, 0, 25, 10, 2026}},
        {"Europe/Berlin",
         "autumn: a day down across the change keeps the hour",
         {2026, 10, 26, 12, 0, 0},
         {{kDay, down}},
         {12, 0, 0, 25, 10, 2026}},
        // America/New_York, 2026: 02:00 becomes 03:00 on 8 March, 02:00
        // becomes 01:00 on 1 November.
        {"America/New_York",
         "gap: minute down from 03:00",
         {2026, 3, 8, 3, 0, 0},
         {{kMinute, down}},
         {1, 59, 0, 8, 3, 2026}},
        {"America/New_York",
         "gap: hour down from 03:30",
         {2026, 3, 8, 3, 30, 0},
         {{kHour, down}},
         {1, 30, 0, 8, 3, 2026}},
        {"America/New_York",
         "gap: second up from 01:59:59",
         {2026, 3, 8, 1, 59, 59},
         {{kSecond, up}},
         {3, 0, 0, 8, 3, 2026}},
        {"America/New_York",
         "overlap: hours up through the night",
         {2026, 11, 1, 0, 30, 0},
         {{kHour, up}, {kHour, up}},
         {2, 30, 0, 1, 11, 2026}},
        {"America/New_York",
         "overlap: a minute and an hour down from 02:00",
         {2026, 11, 1, 2, 0, 0},
         {{kMinute, down}, {kHour, down}},
         {0, 59, 0, 1, 11, 2026}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + ", " + c.name);
        // Has to come before at() below, which turns the row's parts into a moment of this zone,
        // and before the dialog breaks that moment down again.
        alarm_test::pinZone(c.zone);
        const auto& s = c.start;
        setAlarm(at(s[0], s[1], s[2], s[3], s[4], s[5]), EveryDay);
        std::vector<Act> acts;
        for (auto [id, arrowUp] : c.arrows)
            acts.push_back(arrow(id, arrowUp));
        acts.push_back(expectFields(c.shown));
        acts.push_back([](HWND d) { pmt::pressEscape(d); });
        run(acts);
    }
    // Goes back to the zone SetUp pinned, so that the last row's zone does not stay in force. The
    // checks above are EXPECTs, which do not leave the function, so a failing row still gets here.
    alarm_test::pinZone();
}

// Without a mouse: Tab reaches every field in the template's order (the
// recurrence group at its checked button, or not at all while "One time"
// disables it), an arrow key steps the field with the focus, and Enter
// away from the text presses Ok.
TEST_F(AlarmDialogTest, TheKeyboardReachesEveryFieldInTemplateOrder) {
    using platform::pm::NullDriver;
    const auto focused = [] { return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID); };
    // Presses Tab n times and collects the id focused after each. The queue is emptied after every
    // key, since the focus moves only once the key has been handled.
    const auto tabs = [this, focused](int n) {
        std::vector<USHORT> ids;
        for (int i = 0; i < n; ++i) {
            driver_->typeKey(NullDriver::virtualKey(VK_TAB));
            dispatchPending();
            ids.push_back(focused());
        }
        return ids;
    };
    // A weekly alarm puts the group's mark on kWeekRadio, which is therefore the one button of the
    // group that Tab should stop at.
    setAlarm(at(2026, 5, 4, 7, 15, 0), EveryWeek, "old");
    // An act that ends by typing a key leaves it for the dialog's own loop; its effect is checked
    // at the start of the next act.
    run({[&](HWND) {
             EXPECT_EQ(focused(), kDay);
             // Eleven steps make a full round and end on kDay again, where the focus began.
             EXPECT_EQ(tabs(11),
                       (std::vector<USHORT>{kMonth, kYear, kHour, kMinute, kSecond, kText, kOneTime,
                                            kWeekRadio, DID_OK, DID_CANCEL, kDay}));
             EXPECT_EQ(tabs(3), (std::vector<USHORT>{kMonth, kYear, kHour}));
             driver_->typeKey(NullDriver::virtualKey(VK_UP));
         },
         [&](HWND d) {
             EXPECT_EQ(fields(d), (std::vector<LONG>{8, 15, 0, 4, 5, 2026}));
             EXPECT_EQ(tabs(3), (std::vector<USHORT>{kMinute, kSecond, kText}));
             pmt::typeText(item(d, kText), "typed");
             driver_->typeKey(NullDriver::characterKey('\r')); // a new line here
         },
         [&](HWND) {
             EXPECT_EQ(focused(), kText) << "Enter in the text field is the field's";
             EXPECT_EQ(tabs(1), (std::vector<USHORT>{kOneTime}));
             driver_->typeKey(NullDriver::characterKey(' ')); // One time on
         },
         [&](HWND) {
             EXPECT_EQ(gAlarmSettings.recurrence, Once);
             // The same step that led from kOneTime to kWeekRadio in the first round now goes
             // straight to Ok.
             EXPECT_EQ(tabs(1), (std::vector<USHORT>{DID_OK})) << "past the disabled group";
             // The Tab above left the focus on Ok. Moving it back to the check box makes Enter
             // prove that Ok is pressed from another control.
             platform::pm::setControlFocus(WinWindowFromID(dialog_, kOneTime));
             driver_->typeKey(NullDriver::characterKey('\r'));
         }});
    // The hour was stepped from 7 to 8 in the dialog only; finding it stored shows that Enter
    // meant Ok and not Cancel.
    EXPECT_EQ(gAlarmSettings.hour, 8);
    EXPECT_STREQ(gAlarmSettings.text, "typed");
}

TEST_F(AlarmDialogTest, EveryNotificationWritesTheTraceLine) {
    setAlarm(at(2025, 12, 31, 23, 59, 59), EveryDay);
    // One second past the end of 2025 is Thursday, 1 January 2026: weekday 4, day 1, month 0, year
    // 126. The click on the weekly button repeats the line, as it changes no time, and Cancel adds
    // none.
    const std::string out = run({arrow(kSecond, true), click(kWeekRadio), click(DID_CANCEL)});
    // hour minute second weekday day month(0-based) year(since 1900)
    EXPECT_EQ(out, "- 0 0 0 4 1 0 126\n- 0 0 0 4 1 0 126\n");
}

TEST_F(AlarmDialogTest, OkStoresTheWorkingCopyAndTheText) {
    setAlarm(at(2025, 1, 31, 8, 0, 0), Once, "old");
    const std::string longText(300, 'x');
    // The month step carries 31 January to 3 March and the hour goes from 8 to 9. The stored month
    // counts from 0 and the year from 1900, so the settings hold 125, 2, 3, while at() takes 2025,
    // 3, 3.
    run({arrow(kMonth, true), arrow(kHour, true),
         [&](HWND d) { pmt::typeText(item(d, kText), longText); }, click(DID_OK)});
    const AlarmSettings& a = gAlarmSettings;
    EXPECT_EQ((std::vector<int>{a.year, a.month, a.day, a.hour, a.minute, a.second}),
              (std::vector<int>{125, 2, 3, 9, 0, 0}));
    EXPECT_EQ(alarmMoment, at(2025, 3, 3, 9, 0, 0));
    EXPECT_EQ(std::string(a.text), std::string(255, 'x')) << "the first 255 characters";
}

TEST_F(AlarmDialogTest, RecurrenceIsWrittenAtOnceAndCancelKeepsIt) {
    setAlarm(at(2026, 2, 1, 6, 0, 0), Once, "keep me");
    // Remembered to show at the end that a cancelled day step did not move the alarm.
    const std::time_t moment = alarmMoment;
    // The alarm starts as Once, so the first click takes the check mark off and turns it into a
    // daily one. The acts read gAlarmSettings while the dialog is still open, which shows that the
    // recurrence does not wait for Ok.
    run({click(kOneTime),
         [](HWND d) {
             EXPECT_EQ(gAlarmSettings.recurrence, EveryDay);
             for (USHORT id = kMinuteRadio; id <= kEvery; ++id)
                 EXPECT_TRUE(WinIsWindowEnabled(item(d, id))) << id;
             pmt::click(item(d, kWeekRadio));
         },
         [](HWND d) {
             EXPECT_EQ(gAlarmSettings.recurrence, EveryWeek);
             EXPECT_FALSE(pmt::isChecked(item(d, kDayRadio)));
             pmt::click(item(d, kOneTime));
         },
         [](HWND d) {
             EXPECT_EQ(gAlarmSettings.recurrence, Once);
             EXPECT_FALSE(WinIsWindowEnabled(item(d, kWeekRadio)));
             pmt::click(item(d, kOneTime));
         },
         [](HWND d) {
             // Unchecked again: daily, whatever radio button shows its mark.
             EXPECT_EQ(gAlarmSettings.recurrence, EveryDay);
             // The mark and the setting differ here: the weekly button kept its mark while
             // disabled, yet the recurrence is EveryDay.
             EXPECT_TRUE(pmt::isChecked(item(d, kWeekRadio)));
             // Both changes stay inside the dialog, in the working copy and the text field, so the
             // Cancel that follows drops them.
             pmt::spinArrow(item(d, kDay), true);
             pmt::typeText(item(d, kText), "lost");
         },
         click(DID_CANCEL)});
    // The alarm was Once when the dialog opened; Cancel does not bring that back, while day,
    // moment and text are as before.
    EXPECT_EQ(gAlarmSettings.recurrence, EveryDay);
    EXPECT_EQ(gAlarmSettings.day, 1);
    EXPECT_EQ(alarmMoment, moment);
    EXPECT_STREQ(gAlarmSettings.text, "keep me");
}

TEST_F(AlarmDialogTest, DateFieldsFollowTheCountrysOrder) {
    struct Case {
        const char* locale;
        std::vector<USHORT> leftToRight;
        const char* label;
    };
    const Case cases[] = {
        {"de_DE", {kDay, kMonth, kYear}, "Date (DD/MM/YY)"},
        {"sv_SE", {kYear, kMonth, kDay}, "Date (YY/MM/DD)"},
        {"en_US", {kMonth, kDay, kYear}, "Date (MM/DD/YY)"},
    };
    // Set once for all three rows, because each ends with Escape and so stores nothing.
    setAlarm(at(2026, 5, 4), EveryDay);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Set before run, since the dialog opened there takes its field order and label from the
        // country in force.
        USE_LOCALE(locale, c.locale);
        run({[&](HWND d) {
            std::vector<USHORT> order = {kDay, kMonth, kYear};
            // Sorts the ids by the left edge of their windows, so the comparison is about where
            // the fields stand on the screen and not about their ids or the Tab order.
            std::sort(order.begin(), order.end(), [d](USHORT a, USHORT b) {
                SWP pa, pb;
                WinQueryWindowPos(item(d, a), &pa);
                WinQueryWindowPos(item(d, b), &pb);
                return pa.x < pb.x;
            });
            EXPECT_EQ(order, c.leftToRight);
            char label[32];
            WinQueryDlgItemText(d, 133, sizeof label, label);
            EXPECT_STREQ(label, c.label);
            pmt::pressEscape(d);
        }});
    }
}

} // namespace
