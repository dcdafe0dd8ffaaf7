// Bitmaps and patterns on the test driver: loading at natural size, what a
// paint draws with them, the ink that drawing outside paints leaves on a
// control (kept, replaced, wiped), and statics that show a bitmap.
#include "platform/pm/bitmap.h"
#include "platform/pm/dialog.h"
#include "platform/pm/ink.h"
#include "platform/pm/presparam.h"
#include "tests/harness/pm_harness.h"

#include <bit>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

using namespace testing_pm;
using platform::pm::ControlInk;
using platform::pm::ControlKind;
using platform::pm::DrawOp;
using Step = ControlInk::Step;

namespace {

constexpr HMODULE kModule = 41;
constexpr ULONG kDialog = 5;
constexpr ULONG kSmall = 100; // 4 x 3, 16 colours
constexpr ULONG kLarge = 101; // 40 x 40, 256 colours
enum : USHORT { kPicture = 20, kField = 21, kHidden = 22 };

// The pixels start as index 0, so the whole picture has the given colour except the one black
// corner, which uses palette entry 1. The palette holds two entries whatever `bits` says, since
// the depth is merely recorded here. Both sides must be at least 1, because the first pixel is
// written unconditionally.
platform::pm::BitmapImage image(LONG cx, LONG cy, USHORT bits, ULONG colour) {
    platform::pm::BitmapImage b;
    b.cx = cx;
    b.cy = cy;
    b.bitCount = bits;
    b.palette = {colour, 0x000000};
    b.pixels.assign(static_cast<std::size_t>(cx * cy), 0);
    b.pixels[0] = 1; // the lower left pixel is black
    return b;
}

// The texts "#100" and "#101" name bitmaps by number and have to agree with kSmall and kLarge.
// Positions are in dialog units, 1 pixel across and 1.5 up, so the 20 x 20 static becomes 20 x 30
// pixels, smaller than the 40 x 40 bitmap in width and height. The last static lacks WS_VISIBLE,
// which the hidden window test relies on.
platform::pm::DialogTemplate pictureDialog() {
    platform::pm::DialogTemplate d;
    d.title = "Pictures";
    d.cx = 200;
    d.cy = 100;
    d.items = {
        {WC_STATIC.name, WS_VISIBLE | SS_BITMAP, 10, 10, 20, 20, kPicture, "#100", {}},
        {WC_ENTRYFIELD.name, WS_VISIBLE | ES_READONLY, 40, 10, 100, 12, kField, "title", {}},
        {WC_STATIC.name, SS_BITMAP, 150, 10, 20, 20, kHidden, "#101", {}},
    };
    return d;
}

// What the next paint of a "Painted" window runs. It lives outside the fixture because a window
// procedure is a plain function and cannot capture the test's state. TearDown empties it, so one
// test's paint code cannot run in the next.
std::function<void(HWND, HPS)> onPaint;

// The callback runs between begin and end, so what it draws counts as part of the paint and goes
// to the frame's drawing instead of a control's ink. With no callback set, the bracket is still
// completed and the paint message answered.
MRESULT paintProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
        if (onPaint) onPaint(hwnd, hps);
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A dialog with a visible picture, a read-only field and a hidden picture, loaded anew for each
// test, with helpers that draw on the controls from outside a paint and read back the ink.
class BitmapTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        // The bitmaps and the template are registered before the dialog is loaded, because the
        // load looks the template up by module and number and the template's statics refer to the
        // bitmaps.
        platform::pm::registerBitmap(kModule, kSmall, image(4, 3, 4, 0xFF0000));
        platform::pm::registerBitmap(kModule, kLarge, image(40, 40, 8, 0x00FF00));
        platform::pm::registerDialogTemplate(kModule, kDialog, pictureDialog());
        dlg_ = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, kModule, kDialog, nullptr);
        ASSERT_NE(dlg_, NULLHANDLE);
        // Ink is not kept for controls of a hidden dialog, so without this call the drawing tests
        // would find nothing.
        WinShowWindow(dlg_, TRUE);
    }
    void TearDown() override {
        onPaint = nullptr;
        // One test destroys the dialog itself, hence the question before destroying it here. The
        // window goes before the resources it was built from are forgotten.
        if (WinIsWindow(hab_, dlg_)) WinDestroyWindow(dlg_);
        platform::pm::forgetModuleDialogs(kModule);
        platform::pm::forgetModuleBitmaps(kModule);
        PmTest::TearDown();
    }
    HWND item(USHORT id) const { return WinWindowFromID(dlg_, id); }

    // Draws bitmap `id` into a control as an animation does: a space of
    // its own, the bitmap loaded, drawn at `at` and let go at once.
    void drawInto(HWND target, ULONG id, POINTL at = {0, 0}) {
        HPS hps = WinGetPS(target);
        HBITMAP hbm = GpiLoadBitmap(hps, kModule, id, 0, 0);
        ASSERT_NE(hbm, NULLHANDLE);
        EXPECT_TRUE(WinDrawBitmap(hps, hbm, nullptr, &at, 0, 0, DBM_NORMAL));
        // The handle is gone before any test looks at the ink. Steps that still know their bitmap
        // therefore show that the ink does not depend on the handle.
        EXPECT_TRUE(GpiDeleteBitmap(hbm));
        WinReleasePS(hps);
    }
    // Fills `r` with the pattern alone: there is no source space, and the two points are the lower
    // left and upper right corners. No colours are set, so the ink records the defaults of a fresh
    // presentation space.
    void orPattern(HWND target, LONG symbol, RECTL r) {
        HPS hps = WinGetPS(target);
        EXPECT_TRUE(GpiSetPattern(hps, symbol));
        const POINTL corners[2] = {{r.xLeft, r.yBottom}, {r.xRight, r.yTop}};
        EXPECT_EQ(GpiBitBlt(hps, NULLHANDLE, 2, corners, ROP_PATOR, BBO_IGNORE), GPI_OK);
        WinReleasePS(hps);
    }
    // A control for which the driver has no ink reads as an empty list, so a test need not tell
    // "never drawn on" from "wiped".
    std::vector<Step> inkOf(USHORT id) const {
        const auto* ink = driver_->ink(item(id));
        return ink ? ink->steps : std::vector<Step>{};
    }
    // Steps that are not bitmaps become 0 instead of being skipped, so a comparison with the
    // expected ids also catches stray text or patterns and a wrong order.
    static std::vector<ULONG> bitmapIds(const std::vector<Step>& steps) {
        std::vector<ULONG> ids;
        for (const Step& s : steps)
            ids.push_back(s.kind == Step::Kind::Bitmap ? s.bitmap->id : 0);
        return ids;
    }

    HWND dlg_ = NULLHANDLE;
};

// Counts the set bits of the 8 x 8 cell: a solid pattern gives 64, an empty one 0.
int bitsOf(const platform::pm::AreaPattern& p) {
    return std::accumulate(p.rows.begin(), p.rows.end(), 0,
                           [](int n, BYTE row) { return n + std::popcount(row); });
}

} // namespace

TEST(AreaPatterns, DensePatternsThinOutEvenly) {
    struct Case {
        LONG symbol;
        int bits;
    };
    // DENSE1 to DENSE7 each lose 8 of the 64 bits, one per row on average. DENSE8 breaks the
    // series with 4, since another 8 would leave nothing and make it the same as NOSHADE.
    const Case cases[] = {
        {PATSYM_DEFAULT, 64}, {PATSYM_SOLID, 64},  {PATSYM_DENSE1, 56}, {PATSYM_DENSE2, 48},
        {PATSYM_DENSE3, 40},  {PATSYM_DENSE4, 32}, {PATSYM_DENSE5, 24}, {PATSYM_DENSE6, 16},
        {PATSYM_DENSE7, 8},   {PATSYM_DENSE8, 4},  {PATSYM_NOSHADE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const platform::pm::AreaPattern p = platform::pm::areaPattern(c.symbol);
        EXPECT_EQ(bitsOf(p), c.bits);
        // Evenly: every row and every column has its share, within one.
        for (int i = 0; i < 8; ++i) {
            // The index `i` serves as a row and as a column at once. Column 0 is the highest bit
            // of each row, hence the shift by 7 - i. With DENSE8 the share is 4 / 8 = 0.5, so a
            // row or column may hold 0 or 1 bits, while 2 would be off by 1.5 and fail.
            int inColumn = 0;
            for (int row = 0; row < 8; ++row)
                inColumn += (p.rows[static_cast<std::size_t>(row)] >> (7 - i)) & 1;
            EXPECT_NEAR(std::popcount(p.rows[static_cast<std::size_t>(i)]), c.bits / 8.0, 1.0);
            EXPECT_NEAR(inColumn, c.bits / 8.0, 1.0);
        }
    }
    // Each pattern keeps the bits of the thinner ones: a fill ORed after a
    // denser one only adds to what it left.
    for (LONG n = PATSYM_DENSE1; n < PATSYM_DENSE8; ++n)
        for (std::size_t row = 0; row < 8; ++row)
            EXPECT_EQ(platform::pm::areaPattern(n + 1).rows[row] &
                          ~platform::pm::areaPattern(n).rows[row],
                      0)
                << n;
}

TEST_F(BitmapTest, BitmapsLoadAtTheirNaturalSizeOnly) {
    HPS hps = WinGetPS(item(kField));
    // A size of 0 by 0 asks for the bitmap as it is. The presentation space belongs to a text
    // field, which makes no difference to loading.
    const HBITMAP hbm = GpiLoadBitmap(hps, kModule, kLarge, 0, 0);
    BITMAPINFOHEADER2 info;
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(hbm, &info));
    EXPECT_EQ((std::vector<ULONG>{info.cx, info.cy, info.cBitCount}),
              (std::vector<ULONG>{40, 40, 8}));
    EXPECT_EQ(GpiLoadBitmap(hps, kModule, kLarge, 20, 20), NULLHANDLE) << "no scaling";
    EXPECT_EQ(GpiLoadBitmap(hps, kModule, 999, 0, 0), NULLHANDLE) << "no such bitmap";
    EXPECT_EQ(GpiLoadBitmap(hps, 0, kLarge, 0, 0), NULLHANDLE) << "another module's";
    const POINTL at{0, 0};
    const RECTL part{0, 0, 2, 2};
    EXPECT_FALSE(WinDrawBitmap(hps, hbm, &part, &at, 0, 0, DBM_NORMAL)) << "only the whole";
    EXPECT_TRUE(GpiDeleteBitmap(hbm));
    // The second delete must be refused: the handle stopped being valid with the first, and the
    // draw that follows has to notice the same.
    EXPECT_FALSE(GpiDeleteBitmap(hbm));
    EXPECT_FALSE(WinDrawBitmap(hps, hbm, nullptr, &at, 0, 0, DBM_NORMAL)) << "a deleted handle";
    WinReleasePS(hps);
}

// Inside a paint the frame's drawing records them like any other primitive.
TEST_F(BitmapTest, APaintDrawsBitmapsAndPatternsInItsColours) {
    ASSERT_TRUE(WinRegisterClass(hab_, "Painted", paintProc, 0, 0));
    ULONG flags = FCF_BORDER;
    HWND client = 0;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Painted", "", 0,
                                          kModule, 0, &client);
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 100, 50, SWP_SIZE | SWP_MOVE);
    // Nothing in here runs until paintFrame below sends the window its paint message. The
    // expectations inside are therefore checked during the paint, those on the recorded drawing
    // after it.
    onPaint = [](HWND, HPS hps) {
        HBITMAP hbm = GpiLoadBitmap(hps, kModule, kSmall, 0, 0);
        const POINTL at{5, 6};
        WinDrawBitmap(hps, hbm, nullptr, &at, 0, 0, DBM_NORMAL);
        // Deleting the bitmap within the paint is allowed, and the recorded operation still has to
        // know its id afterwards.
        GpiDeleteBitmap(hbm);
        GpiSetColor(hps, CLR_RED);
        GpiSetBackColor(hps, CLR_YELLOW);
        GpiSetPattern(hps, PATSYM_DENSE2);
        const POINTL corners[2] = {{1, 2}, {30, 12}};
        GpiBitBlt(hps, NULLHANDLE, 2, corners, ROP_PATCOPY, BBO_IGNORE);
        // What is not offered draws nothing.
        EXPECT_EQ(GpiBitBlt(hps, NULLHANDLE, 2, corners, 0x5A, BBO_IGNORE), GPI_ERROR);
        // A source space is refused, even the target itself, and so is any point count other than
        // the two corners in the next call.
        EXPECT_EQ(GpiBitBlt(hps, hps, 2, corners, ROP_PATOR, BBO_IGNORE), GPI_ERROR);
        EXPECT_EQ(GpiBitBlt(hps, NULLHANDLE, 3, corners, ROP_PATOR, BBO_IGNORE), GPI_ERROR);
        // A refused pattern must leave the current one in force, which the query confirms.
        EXPECT_FALSE(GpiSetPattern(hps, 12345));
        EXPECT_EQ(GpiQueryPattern(hps), PATSYM_DENSE2);
    };
    driver_->paintFrame(frame);
    const std::vector<DrawOp>& drawn = driver_->drawing(frame);
    // The bitmap and the first blit are recorded, and the three refused blits leave no trace.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].kind, DrawOp::Kind::Bitmap);
    EXPECT_EQ(drawn[0].bitmap->id, kSmall);
    EXPECT_EQ(drawn[0].from, (POINTL{5, 6}));
    EXPECT_EQ(drawn[1].kind, DrawOp::Kind::Pattern);
    EXPECT_EQ(drawn[1].rect, (RECTL{1, 2, 30, 12}));
    EXPECT_EQ(drawn[1].pattern, platform::pm::areaPattern(PATSYM_DENSE2));
    // The operation carries the resolved colours and pattern bits, not the CLR_ and PATSYM_
    // numbers, so a driver can replay it without the presentation space.
    EXPECT_EQ(drawn[1].rgb, 0xFF0000u);
    EXPECT_EQ(drawn[1].back, 0xFFFF00u);
    EXPECT_EQ(drawn[1].rop, platform::pm::kRopPatternCopy);
    WinDestroyWindow(frame);
}

// Outside paints a control keeps what was drawn on it: a bitmap covering an
// older one replaces it, patterns ORed in pile up, and the control's own
// paint (an invalidation, a new text) wipes them all.
TEST_F(BitmapTest, DrawingOnAControlStaysAsItsInkUntilItPaintsAgain) {
    const HWND picture = item(kPicture);
    // The small bitmap takes x 2 to 6 and y 2 to 5, so the large one below stays visible and both
    // steps are kept. The third draw covers the whole static, after which the first two can no
    // longer be seen and are dropped.
    drawInto(picture, kLarge);
    drawInto(picture, kSmall, POINTL{2, 2}); // covers only part of the first
    drawInto(picture, kLarge);               // covers both
    EXPECT_EQ(bitmapIds(inkOf(kPicture)), (std::vector<ULONG>{kLarge}));
    const Step& shown = inkOf(kPicture).front();
    EXPECT_EQ(shown.reach, (RECTL{0, 0, 20, 30})) << "clipped to the static";

    const HWND field = item(kField);
    // The field is 100 x 18 pixels (12 units up at 1.5 each), so this leaves a margin of 3 on
    // every side.
    const RECTL inner{3, 3, 97, 15};
    for (LONG symbol : {PATSYM_DENSE3, PATSYM_DENSE3, PATSYM_DENSE4})
        orPattern(field, symbol, inner);
    std::vector<Step> patterns = inkOf(kField);
    // The repeated DENSE3 is kept as a step of its own although ORing it again changes no pixel:
    // patterns are recorded, not merged.
    ASSERT_EQ(patterns.size(), 3u);
    EXPECT_EQ(patterns[2].pattern.symbol, PATSYM_DENSE4);
    EXPECT_EQ(patterns[2].rop, platform::pm::kRopPatternOr);
    EXPECT_EQ(patterns[2].rgb, 0x000000u) << "set bits in the default colour";
    EXPECT_EQ(patterns[2].back, 0xFFFFFFu) << "clear bits in the default background";

    // The ink goes even though the erase flag is FALSE, because the control's own paint is what
    // wipes it.
    WinInvalidateRect(field, nullptr, FALSE);
    EXPECT_TRUE(inkOf(kField).empty());
    EXPECT_FALSE(inkOf(kPicture).empty()) << "another control's ink stays";

    orPattern(field, PATSYM_DENSE5, inner);
    WinSetWindowText(field, "another title");
    EXPECT_TRUE(inkOf(kField).empty()) << "a control showing something else paints anew";

    orPattern(field, PATSYM_DENSE5, inner);
    // The picture still has its ink from the start of the test, so this one call has to clear two
    // children.
    WinInvalidateRect(dlg_, nullptr, TRUE);
    EXPECT_TRUE(inkOf(kField).empty() && inkOf(kPicture).empty()) << "with its children";
}

TEST_F(BitmapTest, InkGoesNowhereOnHiddenWindowsAndStaysBounded) {
    drawInto(item(kHidden), kSmall);
    EXPECT_TRUE(inkOf(kHidden).empty()) << "a hidden static shows nothing";
    WinShowWindow(dlg_, FALSE);
    drawInto(item(kPicture), kSmall);
    EXPECT_TRUE(inkOf(kPicture).empty()) << "nor does one in a hidden dialog";
    WinShowWindow(dlg_, TRUE);

    // Text drawn again and again at one place covers nothing: the oldest go.
    const HWND field = item(kField);
    // One presentation space serves all the draws, so the limit holds within a single space too.
    // Ten draws more than the limit must leave exactly the limit, neither growing on nor starting
    // over.
    HPS hps = WinGetPS(field);
    const POINTL at{1, 3};
    for (std::size_t i = 0; i < ControlInk::kMaxSteps + 10; ++i)
        GpiCharStringAt(hps, &at, 1, "x");
    WinReleasePS(hps);
    EXPECT_EQ(inkOf(kField).size(), ControlInk::kMaxSteps);

    // The handle is fetched while the dialog exists, as item() finds controls through it. For the
    // same reason the last check asks the platform's own inkOf by window, not the fixture's by id.
    const HWND field2 = item(kField);
    WinDestroyWindow(dlg_);
    EXPECT_TRUE(platform::pm::inkOf(field2).empty()) << "a destroyed control's ink goes";
}

TEST_F(BitmapTest, BitmapStaticsShowTheirTemplatesBitmapUntilGivenAnother) {
    const auto* picture = driver_->control(item(kPicture));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->description.kind, ControlKind::Bitmap);
    ASSERT_NE(picture->description.bitmap, nullptr);
    EXPECT_EQ(picture->description.bitmap->id, kSmall);
    EXPECT_EQ(picture->description.bitmap->module, kModule) << "the dialog's module";

    HPS hps = WinGetPS(item(kPicture));
    const HBITMAP hbm = GpiLoadBitmap(hps, kModule, kLarge, 0, 0);
    WinReleasePS(hps);
    // From here the bitmap set by message takes the place of the one named in the template, and
    // the query must give back the very same handle.
    WinSendMsg(item(kPicture), SM_SETHANDLE, MPFROMLONG(hbm), 0);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(item(kPicture), SM_QUERYHANDLE, 0, 0)), hbm);
    GpiDeleteBitmap(hbm);
    // The record is looked up again after the change. It has to hold the image itself, since the
    // handle has been deleted in between.
    picture = driver_->control(item(kPicture));
    EXPECT_EQ(picture->description.bitmap->id, kLarge) << "kept after the handle went";

    // A text that names no bitmap shows none.
    WinSendMsg(item(kPicture), SM_SETHANDLE, 0, 0);
    WinSetWindowText(item(kPicture), "#77x");
    EXPECT_EQ(driver_->control(item(kPicture))->description.bitmap, nullptr);
}
