// Colours and fonts dropped on the real main window (test driver): which
// setting or font slot a drop lands in, what the display then uses, what is
// saved and read again at the next start, and the palettes the menu opens.
#include "controller/commands.h"
#include "monitor/display.h"
#include "monitor/font_slots.h"
#include "monitor/main_window.h"
#include "platform/pm/menu.h"
#include "platform/pm/presparam.h"
#include "settings/settings.h"
#include "tests/support/fake_dos.h"
#include "tests/support/program_fixture.h"

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace testing_pm;
using platform::pm::DesktopPalette;
using platform::pm::DrawOp;
using platform::pm::DroppedItem;

namespace {

// Slot 4 (the percentage column) the tallest of the drive table's fonts,
// the first line wide enough to leave room right of the columns.
std::string profileText(bool maximized) {
    return std::string("[VeltrixV3]\nNoINIFile=0\nWhatsNew1.40=0\nStartMaximized=") +
           (maximized ? "1" : "0") +
           "\nRefreshTime=1000\nColorBackGround=65535\nColorForeGround=255\n"
           "FontNameSize[0]=18.Helv\nFontNameSize[1]=8.Helv\n"
           "FontNameSize[2]=8.Helv\nFontNameSize[3]=8.Helv\n"
           "FontNameSize[4]=18.Helv\nFontNameSize[5]=8.Helv\n"
           "FontNameSize[6]=8.Helv\nFontNameSize[7]=8.Helv\n";
}

using Names = std::array<std::string, kFontSlots>;

Names fontNames() {
    Names n;
    for (int i = 0; i < kFontSlots; ++i)
        n[static_cast<std::size_t>(i)] = FontNameSize[i];
    return n;
}

class FontSlotsTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        writeProfile(profileText(true));
        startProgram();
    }
    void TearDown() override {
        destroyProgramWindows();
        drives_.reset();
        ProgramTest::TearDown();
    }
    // The program's start, its first sample and the paints that follow.
    void startProgram() {
        start();
        if (HasFatalFailure()) return;
        drives_.emplace();
        fakes::FakeDrive& s = drives_->drive('S');
        s.totalUnits = 1000;
        s.freeUnits = 500;
        s.label = "SWAP";
        drives_->setFile("S:\\SWAP\\SWAPPER.DAT", 4096);
        run(2500);
    }
    // A drop at (x, y) of the frame, then the queue and the paints it brings.
    bool drop(LONG x, LONG y, const DroppedItem& item) {
        const bool taken = driver_->drop(frame_, x, y, item);
        dispatchPending();
        return taken;
    }
    bool dropFont(LONG x, LONG y, const std::string& nameSize) {
        DroppedItem item;
        item.kind = DroppedItem::Kind::Font;
        item.fontNameSize = nameSize;
        return drop(x, y, item);
    }
    bool dropColour(LONG x, LONG y, ULONG rgb, bool ctrl) {
        DroppedItem item;
        item.rgb = rgb;
        item.ctrl = ctrl;
        return drop(x, y, item);
    }
    LONG frameWidth() const { return framePos().cx; }

    std::optional<fakes::FakeFileSystem> drives_;
};

} // namespace

TEST_F(FontSlotsTest, AColourDropSetsTheBackgroundAndWithCtrlTheText) {
    ASSERT_TRUE(dropColour(5, 5, 0x804020, false));
    EXPECT_EQ(ColorBackGround, 0x804020);
    EXPECT_EQ(ColorForeGround, 0x0000FF) << "the text keeps its colour";
    driver_->paintFrame(frame_);
    const std::vector<DrawOp> fills = driver_->drawnFills(frame_);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.front().rgb, 0x804020u) << "the client is filled with it";

    ASSERT_TRUE(dropColour(5, 5, 0x00FF80, true));
    EXPECT_EQ(ColorForeGround, 0x00FF80);
    EXPECT_EQ(ColorBackGround, 0x804020) << "the background keeps its colour";
    driver_->paintFrame(frame_);
    bool textInIt = false;
    for (const DrawOp& t : driver_->drawnTexts(frame_))
        textInIt = textInIt || t.rgb == 0x00FF80u;
    EXPECT_TRUE(textInIt);
}

TEST_F(FontSlotsTest, AColourThatCannotBeReadFallsBackToTheSystemColours) {
    ASSERT_TRUE(dropColour(5, 5, 0x123456, true));
    WinRemovePresParam(client_, PP_FOREGROUNDCOLOR);
    WinRemovePresParam(client_, PP_BACKGROUNDCOLOR);
    EXPECT_EQ(ColorForeGround, 0x000000) << "SYSCLR_OUTPUTTEXT";
    EXPECT_EQ(ColorBackGround, 0xFFFFFF) << "SYSCLR_WINDOW";
    // A value with more than a colour in it keeps only the colour.
    const ULONG withAlpha = 0x7F00FF00;
    WinSetPresParam(client_, PP_BACKGROUNDCOLOR, sizeof withAlpha, &withAlpha);
    EXPECT_EQ(ColorBackGround, 0x00FF00);
}

// The slot follows the point: above the first line's baseline slot 0, then
// the header lines' slot 7, then the drive table's column under it.
TEST_F(FontSlotsTest, AFontDropChangesTheSlotUnderThePointerOnly) {
    struct Case {
        const char* name;
        std::function<POINTL(const DropLayout&)> at;
        int slot;
    };
    const auto column = [](int c) {
        return [c](const DropLayout& L) {
            LONG left = 0;
            for (int i = 0; i < c; ++i)
                left += L.columnWidth[i];
            return POINTL{left + L.columnWidth[c] / 2, L.driveAreaHeight / 2};
        };
    };
    const Case cases[] = {
        {"the first line",
         [](const DropLayout& L) {
             return POINTL{2, L.firstLineBaseline + 3};
         },
         0},
        {"a header line",
         [](const DropLayout& L) {
             return POINTL{2, (L.driveAreaHeight + L.firstLineBaseline) / 2};
         },
         7},
        {"drive letters", column(0), 1},
        {"free space", column(1), 2},
        {"drive size", column(2), 3},
        {"percentage", column(3), 4},
        {"file system", column(4), 5},
        {"volume label", column(5), 6},
    };
    const std::string fonts[] = {"10.Courier", "12.Tms Rmn"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DropLayout layout = Display_DropLayout();
        const POINTL at = c.at(layout);
        const std::string& font = fonts[n++ % 2];
        Names expected = fontNames();
        expected[static_cast<std::size_t>(c.slot)] = font;
        ASSERT_TRUE(dropFont(at.x, at.y, font));
        EXPECT_EQ(fontNames(), expected);
        const FontSlot& s = fontSlots[c.slot];
        EXPECT_STREQ(s.fattrs.szFacename, font.substr(3).c_str());
        EXPECT_EQ(s.fattrs.usRecordLength, 56);
        EXPECT_EQ(s.fattrs.lMatch, lastFontMetrics.lMatch);
        EXPECT_EQ(s.maxDescender, lastFontMetrics.lMaxDescender);
        EXPECT_EQ(s.charBox.cx, MAKEFIXED(static_cast<SHORT>(lastFontMetrics.lEmHeight), 0));
        EXPECT_EQ(s.charBox.cy, MAKEFIXED(static_cast<SHORT>(lastFontMetrics.lEmInc), 0));
    }
}

// Beside the last column no column matches: the slot of the drop before
// is taken again.
TEST_F(FontSlotsTest, ADropRightOfTheColumnsReusesThePreviousSlot) {
    // A wide first line leaves room beside the columns.
    DropLayout L = Display_DropLayout();
    ASSERT_TRUE(dropFont(2, L.firstLineBaseline + 3, "36.Helv"));
    L = Display_DropLayout();
    ASSERT_TRUE(dropFont(L.columnWidth[0] + 1, L.driveAreaHeight / 2, "10.Courier")); // slot 2
    L = Display_DropLayout();
    LONG columns = 0;
    for (LONG w : L.columnWidth)
        columns += w;
    ASSERT_LT(columns + 2, frameWidth()) << "the first line leaves room beside the columns";
    Names expected = fontNames();
    expected[2] = "12.Tms Rmn";
    ASSERT_TRUE(dropFont(columns + 1, L.driveAreaHeight / 2, "12.Tms Rmn"));
    EXPECT_EQ(fontNames(), expected);
}

TEST_F(FontSlotsTest, TheDriveLinesTakeTheTallestFontOfTheirColumns) {
    EXPECT_EQ(driveLineHeight, 27) << "18 points in the percentage column";
    const DropLayout L = Display_DropLayout();
    const POINTL percentage{L.columnWidth[0] + L.columnWidth[1] + L.columnWidth[2] + 1,
                            L.driveAreaHeight / 2};
    ASSERT_TRUE(dropFont(percentage.x, percentage.y, "8.Helv"));
    EXPECT_EQ(driveLineHeight, 12) << "shorter: every column at 8 points";
    EXPECT_EQ(driveDescender, 2);
    EXPECT_EQ(Display_DropLayout().driveAreaHeight, 12) << "the next paint follows";
    ASSERT_TRUE(dropFont(percentage.x, 6, "24.Helv"));
    EXPECT_EQ(driveLineHeight, 36) << "taller";
    EXPECT_EQ(driveDescender, 6);
    EXPECT_EQ(FontNameSize[4], std::string("24.Helv"));
}

TEST_F(FontSlotsTest, InTheMinimizedDisplayEveryDropIsTheFirstLines) {
    destroyProgramWindows();
    writeProfile(profileText(false));
    startProgram();
    ASSERT_EQ(StartMaximized, 0);
    for (bool low : {true, false}) {
        const LONG y = low ? 2 : framePos().cy - 2;
        Names expected = fontNames();
        expected[0] = low ? "10.Courier" : "14.Helv";
        ASSERT_TRUE(dropFont(3, y, expected[0]));
        EXPECT_EQ(fontNames(), expected) << "at y " << y;
    }
}

// The one-line display measures only its own font; the drive table's come
// when the display is first maximized, the window's font state untouched.
TEST_F(FontSlotsTest, TheDriveTablesFontsAreLoadedWhenTheDisplayIsFirstMaximized) {
    destroyProgramWindows();
    for (FontSlot& slot : fontSlots)
        slot = FontSlot{};
    writeProfile(profileText(false));
    startProgram();
    ASSERT_EQ(StartMaximized, 0);
    EXPECT_EQ(fontSlots[0].fattrs.lMaxBaselineExt, 27) << "18.Helv";
    for (int i = 1; i < kFontSlots; ++i)
        EXPECT_EQ(fontSlots[i].fattrs.szFacename[0], '\0') << "slot " << i;
    const Names before = fontNames();

    WinSendMsg(client_, WM_COMMAND, MPFROMSHORT(IDM_MAXIMIZE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    run(1500);
    ASSERT_EQ(StartMaximized, 1);
    for (int i = 1; i < kFontSlots; ++i)
        EXPECT_STREQ(fontSlots[i].fattrs.szFacename, "Helv") << "slot " << i;
    EXPECT_EQ(fontSlots[4].fattrs.lMaxBaselineExt, 27);
    EXPECT_EQ(fontSlots[1].fattrs.lMaxBaselineExt, 12);
    EXPECT_EQ(driveLineHeight, 27);
    EXPECT_EQ(fontNames(), before) << "measuring is no drop";
    EXPECT_GT(Display_DropLayout().driveAreaHeight, 0);
}

// At the bottom edge the pointer's y is 0: the window's font changes and
// the width is refitted, but no slot takes the font.
TEST_F(FontSlotsTest, AFontDroppedOnTheBottomEdgeChangesNoSlot) {
    const Names before = fontNames();
    const LONG lineHeight = driveLineHeight;
    layoutState.alternateWidth = 99;
    ASSERT_TRUE(dropFont(5, 0, "24.Courier"));
    EXPECT_EQ(fontNames(), before);
    EXPECT_EQ(driveLineHeight, lineHeight);
    EXPECT_STREQ(lastFontMetrics.szFacename, "Courier") << "its metrics were read";
    EXPECT_EQ(mainWindow.hitY, 0);
}

// What a drop leaves is saved at exit and built into the slots again at
// the next start, and a font that is not installed still gives sensible
// metrics there.
TEST_F(FontSlotsTest, DroppedColoursAndFontsAreThereAtTheNextStart) {
    const DropLayout L = Display_DropLayout();
    ASSERT_TRUE(dropColour(5, 5, 0x102030, false));
    ASSERT_TRUE(dropColour(5, 5, 0x405060, true));
    ASSERT_TRUE(dropFont(L.columnWidth[0] + L.columnWidth[1] + L.columnWidth[2] + 1,
                         L.driveAreaHeight / 2, "12.No Such Font Bold"));
    stop();
    const std::string saved = profile();
    for (const char* line : {"ColorBackGround=1056816\n", "ColorForeGround=4214880\n",
                             "FontNameSize[4]=12.No Such Font Bold\n", "FontNameSize[3]=8.Helv\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line;

    ColorBackGround = ColorForeGround = 0;
    std::memset(FontNameSize, 0, sizeof FontNameSize);
    fontSlots[4] = FontSlot{};
    startProgram();
    EXPECT_EQ(ColorBackGround, 0x102030);
    EXPECT_EQ(ColorForeGround, 0x405060);
    EXPECT_STREQ(FontNameSize[4], "12.No Such Font Bold");
    EXPECT_STREQ(fontSlots[4].fattrs.szFacename, "No Such Font Bold");
    EXPECT_EQ(fontSlots[4].fattrs.lMaxBaselineExt, 18) << "measured like any 12-point face";
    EXPECT_EQ(fontSlots[4].fattrs.lAveCharWidth, 7) << "bold";
    ULONG background = 0;
    WinQueryPresParam(client_, PP_BACKGROUNDCOLOR, 0, nullptr, sizeof background, &background, 0);
    EXPECT_EQ(background, 0x102030u) << "the window's own background parameter";
}

// A name that does not fit the 80-byte field (set by anyone but our
// palette, which never offers one) would be saved cut short: it is not taken.
TEST_F(FontSlotsTest, AFontNameLongerThanItsFieldIsNotTaken) {
    const Names before = fontNames();
    const FontSlot slot0 = fontSlots[0];
    const DropLayout L = Display_DropLayout();
    WinSendMsg(frame_, WM_HITTEST, MPFROM2SHORT(2, static_cast<USHORT>(L.firstLineBaseline + 3)),
               0);
    const std::string tooLong = "10." + std::string(90, 'x');
    WinSetPresParam(client_, PP_FONTNAMESIZE, static_cast<ULONG>(tooLong.size() + 1),
                    tooLong.c_str());
    EXPECT_EQ(fontNames(), before);
    EXPECT_EQ(fontSlots[0].fattrs.lMatch, slot0.fattrs.lMatch);
    dispatchPending();
    stop();
    EXPECT_EQ(profile().find("xxxxxxxx"), std::string::npos) << "nothing of it is saved";
}

TEST_F(FontSlotsTest, TheMenuOpensThePalettes) {
    struct Case {
        USHORT command;
        DesktopPalette palette;
    };
    // This system's minor version is 40: the high-resolution colour palette.
    const Case cases[] = {{117, DesktopPalette::HiResColor},
                          {119, DesktopPalette::HiResColor},
                          {118, DesktopPalette::Font}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::size_t before = driver_->openedPalettes().size();
        WinSendMsg(client_, WM_COMMAND, MPFROMSHORT(c.command), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        ASSERT_EQ(driver_->openedPalettes().size(), before + 1);
        EXPECT_EQ(driver_->openedPalettes().back(), c.palette);
    }
    // Before version 30 (OS/2 2.x) the classic colour palette.
    struct Version {
        ULONG minor;
        const char* object;
    };
    for (const Version& v : {Version{0, "<WP_CLRPAL>"}, Version{29, "<WP_CLRPAL>"},
                             Version{30, "<WP_HIRESCLRPAL>"}, Version{40, "<WP_HIRESCLRPAL>"}})
        EXPECT_STREQ(FontSlots_ColorPaletteFor(v.minor), v.object) << v.minor;
}
