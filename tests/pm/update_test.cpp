// What gets painted, on the test driver: invalid areas and the rectangle
// WinBeginPaint answers, scrolling a window's pixels, painting at once, and
// a text static whose subclass paints it.
#include "tests/harness/pm_harness.h"

#include "platform/pm/dialog.h"
#include "platform/pm/gpi.h"
#include "platform/pm/presparam.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <functional>
#include <string>
#include <vector>

using namespace testing_pm;
using platform::pm::DrawOp;

namespace {

// What each WM_PAINT of the client was asked to paint.
std::vector<RECTL> paintedAreas;
// Run by clientProc between WinBeginPaint and WinEndPaint when it is set. Being global it outlives
// a test, so SetUp and TearDown both reset it; a function left here could refer to locals of a
// test that has ended.
std::function<void(HPS, const RECTL&)> onPaint;

// Records the area WinBeginPaint answers, in the order of the paints. Child windows made of the
// same class come through here too, so paintedAreas can mix several windows; paintsOf tells them
// apart.
MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL area;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
        paintedAreas.push_back(area);
        if (onPaint) onPaint(hps, area);
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The extrema strip's way: fill, centred text, a line along the bottom.
PFNWP staticClassProc = nullptr;
int stripPaints = 0;
// Stands in front of the static's class procedure: WM_PAINT is drawn here and the rest goes on to
// staticClassProc, so text, colours and position stay the class's business.
MRESULT stripProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return staticClassProc(hwnd, msg, mp1, mp2);
    ++stripPaints;
    RECTL area;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
    // Makes the colours below plain RGB values; without it Gpi takes them as indexes into the
    // default colour table.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL all;
    // The whole window is drawn, not just the invalid area, so the text is centred in the window
    // and not in the piece to be painted.
    WinQueryWindowRect(hwnd, &all);
    WinFillRect(hps, &all, 0x102030);
    // Room for 100 characters and the closing null.
    char text[101] = "";
    WinQueryWindowText(hwnd, sizeof text, text);
    WinDrawText(hps, -1, text, &all, 0xFFFF00, 0, DT_CENTER | DT_VCENTER);
    GpiSetColor(hps, 0x00000F);
    // The origin is the lower left corner, so y 0 is the bottom row. xRight is exclusive: in a
    // strip 200 wide the last pixel is 199.
    POINTL from{0, 0}, to{all.xRight - 1, 0};
    GpiMove(hps, &from);
    GpiLine(hps, &to);
    WinEndPaint(hps);
    return 0;
}

class UpdateTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        paintedAreas.clear();
        onPaint = nullptr;
        stripPaints = 0;
        ASSERT_TRUE(WinRegisterClass(hab_, "Updated", clientProc, 0, 0));
        // The border takes one pixel on each side, so a frame of 202 x 42 leaves 200 x 40 for the
        // client, and a client rectangle becomes a frame rectangle by adding 1 to each coordinate.
        ULONG flags = FCF_BORDER;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Updated", "U ", 0, 0, 0, &client_);
        ASSERT_NE(frame_, NULLHANDLE);
        // The client: 200 x 40 at (1, 1).
        WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 202, 42, SWP_SIZE | SWP_SHOW);
        // Showing the frame asks for paints of its own. They are dispatched and then forgotten, so
        // that a test starts with nothing invalid and with empty records.
        dispatchPending();
        paintedAreas.clear();
        driver_->clearMessages();
    }
    // Destroying the frame takes the client and the children made in it along, so tests need not
    // destroy those themselves. It happens before the base takes its own part down.
    void TearDown() override {
        onPaint = nullptr;
        WinDestroyWindow(frame_);
        PmTest::TearDown();
    }
    // Counts from the driver's message log, so the answer covers what came since the last
    // clearMessages.
    int paintsOf(HWND hwnd) {
        int n = 0;
        for (const auto& m : driver_->messages())
            if (m.msg == WM_PAINT && m.hwnd == hwnd) ++n;
        return n;
    }
    HWND frame_ = 0, client_ = 0;
};

TEST_F(UpdateTest, APaintIsAskedForTheBoundingBoxOfWhatWasInvalidated) {
    // Rectangles are left, bottom, right, top. The corner is cut to {150, 30, 200, 40}, and the
    // box around it and the band is {0, 10, 200, 40}, which includes the rows 22 to 30 that nobody
    // invalidated.
    const RECTL band{0, 10, 200, 22}, corner{150, 30, 260, 60};
    WinInvalidateRect(client_, &band, FALSE);
    WinInvalidateRect(client_, &corner, FALSE); // partly outside: cut to the window
    dispatchPending();
    ASSERT_EQ(paintedAreas.size(), 1u);
    EXPECT_EQ(paintedAreas[0], (RECTL{0, 10, 200, 40}));

    // Nothing invalid: a sent WM_PAINT paints all of it.
    paintedAreas.clear();
    WinSendMsg(client_, WM_PAINT, 0, 0);
    EXPECT_EQ(paintedAreas.at(0), (RECTL{0, 0, 200, 40}));

    // A WM_PAINT sent while an area is invalid draws nowhere, so the area
    // stays for the next paint that draws (the queued one is taken as done).
    paintedAreas.clear();
    WinInvalidateRect(client_, &band, FALSE);
    WinSendMsg(client_, WM_PAINT, 0, 0);
    dispatchPending();
    // One entry: clientProc records the sent paint, which was answered the band, and the dispatch
    // after it adds none although the band is still invalid.
    EXPECT_EQ(paintedAreas, (std::vector<RECTL>{band}));
    const RECTL low{0, 0, 10, 5};
    WinInvalidateRect(client_, &low, FALSE);
    dispatchPending();
    // The box of {0, 10, 200, 22} and {0, 0, 10, 5}. Had the band been taken as painted, this
    // would be the low rectangle alone.
    EXPECT_EQ(paintedAreas.back(), (RECTL{0, 0, 200, 22})) << "the band still with it";
    WinSendMsg(client_, WM_PAINT, 0, 0);
    EXPECT_EQ(paintedAreas.back(), (RECTL{0, 0, 200, 40})) << "and then taken as painted";

    // An area wholly outside the window asks for nothing.
    paintedAreas.clear();
    const RECTL outside{300, 0, 310, 10};
    WinInvalidateRect(client_, &outside, FALSE);
    dispatchPending();
    EXPECT_TRUE(paintedAreas.empty());
}

TEST_F(UpdateTest, ScrollingMovesThePixelsAndInvalidatesWhatItUncovers) {
    struct Row {
        const char* what;
        // Positive values move the pixels right and up, since y grows upwards.
        LONG dx, dy;
        // Left empty, a null pointer is passed and the whole window is meant.
        std::optional<RECTL> scroll, clip;
        // In the client's coordinates, while movedInFrame is in the frame's: {10, 10, 110, 30} of
        // the client is {11, 11, 111, 31} there.
        RECTL uncovered;
        RECTL movedInFrame;
    };
    // Moving up by 12 leaves the lowest 12 rows without pixels, {0, 0, 200, 12}. Moving 8 right
    // and 12 up bares a column and a band, whose bounding box is the whole client. With a clip
    // from 20 to 40 and a move of 5, the bared rows are 20 to 25.
    const Row rows[] = {
        {"up one line", 0, 12, {}, {}, {0, 0, 200, 12}, {1, 1, 201, 41}},
        {"down one line", 0, -12, {}, {}, {0, 28, 200, 40}, {1, 1, 201, 41}},
        {"left", -8, 0, {}, {}, {192, 0, 200, 40}, {1, 1, 201, 41}},
        {"right", 8, 0, {}, {}, {0, 0, 8, 40}, {1, 1, 201, 41}},
        {"both ways: the whole area", 8, 12, {}, {}, {0, 0, 200, 40}, {1, 1, 201, 41}},
        {"further than the window", 0, 50, {}, {}, {0, 0, 200, 40}, {1, 1, 201, 41}},
        {"inside a rectangle",
         0,
         5,
         RECTL{10, 10, 110, 30},
         {},
         {10, 10, 110, 15},
         {11, 11, 111, 31}},
        {"clipped", 0, 5, {}, RECTL{0, 20, 200, 40}, {0, 20, 200, 25}, {1, 21, 201, 41}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        paintedAreas.clear();
        // Filled with values no row expects, so a call that leaves it unwritten is noticed.
        RECTL update{-1, -1, -1, -1};
        const LONG answer =
            WinScrollWindow(client_, row.dx, row.dy, row.scroll ? &*row.scroll : nullptr,
                            row.clip ? &*row.clip : nullptr, NULLHANDLE, &update, SW_INVALIDATERGN);
        EXPECT_EQ(answer, RGN_RECT);
        EXPECT_EQ(update, row.uncovered);
        // The test does not empty this list between rows, so its last entry is the one to compare.
        const auto& scrolls = driver_->frames().at(frame_).scrolls;
        ASSERT_FALSE(scrolls.empty());
        EXPECT_EQ(scrolls.back().window, client_);
        EXPECT_EQ(scrolls.back().area, row.movedInFrame);
        EXPECT_EQ(scrolls.back().dx, row.dx);
        EXPECT_EQ(scrolls.back().dy, row.dy);
        // Also clears the way for the next row: an area still invalid would move with the next
        // scroll and widen the box painted then.
        dispatchPending();
        EXPECT_EQ(paintedAreas, (std::vector<RECTL>{row.uncovered}));
    }
    EXPECT_EQ(WinScrollWindow(client_, 0, 0, nullptr, nullptr, NULLHANDLE, nullptr, 0), RGN_NULL);
    EXPECT_EQ(WinScrollWindow(client_, 0, 4, nullptr, nullptr, 5, nullptr, 0), RGN_ERROR)
        << "no regions here";
    EXPECT_EQ(WinScrollWindow(0xDEAD, 0, 4, nullptr, nullptr, NULLHANDLE, nullptr, 0), RGN_ERROR);
}

TEST_F(UpdateTest, AnInvalidAreaMovesWithTheScrolledPixels) {
    const RECTL band{0, 0, 200, 10};
    WinInvalidateRect(client_, &band, FALSE);
    // Up by 12 without invalidating: the unpainted band moved up and is still
    // to be painted, with the newly uncovered one.
    RECTL update;
    WinScrollWindow(client_, 0, 12, nullptr, nullptr, NULLHANDLE, &update, 0);
    // The answer is the uncovered part alone. The band, moved from 0-10 to 12-22, shows up in the
    // painted box below, which reaches from 0 to 22.
    EXPECT_EQ(update, (RECTL{0, 0, 200, 12}));
    dispatchPending();
    EXPECT_EQ(paintedAreas, (std::vector<RECTL>{RECTL{0, 0, 200, 22}}));
}

TEST_F(UpdateTest, UpdateWindowPaintsAtOnceAndOnlyOnce) {
    const RECTL line{0, 28, 200, 40};
    WinInvalidateRect(client_, &line, FALSE);
    ASSERT_TRUE(WinUpdateWindow(client_));
    // Checked before the queue is dispatched, as a paint done from there would hide that
    // WinUpdateWindow had not painted.
    EXPECT_EQ(paintedAreas, (std::vector<RECTL>{line})) << "before it returns";
    EXPECT_EQ(driver_->frames().at(frame_).updates, 1);
    dispatchPending();
    EXPECT_EQ(paintedAreas.size(), 1u) << "nothing left to paint";
    EXPECT_TRUE(WinUpdateWindow(client_)) << "nothing invalid: nothing to do";
    EXPECT_EQ(paintedAreas.size(), 1u);
    EXPECT_FALSE(WinUpdateWindow(0xDEAD));
}

TEST_F(UpdateTest, WindowsInsideAreInvalidatedUnlessTheirParentClipsThem) {
    // At (10, 10) in the client and of the same class, so its paints land in paintedAreas as well.
    // The part invalidated below overlaps it from 10 to 15 both ways, which is {0, 0, 5, 5} to it.
    const HWND inner = WinCreateWindow(client_, "Updated", nullptr, WS_VISIBLE, 10, 10, 20, 20,
                                       client_, HWND_TOP, 5, nullptr, nullptr);
    dispatchPending();
    paintedAreas.clear();
    driver_->clearMessages();
    const RECTL part{0, 0, 15, 15};
    WinInvalidateRect(client_, &part, FALSE);
    dispatchPending();
    EXPECT_EQ(paintsOf(inner), 1);
    EXPECT_EQ(paintsOf(client_), 1);
    // Searched for rather than indexed: the test does not fix which of the two windows paints
    // first.
    EXPECT_NE(std::find(paintedAreas.begin(), paintedAreas.end(), RECTL{0, 0, 5, 5}),
              paintedAreas.end())
        << "the part over it, in its own coordinates";

    // A window that clips its children leaves them alone, unless asked.
    const HWND holder = WinCreateWindow(client_, "Updated", nullptr, WS_VISIBLE | WS_CLIPCHILDREN,
                                        100, 0, 50, 40, client_, HWND_TOP, 6, nullptr, nullptr);
    // Lies wholly inside the area invalidated below, so WS_CLIPCHILDREN on its parent is what
    // keeps it from being painted.
    const HWND held = WinCreateWindow(holder, "Updated", nullptr, WS_VISIBLE, 0, 0, 10, 10, holder,
                                      HWND_TOP, 7, nullptr, nullptr);
    dispatchPending();
    driver_->clearMessages();
    WinInvalidateRect(holder, nullptr, FALSE);
    dispatchPending();
    EXPECT_EQ(paintsOf(holder), 1);
    EXPECT_EQ(paintsOf(held), 0);
    driver_->clearMessages();
    WinInvalidateRect(holder, nullptr, TRUE);
    dispatchPending();
    EXPECT_EQ(paintsOf(held), 1);
}

TEST_F(UpdateTest, ASubclassedTextStaticShowsWhatItsPaintDraws) {
    const HWND strip = WinCreateWindow(frame_, WC_STATIC, "SwapMax = 10 MB",
                                       SS_TEXT | DT_CENTER | DT_VCENTER | WS_VISIBLE, 1, 29, 200,
                                       12, frame_, HWND_TOP, 0, nullptr, nullptr);
    ASSERT_NE(strip, NULLHANDLE);
    dispatchPending();
    EXPECT_FALSE(driver_->control(strip)->description.paintsItself) << "its view shows it";
    EXPECT_EQ(stripPaints, 0);

    staticClassProc = WinSubclassWindow(strip, stripProc);
    EXPECT_TRUE(driver_->control(strip)->description.paintsItself);
    dispatchPending();
    EXPECT_EQ(stripPaints, 1) << "painted once it paints itself";
    std::vector<DrawOp> ops;
    // The drawing is kept for the frame as a whole, so the strip's own operations are picked out
    // by window.
    for (const DrawOp& op : driver_->drawing(frame_))
        if (op.hwnd == strip) ops.push_back(op);
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].kind, DrawOp::Kind::Fill);
    EXPECT_EQ(ops[0].rgb, 0x102030u);
    // 8.Helv: 4 pixels a character, line 12, descent 2.
    EXPECT_EQ(ops[1].text, "SwapMax = 10 MB");
    // 15 characters of 4 pixels are 60, which leaves 140 to share: the text starts at 70.
    EXPECT_EQ(ops[1].from.x, (200 - 15 * 4) / 2);
    EXPECT_EQ(ops[1].from.y, 2);
    EXPECT_EQ(ops[1].rgb, 0xFFFF00u);
    EXPECT_EQ(ops[2].kind, DrawOp::Kind::Line);
    EXPECT_EQ(ops[2].to.x, 199);
    EXPECT_EQ(ops[2].rgb, 0x00000Fu);

    // Its text, colours and place are painted again as they change.
    WinSetWindowText(strip, "SwapMax = 11 MB");
    dispatchPending();
    EXPECT_EQ(stripPaints, 2);
    // The strip covered rows 29 to 41 of the frame and now covers 30 to 41, so row 29 of the
    // frame, 28 of the client, comes free.
    WinSetWindowPos(strip, HWND_TOP, 1, 30, 200, 11, SWP_MOVE | SWP_SIZE | SWP_ZORDER);
    dispatchPending();
    EXPECT_EQ(stripPaints, 3);
    EXPECT_GE(paintedAreas.size(), 1u) << "the client under where it was is painted too";
    // A click on it reaches it (no view takes it).
    driver_->clearMessages();
    driver_->doubleClick(strip, 5, 5);
    dispatchPending();
    EXPECT_TRUE(sequenceMatches(driver_->messages(), {{Sent, strip, WM_BUTTON1DBLCLK}},
                                {WM_BUTTON1DBLCLK}));
    WinDestroyWindow(strip);
}

// A subclass that leaves WM_PAINT to the class: the class draws its text.
TEST_F(UpdateTest, ATextStaticsOwnPaintDrawsItsTextAligned) {
    const HWND text =
        WinCreateWindow(frame_, WC_STATIC, "Right", SS_TEXT | DT_RIGHT | DT_BOTTOM | WS_VISIBLE, 1,
                        1, 100, 20, frame_, HWND_TOP, 0, nullptr, nullptr);
    const ULONG blue = 0x0000FF;
    WinSetPresParam(text, PP_FOREGROUNDCOLOR, sizeof blue, &blue);
    // The lambda captures nothing, so it converts to a plain window procedure. It changes no
    // behaviour; being subclassed is enough to make the static paint itself, which is what records
    // the operations below.
    staticClassProc = WinSubclassWindow(
        text, [](HWND h, ULONG m, MPARAM a, MPARAM b) { return staticClassProc(h, m, a, b); });
    dispatchPending();
    std::vector<DrawOp> ops;
    for (const DrawOp& op : driver_->drawing(frame_))
        if (op.hwnd == text) ops.push_back(op);
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].kind, DrawOp::Kind::Fill) << "its background first";
    EXPECT_EQ(ops[0].rgb, 0xFFFFFFu) << "SYSCLR_WINDOW";
    // Five characters of 4 pixels end at the right edge, 100, so they start at 80. At the bottom
    // the baseline stands the descent, 2, above the edge.
    EXPECT_EQ(ops[1].from.x, 100 - 5 * 4);
    EXPECT_EQ(ops[1].from.y, 2);
    EXPECT_EQ(ops[1].rgb, blue);
    WinDestroyWindow(text);
}

} // namespace
