// Fonts and painting on Qt: the fontconfig families our font names map to,
// one cached QFont and QFontMetrics per font id, and the paint surface a
// frame hands out during its paint event.
#pragma once

#include "platform/pm/driver.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QString>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::pm {

// Nimbus Sans (URW's Helvetica), Nimbus Roman (URW's Times), DejaVu Sans Mono;
// fontconfig substitutes by the style hint when one is missing.
QString qtFamilyFor(FontKind kind);
// Point sizes are taken at 96 dots per inch in logical pixels (Qt scales
// those to the screen): 8 points are 11 pixels, 12 points 16.
int qtPixelSizeFor(int pointSize);
QFont qtFontFor(const FontRequest& font);

class QtFontCache {
  public:
    struct Entry {
        explicit Entry(const QFont& f) : font(f), metrics(f) {}
        QFont font;
        QFontMetrics metrics;
        FontMeasures measures;
        // Widths and shaped layouts of texts seen: a display measures and
        // draws mostly the same texts at every paint, and shaping is the
        // dearest part of drawing text. Each map is cleared when it grows
        // past kMaxCachedTexts, which bounds the memory.
        std::unordered_map<std::string, LONG> widths;
        std::unordered_map<std::string, QStaticText> laidOut;
    };
    static constexpr std::size_t kMaxCachedTexts = 512;

    Entry& entry(const FontRequest& font);
    LONG textWidth(const FontRequest& font, std::string_view text);
    // The frame pixels a text drawn at `baseline` may touch (y up), with
    // room for italic overhangs, side bearings and accents.
    RECTL textReach(const FontRequest& font, POINTL baseline, std::string_view text);
    const QStaticText& staticText(const FontRequest& font, std::string_view text);

  private:
    std::vector<std::unique_ptr<Entry>> entries_;
};

QString qtText(std::string_view text);

// Draws into a frame widget of `height` pixels, converting the platform's
// coordinates (y up from the bottom) to Qt's.
class QtPaintSurface final : public PaintSurface {
  public:
    QtPaintSurface(QPainter& painter, int height, QtFontCache& fonts)
        : painter_(painter), height_(height), fonts_(fonts) {}

    void fillRect(const PaintTarget& target, const RECTL& rect, ULONG rgb, LONG mix) override;
    void drawLine(const PaintTarget& target, POINTL from, POINTL to, ULONG rgb, LONG mix) override;
    void drawText(const PaintTarget& target, const FontRequest& font, POINTL baseline,
                  std::string_view text, ULONG rgb, LONG mix) override;

  private:
    void clipTo(const PaintTarget& target);
    void setMix(LONG mix);
    void drawInvertedText(const FontRequest& font, QPoint at, std::string_view text);

    QPainter& painter_;
    int height_;
    QtFontCache& fonts_;
    RECTL clip_{0, 0, -1, -1};
    int fontId_ = -1;
    LONG mix_ = kMixOverpaint;
    QImage scratch_;
};

} // namespace platform::pm
