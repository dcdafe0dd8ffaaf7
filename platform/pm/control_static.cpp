// Statics: a text (aligned as its DT_* style says) or a group box's frame
// and title (bitmaps: control_bitmap.cpp). They take no input and never
// the focus.
#include "platform/pm/control.h"

#include "platform/pm/core_state.h"

namespace platform::pm {
namespace {

constexpr ULONG kStaticKinds = 0x000F;

class Static final : public Control {
  public:
    explicit Static(ULONG style)
        : Control((style & kStaticKinds) == SS_GROUPBOX ? ControlKind::GroupBox
                                                        : ControlKind::Text),
          alignment_((style & DT_CENTER)  ? TextAlignment::Centre
                     : (style & DT_RIGHT) ? TextAlignment::Right
                                          : TextAlignment::Left) {}
    void describe(ControlDescription& d) const override { d.alignment = alignment_; }
    bool takesFocus() const override { return false; }

  private:
    TextAlignment alignment_;
};

} // namespace

MRESULT staticWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        const auto* cs = PVOIDFROMMP<const CREATESTRUCT>(mp2);
        const ULONG style = cs ? cs->flStyle : styleOf(hwnd);
        if (isBitmapStyle(style))
            createBitmapStatic(hwnd);
        else
            createControl(hwnd, std::make_unique<Static>(style));
        return 0;
    }
    if (auto answer = bitmapStaticMessage(hwnd, msg, mp1, mp2)) return *answer;
    if (auto answer = commonControlMessage(hwnd, msg, mp1, mp2)) return *answer;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace platform::pm
