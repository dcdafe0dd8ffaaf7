// The help manager: the library format, finding the library, creating an
// instance, and WM_HELP and the help commands routed to panels.
#include "tests/harness/pm_harness.h"

#include "platform/dos/drives.h"
#include "platform/pm/help.h"
#include "platform/pm/menu.h"
#include "platform/pm/null_help.h"
#include "resources/veltrix_resources.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <optional>
#include <string>

using namespace testing_pm;
using platform::pm::HelpViewerLog;
using test_support::ScopedEnv;
using test_support::TempDir;

namespace {

// Checks help from text to screen. The HelpSource tests pass strings through the source parser,
// the library reader and writer, and the HTML functions, while HelpSearch puts files on disk and
// asks which one is found. The HelpTest fixture then builds a window with a recording viewer, so
// that what an instance shows lands in log_ and the tests can read panel numbers, titles and HTML
// back from there. Its tests send messages to windows or to the instance and compare the last
// entry in the log. The viewer has to be set before an instance is created, and the instance has
// to be associated with the frame before the windows can get help.
constexpr const char* kTitle = "Veltrix v1.41 ";

// The first line marks the text as a library. The same panels without it are a source, which the
// library reader refuses.
const std::string kSmallLibrary = "VELTRIX-HELP-LIBRARY 1\n:panel 2101 From HELP\nhello\n";

TEST(HelpSource, MistakesAreReportedWithTheirLine) {
    struct Case {
        const char* source;
        const char* error;
    };
    // A number out of range gets the same message as no number at all: 70000 is above 65535, the
    // largest 16-bit value. ":panels" makes sure the directive is matched as a whole word and not
    // by its beginning.
    const Case cases[] = {
        {"stray text\n:panel 1 A\n", "line 1: text outside a panel"},
        {":panel 1 A\n:panel 1 B\n", "line 2: panel 1 already defined at line 1"},
        {":panel 1\n", "line 1: panel 1 has no title"},
        {":panel x A\n", "line 1: a panel needs a number from 0 to 65535"},
        {":panel 70000 A\n", "line 1: a panel needs a number from 0 to 65535"},
        {":panels 1 A\n", "line 1: unknown directive \":panels 1 A\""},
        {":panel 1 A\nsee [[2]]\n", "line 2: link to panel 2, which does not exist"},
        {":panel 1 A\nsee [[1\n", "line 2: a link must read [[id]] or [[id|text]]"},
        {":panel 1 A\nsee [[1|]]\n", "line 2: a link must read [[id]] or [[id|text]]"},
    };
    for (const Case& c : cases) {
        auto parsed = platform::pm::parseHelpSource(c.source);
        // Both halves matter: a mistake must leave no library behind as well as give its message.
        EXPECT_FALSE(parsed.library) << c.source;
        EXPECT_EQ(parsed.error, c.error) << c.source;
    }
}

// Parses a source, writes it as a library, reads that back and compares titles and text, so the
// writer and the reader must agree on the format.
TEST(HelpSource, ALibraryReadsBackAsItsSource) {
    // Panel 2 links to panel 1 before panel 1 is defined, so links can be judged only once the
    // whole source is read. The title line ends in two spaces and a carriage return, and all three
    // must go for the title to equal "Second".
    const char* source = "# comment\n\n:panel 2 Second  \r\n\nSee [[1]].\n\n- a\n- b\n\n"
                         ":panel 1 First\nText\n";
    auto parsed = platform::pm::parseHelpSource(source);
    // Stops the test here on failure, since the next line dereferences the library.
    ASSERT_TRUE(parsed.library) << parsed.error;
    const platform::pm::HelpLibrary& lib = *parsed.library;
    ASSERT_EQ(lib.panels.size(), 2u);
    EXPECT_EQ(lib.find(2)->title, "Second");
    // Blank lines around a panel's text go; the ones inside stay.
    EXPECT_EQ(lib.find(2)->body, (std::vector<std::string>{"See [[1]].", "", "- a", "- b"}));

    auto again = platform::pm::readHelpLibrary(platform::pm::writeHelpLibrary(lib));
    ASSERT_TRUE(again.library) << again.error;
    EXPECT_EQ(again.library->find(2)->body, lib.find(2)->body);
    EXPECT_EQ(again.library->find(1)->title, "First");
    EXPECT_FALSE(platform::pm::readHelpLibrary(source).library); // a source is no library
    EXPECT_FALSE(platform::pm::readHelpLibrary("").library);
}

// Covers escaping, joining of lines and both link forms at once. "[[2]]" takes the title of panel
// 2 as its text, escaped like any other, while "[[2|that]]" brings its own. A line that follows a
// list item without a blank line belongs to that item, which is why "After." ends up inside the
// second one.
TEST(HelpSource, PanelsBecomeEscapedHtmlWithLinks) {
    auto parsed = platform::pm::parseHelpSource(
        ":panel 1 A & B\nSizes <1 KB> are\nshown. [[2]] or [[2|that]].\n\n- one\n  more\n- two\n"
        "After.\n:panel 2 Other \"panel\"\n");
    ASSERT_TRUE(parsed.library) << parsed.error;
    EXPECT_EQ(platform::pm::panelHtml(*parsed.library, parsed.library->panels[0]),
              "<h2>A &amp; B</h2>\n"
              "<p>Sizes &lt;1 KB&gt; are shown. <a href=\"panel:2\">Other &quot;panel&quot;</a> or "
              "<a href=\"panel:2\">that</a>.</p>\n"
              "<ul>\n<li>one more</li>\n<li>two After.</li></ul>\n");
    // The index escapes titles too, hence the search for the escaped form of "A & B".
    const std::string index = platform::pm::indexHtml(*parsed.library);
    EXPECT_LT(index.find("A &amp; B"), index.find("Other"));
}

TEST(HelpSource, DamagedLibrariesAreRefusedOrReadWithoutHarm) {
    // A file named like the library may be cut short or be something else.
    const std::string whole = "VELTRIX-HELP-LIBRARY 1\n:panel 1 One\nSee [[2|two]] and [[2]].\n"
                              "- item\n\n:panel 2 Two\nText\n";
    ASSERT_TRUE(platform::pm::readHelpLibrary(whole).library);
    // A fixed seed gives the same damage on each run, so a failure can be repeated.
    unsigned seed = 1;
    // Runs from the empty text up to and including the whole one, so a cut falls inside the first
    // line, inside a directive and inside a link.
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        std::string damaged = whole.substr(0, cut);
        auto parsed = platform::pm::readHelpLibrary(damaged);
        if (parsed.library) {
            // The HTML is thrown away. Building it makes the code follow the links of a library
            // that was cut short but still accepted.
            for (const auto& panel : parsed.library->panels)
                platform::pm::panelHtml(*parsed.library, panel);
        } else {
            // A refusal has to say why, whatever the cut.
            EXPECT_FALSE(parsed.error.empty());
        }
        // The damage adds up: up to eight bytes are overwritten in the same string, and the reader
        // is tried after each. An empty string is skipped because the index below takes a
        // remainder by its size.
        for (int flip = 0; flip < 8 && !damaged.empty(); ++flip) {
            // Unsigned arithmetic wraps around by definition, so the overflow here is harmless.
            // The remainder picks the position and bits 16 to 23 give the new byte.
            seed = seed * 1103515245u + 12345u;
            damaged[seed % damaged.size()] = static_cast<char>(seed >> 16);
            auto garbled = platform::pm::readHelpLibrary(damaged);
            // No result is expected either way, as a changed letter in a title still leaves a
            // valid library. The reader and the index only have to come back.
            if (garbled.library) platform::pm::indexHtml(*garbled.library);
        }
    }
}

TEST(HelpSearch, HelpDirectoriesComeFirstThenTheProgramsDirectory) {
    TempDir tmp;
    tmp.write("drive/books/veltrix.hlp", kSmallLibrary); // other case, on a drive
    tmp.write("linux/Veltrix.HLP", kSmallLibrary);
    tmp.mkdir("dironly/Veltrix.HLP"); // a directory of that name does not count
    ScopedEnv drives("VELTRIX_DRIVES", "H=" + tmp.path() + "/drive");
    // The drive table is read again after each change of VELTRIX_DRIVES, here and at the end of
    // the test.
    platform::drives::reload();
    {
        // Four entries in order: a blank one, a directory holding only a directory of the wanted
        // name, the mapped drive, and a plain path. The first two are passed over and the third
        // wins, although the fourth has a file too. BOOKS and Veltrix.HLP must match the
        // lower-case names on disk.
        ScopedEnv help("HELP", " ;" + tmp.path() + "/dironly;H:\\BOOKS;" + tmp.path() + "/linux");
        EXPECT_EQ(platform::pm::findHelpLibrary("Veltrix.HLP"),
                  tmp.path() + "/drive/books/veltrix.hlp");
    }
    {
        // An entry on a drive that is not mapped is skipped without ending the search.
        ScopedEnv help("HELP", "Q:\\UNMAPPED;" + tmp.path() + "/linux");
        EXPECT_EQ(platform::pm::findHelpLibrary("Veltrix.HLP"), tmp.path() + "/linux/Veltrix.HLP");
    }
    {
        // Nothing along HELP: the library built next to this test program.
        ScopedEnv help("HELP", tmp.path() + "/dironly");
        auto found = platform::pm::findHelpLibrary("Veltrix.HLP");
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->ends_with("/bin/Veltrix.HLP")) << *found;
        EXPECT_FALSE(platform::pm::findHelpLibrary("Nowhere.HLP"));
    }
    // A name that carries its own path is found at that path, in Linux form or with a drive
    // letter.
    EXPECT_EQ(platform::pm::findHelpLibrary(tmp.path() + "/linux/Veltrix.HLP"),
              tmp.path() + "/linux/Veltrix.HLP");
    EXPECT_EQ(platform::pm::findHelpLibrary("H:\\BOOKS\\VELTRIX.HLP"),
              tmp.path() + "/drive/books/veltrix.hlp");
    // Clears the mapping and reloads, so that H: does not stay mapped for tests that run later in
    // the process.
    ScopedEnv noDrives("VELTRIX_DRIVES", nullptr);
    platform::drives::reload();
}

// The main window's stand-in: a client that answers the keys-help query.
MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The number is the panel to show for keys help. The tests expect the same 427 in the log,
    // which proves that the answer came from this window.
    if (msg == HM_QUERY_KEYS_HELP) return 427;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Gives each test a frame with a client, and a viewer that records instead of drawing. Instances
// are left to the tests, since some need creation to fail.
class HelpTest : public PmTest {
  protected:
    // The base class goes first because registering the class needs its hab_.
    void SetUp() override {
        PmTest::SetUp();
        registerVeltrixResources();
        platform::pm::useHelpViewer(platform::pm::recordingHelpViewer(log_));
        ASSERT_TRUE(WinRegisterClass(hab_, "Client", clientProc, 0, 0));
        ULONG flags = FCF_BORDER;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Client", kTitle, 0, 0, 256, &client_);
        ASSERT_NE(frame_, NULLHANDLE);
    }
    void TearDown() override {
        PmTest::TearDown(); // the window system takes the instance and its viewer along
        // Comes after the base class has torn the windows down. The recording viewer is tied to
        // log_, a member of this fixture, so the next test must not inherit it.
        platform::pm::useHelpViewer(nullptr);
    }

    // Keeps pointers and copies no text, so the library name must live until the instance is
    // created. ulReturnCode is not set here, which lets a test preset it.
    HELPINIT init(const char* library = "Veltrix.HLP") {
        HELPINIT hi;
        hi.idHelpTable = ID_HELP_TABLE;
        hi.pszHelpWindowTitle = kTitle;
        hi.pszHelpLibraryName = library;
        return hi;
    }

    // Uses EXPECT and not ASSERT because a fatal assertion returns without a value and does not
    // compile in a function that has one.
    HWND createAssociated() {
        HELPINIT hi = init();
        const HWND help = WinCreateHelpInstance(hab_, &hi);
        EXPECT_EQ(hi.ulReturnCode, 0u);
        EXPECT_TRUE(WinAssociateHelpInstance(help, frame_));
        return help;
    }

    // Empty when nothing was shown, and also when the last thing shown was the index, which has no
    // panel number. Panel 0 is a real panel and stays distinct from both.
    std::optional<USHORT> lastPanel() const {
        if (log_.shown.empty()) return std::nullopt;
        return log_.shown.back().panelId;
    }

    // Without HELP the search falls through to the library beside the test program, so the user's
    // environment cannot change the results.
    ScopedEnv noHelpPath_{"HELP", nullptr};
    HelpViewerLog log_;
    HWND frame_ = 0;
    HWND client_ = 0;
};

// Three ways to fail, each giving a null handle and a return code of its own: no library file, a
// file that is not a library, and an unknown help table.
TEST_F(HelpTest, AnInstanceNeedsItsLibraryAndTables) {
    HELPINIT missing = init("Missing.HLP");
    EXPECT_EQ(WinCreateHelpInstance(hab_, &missing), NULLHANDLE);
    EXPECT_EQ(missing.ulReturnCode, HMERR_OPEN_LIB_FILE);

    TempDir tmp;
    const std::string broken = tmp.write("Broken.HLP", ":panel 1 not a library\n");
    HELPINIT unreadable = init(broken.c_str());
    EXPECT_EQ(WinCreateHelpInstance(hab_, &unreadable), NULLHANDLE);
    EXPECT_EQ(unreadable.ulReturnCode, HMERR_READ_LIB_FILE);

    HELPINIT noTable = init();
    noTable.idHelpTable = 4711;
    EXPECT_EQ(WinCreateHelpInstance(hab_, &noTable), NULLHANDLE);
    EXPECT_EQ(noTable.ulReturnCode, HMERR_HELPTABLE_UNDEFINE);

    HELPINIT good = init();
    // A stale code shows that success resets the field to 0.
    good.ulReturnCode = 99;
    const HWND help = WinCreateHelpInstance(hab_, &good);
    EXPECT_NE(help, NULLHANDLE);
    EXPECT_EQ(good.ulReturnCode, 0u);
    EXPECT_TRUE(log_.shown.empty()); // nothing is shown until asked
}

TEST_F(HelpTest, PanelsAreShownByIdInTheTitledWindow) {
    const HWND help = createAssociated();
    EXPECT_EQ(WinSendMsg(help, HM_DISPLAY_HELP, 7002, HM_RESOURCEID), 0u);
    ASSERT_EQ(log_.shown.size(), 1u);
    EXPECT_EQ(log_.shown[0].windowTitle, kTitle);
    EXPECT_EQ(log_.shown[0].panelTitle, "Welcome to Veltrix");
    EXPECT_NE(log_.shown[0].html.find("<h2>Welcome to Veltrix</h2>"), std::string::npos);

    EXPECT_EQ(WinSendMsg(help, HM_DISPLAY_HELP, 0, 0), 0u); // using help
    EXPECT_EQ(lastPanel(), 0);
    // An unknown number and a panel asked for by name both return the error and leave the viewer
    // alone, so the count below stays at 2.
    EXPECT_EQ(WinSendMsg(help, HM_DISPLAY_HELP, 6, HM_RESOURCEID), HMERR_PANEL_NOT_FOUND);
    EXPECT_EQ(WinSendMsg(help, HM_DISPLAY_HELP, MPFROMP("name"), HM_PANELNAME),
              HMERR_PANEL_NOT_FOUND);
    EXPECT_EQ(log_.shown.size(), 2u);

    // Following a link and asking for the index go through the instance.
    log_.callbacks.openPanel(2103);
    EXPECT_EQ(lastPanel(), 2103);
    log_.callbacks.openIndex();
    EXPECT_EQ(log_.shown.back().panelTitle, "Index");
    EXPECT_FALSE(lastPanel());
    EXPECT_EQ(WinSendMsg(help, HM_DISMISS_WINDOW, 0, 0), 0u);
    EXPECT_FALSE(log_.open);
}

// The same message to different windows must reach different panels, depending on the window, its
// owners and the item.
TEST_F(HelpTest, HelpOnAnItemFindsItsPanelThroughTheTables) {
    createAssociated();
    // A process list dialog (id 200) owned by the main window, with a control.
    const HWND dialog = WinCreateWindow(HWND_DESKTOP, "Client", kTitle, 0, 0, 0, 0, 0, client_,
                                        HWND_TOP, 200, nullptr, nullptr);
    const HWND control = WinCreateWindow(dialog, "Client", "", 0, 0, 0, 0, 0, dialog, HWND_TOP, 201,
                                         nullptr, nullptr);
    const HWND popup = WinLoadMenu(frame_, 0, ID_POPUP_MENU);

    struct Case {
        HWND to;
        USHORT item;
        USHORT panel;
    };
    // Item 9999 has no entry and falls back to 2101. Item 1 sent to the control falls back to 8001
    // and not to 2101, so the dialog's general help comes before that of the main window that owns
    // it.
    const Case cases[] = {
        {client_, 430, 2177},  {client_, 272, 2102}, {client_, 273, 2103}, {client_, 405, 2158},
        {frame_, 271, 2201},   {popup, 386, 2191}, // a menu routes to its owner
        {client_, 9999, 2101},                     // no entry: the window's general help
        {control, 201, 8004},  {dialog, 205, 8005},  {control, 1, 8001},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WinSendMsg(c.to, WM_HELP, MPFROMSHORT(c.item), MPFROM2SHORT(CMDSRC_MENU, 0)), 0u);
        EXPECT_EQ(lastPanel(), c.panel) << "item " << c.item;
    }
}

TEST_F(HelpTest, HelpSystemCommandsAskTheWindowForItsKeysPanel) {
    const HWND help = createAssociated();
    driver_->clearMessages();
    WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_HELPKEYS), MPFROM2SHORT(CMDSRC_MENU, 0));
    // The command goes to the frame, but the question about the keys panel goes to its client.
    EXPECT_TRUE(sequenceMatches(
        driver_->messages(), {{Sent, frame_, WM_SYSCOMMAND}, {Sent, client_, HM_QUERY_KEYS_HELP}}));
    EXPECT_EQ(lastPanel(), 427);
    WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_HELPEXTENDED), 0);
    EXPECT_EQ(lastPanel(), 2101);
    WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_HELPINDEX), 0);
    EXPECT_EQ(log_.shown.back().panelTitle, "Index");
    const auto shown = log_.shown.size();
    WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(0x8001), 0); // not a help command
    EXPECT_EQ(log_.shown.size(), shown);
    // The same through the instance, for the frame associated last.
    EXPECT_EQ(WinSendMsg(help, HM_KEYS_HELP, 0, 0), 0u);
    EXPECT_EQ(lastPanel(), 427);
    EXPECT_EQ(WinSendMsg(help, HM_EXT_HELP, 0, 0), 0u);
    EXPECT_EQ(lastPanel(), 2101);
    EXPECT_FALSE(WinAssociateHelpInstance(help, client_)); // not a top-level window
}

TEST_F(HelpTest, WindowsWithoutAnInstanceGetNoHelp) {
    const HWND help = createAssociated();
    // Another program window, not associated.
    HWND otherClient = 0;
    ULONG flags = FCF_BORDER;
    // Same class, same flags and same id as the fixture's window, so the missing association is
    // the only thing that can withhold help.
    WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Client", "Other", 0, 0, 256, &otherClient);
    WinSendMsg(otherClient, WM_HELP, MPFROMSHORT(272), 0);
    EXPECT_TRUE(log_.shown.empty());
    EXPECT_EQ(WinQueryHelpInstance(otherClient), NULLHANDLE);
    EXPECT_EQ(WinQueryHelpInstance(client_), help);

    // A null instance undoes the association. The instance itself lives on and is associated again
    // below.
    EXPECT_TRUE(WinAssociateHelpInstance(NULLHANDLE, frame_));
    WinSendMsg(client_, WM_HELP, MPFROMSHORT(272), 0);
    EXPECT_TRUE(log_.shown.empty());

    WinAssociateHelpInstance(help, frame_);
    WinSendMsg(client_, WM_HELP, MPFROMSHORT(272), 0);
    EXPECT_TRUE(log_.open);
    EXPECT_TRUE(WinDestroyHelpInstance(help));
    EXPECT_FALSE(log_.open); // the help window goes with its instance
    EXPECT_EQ(log_.closes, 1);
    // The frame was still associated when its instance was destroyed. The request must be dropped,
    // so the count stays at the one panel shown before.
    WinSendMsg(client_, WM_HELP, MPFROMSHORT(273), 0);
    EXPECT_EQ(log_.shown.size(), 1u);
    // A handle that was already destroyed is refused.
    EXPECT_FALSE(WinDestroyHelpInstance(help));
}

} // namespace
