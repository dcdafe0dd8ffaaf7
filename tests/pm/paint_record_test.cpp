// A repaint limited to where two recorded paints differ must leave exactly
// the pixels a whole repaint would: drawn with Qt's real fonts and mixes.
#include "platform/pm/bitmap.h"
#include "platform/pm/font_names.h"
#include "platform/pm/paint_record.h"
#include "platform/pm/qt_paint.h"
#include "tests/support/gui_app.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::pm::FontRequest;
using platform::pm::kMixInvert;
using platform::pm::kMixOverpaint;
using platform::pm::PaintRecording;
using platform::pm::PaintSurface;
using platform::pm::PaintTarget;
using platform::pm::QtFontCache;
using platform::pm::QtPaintSurface;

constexpr int kWidth = 160, kHeight = 60;
constexpr ULONG kBackground = 0xFFFFC0;

FontRequest font(const char* nameSize, int id) {
    FontRequest f = *platform::pm::fontFromNameSize(nameSize);
    f.id = id;
    return f;
}

// A module's bitmap is one and the same wherever it is drawn: steps that
// draw the same bitmap draw the same pixels.
platform::pm::SharedBitmap picture(ULONG colour) {
    static std::map<ULONG, platform::pm::SharedBitmap> made;
    if (auto it = made.find(colour); it != made.end()) return it->second;
    auto b = std::make_shared<platform::pm::BitmapImage>();
    b->cx = 12;
    b->cy = 10;
    b->bitCount = 4;
    b->palette = {colour, 0x000000};
    b->pixels.assign(120, 0);
    b->pixels[5] = 1;
    return made[colour] = b;
}

// One paint of a small display, varied by what the cases change.
struct Display {
    std::string clock = "12:34:56 ";
    std::string free = "1,234 Mb ";
    ULONG band = 0x0000C0;
    LONG freeMix = kMixInvert;
    bool extraLine = false;
    std::string italic = "Wolf";
    platform::pm::SharedBitmap bitmap = picture(0x00FF00);
    LONG pattern = PATSYM_DENSE3;

    void draw(PaintSurface& s) const {
        const PaintTarget t{1, POINTL{2, 2}, RECTL{2, 2, kWidth - 2, kHeight - 2}};
        s.fillRect(t, RECTL{0, 0, kWidth - 4, kHeight - 4}, kBackground, kMixOverpaint);
        s.fillRect(t, RECTL{0, 40, kWidth - 4, kHeight - 4}, band, kMixOverpaint);
        s.drawText(t, font("8.Helv", 0), POINTL{3, 44}, "Swap " + clock, 0xFFFFFF, kMixOverpaint);
        s.drawText(t, font("12.Helv", 1), POINTL{3, 24}, "C: " + free, 0x000000, kMixOverpaint);
        // Inverting over what lies below, as the swap drive's line does.
        s.drawText(t, font("12.Helv", 1), POINTL{90, 24}, free, 0x000000, freeMix);
        s.drawLine(t, POINTL{0, 20}, POINTL{kWidth - 5, 20}, 0x808080, kMixInvert);
        s.drawText(t, font("12.Helvetica Italic", 2), POINTL{3, 6}, italic, 0x000000,
                   kMixOverpaint);
        s.drawBitmap(t, bitmap, POINTL{140, 2});
        // ORed over the clock, as the product information's title shimmers.
        s.fillPattern(t, RECTL{30, 42, 70, 52}, platform::pm::areaPattern(pattern), 0x000000,
                      0xFFFFFF, platform::pm::kRopPatternOr);
        if (extraLine) s.drawLine(t, POINTL{0, 4}, POINTL{kWidth - 5, 4}, 0xFF0000, kMixOverpaint);
    }
};

class PaintRecordTest : public ::testing::Test {
  protected:
    void SetUp() override { fakes::guiApp(); }

    PaintRecording record(const Display& d) {
        PaintRecording r([this](const FontRequest& f, POINTL at, std::string_view text,
                                std::size_t from) { return fonts_.textReach(f, at, text, from); });
        d.draw(r);
        return r;
    }

    // Draws the recording into `image` as a frame's paint does: the window's
    // own background, then the steps that reach into `areas` (all of them
    // when empty), and only the pixels inside the areas change, as the
    // desktop clips a paint to the region it asked for.
    void paint(QImage& image, const PaintRecording& r, const std::vector<RECTL>& areas) {
        QImage scratch = image.copy();
        {
            QPainter p(&scratch);
            p.fillRect(scratch.rect(), QColor(0x30, 0x30, 0x30));
            QtPaintSurface surface(p, kHeight, fonts_);
            r.replay(surface,
                     areas.empty() ? std::vector<RECTL>{RECTL{0, 0, kWidth, kHeight}} : areas);
        }
        QPainter p(&image);
        if (!areas.empty()) p.setClipRegion(regionOf(areas));
        p.drawImage(0, 0, scratch);
    }

    static QRegion regionOf(const std::vector<RECTL>& areas) {
        QRegion region;
        for (const RECTL& a : areas)
            region += QRect(a.xLeft, kHeight - a.yTop, a.xRight - a.xLeft, a.yTop - a.yBottom);
        return region;
    }

    QImage whole(const PaintRecording& r) {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        paint(image, r, {});
        return image;
    }

    QtFontCache fonts_;
};

TEST_F(PaintRecordTest, RepaintingOnlyTheDifferencesGivesTheWholeRepaintsPixels) {
    struct Case {
        const char* what;
        std::function<void(Display&)> change;
        int maxChangedRows; // of the 60: the repaint stays local
        int maxChangedColumns = kWidth;
    };
    const Case cases[] = {
        // Only the last digit and what follows it.
        {"the clock ticks", [](Display& d) { d.clock = "12:34:57 "; }, 20, 24},
        {"a text grows after its first digits", [](Display& d) { d.free = "1,2345 Mb "; }, 36},
        {"a text gets shorter", [](Display& d) { d.free = "9 Mb "; }, 36},
        {"a colour changes", [](Display& d) { d.band = 0x00C000; }, 30},
        {"an inverted text changes", [](Display& d) { d.free = "1,233 Mb "; }, 36},
        {"the mix changes", [](Display& d) { d.freeMix = kMixOverpaint; }, 36},
        {"a step is added", [](Display& d) { d.extraLine = true; }, 10},
        {"an italic text changes", [](Display& d) { d.italic = "Wol"; }, 30},
        {"another bitmap", [](Display& d) { d.bitmap = picture(0xFF00FF); }, 10, 12},
        {"another pattern ORed in", [](Display& d) { d.pattern = PATSYM_DENSE6; }, 10, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Display before;
        Display after;
        c.change(after);
        const PaintRecording old = record(before), next = record(after);

        QImage screen = whole(old);
        const std::vector<RECTL> differences = next.differencesFrom(old);
        ASSERT_FALSE(differences.empty());
        paint(screen, next, differences);
        EXPECT_EQ(screen, whole(next));

        // And back: the step that went away is a difference too.
        QImage back = whole(next);
        paint(back, old, old.differencesFrom(next));
        EXPECT_EQ(back, whole(old));

        EXPECT_LE(regionOf(differences).boundingRect().height(), c.maxChangedRows);
        EXPECT_LE(regionOf(differences).boundingRect().width(), c.maxChangedColumns);
    }
}

TEST_F(PaintRecordTest, TheSamePaintHasNoDifferences) {
    const Display d;
    EXPECT_TRUE(record(d).differencesFrom(record(d)).empty());
    // Steps clipped away entirely draw nothing and are not kept.
    PaintRecording r = record(d);
    const PaintTarget outside{1, POINTL{0, 0}, RECTL{0, 0, 0, 0}};
    r.drawText(outside, font("8.Helv", 0), POINTL{3, 3}, "hidden", 0, kMixOverpaint);
    EXPECT_TRUE(r.differencesFrom(record(d)).empty());
}

} // namespace
