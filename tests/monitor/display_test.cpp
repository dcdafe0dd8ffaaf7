// The two displays in exact pixels. The paint tests measure with the test
// driver's font table: 8 points give line height 12, descender 2, 4 pixels a
// character; 10 points 15, 2, 5; 12 points 18, 3, 6. The measuring step's
// tests (at the end) use a table of their own, with no window at all.
#include "monitor/display.h"
#include "monitor/display_layout.h"
#include "monitor/drive_scan.h"
#include "monitor/font_slots.h"
#include "monitor/main_window.h"
#include "monitor/sampler.h"
#include "platform/dos/drives.h"
#include "platform/pm/presparam.h"
#include "settings/settings.h"
#include "swapfile/swap_locator.h"
#include "tests/harness/pm_harness.h"
#include "tests/support/scoped_env.h"

#include <cstring>
#include <string>
#include <vector>

using namespace testing_pm;
using platform::pm::DrawOp;

namespace {

// The window procedure the fixture registers for its client window. Painting is handed to
// Display_Paint and ends there, while a changed presentation parameter goes to the font slots
// first and then, because its case breaks instead of returning, to the default procedure as well.
MRESULT displayProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Display_Paint(hwnd); return 0;
    case WM_PRESPARAMCHANGED: FontSlots_PresParamChanged(hwnd, LONGFROMMP(mp1)); break;
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Pixel widths of the table's fonts.
LONG w8(const std::string& s) {
    return static_cast<LONG>(s.size()) * 4;
}
LONG w10(const std::string& s) {
    return static_cast<LONG>(s.size()) * 5;
}
LONG w12(const std::string& s) {
    return static_cast<LONG>(s.size()) * 6;
}

// Builds one entry for DriveTable. The entry starts zeroed, so whatever is not set here,
// queryFailed among it, stays 0 and the drive counts as read. The tests pass attach 3 for a local
// drive and 4 for a remote one.
DriveInfo drive(char letter, double freeBytes, double totalBytes, const char* fs, LONG attach,
                const char* label) {
    DriveInfo d{};
    d.letter = letter;
    d.freeBytes = freeBytes;
    d.totalBytes = totalBytes;
    std::strncpy(d.fsName, fs, sizeof d.fsName);
    d.attachType = attach;
    std::snprintf(d.volumeLabel, sizeof d.volumeLabel, "%s", label);
    return d;
}

// Fixture for the tests that paint a real frame through the test driver. Settings, layout and
// sample state are globals, so a test sets them directly, calls sampled() and then paint(), and
// reads back what was drawn.
class DisplayTest : public PmTest {
  protected:
    // Resets each global the tests touch, because layoutState and sampleState would otherwise
    // carry widths and dropped blanks from one test into the next.
    void SetUp() override {
        PmTest::SetUp();
        // The settings are loaded before the assignments below, which then override single values;
        // loading them later would undo those.
        LoadSettingsFromProfile(NULLHANDLE);
        // All slots get 8 points first, then slot 1 (the drive letter) 10 and slot 7 (the header
        // lines) 12. The three sizes differ in width and height, so a text measured with the wrong
        // slot shows up in the numbers. The names must stand before FontSlots_Build runs.
        for (int i = 0; i < kFontSlots; ++i)
            std::snprintf(FontNameSize[i], kFontNameSize, "8.Helv");
        std::snprintf(FontNameSize[1], kFontNameSize, "10.Helv");
        std::snprintf(FontNameSize[7], kFontNameSize, "12.Helv");
        RightBorderFixed = FixeTitleBar = AttachedToCorner = 0;
        ThousandSeparator = ',';
        NumberFormat = 1024;
        gLogWinParams.fRoundNumbers = 0;
        StartMaximized = 0;
        layoutState = LayoutState{};
        sampleState = SampleState{};
        hasFocus = false;
        MenuOpen = 0;
        DriveCount = 0;
        // Drives count from 1 for A, so 3 makes C the swap drive, the one the colour checks below
        // look for.
        SwapDriveNumber = 3;
        mainWindow = MainWindowState{};

        ASSERT_TRUE(WinRegisterClass(hab_, "Display", displayProc, CS_SIZEREDRAW, 0));
        ULONG flags = FCF_BORDER | FCF_TASKLIST;
        frame_ =
            WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Display", "", 0, 0, 0, &client_);
        FontSlots_Build(client_);
        // The starting rectangle the position checks refer to: left edge 100, bottom edge 50, and
        // a 40 by 20 size that a text of more than ten characters at 8 points does not fit.
        WinSetWindowPos(frame_, NULLHANDLE, 100, 50, 40, 20, SWP_MOVE | SWP_SIZE);
        // Works off the messages that creating and moving the window left behind, so that the test
        // starts from a settled window.
        dispatchPending();
    }

    // A sample has run with this first line.
    void sampled(const char* title) {
        sampleState.started = true;
        ++sampleState.sampleCount;
        std::snprintf(sampleState.TitleText, sizeof sampleState.TitleText, "%s", title);
    }
    // The screen paints the window, and again after it resized itself.
    void paint() {
        driver_->paintFrame(frame_);
        dispatchPending();
    }
    SWP framePos() {
        SWP swp;
        WinQueryWindowPos(frame_, &swp);
        return swp;
    }
    std::vector<DrawOp> texts() { return driver_->drawnTexts(frame_); }
    std::vector<DrawOp> lines() { return driver_->drawnLines(frame_); }

    HWND frame_ = 0, client_ = 0;
};

TEST_F(DisplayTest, MinimizedLineDropsOneTrailingBlankAndFitsTheWindow) {
    sampled("20,480 Kb Swap  ");
    paint();
    // width 15 characters, height descender + line height; the client keeps
    // its left edge and ends at frame x + width.
    const std::string shown = "20,480 Kb Swap ";
    // 15 characters of 4 pixels are 60, and the frame is one pixel larger than the content in each
    // direction, hence 61 by 15 below.
    EXPECT_EQ(layoutState.width, w8(shown));
    EXPECT_EQ(layoutState.height, 2 + 12);
    const SWP f = framePos();
    EXPECT_EQ(f.x, 100);
    EXPECT_EQ(f.y, 50);
    // Only the size changes; x and y stay at 100 and 50 because neither the right border nor the
    // title bar is fixed.
    EXPECT_EQ(f.cx, w8(shown) + 1);
    EXPECT_EQ(f.cy, 14 + 1);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].text, shown);
    EXPECT_EQ(texts()[0].from.x, 0);
    EXPECT_EQ(texts()[0].from.y, 2);
    EXPECT_EQ(texts()[0].rgb, 0x0000FFu);

    // Another paint before the next sample keeps the second blank.
    paint();
    EXPECT_EQ(texts()[0].text, shown);
    EXPECT_STREQ(sampleState.TitleText, "20,480 Kb Swap  ")
        << "the sampler's line is left as built";
}

// The text is written without sampled(), so started stays false and the sample count 0. The 13
// characters shown need 52 pixels, more than the window's 40, and still the frame must not grow.
// The trailing blank is dropped all the same.
TEST_F(DisplayTest, BeforeTheFirstSampleOnlyTheTitleIsDrawnAndNothingResizes) {
    std::snprintf(sampleState.TitleText, sizeof sampleState.TitleText, "Veltrix v1.41 ");
    paint();
    EXPECT_EQ(framePos().cx, 40);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].text, "Veltrix v1.41");
    EXPECT_EQ(texts()[0].from.y, 2);
}

// Traces one full layout. The columns are 20, 52, 44, 20, 20 and 28 wide, 184 together, which
// beats the widest header line (168), so the drives set the width. The height is 14 for the first
// line, 72 for four header lines and 45 for three drives, 131 in all.
TEST_F(DisplayTest, MaximizedLayoutWithHeaderLinesAndDriveColumns) {
    StartMaximized = 1;
    fSecondLine = TRUE;
    SwapperDatSize = ElapsedTime = Processes = 1;
    DriveFreeSpace = DriveSizeMb = ShowPercent = FileSystem = 1;
    // With DriveSize off and DriveSizeMb on, the size column holds the figure in brackets, such as
    // "(4,096 Mb) ".
    DriveSize = 0;
    VolumeLabel = 0;
    VolumeLabelLower = 1;
    sampled("Free  ");
    std::snprintf(sampleState.SecondLineText, sizeof sampleState.SecondLineText, "12/12  ");
    // The swap size is in bytes: 20 * 1048576 divided by the NumberFormat of 1024 gives the 20,480
    // Kb of the header line.
    sampleState.swapSize = 20 * 1048576;
    sampleState.ElapsedParts = {1, 2, 3, 4};
    sampleState.ProcessCount = 171;
    sampleState.ThreadCount = 230;
    // The percentage is the used share: 1,024 of 4,096 Mb free gives 75%, and F with nothing free
    // gives 100%. That value fills the place of the leading blank, so the cell stays 5 characters
    // wide. The labels come out in lower case with one more blank, "ROOT " as "root  ".
    DriveTable[0] = drive('C', 1024.0 * 1024 * 1024, 4096.0 * 1024 * 1024, "ext4", 3, "ROOT ");
    DriveTable[1] = drive('D', 512.0 * 1024, 2048.0 * 1024, "vfat", 3, " ");
    DriveTable[2] = drive('F', 0, 1024.0 * 1024 * 1024, "nfs4", 4, "SHARE ");
    DriveCount = 3;
    paint();

    const std::vector<std::string> header = {
        "12/12  ", " Swap: 20,480 Kb ", " Elapsed: 1D 02:03:04 ", " Process: 171 Threads: 230 "};
    // Columns: letter (10 points), free, size, percentage, file system, label.
    const std::vector<std::vector<std::string>> cells = {
        {" C: ", "1,048,576 Kb ", "(4,096 Mb) ", " 75% ", "ext4 ", "root  "},
        {" D: ", "512 Kb ", "(2 Mb) ", " 75% ", "vfat ", "  "},
        {" F: ", "0 Kb ", "(1,024 Mb) ", "100% ", "nfs4 ", "share  "},
    };
    LONG column[6] = {};
    // A column is as wide as its widest cell over all rows. Only the letter is measured at 10
    // points; the other columns use 8.
    for (const auto& row : cells)
        for (int c = 0; c < 6; ++c)
            column[c] = std::max(column[c], c == 0 ? w10(row[c]) : w8(row[c]));
    LONG columns = 0;
    for (LONG w : column)
        columns += w;
    LONG width = w8("Free  ");
    for (const std::string& h : header)
        width = std::max(width, w12(h));
    // The process line is measured with one blank more than is drawn: 28 characters of 6 pixels
    // are 168, against 162 for the text itself.
    width = std::max(width, w12(header[3] + " "));
    width = std::max(width, columns);
    const LONG driveLine = 15, driveArea = 3 * driveLine;
    const LONG height = 2 + 12 + 4 * 18 + driveArea;
    EXPECT_EQ(layoutState.width, width);
    EXPECT_EQ(layoutState.height, height);
    EXPECT_EQ(layoutState.driveAreaHeight, driveArea);
    // Baselines count upwards from the bottom edge: 45 for the drives, 72 for the headers and the
    // descender of 2 make 119, the same as 131 - 12.
    EXPECT_EQ(layoutState.firstLineBaseline, height - 12);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(layoutState.columnWidth[c], column[c]) << "column " << c;

    const auto drawn = texts();
    // One first line, four header lines and 18 cells make 23 texts. The count is asserted because
    // the checks below index into the list by drawing order: first line, headers, then the cells
    // row by row.
    ASSERT_EQ(drawn.size(), 1u + header.size() + 3 * 6);
    EXPECT_EQ(drawn[0].text, "Free  ") << "the maximized display keeps both blanks";
    EXPECT_EQ(drawn[0].from.x, width - w8("Free  "));
    // Header lines one 12-point line below each other; the second line right-aligned.
    for (std::size_t i = 0; i < header.size(); ++i) {
        EXPECT_EQ(drawn[1 + i].text, header[i]);
        // The four header baselines are 101, 83, 65 and 47.
        EXPECT_EQ(drawn[1 + i].from.y, height - 12 - 18 * static_cast<LONG>(i + 1));
        EXPECT_EQ(drawn[1 + i].from.x, i == 0 ? width - w12(header[0]) : 0);
    }
    // Drive cells right-aligned in their columns, the letter at 0.
    for (int row = 0; row < 3; ++row) {
        LONG end = 0;
        for (int c = 0; c < 6; ++c) {
            // end is the right edge of the current column. "512 Kb " is 28 wide in the column that
            // ends at 20 + 52 = 72, so it starts at 44; the letter alone stays at the left edge.
            end += column[c];
            const DrawOp& op = drawn[1 + header.size() + row * 6 + c];
            EXPECT_EQ(op.text, cells[row][c]);
            // Row 0 is the top drive line. Its baseline is 45 - 15 + 2 = 32, and the next two
            // follow at 17 and 2.
            EXPECT_EQ(op.from.y, driveArea - (row + 1) * driveLine + 2);
            EXPECT_EQ(op.from.x, c == 0 ? 0 : end - w8(cells[row][c])) << row << "," << c;
            EXPECT_EQ(op.rgb, row == 0 ? 0xFF0000u : 0x0000FFu) << "the swap drive C is red";
        }
    }
    // Separators: below the first line, above C, and between local and remote.
    const auto rules = lines();
    // The rules lie at 117, 45 and 15. The last is the upper edge of F's line, the first drive
    // with attach type 4.
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].from.y, height - 12 - 2);
    EXPECT_EQ(rules[1].from.y, driveArea);
    EXPECT_EQ(rules[2].from.y, driveArea - 2 * driveLine);
    for (const DrawOp& r : rules) {
        EXPECT_EQ(r.from.x, 0);
        // The end point belongs to the line, so a rule across 184 pixels runs from 0 to 183.
        EXPECT_EQ(r.to.x, width - 1);
        EXPECT_EQ(r.rgb, 0x808080u);
    }
}

TEST_F(DisplayTest, EachDriveLineOffersWhatItsLetterStandsForAsATip) {
    test_support::ScopedEnv drives("VELTRIX_DRIVES", "C=/;S=/nowhere/swap");
    // The drive map has to be read again after the variable is set, or the tips would still answer
    // from the map loaded earlier.
    platform::drives::reload();
    EXPECT_EQ(Display_DriveTip('C'), "C: is /\non the file system mounted at /");
    EXPECT_EQ(Display_DriveTip('S'), "S: is /nowhere/swap\non the file system mounted at /");
    EXPECT_EQ(Display_DriveTip('Q'), "Q: is not mapped");

    StartMaximized = 1;
    fSecondLine = FALSE;
    SwapperDatSize = ElapsedTime = Processes = 0;
    sampled("Free ");
    DriveTable[0] = drive('C', 1024, 4096, "ext4", 3, "ROOT ");
    DriveTable[1] = drive('S', 1024, 4096, "ext4", 3, "SWAP ");
    DriveCount = 2;
    paint();
    // In the frame: the client is one pel in; S is the lower line, 15 high.
    const LONG driveLine = 15;
    // y grows upwards, so the later drive S is the lower line. With the client one pixel in, S
    // covers frame rows 1 to 15 and C rows 16 to 30; row 31 already belongs to the first line. The
    // second check takes the far corner of S: x equal to the width is the client's last column.
    EXPECT_EQ(driver_->toolTipAt(frame_, POINTL{1, 1}), Display_DriveTip('S'));
    EXPECT_EQ(driver_->toolTipAt(frame_, POINTL{layoutState.width, driveLine}),
              Display_DriveTip('S'));
    EXPECT_EQ(driver_->toolTipAt(frame_, POINTL{1, 1 + driveLine}), Display_DriveTip('C'));
    EXPECT_EQ(driver_->toolTipAt(frame_, POINTL{1, 1 + 2 * driveLine}), std::nullopt)
        << "the first line has none";

    // The menu's placeholder and the one-line display offer none.
    MenuOpen = 1;
    paint();
    EXPECT_EQ(driver_->toolTipAt(frame_, POINTL{1, 1}), std::nullopt);
    MenuOpen = 0;
    StartMaximized = 0;
    paint();
    EXPECT_EQ(driver_->toolTipAt(frame_, POINTL{1, 1}), std::nullopt);
    platform::drives::reload();
}

// A drive whose query failed keeps its line, with question marks in place of the free space, the
// size and the percentage.
TEST_F(DisplayTest, FailedDrivesShowQuestionMarksAndError) {
    StartMaximized = 1;
    fSecondLine = FALSE;
    SwapperDatSize = ElapsedTime = Processes = 0;
    DriveFreeSpace = DriveSize = ShowPercent = FileSystem = VolumeLabel = 1;
    DriveSizeMb = VolumeLabelLower = 0;
    sampled("x ");
    // The zeroed entry matters here, since the two copies below bring only the visible characters
    // and no terminator.
    DriveInfo failed{};
    failed.letter = 'A';
    failed.queryFailed = 1;
    std::memcpy(failed.fsName, "error", 5);
    std::memcpy(failed.volumeLabel, "??? ", 4);
    DriveTable[0] = failed;
    DriveCount = 1;
    paint();
    std::vector<std::string> shown;
    for (const DrawOp& t : texts())
        shown.push_back(t.text);
    EXPECT_EQ(shown,
              (std::vector<std::string>{"x ", " A: ", "??? ", "??? ", "??? ", "error ", "???  "}));
    // The one rule is that above the first drive; a single local drive gives no border between
    // local and remote.
    EXPECT_EQ(lines().size(), 1u) << "no header rule without header lines";
}

// At the first sizing the setting decides, later the edge the window has. The first text shows 10
// characters, so the frame is 41 wide and starts at 560, with 600 as its last pixel. The second
// shows 18 and is 73 wide, so x moves to 528.
TEST_F(DisplayTest, RightBorderFixedKeepsTheRightEdgeWhileTheTextGrows) {
    RightBorderFixed = 1;
    RightBorder = 600;
    sampled("1 Kb Swap  ");
    paint();
    SWP f = framePos();
    EXPECT_EQ(f.x + f.cx - 1, 600) << "first sizing puts the right edge at Right Border";
    sampled("1,000,000 Kb Swap  ");
    paint();
    const SWP g = framePos();
    EXPECT_EQ(g.x + g.cx, f.x + f.cx);
    EXPECT_LT(g.x, f.x);
}

// A window's y is its bottom edge, so keeping the top means moving y down by what the height
// gains. The frame goes from 15 high at 50 to 33 high, the swap line adding 18, and y has to
// become 32 for the top to stay at 65.
TEST_F(DisplayTest, FixedTitleBarKeepsTheTopEdge) {
    FixeTitleBar = 1;
    sampled("1 Kb Swap  ");
    paint();
    const SWP f = framePos();
    StartMaximized = 1;
    SwapperDatSize = 1;
    fSecondLine = FALSE;
    ElapsedTime = Processes = 0;
    sampled("1 Kb Swap  ");
    paint();
    const SWP g = framePos();
    EXPECT_EQ(g.y + g.cy, f.y + f.cy);
    EXPECT_EQ(g.cy, f.cy + 18);
}

// The wide text shows 18 characters, 72 pixels, and the next one 11, 44 pixels, so it starts at 28
// in the kept width. Without the kept width the window would jump with each change of text.
TEST_F(DisplayTest, AlternatingLineKeepsTheWiderWidthUntilTheDrivesChange) {
    Alternate = 1;
    sampled("1,234,567 Kb Free  ");
    paint();
    const LONG wide = layoutState.width;
    sampled("20 Kb Swap  ");
    paint();
    EXPECT_EQ(layoutState.width, wide);
    EXPECT_EQ(texts()[0].from.x, wide - w8("20 Kb Swap ")) << "right-aligned in the kept width";
    // A change of drives gives up the kept width, and the same short text then brings the window
    // down to 44.
    sampleState.drivesChanged = 1;
    sampled("20 Kb Swap  ");
    paint();
    EXPECT_EQ(layoutState.width, w8("20 Kb Swap "));
}

// The focus is set directly, without a message, so this covers only what the paint makes of
// hasFocus: a band behind the first line and a text colour to go with it.
TEST_F(DisplayTest, FocusBandTakesTheActiveTitleColours) {
    sampled("1 Kb Swap  ");
    paint();
    hasFocus = true;
    paint();
    const auto fills = driver_->drawnFills(frame_);
    ASSERT_FALSE(fills.empty());
    RECTL client;
    WinQueryWindowRect(client_, &client);
    EXPECT_EQ(fills[0].rgb, 0x000080u);
    EXPECT_EQ(fills[0].rect.yTop, client.yTop);
    // The band hangs from the top edge and is 2 + 12 pixels high, which in the maximized display
    // would leave the lines below it uncovered.
    EXPECT_EQ(fills[0].rect.yBottom, client.yTop - 14) << "the first line's height and descender";
    EXPECT_EQ(texts()[0].rgb, 0xFFFFFFu);
}

TEST_F(DisplayTest, InvertedSwapDriveIsDrawnWithTheInvertMix) {
    StartMaximized = 1;
    fSecondLine = FALSE;
    SwapperDatSize = ElapsedTime = Processes = 0;
    // -1 is no colour but asks for inversion: the swap drive C must be drawn with the invert mix,
    // and D must not.
    SwapColor = -1;
    sampled("x ");
    DriveTable[0] = drive('C', 1, 2, "ext4", 3, " ");
    DriveTable[1] = drive('D', 1, 2, "ext4", 3, " ");
    DriveCount = 2;
    paint();
    for (const DrawOp& t : texts()) {
        if (t.text == " C: ") {
            EXPECT_EQ(t.mix, platform::pm::kMixInvert);
        }
        if (t.text == " D: ") {
            EXPECT_NE(t.mix, platform::pm::kMixInvert);
        }
    }
}

TEST_F(DisplayTest, PlaceholderRowsZigZagWhileTheMenuIsOpen) {
    sampled("1,234,567 Kb Free  ");
    paint();
    MenuOpen = 1;
    paint();
    // Width 18 characters (72), the title 14 (56), a character 4: the rows
    // may swing by 72 mod 60 = 12.
    const LONG width = layoutState.width;
    // The width is asserted first because the swing below is derived from it.
    ASSERT_EQ(width, w8("1,234,567 Kb Free "));
    const auto drawn = texts();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].text, "Veltrix v1.41 ");
    EXPECT_EQ(drawn[0].from.x, 0);
    // The first row hangs from the top: height 14 plus descender 2 minus line height 12 puts its
    // baseline at 4.
    EXPECT_EQ(drawn[0].from.y, 2 + 14 - 12);
    const LONG play = width % (4 + 56);
    for (const DrawOp& t : drawn) {
        // Wherever the swing puts a copy, its whole 56 pixels must end inside the window.
        EXPECT_LE(t.from.x + 56, width);
        EXPECT_LE(t.from.x, play);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The measuring step on its own, with a font table of its own: a slot's
// text is as wide as its characters times the slot's average width and as
// tall as its line height. The drive lines take slot 1's line height (the
// tallest of slots 1 to 6) and slot 4's descender (the deepest).

namespace {

// Indexed by font slot: 0 for the first line, 1 to 6 for the drive columns, 7 for the header
// lines. The tallest line height and the deepest descender sit in different slots on purpose of
// the checks: a drive line that took both from one slot would give wrong numbers.
constexpr DisplayFont kTable[kDisplayFonts] = {
    {12, 2, 4}, // first line
    {15, 2, 5}, // drive letter
    {12, 2, 4}, // free space
    {12, 2, 4}, // size
    {12, 4, 4}, // percentage
    {12, 2, 4}, // file system
    {12, 2, 4}, // label
    {18, 3, 6}, // header lines
};
constexpr LONG kDriveLine = 15, kDriveDescender = 4;

// Stands in for the measuring callback that Display_Measure takes, which is what lets these tests
// run without a window. The slot must be a valid index of kTable.
TextBox tableBox(int slot, std::string_view text) {
    return {static_cast<LONG>(text.size()) * kTable[slot].aveCharWidth, kTable[slot].lineHeight};
}
LONG wideIn(int slot, std::string_view text) {
    return tableBox(slot, text).width;
}

// A content with one sample taken and no headers or drives; the tests add what they need. The
// count of 1 matters to the blank rule, which compares it with the kept mark.
DisplayContent sampledContent(const std::string& title, bool maximized) {
    DisplayContent c;
    c.maximized = maximized;
    c.started = true;
    c.sampleCount = 1;
    c.title = title;
    return c;
}

// With the defaults nothing is kept from an earlier paint, so the applied size is 0 by 0 and a
// started display asks for a resize.
DisplayLayout measured(const DisplayContent& c, const LayoutState& kept = {},
                       const FramePlacement& frame = {}) {
    return Display_Measure(kept, c, kTable, frame, tableBox);
}

// The first flag right-aligns a line, the second has it measured with one more blank. Only the
// second line carries the former, only the process line the latter.
std::vector<HeaderText> allHeaders() {
    return {{"12/12 ", true, false},
            {" Swap: 20 Kb ", false, false},
            {" Elapsed: 00:01:02 ", false, false},
            {" Process: 1 Threads: 2 ", false, true}};
}

// Two local and two remote drives, in that order, so the rule between them falls above F. The
// widest cells give columns of 20, 52, 44, 20, 20 and 28.
std::vector<DriveTexts> fourDrives() {
    return {{'C', 3, {" C: ", "1,048,576 Kb ", "(4,096 Mb) ", " 75% ", "ext4 ", "root  "}},
            {'D', 3, {" D: ", "512 Kb ", "(2 Mb) ", "100% ", "vfat ", "  "}},
            {'F', 4, {" F: ", "0 Kb ", "(1,024 Mb) ", "??? ", "nfs4 ", "share  "}},
            {'G', 4, {" G: ", "12 Kb ", "(9 Mb) ", "  5% ", "cifs ", "  "}}};
}

} // namespace

// The mark is the sample count plus one, so 0 can mean that no blank was dropped yet even when the
// count itself is 0. A repaint is recognised by both the mark and the text the blank came from:
// the same text is shown shortened again, a different one is left whole.
TEST(DisplayMeasure, FirstLineLosesOneTrailingBlankPerSampleInTheMinimizedDisplay) {
    struct Case {
        const char* name;
        bool maximized;
        unsigned long sampleCount; // 0: before the first sample
        const char* title;
        unsigned long keptMark; // blankDroppedAtSample before
        const char* keptFrom;
        const char* shown;
        unsigned long markAfter;
    };
    const Case cases[] = {
        {"two blanks keep one", false, 1, "20 Kb Swap  ", 0, "", "20 Kb Swap ", 2},
        {"one blank goes", false, 1, "10:15 ", 0, "", "10:15", 2},
        {"no blank, nothing dropped", false, 1, "10:15", 0, "", "10:15", 0},
        {"empty line", false, 1, "", 0, "", "", 0},
        {"maximized keeps its blanks", true, 1, "Free  ", 0, "", "Free  ", 0},
        {"repaint of the same sample drops no second blank", false, 1, "20 Kb Swap  ", 2,
         "20 Kb Swap  ", "20 Kb Swap ", 2},
        {"the same sample maximized stays without it", true, 1, "20 Kb Swap  ", 2, "20 Kb Swap  ",
         "20 Kb Swap ", 2},
        {"a text written since keeps its blank", false, 1, "Veltrix v1.41 ", 2, "20 Kb Swap  ",
         "Veltrix v1.41 ", 2},
        {"the next sample drops one again", false, 2, "20 Kb Swap  ", 2, "20 Kb Swap  ",
         "20 Kb Swap ", 3},
        {"before the first sample too", false, 0, "Veltrix v1.41 ", 0, "", "Veltrix v1.41", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayContent content = sampledContent(c.title, c.maximized);
        content.sampleCount = c.sampleCount;
        content.started = c.sampleCount > 0;
        LayoutState kept;
        kept.blankDroppedAtSample = c.keptMark;
        kept.blankDroppedFrom = c.keptFrom;
        const DisplayLayout L = measured(content, kept);
        EXPECT_EQ(L.title.text, c.shown);
        EXPECT_EQ(L.state.titleWidth, wideIn(0, c.shown));
        EXPECT_EQ(L.state.blankDroppedAtSample, c.markAfter);
        // The remembered text is checked only where this call dropped a blank; in the other cases
        // the mark stays as it was.
        if (c.markAfter != c.keptMark) {
            EXPECT_EQ(L.state.blankDroppedFrom, c.title);
        }
    }
}

TEST(DisplayMeasure, OnlyTheFirstLineBeforeTheFirstSampleAndInTheMinimizedDisplay) {
    struct Case {
        const char* name;
        bool maximized;
        bool started;
        bool resizes;
    };
    const Case cases[] = {
        {"minimized", false, true, true},
        {"minimized before the first sample", false, false, false},
        {"maximized before the first sample", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayContent content = sampledContent("1 Kb Swap", c.maximized);
        content.started = c.started;
        // Headers, drives and all columns are supplied although none may appear, which shows that
        // the display's state and not missing content keeps them out.
        content.headers = allHeaders();
        content.drives = fourDrives();
        std::fill(std::begin(content.columnOn), std::end(content.columnOn), true);
        LayoutState kept;
        // Leftovers of an earlier maximized layout. A started minimized display has to clear them.
        std::fill(std::begin(kept.columnWidth), std::end(kept.columnWidth), 7);
        kept.driveAreaHeight = 60;
        const DisplayLayout L = measured(content, kept);
        EXPECT_EQ(L.state.width, wideIn(0, "1 Kb Swap"));
        EXPECT_EQ(L.state.height, 2 + 12) << "descender and the text's height";
        EXPECT_TRUE(L.headers.empty());
        EXPECT_FALSE(L.headerRule);
        EXPECT_TRUE(L.drives.empty());
        EXPECT_EQ(L.title.x, 0);
        EXPECT_EQ(L.title.baseline, 2);
        EXPECT_EQ(L.resize, c.resizes);
        if (c.started) {
            // A font dropped on the minimized window must not find old columns.
            EXPECT_EQ(L.state.driveAreaHeight, 0);
            for (LONG w : L.state.columnWidth)
                EXPECT_EQ(w, 0);
            EXPECT_EQ(L.state.firstLineBaseline, 2);
        }
    }
}

// The widest line sets the width. " Process: 1 Threads: 2 " has 23 characters but counts as 24,
// 144 pixels, while the 23 characters of the long first line take 92 and beat the 36 of "12/12 ".
TEST(DisplayMeasure, HeaderLinesOfTheMaximizedDisplay) {
    struct Case {
        const char* name;
        std::vector<HeaderText> headers;
        const char* title;
        LONG width;
    };
    const std::vector<HeaderText> all = allHeaders();
    const Case cases[] = {
        {"only the swap line", {all[1]}, "x", 13 * 6},
        {"the second line right-aligned", {all[0], all[1]}, "x", 13 * 6},
        {"the process line measured with one more blank", {all[3]}, "x", 24 * 6},
        {"a wider first line sets the width", {all[0]}, "20,480 / 1,234,567 Kb  ", 23 * 4},
        {"all four", all, "x", 24 * 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayContent content = sampledContent(c.title, true);
        content.headers = c.headers;
        const DisplayLayout L = measured(content);
        const LONG lines = static_cast<LONG>(c.headers.size());
        EXPECT_EQ(L.state.width, c.width);
        // With all four lines the height is 14 + 72 = 86, the first line's baseline 74 and the
        // rule at 72; the headers follow at 56, 38, 20 and 2.
        EXPECT_EQ(L.state.height, 2 + 12 + 18 * lines);
        EXPECT_EQ(L.state.firstLineBaseline, 18 * lines + 2);
        EXPECT_EQ(L.title.x, c.width - wideIn(0, c.title));
        EXPECT_TRUE(L.headerRule);
        EXPECT_EQ(L.headerRuleY, L.state.firstLineBaseline - 2) << "just below the first line";
        ASSERT_EQ(L.headers.size(), c.headers.size());
        for (std::size_t i = 0; i < c.headers.size(); ++i) {
            const PlacedText& t = L.headers[i];
            EXPECT_EQ(t.text, c.headers[i].text) << "drawn without the measuring blank";
            EXPECT_EQ(t.slot, 7);
            EXPECT_EQ(t.baseline, L.state.firstLineBaseline - 18 * static_cast<LONG>(i + 1));
            // In the case of all four lines "12/12 " is 36 wide and starts at 144 - 36 = 108. The
            // other headers start at 0.
            EXPECT_EQ(t.x, c.headers[i].rightAligned ? c.width - wideIn(7, t.text) : 0) << i;
        }
        EXPECT_EQ(L.state.driveAreaHeight, 0);
    }
}

// A column that is switched off has width 0 and no cell, so the columns after it move left. With
// free space and percentage on, the percentage ends at 20 + 52 + 20 = 92.
TEST(DisplayMeasure, DriveColumnsRightAlignedWithRulesBetweenLocalAndRemote) {
    struct Case {
        const char* name;
        bool on[kDriveColumns];
        LONG columnWidth[kDriveColumns];
    };
    const Case cases[] = {
        {"every column", {true, true, true, true, true, true}, {20, 52, 44, 20, 20, 28}},
        {"only the letter", {true, false, false, false, false, false}, {20, 0, 0, 0, 0, 0}},
        {"letter and label", {true, false, false, false, false, true}, {20, 0, 0, 0, 0, 28}},
        {"free and percentage", {true, true, false, true, false, false}, {20, 52, 0, 20, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayContent content = sampledContent("x", true);
        content.drives = fourDrives();
        content.swapDriveLetter = 'D';
        std::copy(std::begin(c.on), std::end(c.on), content.columnOn);
        const DisplayLayout L = measured(content);
        LONG columns = 0;
        for (int col = 0; col < kDriveColumns; ++col) {
            EXPECT_EQ(L.state.columnWidth[col], c.columnWidth[col]) << "column " << col;
            columns += c.columnWidth[col];
        }
        EXPECT_EQ(L.state.width, columns);
        EXPECT_EQ(L.driveLineHeight, kDriveLine);
        EXPECT_EQ(L.state.driveAreaHeight, 4 * kDriveLine);
        EXPECT_EQ(L.state.height, 2 + 12 + 4 * kDriveLine);
        EXPECT_EQ(L.state.firstLineBaseline, 4 * kDriveLine + 2);
        EXPECT_FALSE(L.headerRule);

        ASSERT_EQ(L.drives.size(), 4u);
        // A rule stands above the first drive and above the first one of another kind, not above
        // each remote drive.
        const bool ruleAbove[] = {true, false, true, false}; // C, and F the first remote
        for (std::size_t i = 0; i < 4; ++i) {
            const DriveRow& row = L.drives[i];
            const DriveTexts& d = content.drives[i];
            EXPECT_EQ(row.top, (4 - static_cast<LONG>(i)) * kDriveLine) << d.letter;
            EXPECT_EQ(row.ruleAbove, ruleAbove[i]) << d.letter;
            EXPECT_EQ(row.swapDrive, d.letter == 'D') << d.letter;
            // cell counts the cells drawn and col the columns; they part as soon as a column is
            // off, while the slot stays tied to the column as col + 1.
            std::size_t cell = 0;
            LONG columnEnd = 0;
            for (int col = 0; col < kDriveColumns; ++col) {
                columnEnd += c.columnWidth[col];
                if (!c.on[col]) continue;
                ASSERT_LT(cell, row.cells.size());
                const PlacedText& t = row.cells[cell++];
                EXPECT_EQ(t.text, d.column[col]);
                EXPECT_EQ(t.slot, col + 1);
                // The tops are 60, 45, 30 and 15. A drive line's baseline lies one line height
                // below its top, raised by the shared descender of 4, which gives 49, 34, 19 and 4
                // for all cells of a row, whatever their own font.
                EXPECT_EQ(t.baseline, row.top - kDriveLine + kDriveDescender);
                EXPECT_EQ(t.x, col == 0 ? 0 : columnEnd - wideIn(col + 1, d.column[col]))
                    << d.letter << " column " << col;
            }
            EXPECT_EQ(cell, row.cells.size()) << "nothing drawn for a column switched off";
        }
    }

    // With a header line the drives stay at the bottom and the first line on top.
    DisplayContent both = sampledContent("x", true);
    both.drives = fourDrives();
    both.headers = {allHeaders()[1]};
    const DisplayLayout L = measured(both);
    // From the bottom: drives up to 60, the header's baseline at 62, the first line's at 80, and
    // 92 for the whole height.
    EXPECT_EQ(L.state.height, 2 + 12 + 18 + 4 * kDriveLine);
    EXPECT_EQ(L.state.firstLineBaseline, 18 + 4 * kDriveLine + 2);
    EXPECT_EQ(L.headers[0].baseline, 4 * kDriveLine + 2);
    EXPECT_EQ(L.drives[0].top, 4 * kDriveLine);
}

// The width is the larger of the kept one and the text's own. The titles end without a blank, so
// the dropping of blanks does not enter: 10 characters are 40 pixels, 17 are 68. A kept width of 0
// means none.
TEST(DisplayMeasure, AlternatingFirstLineKeepsTheWiderWidth) {
    struct Case {
        const char* name;
        bool started;
        bool alternating;
        LONG keptAlternate;
        const char* title;
        LONG width;
        LONG alternateAfter;
    };
    const Case cases[] = {
        {"the first alternating sample takes its own width", true, true, 0, "20 Kb Swap", 40, 40},
        {"the shorter text keeps the wider width", true, true, 68, "20 Kb Swap", 68, 68},
        {"a wider text widens it", true, true, 40, "1,234,567 Kb Free", 68, 68},
        {"not alternating, or the drives changed", true, false, 68, "20 Kb Swap", 40, 0},
        {"before the first sample nothing is kept or forgotten", false, false, 68, "20 Kb Swap", 40,
         68},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayContent content = sampledContent(c.title, false);
        content.started = c.started;
        content.alternating = c.alternating;
        LayoutState kept;
        kept.alternateWidth = c.keptAlternate;
        const DisplayLayout L = measured(content, kept);
        EXPECT_EQ(L.state.width, c.width);
        EXPECT_EQ(L.state.alternateWidth, c.alternateAfter);
        if (c.started) {
            EXPECT_EQ(L.title.x, c.width - wideIn(0, c.title)) << "right-aligned in the width";
        }
    }
}

// The applied size is the content size of the last resize, 0 before the first. The edges follow
// from it: 500 + 20 - 40 = 480 with the right edge kept, 50 + 14 - 32 = 32 with the top kept. At
// the first sizing the right edge comes from Right Border, 600 - 40 = 560.
TEST(DisplayMeasure, FrameTakesTheContentsSizeKeepingTheEdgesAsked) {
    // Content 40 x 14 ("1234567890"), or 40 x 32 with one short header line;
    // the frame stands at (frameX, 50) and is one pixel larger on each side.
    struct Case {
        const char* name;
        bool started, tall;
        LONG appliedWidth, appliedHeight;
        LONG frameX;
        bool rightFixed;
        LONG rightBorder;
        bool topFixed;
        bool resize;
        // Left at 0 in the cases without a resize, where they are not compared.
        LONG x, y, cx, cy; // the frame's new rectangle
    };
    const Case cases[] = {
        {"same size: no resize", true, false, 40, 14, 100, false, 0, false, false},
        {"first sizing keeps the left and bottom edges", true, false, 0, 0, 100, false, 0, false,
         true, 100, 50, 41, 15},
        {"a wider text keeps them too", true, false, 20, 14, 100, false, 0, false, true, 100, 50,
         41, 15},
        {"right border fixed: the first sizing ends at Right Border", true, false, 0, 0, 100, true,
         600, false, true, 560, 50, 41, 15},
        {"right border fixed: a wider text moves the left edge left", true, false, 20, 14, 500,
         true, 0, false, true, 480, 50, 41, 15},
        {"right border fixed: a narrower text moves it right", true, false, 60, 14, 500, true, 0,
         false, true, 520, 50, 41, 15},
        {"title bar fixed: a taller display grows downwards", true, true, 40, 14, 100, false, 0,
         true, true, 100, 32, 41, 33},
        {"both fixed", true, true, 20, 14, 500, true, 0, true, true, 480, 32, 41, 33},
        {"before the first sample the window keeps its size", false, false, 0, 0, 100, false, 0,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayContent content = sampledContent("1234567890", c.tall);
        content.started = c.started;
        // The header's 3 characters take 18 pixels, less than the title's 40, so it adds height
        // only and the width stays the same in all cases.
        if (c.tall) content.headers = {{" S ", false, false}};
        LayoutState kept;
        kept.appliedWidth = c.appliedWidth;
        kept.appliedHeight = c.appliedHeight;
        const FramePlacement frame{c.frameX, 50, c.rightFixed, c.rightBorder, c.topFixed};
        const DisplayLayout L = measured(content, kept, frame);
        ASSERT_EQ(L.state.width, 40);
        ASSERT_EQ(L.state.height, c.tall ? 32 : 14);
        EXPECT_EQ(L.resize, c.resize);
        // Without a resize the applied size must stay untouched, or a later sample would be
        // compared with a size the window never had.
        if (!c.resize) {
            EXPECT_EQ(L.state.appliedWidth, c.appliedWidth);
            EXPECT_EQ(L.state.appliedHeight, c.appliedHeight);
            continue;
        }
        EXPECT_EQ(L.move.x, c.x);
        EXPECT_EQ(L.move.y, c.y);
        EXPECT_EQ(L.move.cx, c.cx);
        EXPECT_EQ(L.move.cy, c.cy);
        EXPECT_EQ(L.move.rightEdgeKept, c.rightFixed);
        EXPECT_EQ(L.move.topEdgeKept, c.topFixed);
        // The new size is recorded along with the move, so the repaint that follows the resize
        // finds the same size and does not ask for another.
        EXPECT_EQ(L.state.appliedWidth, 40);
        EXPECT_EQ(L.state.appliedHeight, L.state.height);
    }
}

// Copies in a row stand one title and one character apart, rows one line height apart. The first
// baseline is height + descender - line height, 62 + 2 - 12 = 52, and rows are drawn while it is
// above 0: a height of 10 gives exactly 0 and no row.
TEST(DisplayMeasure, PlaceholderRowsSwingWithinTheWidthLeftOver) {
    struct Case {
        const char* name;
        LONG width, height, titleWidth;
        DisplayFont font;
        std::vector<PlaceholderCopy> copies;
    };
    const DisplayFont f{12, 2, 4};
    // At width 27 the second copy of the swung row starts at 17 and ends exactly at the edge. The
    // swing of 3 is shorter than a character there, and the rows go 0, 3 and back to 0.
    const Case cases[] = {
        // 72 mod (4 + 56) = 12: the offset goes 0, 4, 8, 12 and back.
        {"zig-zag", 72, 62, 56, f, {{0, 52}, {4, 40}, {8, 28}, {12, 16}, {8, 4}}},
        // 62 mod 60 = 2 is less than a character: the rows stay put.
        {"too little play", 62, 38, 56, f, {{0, 28}, {0, 16}, {0, 4}}},
        // 27 mod 14 = 13 is more than the title: 13 - 10 = 3; two copies a row.
        {"play beyond the title's width",
         27,
         38,
         10,
         f,
         {{0, 28}, {14, 28}, {3, 16}, {17, 16}, {0, 4}, {14, 4}}},
        {"a font without height draws nothing", 72, 62, 56, {0, 0, 4}, {}},
        {"too low for a row", 72, 10, 56, f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto copies = Display_PlaceholderCopies(c.width, c.height, c.titleWidth, c.font);
        // The sizes are asserted before the loop, which indexes both lists with one counter.
        ASSERT_EQ(copies.size(), c.copies.size());
        for (std::size_t i = 0; i < copies.size(); ++i) {
            EXPECT_EQ(copies[i].x, c.copies[i].x) << i;
            EXPECT_EQ(copies[i].baseline, c.copies[i].baseline) << i;
        }
    }
}
