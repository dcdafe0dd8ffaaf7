// Texts laid out by the font cache must measure and draw as Qt's own text
// layout does, for the families our font names map to.
#include "platform/pm/font_names.h"
#include "platform/pm/qt_paint.h"
#include "tests/support/gui_app.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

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
