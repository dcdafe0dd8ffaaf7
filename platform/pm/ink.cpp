// Controls' ink: what presentation spaces drew on them outside paints.
#include "platform/pm/rects.h"
#include "platform/pm/ink.h"

#include "platform/pm/control.h"
#include "platform/pm/core_state.h"

#include <algorithm>
#include <map>
#include <utility>

namespace platform::pm {
namespace {

using rects::bounding;
using rects::intersection;
using rects::isEmpty;

// Edges may coincide, so a rectangle contains itself: repeating the same opaque step replaces the
// earlier one.
bool contains(const RECTL& outer, const RECTL& inner) {
    return outer.xLeft <= inner.xLeft && outer.yBottom <= inner.yBottom &&
           outer.xRight >= inner.xRight && outer.yTop >= inner.yTop;
}

// Whether every pixel of the step's reach ends up as the step alone says.
bool opaque(const ControlInk::Step& s) {
    using Kind = ControlInk::Step::Kind;
    switch (s.kind) {
    // Any other mix leaves a result that depends on the pixels below, so such a fill may not
    // displace older steps.
    case Kind::Fill: return s.mix == kMixOverpaint;
    case Kind::Bitmap: return true;
    case Kind::Pattern: return s.rop == kRopPatternCopy;
    case Kind::Line:
    case Kind::Text: return false;
    }
    // Reached only if kind holds a value outside the enum; false is the cautious answer, since it
    // keeps older steps.
    return false;
}

// Entries appear with the first drawing on a window and stay after a wipe, just without steps;
// only forgetInk removes them.
std::map<HWND, ControlInk>& inks() {
    static std::map<HWND, ControlInk> table;
    return table;
}

// The table is already up to date when this runs; without an initialized driver only the
// notification is skipped.
void tellDriver(HWND control, const ControlInk& ink) {
    if (state().initialized && state().driver) state().driver->controlInkChanged(control, ink);
}

// Draws into the ink of the target's window; targets are the control's own
// place (origin 0), so window coordinates are the ink's.
class InkSurface final : public PaintSurface {
  public:
    void fillRect(const PaintTarget& target, const RECTL& rect, ULONG rgb, LONG mix) override {
        ControlInk::Step s;
        s.kind = ControlInk::Step::Kind::Fill;
        s.rect = rect;
        s.rgb = rgb;
        s.mix = mix;
        s.reach = rect;
        add(target, std::move(s));
    }
    void drawLine(const PaintTarget& target, POINTL from, POINTL to, ULONG rgb, LONG mix) override {
        ControlInk::Step s;
        s.kind = ControlInk::Step::Kind::Line;
        s.from = from;
        s.to = to;
        s.rgb = rgb;
        s.mix = mix;
        // The right and top edges are exclusive, so +2 leaves one spare pixel past the end, like
        // -1 on the other side. A line from (10,20) to (4,25) reaches {3,19,12,27}.
        s.reach = RECTL{std::min(from.x, to.x) - 1, std::min(from.y, to.y) - 1,
                        std::max(from.x, to.x) + 2, std::max(from.y, to.y) + 2};
        add(target, std::move(s));
    }
    void drawText(const PaintTarget& target, const FontRequest& font, POINTL baseline,
                  std::string_view text, ULONG rgb, LONG mix) override {
        if (text.empty()) return;
        const FontMeasures m = currentDriver().fontMeasures(font);
        const LONG width = currentDriver().textWidth(font, text);
        // Room for overhangs and side bearings on every side.
        const LONG margin = m.ascent / 2 + 2;
        ControlInk::Step s;
        s.kind = ControlInk::Step::Kind::Text;
        s.from = baseline;
        s.font = font;
        s.text = std::string(text);
        s.rgb = rgb;
        s.mix = mix;
        // With ascent 12, descent 3, width 40 and baseline (10,20), margin is 8 and the reach
        // {2,9,58,40}.
        s.reach = RECTL{baseline.x - margin, baseline.y - m.descent - margin,
                        baseline.x + width + margin, baseline.y + m.ascent + margin};
        add(target, std::move(s));
    }
    void drawBitmap(const PaintTarget& target, const SharedBitmap& bitmap, POINTL at) override {
        // The reach below is computed from the bitmap's size, so a null one has to stop here.
        if (!bitmap) return;
        ControlInk::Step s;
        s.kind = ControlInk::Step::Kind::Bitmap;
        s.from = at;
        s.bitmap = bitmap;
        s.reach = RECTL{at.x, at.y, at.x + bitmap->cx, at.y + bitmap->cy};
        add(target, std::move(s));
    }
    void fillPattern(const PaintTarget& target, const RECTL& rect, const AreaPattern& pattern,
                     ULONG fore, ULONG back, LONG rop) override {
        ControlInk::Step s;
        s.kind = ControlInk::Step::Kind::Pattern;
        s.rect = rect;
        s.pattern = pattern;
        s.rgb = fore;
        s.back = back;
        s.rop = rop;
        s.reach = rect;
        add(target, std::move(s));
    }

  private:
    static void add(const PaintTarget& target, ControlInk::Step step) {
        ControlInk& ink = inks()[target.window];
        // The size follows the latest drawing; the clip comes from inkSurfaceFor and spans the
        // whole control.
        ink.cx = target.clip.xRight - target.clip.xLeft;
        ink.cy = target.clip.yTop - target.clip.yBottom;
        // Clipping comes before the containment test in ControlInk::add. On a 100 by 50 control a
        // fill of {-10,-10,200,200} gets the reach {0,0,100,50}. The step's own coordinates stay
        // unclipped.
        step.reach = intersection(step.reach, RECTL{0, 0, ink.cx, ink.cy});
        if (isEmpty(step.reach)) return; // draws nothing
        ink.add(std::move(step));
        tellDriver(target.window, ink);
    }
};

InkSurface& inkSurface() {
    static InkSurface surface;
    return surface;
}

// Ink without steps returns early, so repeated invalidations don't notify the driver again.
void wipe(HWND control) {
    auto it = inks().find(control);
    if (it == inks().end() || it->second.empty()) return;
    it->second.clear();
    tellDriver(control, it->second);
}

void wipeTree(HWND hwnd) {
    wipe(hwnd);
    if (const Window* w = findWindow(hwnd)) {
        // Iterates over a copy, because each wipe may call into the driver and the loop must
        // survive a change of the window's child list.
        const std::vector<HWND> children = w->children;
        for (HWND child : children)
            wipeTree(child);
    }
}

} // namespace

void ControlInk::add(Step step) {
    // Pruning has to precede the push: the new step contains its own reach and would erase itself.
    if (opaque(step))
        std::erase_if(steps_, [&](const Step& old) { return contains(step.reach, old.reach); });
    // Read before the step is moved away. Steps pruned above lie inside this reach, so it accounts
    // for their pixels too.
    changed_ = step.reach;
    steps_.push_back(std::move(step));
    if (steps_.size() > kMaxSteps) steps_.erase(steps_.begin());
}

// One step must cover the area alone: fills of {0,0,50,50} and {50,0,100,50} together don't cover
// {0,0,100,50}.
bool ControlInk::covers(const RECTL& area) const {
    return std::any_of(steps_.begin(), steps_.end(),
                       [&](const Step& s) { return opaque(s) && contains(s.reach, area); });
}

// Gathers the reaches before dropping the steps, so that changed() tells the driver where ink
// vanished. The previous changed area is included as well.
void ControlInk::clear() {
    for (const Step& s : steps_)
        changed_ = bounding(changed_, s.reach);
    steps_.clear();
}

void ControlInk::replay(PaintSurface& onto, const PaintTarget& target) const {
    // Oldest first, since inverting and other non-opaque steps depend on what is already drawn
    // beneath them.
    for (const Step& s : steps_) {
        switch (s.kind) {
        case Step::Kind::Fill: onto.fillRect(target, s.rect, s.rgb, s.mix); break;
        case Step::Kind::Line: onto.drawLine(target, s.from, s.to, s.rgb, s.mix); break;
        case Step::Kind::Text: onto.drawText(target, s.font, s.from, s.text, s.rgb, s.mix); break;
        case Step::Kind::Bitmap: onto.drawBitmap(target, s.bitmap, s.from); break;
        case Step::Kind::Pattern:
            onto.fillPattern(target, s.rect, s.pattern, s.rgb, s.back, s.rop);
            break;
        }
    }
}

PaintSurface* inkSurfaceFor(HWND hwnd, PaintTarget& target) {
    const Window* w = findWindow(hwnd);
    // On a null answer the target is left untouched.
    if (!w || w->destroying || !findControl(hwnd) || !WinIsWindowVisible(hwnd)) return nullptr;
    target.window = hwnd;
    target.origin = POINTL{0, 0};
    target.clip = RECTL{0, 0, w->cx, w->cy};
    return &inkSurface();
}

void windowInvalidated(HWND hwnd, bool includeChildren) {
    // Spares the walk through the window tree while no control has an ink entry.
    if (inks().empty()) return;
    if (includeChildren)
        wipeTree(hwnd);
    else
        wipe(hwnd);
}

void wipeInk(HWND control) {
    if (!inks().empty()) wipe(control);
}

void forgetInk(HWND control) {
    // Drops the entry without telling the driver, unlike a wipe. References obtained from inkOf
    // for this control end here.
    inks().erase(control);
}

// Looks up with find, so asking creates no entry. The reference is live: later drawing or wiping
// shows through it.
const ControlInk& inkOf(HWND control) {
    static const ControlInk none;
    auto it = inks().find(control);
    return it == inks().end() ? none : it->second;
}

} // namespace platform::pm
