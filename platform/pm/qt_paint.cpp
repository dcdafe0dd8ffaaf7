#include "platform/pm/qt_paint.h"

#include "platform/pm/qt_bitmap.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <map>
#include <tuple>

namespace platform::pm {
namespace {

// A family whose faces come from more than one foundry (the same design
// as OpenType and as Type 1 files): the foundry fontconfig itself gives for
// the style, as the desktop's other programs get it. Qt takes the first
// foundry it met, often the Type 1 copy, which FreeType reads and keeps
// whole (some 250 KB a face against the few pages of an OpenType file).
QString familyAsFontconfigChooses(const QString& family, bool bold, bool italic) {
    static std::map<std::tuple<QString, bool, bool>, QString> chosen;
    const auto key = std::make_tuple(family, bold, italic);
    if (auto it = chosen.find(key); it != chosen.end()) return it->second;
    QString answer = family;
    const QByteArray name = family.toUtf8();
    if (FcPattern* want = FcPatternCreate()) {
        FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
        FcPatternAddInteger(want, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(want, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(nullptr, want, FcMatchPattern);
        FcDefaultSubstitute(want);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, want, &result)) {
            FcChar8* matched = nullptr;
            FcChar8* foundry = nullptr;
            if (FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
                FcPatternGetString(match, FC_FOUNDRY, 0, &foundry) == FcResultMatch &&
                family.compare(QString::fromUtf8(reinterpret_cast<const char*>(matched)),
                               Qt::CaseInsensitive) == 0) {
                // Qt names a family by its foundry only where there are several.
                const QString withFoundry =
                    family + QStringLiteral(" [") +
                    QString::fromUtf8(reinterpret_cast<const char*>(foundry)) + QLatin1Char(']');
                if (QFontDatabase::families().contains(withFoundry)) answer = withFoundry;
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(want);
    }
    chosen.emplace(key, answer);
    return answer;
}

} // namespace

QString qtFamilyFor(FontKind kind) {
    switch (kind) {
    case FontKind::Serif: return QStringLiteral("Nimbus Roman");
    case FontKind::Mono: return QStringLiteral("DejaVu Sans Mono");
    case FontKind::Sans: break;
    }
    return QStringLiteral("Nimbus Sans");
}

int qtPixelSizeFor(int pointSize) {
    return std::max(1, static_cast<int>(std::lround(pointSize * 96.0 / 72.0)));
}

QFont qtFontFor(const FontRequest& font) {
    QFont f(familyAsFontconfigChooses(font.installedFamily.empty()
                                          ? qtFamilyFor(font.kind)
                                          : QString::fromStdString(font.installedFamily),
                                      font.bold, font.italic));
    f.setStyleHint(font.kind == FontKind::Mono    ? QFont::Monospace
                   : font.kind == FontKind::Serif ? QFont::Serif
                                                  : QFont::SansSerif);
    f.setPixelSize(qtPixelSizeFor(font.pointSize));
    // Texts are laid out glyph after glyph at their own advances (the font
    // cache's plain texts): a kerned layout would measure otherwise.
    f.setKerning(false);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

QtFontCache::Entry& QtFontCache::entry(const FontRequest& font) {
    const auto id = static_cast<std::size_t>(font.id);
    if (id >= entries_.size()) entries_.resize(id + 1);
    if (!entries_[id]) {
        auto e = std::make_unique<Entry>(qtFontFor(font));
        const QFontMetrics& fm = e->metrics;
        FontMeasures& m = e->measures;
        m.ascent = fm.ascent();
        m.descent = fm.descent();
        m.averageWidth = fm.averageCharWidth();
        m.maxCharIncrement = fm.maxWidth();
        m.emHeight = e->font.pixelSize();
        m.emIncrement = fm.horizontalAdvance(QLatin1Char('M'));
        m.xHeight = fm.xHeight();
        m.externalLeading = std::max(0, fm.leading());
        m.fixedPitch = QFontInfo(e->font).fixedPitch();
        entries_[id] = std::move(e);
    }
    return *entries_[id];
}

namespace {

// Text whose glyphs are the characters' own, one after another: printable
// ASCII without a lower-case f, which may begin a ligature (fi, fl, ff) that
// Qt's shaping makes in faces that have them.
bool plainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c >= 0x20 && c < 0x7F && c != 'f'; });
}

void loadAscii(QtFontCache::Entry& e) {
    e.raw = QRawFont::fromFont(e.font);
    QString all;
    for (char c = 0x20; c < 0x7F; ++c)
        all += QLatin1Char(c);
    e.asciiGlyphs.assign(static_cast<std::size_t>(all.size()), 0u);
    e.asciiAdvances.assign(static_cast<std::size_t>(all.size()), 0.0);
    if (!e.raw->isValid()) return;
    const QList<quint32> glyphs = e.raw->glyphIndexesForString(all);
    if (glyphs.size() != all.size()) return;
    const QList<QPointF> advances = e.raw->advancesForGlyphIndexes(glyphs);
    for (qsizetype i = 0; i < glyphs.size() && i < advances.size(); ++i) {
        e.asciiGlyphs[static_cast<std::size_t>(i)] = glyphs[i];
        e.asciiAdvances[static_cast<std::size_t>(i)] = advances[i].x();
    }
}

} // namespace

std::size_t QtFontCache::bytesOf(const std::string& key, const Text& t) {
    // The map's node with its hash, the use-order node, the text record.
    std::size_t bytes = sizeof(CachedText) + 4 * sizeof(void*) + 3 * sizeof(void*);
    if (key.size() >= sizeof(std::string)) bytes += key.capacity() + 1;
    const auto n = static_cast<std::size_t>(key.size());
    // Qt's run record, and its lists of indexes and positions.
    if (t.glyphs) bytes += 96 + 2 * 32 + n * (sizeof(quint32) + sizeof(QPointF));
    // Qt's layout of a static text keeps per character a glyph, its
    // position and a share of its items.
    if (t.laidOut) bytes += 512 + n * 64;
    return bytes;
}

void QtFontCache::forgetLeastUsed() {
    const auto [e, key] = used_.back();
    auto it = e->texts.find(*key);
    textBytes_ -= it->second.bytes;
    used_.pop_back();
    e->texts.erase(it);
}

QtFontCache::Text& QtFontCache::text(Entry& e, std::string_view text) {
    if (auto it = e.texts.find(text); it != e.texts.end()) {
        used_.splice(used_.begin(), used_, it->second.used);
        return it->second.text;
    }
    Text t;
    if (plainAscii(text)) {
        if (!e.raw) loadAscii(e);
        QList<quint32> glyphs;
        QList<QPointF> positions;
        glyphs.reserve(static_cast<qsizetype>(text.size()));
        positions.reserve(static_cast<qsizetype>(text.size()));
        qreal x = 0;
        for (char c : text) {
            const auto i = static_cast<std::size_t>(c - 0x20);
            glyphs.append(e.asciiGlyphs[i]);
            positions.append(QPointF(x, 0));
            x += e.asciiAdvances[i];
        }
        // A glyph the font lacks (0) would come from a fallback font.
        if (e.raw->isValid() && !glyphs.contains(0u)) {
            QGlyphRun run;
            run.setRawFont(*e.raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            t.width = static_cast<LONG>(qRound(x));
            t.glyphs = std::move(run);
        }
    }
    if (!t.glyphs) t.width = e.metrics.horizontalAdvance(qtText(text));
    auto [it, added] = e.texts.emplace(std::string(text), CachedText{std::move(t), 0, {}});
    CachedText& c = it->second;
    used_.emplace_front(&e, &it->first);
    c.used = used_.begin();
    c.bytes = bytesOf(it->first, c.text);
    textBytes_ += c.bytes;
    // The text just made stays: the caller is about to use it.
    while (textBytes_ > kMaxTextBytes && used_.size() > 1)
        forgetLeastUsed();
    return c.text;
}

LONG QtFontCache::textWidth(const FontRequest& font, std::string_view s) {
    return text(entry(font), s).width;
}

RECTL QtFontCache::textReach(const FontRequest& font, POINTL baseline, std::string_view text,
                             std::size_t from) {
    Entry& e = entry(font);
    const Text& t = this->text(e, text);
    const LONG across = e.font.pixelSize() / 4 + 2;
    const LONG upDown = t.glyphs ? 1 : e.font.pixelSize() / 4 + 2;
    // Glyphs laid out one by one stand where their advances put them,
    // whatever follows.
    LONG start = 0;
    if (t.glyphs && from > 0)
        start = from < text.size() ? static_cast<LONG>(std::floor(
                                         t.glyphs->positions()[static_cast<qsizetype>(from)].x()))
                                   : t.width;
    return RECTL{baseline.x + start - across, baseline.y - e.measures.descent - upDown,
                 baseline.x + t.width + across, baseline.y + e.measures.ascent + upDown};
}

void QtFontCache::draw(QPainter& painter, const FontRequest& font, QPoint at, std::string_view s) {
    Entry& e = entry(font);
    Text& t = text(e, s);
    if (t.glyphs) {
        painter.drawGlyphRun(at, *t.glyphs);
        return;
    }
    if (!t.laidOut) {
        QStaticText laid(qtText(s));
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(QTransform(), e.font);
        t.laidOut = std::move(laid);
        // Counted again with its layout; it stays, being the newest.
        CachedText& c = e.texts.find(s)->second;
        textBytes_ -= c.bytes;
        c.bytes = bytesOf(*c.used->second, t);
        textBytes_ += c.bytes;
        while (textBytes_ > kMaxTextBytes && used_.size() > 1)
            forgetLeastUsed();
    }
    painter.setFont(e.font);
    painter.drawStaticText(at - QPoint(0, e.measures.ascent), *t.laidOut);
}

QString qtText(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

void QtPaintSurface::clipTo(const PaintTarget& target) {
    const RECTL& c = target.clip;
    if (c.xLeft == clip_.xLeft && c.yBottom == clip_.yBottom && c.xRight == clip_.xRight &&
        c.yTop == clip_.yTop)
        return;
    clip_ = c;
    const QRect r(c.xLeft, height_ - c.yTop, c.xRight - c.xLeft, c.yTop - c.yBottom);
    if (bounds_.isEmpty())
        painter_.setClipRect(r);
    else
        painter_.setClipRegion(bounds_.intersected(r));
}

// Inverting ignores the colour: white in difference mode turns every
// covered pixel into its inverse.
void QtPaintSurface::setMix(LONG mix) {
    if (mix == mix_) return;
    mix_ = mix;
    painter_.setCompositionMode(mix == kMixInvert ? QPainter::CompositionMode_Difference
                                                  : QPainter::CompositionMode_SourceOver);
}

void QtPaintSurface::fillRect(const PaintTarget& target, const RECTL& rect, ULONG rgb, LONG mix) {
    clipTo(target);
    setMix(mix);
    const QRect r(target.origin.x + rect.xLeft, height_ - (target.origin.y + rect.yTop),
                  rect.xRight - rect.xLeft, rect.yTop - rect.yBottom);
    painter_.fillRect(r, QColor::fromRgb(static_cast<QRgb>(mix == kMixInvert ? 0xFFFFFF : rgb)));
}

void QtPaintSurface::drawLine(const PaintTarget& target, POINTL from, POINTL to, ULONG rgb,
                              LONG mix) {
    clipTo(target);
    setMix(mix);
    painter_.setPen(
        QPen(QColor::fromRgb(static_cast<QRgb>(mix == kMixInvert ? 0xFFFFFF : rgb)), 0));
    // A pixel's row counts from the bottom: row y is Qt's row height - 1 - y.
    painter_.drawLine(QPoint(target.origin.x + from.x, height_ - 1 - (target.origin.y + from.y)),
                      QPoint(target.origin.x + to.x, height_ - 1 - (target.origin.y + to.y)));
}

void QtPaintSurface::drawText(const PaintTarget& target, const FontRequest& font, POINTL baseline,
                              std::string_view text, ULONG rgb, LONG mix) {
    if (text.empty()) return;
    clipTo(target);
    setMix(mix);
    // The baseline lies between rows: the ascent fills the rows above it.
    const QPoint at(target.origin.x + baseline.x, height_ - (target.origin.y + baseline.y));
    if (mix == kMixInvert) {
        drawInvertedText(font, at, text);
        return;
    }
    painter_.setPen(QColor::fromRgb(static_cast<QRgb>(rgb)));
    fonts_.draw(painter_, font, at, text);
}

void QtPaintSurface::drawBitmap(const PaintTarget& target, const SharedBitmap& bitmap, POINTL at) {
    if (!bitmap) return;
    clipTo(target);
    setMix(kMixOverpaint);
    painter_.drawImage(QPoint(target.origin.x + at.x,
                              height_ - (target.origin.y + at.y + static_cast<LONG>(bitmap->cy))),
                       qtImageOf(bitmap));
}

// An OR of the pattern's pixels into the target's: Qt's raster operation.
void QtPaintSurface::fillPattern(const PaintTarget& target, const RECTL& rect,
                                 const AreaPattern& pattern, ULONG fore, ULONG back, LONG rop) {
    if (rect.xRight <= rect.xLeft || rect.yTop <= rect.yBottom) return;
    clipTo(target);
    const QImage image = qtPatternImage(pattern, rect, fore, back);
    painter_.setCompositionMode(rop == kRopPatternOr ? QPainter::RasterOp_SourceOrDestination
                                                     : QPainter::CompositionMode_SourceOver);
    painter_.drawImage(
        QPoint(target.origin.x + rect.xLeft, height_ - (target.origin.y + rect.yTop)), image);
    // The next primitive sets its mix afresh.
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    mix_ = kMixOverpaint;
}

// Glyphs drawn straight in a blending mode take Qt's slow path, which
// splits every text over worker threads and costs more than the rest of a
// paint. So the text goes white onto a transparent scratch image first (the
// fast path), and that image is laid over in difference mode: white over a
// pixel gives its inverse, and partly covered pixels blend towards it.
void QtPaintSurface::drawInvertedText(const FontRequest& font, QPoint at, std::string_view text) {
    QtFontCache::Entry& e = fonts_.entry(font);
    // Room around the advance for italic overhangs and side bearings.
    const int margin = e.font.pixelSize() / 2 + 2;
    const QSize size(fonts_.textWidth(font, text) + 2 * margin,
                     e.measures.ascent + e.measures.descent);
    if (scratch_.width() < size.width() || scratch_.height() < size.height())
        scratch_ = QImage(size.expandedTo(scratch_.size()), QImage::Format_ARGB32_Premultiplied);
    const QRect area(QPoint(0, 0), size);
    {
        QPainter p(&scratch_);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(area, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(Qt::white);
        fonts_.draw(p, font, QPoint(margin, e.measures.ascent), text);
    }
    painter_.drawImage(at - QPoint(margin, e.measures.ascent), scratch_, area);
}

} // namespace platform::pm
