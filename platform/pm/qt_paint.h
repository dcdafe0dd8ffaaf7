// Fonts and painting on Qt: the fontconfig families our font names map to,
// one cached QFont and QFontMetrics per font id, and the paint surface a
// frame hands out during its paint event.
#pragma once

#include "platform/pm/driver.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QRawFont>
#include <QStaticText>
#include <QString>

#include <list>
#include <memory>
#include <optional>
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
    // A text as the cache knows it. Plain ASCII (what a monitor mostly
    // shows) is laid out straight from the font's glyphs and advances,
    // which gives the pixels and widths Qt's own layout gives these fonts
    // at a twentieth of its cost; other texts go through Qt's layout.
    struct Text {
        LONG width = 0;
        std::optional<QGlyphRun> glyphs;    // ASCII: glyphs placed from the baseline
        std::optional<QStaticText> laidOut; // otherwise, once drawn
    };
    struct Entry;
    // Hashes and compares std::string keys with string views, so that a
    // lookup copies nothing.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    struct CachedText {
        Text text;
        std::size_t bytes = 0;                              // what it is counted as
        std::list<std::pair<Entry*, const std::string*>>::iterator used; // its place in use order
    };
    struct Entry {
        explicit Entry(const QFont& f) : font(f), metrics(f) {}
        QFont font;
        QFontMetrics metrics;
        FontMeasures measures;
        std::optional<QRawFont> raw; // once an ASCII text needs it
        // Its glyph and advance for each printable ASCII character (glyph
        // 0: the font lacks it).
        std::vector<quint32> asciiGlyphs;
        std::vector<qreal> asciiAdvances;
        // A display measures and draws mostly the same texts at every paint.
        std::unordered_map<std::string, CachedText, KeyHash, std::equal_to<>> texts;
    };
    // The texts of all fonts together stay within this many bytes (as
    // counted by textBytes): the least recently used go first. A clock and
    // free-space figures bring new texts every second; the texts of one
    // paint of a maximized display with 26 drives take under a third.
    static constexpr std::size_t kMaxTextBytes = 192 * 1024;

    Entry& entry(const FontRequest& font);
    LONG textWidth(const FontRequest& font, std::string_view text);
    // The frame pixels a text drawn at `baseline` may touch (y up), with
    // room for italic overhangs and side bearings. ASCII ink stays within
    // ascent and descent in these fonts; other texts get room for accents.
    // With `from`, only what the characters from there on may touch.
    RECTL textReach(const FontRequest& font, POINTL baseline, std::string_view text,
                    std::size_t from = 0);
    // Draws with the painter's pen, the baseline starting at `at`.
    void draw(QPainter& painter, const FontRequest& font, QPoint at, std::string_view text);

    // What the cached texts are counted as, and how many there are.
    std::size_t textBytes() const { return textBytes_; }
    std::size_t textCount() const { return used_.size(); }
    // The bytes a cached text is counted as: its key, its record and what
    // its layout holds (glyph indexes and positions, or Qt's layout).
    static std::size_t bytesOf(const std::string& key, const Text& text);

  private:
    Text& text(Entry& e, std::string_view text);
    void forgetLeastUsed();
    std::vector<std::unique_ptr<Entry>> entries_;
    // Most recently used first.
    std::list<std::pair<Entry*, const std::string*>> used_;
    std::size_t textBytes_ = 0;
};

QString qtText(std::string_view text);

// Draws into a frame widget of `height` pixels, converting the platform's
// coordinates (y up from the bottom) to Qt's.
class QtPaintSurface final : public PaintSurface {
  public:
    // Nothing outside `bounds` (Qt's coordinates) is touched, when given.
    QtPaintSurface(QPainter& painter, int height, QtFontCache& fonts, QRegion bounds = QRegion())
        : painter_(painter), height_(height), fonts_(fonts), bounds_(std::move(bounds)) {}

    void fillRect(const PaintTarget& target, const RECTL& rect, ULONG rgb, LONG mix) override;
    void drawLine(const PaintTarget& target, POINTL from, POINTL to, ULONG rgb, LONG mix) override;
    void drawText(const PaintTarget& target, const FontRequest& font, POINTL baseline,
                  std::string_view text, ULONG rgb, LONG mix) override;
    void drawBitmap(const PaintTarget& target, const SharedBitmap& bitmap, POINTL at) override;
    void fillPattern(const PaintTarget& target, const RECTL& rect, const AreaPattern& pattern,
                     ULONG fore, ULONG back, LONG rop) override;

  private:
    void clipTo(const PaintTarget& target);
    void setMix(LONG mix);
    void drawInvertedText(const FontRequest& font, QPoint at, std::string_view text);

    QPainter& painter_;
    int height_;
    QtFontCache& fonts_;
    QRegion bounds_;
    RECTL clip_{0, 0, -1, -1};
    LONG mix_ = kMixOverpaint;
    QImage scratch_;
};

} // namespace platform::pm
