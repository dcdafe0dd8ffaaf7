// Texts laid out by the font cache must measure and draw as Qt's own text
// layout does, for the families our font names map to.
#include "platform/pm/font_names.h"
#include "platform/pm/qt_paint.h"
#include "tests/support/gui_app.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdio>
#include <malloc.h>
#include <string>

namespace {

TEST(QtText, WidthsAndPixelsAreQtLayoutsForEveryFamilyAndStyle) {
    fakes::guiApp();
    const char* names[] = {"8.Helv",
                           "12.Helv Bold",
                           "18.Tms Rmn Bold Italic",
                           "10.Times New Roman Italic",
                           "12.Helvetica Italic",
                           "10.Courier",
                           "14.System VIO",
                           "24.Tms Rmn"};
    const char* texts[] = {"20,480 Kb Swap 1,234 Mb Free 12:34:56 ",
                           " Elapsed: 3D 04:05:06 ",
                           "AV Wa To Ty office flag",
                           "{}[]|~`@#$%^&*_+=<>?/\\\"'",
                           "  ",
                           "Fr 18.12.2026 ",
                           "caf\xc3\xa9 \xc3\x85"}; // beyond ASCII: Qt's own layout
    platform::pm::QtFontCache cache;
    int id = 0;
    for (const char* name : names) {
        auto font = platform::pm::fontFromNameSize(name);
        ASSERT_TRUE(font) << name;
        font->id = id++;
        const QFont qfont = cache.entry(*font).font;
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(name) + " / " + text);
            const QString s = platform::pm::qtText(text);
            EXPECT_EQ(cache.textWidth(*font, text), QFontMetrics(qfont).horizontalAdvance(s));
            QImage ours(420, 50, QImage::Format_RGB32), qts(420, 50, QImage::Format_RGB32);
            ours.fill(Qt::white);
            qts.fill(Qt::white);
            {
                QPainter p(&ours);
                p.setPen(Qt::black);
                cache.draw(p, *font, QPoint(6, 36), text);
            }
            {
                QPainter p(&qts);
                p.setFont(qfont);
                p.setPen(Qt::black);
                p.drawText(QPoint(6, 36), s);
            }
            EXPECT_EQ(ours, qts);
        }
    }
}

} // namespace

namespace {

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

// A clock, an elapsed time and free space bring new texts every second for
// as long as the program runs: the cache keeps what a paint uses and stays
// within its bytes, as the heap counts them.
TEST(QtText, CachedTextsStayWithinTheirBoundInBytesWhileClocksTick) {
    fakes::guiApp();
    platform::pm::QtFontCache cache;
    auto first = platform::pm::fontFromNameSize("8.Helv");
    auto header = platform::pm::fontFromNameSize("12.Helvetica Italic");
    ASSERT_TRUE(first && header);
    first->id = 0;
    header->id = 1;
    QImage image(420, 50, QImage::Format_RGB32);
    QPainter painter(&image);
    char text[96];
    auto second = [&](int t) {
        std::snprintf(text, sizeof text, "64 / %d,%03d Kb  %02d:%02d:%02d ", 1000 + t % 7, t % 1000,
                      t / 3600 % 24, t / 60 % 60, t % 60);
        cache.textWidth(*first, text);
        cache.draw(painter, *first, QPoint(2, 20), text);
        std::snprintf(text, sizeof text, " Elapsed: %dD %02d:%02d:%02d ", t / 86400, t / 3600 % 24,
                      t / 60 % 60, t % 60);
        cache.textWidth(*header, text);
        // Beyond ASCII: Qt's own layout, the larger kind.
        std::snprintf(text, sizeof text, " Process: %d Thr\xc3\xa9" "ads: %d ", 200 + t % 50, t);
        cache.draw(painter, *header, QPoint(2, 40), text);
        // What every paint shows again.
        cache.draw(painter, *header, QPoint(2, 40), " Swap: 64 Kb ");
    };
    for (int t = 0; t < 3000; ++t)
        second(t);
    const std::size_t full = heapInUse();
    EXPECT_LE(cache.textBytes(), platform::pm::QtFontCache::kMaxTextBytes);
    for (int t = 3000; t < 23000; ++t)
        second(t);
    EXPECT_LE(cache.textBytes(), platform::pm::QtFontCache::kMaxTextBytes);
    // Steady: what the heap holds does not grow with the texts seen.
    const std::size_t later = heapInUse();
    EXPECT_LT(later, full + 32 * 1024) << "grew by " << (later - full) << " bytes";

    // The count stays honest: forgetting every text gives back about what
    // they were counted as.
    const std::size_t counted = cache.textBytes();
    const std::size_t before = heapInUse();
    {
        platform::pm::QtFontCache other;
        for (int t = 0; t < 3000; ++t)
            other.textWidth(*first, std::to_string(t * 7919) + " Kb Free 12:34:56 ");
        EXPECT_GT(other.textCount(), 100u);
        const std::size_t held = heapInUse() - before;
        EXPECT_LT(held, 2 * platform::pm::QtFontCache::kMaxTextBytes + 64 * 1024)
            << "the texts hold far more than they are counted as";
    }
    EXPECT_GT(counted, 0u);
}

} // namespace
