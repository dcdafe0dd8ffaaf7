// Painting on the Qt driver (offscreen): real font metrics from the mapped
// families, and a frame's paint grabbed to check the pixels that the
// platform's bottom-up coordinates put where they belong.
#include "platform/pm/font_names.h"
#include "platform/pm/gpi.h"
#include "platform/pm/pm.h"
#include "platform/pm/presparam.h"
#include "platform/pm/qt_paint.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// The drawing code of the running test, called for each WM_PAINT to the client. While it is empty
// the client paints nothing.
std::function<void(HWND)> onPaint;

// WM_PAINT does not go on to the default procedure, so the test's function must itself call
// WinBeginPaint and WinEndPaint.
MRESULT paintProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        if (onPaint) onPaint(hwnd);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Hidden widgets are passed over. The title must match to the last character, trailing blank
// included.
QWidget* topLevelTitled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

constexpr ULONG kBackground = 0x3060C0;
// kBackground with each channel subtracted from 0xFF: 0x30 gives 0xCF, 0x60 gives 0x9F, 0xC0 gives
// 0x3F.
constexpr ULONG kInverted = 0xCF9F3F;

// A pixel read from an RGB32 image comes with full alpha, so the platform's 0xRRGGBB needs it too
// before the two can be equal.
QRgb rgbOf(ULONG color) {
    return 0xFF000000u | color;
}

class QtPaintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        onPaint = nullptr;
        hab_ = WinInitialize(0);
        WinCreateMsgQueue(hab_, 0);
        ASSERT_TRUE(WinRegisterClass(hab_, "Painted", paintProc, 0, 0));
        ULONG flags = FCF_BORDER;
        frame_ =
            WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Painted", "Painted ", 0, 0, 0, &client_);
        ASSERT_NE(frame_, 0u);
        // The client is 118 x 38 at (1, 1) inside the border.
        WinSetWindowPos(frame_, NULLHANDLE, 10, 20, 120, 40, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    }
    void TearDown() override {
        // The function may hold references to the test's local variables, which are gone by now.
        // It is dropped before the window is destroyed, in case that brings another paint.
        onPaint = nullptr;
        WinDestroyWindow(frame_);
        WinTerminate(hab_);
    }

    // Sets the font as a presentation parameter and measures in a presentation space taken after
    // that. The length counts the terminating zero. The font stays set on the client until the
    // next call replaces it.
    FONTMETRICS metricsFor(const char* nameSize) {
        WinSetPresParam(client_, PP_FONTNAMESIZE, std::strlen(nameSize) + 1, nameSize);
        HPS hps = WinGetPS(client_);
        FONTMETRICS fm;
        EXPECT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
        WinReleasePS(hps);
        return fm;
    }
    // Returns the point where a following string would begin, not the edge of the ink, so blanks
    // at the end count towards the width.
    LONG widthOf(const char* nameSize, const char* text) {
        WinSetPresParam(client_, PP_FONTNAMESIZE, std::strlen(nameSize) + 1, nameSize);
        HPS hps = WinGetPS(client_);
        POINTL box[TXTBOX_COUNT];
        GpiQueryTextBox(hps, static_cast<LONG>(std::strlen(text)), text, TXTBOX_COUNT, box);
        WinReleasePS(hps);
        return box[TXTBOX_CONCAT].x;
    }
    // Qt renders the widget into a pixmap at once, which runs the client's paint and so the test's
    // onPaint before this returns. The fixed format makes pixels comparable. Without a window the
    // check fails and the image is empty.
    QImage grab() {
        QWidget* w = topLevelTitled("Painted ");
        EXPECT_NE(w, nullptr);
        return w ? w->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
    }

    HAB hab_ = 0;
    HWND frame_ = 0, client_ = 0;
};

TEST_F(QtPaintTest, FontNamesPickTheMappedFamiliesAndStyles) {
    struct Row {
        const char* nameSize;
        const char* family;
        bool bold, italic, fixed;
    };
    const Row rows[] = {
        {"8.Helv", "Nimbus Sans", false, false, false},
        {"12.Helvetica Italic", "Nimbus Sans", false, true, false},
        {"18.Tms Rmn Bold Italic", "Nimbus Roman", true, true, false},
        {"10.Times New Roman Italic", "Nimbus Roman", false, true, false},
        {"10.Courier", "DejaVu Sans Mono", false, false, true},
        {"14.System VIO", "DejaVu Sans Mono", false, false, true},
        {"10.System Monospaced Bold", "DejaVu Sans Mono", true, false, true},
        // Families installed on the machine (the font palette offers them) as themselves.
        {"12.DejaVu Serif Bold", "DejaVu Serif", true, false, false},
        {"9.Nimbus Mono PS Italic", "Nimbus Mono PS", false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nameSize);
        const auto font = platform::pm::fontFromNameSize(row.nameSize);
        ASSERT_TRUE(font);
        // QFontInfo tells what Qt really chose, not what was asked for, so a row passes only where
        // its family is installed.
        const QFontInfo info(platform::pm::qtFontFor(*font));
        // fontconfig may name the foundry too: "Nimbus Sans [urw]".
        EXPECT_EQ(info.family().section(QLatin1String(" ["), 0, 0).toStdString(), row.family);
        EXPECT_EQ(info.bold(), row.bold);
        EXPECT_EQ(info.italic(), row.italic);
        EXPECT_EQ(info.fixedPitch(), row.fixed);
        // The same name again, this time by way of the presentation parameter and the Gpi call, so
        // both paths must agree on the pitch.
        const FONTMETRICS fm = metricsFor(row.nameSize);
        EXPECT_EQ((fm.fsType & FM_TYPE_FIXED) != 0, row.fixed);
    }
    // Both values are points times 4/3, rounded: 8 gives 10.67 and so 11, 12 gives exactly 16.
    EXPECT_EQ(platform::pm::qtPixelSizeFor(8), 11);
    EXPECT_EQ(platform::pm::qtPixelSizeFor(12), 16);
}

TEST_F(QtPaintTest, RealMetricsAreSaneAndGrowWithTheSize) {
    for (const char* face : {"Helv", "Tms Rmn", "Courier"}) {
        // Starts afresh for each face, as growth is compared only between sizes of the same one.
        // The sizes have to stay in rising order.
        LONG previousHeight = 0, previousWidth = 0;
        for (int size : {6, 8, 10, 12, 14, 18, 24}) {
            const std::string name = std::to_string(size) + "." + face;
            SCOPED_TRACE(name);
            const FONTMETRICS fm = metricsFor(name.c_str());
            EXPECT_EQ(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender);
            EXPECT_GT(fm.lMaxDescender, 0);
            EXPECT_GT(fm.lMaxAscender, 2 * fm.lMaxDescender);
            // Line height near 1.1 to 1.4 em.
            EXPECT_GE(fm.lMaxBaselineExt * 10, fm.lEmHeight * 10);
            // Scaled by ten to stay in whole numbers; the last 10 allows one more pixel for
            // rounding. An em of 11 permits 154 + 10 = 164, so a line height of up to 16.
            EXPECT_LE(fm.lMaxBaselineExt * 10, fm.lEmHeight * 14 + 10);
            EXPECT_GT(fm.lAveCharWidth, 0);
            EXPECT_LT(fm.lAveCharWidth, fm.lEmHeight);
            EXPECT_GT(fm.lMaxBaselineExt, previousHeight);
            const LONG width = widthOf(name.c_str(), "Veltrix v1.41 ");
            EXPECT_GT(width, previousWidth);
            previousHeight = fm.lMaxBaselineExt;
            previousWidth = width;

            const std::string bold = name + " Bold";
            // At least as wide, not wider: in a monospace face bold and regular characters advance
            // alike.
            EXPECT_GE(widthOf(bold.c_str(), "20,480 Kb Swap "),
                      widthOf(name.c_str(), "20,480 Kb Swap "));
            EXPECT_GE(metricsFor(bold.c_str()).lAveCharWidth, fm.lAveCharWidth);
        }
    }
    // A monospace font advances every character alike, blanks included.
    EXPECT_EQ(widthOf("10.Courier", "iiii"), widthOf("10.Courier", "MM  "));
}

TEST_F(QtPaintTest, APaintLandsWhereTheBottomUpCoordinatesSay) {
    // Filled in by the paint below, so these hold nothing useful until grab() has run.
    LONG textWidth = 0, ascent = 0, descent = 0;
    onPaint = [&](HWND hwnd) {
        RECTL area;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
        // From here on colours are 0xRRGGBB values. Without this call the platform takes them as
        // indexes into its default table.
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        WinFillRect(hps, &area, kBackground);
        // A bottom band of another colour, and a red line across near the top.
        RECTL band{0, 0, 118, 4};
        WinFillRect(hps, &band, 0x00FF00);
        GpiSetColor(hps, 0xFF0000);
        POINTL left{0, 30}, right{117, 30};
        GpiMove(hps, &left);
        GpiLine(hps, &right);
        // White text on its baseline at y = 12.
        FATTRS fat;
        std::strcpy(fat.szFacename, "Helv");
        fat.lMaxBaselineExt = 16;
        GpiCreateLogFont(hps, nullptr, 1, &fat);
        // Creating the font only ties it to the id 1; this selects it. The metrics and the text
        // box are asked for afterwards so that they describe this font.
        GpiSetCharSet(hps, 1);
        FONTMETRICS fm;
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        ascent = fm.lMaxAscender;
        descent = fm.lMaxDescender;
        POINTL box[TXTBOX_COUNT];
        GpiQueryTextBox(hps, 4, "HHgg", TXTBOX_COUNT, box);
        textWidth = box[TXTBOX_CONCAT].x;
        GpiSetColor(hps, 0xFFFFFF);
        POINTL at{4, 12};
        GpiCharStringAt(hps, &at, 4, "HHgg");
        // Drawing beyond the client is clipped to it.
        RECTL outside{-5, -5, 200, 0};
        WinFillRect(hps, &outside, 0xFF00FF);
        WinEndPaint(hps);
    };
    const QImage image = grab();
    ASSERT_EQ(image.size(), QSize(120, 40));
    // Qt's row r is the frame's row 39 - r; the client starts one pixel in.
    EXPECT_EQ(image.pixel(1, 1), rgbOf(kBackground)) << "top left of the client";
    EXPECT_EQ(image.pixel(1, 38), 0xFF00FF00u) << "the band is at the bottom";
    EXPECT_EQ(image.pixel(118, 35), 0xFF00FF00u);
    // The band covers y = 0 to 3, its top edge excluded, which is Qt's rows 38 up to 35. Row 34 is
    // y = 4 and keeps the background.
    EXPECT_EQ(image.pixel(1, 34), rgbOf(kBackground)) << "four rows high";
    // That rectangle ends at y = 0, which is excluded, so all of it lies outside the client.
    // Unclipped it would show in the frame's bottom row, Qt's 39.
    EXPECT_NE(image.pixel(0, 39), 0xFFFF00FFu) << "the border is not the client's to paint";
    // y = 30 in the client is 31 in the frame, so row 8.
    const int lineRow = 39 - (1 + 30);
    EXPECT_EQ(image.pixel(1, lineRow), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(118, lineRow), 0xFFFF0000u) << "both ends of a line are drawn";
    EXPECT_EQ(image.pixel(60, lineRow - 1), rgbOf(kBackground));
    EXPECT_EQ(image.pixel(60, lineRow + 1), rgbOf(kBackground));

    // The text's pixels stay inside its box: ascent above the baseline
    // (Qt row 40 - 13 = 27 and up), descent below.
    const int baselineRow = 40 - (1 + 12);
    int inside = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Glyph edges are blended with the background, so a threshold is used. Background,
            // green band and red line each have red or green below 0xA0 and are skipped; what
            // remains is mostly white, which only the text is.
            if (c.red() < 0xA0 || c.green() < 0xA0) continue; // not whitish
            const bool inBox = x >= 1 + 4 && x < 1 + 4 + textWidth + 1 &&
                               y >= baselineRow - ascent && y < baselineRow + descent;
            (inBox ? inside : outside)++;
        }
    // Without this the next check would also pass when no text was drawn at all.
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
    // The descender of "g" reaches below the baseline, "H" does not.
    bool below = false;
    // Row 27 is the first one under the baseline. The row after it is tested, clear of any
    // smoothing at the foot of the "H".
    for (int x = 1 + 4; x < 1 + 4 + textWidth; ++x)
        below = below || image.pixelColor(x, baselineRow + 1).red() > 0xA0;
    EXPECT_TRUE(below);
}

TEST_F(QtPaintTest, TextLandsOnThePixelsQtPutsAtThatBaseline) {
    onPaint = [](HWND hwnd) {
        RECTL area;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        WinFillRect(hps, &area, kBackground);
        GpiSetColor(hps, 0xFFFFFF);
        POINTL at{4, 12};
        GpiCharStringAt(hps, &at, 15, "Swap: 20,480 Kb");
        WinEndPaint(hps);
    };
    const QImage image = grab();
    // Starts with undefined pixels. Only the client's part is filled below, and only that part is
    // compared.
    QImage expected(image.size(), QImage::Format_RGB32);
    {
        // The painter gets a block of its own so that it has finished with the image before the
        // image is read.
        QPainter p(&expected);
        p.fillRect(QRect(1, 1, 118, 38), QColor::fromRgb(kBackground));
        // The paint above selects no font and the client has no font set, so the default must be
        // in use; this draws with the same one.
        p.setFont(platform::pm::qtFontFor(*platform::pm::fontFromNameSize(kDefaultFontNameSize)));
        p.setPen(Qt::white);
        p.drawText(QPoint(1 + 4, 40 - (1 + 12)), QStringLiteral("Swap: 20,480 Kb"));
    }
    // Exact equality, smoothed edges included. The border is cut away on both sides because
    // nothing draws it in the expected image.
    EXPECT_EQ(image.copy(1, 1, 118, 38), expected.copy(1, 1, 118, 38));
}

TEST_F(QtPaintTest, TheInvertMixInvertsThePixelsUnderText) {
    onPaint = [](HWND hwnd) {
        RECTL area;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        WinFillRect(hps, &area, kBackground);
        // Text in the background's own colour would leave no trace in the normal mix, so every
        // changed pixel comes from the inversion.
        GpiSetColor(hps, kBackground);
        GpiSetMix(hps, FM_INVERT);
        FATTRS fat;
        std::strcpy(fat.szFacename, "Helv Bold");
        fat.lMaxBaselineExt = 30;
        GpiCreateLogFont(hps, nullptr, 1, &fat);
        GpiSetCharSet(hps, 1);
        POINTL at{4, 8};
        GpiCharStringAt(hps, &at, 3, "MMM");
        POINTL left{0, 2}, right{117, 2};
        GpiMove(hps, &left);
        GpiLine(hps, &right);
        WinEndPaint(hps);
    };
    const QImage image = grab();
    EXPECT_EQ(image.pixel(60, 39 - (1 + 2)), rgbOf(kInverted)) << "an inverted line";
    int inverted = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (image.pixel(x, y) == rgbOf(kInverted)) ++inverted;
    // The line accounts for 118 pixels, x = 0 to 117, so more than 50 have to come from the
    // letters. Only exact matches are counted.
    EXPECT_GT(inverted, 118 + 50) << "the glyphs' pixels are the background inverted";
}

// The display's way: a paint that finds the window the wrong size resizes
// it and draws nothing; the resize brings the paint that draws.
TEST_F(QtPaintTest, APaintThatResizesItsFrameGetsAnotherPaint) {
    int drawn = 0;
    onPaint = [&](HWND hwnd) {
        RECTL area;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
        // The size wanted is 60 x 20 inside the border, so the frame becomes 62 x 22. The first
        // paint finds 118 x 38 and takes this branch; once the size fits, no further resize is
        // asked for, which ends the cycle.
        if (area.xRight != 60 || area.yTop != 20) {
            // With SWP_SIZE alone the zeros for the position are ignored and the frame stays where
            // it is.
            WinSetWindowPos(WinQueryWindow(hwnd, QW_PARENT), NULLHANDLE, 0, 0, 62, 22, SWP_SIZE);
        } else {
            ++drawn;
            // No RGB table was loaded in this paint, so CLR_RED is a colour index here; it comes
            // out as pure red in the image.
            WinFillRect(hps, &area, CLR_RED);
        }
        WinEndPaint(hps);
    };
    WinInvalidateRect(client_, nullptr, FALSE);
    QMSG m;
    // Both sides have to run in turn: Qt's events bring the paints, our queue the posted messages.
    // The limit of 50 rounds makes a paint that never comes a failed check and not a hang.
    for (int i = 0; i < 50 && drawn == 0; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (WinPeekMsg(hab_, &m, NULLHANDLE, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab_, &m);
    }
    // Checked before grab(), which paints once more and would raise the count.
    EXPECT_EQ(drawn, 1);
    const QImage image = grab();
    EXPECT_EQ(image.size(), QSize(62, 22));
    EXPECT_EQ(image.pixel(30, 10), 0xFFFF0000u);
}

TEST_F(QtPaintTest, ASentPaintOutsideThePaintEventMeasuresOnly) {
    LONG measured = 0;
    onPaint = [&](HWND hwnd) {
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        RECTL all{0, 0, 118, 38};
        // Filling reports success although there is no paint event to draw in, so painting code
        // needs no special case for being called this way.
        EXPECT_TRUE(WinFillRect(hps, &all, CLR_RED));
        POINTL box[TXTBOX_COUNT];
        GpiQueryTextBox(hps, 3, "abc", TXTBOX_COUNT, box);
        measured = box[TXTBOX_CONCAT].x;
        WinEndPaint(hps);
    };
    // WinSendMsg calls the window procedure directly, outside any paint event of Qt's.
    WinSendMsg(client_, WM_PAINT, 0, 0);
    // It started at 0, so this shows both that the paint function ran and that text has a width
    // there.
    EXPECT_GT(measured, 0);
}

} // namespace
