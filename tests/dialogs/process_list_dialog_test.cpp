// The process list dialog driven as a user would, over a switch list and a
// process table the test gives: what it shows for each entry, the kill
// with its confirmation (never reaching a process that ended or one that
// took an ended one's id), Switch to, and the ways out.
#include "dialogs/process_list_dialog.h"

#include "platform/dos/dos.h"
#include "platform/pm/dialog.h"
#include "resources/veltrix_resources.h"
#include "shared/product.h"
#include "tests/harness/pm_harness.h"
#include "tests/support/fake_dos.h"
#include "tests/support/fake_switch_list.h"

#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace testing_pm;
namespace pmt = platform::pm::testing;

namespace {

// The template's ids as the text names them.
enum : USHORT {
    kTitle = 304,
    kWindows = 476,
    // A list the user never sees: the dialog keeps the executable names of the process records in
    // it, and the tests read it through the driver.
    kNames = 477,
    kPid = 201,
    kProcess = 383,
    kKill = 951,
    kSwitchTo = 950,
};

// Yes is the default button here, so Enter in the box confirms the kill.
constexpr ULONG kConfirmStyle = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1;

using Act = std::function<void(HWND dialog)>;

// Fixture that runs the real dialog procedure over two fakes. A test fills the fakes, queues any
// boxes it expects in boxes_, then calls run() with acts that play the user. The dialog reads the
// fakes when it opens, so what an act changes in them comes after the snapshot.
class ProcessListDialogTest : public PmTest {
  protected:
    // run() asks for template 200 by number with no module handle, so the resources have to be
    // registered before any test opens the dialog.
    void SetUp() override {
        PmTest::SetUp();
        registerVeltrixResources();
    }
    // The idle hook refers to locals of run() and must not outlast it. The count of holds is taken
    // once every dialog of the test has closed, so anything but 0 means that some way out failed
    // to release what the opening took.
    void TearDown() override {
        pmt::setDialogIdleHook(nullptr);
        EXPECT_EQ(processes_.holdsOpen(), 0) << "a hold outlived the dialog";
        PmTest::TearDown();
    }

    // Opens the dialog and takes one act each time it waits for the user;
    // the last act ends it. Answers the dialog's result.
    ULONG run(std::vector<Act> acts) {
        // Position of the next act. It is advanced before the act is called, so a hook call nested
        // inside an act would go on to the following one instead of repeating the same one.
        std::size_t next = 0;
        pmt::setDialogIdleHook([&](HWND dlg) {
            if (next < acts.size()) {
                acts[next++](dlg);
            } else {
                // With the script used up nobody would close the modal dialog and the test would
                // hang. It is dismissed with 99, a result no test expects.
                ADD_FAILURE() << "the dialog is still open after the script";
                WinDismissDlg(dlg, 99);
            }
        });
        // Returns only once the dialog is dismissed, which keeps acts and next alive for as long
        // as the hook can be called.
        const ULONG result =
            WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, ProcessListDlgProc, NULLHANDLE, 200, nullptr);
        pmt::setDialogIdleHook(nullptr);
        // An early end would leave later acts, and the checks inside them, silently unrun.
        EXPECT_EQ(next, acts.size()) << "the dialog ended before the script did";
        return result;
    }

    static HWND item(HWND d, USHORT id) { return WinWindowFromID(d, id); }
    static std::string text(HWND d, USHORT id) {
        char buffer[512] = {};
        WinQueryDlgItemText(d, id, sizeof buffer, buffer);
        return buffer;
    }
    // A control the driver has no record of gives an empty vector, the same as a list without
    // items.
    std::vector<std::string> items(HWND d, USHORT id) const {
        const platform::pm::ShownControl* c = driver_->control(item(d, id));
        return c ? c->items : std::vector<std::string>{};
    }
    // Answers the index of the selected entry, counted from 0, or LIT_NONE when nothing is
    // selected.
    static LONG selection(HWND d) {
        return static_cast<LONG>(LONGFROMMR(
            WinSendDlgItemMsg(d, kWindows, LM_QUERYSELECTION, static_cast<MPARAM>(LIT_FIRST), 0)));
    }
    // What the two fields show.
    static std::pair<std::string, std::string> fields(HWND d) {
        return {text(d, kPid), text(d, kProcess)};
    }
    // The helpers that build acts capture by value, because the act runs later, inside run(), when
    // the helper's own parameters are gone. The dialog's handle is known only then and comes as
    // the argument.
    static Act select(LONG index) {
        return [index](HWND d) { pmt::selectItem(item(d, kWindows), index); };
    }
    static Act click(USHORT id) {
        return [id](HWND d) { pmt::click(item(d, id)); };
    }
    static Act expectFields(std::string pid, std::string process) {
        return [pid, process](HWND d) { EXPECT_EQ(fields(d), std::make_pair(pid, process)); };
    }

    // Three windows of two programs, one of them kept out of task lists.
    void twoPrograms() {
        // Entries 0 and 2 belong to process 4711 and entry 1 to 4800; process 1 has no window. The
        // calls append, so a test that fills the fakes more than once has to clear them first.
        processes_.add(1, "/sbin/init");
        processes_.add(4711, "/usr/bin/editor", 3);
        processes_.add(4800, "/usr/bin/clock");
        switchList_.add("notes.txt - Editor", 4711);
        switchList_.add("Clock", 4800);
        switchList_.add("Find - Editor", 4711);
    }

    // signalled lists the ids ended through a hold on the process, terminated those ended by id
    // alone; the kill tests require the second to stay empty. GoogleTest builds a new fixture for
    // each test, so both fakes start fresh per test but not per row of a case table.
    fakes::FakeProcesses processes_;
    fakes::FakeSwitchList switchList_;
};

TEST_F(ProcessListDialogTest, OpensCentredWithEveryEntryAndTheFirstOneShown) {
    twoPrograms();
    switchList_.entries[1].listed = false; // all entries, whatever their visibility
    run({[&](HWND d) {
        SWP swp;
        WinQueryWindowPos(d, &swp);
        EXPECT_EQ(swp.x, (1024 - swp.cx) / 2);
        EXPECT_EQ(swp.y, (768 - swp.cy) / 2);
        char title[32];
        WinQueryWindowText(d, sizeof title, title);
        EXPECT_STREQ(title, "Veltrix v1.41 ");
        EXPECT_EQ(text(d, kTitle), "Process List");
        EXPECT_EQ(items(d, kWindows),
                  (std::vector<std::string>{"notes.txt - Editor", "Clock", "Find - Editor"}));
        // One name per process record, in snapshot order, never shown.
        EXPECT_EQ(items(d, kNames),
                  (std::vector<std::string>{"/sbin/init", "/usr/bin/editor", "/usr/bin/clock"}));
        EXPECT_FALSE(WinIsWindowVisible(item(d, kNames)));
        // Nothing has been clicked yet: the opening itself selects entry 0 and fills the fields
        // from it.
        EXPECT_EQ(selection(d), 0);
        EXPECT_EQ(fields(d), std::make_pair(std::string("4711"), std::string("/usr/bin/editor")));
        // Only the processes behind entries are held, once each.
        EXPECT_EQ(processes_.holdsOpen(), 2);
        pmt::pressEscape(d);
    }});
}

// Each row: the processes, one entry's process id, what the fields show.
TEST_F(ProcessListDialogTest, TheFieldsShowWhatIsKnownOfTheEntrysProcess) {
    struct Case {
        const char* name;
        std::vector<std::pair<ULONG, std::string>> processes;
        ULONG entryPid;
        std::string pid, process;
    };
    // 5 + 100 + 9 = 114 bytes, so the cut to 79 leaves "/opt/" and 74 of the p's.
    const std::string longPath = "/opt/" + std::string(100, 'p') + "/bin/tool";
    // 'é' is two bytes: the cut at 79 bytes would split the one at 78.
    const std::string accented = "/opt/" + std::string(73, 'a') + "\xC3\xA9\xC3\xA9";
    // Some rows guard close distinctions. 4194000 kept in 16 bits would show as 65232. An id
    // without a record (33) and a record without an executable (50) both show the id and no name,
    // while id 0 shows nothing at all, not "0". In the UTF-8 row \xE9 lacks its following bytes,
    // \xFF is never valid and \xC3 is cut short by the end, so each turns into one "?".
    const std::vector<Case> cases = {
        {"an ordinary process", {{10, "/bin/a"}, {20, "/usr/bin/b"}}, 20, "20", "/usr/bin/b"},
        {"an id beyond 16 bits",
         {{4'194'000, "/usr/bin/wide"}},
         4'194'000,
         "4194000",
         "/usr/bin/wide"},
        {"a process that ended before the snapshot", {{10, "/bin/a"}}, 33, "33", ""},
        {"another user's process: its executable cannot be read", {{50, ""}}, 50, "50", ""},
        {"a window without a process", {{10, "/bin/a"}}, 0, "", ""},
        {"blanks are kept", {{60, "/opt/My Tools/run me"}}, 60, "60", "/opt/My Tools/run me"},
        {"a line break or tab in the name shows as ?",
         {{61, "/tmp/evil\nname\there"}},
         61,
         "61",
         "/tmp/evil?name?here"},
        {"bytes that are no UTF-8 show as ?",
         {{62, "/tmp/caf\xE9-\xFF\xC3"}},
         62,
         "62",
         "/tmp/caf?-??"},
        {"a long path is cut to 79 characters", {{63, longPath}}, 63, "63", longPath.substr(0, 79)},
        {"the cut keeps whole characters", {{64, accented}}, 64, "64", accented.substr(0, 78)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An entry left from the row before would stay at index 0, and the fields would show that
        // one instead of this row's.
        processes_.table.clear();
        switchList_.entries.clear();
        for (const auto& [pid, exe] : c.processes)
            processes_.add(pid, exe);
        switchList_.add("window", c.entryPid);
        run({expectFields(c.pid, c.process), [](HWND d) { pmt::pressEscape(d); }});
    }
}

TEST_F(ProcessListDialogTest, ProcessZeroIsTheSystemAndKernelThreadsHaveNoName) {
    // Both this record and the next lack an executable, yet only id 0 gets "(System)": the id
    // decides, not the empty name. The nameless record still takes its place in the list.
    processes_.add(0, "");
    processes_.add(2, ""); // a kernel thread has no executable
    processes_.add(300, "/usr/bin/x");
    switchList_.add("x", 300);
    run({[&](HWND d) {
        EXPECT_EQ(items(d, kNames), (std::vector<std::string>{"(System)", "", "/usr/bin/x"}));
        pmt::pressEscape(d);
    }});
}

TEST_F(ProcessListDialogTest, EntriesOfOneProcessShowTheSameIdAndExecutable) {
    twoPrograms();
    // The first check alone would pass even if the fields never changed, since entry 2 shares its
    // process with entry 0. Going through entry 1 and back shows that they follow the selection.
    run({select(2), expectFields("4711", "/usr/bin/editor"), select(1),
         expectFields("4800", "/usr/bin/clock"), select(0), expectFields("4711", "/usr/bin/editor"),
         [](HWND d) { pmt::pressEscape(d); }});
}

TEST_F(ProcessListDialogTest, ADoubleClickAsksToKillAndNoLeavesTheDialogAsItWas) {
    twoPrograms();
    boxes_.expect(kProductTitle, "Are you sure you want to kill this process ?", kConfirmStyle,
                  MBID_NO);
    run({[](HWND d) { pmt::enterItem(item(d, kWindows), 1); },
         [&](HWND d) {
             // A failed ASSERT leaves only this lambda, so the click on Ok is skipped and run()
             // has to dismiss the dialog.
             ASSERT_EQ(boxes_.shown().size(), 1u) << "the double click asks first";
             EXPECT_EQ(boxes_.shown()[0].owner, d) << "the box is the dialog's";
             EXPECT_TRUE(switchList_.activated.empty()) << "a double click does not switch";
             EXPECT_TRUE(processes_.signalled.empty());
             EXPECT_EQ(selection(d), 1);
             EXPECT_EQ(fields(d),
                       std::make_pair(std::string("4800"), std::string("/usr/bin/clock")));
             pmt::click(item(d, DID_OK));
         }});
}

TEST_F(ProcessListDialogTest, YesEndsTheEntrysProcessAloneAndCloses) {
    struct Case {
        const char* name;
        Act ask; // with entry 1 ("Clock", process 4800) to be killed
    };
    const std::vector<Case> cases = {
        {"the Kill button",
         [](HWND d) {
             pmt::selectItem(item(d, kWindows), 1);
             pmt::click(item(d, kKill));
         }},
        {"a double click", [](HWND d) { pmt::enterItem(item(d, kWindows), 1); }},
        {"Enter in the list",
         [](HWND d) {
             pmt::selectItem(item(d, kWindows), 1);
             // LIT_NONE names no item, so the entry to be killed has to be selected beforehand.
             pmt::enterItem(item(d, kWindows), LIT_NONE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        processes_.table.clear();
        switchList_.entries.clear();
        processes_.signalled.clear();
        twoPrograms();
        boxes_.expect(kProductTitle, "Are you sure you want to kill this process ?", kConfirmStyle,
                      MBID_YES);
        EXPECT_EQ(run({c.ask}), 1u);
        EXPECT_EQ(processes_.signalled, (std::vector<ULONG>{4800}));
        EXPECT_TRUE(processes_.terminated.empty()) << "never by its id alone";
    }
}

TEST_F(ProcessListDialogTest, NothingIsRefusedThisProgramIncluded) {
    // The test's own process id stands for the program's. The fake merely records the kill, so the
    // test runs on and can check it.
    const ULONG self = static_cast<ULONG>(getpid());
    processes_.add(self, "/usr/bin/Veltrix3");
    switchList_.add("Veltrix v1.41 ", self);
    boxes_.expect(kProductTitle, "Are you sure you want to kill this process ?", kConfirmStyle,
                  MBID_YES);
    EXPECT_EQ(run({click(kKill)}), 1u);
    EXPECT_EQ(processes_.signalled, (std::vector<ULONG>{self}));
}

// What happens between the opening and the Yes decides: a process that
// ended is not looked for again, and whatever took its id is never hit.
TEST_F(ProcessListDialogTest, AKillReachesTheProcessOfTheSnapshotOrNone) {
    struct Case {
        const char* name;
        // Runs after the opening has taken its snapshot and before Kill is clicked.
        std::function<void(fakes::FakeProcesses&)> meanwhile;
        // Empty when no box follows the confirmation. That includes a process that has already
        // ended: the dialog closes without a word.
        std::optional<std::string> box; // what the user is told
        std::vector<ULONG> signalled;
    };
    const std::vector<Case> cases = {
        {"it still runs", [](fakes::FakeProcesses&) {}, std::nullopt, {4800}},
        {"it ended",
         [](fakes::FakeProcesses& p) {
             std::erase_if(p.table, [](auto& f) { return f.pid == 4800; });
         },
         std::nullopt,
         {}},
        {"it ended and another took its id",
         [](fakes::FakeProcesses& p) {
             std::erase_if(p.table, [](auto& f) { return f.pid == 4800; });
             // The newcomer has the same id and the same executable; only its start time differs.
             // A check of id or name would take it for the process of the snapshot.
             p.add(4800, "/usr/bin/clock").startTicks = 99999;
         },
         std::nullopt,
         {}},
        {"it is another user's",
         [](fakes::FakeProcesses& p) { p.refused[4800] = ERROR_ACCESS_DENIED; },
         "The process was not killed: you are not allowed to end it.",
         {}},
        {"the system cannot end it",
         [](fakes::FakeProcesses& p) { p.refused[4800] = ERROR_NOT_SUPPORTED; },
         "The process was not killed.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        processes_.table.clear();
        processes_.refused.clear();
        processes_.signalled.clear();
        switchList_.entries.clear();
        twoPrograms();
        boxes_.expect(kProductTitle, "Are you sure you want to kill this process ?", kConfirmStyle,
                      MBID_YES);
        // Queued after the confirmation, as the result is told only once Yes has been answered.
        if (c.box) boxes_.expect(kProductTitle, *c.box, MB_OK | MB_WARNING, MBID_OK);
        EXPECT_EQ(run({select(1),
                       [&](HWND d) {
                           c.meanwhile(processes_);
                           pmt::click(item(d, kKill));
                       }}),
                  1u)
            << "the dialog closes whatever the result";
        EXPECT_EQ(processes_.signalled, c.signalled);
        EXPECT_TRUE(processes_.terminated.empty());
        // Checked in each round, so that a box that never came is reported under its own row.
        boxes_.verifyDone();
    }
}

TEST_F(ProcessListDialogTest, AProcessThatEndedBeforeTheSnapshotIsNotLookedFor) {
    switchList_.add("gone", 777); // no record of 777
    processes_.add(10, "/bin/a");
    boxes_.expect(kProductTitle, "Are you sure you want to kill this process ?", kConfirmStyle,
                  MBID_YES);
    // The question is still asked and answered with Yes, but no process was held for 777 at the
    // opening, so nothing may be signalled, although the id now has a record.
    run({[&](HWND d) {
        // Its id is given to a new process after the snapshot.
        processes_.add(777, "/usr/bin/newcomer");
        pmt::click(item(d, kKill));
    }});
    EXPECT_TRUE(processes_.signalled.empty());
    EXPECT_TRUE(processes_.terminated.empty());
}

TEST_F(ProcessListDialogTest, AWindowWithoutAProcessCannotBeKilledAndSaysSo) {
    switchList_.add("remote window", 0);
    processes_.add(0, ""); // "(System)" is no window's process
    boxes_.expect(kProductTitle, "The process of this window is not known, so it cannot be killed.",
                  MB_OK | MB_INFORMATION, MBID_OK);
    // Entry id 0 means no process and must not be matched with the record of id 0. No confirmation
    // comes first, and the dialog stays open after the message, which is why a third act has to
    // close it.
    EXPECT_EQ(run({expectFields("", ""), click(kKill),
                   [&](HWND d) {
                       EXPECT_TRUE(processes_.signalled.empty());
                       pmt::pressEscape(d);
                   }}),
              DID_CANCEL);
}

TEST_F(ProcessListDialogTest, SwitchToBringsTheEntrysProgramForwardAndCloses) {
    twoPrograms();
    EXPECT_EQ(run({select(2), click(kSwitchTo)}), 1u);
    // 3 is the switch list's own number for the third entry, neither its index 2 nor its process
    // id. The process id could not tell the two Editor windows apart.
    EXPECT_EQ(switchList_.activated, (std::vector<std::uint64_t>{3}));
    EXPECT_TRUE(processes_.signalled.empty());
    // A window that went meanwhile: nothing to switch to, the dialog closes all the same.
    switchList_.activateResult = false;
    EXPECT_EQ(run({click(kSwitchTo)}), 1u);
}

TEST_F(ProcessListDialogTest, WithoutEntriesKillAndSwitchToDoNothing) {
    processes_.add(10, "/bin/a");
    // No box is expected, and neither button may close the dialog: the fourth act still has to
    // find it open.
    EXPECT_EQ(run({expectFields("", ""), click(kKill), click(kSwitchTo),
                   [&](HWND d) {
                       EXPECT_EQ(selection(d), LIT_NONE);
                       EXPECT_TRUE(switchList_.activated.empty());
                       pmt::click(item(d, DID_OK));
                   }}),
              1u);
}

TEST_F(ProcessListDialogTest, OkEscAndCloseEndIt) {
    twoPrograms();
    EXPECT_EQ(run({click(DID_OK)}), 1u);
    EXPECT_EQ(run({[](HWND d) { pmt::pressEscape(d); }}), DID_CANCEL);
    // Posted, not sent, so the dialog handles it from its own message loop after the act has
    // returned. It ends with the same result as Esc.
    EXPECT_EQ(run({[](HWND d) { WinPostMsg(d, WM_CLOSE, 0, 0); }}), DID_CANCEL);
    EXPECT_EQ(run({[](HWND d) { pmt::pressEnter(d); }}), 1u) << "Ok is the default button";
    EXPECT_TRUE(processes_.signalled.empty());
    EXPECT_TRUE(switchList_.activated.empty());
}

TEST_F(ProcessListDialogTest, EachOpeningTakesFreshSnapshots) {
    twoPrograms();
    run({[](HWND d) { pmt::pressEscape(d); }});
    switchList_.entries.erase(switchList_.entries.begin());
    // Index 1 is the editor's record, after that of process 1. With the first entry gone, "Find -
    // Editor" moves from index 2 to 1, and its fields must show the new path.
    processes_.table[1].executable = "/usr/bin/editor-2";
    run({[&](HWND d) {
             EXPECT_EQ(items(d, kWindows), (std::vector<std::string>{"Clock", "Find - Editor"}));
             // Only a window was removed, so all three process records are still there.
             EXPECT_EQ(items(d, kNames).size(), 3u);
             pmt::selectItem(item(d, kWindows), 1);
         },
         expectFields("4711", "/usr/bin/editor-2"), [](HWND d) { pmt::pressEscape(d); }});
}

// More processes than the text's table of 1000, and more than a list box
// holds: each is still found.
TEST_F(ProcessListDialogTest, EveryProcessIsFoundHoweverManyThereAre) {
    // Record i has id 100 + i, so 1600 is at index 1500, past the first 1000, and 33000 is at
    // index 32900, above 32767, the highest signed 16-bit index.
    for (ULONG i = 0; i < 33000; ++i)
        processes_.add(100 + i, "/usr/bin/p" + std::to_string(i));
    switchList_.add("late", 100 + 1500);
    switchList_.add("later", 100 + 32900);
    run({expectFields("1600", "/usr/bin/p1500"), select(1),
         expectFields("33000", "/usr/bin/p32900"), [](HWND d) { pmt::pressEscape(d); }});
}

} // namespace
