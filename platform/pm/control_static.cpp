// Statics: a text (aligned as its DT_* style says) or a group box's frame
// and title (bitmaps: control_bitmap.cpp). They take no input and never
// the focus. A text whose procedure was subclassed paints itself on its
// frame's canvas, so that what the subclass draws in WM_PAINT is what shows;
// the class's own WM_PAINT draws the text as a view would.
#include "platform/pm/control.h"

#include "platform/pm/core_state.h"
#include "platform/pm/gpi.h"
#include "platform/pm/presparam.h"

#include <cstring>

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
                                          : TextAlignment::Left),
          textFlags_(style & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM)) {}
    void describe(ControlDescription& d) const override { d.alignment = alignment_; }
    bool takesFocus() const override { return false; }
    bool paintsItself(const Window& w) const override {
        return kind == ControlKind::Text && w.proc != staticWndProc;
    }
    ULONG textFlags() const { return textFlags_; }

  private:
    TextAlignment alignment_;
    ULONG textFlags_;
};

LONG colourOr(HWND hwnd, ULONG id, LONG sysclr) {
    BYTE rgb[4] = {};
    if (WinQueryPresParam(hwnd, id, 0, nullptr, sizeof rgb, rgb, 0) < 3)
        return WinQuerySysColor(HWND_DESKTOP, sysclr, 0);
    ULONG value = 0;
    std::memcpy(&value, rgb, sizeof value);
    return static_cast<LONG>(value & 0xFFFFFF);
}

// The text on its background, in its colours (the window's text and
// background system colours when it has none of its own).
void paintText(HWND hwnd, const Static& s) {
    RECTL update;
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
    if (!hps) return;
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    const Window* w = findWindow(hwnd);
    const RECTL all{0, 0, w ? w->cx : 0, w ? w->cy : 0};
    const std::string text = w ? w->text : std::string();
    WinDrawText(hps, static_cast<LONG>(text.size()), text.c_str(), &all,
                colourOr(hwnd, PP_FOREGROUNDCOLOR, SYSCLR_OUTPUTTEXT),
                colourOr(hwnd, PP_BACKGROUNDCOLOR, SYSCLR_WINDOW), s.textFlags() | DT_ERASERECT);
    WinEndPaint(hps);
}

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
    if (msg == WM_PAINT) {
        if (const Static* s = controlOf<Static>(hwnd)) paintText(hwnd, *s);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace platform::pm
