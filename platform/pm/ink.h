// Drawing on a control outside its paints. A presentation space from
// WinGetPS draws on the screen at once, over what the control shows, and
// that stays until the control paints itself again. Our controls are shown
// by the driver's own views, so what such a space draws is kept as the
// control's ink, which the views show over the control: wiped when the
// control is invalidated, when what it shows changes, and when it goes.
#pragma once

#include "platform/pm/driver.h"

#include <string>
#include <vector>

namespace platform::pm {

class ControlInk {
  public:
    // One thing drawn, in the control's coordinates (origin bottom left).
    struct Step {
        enum class Kind { Fill, Line, Text, Bitmap, Pattern };
        Kind kind = Kind::Fill;
        RECTL rect;      // Fill, Pattern: the rectangle
        POINTL from, to; // Line: both ends; Text: start of the baseline; Bitmap: lower left
        FontRequest font;
        std::string text;
        ULONG rgb = 0;  // Pattern: the colour of its set bits
        ULONG back = 0; // Pattern: the colour of its clear bits
        LONG mix = 0;   // Fill, Line, Text: kMixOverpaint or kMixInvert
        LONG rop = 0;   // Pattern: kRopPatternCopy or kRopPatternOr
        SharedBitmap bitmap;
        AreaPattern pattern;
        RECTL reach; // the control's pixels it may touch
    };

    // Ink beyond this many steps loses its oldest: the steps a later
    // opaque one covers go first, so a repeated drawing stays bounded.
    static constexpr std::size_t kMaxSteps = 64;

    LONG cx = 0, cy = 0; // the control's size when the steps were drawn
    const std::vector<Step>& steps() const { return steps_; }
    bool empty() const { return steps_.empty(); }
    // The control's pixels the last change may have altered.
    RECTL changed() const { return changed_; }
    // Whether an opaque step covers all of `area`: nothing below it shows there.
    bool covers(const RECTL& area) const;

    // Draws every step, in order, onto a surface whose target is the
    // control's place there.
    void replay(PaintSurface& onto, const PaintTarget& target) const;

    void add(Step step);
    void clear();

  private:
    std::vector<Step> steps_;
    RECTL changed_;
};

// Where a presentation space of `hwnd` draws outside any paint: its ink,
// when `hwnd` is a control shown in a visible frame; else null (nowhere).
// Fills `target` with the control's own place (origin 0, its rectangle).
PaintSurface* inkSurfaceFor(HWND hwnd, PaintTarget& target);
// The window paints again, and with includeChildren the windows inside it:
// their ink is wiped.
void windowInvalidated(HWND hwnd, bool includeChildren);
// The control paints itself again (what it shows changed): its ink goes.
void wipeInk(HWND control);
// The control is destroyed.
void forgetInk(HWND control);
// The ink a control carries now (empty for any other window).
const ControlInk& inkOf(HWND control);

} // namespace platform::pm
