// The product information dialog in the whole program (test driver): its
// template and bitmaps, what it shows and publishes while open, the
// sampling it holds back, the animation's cycles and how they carry on
// from one opening to the next, and opening it from the logging window.
#include "controller/commands.h"
#include "dialogs/product_info.h"
#include "monitor/log_link.h"
#include "monitor/main_window.h"
#include "monitor/sampler.h"
#include "platform/pm/bitmap.h"
#include "platform/pm/dialog.h"
#include "platform/pm/menu.h"
#include "resources/veltrix_resources.h"
#include "resources/xpm.h"
#include "settings/settings.h"
#include "tests/support/fake_dos.h"
#include "tests/support/log_stub.h"
#include "tests/support/program_fixture.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace testing_pm;
namespace pmt = platform::pm::testing;
using platform::pm::ControlInk;
using platform::pm::ControlKind;
using Step = ControlInk::Step;

namespace {

using Act = std::function<void(HWND dialog)>;

// Stands in for the logging window: its command 259 opens the dialog
// through the record, or brings an open one to the front.
struct LogWindow {
    // Both handles stay 0 until createWin runs, which is how TearDown knows whether there is a
    // window to destroy. The frame is what gets activated, and the client is what receives the
    // commands.
    HWND frame = 0, client = 0;
    // The program's own record, borrowed and not copied, so a handle the dialog publishes there is
    // seen here at the next command.
    LogWinParams* block = nullptr;
    // What WinDlgBox returned, written only after the dialog has ended. It starts at 0, so a 1
    // also proves that this window made the call.
    ULONG result = 0;
};
// A global because the window procedure and the createWin callback are plain functions with no
// fixture to reach. SetUp replaces it with a fresh one for each test.
LogWindow logWindow;

// The open call is modal: WinDlgBox returns only when the dialog ends, so this procedure is
// entered again while its first call is still waiting. The second command then finds
// hwndProductInfo set and takes the activation branch instead of opening another dialog.
MRESULT logWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == IDM_PRODUCT_INFO_IN_HELP) {
        LogWinParams& p = *logWindow.block;
        if (p.hwndProductInfo)
            WinSetActiveWindow(HWND_DESKTOP, p.hwndProductInfo);
        else
            logWindow.result = WinDlgBox(HWND_DESKTOP, hwnd, p.pfnProductInfoDlg, NULLHANDLE,
                                         IDD_PRODUCT_INFO, nullptr);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Plays the logging module's part in opening its window: it keeps the record for later commands,
// creates the frame and its client, and hands the client back. The record is stored before the
// window is created, so a command reaching the procedure finds a valid pointer.
void logWindowCreateWin(LogWinParams* block) {
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
    logWindow.block = block;
    logWindow.frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "LogWindow", "Log", 0,
                                         NULLHANDLE, 0, &logWindow.client);
    // The client and not the frame goes into the record, since commands are sent to the client.
    block->hwndLog = logWindow.client;
}

// Runs the whole program against a fake clock and drives, with a dialog driven by a list of acts.
// The dialog is modal, so a test can't act on it after the opening call returns; script() instead
// feeds in one act per idle call from inside the dialog's own loop.
class ProductInfoTest : public ProgramTest {
  protected:
    // Order matters here: the profile, the animation state and the log stub are all in place
    // before start(), so the program begins from known values. The clock moves only at the end,
    // once the fake drive and its swap file exist.
    void SetUp() override {
        ProgramTest::SetUp();
        // RefreshTime is the sampling interval in milliseconds. The tests that count samples rely
        // on its being 2000.
        writeProfile("[VeltrixV3]\nNoINIFile=0\nWhatsNew1.40=0\nLoggingWindow=0\nRefreshTime=2000\n");
        // The animation state outlives the dialog, so without this a test would begin at whatever
        // frame the previous one had reached.
        productInfoAnimation = ProductInfoAnimation{};
        logWindow = LogWindow{};
        fakes::logStubModule() = fakes::LogStubModule{};
        fakes::logStubModule().createWin = logWindowCreateWin;
        // The class has to be registered before logWindowCreateWin can create a window of it, and
        // hab_ is available only after the base SetUp.
        ASSERT_TRUE(WinRegisterClass(hab_, "LogWindow", logWindowProc, 0, 0));
        start();
        drives_.emplace();
        fakes::FakeDrive& s = drives_->drive('S');
        s.totalUnits = 1000;
        s.freeUnits = 500;
        drives_->setFile("S:\\SWAP\\SWAPPER.DAT", 4096);
        run(2500); // past the start-up: sampling every 2 s
    }
    // The idle hook goes first, so that no leftover script runs while windows are being destroyed.
    // The log window is destroyed before the link is told it has closed, and the fake drives are
    // dropped before the base class finishes its own teardown.
    void TearDown() override {
        pmt::setDialogIdleHook(nullptr);
        destroyProgramWindows();
        // The handle may be 0 if the test never opened the log, or stale if the window has already
        // gone with the program's windows, so both are checked.
        if (logWindow.frame && WinIsWindow(hab_, logWindow.frame))
            WinDestroyWindow(logWindow.frame);
        LogLink_OnClosed();
        fakes::useLogStub(fakes::LogStub::Absent);
        drives_.reset();
        ProgramTest::TearDown();
    }

    // Runs `open` (which opens the dialog and returns when it ends), taking
    // one act each time the dialog waits for the user; the last act must
    // end it.
    void script(const std::function<void()>& open, std::vector<Act> acts) {
        // The index and the acts are locals captured by reference. That works because open()
        // returns only after the dialog has ended and the hook is cleared before this function
        // returns.
        std::size_t next = 0;
        pmt::setDialogIdleHook([&](HWND dlg) {
            // Kept so that a test can still ask about the handle after the dialog has gone.
            dialog_ = dlg;
            if (next < acts.size()) {
                // The index moves on before the act runs, so if an act makes the dialog idle
                // again, the nested call takes the following act and doesn't repeat this one.
                acts[next++](dlg);
            } else {
                ADD_FAILURE() << "the dialog is still open after the script";
                // Without this dismissal a script that is too short would leave the modal loop
                // waiting for ever, and the test would hang instead of failing.
                WinDismissDlg(dlg, 0);
            }
        });
        open();
        pmt::setDialogIdleHook(nullptr);
        // The opposite failure: a dialog that never opened, or closed early, leaves acts unused.
        // Their checks would otherwise be skipped without a word.
        EXPECT_EQ(next, acts.size()) << "the dialog ended before the script did";
    }
    // The command is sent and not posted, so WinSendMsg returns only after the dialog it opened
    // has ended, as script() requires.
    void fromMenu(USHORT command, std::vector<Act> acts) {
        script([&] { WinSendMsg(client_, WM_COMMAND, MPFROMSHORT(command),
                                MPFROM2SHORT(CMDSRC_MENU, FALSE)); },
               std::move(acts));
    }
    // Time passes while the dialog is up: one animation step, or more.
    Act wait(std::uint64_t ms) {
        // Only the clock moves here; the timers that have come due are dispatched by the dialog's
        // own loop after the hook returns. However long the wait, it therefore gives at most one
        // animation step.
        return [this, ms](HWND) { clock_.advance(ms); };
    }
    // A timer that is late fires once, so each step gets its own wait.
    Act ticks(int n) {
        return [this, n](HWND) {
            for (int i = 0; i < n; ++i) {
                // Advancing by exactly one step and dispatching at once makes the count exact:
                // ticks(4) gives four steps, where a single wait of four steps would give one.
                clock_.advance(kProductInfoStepMs);
                dispatchPending();
            }
        };
    }
    // The control is looked up when the act runs, because the dialog doesn't exist yet when the
    // script is written.
    static Act press(USHORT id) {
        return [id](HWND d) { pmt::click(WinWindowFromID(d, id)); };
    }
    static Act escape() {
        return [](HWND d) { pmt::pressEscape(d); };
    }

    // Gives what has been drawn over a control since it last repainted, oldest first. A control
    // with no record gives an empty list, the same as one that has not been drawn on.
    std::vector<Step> inkOf(HWND dlg, USHORT id) const {
        const auto* ink = driver_->ink(WinWindowFromID(dlg, id));
        return ink ? ink->steps : std::vector<Step>{};
    }
    // The bitmap a static shows now: its last ink, else its own.
    ULONG shownBitmap(HWND dlg, USHORT id) const {
        // Ink lies on top of the control's own picture, so the last step decides. Before the first
        // animation step there is no ink and the bitmap from the template is reported; 0 means
        // that there is neither.
        const std::vector<Step> ink = inkOf(dlg, id);
        if (!ink.empty() && ink.back().kind == Step::Kind::Bitmap) return ink.back().bitmap->id;
        const auto* c = driver_->control(WinWindowFromID(dlg, id));
        return c && c->description.bitmap ? c->description.bitmap->id : 0;
    }
    // Reduces the title's ink to its pattern symbols in drawing order, checking on the way that
    // each step is a pattern laid on with the OR mix. A step of another kind fails the test but is
    // still listed.
    std::vector<LONG> shimmerPatterns(HWND dlg) const {
        std::vector<LONG> patterns;
        for (const Step& s : inkOf(dlg, IDC_INFO_TITLE)) {
            EXPECT_EQ(s.kind, Step::Kind::Pattern);
            EXPECT_EQ(s.rop, platform::pm::kRopPatternOr);
            patterns.push_back(s.pattern.symbol);
        }
        return patterns;
    }

    // Optional so that SetUp can install the fake after the program has started and TearDown can
    // remove it at a chosen moment, not when the fixture is destroyed.
    std::optional<fakes::FakeFileSystem> drives_;
    HWND dialog_ = NULLHANDLE;
};

} // namespace

TEST(ProductInfoResources, TheTemplateAndTheBitmapsAreAsDescribed) {
    registerVeltrixResources();
    const platform::pm::DialogTemplate* t = platform::pm::findDialogTemplate(0, IDD_PRODUCT_INFO);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->title, "Veltrix v1.41 ");
    EXPECT_EQ(t->frameFlags, FCF_DLGBORDER) << "no title bar, no system menu";
    EXPECT_EQ((std::vector<SHORT>{t->cx, t->cy}), (std::vector<SHORT>{270, 176}));
    struct Item {
        USHORT id;
        SHORT x, y, cx, cy;
        bool visible;
        std::string text;
    };
    // Listed in template order, because the comparison below goes by index. The tests on items 0,
    // 1 and 7 further down depend on the same order.
    const Item items[] = {
        {601, 70, 152, 130, 12, true, "Veltrix v1.41 "},
        {307, 71, 142, 130, 8, true, ""},
        {263, 20, 150, 18, 15, false, "#910"},
        {306, 228, 150, 18, 15, false, "#910"},
        {267, 20, 26, 21, 16, true, "#269"},
        {266, 228, 26, 21, 16, true, "#269"},
        {314, 123, 84, 21, 16, false, "#900"},
        {315, 98, 5, 75, 14, false, "Ok"},
    };
    // An assertion and not an expectation: with a different count the loop would index past the
    // end of the expected items.
    ASSERT_EQ(t->items.size(), std::size(items));
    for (std::size_t i = 0; i < t->items.size(); ++i) {
        const platform::pm::DialogItem& d = t->items[i];
        const Item& e = items[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(d.id, e.id);
        EXPECT_EQ((std::vector<SHORT>{d.x, d.y, d.cx, d.cy}),
                  (std::vector<SHORT>{e.x, e.y, e.cx, e.cy}));
        // Most of the pictures and the button start hidden in the template. The dialog shows them
        // as it opens, which the menu test checks.
        EXPECT_EQ((d.style & WS_VISIBLE) != 0, e.visible);
        EXPECT_EQ(d.text, e.text);
    }
    EXPECT_EQ(t->items[0].font, "16.Helv");
    EXPECT_EQ(t->items[0].style & (ES_CENTER | ES_READONLY), ES_CENTER | ES_READONLY);
    EXPECT_EQ(t->items[1].font, "2.System VIO");
    EXPECT_EQ(t->items[1].style & DT_CENTER, DT_CENTER);
    EXPECT_NE(t->items[7].style & BS_DEFAULT, 0u);

    struct Bitmap {
        ULONG id;
        LONG size;
        USHORT bits;
    };
    std::vector<Bitmap> bitmaps = {{263, 32, 4}, {268, 32, 4}, {269, 32, 4},
                                   {270, 32, 4}, {306, 32, 4}, {910, 32, 4}};
    // The ten centre frames are 45 pixels square with 8 bits a pixel, except 904, which has 4.
    for (ULONG id = 900; id <= 909; ++id)
        bitmaps.push_back({id, 45, static_cast<USHORT>(id == 904 ? 4 : 8)});
    for (const Bitmap& b : bitmaps) {
        SCOPED_TRACE(b.id);
        const platform::pm::SharedBitmap image = platform::pm::findBitmap(0, b.id);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ((std::vector<LONG>{image->cx, image->cy}), (std::vector<LONG>{b.size, b.size}));
        EXPECT_EQ(image->bitCount, b.bits);
        EXPECT_LE(image->palette.size(), b.bits == 4 ? 16u : 256u);
        if (b.bits == 8) {
            // A picture with 16 colours or fewer would fit in 4 bits, so an 8-bit one has to use
            // more than that to justify its depth.
            EXPECT_GT(image->palette.size(), 16u) << "it needs its 256 colours";
        }
    }
}

TEST(ProductInfoResources, MalformedPicturesAreRefused) {
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        bool good;
    };
    // The first line of each picture gives width, height, number of colours and characters per
    // pixel. So "2 2 2 1" calls for two colour lines and two rows of two characters, five lines in
    // all; "rows missing" has four.
    const Case cases[] = {
        {"two colours, two rows", {"2 2 2 1", "a c #FF0000", "b c #0000FF", "ab", "ba"}, true},
        {"a row too short", {"2 2 2 1", "a c #FF0000", "b c #0000FF", "ab", "b"}, false},
        {"a pixel of no colour", {"2 2 2 1", "a c #FF0000", "b c #0000FF", "ab", "bz"}, false},
        {"a colour twice", {"2 2 2 1", "a c #FF0000", "a c #0000FF", "aa", "aa"}, false},
        {"a colour by name", {"1 1 1 1", "a c red", "a"}, false},
        {"rows missing", {"2 2 2 1", "a c #FF0000", "b c #0000FF", "ab"}, false},
        {"no size", {"x y 2 1"}, false},
        {"more than 256 colours", {"1 1 300 2"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto b = veltrix_resources::bitmapFromXpm(c.lines.data(), c.lines.size());
        ASSERT_EQ(b.has_value(), c.good);
        // The pixel checks below describe the one good picture, so a second good case would need
        // the same size and colours.
        if (!b) continue;
        EXPECT_EQ(b->bitCount, 4);
        // Rows go from the bottom up: the lower left pixel is the last row's first.
        EXPECT_EQ(b->rgbAt(0, 0), 0x0000FFu);
        // The last row is "ba": b is blue at x 0 and a is red at x 1. The row above it, "ab", puts
        // red at (0, 1).
        EXPECT_EQ(b->rgbAt(1, 0), 0xFF0000u);
        EXPECT_EQ(b->rgbAt(0, 1), 0xFF0000u);
    }
}

// Both menu items open it: centred, published in the record, the title in
// green on white, the build time shown, the hidden statics shown, and the
// main window's sampling held back until it ends.
TEST_F(ProductInfoTest, OpenFromTheMenuHoldsSamplingBackUntilOk) {
    for (USHORT command : {IDM_PRODUCT_INFO_IN_HELP, IDM_PRODUCT_INFO}) {
        SCOPED_TRACE(command);
        // Taken in the first act and compared after the long wait and again after closing, so it
        // has to live outside the acts.
        unsigned long samples = 0;
        fromMenu(command,
                 {[&](HWND d) {
                      SWP swp;
                      WinQueryWindowPos(d, &swp);
                      // The fake desktop is 1024 by 768, and the integer division rounds an odd
                      // remainder down.
                      EXPECT_EQ(swp.x, (1024 - swp.cx) / 2);
                      EXPECT_EQ(swp.y, (768 - swp.cy) / 2);
                      EXPECT_EQ(gLogWinParams.hwndProductInfo, d);
                      EXPECT_TRUE(fInfoDialogOpen) << "the main window's focus changes are ignored";
                      EXPECT_EQ(WinQueryWindow(d, QW_OWNER), client_);
                      char text[40] = "";
                      WinQueryDlgItemText(d, IDC_INFO_BUILD_TIME, sizeof text, text);
                      EXPECT_STREQ(text, "Fri Jan 10 11:29:22 1997");
                      const auto& title =
                          driver_->control(WinWindowFromID(d, IDC_INFO_TITLE))->description;
                      EXPECT_EQ(title.text, "Veltrix v1.41 ");
                      EXPECT_EQ(title.foreground, 0x00FF00u);
                      EXPECT_EQ(title.background, 0xFFFFFFu);
                      EXPECT_EQ(title.font, "16.Helv");
                      EXPECT_EQ(title.alignment, platform::pm::TextAlignment::Centre);
                      for (USHORT id : {IDC_INFO_TOP_LEFT, IDC_INFO_TOP_RIGHT, IDC_INFO_CENTRE,
                                        IDC_INFO_OK, IDC_INFO_BOTTOM_LEFT, IDC_INFO_BOTTOM_RIGHT})
                          EXPECT_TRUE(WinIsWindowVisible(WinWindowFromID(d, id))) << id;
                      EXPECT_EQ(shownBitmap(d, IDC_INFO_TOP_LEFT), IDB_MARK) << "until the first step";
                      samples = sampleState.sampleCount;
                  },
                  wait(7000),
                  [&](HWND) {
                      EXPECT_EQ(sampleState.sampleCount, samples) << "no samples while it is open";
                  },
                  press(IDC_INFO_OK)});
        EXPECT_FALSE(fInfoDialogOpen);
        EXPECT_EQ(gLogWinParams.hwndProductInfo, NULLHANDLE);
        EXPECT_FALSE(WinIsWindow(hab_, dialog_));
        // Sampling starts a full new interval when the dialog ends: nothing after 1999 ms, one
        // sample by 2001 and a second by 4001. The time spent in the dialog counts for nothing, so
        // no sample comes early to catch up.
        run(1999);
        EXPECT_EQ(sampleState.sampleCount, samples) << "the configured interval, from the end";
        run(2);
        EXPECT_EQ(sampleState.sampleCount, samples + 1);
        run(2000);
        EXPECT_EQ(sampleState.sampleCount, samples + 2);
    }
}

// The 5000 ms wait spans two sampling intervals, so an unchanged count shows that sampling was
// really held back. Escape must restart it just as the button does.
TEST_F(ProductInfoTest, EscapeEndsItTooAndSamplingResumes) {
    unsigned long samples = 0;
    fromMenu(IDM_PRODUCT_INFO_IN_HELP,
             {[&](HWND) { samples = sampleState.sampleCount; }, wait(5000), escape()});
    EXPECT_EQ(sampleState.sampleCount, samples);
    EXPECT_EQ(gLogWinParams.hwndProductInfo, NULLHANDLE);
    run(2001);
    EXPECT_EQ(sampleState.sampleCount, samples + 1);
}

// Each step: both corners the same frame of 268 to 270, the centre the next
// of 900 to 909, the top images changing sides at the first step and every
// seventh after it, and the title's patterns piling up until the seventh
// step has the field repaint.
TEST_F(ProductInfoTest, EachStepAdvancesEveryAnimationByOne) {
    // What should be visible after one step. The two corners share a field because they always
    // have to match.
    struct Row {
        ULONG corner, centre, topLeft, topRight;
        std::vector<LONG> shimmer;
    };
    // The stored frames start at 268 and 900, and the first step already shows the next ones, 269
    // and 901. The corners wrap from 270 to 268 at the third step, and the centre from 909 to 900
    // at the tenth. Ten rows therefore cover a full centre cycle, and the eighth covers the second
    // change of sides.
    const std::vector<Row> rows = {
        {269, 901, 306, 263, {3}},
        {270, 902, 306, 263, {3, 3}},
        {268, 903, 306, 263, {3, 3, 4}},
        {269, 904, 306, 263, {3, 3, 4, 4}},
        {270, 905, 306, 263, {3, 3, 4, 4, 5}},
        {268, 906, 306, 263, {3, 3, 4, 4, 5, 5}},
        {269, 907, 306, 263, {}}, // the seventh: dense 6, then the field repaints
        {270, 908, 263, 306, {3}},
        {268, 909, 263, 306, {3, 3}},
        {269, 900, 263, 306, {3, 3, 4}},
    };
    std::vector<Act> acts;
    // Two acts per row, one to step and one to look, so the checks see the dialog after the step's
    // timer has been handled. The index is captured by value because the acts run after this loop
    // has ended.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        acts.push_back(ticks(1));
        acts.push_back([&, i](HWND d) {
            SCOPED_TRACE(i + 1);
            const Row& r = rows[i];
            EXPECT_EQ(shownBitmap(d, IDC_INFO_BOTTOM_LEFT), r.corner);
            EXPECT_EQ(shownBitmap(d, IDC_INFO_BOTTOM_RIGHT), r.corner);
            EXPECT_EQ(shownBitmap(d, IDC_INFO_CENTRE), r.centre);
            EXPECT_EQ(shownBitmap(d, IDC_INFO_TOP_LEFT), r.topLeft);
            EXPECT_EQ(shownBitmap(d, IDC_INFO_TOP_RIGHT), r.topRight);
            EXPECT_EQ(shimmerPatterns(d), r.shimmer);
            EXPECT_EQ(inkOf(d, IDC_INFO_BOTTOM_LEFT).size(), 1u) << "each frame covers the last";
        });
    }
    acts.push_back([&](HWND d) {
        // The patterns fill the field but 3 pixels all round; drawn at the
        // static's lower left corner, at natural size.
        RECTL field;
        WinQueryWindowRect(WinWindowFromID(d, IDC_INFO_TITLE), &field);
        const Step s = inkOf(d, IDC_INFO_TITLE).front();
        EXPECT_EQ(s.rect, (RECTL{3, 3, field.xRight - 3, field.yTop - 3}));
        const Step b = inkOf(d, IDC_INFO_CENTRE).front();
        EXPECT_EQ(b.from, (POINTL{0, 0}));
        EXPECT_EQ(b.bitmap->cx, 45);
    });
    acts.push_back(press(IDC_INFO_OK));
    fromMenu(IDM_PRODUCT_INFO_IN_HELP, acts);
}

// The animation's place is the program's: closed, nothing moves; opened
// again, it goes on from there.
TEST_F(ProductInfoTest, OpenedAgainTheAnimationsCarryOnWhereTheyStopped) {
    // The four steps show corners 269, 270, 268 and 269 and centres 901 to 904. The state holds
    // the frames for the next step, hence 270 and 905. The sides changed at step one, and the
    // counter has reached 3 in the three steps since.
    fromMenu(IDM_PRODUCT_INFO_IN_HELP, {ticks(4), press(IDC_INFO_OK)});
    const ProductInfoAnimation after4 = productInfoAnimation;
    EXPECT_EQ(after4.leftFrame, 270u);
    EXPECT_EQ(after4.centreFrame, 905u);
    EXPECT_EQ(after4.swapCounter, 3);
    EXPECT_EQ(after4.shimmerStep, 4);
    run(5000);
    EXPECT_EQ(productInfoAnimation.leftFrame, after4.leftFrame) << "nothing runs once closed";
    EXPECT_EQ(productInfoAnimation.shimmerStep, after4.shimmerStep);

    fromMenu(IDM_PRODUCT_INFO_IN_HELP,
             {ticks(1),
              [&](HWND d) {
                  EXPECT_EQ(shownBitmap(d, IDC_INFO_BOTTOM_LEFT), 270u);
                  EXPECT_EQ(shownBitmap(d, IDC_INFO_CENTRE), 905u);
                  // The new window has a clean title, so only the fifth step's pattern is on it,
                  // not the four drawn before closing. That it is the fifth one and not the first
                  // shows that the step count was kept.
                  EXPECT_EQ(shimmerPatterns(d), (std::vector<LONG>{PATSYM_DENSE5}));
                  EXPECT_EQ(shownBitmap(d, IDC_INFO_TOP_LEFT), IDB_MARK)
                      << "the sides change again only at the seventh step";
              },
              ticks(3),
              [&](HWND d) { EXPECT_EQ(shownBitmap(d, IDC_INFO_TOP_LEFT), IDB_DRIVE); },
              escape()});
}

// The logging window opens it through the record, as its owner; asking
// again from either window while it is open brings it to the front.
TEST_F(ProductInfoTest, TheLoggingWindowOpensItOrBringsTheOpenOneForward) {
    fakes::useLogStub(fakes::LogStub::Working);
    WinSendMsg(client_, WM_COMMAND, MPFROMSHORT(IDM_LOG_OPEN), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    ASSERT_NE(logWindow.client, NULLHANDLE);
    EXPECT_EQ(gLogWinParams.pfnProductInfoDlg, &ProductInfoDlgProc);
    unsigned long samples = 0;
    // Counts live frames by title. The driver also lists destroyed frames, and the main window is
    // left out by its handle in case it bears the same title.
    const auto dialogsOpen = [this] {
        int n = 0;
        for (const auto& [hwnd, f] : driver_->frames())
            if (!f.destroyed && f.description.title == "Veltrix v1.41 " && hwnd != frame_) ++n;
        return n;
    };
    script(
        [&] {
            // Posted, then dispatched: the dialog's modal loop runs inside dispatchPending(),
            // which returns only when the dialog has ended.
            WinPostMsg(logWindow.client, WM_COMMAND, MPFROMSHORT(IDM_PRODUCT_INFO_IN_HELP), 0);
            dispatchPending();
        },
        {[&](HWND d) {
             EXPECT_EQ(WinQueryWindow(d, QW_OWNER), logWindow.client);
             EXPECT_EQ(gLogWinParams.hwndProductInfo, d);
             EXPECT_FALSE(fInfoDialogOpen) << "the main window did not open it";
             samples = sampleState.sampleCount;
             // Another window is made active first, here and before the main window's command
             // below. Otherwise the dialog would be active already and the check would prove
             // nothing.
             WinSetActiveWindow(HWND_DESKTOP, logWindow.frame);
             WinSendMsg(logWindow.client, WM_COMMAND, MPFROMSHORT(IDM_PRODUCT_INFO_IN_HELP), 0);
             EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), d);
             WinSetActiveWindow(HWND_DESKTOP, frame_);
             WinSendMsg(client_, WM_COMMAND, MPFROMSHORT(IDM_PRODUCT_INFO_IN_HELP),
                        MPFROM2SHORT(CMDSRC_MENU, FALSE));
             EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), d);
             EXPECT_EQ(dialogsOpen(), 1);
             EXPECT_FALSE(fInfoDialogOpen);
         },
         wait(4500),
         [&](HWND) { EXPECT_EQ(sampleState.sampleCount, samples); }, press(IDC_INFO_OK)});
    EXPECT_EQ(logWindow.result, 1u);
    EXPECT_EQ(gLogWinParams.hwndProductInfo, NULLHANDLE);
    run(2001);
    EXPECT_EQ(sampleState.sampleCount, samples + 1);
}
