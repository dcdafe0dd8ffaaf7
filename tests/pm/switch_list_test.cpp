// The switch list on the test driver: without a desktop it lists the
// program's own frames that asked for a task-list entry; a test's list
// replaces the desktop's. Titles are cut to whole characters and shown on
// one line; handles stay with their windows.
#include "platform/pm/switch_list.h"

#include "platform/pm/printable.h"
#include "tests/harness/pm_harness.h"
#include "tests/support/fake_switch_list.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace testing_pm;

namespace {

// Makes frames or fills a fake list, reads the entries through WinQuerySwitchList and switches
// with the handles found in them. The fixture remembers the frames it made and destroys those
// still alive at the end. While a FakeSwitchList exists, queries and switches go to it and the
// program's own frames are not listed; once it is destroyed they are listed again and its handles
// no longer work. The last test needs no window and checks printableText alone, for the
// replacement of bytes and the cut at a limit.
MRESULT plainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The whole list, as a caller takes it: the count, then the entries.
std::vector<SWENTRY> switchList() {
    // Without a buffer the call only counts. The block is then sized for the count field and that
    // many entries, so the list must stay the same between the two calls.
    const ULONG count = WinQuerySwitchList(0, nullptr, 0);
    std::vector<BYTE> block(sizeof(ULONG) + count * sizeof(SWENTRY));
    const ULONG stored = WinQuerySwitchList(0, reinterpret_cast<SWBLOCK*>(block.data()),
                                            static_cast<ULONG>(block.size()));
    EXPECT_EQ(stored, count);
    std::vector<SWENTRY> out(stored);
    // Entries are copied out as bytes, which asks nothing of their alignment inside the block.
    for (ULONG i = 0; i < stored; ++i)
        std::memcpy(&out[i], block.data() + offsetof(SWBLOCK, aswentry) + i * sizeof(SWENTRY),
                    sizeof(SWENTRY));
    return out;
}

std::vector<std::string> titles(const std::vector<SWENTRY>& entries) {
    std::vector<std::string> out;
    for (const SWENTRY& e : entries)
        out.push_back(e.swctl.szSwtitle);
    return out;
}

class SwitchListTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        ASSERT_TRUE(WinRegisterClass(hab_, "Plain", plainProc, 0, 0));
    }
    void TearDown() override {
        // A test may have destroyed a frame itself, as the first one does, so only handles that
        // still name a window are destroyed here.
        for (HWND f : frames_)
            if (WinIsWindow(hab_, f)) WinDestroyWindow(f);
        PmTest::TearDown();
    }
    // The flags arrive by value because window creation takes a pointer to them. The frame is
    // noted for TearDown; its client handle is not needed.
    HWND frame(const char* title, ULONG flags, bool visible = true) {
        HWND client = 0;
        const HWND f = WinCreateStdWindow(HWND_DESKTOP, visible ? WS_VISIBLE : 0, &flags, "Plain",
                                          title, 0, 0, 0, &client);
        frames_.push_back(f);
        return f;
    }
    std::vector<HWND> frames_;
};

TEST_F(SwitchListTest, WithoutADesktopItListsTheFramesThatAskedForAnEntry) {
    const HWND main = frame("Main window", FCF_TITLEBAR | FCF_TASKLIST);
    frame("No entry", FCF_TITLEBAR);
    const HWND hidden = frame("Hidden", FCF_TASKLIST, false);
    const std::vector<SWENTRY> entries = switchList();
    // Fatal, because the entries are indexed below. The hidden frame counts: asking for an entry
    // decides, not being visible.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(titles(entries), (std::vector<std::string>{"Main window", "Hidden"}));
    EXPECT_EQ(entries[0].swctl.hwnd, main);
    EXPECT_EQ(entries[1].swctl.hwnd, hidden);
    for (const SWENTRY& e : entries) {
        EXPECT_EQ(e.swctl.idProcess, static_cast<ULONG>(getpid()));
        EXPECT_NE(e.hswitch, 0u);
        EXPECT_EQ(e.swctl.fbJump, SWL_JUMPABLE);
    }
    EXPECT_NE(entries[0].hswitch, entries[1].hswitch);
    // A window keeps its handle from one look to the next; one that goes leaves the list.
    WinDestroyWindow(main);
    const std::vector<SWENTRY> later = switchList();
    ASSERT_EQ(later.size(), 1u);
    // The handle belongs to the window and not to its place in the list: the hidden frame has
    // moved from second to first and keeps its handle.
    EXPECT_EQ(later[0].hswitch, entries[1].hswitch);
    EXPECT_NE(WinSwitchToProgram(entries[0].hswitch), 0u) << "its window has gone";
}

TEST_F(SwitchListTest, ABufferHoldsWhatFits) {
    frame("one", FCF_TASKLIST);
    frame("two", FCF_TASKLIST);
    frame("three", FCF_TASKLIST);
    EXPECT_EQ(WinQuerySwitchList(0, nullptr, 0), 3u);
    // Room for the count, two entries and 50 bytes more, too few for a third entry. The filler
    // shows whether the last of these bytes was written.
    std::vector<BYTE> block(sizeof(ULONG) + 2 * sizeof(SWENTRY) + 50, 0xEE);
    auto* b = reinterpret_cast<SWBLOCK*>(block.data());
    // With a buffer the answer is the number of entries stored, 2, and not the 3 in the list.
    EXPECT_EQ(WinQuerySwitchList(0, b, static_cast<ULONG>(block.size())), 2u);
    EXPECT_EQ(b->cswentry, 2u);
    EXPECT_EQ(block.back(), 0xEE) << "nothing written past the two entries";
    // Too small for one entry: only the count is answered.
    std::vector<BYTE> tiny(sizeof(ULONG) + sizeof(SWENTRY) - 1, 0xEE);
    // One byte short of a single entry, the call answers as if it had no buffer, with the full
    // count of 3, and leaves the first byte of the block as it was.
    EXPECT_EQ(WinQuerySwitchList(0, reinterpret_cast<SWBLOCK*>(tiny.data()),
                                 static_cast<ULONG>(tiny.size())),
              3u);
    EXPECT_EQ(tiny[0], 0xEE);
}

TEST_F(SwitchListTest, SwitchingToAFrameShowsAndActivatesIt) {
    const HWND a = frame("a", FCF_TASKLIST);
    const HWND b = frame("b", FCF_TASKLIST, false);
    // The first frame is made active on purpose, so that finding the second one active later can
    // only come from the switch.
    WinSetActiveWindow(HWND_DESKTOP, a);
    const std::vector<SWENTRY> entries = switchList();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(WinSwitchToProgram(entries[1].hswitch), 0u);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), b);
    EXPECT_TRUE(WinIsWindowVisible(b));
    // Zero means success, so both a null handle and one that was never given out must answer
    // something else.
    EXPECT_NE(WinSwitchToProgram(0), 0u);
    EXPECT_NE(WinSwitchToProgram(0xFFFFFF), 0u);
}

TEST_F(SwitchListTest, TitlesAreCutToWholeCharactersAndShownOnOneLine) {
    fakes::FakeSwitchList fake;
    // A title keeps at most 63 bytes. These are 61 + 3 = 64, and a cut at 63 would leave two bytes
    // of the last character, so all of it goes and the 61 letters remain.
    const std::string euros =
        std::string(61, 'x') + "\xE2\x82\xAC"; // 64 bytes, the last 3 one character
    fake.add(std::string(100, 'a'), 1);
    fake.add(euros, 2);
    fake.add("two\nlines\tand a tab", 3);
    // Neither byte forms a valid UTF-8 character here, so each becomes one question mark.
    fake.add("caf\xE9 \xFF", 4);
    fake.add("", 0);
    const std::vector<SWENTRY> entries = switchList();
    EXPECT_EQ(titles(entries), (std::vector<std::string>{std::string(63, 'a'), std::string(61, 'x'),
                                                         "two?lines?and a tab", "caf? ?", ""}));
    EXPECT_EQ(entries[4].swctl.idProcess, 0u) << "a window without a pid says so";
}

TEST_F(SwitchListTest, ATestsListReplacesTheDesktopsUntilItGoes) {
    frame("own", FCF_TASKLIST);
    // Declared outside the block so that the handle can be tried once the fake list has gone.
    HSWITCH first = 0;
    {
        fakes::FakeSwitchList fake;
        fake.add("elsewhere", 1234);
        fake.add("dock", 1235);
        // An entry that is not listed still appears in the answer, marked SWL_INVISIBLE.
        fake.entries[1].listed = false;
        const std::vector<SWENTRY> entries = switchList();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].swctl.idProcess, 1234u);
        EXPECT_EQ(entries[0].swctl.hwnd, 0u) << "not one of ours";
        EXPECT_EQ(entries[0].swctl.uchVisibility, SWL_VISIBLE);
        EXPECT_EQ(entries[1].swctl.uchVisibility, SWL_INVISIBLE);
        first = entries[0].hswitch;
        EXPECT_EQ(WinSwitchToProgram(first), 0u);
        EXPECT_EQ(fake.activated, (std::vector<std::uint64_t>{1}));
        // When the window cannot be activated, the caller gets an error although the handle is
        // still good.
        fake.activateResult = false;
        EXPECT_NE(WinSwitchToProgram(first), 0u);
    }
    EXPECT_EQ(titles(switchList()), (std::vector<std::string>{"own"}));
    EXPECT_NE(WinSwitchToProgram(first), 0u) << "the test's list has gone";
}

TEST(PrintableText, ControlCharactersAndBrokenUtf8BecomeQuestionMarks) {
    struct Case {
        const char* name;
        std::string in;
        // The limit counts bytes, not characters: with a limit of 4, two letters and a three-byte
        // character come to 5, so only the letters stay.
        std::size_t limit;
        std::string out;
    };
    // Each byte of a broken sequence gives its own question mark, so the three bytes of a
    // surrogate give three, while a C1 control is one valid two-byte character and gives one. Some
    // literals are split after an escape because a following b or d would be read as another hex
    // digit of it.
    const std::vector<Case> cases = {
        {"plain", "/usr/bin/editor", 79, "/usr/bin/editor"},
        {"blanks stay", "My Program  2", 79, "My Program  2"},
        {"two- to four-byte characters stay", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 79,
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"line break, tab, DEL",
         "a\nb\tc\x7F"
         "d",
         79, "a?b?c?d"},
        {"C1 control",
         "a\xC2\x85"
         "b",
         79, "a?b"},
        {"Latin-1 byte", "caf\xE9", 79, "caf?"},
        {"overlong slash", "\xC0\xAF", 79, "??"},
        {"surrogate", "\xED\xA0\x80", 79, "???"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 79, "????"},
        {"cut short at the end", "ab\xE2\x82", 79, "ab??"},
        {"cut to the limit", "abcdef", 4, "abcd"},
        {"the cut keeps whole characters", "ab\xE2\x82\xAC", 4, "ab"},
        {"empty", "", 79, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::pm::printableText(c.in, c.limit), c.out);
    }
}

} // namespace
