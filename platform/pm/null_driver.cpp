#include "platform/pm/null_driver.h"

#include <algorithm>
#include <cstdio>

namespace platform::pm {

void NullDriver::frameCreated(const FrameDescription& frame) {
    frames_[frame.hwnd].description = frame;
}

void NullDriver::frameDestroyed(HWND frame) {
    exposed_.erase(frame);
    ShownFrame& f = frames_[frame];
    f.destroyed = true;
    f.visible = false;
}

void NullDriver::frameGeometryChanged(HWND frame, LONG x, LONG y, LONG cx, LONG cy) {
    ShownFrame& f = frames_[frame];
    if (repaintLikeAScreen_ && (f.cx != cx || f.cy != cy)) exposed_.insert(frame);
    f.x = x;
    f.y = y;
    f.cx = cx;
    f.cy = cy;
}

void NullDriver::frameVisibilityChanged(HWND frame, bool visible, bool activate) {
    ShownFrame& f = frames_[frame];
    if (repaintLikeAScreen_ && visible && !f.visible) exposed_.insert(frame);
    f.visible = visible;
    if (activate) f.activated = true;
}

void NullDriver::frameTitleChanged(HWND frame, const std::string& title) {
    frames_[frame].description.title = title;
}

bool NullDriver::invalidate(HWND frame) {
    ++frames_[frame].invalidations;
    return true;
}

bool NullDriver::waitForEvents(std::optional<std::uint64_t> deadlineMs) {
    if (!clock_ || !deadlineMs) return false;
    const std::uint64_t now = clock_->millisecondsSinceBoot();
    if (*deadlineMs > now) clock_->advance(*deadlineMs - now);
    return true;
}

ULONG NullDriver::runMessageBox(const MessageBoxRequest& request, const std::function<void()>&) {
    std::fprintf(stderr, "message box nobody answers: \"%s\": \"%s\"\n", request.title.c_str(),
                 request.text.c_str());
    unanswered_.push_back(request);
    return MBID_ERROR;
}

void NullDriver::messageSent(const QMSG& m) {
    messages_.push_back({RecordedMessage::Kind::Sent, m.hwnd, m.msg, m.mp1, m.mp2});
}

void NullDriver::messagePosted(const QMSG& m) {
    messages_.push_back({RecordedMessage::Kind::Posted, m.hwnd, m.msg, m.mp1, m.mp2});
}

} // namespace platform::pm

// ---------------------------------------------------------------------------
// Fonts, colours and painting

namespace platform::pm {

FontMeasures NullDriver::fontMeasures(const FontRequest& font) {
    const LONG p = font.pointSize;
    FontMeasures m;
    m.descent = p / 4;
    m.ascent = p * 3 / 2 - m.descent;
    m.averageWidth =
        std::max<LONG>(1, (font.kind == FontKind::Mono ? p * 3 / 5 : p / 2) + (font.bold ? 1 : 0));
    m.maxCharIncrement = m.averageWidth;
    m.emHeight = p * 4 / 3;
    m.emIncrement = m.averageWidth;
    m.xHeight = m.ascent / 2;
    m.externalLeading = 0;
    m.fixedPitch = font.kind == FontKind::Mono;
    return m;
}

LONG NullDriver::textWidth(const FontRequest& font, std::string_view text) {
    return static_cast<LONG>(text.size()) * fontMeasures(font).averageWidth;
}

ULONG NullDriver::systemColor(LONG sysclr) {
    switch (sysclr) {
    case -20: return 0xFFFFFF; // SYSCLR_WINDOW
    case -27: return 0x000000; // SYSCLR_OUTPUTTEXT
    case -23: return 0x000080; // SYSCLR_ACTIVETITLE
    case -28: return 0xFFFFFF; // SYSCLR_ACTIVETITLETEXT
    case -14: return 0x808080; // SYSCLR_INACTIVEBORDER
    default: return 0;
    }
}

PaintSurface* NullDriver::paintSurface(HWND frame) {
    return frame != 0 && frame == painting_ ? &recorder_ : nullptr;
}

void NullDriver::paintInside(HWND frame, HWND window, const std::function<void()>& send) {
    ShownFrame& f = frames_[frame];
    ++f.paints;
    // A window's paint replaces what it showed before.
    std::erase_if(f.drawn, [window](const DrawOp& op) { return window == 0 || op.hwnd == window; });
    const HWND outer = painting_;
    painting_ = frame;
    send();
    painting_ = outer;
}

void NullDriver::paintFromQueue(HWND frame, HWND window, const std::function<void()>& send) {
    paintInside(frame, window, send);
}

void NullDriver::pollEvents() {
    while (!exposed_.empty()) {
        const HWND frame = *exposed_.begin();
        exposed_.erase(exposed_.begin());
        if (frames_[frame].visible) paintFrame(frame);
    }
}

void NullDriver::paintFrame(HWND frame) {
    const HWND client = WinWindowFromID(frame, FID_CLIENT);
    paintInside(frame, 0, [client] {
        if (client) WinSendMsg(client, WM_PAINT, 0, 0);
    });
}

const std::vector<DrawOp>& NullDriver::drawing(HWND frame) const {
    static const std::vector<DrawOp> none;
    auto it = frames_.find(frame);
    return it == frames_.end() ? none : it->second.drawn;
}

std::vector<DrawOp> NullDriver::drawnOfKind(HWND frame, DrawOp::Kind kind) const {
    std::vector<DrawOp> ops;
    for (const DrawOp& op : drawing(frame))
        if (op.kind == kind) ops.push_back(op);
    return ops;
}

void NullDriver::record(DrawOp op) {
    if (painting_) frames_[painting_].drawn.push_back(std::move(op));
}

void NullDriver::Recorder::fillRect(const PaintTarget& target, const RECTL& rect, ULONG rgb,
                                    LONG mix) {
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.hwnd = target.window;
    op.rect = rect;
    op.rgb = rgb;
    op.mix = mix;
    driver_.record(std::move(op));
}

void NullDriver::Recorder::drawLine(const PaintTarget& target, POINTL from, POINTL to, ULONG rgb,
                                    LONG mix) {
    DrawOp op;
    op.kind = DrawOp::Kind::Line;
    op.hwnd = target.window;
    op.from = from;
    op.to = to;
    op.rgb = rgb;
    op.mix = mix;
    driver_.record(std::move(op));
}

void NullDriver::Recorder::drawText(const PaintTarget& target, const FontRequest& font,
                                    POINTL baseline, std::string_view text, ULONG rgb, LONG mix) {
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.hwnd = target.window;
    op.from = baseline;
    op.text = std::string(text);
    op.font = font;
    op.rgb = rgb;
    op.mix = mix;
    driver_.record(std::move(op));
}

} // namespace platform::pm
