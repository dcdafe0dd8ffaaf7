/*
 * Turns drawing calls into a list of steps, compares two such lists and redraws part of one. Each
 * drawing method stores its arguments in target coordinates and works out a reach, the frame
 * rectangle the step may touch; add clips it and appends the step, so steps_ keeps call order.
 * differencesFrom pairs the steps of two recordings by position and returns frame rectangles.
 * Given to replay on the newer recording, they select the steps to draw again. Nothing here
 * empties steps_, so calls for a second paint would be appended to the first.
 */
#include "platform/pm/paint_record.h"

#include "platform/pm/rects.h"
#include <algorithm>

namespace platform::pm {

namespace {

using rects::intersection;
using rects::isEmpty;

bool sameRect(const RECTL& a, const RECTL& b) {
    return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}

bool overlaps(const RECTL& a, const RECTL& b) {
    return !isEmpty(intersection(a, b));
}

} // namespace

// reach isn't compared, since it is computed from the fields that are. Fields a kind doesn't use
// hold the same defaults in both steps, so comparing them does no harm.
bool PaintRecording::Step::sameDrawingAs(const Step& o) const {
    if (kind != o.kind || rgb != o.rgb || mix != o.mix || !sameRect(rect, o.rect) ||
        !sameRect(target.clip, o.target.clip) || target.origin.x != o.target.origin.x ||
        target.origin.y != o.target.origin.y)
        return false;
    if (bitmap != o.bitmap || back != o.back || rop != o.rop || !(pattern == o.pattern))
        return false;
    return kind != Kind::Text || (font.id == o.font.id && text == o.text);
}

// A step clipped away entirely takes no position in the list. If it is visible in only one of two
// paints, later steps pair up shifted, which can add differences but doesn't hide one.
void PaintRecording::add(Step step, RECTL reach) {
    step.reach = intersection(reach, step.target.clip);
    if (isEmpty(step.reach)) return; // draws nothing
    steps_.push_back(std::move(step));
}

void PaintRecording::fillRect(const PaintTarget& target, const RECTL& rect, ULONG rgb, LONG mix) {
    // With origin (100, 50), a rectangle from (0, 0) to (20, 10) reaches from (100, 50) to (120,
    // 60) in the frame.
    const RECTL reach{target.origin.x + rect.xLeft, target.origin.y + rect.yBottom,
                      target.origin.x + rect.xRight, target.origin.y + rect.yTop};
    add(Step{Kind::Fill, target, rect, {}, {}, rgb, mix, {}}, reach);
}

// The ends may come in either order: from (5, 9) to (2, 3) at origin (0, 0) reaches from (1, 2) to
// (7, 11). The step's rect keeps them as given, so it may be no proper rectangle.
void PaintRecording::drawLine(const PaintTarget& target, POINTL from, POINTL to, ULONG rgb,
                              LONG mix) {
    // Both ends are drawn; a pixel more all round for the rasteriser's rounding.
    const RECTL reach{
        target.origin.x + std::min(from.x, to.x) - 1, target.origin.y + std::min(from.y, to.y) - 1,
        target.origin.x + std::max(from.x, to.x) + 2, target.origin.y + std::max(from.y, to.y) + 2};
    add(Step{Kind::Line, target, RECTL{from.x, from.y, to.x, to.y}, {}, {}, rgb, mix, {}}, reach);
}

void PaintRecording::drawText(const PaintTarget& target, const FontRequest& font, POINTL baseline,
                              std::string_view text, ULONG rgb, LONG mix) {
    if (text.empty()) return;
    const POINTL at{target.origin.x + baseline.x, target.origin.y + baseline.y};
    // The text is copied because the caller's view may not outlive the call.
    add(Step{Kind::Text,
             target,
             RECTL{baseline.x, baseline.y, 0, 0},
             font,
             std::string(text),
             rgb,
             mix,
             {}},
        textBounds_(font, at, text, 0));
}

void PaintRecording::drawBitmap(const PaintTarget& target, const SharedBitmap& bitmap, POINTL at) {
    // Must come before the size is read through the pointer below.
    if (!bitmap) return;
    const RECTL reach{target.origin.x + at.x, target.origin.y + at.y,
                      target.origin.x + at.x + bitmap->cx, target.origin.y + at.y + bitmap->cy};
    Step step{Kind::Bitmap, target, RECTL{at.x, at.y, 0, 0}, {}, {}, 0, kMixOverpaint, {}};
    step.bitmap = bitmap;
    add(std::move(step), reach);
}

void PaintRecording::fillPattern(const PaintTarget& target, const RECTL& rect,
                                 const AreaPattern& pattern, ULONG fore, ULONG back, LONG rop) {
    const RECTL reach{target.origin.x + rect.xLeft, target.origin.y + rect.yBottom,
                      target.origin.x + rect.xRight, target.origin.y + rect.yTop};
    // The foreground colour travels in rgb, and the drawing mode in rop; mix is a fixed filler.
    Step step{Kind::Pattern, target, rect, {}, {}, fore, kMixOverpaint, {}};
    step.pattern = pattern;
    step.back = back;
    step.rop = rop;
    add(std::move(step), reach);
}

std::vector<RECTL> PaintRecording::differencesFrom(const PaintRecording& before) const {
    // Step i of one paint and step i of the other either draw the same or
    // are both counted as differences; steps beyond the shorter paint
    // differ. A pixel outside every difference is drawn by the same steps
    // in the same order, from the same background, in both.
    std::vector<RECTL> out;
    // Only the rectangle noted last is checked for a repeat, which catches a step that changed in
    // place. Others may overlap or recur.
    auto note = [&](const RECTL& r) {
        if (isEmpty(r) || (!out.empty() && sameRect(out.back(), r))) return;
        out.push_back(r);
    };
    const std::size_t common = std::min(steps_.size(), before.steps_.size());
    for (std::size_t i = 0; i < common; ++i) {
        const Step& now = steps_[i];
        const Step& was = before.steps_[i];
        if (now.sameDrawingAs(was)) continue;
        // The new step with the old text equals the old step exactly when nothing but the text
        // differs.
        Step sameText = now;
        sameText.text = was.text;
        if (now.kind == Kind::Text && sameText.sameDrawingAs(was)) {
            // Only the text changed (a clock ticks): what its unchanged
            // beginning draws stays.
            const auto [a, b] =
                std::mismatch(now.text.begin(), now.text.end(), was.text.begin(), was.text.end());
            // "12:34:56" against "12:34:57" gives 7. When one text begins the other, this is the
            // shorter length.
            const auto from = static_cast<std::size_t>(a - now.text.begin());
            const POINTL at{now.target.origin.x + now.rect.xLeft,
                            now.target.origin.y + now.rect.yBottom};
            // The old tail has to be erased as well as the new one drawn. These bounds are fresh,
            // not the stored reach, so they need clipping again.
            note(intersection(textBounds_(was.font, at, was.text, from), was.target.clip));
            note(intersection(textBounds_(now.font, at, now.text, from), now.target.clip));
            continue;
        }
        // A moved step must vanish from its old place and appear in its new one.
        note(was.reach);
        note(now.reach);
    }
    // At most one of these two loops runs, for whichever paint has more steps.
    for (std::size_t i = common; i < before.steps_.size(); ++i)
        note(before.steps_[i].reach);
    for (std::size_t i = common; i < steps_.size(); ++i)
        note(steps_[i].reach);
    return out;
}

// A chosen step is passed on whole, not cut to the areas, so it may also draw outside them. With
// no areas, nothing is drawn.
void PaintRecording::replay(PaintSurface& onto, const std::vector<RECTL>& areas) const {
    for (const Step& s : steps_) {
        if (std::none_of(areas.begin(), areas.end(),
                         [&](const RECTL& area) { return overlaps(s.reach, area); }))
            continue;
        switch (s.kind) {
        case Kind::Fill: onto.fillRect(s.target, s.rect, s.rgb, s.mix); break;
        case Kind::Line:
            // Here rect holds two points, not edges in order.
            onto.drawLine(s.target, POINTL{s.rect.xLeft, s.rect.yBottom},
                          POINTL{s.rect.xRight, s.rect.yTop}, s.rgb, s.mix);
            break;
        case Kind::Text:
            onto.drawText(s.target, s.font, POINTL{s.rect.xLeft, s.rect.yBottom}, s.text, s.rgb,
                          s.mix);
            break;
        case Kind::Bitmap:
            onto.drawBitmap(s.target, s.bitmap, POINTL{s.rect.xLeft, s.rect.yBottom});
            break;
        case Kind::Pattern:
            onto.fillPattern(s.target, s.rect, s.pattern, s.rgb, s.back, s.rop);
            break;
        }
    }
}

} // namespace platform::pm
