// Accelerator tables: the key rule on the program's own table, and table
// handles loaded, set on a frame and destroyed.
#include "tests/harness/pm_harness.h"

#include "platform/pm/accel.h"
#include "platform/pm/menu.h"
#include "platform/pm/resources.h"
#include "resources/veltrix_resources.h"

using namespace testing_pm;
using platform::pm::KeyPress;

namespace {

// No window stands behind this handle. The translation only copies it into the resulting message,
// so these tests need no window system.
constexpr HWND kTarget = 0x4242;

KeyPress vkey(USHORT vk) {
    KeyPress k;
    k.vkey = vk;
    return k;
}
KeyPress ctrlChar(char c) {
    KeyPress k;
    k.ch = static_cast<USHORT>(c);
    k.ctrl = true;
    return k;
}

TEST(TranslateAccelerator, TheMainTableAnswersItsKeysOnly) {
    registerVeltrixResources();
    const platform::pm::AccelTable* table = platform::pm::findAccelTable(0, ID_MAIN_WINDOW);
    ASSERT_NE(table, nullptr);

    // The key is taken by value, so a case changes its own copy and can be built from a ready-made
    // key in one expression.
    auto with = [](KeyPress k, auto change) {
        change(k);
        return k;
    };
    struct Case {
        const char* name;
        KeyPress key;
        std::optional<USHORT> command;
    };
    // Letters match in both cases and with Shift held, as long as Ctrl is down and Alt is not.
    // Function keys are stricter: an extra Shift or Ctrl, or the release of the key, gives no
    // command.
    const Case cases[] = {
        {"F3", vkey(VK_F3), 271},
        {"F5", vkey(VK_F5), 114},
        {"Ctrl+S", ctrlChar('S'), 381},
        {"Ctrl+s", ctrlChar('s'), 381},
        {"Ctrl+Shift+S", with(ctrlChar('S'), [](KeyPress& k) { k.shift = true; }), 381},
        {"Ctrl+m", ctrlChar('m'), 382},
        {"Ctrl+P", ctrlChar('P'), 383},
        {"Ctrl+w", ctrlChar('w'), 385},
        {"Ctrl+T", ctrlChar('T'), 386},
        {"Ctrl+o", ctrlChar('o'), 387},
        {"s alone", with(ctrlChar('s'), [](KeyPress& k) { k.ctrl = false; }), std::nullopt},
        {"Ctrl+Alt+s", with(ctrlChar('s'), [](KeyPress& k) { k.alt = true; }), std::nullopt},
        {"Ctrl+x", ctrlChar('x'), std::nullopt},
        {"Shift+F3", with(vkey(VK_F3), [](KeyPress& k) { k.shift = true; }), std::nullopt},
        {"Ctrl+F5", with(vkey(VK_F5), [](KeyPress& k) { k.ctrl = true; }), std::nullopt},
        {"F3 released", with(vkey(VK_F3), [](KeyPress& k) { k.keyUp = true; }), std::nullopt},
        {"F4", vkey(VK_F4), std::nullopt},
    };
    for (const Case& c : cases) {
        auto m = platform::pm::translateAccelerator(*table, kTarget, c.key);
        // The assertion ends the test when just one side has a value, so past the next line both
        // the message and the expected command can be read.
        ASSERT_EQ(m.has_value(), c.command.has_value()) << c.name;
        if (!m) continue;
        EXPECT_EQ(m->hwnd, kTarget) << c.name;
        EXPECT_EQ(m->msg, WM_COMMAND) << c.name;
        EXPECT_EQ(m->mp1, MPFROMSHORT(*c.command)) << c.name;
        EXPECT_EQ(m->mp2, MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE)) << c.name;
    }
}

TEST(TranslateAccelerator, FlaggedEntriesSendSystemCommandsAndHelp) {
    // F1 is listed twice, first for help and then as a plain command, to show that the order of
    // the entries decides. The 'q' entry asks for Shift explicitly, so the bare letter must not
    // match.
    const platform::pm::AccelTable table{{{AF_VIRTUALKEY | AF_SYSCOMMAND, VK_F4, 0x8004},
                                          {AF_VIRTUALKEY | AF_HELP, VK_F1, 0},
                                          {AF_CHAR | AF_SHIFT, 'q', 9},
                                          {AF_VIRTUALKEY, VK_F1, 1}}};
    EXPECT_EQ(platform::pm::translateAccelerator(table, kTarget, vkey(VK_F4))->msg, WM_SYSCOMMAND);
    // The first matching entry wins.
    EXPECT_EQ(platform::pm::translateAccelerator(table, kTarget, vkey(VK_F1))->msg, WM_HELP);
    KeyPress q;
    q.ch = 'q';
    EXPECT_FALSE(platform::pm::translateAccelerator(table, kTarget, q));
    q.shift = true;
    EXPECT_EQ(platform::pm::translateAccelerator(table, kTarget, q)->mp1, MPFROMSHORT(9));
    KeyPress nothing; // neither character nor virtual key
    // The entry's key is 0 and so is the character of an empty key press. Comparing the two alone
    // would match, so a press without a character has to be turned away first.
    EXPECT_FALSE(platform::pm::translateAccelerator(platform::pm::AccelTable{{{AF_CHAR, 0, 5}}},
                                                    kTarget, nothing));
}

// Provides a hidden frame that starts without an accelerator table, so a handle found on it later
// was set by the test.
class AccelHandleTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        registerVeltrixResources();
        ASSERT_TRUE(WinRegisterClass(hab_, "Plain", WinDefWindowProc, 0, 0));
        ULONG flags = FCF_BORDER;
        HWND client = 0;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Plain", "F", 0, 0, 256, &client);
    }
    HWND frame_ = 0;
};

TEST_F(AccelHandleTest, ATableIsLoadedSetOnAFrameAndDestroyed) {
    EXPECT_EQ(WinLoadAccelTable(hab_, 0, 999), NULLHANDLE);
    const HACCEL haccel = WinLoadAccelTable(hab_, 0, ID_MAIN_WINDOW);
    ASSERT_NE(haccel, NULLHANDLE);
    EXPECT_EQ(platform::pm::accelTableOf(haccel)->entries.size(), 14u);
    EXPECT_EQ(WinQueryAccelTable(hab_, frame_), NULLHANDLE);
    EXPECT_TRUE(WinSetAccelTable(hab_, haccel, frame_));
    EXPECT_EQ(WinQueryAccelTable(hab_, frame_), haccel);
    // A handle that was never loaded is refused. The table's own handle is still valid at this
    // point and is destroyed next.
    EXPECT_FALSE(WinSetAccelTable(hab_, 0x777, frame_));
    EXPECT_TRUE(WinDestroyAccelTable(haccel));
    // Destroying a table also takes it off the frame that uses it; otherwise the frame would go on
    // handing out a dead handle. A second destruction finds nothing and fails.
    EXPECT_EQ(WinQueryAccelTable(hab_, frame_), NULLHANDLE);
    EXPECT_EQ(platform::pm::accelTableOf(haccel), nullptr);
    EXPECT_FALSE(WinDestroyAccelTable(haccel));
}

TEST_F(AccelHandleTest, TablesEndWithTheWindowSystem) {
    const HACCEL haccel = WinLoadAccelTable(hab_, 0, ID_MAIN_WINDOW);
    WinSetAccelTable(hab_, haccel, frame_);
    WinTerminate(hab_);
    auto driver = std::make_unique<platform::pm::NullDriver>(&clock_);
    // The plain pointer is taken before ownership moves to the platform. It replaces the fixture's
    // pointer to the old driver, and the handles below are renewed likewise, so that the fixture
    // can finish with a live session.
    driver_ = driver.get();
    platform::pm::useDriver(std::move(driver));
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    boxes_.install();
    EXPECT_EQ(platform::pm::accelTableOf(haccel), nullptr);
    // Handles start again from the same numbers in a new session.
    ASSERT_TRUE(WinRegisterClass(hab_, "Plain", WinDefWindowProc, 0, 0));
    ULONG flags = FCF_BORDER;
    HWND client = 0;
    const HWND again =
        WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Plain", "F", 0, 0, 256, &client);
    // The new frame can carry the same number as the old one. A table assignment remembered by
    // number alone would show up here.
    EXPECT_EQ(WinQueryAccelTable(hab_, again), NULLHANDLE);
}

} // namespace
