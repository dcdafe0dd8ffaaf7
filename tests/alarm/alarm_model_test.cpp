// The due test at the end of every sample: when an alarm rings, how often,
// and what it keeps of its stored date.
#include "shared/messages.h"
#include "tests/alarm/alarm_test_support.h"

#include "platform/pm/profile.h"
#include "settings/settings.h"
#include "tests/harness/pm_harness.h"
#include "tests/support/temp_dir.h"

#include <vector>

using namespace testing_pm;
using alarm_test::at;
using alarm_test::setAlarm;

using test_support::readFile;
using test_support::TempDir;
using test_support::writeFile;

namespace {

// Counts the rings since SetUp. It lives at file scope because a window procedure is a plain
// function and cannot reach the fixture; sampleAt compares it before and after a check.
int rings = 0;

// Stands in for the alarm window: a ring request makes it ring.
MRESULT ringTargetProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == UM_ALARMRING) {
        ++rings;
        // Nothing here clears the flag again: a test that wants the ring answered sets it to false
        // itself, which stands for the user's Ok.
        alarmRinging = true;
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class AlarmModelTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        alarm_test::pinZone();
        rings = 0;
        WinRegisterClass(hab_, "RingTarget", ringTargetProc, 0, 0);
        // The ring request is addressed through this global handle, so an object window, which
        // never shows, is enough to receive it.
        alarmRingTarget = WinCreateWindow(HWND_OBJECT, "RingTarget", nullptr, 0, 0, 0, 0, 0,
                                          NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    }
    void TearDown() override {
        // These globals outlive the fixture, so each goes back to its idle value; a ring or skip
        // left over would silence the first check of the next test.
        alarmRingTarget = NULLHANDLE;
        alarmRinging = false;
        alarmSkipCheck = false;
        gAlarmSettings = AlarmSettings{};
        PmTest::TearDown();
    }
    // One sample at local time `now` on the virtual clock: the check, then
    // the posted ring request reaches its window. Answers whether it rang.
    bool sampleAt(std::time_t now, int interval) {
        clock_.setTimeOfDay(now);
        // The time is read back from the clock and broken down from that same value, so the
        // seconds and the calendar fields given to checkAlarm describe one moment.
        const std::time_t t = clock_.timeOfDay();
        struct tm local {};
        localtime_r(&t, &local);
        const int before = rings;
        checkAlarm(t, local, interval);
        // The request is posted, not sent, so the count cannot move until the queue is emptied. An
        // alarm that was already ringing adds nothing and gives false.
        dispatchPending();
        return rings > before;
    }
    // The moments of `times` that rang, with each ring dismissed at once.
    std::vector<std::time_t> ringsAmong(const std::vector<std::time_t>& times, int interval) {
        // The alarm itself is not set again between times, and since both flags are cleared for
        // each one, the times may come in any order, even backwards.
        std::vector<std::time_t> rang;
        for (std::time_t t : times) {
            alarmSkipCheck = false; // each time stands alone
            if (sampleAt(t, interval)) rang.push_back(t);
            alarmRinging = false;
        }
        return rang;
    }
};

// The ring window is half open: from the moment itself up to, but not including, one interval
// later. With 5 seconds, 4 seconds late still rings and 5 seconds late does not, so samples spaced
// one interval apart hit it once.
TEST_F(AlarmModelTest, OneTimeAlarmRingsOnlyWithinTheFirstInterval) {
    const std::time_t moment = at(2026, 3, 10, 12, 0, 0);
    struct Case {
        const char* name;
        std::time_t firstCheck;
        int interval;
        bool rings;
    };
    const Case cases[] = {
        {"passed while not running", moment + 600, 5, false},
        {"at the moment", moment, 5, true},
        {"inside the first interval", moment + 4, 5, true},
        {"one interval late", moment + 5, 5, false},
        {"inside a minute's interval", moment + 59, 60, true},
        {"a second early", moment - 1, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the alarm again also clears the ringing and skip flags, so a case that rang
        // cannot silence the next one.
        setAlarm(moment, Once);
        EXPECT_EQ(sampleAt(c.firstCheck, c.interval), c.rings);
    }
}

TEST_F(AlarmModelTest, OneTimeAlarmRingsOnceAndStaysConfigured) {
    const std::time_t moment = at(2026, 3, 10, 12, 0, 0);
    setAlarm(moment, Once, "dentist");
    const AlarmSettings before = gAlarmSettings;
    EXPECT_TRUE(sampleAt(moment + 2, 5));
    alarmRinging = false; // Ok
    // The samples go on from 12:00:07, one interval after the one that rang, to the end of the
    // hour. Every one of them must stay silent although the flag was cleared.
    for (std::time_t t = moment + 7; t < moment + 3600; t += 5)
        ASSERT_FALSE(sampleAt(t, 5)) << t - moment;
    EXPECT_EQ(gAlarmSettings.recurrence, Once);
    EXPECT_EQ(std::memcmp(&before, &gAlarmSettings, sizeof before), 0) << "nothing cleared";
}

TEST_F(AlarmModelTest, FutureAlarmIsSilentUnderEveryRecurrence) {
    // 12:00:50 on a Tuesday: the weekly, monthly and yearly rules match the
    // calendar all through 12:00, and still must wait for the first moment.
    const std::time_t moment = at(2026, 3, 10, 12, 0, 50);
    for (std::int32_t r :
         {Once, EveryMinute, EveryHour, EveryDay, EveryWeek, EveryMonth, EveryYear}) {
        SCOPED_TRACE(r);
        setAlarm(moment, r);
        // Two hours of samples, 10:00:50 to 12:00:45. The last ten, from 12:00:00 on, share the
        // alarm's minute, yet are 50 to 5 seconds early, so only the comparison with the first
        // moment keeps the calendar rules quiet.
        for (std::time_t t = moment - 7200; t < moment; t += 5)
            ASSERT_FALSE(sampleAt(t, 5)) << moment - t << " s early";
        EXPECT_TRUE(sampleAt(moment, 5));
    }
}

TEST_F(AlarmModelTest, EveryMinuteAtMinuteIntervalRingsAtTheSecondCheckAfterEachOk) {
    const std::time_t moment = at(2026, 3, 10, 8, 0, 30);
    setAlarm(moment, EveryMinute);
    std::vector<int> rang;
    for (int check = 0; check < 9; ++check) {
        // The checks lie whole minutes after the moment, so each would be due by its time alone.
        // The gaps in the result come only from the alarm still ringing or from the check skipped
        // after Ok. The sample is taken before the Ok, so checks 1 and 5 still find it ringing.
        if (sampleAt(moment + 60 * check, 60)) rang.push_back(check);
        // The user answers the ring a check later.
        if (check == 1 || check == 5) alarmRinging = false;
    }
    // Rings at 0; 1 finds it ringing (Ok after it); 2 is the skipped check;
    // rings at 3 and stays ringing until the Ok after 5; 6 skipped; 7 rings.
    EXPECT_EQ(rang, (std::vector<int>{0, 3, 7}));
}

TEST_F(AlarmModelTest, ElapsedSecondRulesRingAfterEachWholePeriod) {
    const std::time_t moment = at(2026, 3, 10, 8, 0, 30);
    struct Case {
        std::int32_t recurrence;
        std::time_t period;
    };
    for (const Case c : {Case{EveryMinute, 60}, Case{EveryHour, 3600}, Case{EveryDay, 86400}}) {
        SCOPED_TRACE(c.recurrence);
        setAlarm(moment, c.recurrence);
        // What counts is the remainder of the elapsed seconds. For a minute, 184 seconds leave 4,
        // which is inside the 5-second interval and rings; 185 leave 5 and 179 leave 59, and both
        // stay silent.
        EXPECT_EQ(ringsAmong({moment + 3 * c.period + 4, moment + 3 * c.period + 5,
                              moment + 3 * c.period - 1},
                             5),
                  (std::vector<std::time_t>{moment + 3 * c.period + 4}));
    }
}

TEST_F(AlarmModelTest, CalendarRulesMatchTheWholeMinute) {
    // Tuesday 10 March 2026, 12:00:20.
    const std::time_t moment = at(2026, 3, 10, 12, 0, 20);
    struct Case {
        std::int32_t recurrence;
        std::time_t same;  // a later occurrence, any second of the minute
        std::time_t other; // a near miss
    };
    // Each near miss breaks one part of the match: in order the weekday, the minute, the hour, the
    // day of the month and the month. The matching times use seconds from 0 to 59 against a stored
    // 20, so the second plays no part once the first moment has passed.
    const Case cases[] = {
        {EveryWeek, at(2026, 3, 17, 12, 0, 59), at(2026, 3, 18, 12, 0, 0)},
        {EveryWeek, at(2026, 3, 24, 12, 0, 0), at(2026, 3, 24, 12, 1, 0)},
        {EveryMonth, at(2026, 4, 10, 12, 0, 0), at(2026, 4, 10, 13, 0, 0)},
        {EveryMonth, at(2026, 7, 10, 12, 0, 45), at(2026, 7, 11, 12, 0, 0)},
        {EveryYear, at(2027, 3, 10, 12, 0, 10), at(2027, 4, 10, 12, 0, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recurrence);
        setAlarm(moment, c.recurrence);
        EXPECT_EQ(ringsAmong({c.same, c.other}, 5), (std::vector<std::time_t>{c.same}));
    }
}

TEST_F(AlarmModelTest, CalendarRuleDismissedInItsMinuteRingsAgainAtTheSecondCheck) {
    const std::time_t moment = at(2026, 3, 10, 12, 0, 0);
    setAlarm(moment, EveryWeek);
    const std::time_t week = at(2026, 3, 17, 12, 0, 0);
    // The week's first sample falls 5 seconds into the minute. An elapsed-seconds rule would let
    // it pass at this interval, but a calendar rule accepts the whole minute.
    EXPECT_TRUE(sampleAt(week + 5, 5));
    alarmRinging = false;                 // Ok at 12:00:07
    EXPECT_FALSE(sampleAt(week + 10, 5)); // the skipped check
    EXPECT_TRUE(sampleAt(week + 15, 5));  // still 12:00
    alarmRinging = false;
    // Still 12:00, but this is the skipped check after the second Ok. It uses up the skip, so the
    // silence at 12:01 can only come from the minute no longer matching.
    EXPECT_FALSE(sampleAt(week + 55, 5));
    EXPECT_FALSE(sampleAt(week + 60, 5)) << "12:01 no longer matches";
}

TEST_F(AlarmModelTest, MonthlyOnThe31stAndYearlyOn29February) {
    setAlarm(at(2025, 1, 31, 8, 0, 0), EveryMonth);
    // One sample at 08:00 for each day of 2025. Adding 86400 seconds per day keeps the hour only
    // because the zone is pinned to UTC, without daylight saving jumps.
    std::vector<std::time_t> days;
    for (int d = 0; d < 365; ++d)
        days.push_back(at(2025, 1, 1, 8, 0, 0) + d * 86400);
    std::vector<std::time_t> expected;
    // Months without a 31st are left out rather than moved to their last day or to the first of
    // the next month.
    for (int month : {1, 3, 5, 7, 8, 10, 12})
        expected.push_back(at(2025, month, 31, 8, 0, 0));
    EXPECT_EQ(ringsAmong(days, 60), expected);

    setAlarm(at(2024, 2, 29, 7, 30, 0), EveryYear);
    std::vector<std::time_t> candidates;
    for (int year = 2024; year <= 2032; ++year) {
        candidates.push_back(at(year, 2, 28, 7, 30, 0));
        candidates.push_back(at(year, 3, 1, 7, 30, 0));
        // In other years mktime would turn 29 February into 1 March, which is already in the list.
        // Dividing by 4 is enough for 2024 to 2032.
        if (year % 4 == 0) candidates.push_back(at(year, 2, 29, 7, 30, 0));
    }
    EXPECT_EQ(ringsAmong(candidates, 60),
              (std::vector<std::time_t>{at(2024, 2, 29, 7, 30, 0), at(2028, 2, 29, 7, 30, 0),
                                        at(2032, 2, 29, 7, 30, 0)}));
}

TEST_F(AlarmModelTest, WeeklyAlarmRingsOnTheWeekdayOfItsDate) {
    // 1 January 2026 is a Thursday; the stored weekday says nothing.
    setAlarm(at(2026, 1, 1, 9, 15, 0), EveryWeek);
    // The wrong value, Sunday, is planted after setAlarm had already worked out the right one, so
    // the second computeAlarmMoment must replace it with 4 for Thursday.
    gAlarmSettings.weekday = 0;
    computeAlarmMoment();
    EXPECT_EQ(gAlarmSettings.weekday, 4);
    // The first seven days of February 2026 hold every weekday once, so exactly one may ring:
    // Thursday the 5th.
    std::vector<std::time_t> week;
    for (int d = 1; d <= 7; ++d)
        week.push_back(at(2026, 2, d, 9, 15, 0));
    EXPECT_EQ(ringsAmong(week, 60), (std::vector<std::time_t>{at(2026, 2, 5, 9, 15, 0)}));
}

TEST_F(AlarmModelTest, UnknownRecurrenceAndImpossibleDateNeverRing) {
    setAlarm(at(2026, 3, 10, 12, 0, 0), 715);
    // The first time is the stored moment and the second lies exactly one week later, so a
    // fallback to a one-time or weekly rule would show up as a ring.
    EXPECT_TRUE(ringsAmong({at(2026, 3, 10, 12, 0, 0), at(2026, 3, 17, 12, 0, 0)}, 60).empty());
    EXPECT_EQ(gAlarmSettings.recurrence, 715) << "kept as stored";

    // A year no calendar holds: mktime fails, the fields stay, nothing rings.
    setAlarm(at(2026, 3, 10, 12, 0, 0), EveryMinute);
    gAlarmSettings.year = 2147483647;
    // Month 40 carries three more years into a year already at the largest 32-bit value, so the
    // normalised year cannot be held. Had the fields been written back, the month would read 4.
    gAlarmSettings.month = 40;
    computeAlarmMoment();
    EXPECT_FALSE(alarmMomentKnown);
    EXPECT_EQ(gAlarmSettings.month, 40);
    EXPECT_TRUE(ringsAmong({at(2026, 3, 10, 12, 0, 0), at(2026, 3, 10, 12, 1, 0)}, 60).empty());
}

class AlarmProfileTest : public AlarmModelTest {
  protected:
    void TearDown() override {
        // The profile is closed and its handle cleared before the base class takes the harness
        // down, so no later test finds a stale handle.
        if (hiniProfile != NULLHANDLE) PrfCloseProfile(hiniProfile);
        hiniProfile = NULLHANDLE;
        AlarmModelTest::TearDown();
    }
    TempDir dir_;
    // Built from dir_, which must therefore stay declared before it, as members are initialised in
    // the order of declaration.
    std::string path_ = dir_.file("Veltrix3.INI");
};

TEST_F(AlarmProfileTest, OutOfRangeFieldsAreNormalisedAndSavedSo) {
    writeFile(path_, "[Alarm]\nYear=126\nMonth=0\nDay=32\nHour=24\nMinute=0\nSecond=0\n"
                     "Every=713\nText=pay rent\n");
    const HINI h = PrfOpenProfile(0, path_.c_str());
    ASSERT_NE(h, NULLHANDLE);
    LoadSettingsFromProfile(h);
    // This step writes the normalised date back into the settings, so it has to come before
    // SaveSettings for the profile to receive it. Year counts from 1900 and month from 0, as in
    // struct tm.
    computeAlarmMoment();
    const AlarmSettings& a = gAlarmSettings;
    // Day 32 of January at hour 24 is 2 February, 00:00.
    EXPECT_EQ((std::vector<int>{a.year, a.month, a.day, a.hour}), (std::vector<int>{126, 1, 2, 0}));
    SaveSettings(0, 0, 100);
    const std::string saved = readFile(path_);
    // The line end is part of each search text, so Day=2 cannot be satisfied by Day=20, nor
    // Month=1 by Month=12.
    for (const char* line :
         {"Year=126\n", "Month=1\n", "Day=2\n", "Hour=0\n", "Every=713\n", "Text=pay rent\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
}

TEST_F(AlarmProfileTest, WithoutAProfileTheAlarmNeverRings) {
    LoadSettingsFromProfile(NULLHANDLE);
    computeAlarmMoment();
    const AlarmSettings& a = gAlarmSettings;
    // The defaults are a one-time alarm at midnight on 1 January 1996. It is a real date, but it
    // passed long before any of the sampled times, which is why it stays silent.
    EXPECT_EQ((std::vector<int>{a.year, a.month, a.day, a.hour, a.minute, a.second, a.recurrence}),
              (std::vector<int>{96, 0, 1, 0, 0, 0, Once}));
    EXPECT_STREQ(a.text, "");
    for (std::time_t t : {at(2026, 1, 1), at(2026, 6, 1, 12, 0, 0), at(2030, 1, 1)})
        EXPECT_FALSE(sampleAt(t, 60));
}

} // namespace
