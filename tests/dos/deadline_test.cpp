// The deadline worker: a call that never returns costs one deadline, then
// its mount fails at once while other mounts go on answering.
#include "platform/dos/deadline.h"
#include "tests/support/timed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using platform::dos::runWithDeadline;
using test_support::timed;

namespace {

// Makes a call hang for as long as the test likes. The flag is atomic because the test's thread
// opens the gate while a worker polls it.
struct Gate {
    std::atomic<bool> open{false};
    void waitOpen() const {
        while (!open)
            std::this_thread::sleep_for(1ms);
    }
};

TEST(Deadline, HungCallTimesOutThenFailsFastUntilItReturns) {
    // Shared ownership, because the hung call is still running after runWithDeadline has given up,
    // and could outlast the test's locals.
    auto gate = std::make_shared<Gate>();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    bool ok = true;
    auto first = timed([&] {
        ok = runWithDeadline(
            "/mnt/dead", [gate, finished] { gate->waitOpen(), *finished = true; }, 100ms);
    });
    EXPECT_FALSE(ok);
    EXPECT_GE(first, 90ms);
    EXPECT_LT(first, 1000ms);

    bool ran = false;
    auto second = timed([&] {
        ok = runWithDeadline(
            "/mnt/dead", [&] { ran = true; }, 100ms);
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(ran);
    EXPECT_LT(second, 20ms) << "a stuck mount must not cost a deadline every time";

    EXPECT_TRUE(runWithDeadline(
        "/", [&] { ran = true; }, 1000ms))
        << "other mounts are held up";
    EXPECT_TRUE(ran);

    gate->open = true;
    // Waits at most a second for the released call to finish.
    for (int i = 0; i < 200 && !*finished; ++i)
        std::this_thread::sleep_for(5ms);
    // The flag is set inside the call, a moment before the worker gets control back, so this pause
    // lets the worker mark the mount as free again.
    std::this_thread::sleep_for(10ms);
    ran = false;
    EXPECT_TRUE(runWithDeadline(
        "/mnt/dead", [&] { ran = true; }, 1000ms));
    EXPECT_TRUE(ran);
}

TEST(Deadline, ManyDeadMountsDoNotExhaustTheCaller) {
    auto gate = std::make_shared<Gate>();
    int refused = 0;
    auto spent = timed([&] {
        // Each mount has a name of its own, so none benefits from another's failure and each costs
        // a full deadline: 12 times 30 ms is 360, and the limit is 860.
        for (int i = 0; i < 12; ++i)
            if (!runWithDeadline(
                    "/dead" + std::to_string(i), [gate] { gate->waitOpen(); }, 30ms))
                ++refused;
    });
    EXPECT_EQ(refused, 12);
    EXPECT_LT(spent, 12 * 30ms + 500ms);
    gate->open = true;
    std::this_thread::sleep_for(50ms);
    bool ran = false;
    EXPECT_TRUE(runWithDeadline(
        "/", [&] { ran = true; }, 1000ms));
    EXPECT_TRUE(ran);
}

} // namespace
