// The instance guard between real processes: held while the holder lives,
// free once it ends, however it ends.
#include "platform/dos/dos.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <spawn.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kName = "\\SEM32\\VELTRIX3.SEM";

struct Holder {
    pid_t pid = -1;
    int toChild = -1;
    FILE* fromChild = nullptr;

    explicit Holder(const char* mode) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        char* argv[] = {const_cast<char*>(GUARD_HOLDER_PATH), const_cast<char*>(mode), nullptr};
        if (posix_spawn(&pid, GUARD_HOLDER_PATH, &actions, nullptr, argv, environ) != 0)
            std::abort();
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        toChild = in[1];
        fromChild = fdopen(out[0], "r");
    }
    // The next number the holder printed, or -1 when it printed none.
    long readNumber() {
        long v = -1;
        return std::fscanf(fromChild, "%ld", &v) == 1 ? v : -1;
    }
    int wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
    ~Holder() {
        if (toChild >= 0) close(toChild);
        if (pid > 0) {
            kill(pid, SIGKILL);
            wait();
        }
        if (fromChild) fclose(fromChild);
    }
};

APIRET tryGuard() {
    HEV hev = 0;
    APIRET rc = DosCreateEventSem(kName, &hev, 0, FALSE);
    if (rc == NO_ERROR) DosCloseEventSem(hev);
    return rc;
}

class GuardTest : public ::testing::Test {
  protected:
    test_support::TempDir runtime;
    test_support::ScopedEnv xdg{"XDG_RUNTIME_DIR", runtime.path().c_str()};
};

TEST_F(GuardTest, HeldWhileTheHolderLivesFreeAfterItExits) {
    Holder holder("hold");
    ASSERT_EQ(holder.readNumber(), static_cast<long>(NO_ERROR));
    EXPECT_EQ(tryGuard(), ERROR_DUPLICATE_NAME);
    EXPECT_EQ(tryGuard(), ERROR_DUPLICATE_NAME); // asking again does not change it
    close(holder.toChild);
    holder.toChild = -1;
    EXPECT_EQ(holder.wait(), 0);
    EXPECT_EQ(tryGuard(), NO_ERROR);
    struct stat st;
    ASSERT_EQ(stat(runtime.file("SEM32/VELTRIX3.SEM").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(GuardTest, FreedWhenTheHolderIsKilled) {
    Holder holder("hold");
    ASSERT_EQ(holder.readNumber(), static_cast<long>(NO_ERROR));
    EXPECT_EQ(tryGuard(), ERROR_DUPLICATE_NAME);
    kill(holder.pid, SIGKILL);
    holder.wait();
    EXPECT_EQ(tryGuard(), NO_ERROR);
}

TEST_F(GuardTest, AChildOfTheHolderDoesNotKeepIt) {
    Holder holder("spawn");
    ASSERT_EQ(holder.readNumber(), static_cast<long>(NO_ERROR));
    long child = holder.readNumber();
    holder.wait();
    ASSERT_GT(child, 0);
    EXPECT_EQ(tryGuard(), NO_ERROR);
    kill(static_cast<pid_t>(child), SIGKILL); // reaped by init: it is not our child
}

TEST_F(GuardTest, OneProcessCannotTakeItTwice) {
    HEV first = 0, second = 0;
    ASSERT_EQ(DosCreateEventSem(kName, &first, 0, FALSE), NO_ERROR);
    EXPECT_EQ(DosCreateEventSem("\\sem32\\veltrix3.sem", &second, 0, FALSE),
              ERROR_DUPLICATE_NAME); // names ignore case
    EXPECT_EQ(DosCloseEventSem(first), NO_ERROR);
    EXPECT_EQ(DosCloseEventSem(first), ERROR_INVALID_HANDLE);
    EXPECT_EQ(tryGuard(), NO_ERROR);
}

TEST_F(GuardTest, NamesThatLeaveTheDirectoryAreRefused) {
    HEV hev = 0;
    for (const char* bad : {"\\SEM32\\..\\X", "\\SEM32\\", "\\SEM32\\A/B", "VELTRIX3.SEM",
                            "\\OTHER\\X", "\\SEM32\\A\\\\B"})
        EXPECT_EQ(DosCreateEventSem(bad, &hev, 0, FALSE), ERROR_INVALID_NAME) << bad;
    EXPECT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), ERROR_INVALID_NAME);
}

// Without a runtime directory the guard lives in /tmp/veltrix-$UID, which
// must be ours: a directory others may write into, or a link planted in
// its place, is not used. The checks run in a child with a /tmp of its own
// (a private mount namespace), so a running copy's guard is never touched.
int fallbackChecks() {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        mount("veltrix-tmp", "/tmp", "tmpfs", 0, "mode=1777") != 0)
        return 77;
    unsetenv("XDG_RUNTIME_DIR");
    std::string fallback = "/tmp/veltrix-" + std::to_string(geteuid());
    struct stat st;
    if (tryGuard() != NO_ERROR) return 1;
    if (lstat(fallback.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & 077)) return 2;
    chmod(fallback.c_str(), 0777);
    if (tryGuard() != ERROR_ACCESS_DENIED) return 3;
    std::filesystem::remove_all(fallback);
    mkdir("/tmp/elsewhere", 0700);
    symlink("/tmp/elsewhere", fallback.c_str());
    if (tryGuard() != ERROR_ACCESS_DENIED) return 4;
    return 0;
}

TEST(GuardFallback, DirectoryMustBeOurs) {
    pid_t child = fork();
    if (child == 0) _exit(fallbackChecks());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed check " << WEXITSTATUS(status);
}

} // namespace
