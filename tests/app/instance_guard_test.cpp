// The one-copy guard loop: while another process holds the name the user is
// asked, Retry asks again, Cancel gives up, and a Retry after the other copy
// ended lets the program run.
#include "app/startup.h"
#include "platform/dos/dos.h"
#include "tests/harness/pm_harness.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_pm;

namespace {

class InstanceGuardTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        // As a session's runtime directory is: the user's alone.
        std::filesystem::permissions(runtime_.path(), std::filesystem::perms::owner_all);
        holder_ = holdGuardInAnotherProcess();
    }
    void TearDown() override {
        releaseHolder();
        PmTest::TearDown();
    }

    // A child that takes the guard and waits to be killed.
    pid_t holdGuardInAnotherProcess() {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            HEV hev = 0;
            const char ok =
                DosCreateEventSem(kInstanceGuardName, &hev, 0, FALSE) == NO_ERROR ? 'y' : 'n';
            (void)!write(ready[1], &ok, 1);
            pause();
            _exit(0);
        }
        char ok = 0;
        EXPECT_EQ(read(ready[0], &ok, 1), 1);
        EXPECT_EQ(ok, 'y');
        close(ready[0]);
        close(ready[1]);
        return child;
    }
    void releaseHolder() {
        if (holder_ <= 0) return;
        kill(holder_, SIGKILL);
        waitpid(holder_, nullptr, 0);
        holder_ = 0;
    }

    test_support::TempDir runtime_;
    test_support::ScopedEnv xdg_{"XDG_RUNTIME_DIR", runtime_.path()};
    pid_t holder_ = 0;
};

TEST_F(InstanceGuardTest, CancelGivesUpAfterRetriesWhileTheOtherCopyRuns) {
    for (ULONG answer : {MBID_RETRY, MBID_RETRY, MBID_CANCEL})
        boxes_.expect("Veltrix v1.41 ", kAnotherCopyText, MB_RETRYCANCEL | MB_ICONHAND, answer);
    EXPECT_FALSE(Startup_AcquireInstanceGuard());
    EXPECT_EQ(std::string(kAnotherCopyText),
              "Another copy is already running. Only one copy may be active.\n\n"
              "Close other copy, then press Retry or press Cancel to exit.");
}

TEST_F(InstanceGuardTest, RetryAfterTheOtherCopyEndedRuns) {
    int boxes = 0;
    platform::pm::setMessageBoxResponder([&](const platform::pm::MessageBoxRequest& box) -> ULONG {
        EXPECT_EQ(box.style, 0x42u);
        if (++boxes == 2) releaseHolder();
        return MBID_RETRY;
    });
    EXPECT_TRUE(Startup_AcquireInstanceGuard());
    EXPECT_EQ(boxes, 2);
}

} // namespace
