// Drops of colours and fonts onto our frames. The drop is posted as input
// to the frame; when the queue runs the frame hears of the point with
// WM_HITTEST first, as it would of a click, and the window under the point
// gets the presentation parameter.
#include "platform/pm/core_state.h"
#include "platform/pm/font_names.h"
#include "platform/pm/presparam.h"

#include <algorithm>
#include <map>

namespace platform::pm {
namespace {

// Private input: mp1 = the drop's number in pendingDrops.
constexpr ULONG WM_DROPINPUT = 0x0E10;

// A name-size text lives in 80-byte fields (NUL included).
constexpr std::size_t kLongestNameSize = 79;

struct PendingDrop {
    HWND frame = 0;
    POINTL inFrame;
    DroppedItem item;
};

std::map<ULONG, PendingDrop>& pendingDrops() {
    static std::map<ULONG, PendingDrop> table;
    return table;
}

USHORT shortOf(LONG v) {
    return static_cast<USHORT>(static_cast<SHORT>(std::clamp<LONG>(v, -32768, 32767)));
}

bool inside(const Window& w, const POINTL& at) {
    return at.x >= 0 && at.y >= 0 && at.x < w.cx && at.y < w.cy;
}

// The deepest visible window under a point of `hwnd` (as a click finds it),
// and the point in it.
HWND windowAt(HWND hwnd, POINTL& at) {
    Window* w = findWindow(hwnd);
    if (!w) return hwnd;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* c = findWindow(*it);
        if (!c || !c->visible) continue;
        if (at.x >= c->x && at.x < c->x + c->cx && at.y >= c->y && at.y < c->y + c->cy) {
            at.x -= c->x;
            at.y -= c->y;
            return windowAt(c->hwnd, at);
        }
    }
    return hwnd;
}

// A window takes no input while it or a window it lies in is disabled (the
// owner of a modal dialog).
bool takesInput(HWND hwnd) {
    for (const Window* w = findWindow(hwnd); w; w = findWindow(w->parent))
        if (w->style & WS_DISABLED) return false;
    return true;
}

bool itemIsSound(const DroppedItem& item) {
    if (item.kind == DroppedItem::Kind::Color) return true;
    const std::string& text = item.fontNameSize;
    if (text.empty() || text.size() > kLongestNameSize) return false;
    // Control characters (a NUL, a line break) would cut the text short or
    // break the profile's line it is saved in.
    if (std::any_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return false;
    return fontFromNameSize(text).has_value();
}

bool dropTarget(HWND frame, POINTL inFrame, HWND& target) {
    const Window* f = findWindow(frame);
    if (!f || f->destroying || !f->visible || !inside(*f, inFrame)) return false;
    POINTL at = inFrame;
    target = windowAt(frame, at);
    // Our frames show no colours or fonts of their own (the border is
    // always black): one dropped on the border is meant for the client.
    if (target == frame)
        if (const HWND client = WinWindowFromID(frame, FID_CLIENT)) target = client;
    return takesInput(target);
}

std::optional<MRESULT> dropHandler(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM) {
    if (msg != WM_DROPINPUT) return std::nullopt;
    auto it = pendingDrops().find(LONGFROMMP(mp1));
    if (it == pendingDrops().end()) return MRESULT{0};
    const PendingDrop drop = it->second;
    pendingDrops().erase(it);
    if (drop.frame != hwnd || !findWindow(hwnd)) return MRESULT{0};
    WinSendMsg(hwnd, WM_HITTEST, MPFROM2SHORT(shortOf(drop.inFrame.x), shortOf(drop.inFrame.y)),
               0);
    HWND target = 0;
    if (!dropTarget(hwnd, drop.inFrame, target)) return MRESULT{0};
    const DroppedItem& item = drop.item;
    if (item.kind == DroppedItem::Kind::Color) {
        const ULONG rgb = item.rgb & 0xFFFFFF;
        WinSetPresParam(target, item.ctrl ? PP_FOREGROUNDCOLOR : PP_BACKGROUNDCOLOR, sizeof rgb,
                        &rgb);
    } else {
        WinSetPresParam(target, PP_FONTNAMESIZE, static_cast<ULONG>(item.fontNameSize.size() + 1),
                        item.fontNameSize.c_str());
    }
    return MRESULT{0};
}

void installDropHandler() {
    static bool installed = false;
    if (installed) return;
    setDefaultHandler(WM_DROPINPUT, dropHandler);
    installed = true;
}

} // namespace

bool driverDropAcceptable(HWND frame, POINTL inFrame, const DroppedItem& item) {
    HWND target = 0;
    return state().initialized && itemIsSound(item) && dropTarget(frame, inFrame, target);
}

bool driverDrop(HWND frame, POINTL inFrame, const DroppedItem& item) {
    if (!driverDropAcceptable(frame, inFrame, item)) return false;
    installDropHandler();
    // Drops whose frame went before the queue reached them are forgotten.
    std::erase_if(pendingDrops(), [](const auto& e) { return !findWindow(e.second.frame); });
    static ULONG serial = 0;
    const ULONG number = ++serial;
    pendingDrops()[number] = PendingDrop{frame, inFrame, item};
    State& s = state();
    const POINTL origin = screenOriginOf(frame);
    s.pointer = POINTL{origin.x + inFrame.x, origin.y + inFrame.y};
    driverPostInput(QMSG{frame, WM_DROPINPUT, number, 0, 0, s.pointer});
    return true;
}

} // namespace platform::pm
