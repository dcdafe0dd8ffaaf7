// Bitmap statics: an SS_BITMAP static shows a bitmap at its lower left
// corner, clipped to it. The template's text "#<id>" names a bitmap of the
// frame's module; SM_SETHANDLE puts another in its place. They take no
// input and never the focus.
#include "platform/pm/control.h"

#include "platform/pm/bitmap.h"
#include "platform/pm/core_state.h"

#include <charconv>
#include <string_view>

namespace platform::pm {
namespace {

class BitmapStatic final : public Control {
  public:
    explicit BitmapStatic(HMODULE module) : Control(ControlKind::Bitmap), module_(module) {}

    void describe(ControlDescription& d) const override {
        d.bitmap = handleBitmap_ ? handleBitmap_ : templateBitmap(d.text);
    }
    bool takesFocus() const override { return false; }

    void setHandle(HBITMAP hbm) {
        handle_ = hbm;
        handleBitmap_ = bitmapOfHandle(hbm);
    }
    HBITMAP handle() const { return handle_; }

  private:
    // "#910": bitmap 910 of the module; any other text shows none.
    SharedBitmap templateBitmap(std::string_view text) const {
        if (text.size() < 2 || text[0] != '#') return nullptr;
        ULONG id = 0;
        const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), id);
        if (error != std::errc() || end != text.data() + text.size()) return nullptr;
        return findBitmap(module_, id);
    }

    HMODULE module_;
    HBITMAP handle_ = 0;
    SharedBitmap handleBitmap_;
};

HMODULE moduleOfFrame(HWND hwnd) {
    const Window* frame = findWindow(topLevelFrameOf(hwnd));
    return frame ? frame->resourceModule : 0;
}

} // namespace

bool isBitmapStyle(ULONG style) {
    return (style & 0x000F) == SS_BITMAP;
}

void createBitmapStatic(HWND hwnd) {
    createControl(hwnd, std::make_unique<BitmapStatic>(moduleOfFrame(hwnd)));
}

std::optional<MRESULT> bitmapStaticMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM) {
    auto* b = controlOf<BitmapStatic>(hwnd);
    if (!b) return std::nullopt;
    switch (msg) {
    case SM_SETHANDLE:
        b->setHandle(static_cast<HBITMAP>(LONGFROMMP(mp1)));
        controlChanged(hwnd);
        return MRESULT{0};
    case SM_QUERYHANDLE: return MRESULT{b->handle()};
    default: return std::nullopt;
    }
}

} // namespace platform::pm
