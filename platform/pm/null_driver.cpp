#include "platform/pm/null_driver.h"

#include <cstdio>

namespace platform::pm {

void NullDriver::frameCreated(const FrameDescription& frame) {
    frames_[frame.hwnd].description = frame;
}

void NullDriver::frameDestroyed(HWND frame) {
    ShownFrame& f = frames_[frame];
    f.destroyed = true;
    f.visible = false;
}

void NullDriver::frameGeometryChanged(HWND frame, LONG x, LONG y, LONG cx, LONG cy) {
    ShownFrame& f = frames_[frame];
    f.x = x;
    f.y = y;
    f.cx = cx;
    f.cy = cy;
}

void NullDriver::frameVisibilityChanged(HWND frame, bool visible, bool activate) {
    ShownFrame& f = frames_[frame];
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
