// Bitmaps, ink and drops on the Qt driver (offscreen): what the widgets
// show in pixels, and what a drag's data becomes when it is dropped.
#include "platform/pm/bitmap.h"
#include "platform/pm/dialog.h"
#include "platform/pm/pm.h"
#include "platform/pm/presparam.h"
#include "platform/pm/qt_frames.h"
#include "platform/pm/qt_palettes.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace {

using platform::pm::DroppedItem;

// The module number ties together what SetUp registers, what WinLoadDlg looks up and what TearDown
// forgets, so the three have to use the same value.
constexpr HMODULE kModule = 94;
constexpr ULONG kDialog = 8;
constexpr ULONG kPicture = 120; // 8 x 6: red, its lower left pixel blue
enum : USHORT { kStatic = 30, kField = 31 };

// Builds the image with one palette index per byte, 8 * 6 = 48 of them, although bitCount is 4.
// Index 0 is red and 1 is blue.
platform::pm::BitmapImage picture() {
    platform::pm::BitmapImage b;
    b.cx = 8;
    b.cy = 6;
    b.bitCount = 4;
    b.palette = {0xFF0000, 0x0000FF};
    b.pixels.assign(48, 0);
    // Rows run from the bottom up, so element 0 is the lower left pixel. A picture shown upside
    // down would put the blue pixel at the top and fail the test.
    b.pixels[0] = 1;
    return b;
}

platform::pm::DialogTemplate pictureDialog() {
    platform::pm::DialogTemplate d;
    d.title = "Qt pictures";
    d.cx = 200;
    d.cy = 80;
    // The text "#120" names the bitmap by its resource id and has to agree with kPicture. The
    // static is larger than the picture, which leaves room to see that the picture isn't
    // stretched.
    d.items = {
        {WC_STATIC.name, WS_VISIBLE | SS_BITMAP, 10, 40, 20, 20, kStatic, "#120", {}},
        {WC_ENTRYFIELD.name, WS_VISIBLE | ES_READONLY | ES_CENTER, 40, 40, 120, 14, kField,
         "Shimmer", "16.Helv"},
    };
    return d;
}

// Finds a control's widget by the window handle kept in its "veltrixControl" property, at any
// depth below the frame. The result is nullptr if the frame has no widget or none of its children
// carries the handle.
QWidget* controlWidget(HWND frame, HWND control) {
    QWidget* f = platform::pm::qtFrameWidget(frame);
    if (!f) return nullptr;
    for (QWidget* w : f->findChildren<QWidget*>())
        if (w->property("veltrixControl").toULongLong() == control) return w;
    return nullptr;
}

// Handling one event can queue another, such as a repaint after a move, so one pass may not be
// enough. The fixed number of passes ensures that the loop ends.
void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Shows one dialog with a bitmap static and an entry field, and lets the tests read the pixels of
// their widgets.
class QtBitmapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hab_ = WinInitialize(0);
        WinCreateMsgQueue(hab_, 0);
        // The bitmap and the template are registered before the dialog is loaded, since the load
        // looks up the template and the template names the bitmap.
        platform::pm::registerBitmap(kModule, kPicture, picture());
        platform::pm::registerDialogTemplate(kModule, kDialog, pictureDialog());
        dlg_ = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, kModule, kDialog, nullptr);
        ASSERT_NE(dlg_, NULLHANDLE);
        WinSetWindowPos(dlg_, NULLHANDLE, 50, 50, 0, 0, SWP_MOVE | SWP_SHOW);
        settle();
    }
    // The dialog goes before the template and bitmap it was made from, and the window system goes
    // last.
    void TearDown() override {
        WinDestroyWindow(dlg_);
        platform::pm::forgetModuleDialogs(kModule);
        platform::pm::forgetModuleBitmaps(kModule);
        WinTerminate(hab_);
    }
    // Every shot is converted to the same pixel format, so that two shots can be compared whole
    // and their pixels read alike. A missing widget gives a null image.
    QImage shot(USHORT id) {
        QWidget* w = controlWidget(dlg_, WinWindowFromID(dlg_, id));
        EXPECT_NE(w, nullptr);
        return w ? w->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
    }
    HAB hab_ = 0;
    HWND dlg_ = 0;
};

} // namespace

TEST_F(QtBitmapTest, ABitmapStaticShowsItsBitmapAtItsLowerLeftCorner) {
    const QImage image = shot(kStatic);
    ASSERT_FALSE(image.isNull());
    // QImage counts rows from the top, so the bitmap's bottom row is the last one here.
    const int bottom = image.height() - 1;
    EXPECT_EQ(image.pixel(0, bottom) & 0xFFFFFF, 0x0000FFu) << "the bitmap's lower left pixel";
    // Column 7, five rows up, is the upper right pixel of an 8 x 6 picture. Column 8 and row 6
    // below are the first ones outside it.
    EXPECT_EQ(image.pixel(7, bottom - 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(image.pixel(8, bottom) & 0xFFFFFF, 0xFF0000u) << "natural size: no wider";
    EXPECT_NE(image.pixel(0, bottom - 6) & 0xFFFFFF, 0xFF0000u) << "and no taller";
}

// A pattern ORed into the field meets the field's own pixels: clear bits
// (white by default) whiten them, set bits (black) leave them as they were;
// the field's repaint brings them back.
TEST_F(QtBitmapTest, APatternOredIntoAFieldLightensItsPixelsUntilItRepaints) {
    const HWND field = WinWindowFromID(dlg_, kField);
    const ULONG grey = 0x808080; // room to lighten
    WinSetPresParam(field, PP_BACKGROUNDCOLOR, sizeof grey, &grey);
    settle();
    const QImage before = shot(kField);
    RECTL r;
    WinQueryWindowRect(field, &r);
    // Leaving out 3 pixels on each side keeps a rim that must stay unchanged, so a pattern drawn
    // too far is noticed.
    const RECTL inner{r.xLeft + 3, r.yBottom + 3, r.xRight - 3, r.yTop - 3};
    HPS hps = WinGetPS(field);
    GpiSetPattern(hps, PATSYM_DENSE4);
    // The lower left corner belongs to the area and the upper right one does not, which is why the
    // loop below tests with >= and <.
    const POINTL corners[2] = {{inner.xLeft, inner.yBottom}, {inner.xRight, inner.yTop}};
    ASSERT_EQ(GpiBitBlt(hps, NULLHANDLE, 2, corners, ROP_PATOR, BBO_IGNORE), GPI_OK);
    WinReleasePS(hps);
    settle();
    const QImage after = shot(kField);
    ASSERT_EQ(before.size(), after.size());
    // The expected bits come from the library's own pattern, so this checks where and how the bits
    // are applied, not the pattern itself.
    const platform::pm::AreaPattern pattern = platform::pm::areaPattern(PATSYM_DENSE4);
    int whitened = 0, kept = 0, wrong = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            // In a field 20 pixels high, image row 19 is our row 0.
            const LONG py = after.height() - 1 - y; // our rows count from the bottom
            const bool inside =
                x >= inner.xLeft && x < inner.xRight && py >= inner.yBottom && py < inner.yTop;
            const QRgb was = before.pixel(x, y) | 0xFF000000u, now = after.pixel(x, y) | 0xFF000000u;
            // The test groups as (!inside || set) ? was : white. A clear bit ORs in white, so grey
            // 0x808080 becomes 0xFFFFFF. The pattern is looked up by the field's own coordinates,
            // so it is aligned to the field's corner and not to the rectangle's.
            const QRgb expected = !inside || pattern.setAt(x, py) ? was : 0xFFFFFFFFu;
            if (now != expected) ++wrong;
            if (inside && !pattern.setAt(x, py)) ++whitened;
            if (inside && pattern.setAt(x, py)) ++kept;
        }
    }
    EXPECT_EQ(wrong, 0);
    // Both counts must be substantial, or an empty area or a pattern of one kind of bit would pass
    // with nothing wrong.
    EXPECT_GT(whitened, 100);
    EXPECT_GT(kept, 100);

    WinInvalidateRect(field, nullptr, FALSE);
    settle();
    EXPECT_EQ(shot(kField), before) << "the field's own paint wipes the patterns";
}

TEST(QtDroppedItem, ColoursAndOurFontsAreTakenTextsAndFilesAreNot) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);

    // An empty kind means that the drop must be refused; rgb and font then play no part.
    struct Case {
        const char* name;
        std::function<void(QMimeData&)> fill;
        std::optional<DroppedItem::Kind> kind;
        ULONG rgb = 0;
        std::string font;
    };
    // Lays out the colour format by hand: four 16-bit channels in the machine's byte order. The
    // inner lambda copies the channels because it runs after raw has returned.
    const auto raw = [](quint16 r, quint16 g, quint16 b, quint16 a) {
        return [=](QMimeData& m) {
            const quint16 channel[4] = {r, g, b, a};
            m.setData(QStringLiteral("application/x-color"),
                      QByteArray(reinterpret_cast<const char*>(channel), sizeof channel));
        };
    };
    // A 16-bit channel is divided by 257 and rounded: 0x8080 is exactly 128, 0xFF7F is 254.502 and
    // becomes 255, and 0x7FFF is 127.498 and becomes 127. The text case looks like a colour and is
    // still refused, and "abc" has 3 bytes where the format needs 8.
    const Case cases[] = {
        {"our palette's colour", [](QMimeData& m) { m.setColorData(QColor(0x12, 0x34, 0x56)); },
         DroppedItem::Kind::Color, 0x123456},
        {"a colour with alpha: the alpha goes",
         [](QMimeData& m) { m.setColorData(QColor(0xFF, 0x80, 0x00, 0x20)); },
         DroppedItem::Kind::Color, 0xFF8000},
        {"16-bit channels, rounded", raw(0xFFFF, 0x8080, 0x0101, 0x0000), DroppedItem::Kind::Color,
         0xFF8001},
        {"16-bit halves round to nearest", raw(0xFF7F, 0x0080, 0x7FFF, 0xFFFF), DroppedItem::Kind::Color,
         0xFF007F},
        {"a font of our palette",
         [](QMimeData& m) { m.setData(platform::pm::kFontMimeType, "10.DejaVu Sans"); },
         DroppedItem::Kind::Font, 0, "10.DejaVu Sans"},
        {"a text", [](QMimeData& m) { m.setText("#ff0000"); }, std::nullopt},
        {"files", [](QMimeData& m) { m.setUrls({QUrl::fromLocalFile("/tmp/x")}); }, std::nullopt},
        {"a short colour", [](QMimeData& m) { m.setData("application/x-color", "abc"); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData mime;
        c.fill(mime);
        const auto item = platform::pm::qtDroppedItem(mime, true);
        // This has to hold before the contents are read: it guards *c.kind below for an item that
        // should have been refused.
        ASSERT_EQ(item.has_value(), c.kind.has_value());
        if (!item) continue;
        EXPECT_EQ(item->kind, *c.kind);
        EXPECT_TRUE(item->ctrl);
        if (item->kind == DroppedItem::Kind::Color) {
            EXPECT_EQ(item->rgb, c.rgb);
        } else {
            EXPECT_EQ(item->fontNameSize, c.font);
        }
    }
}
