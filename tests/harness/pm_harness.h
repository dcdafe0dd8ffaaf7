// Window-procedure tests: the null driver on virtual time, message boxes
// answered from a checked script, and message sequences compared as tables.
#pragma once

#include "platform/clock.h"
#include "platform/pm/driver.h"
#include "platform/pm/null_driver.h"
#include "platform/pm/pm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

namespace platform::pm {
// Failures print a control's description field by field.
void PrintTo(const ControlDescription& d, std::ostream* out);
} // namespace platform::pm

namespace testing_pm {

using platform::pm::RecordedMessage;

// Boxes the test expects, in order, with the answer for each. A box nobody
// expected, a box with other text, or answers left over fail the test.
class MessageBoxScript {
  public:
    struct Step {
        std::string title;
        std::string text;
        ULONG style;
        ULONG answer;
    };

    void expect(std::string title, std::string text, ULONG style, ULONG answer) {
        steps_.push_back({std::move(title), std::move(text), style, answer});
    }
    void install();
    void verifyDone();
    const std::vector<platform::pm::MessageBoxRequest>& shown() const { return shown_; }

  private:
    std::deque<Step> steps_;
    std::vector<platform::pm::MessageBoxRequest> shown_;
};

// File dialogs the test expects, in order: each with the flags and title
// it must have and the file to choose (a full path) or nothing to cancel.
// A dialog nobody expected, one with other flags or title, or answers left
// over fail the test.
class FileDialogScript {
  public:
    struct Step {
        ULONG flags;
        std::string title;
        std::optional<std::string> choice;
    };

    void choose(ULONG flags, std::string title, std::string fullPath) {
        steps_.push_back({flags, std::move(title), std::move(fullPath)});
    }
    void cancel(ULONG flags, std::string title) {
        steps_.push_back({flags, std::move(title), std::nullopt});
    }
    void install();
    void verifyDone();
    const std::vector<platform::pm::FileDialogRequest>& shown() const { return shown_; }

  private:
    std::deque<Step> steps_;
    std::vector<platform::pm::FileDialogRequest> shown_;
};

// One row of an expected message sequence; unset parameters match anything.
struct Expect {
    RecordedMessage::Kind kind;
    HWND hwnd;
    ULONG msg;
    std::optional<MPARAM> mp1 = std::nullopt;
    std::optional<MPARAM> mp2 = std::nullopt;
};
constexpr auto Sent = RecordedMessage::Kind::Sent;
constexpr auto Posted = RecordedMessage::Kind::Posted;

// Compares the recorded messages (only those whose number is in `only`, when
// given) with the table, and prints both side by side when they differ.
::testing::AssertionResult sequenceMatches(const std::vector<RecordedMessage>& recorded,
                                           const std::vector<Expect>& expected,
                                           const std::vector<ULONG>& only = {});

// The user of modal dialogs: `open` runs them, and each time one waits for
// the user the next act runs (the last act ends it). A dialog still open
// after the acts fails the test and ends with `leftOpen`; so does a script
// whose dialogs ended before every act ran.
using DialogAct = std::function<void(HWND dialog)>;
void runDialogScript(std::vector<DialogAct> acts, const std::function<void()>& open,
                     ULONG leftOpen);

class PmTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Dispatches everything queued now, without moving time.
    void dispatchPending();
    // Moves virtual time forward, dispatching every message and tick on the way.
    void runFor(std::uint64_t ms);

    // WM_QUIT taken off the queue by dispatchPending or runFor.
    bool quitSeen_ = false;
    platform::VirtualClock clock_;
    platform::pm::NullDriver* driver_ = nullptr;
    MessageBoxScript boxes_;
    FileDialogScript fileDialogs_;
    HAB hab_ = NULLHANDLE;
    HMQ hmq_ = NULLHANDLE;
};

} // namespace testing_pm
