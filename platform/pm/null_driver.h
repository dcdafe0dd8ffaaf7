// The test driver: shows nothing, keeps what would be shown, records the
// messages sent and posted, and waits by moving virtual time forward.
#pragma once

#include "platform/clock.h"
#include "platform/pm/driver.h"

#include <map>
#include <vector>

namespace platform::pm {

struct RecordedMessage {
    enum class Kind { Sent, Posted };
    Kind kind = Kind::Sent;
    HWND hwnd = 0;
    ULONG msg = 0;
    MPARAM mp1 = 0;
    MPARAM mp2 = 0;
};

struct ShownFrame {
    FrameDescription description;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    bool visible = false;
    bool activated = false;
    bool destroyed = false;
    int invalidations = 0;
};

class NullDriver final : public Driver {
  public:
    // Waiting moves `clock` forward to the deadline; without a clock nothing
    // can arrive while the queue is empty.
    explicit NullDriver(platform::VirtualClock* clock, ScreenSize screen = {1024, 768})
        : clock_(clock), screen_(screen) {}

    void frameCreated(const FrameDescription& frame) override;
    void frameDestroyed(HWND frame) override;
    void frameGeometryChanged(HWND frame, LONG x, LONG y, LONG cx, LONG cy) override;
    void frameVisibilityChanged(HWND frame, bool visible, bool activate) override;
    void frameTitleChanged(HWND frame, const std::string& title) override;
    bool invalidate(HWND frame) override;
    ScreenSize screenSize() override { return screen_; }
    void pollEvents() override {}
    bool waitForEvents(std::optional<std::uint64_t> deadlineMs) override;
    ULONG runMessageBox(const MessageBoxRequest& request,
                        const std::function<void()>& runQueueOnce) override;
    void messageSent(const QMSG& m) override;
    void messagePosted(const QMSG& m) override;

    const std::map<HWND, ShownFrame>& frames() const { return frames_; }
    const std::vector<RecordedMessage>& messages() const { return messages_; }
    void clearMessages() { messages_.clear(); }
    // Boxes that appeared with no responder to answer them.
    const std::vector<MessageBoxRequest>& unansweredBoxes() const { return unanswered_; }
    void setScreenSize(ScreenSize screen) { screen_ = screen; }

  private:
    platform::VirtualClock* clock_;
    ScreenSize screen_;
    std::map<HWND, ShownFrame> frames_;
    std::vector<RecordedMessage> messages_;
    std::vector<MessageBoxRequest> unanswered_;
};

} // namespace platform::pm
