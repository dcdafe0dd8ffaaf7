// Painting on the test driver: fonts from name-size texts measured by the
// fixed table, logical fonts rebuilt from metrics, text boxes, what a paint
// draws (in window coordinates, with colour and mix), colour modes, system
// colours, presentation parameters and the screen device.
#include "platform/pm/gpi.h"
#include "platform/pm/presparam.h"
#include "tests/harness/pm_harness.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace testing_pm;
using platform::pm::DrawOp;

namespace {

// The client runs whatever the test gives it for WM_PAINT.
std::function<void(HWND)> onPaint;
std::vector<ULONG> presParamsHeard;
// What the client's WM_PRESPARAMCHANGED saw of its new font.
LONG lineHeightSeenInHandler = 0;

// WM_PAINT is answered here and never reaches WinDefWindowProc, so what the client draws comes
// from onPaint alone.
MRESULT paintProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT:
        if (onPaint) onPaint(hwnd);
        return 0;
    case WM_PRESPARAMCHANGED: {
        presParamsHeard.push_back(LONGFROMMP(mp1));
        // A new space measures with the font the window has at this moment. The new value must
        // therefore be stored before the message is sent, or the handler would see the old line
        // height.
        HPS hps = WinGetPS(hwnd);
        FONTMETRICS fm;
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        lineHeightSeenInHandler = fm.lMaxBaselineExt;
        WinReleasePS(hps);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// The length counts the closing NUL, so "8.Helv" is passed as 7 bytes. A failed ASSERT_TRUE leaves
// only this helper; the calling test runs on.
void setFont(HWND hwnd, const char* nameSize) {
    ASSERT_TRUE(WinSetPresParam(hwnd, PP_FONTNAMESIZE, std::strlen(nameSize) + 1, nameSize));
}

// Nothing is selected into the new space, so the metrics are those of the window's own, inherited
// or default font. The check is an EXPECT because ASSERT macros can't be used in a function that
// returns a value.
FONTMETRICS metricsOf(HWND hwnd) {
    FONTMETRICS fm;
    HPS hps = WinGetPS(hwnd);
    EXPECT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
    WinReleasePS(hps);
    return fm;
}

// A slot's record as the display builds it from metrics.
FATTRS attributesFrom(const FONTMETRICS& fm) {
    // The selection flags are not copied: bold and italic are carried by the match number and the
    // face name. Fields not set below keep what FATTRS starts with.
    FATTRS fat;
    fat.usRecordLength = sizeof fat;
    fat.lMatch = fm.lMatch;
    // The face in the metrics is at most 31 characters and its NUL, which is what makes the
    // unbounded copy fit.
    std::strcpy(fat.szFacename, fm.szFacename);
    fat.idRegistry = fm.idRegistry;
    fat.lMaxBaselineExt = fm.lMaxBaselineExt;
    fat.lAveCharWidth = fm.lAveCharWidth;
    return fat;
}

class PaintTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        onPaint = nullptr;
        presParamsHeard.clear();
        lineHeightSeenInHandler = 0;
        ASSERT_TRUE(WinRegisterClass(hab_, "Painted", paintProc, 0, 0));
        ULONG flags = FCF_BORDER;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Painted", "Strip ", 0, 0, 0,
                                    &client_);
        ASSERT_NE(frame_, 0u);
        // A one-pixel border on each side of 202 by 42 leaves a client of 200 by 40, the size the
        // paint tests count on.
        WinSetWindowPos(frame_, NULLHANDLE, 100, 50, 202, 42, SWP_MOVE | SWP_SIZE);
        // Creating and sizing the frame sends messages of its own; dropping them lets a test
        // compare just those it causes.
        driver_->clearMessages();
    }
    void TearDown() override {
        // Some tests give onPaint a lambda that refers to their local variables. Those are gone by
        // now, so it must be dropped before the base class takes the windows down, in case that
        // still brings a paint.
        onPaint = nullptr;
        PmTest::TearDown();
    }
    HWND frame_ = 0, client_ = 0;
};

TEST_F(PaintTest, NameSizeTextsMapToFacesAndTheFixedTable) {
    struct Row {
        const char* nameSize;
        const char* face;
        const char* family;
        // Tenths of a point: 8 points are 80.
        SHORT decipoints;
        // In these rows the line height is one and a half times the points, and the descender a
        // sixth of that, rounded down: 18 points give 27 and 4. The average width is half the
        // points for a plain proportional face, one more for bold: 12 points give 6, or 7 in bold.
        LONG lineHeight, descender, averageWidth;
        USHORT selection;
        bool fixed;
    };
    const Row rows[] = {
        {"8.Helv", "Helv", "Helv", 80, 12, 2, 4, 0, false},
        {"18.Tms Rmn Bold Italic", "Tms Rmn Bold Italic", "Tms Rmn", 180, 27, 4, 10,
         FM_SEL_BOLD | FM_SEL_ITALIC, false},
        {"10.Times New Roman Italic", "Times New Roman Italic", "Times New Roman", 100, 15, 2, 5,
         FM_SEL_ITALIC, false},
        {"12.Helvetica Italic", "Helvetica Italic", "Helvetica", 120, 18, 3, 6, FM_SEL_ITALIC,
         false},
        {"12.Helv.Bold", "Helv.Bold", "Helv", 120, 18, 3, 7, FM_SEL_BOLD, false},
        {"10.Courier", "Courier", "Courier", 100, 15, 2, 6, 0, true},
        {"10.System Monospaced", "System Monospaced", "System Monospaced", 100, 15, 2, 6, 0, true},
        // A System VIO size is a cell height: 14 pixels are shown at 8 points, 8 at 6.
        {"14.System VIO", "System VIO", "System VIO", 80, 12, 2, 4, 0, true},
        {"8.System VIO", "System VIO", "System VIO", 60, 9, 1, 3, 0, true},
        {"8.Bold", "Bold", "Bold", 80, 12, 2, 4, 0, false},
        // Not a name-size text: the default font.
        {"Helv", "Helv", "Helv", 80, 12, 2, 4, 0, false},
        {"0.Helv", "Helv", "Helv", 80, 12, 2, 4, 0, false},
        {"", "Helv", "Helv", 80, 12, 2, 4, 0, false},
        {"12.", "Helv", "Helv", 80, 12, 2, 4, 0, false},
        {" 12.Helv", "Helv", "Helv", 80, 12, 2, 4, 0, false},
        {"1200.Helv", "Helv", "Helv", 80, 12, 2, 4, 0, false},
    };
    // All rows use the same window, so each text replaces the one before. A text that can't be
    // read must give 8.Helv, not leave the previous row's font: "12." has a size but no face and
    // still comes out as 80 decipoints, not 120.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nameSize);
        setFont(client_, row.nameSize);
        const FONTMETRICS fm = metricsOf(client_);
        EXPECT_STREQ(fm.szFacename, row.face);
        EXPECT_STREQ(fm.szFamilyname, row.family);
        EXPECT_EQ(fm.sNominalPointSize, row.decipoints);
        EXPECT_EQ(fm.lMaxBaselineExt, row.lineHeight);
        EXPECT_EQ(fm.lMaxDescender, row.descender);
        EXPECT_EQ(fm.lMaxAscender, row.lineHeight - row.descender);
        EXPECT_EQ(fm.lAveCharWidth, row.averageWidth);
        EXPECT_EQ(fm.fsSelection, row.selection);
        // fsType may hold other bits as well, so only the fixed-width one is compared.
        EXPECT_EQ((fm.fsType & FM_TYPE_FIXED) != 0, row.fixed);
        // A positive match number is what lets a logical font be rebuilt exactly later; zero would
        // mean there is none.
        EXPECT_GT(fm.lMatch, 0);
    }
}

// The lookup goes from the window's own font to its parent's and then to the default. Line heights
// tell which was used: 12 is the default, 18 the frame's, 27 the client's.
TEST_F(PaintTest, AWindowWithoutAFontHasTheDefaultAndInheritsItsParents) {
    EXPECT_STREQ(metricsOf(client_).szFacename, "Helv");
    EXPECT_EQ(metricsOf(client_).lMaxBaselineExt, 12);
    setFont(frame_, "12.Helvetica Italic");
    EXPECT_EQ(metricsOf(client_).lMaxBaselineExt, 18) << "inherited from the frame";
    setFont(client_, "18.Tms Rmn Bold Italic");
    EXPECT_EQ(metricsOf(client_).lMaxBaselineExt, 27) << "its own wins";
    // Removing the client's own value uncovers the frame's again, so the height falls from 27 to
    // 18, not to the default 12.
    EXPECT_TRUE(WinRemovePresParam(client_, PP_FONTNAMESIZE));
    EXPECT_EQ(metricsOf(client_).lMaxBaselineExt, 18);
}

TEST_F(PaintTest, LogicalFontsRebuiltFromMetricsMatchExactly) {
    setFont(client_, "18.Tms Rmn Bold Italic");
    const FONTMETRICS slot = metricsOf(client_);
    // The window goes back to another font, so the metrics in slot can come back only through the
    // logical font.
    setFont(client_, "8.Helv");

    HPS hps = WinGetPS(client_);
    FATTRS fat = attributesFrom(slot);
    // This pins the record's layout; a LONG of eight bytes, for one, would make it larger.
    EXPECT_EQ(fat.usRecordLength, 56);
    // Creating a font only ties it to the local id 5. Text and metrics keep the window's font
    // until GpiSetCharSet selects that id.
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 5, &fat), FONT_MATCH);
    FONTMETRICS fm;
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    EXPECT_STREQ(fm.szFacename, "Helv") << "the window's font until one is selected";
    ASSERT_TRUE(GpiSetCharSet(hps, 5));
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    // The whole structure is compared byte by byte, so every field has to come back, the match
    // number included.
    EXPECT_EQ(std::memcmp(&fm, &slot, sizeof fm), 0);

    // Without a match number: by face name and the nearest line height.
    FATTRS byName;
    std::strcpy(byName.szFacename, "Tms Rmn Bold Italic");
    // A line height of 27 leads back to 18 points, hence the 180 decipoints below; bold and italic
    // come from the face name.
    byName.lMaxBaselineExt = 27;
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 6, &byName), FONT_MATCH);
    GpiSetCharSet(hps, 6);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    EXPECT_EQ(fm.sNominalPointSize, 180);
    EXPECT_EQ(fm.fsSelection, FM_SEL_BOLD | FM_SEL_ITALIC);

    // This record keeps the match number of the Tms Rmn font but asks for bold Helv 18 pixels
    // high. If the number were trusted, the old face would come back; by name and height it is 12
    // points, and the average width of 7 instead of 6 shows that the bold flag counted.
    FATTRS stale = attributesFrom(slot);
    std::strcpy(stale.szFacename, "Helv");
    stale.fsSelection = FATTR_SEL_BOLD;
    stale.lMaxBaselineExt = 18;
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 7, &stale), FONT_MATCH)
        << "a match number for another face is not taken";
    GpiSetCharSet(hps, 7);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    EXPECT_STREQ(fm.szFacename, "Helv");
    EXPECT_EQ(fm.sNominalPointSize, 120);
    EXPECT_EQ(fm.lAveCharWidth, 7);

    // A face longer than the record holds still finds its own font.
    setFont(client_, "10.Some Face Whose Name Is Too Long For The Record");
    // The metrics hold only the first 31 characters, so the name alone no longer equals the font's
    // full name. The match number has to lead back to it, and the cut name must not count as
    // another face.
    const FONTMETRICS cut = metricsOf(client_);
    EXPECT_EQ(std::strlen(cut.szFacename), 31u);
    FATTRS fromCut = attributesFrom(cut);
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 4, &fromCut), FONT_MATCH);
    GpiSetCharSet(hps, 4);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    EXPECT_EQ(std::memcmp(&fm, &cut, sizeof fm), 0);
    // The window returns to its 12 pixel font and id 7 becomes current again, so that deleting 7
    // below shows a change from 18 to 12.
    setFont(client_, "8.Helv");
    GpiSetCharSet(hps, 7);

    // With neither a face nor a match number there is nothing to look for: the call succeeds with
    // the default font and says so in its result.
    FATTRS empty;
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 8, &empty), FONT_DEFAULT);
    // The record in fat was accepted above, so it is the ids 0 and 255 that are refused.
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 0, &fat), GPI_ERROR);
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 255, &fat), GPI_ERROR);
    EXPECT_FALSE(GpiSetCharSet(hps, 9));

    // Deleting the current font goes back to the window's.
    EXPECT_TRUE(GpiDeleteSetId(hps, 7));
    EXPECT_EQ(GpiQueryCharSet(hps), LCID_DEFAULT);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    EXPECT_EQ(fm.lMaxBaselineExt, 12);
    // The id went with the first delete, so a second one fails.
    EXPECT_FALSE(GpiDeleteSetId(hps, 7));
    // LCID_ALL drops the ids that are left, so 5, which could be selected before, is now refused.
    EXPECT_TRUE(GpiDeleteSetId(hps, LCID_ALL));
    EXPECT_FALSE(GpiSetCharSet(hps, 5));
    WinReleasePS(hps);
}

TEST_F(PaintTest, TextBoxesAreRelativeToTheBaseline) {
    HPS hps = WinGetPS(client_);
    POINTL box[TXTBOX_COUNT];
    // The default font is 12 pixels high with a descender of 2, so the box runs from 10 above the
    // baseline to 2 below it. The concatenation point lies on the baseline, where the next text
    // would start.
    ASSERT_TRUE(GpiQueryTextBox(hps, 14, "Veltrix v1.41 ", TXTBOX_COUNT, box));
    EXPECT_EQ(box[TXTBOX_TOPLEFT].x, 0);
    EXPECT_EQ(box[TXTBOX_TOPLEFT].y, 10);
    EXPECT_EQ(box[TXTBOX_BOTTOMLEFT].y, -2);
    EXPECT_EQ(box[TXTBOX_TOPRIGHT].x, 56) << "14 bytes of 4 pixels, the blank included";
    EXPECT_EQ(box[TXTBOX_BOTTOMRIGHT].y, -2);
    EXPECT_EQ(box[TXTBOX_CONCAT].x, 56);
    EXPECT_EQ(box[TXTBOX_CONCAT].y, 0);

    // The points start at -1, a value the call would not give them, so an untouched one can be
    // told from one set to 0. An empty text still has the font's height.
    POINTL two[2] = {{-1, -1}, {-1, -1}};
    ASSERT_TRUE(GpiQueryTextBox(hps, 0, "", 1, two));
    EXPECT_EQ(two[0].y, 10);
    EXPECT_EQ(two[1].x, -1) << "only the points asked for are written";
    // A negative length is refused, while a length of 0 above is fine.
    EXPECT_FALSE(GpiQueryTextBox(hps, -1, "x", TXTBOX_COUNT, box));
    WinReleasePS(hps);
}

TEST_F(PaintTest, AQueuedPaintRecordsDrawsInWindowCoordinates) {
    onPaint = [](HWND hwnd) {
        RECTL area;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
        // This comes before the first colour is used: until then numbers are read as indexes, and
        // creating the table also resets the current colour.
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        WinFillRect(hps, &area, 0x102030);
        // Rectangles are left, bottom, right, top with y counted upwards, so this is the top ten
        // rows of the client.
        RECTL band{0, 30, 200, 40};
        WinFillRect(hps, &band, SYSCLR_ACTIVETITLE);
        GpiSetColor(hps, 0xFF0000);
        POINTL at{5, 2};
        // Drawing text moves the current position to its end, which is where GpiCharString goes
        // on: 5 plus 3 characters of 4 pixels is 17.
        GpiCharStringAt(hps, &at, 3, "Abc");
        GpiCharString(hps, 2, "de");
        GpiSetColor(hps, SYSCLR_INACTIVEBORDER);
        POINTL left{0, 29}, right{199, 29};
        // GpiMove only sets where the line starts; it leaves no drawing step behind.
        GpiMove(hps, &left);
        GpiLine(hps, &right);
        GpiSetColor(hps, 0x00FF00);
        // The mix holds from here on, so just the last text is inverted and the earlier steps keep
        // overpaint.
        GpiSetMix(hps, FM_INVERT);
        POINTL inv{0, 12};
        GpiCharStringAt(hps, &inv, 1, "C");
        WinEndPaint(hps);
    };
    WinInvalidateRect(client_, nullptr, FALSE);
    dispatchPending();

    const auto& drawn = driver_->drawing(frame_);
    // Two fills, two texts, a line and the inverted text, in the order they were drawn.
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[0].kind, DrawOp::Kind::Fill);
    EXPECT_EQ(drawn[0].hwnd, client_);
    EXPECT_EQ(drawn[0].rect.xRight, 200) << "the client inside a one-pixel border";
    EXPECT_EQ(drawn[0].rect.yTop, 40);
    EXPECT_EQ(drawn[0].rgb, 0x102030u);
    EXPECT_EQ(drawn[1].rgb, 0x000080u) << "a system colour in RGB mode";
    EXPECT_EQ(drawn[2].kind, DrawOp::Kind::Text);
    EXPECT_EQ(drawn[2].text, "Abc");
    EXPECT_EQ(drawn[2].from.x, 5);
    EXPECT_EQ(drawn[2].from.y, 2);
    EXPECT_EQ(drawn[2].rgb, 0xFF0000u);
    EXPECT_EQ(drawn[2].mix, platform::pm::kMixOverpaint);
    EXPECT_EQ(drawn[2].font.face, "Helv");
    EXPECT_EQ(drawn[3].text, "de");
    EXPECT_EQ(drawn[3].from.x, 5 + 3 * 4) << "continues where the text ended";
    EXPECT_EQ(drawn[4].kind, DrawOp::Kind::Line);
    EXPECT_EQ(drawn[4].from.y, 29);
    EXPECT_EQ(drawn[4].to.x, 199);
    EXPECT_EQ(drawn[4].rgb, 0x808080u);
    EXPECT_EQ(drawn[5].mix, platform::pm::kMixInvert);
    EXPECT_EQ(driver_->drawnTexts(frame_).size(), 3u);
    EXPECT_EQ(driver_->drawnLines(frame_).size(), 1u);

    // The next paint replaces what the window showed.
    onPaint = [](HWND hwnd) {
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        POINTL at{0, 0};
        GpiCharStringAt(hps, &at, 1, "x");
        WinEndPaint(hps);
    };
    driver_->paintFrame(frame_);
    // The six steps of the first paint are gone, not added to. Its colour, mode and mix are gone
    // too, since each paint begins with a fresh space.
    ASSERT_EQ(driver_->drawing(frame_).size(), 1u);
    EXPECT_EQ(driver_->drawing(frame_)[0].rgb, 0u) << "CLR_DEFAULT in a fresh space";
}

TEST_F(PaintTest, ASentPaintMeasuresButDrawsNowhereAndTakesTheQueuedOne) {
    LONG measured = 0;
    int paints = 0;
    // The lambda counts in the test's own variables by reference, so it must not outlive the test
    // body; TearDown drops it.
    onPaint = [&](HWND hwnd) {
        ++paints;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        POINTL box[TXTBOX_COUNT];
        GpiQueryTextBox(hps, 5, "Swap ", TXTBOX_COUNT, box);
        measured = box[TXTBOX_CONCAT].x;
        RECTL r{0, 0, 10, 10};
        // Drawing calls report success even though nothing is recorded, so a paint procedure runs
        // the same way whether it was sent or queued.
        EXPECT_TRUE(WinFillRect(hps, &r, CLR_RED));
        POINTL at{0, 0};
        EXPECT_EQ(GpiCharStringAt(hps, &at, 5, "Swap "), GPI_OK);
        WinEndPaint(hps);
    };
    // Invalidating first leaves a paint waiting. The sent one is handled in the middle of that,
    // and its WinBeginPaint clears the waiting one, so the dispatch below finds no second paint.
    WinInvalidateRect(client_, nullptr, FALSE);
    WinSendMsg(client_, WM_PAINT, 0, 0);
    // 5 characters of 4 pixels: measuring works although drawing goes nowhere.
    EXPECT_EQ(measured, 20);
    EXPECT_TRUE(driver_->drawing(frame_).empty());
    dispatchPending();
    EXPECT_EQ(paints, 1) << "WinBeginPaint took the window's queued paint as done";
}

// The display's way: a paint that finds the window the wrong size resizes
// it and draws nothing; the resize brings the paint that draws, as on Qt.
TEST_F(PaintTest, APaintThatResizesItsFrameGetsAnotherPaintLikeOnAScreen) {
    driver_->repaintLikeAScreen(true);
    int paints = 0;
    onPaint = [&](HWND hwnd) {
        ++paints;
        RECTL area;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
        // The client starts at 200 by 40, so the first paint takes the resize: 62 by 22 less the
        // border is 60 by 20. The second paint finds that size and fills. Without the test on the
        // size each paint would ask for another.
        if (area.xRight != 60 || area.yTop != 20)
            WinSetWindowPos(WinQueryWindow(hwnd, QW_PARENT), NULLHANDLE, 0, 0, 62, 22, SWP_SIZE);
        else
            WinFillRect(hps, &area, CLR_RED);
        WinEndPaint(hps);
    };
    WinInvalidateRect(client_, nullptr, FALSE);
    dispatchPending();
    EXPECT_EQ(paints, 2);
    const auto fills = driver_->drawnFills(frame_);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect.xRight, 60);
    dispatchPending();
    EXPECT_EQ(paints, 2) << "nothing changed, nothing painted";

    // Size and contents stay the same, yet hiding and showing the frame brings one more paint, the
    // third.
    WinShowWindow(frame_, FALSE);
    WinShowWindow(frame_, TRUE);
    dispatchPending();
    EXPECT_EQ(paints, 3) << "shown again";
}

TEST_F(PaintTest, ColoursFollowTheModeAndMixesAreChecked) {
    HPS hps = WinGetPS(client_);
    EXPECT_EQ(GpiQueryColor(hps), CLR_DEFAULT);
    EXPECT_TRUE(GpiSetColor(hps, CLR_RED));
    EXPECT_FALSE(GpiSetColor(hps, 0x00FF00)) << "not an index in index mode";
    // The refused colour left the earlier one in place.
    EXPECT_EQ(GpiQueryColor(hps), CLR_RED);
    EXPECT_TRUE(GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr));
    // Switching to RGB mode puts the colour back to the default, so CLR_RED is not carried over
    // into a mode where numbers mean something else.
    EXPECT_EQ(GpiQueryColor(hps), CLR_DEFAULT);
    EXPECT_TRUE(GpiSetColor(hps, 0x00FF00));
    // System colours are accepted beside plain RGB values. The two refusals after it are a number
    // above 0xFFFFFF, which has more than 24 bits, and a negative one that names no colour.
    EXPECT_TRUE(GpiSetColor(hps, SYSCLR_WINDOW));
    EXPECT_FALSE(GpiSetColor(hps, 0x1000000));
    EXPECT_FALSE(GpiSetColor(hps, -1000));
    EXPECT_TRUE(GpiSetMix(hps, FM_INVERT));
    // An unknown mix is refused and FM_INVERT stays.
    EXPECT_FALSE(GpiSetMix(hps, 99));
    EXPECT_EQ(GpiQueryMix(hps), FM_INVERT);
    WinReleasePS(hps);

    // In a paint: index 2 is red, RGB 2 is almost black.
    onPaint = [](HWND hwnd) {
        HPS ps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        RECTL r{0, 0, 1, 1};
        WinFillRect(ps, &r, 2);
        GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
        WinFillRect(ps, &r, 2);
        // CLR_WHITE keeps its meaning in RGB mode, unlike the plain number 2.
        WinFillRect(ps, &r, CLR_WHITE);
        // Left and right are both 5, so the area is empty and adds no step: four calls, three
        // fills.
        RECTL empty{5, 5, 5, 9};
        WinFillRect(ps, &empty, 2);
        WinEndPaint(ps);
    };
    driver_->paintFrame(frame_);
    const auto fills = driver_->drawnFills(frame_);
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0].rgb, 0xFF0000u);
    EXPECT_EQ(fills[1].rgb, 0x000002u);
    EXPECT_EQ(fills[2].rgb, 0xFFFFFFu);

    // The last pair is an id that is no system colour; it answers 0.
    const std::pair<LONG, LONG> system[] = {
        {SYSCLR_WINDOW, 0xFFFFFF},         {SYSCLR_OUTPUTTEXT, 0x000000},
        {SYSCLR_ACTIVETITLE, 0x000080},    {SYSCLR_ACTIVETITLETEXT, 0xFFFFFF},
        {SYSCLR_INACTIVEBORDER, 0x808080}, {-5, 0}};
    for (auto [id, rgb] : system)
        EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, id, 0), rgb) << id;
}

TEST_F(PaintTest, EverySetSendsPresParamChangedOnceAndTheHandlerSeesTheNewFont) {
    // Colours are passed as 4 bytes, the size of a LONG here.
    const LONG blue = 0x0000FF;
    ASSERT_TRUE(WinSetPresParam(client_, PP_BACKGROUNDCOLOR, 4, &blue));
    // Setting the same value again still sends the message; nothing is skipped for being
    // unchanged.
    ASSERT_TRUE(WinSetPresParam(client_, PP_BACKGROUNDCOLOR, 4, &blue));
    setFont(client_, "12.Helv");
    EXPECT_EQ(lineHeightSeenInHandler, 18);
    EXPECT_TRUE(WinRemovePresParam(client_, PP_BACKGROUNDCOLOR));
    // The value is already gone, so this fails and sends nothing, and so does the set with a
    // length of 0 after it. That leaves four messages: two colour sets, the font and the first
    // removal.
    EXPECT_FALSE(WinRemovePresParam(client_, PP_BACKGROUNDCOLOR));
    EXPECT_FALSE(WinSetPresParam(client_, PP_FOREGROUNDCOLOR, 0, &blue));
    EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                {{Sent, client_, WM_PRESPARAMCHANGED, PP_BACKGROUNDCOLOR, 0},
                                 {Sent, client_, WM_PRESPARAMCHANGED, PP_BACKGROUNDCOLOR, 0},
                                 {Sent, client_, WM_PRESPARAMCHANGED, PP_FONTNAMESIZE, 0},
                                 {Sent, client_, WM_PRESPARAMCHANGED, PP_BACKGROUNDCOLOR, 0}},
                                {WM_PRESPARAMCHANGED}));
}

TEST_F(PaintTest, QueriesFindTheNearestValueUnlessInheritingIsRefused) {
    const LONG red = 0xFF0000, green = 0x00FF00;
    WinSetPresParam(frame_, PP_FOREGROUNDCOLOR, 4, &red);
    LONG rgb = 0;
    ULONG found = 0;
    EXPECT_EQ(WinQueryPresParam(client_, PP_FOREGROUNDCOLOR, 0, &found, 4, &rgb, 0), 4u);
    EXPECT_EQ(rgb, red);
    EXPECT_EQ(found, PP_FOREGROUNDCOLOR);
    // The client has no foreground of its own. With inheriting refused the frame's is not used,
    // the length is 0 and found is set back to 0.
    EXPECT_EQ(WinQueryPresParam(client_, PP_FOREGROUNDCOLOR, 0, &found, 4, &rgb, QPF_NOINHERIT),
              0u);
    EXPECT_EQ(found, 0u);
    WinSetPresParam(client_, PP_BACKGROUNDCOLOR, 4, &green);
    // The foreground is asked for first, but only the frame has one. The client's background is
    // nearer, so nearness goes before the order of the two ids.
    EXPECT_EQ(
        WinQueryPresParam(client_, PP_FOREGROUNDCOLOR, PP_BACKGROUNDCOLOR, &found, 4, &rgb, 0), 4u);
    EXPECT_EQ(found, PP_BACKGROUNDCOLOR) << "the nearer window wins";
    EXPECT_EQ(rgb, green);

    // A name is kept up to its NUL, and one that filled its buffer gets one.
    const char unterminated[6] = {'8', '.', 'H', 'e', 'l', 'v'};
    WinSetPresParam(client_, PP_FONTNAMESIZE, sizeof unterminated, unterminated);
    char name[80];
    // Filling the buffer with x makes a missing NUL show up in the string comparison.
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(WinQueryPresParam(client_, PP_FONTNAMESIZE, 0, nullptr, sizeof name, name, 0), 7u);
    EXPECT_STREQ(name, "8.Helv");
    // With room for 3 of the 7 bytes, the result is the number written, not the number needed.
    EXPECT_EQ(WinQueryPresParam(client_, PP_FONTNAMESIZE, 0, nullptr, 3, name, 0), 3u);
}

TEST_F(PaintTest, TheScreenDeviceAnswersTheScreenSize) {
    driver_->setScreenSize({1600, 900});
    HPS hps = WinGetScreenPS(HWND_DESKTOP);
    const HDC hdc = GpiQueryDevice(hps);
    LONG caps[2] = {};
    // The answers run on from the first constant asked for, so the height comes first and the
    // width second.
    ASSERT_TRUE(DevQueryCaps(hdc, CAPS_HEIGHT, 2, caps));
    EXPECT_EQ(caps[0], 900);
    EXPECT_EQ(caps[1], 1600);
    LONG res = 0;
    ASSERT_TRUE(DevQueryCaps(hdc, CAPS_VERTICAL_FONT_RES, 1, &res));
    EXPECT_EQ(res, 96);
    EXPECT_FALSE(DevQueryCaps(NULLHANDLE, CAPS_WIDTH, 1, caps));
    EXPECT_STREQ(metricsOf(HWND_DESKTOP).szFacename, "Helv");
    EXPECT_TRUE(WinReleasePS(hps));
    // The first release ended the space, so its handle is refused the second time.
    EXPECT_FALSE(WinReleasePS(hps));
}

TEST_F(PaintTest, SpacesOfADestroyedWindowStopWorking) {
    HPS hps = WinGetPS(client_);
    // Two spaces of the client are open at once, one from WinGetPS and one from a paint, to show
    // that both end with the window.
    HPS painting = WinBeginPaint(client_, NULLHANDLE, nullptr);
    EXPECT_FALSE(WinReleasePS(painting)) << "a paint's space ends with WinEndPaint";
    // Destroying the frame destroys its client too, so every later call with the client's spaces
    // or its handle must fail, though none was released.
    WinDestroyWindow(frame_);
    FONTMETRICS fm;
    EXPECT_FALSE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
    EXPECT_FALSE(WinEndPaint(painting));
    EXPECT_FALSE(WinReleasePS(hps));
    EXPECT_EQ(WinGetPS(client_), NULLHANDLE);
    frame_ = 0;
}

} // namespace
