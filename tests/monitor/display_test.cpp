// The two displays in exact pixels, measured with the test driver's font
// table: 8 points give line height 12, descender 2, 4 pixels a character;
// 10 points 15, 2, 5; 12 points 18, 3, 6.
#include "monitor/display.h"
#include "monitor/drive_scan.h"
#include "monitor/font_slots.h"
#include "monitor/main_window.h"
#include "monitor/sampler.h"
#include "platform/pm/presparam.h"
#include "settings/settings.h"
#include "swapfile/swap_locator.h"
#include "tests/harness/pm_harness.h"

#include <cstring>
#include <string>
#include <vector>

using namespace testing_pm;
using platform::pm::DrawOp;

namespace {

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

class DisplayTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        LoadSettingsFromProfile(NULLHANDLE);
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
        SwapDriveNumber = 3;
        mainWindow = MainWindowState{};

        ASSERT_TRUE(WinRegisterClass(hab_, "Display", displayProc, CS_SIZEREDRAW, 0));
        ULONG flags = FCF_BORDER | FCF_TASKLIST;
        frame_ =
            WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Display", "", 0, 0, 0, &client_);
        FontSlots_Build(client_);
        WinSetWindowPos(frame_, NULLHANDLE, 100, 50, 40, 20, SWP_MOVE | SWP_SIZE);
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
    EXPECT_EQ(layoutState.width, w8(shown));
    EXPECT_EQ(layoutState.height, 2 + 12);
    const SWP f = framePos();
    EXPECT_EQ(f.x, 100);
    EXPECT_EQ(f.y, 50);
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
}

TEST_F(DisplayTest, BeforeTheFirstSampleOnlyTheTitleIsDrawnAndNothingResizes) {
    std::snprintf(sampleState.TitleText, sizeof sampleState.TitleText, "Veltrix v1.41 ");
    paint();
    EXPECT_EQ(framePos().cx, 40);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].text, "Veltrix v1.41");
    EXPECT_EQ(texts()[0].from.y, 2);
}

TEST_F(DisplayTest, MaximizedLayoutWithHeaderLinesAndDriveColumns) {
    StartMaximized = 1;
    fSecondLine = TRUE;
    SwapperDatSize = ElapsedTime = Processes = 1;
    DriveFreeSpace = DriveSizeMb = ShowPercent = FileSystem = 1;
    DriveSize = 0;
    VolumeLabel = 0;
    VolumeLabelLower = 1;
    sampled("Free  ");
    std::snprintf(sampleState.SecondLineText, sizeof sampleState.SecondLineText, "12/12  ");
    sampleState.swapSize = 20 * 1048576;
    sampleState.ElapsedParts = {1, 2, 3, 4};
    sampleState.ProcessCount = 171;
    sampleState.ThreadCount = 230;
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
    for (const auto& row : cells)
        for (int c = 0; c < 6; ++c)
            column[c] = std::max(column[c], c == 0 ? w10(row[c]) : w8(row[c]));
    LONG columns = 0;
    for (LONG w : column)
        columns += w;
    LONG width = w8("Free  ");
    for (const std::string& h : header)
        width = std::max(width, w12(h));
    width = std::max(width, w12(header[3] + " "));
    width = std::max(width, columns);
    const LONG driveLine = 15, driveArea = 3 * driveLine;
    const LONG height = 2 + 12 + 4 * 18 + driveArea;
    EXPECT_EQ(layoutState.width, width);
    EXPECT_EQ(layoutState.height, height);
    EXPECT_EQ(layoutState.driveAreaHeight, driveArea);
    EXPECT_EQ(layoutState.firstLineBaseline, height - 12);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(layoutState.columnWidth[c], column[c]) << "column " << c;

    const auto drawn = texts();
    ASSERT_EQ(drawn.size(), 1u + header.size() + 3 * 6);
    EXPECT_EQ(drawn[0].text, "Free  ") << "the maximized display keeps both blanks";
    EXPECT_EQ(drawn[0].from.x, width - w8("Free  "));
    // Header lines one 12-point line below each other; the second line right-aligned.
    for (std::size_t i = 0; i < header.size(); ++i) {
        EXPECT_EQ(drawn[1 + i].text, header[i]);
        EXPECT_EQ(drawn[1 + i].from.y, height - 12 - 18 * static_cast<LONG>(i + 1));
        EXPECT_EQ(drawn[1 + i].from.x, i == 0 ? width - w12(header[0]) : 0);
    }
    // Drive cells right-aligned in their columns, the letter at 0.
    for (int row = 0; row < 3; ++row) {
        LONG end = 0;
        for (int c = 0; c < 6; ++c) {
            end += column[c];
            const DrawOp& op = drawn[1 + header.size() + row * 6 + c];
            EXPECT_EQ(op.text, cells[row][c]);
            EXPECT_EQ(op.from.y, driveArea - (row + 1) * driveLine + 2);
            EXPECT_EQ(op.from.x, c == 0 ? 0 : end - w8(cells[row][c])) << row << "," << c;
            EXPECT_EQ(op.rgb, row == 0 ? 0xFF0000u : 0x0000FFu) << "the swap drive C is red";
        }
    }
    // Separators: below the first line, above C, and between local and remote.
    const auto rules = lines();
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].from.y, height - 12 - 2);
    EXPECT_EQ(rules[1].from.y, driveArea);
    EXPECT_EQ(rules[2].from.y, driveArea - 2 * driveLine);
    for (const DrawOp& r : rules) {
        EXPECT_EQ(r.from.x, 0);
        EXPECT_EQ(r.to.x, width - 1);
        EXPECT_EQ(r.rgb, 0x808080u);
    }
}

TEST_F(DisplayTest, FailedDrivesShowQuestionMarksAndError) {
    StartMaximized = 1;
    fSecondLine = FALSE;
    SwapperDatSize = ElapsedTime = Processes = 0;
    DriveFreeSpace = DriveSize = ShowPercent = FileSystem = VolumeLabel = 1;
    DriveSizeMb = VolumeLabelLower = 0;
    sampled("x ");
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
    EXPECT_EQ(lines().size(), 1u) << "no header rule without header lines";
}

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

TEST_F(DisplayTest, AlternatingLineKeepsTheWiderWidthUntilTheDrivesChange) {
    Alternate = 1;
    sampled("1,234,567 Kb Free  ");
    paint();
    const LONG wide = layoutState.width;
    sampled("20 Kb Swap  ");
    paint();
    EXPECT_EQ(layoutState.width, wide);
    EXPECT_EQ(texts()[0].from.x, wide - w8("20 Kb Swap ")) << "right-aligned in the kept width";
    sampleState.drivesChanged = 1;
    sampled("20 Kb Swap  ");
    paint();
    EXPECT_EQ(layoutState.width, w8("20 Kb Swap "));
}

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
    EXPECT_EQ(fills[0].rect.yBottom, client.yTop - 14) << "the first line's height and descender";
    EXPECT_EQ(texts()[0].rgb, 0xFFFFFFu);
}

TEST_F(DisplayTest, InvertedSwapDriveIsDrawnWithTheInvertMix) {
    StartMaximized = 1;
    fSecondLine = FALSE;
    SwapperDatSize = ElapsedTime = Processes = 0;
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
    ASSERT_EQ(width, w8("1,234,567 Kb Free "));
    const auto drawn = texts();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].text, "Veltrix v1.41 ");
    EXPECT_EQ(drawn[0].from.x, 0);
    EXPECT_EQ(drawn[0].from.y, 2 + 14 - 12);
    const LONG play = width % (4 + 56);
    for (const DrawOp& t : drawn) {
        EXPECT_LE(t.from.x + 56, width);
        EXPECT_LE(t.from.x, play);
    }
}

} // namespace
