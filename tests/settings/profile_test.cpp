// The profile store on real files: creation, reading back, atomic
// replacement, and what happens when the disk or the directory refuse.
#include "platform/pm/profile.h"
#include "tests/settings/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string query(HINI h, const char* app, const char* key, const char* def = "<default>",
                  ULONG cb = 300) {
    char buf[300];
    const ULONG n = PrfQueryProfileString(h, app, key, def, buf, cb);
    EXPECT_GE(n, 1u);
    return std::string(buf);
}

// Runs fn in a child process (as the unprivileged user "nobody" when asked
// and we are root, so that permissions bite) and returns its exit code.
int inChild(const std::function<int()>& fn, bool unprivileged = false) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::vector<std::string> leftovers(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().front() == '.') names.push_back(e.path().filename());
    return names;
}

TEST(ProfileStore, NewProfileIsCreatedAndReadsBack) {
    TempDir dir;
    const std::string path = dir.file("Veltrix3.INI");
    HINI h = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_TRUE(fs::exists(path)) << "created at opening";
    EXPECT_EQ(query(h, "VeltrixV3", "RefreshTime"), "<default>");
    EXPECT_TRUE(PrfWriteProfileString(h, "VeltrixV3", "RefreshTime", "2000"));
    EXPECT_TRUE(PrfWriteProfileString(h, "VeltrixV3", "ThousandSeparator", ""));
    EXPECT_TRUE(PrfWriteProfileString(h, "VeltrixV3", "NumberFormat", " "));
    EXPECT_TRUE(PrfWriteProfileString(h, "Alarm", "Text", "line one\nline two  "));
    EXPECT_EQ(TempDir::read(path), "") << "held in memory until closed";
    EXPECT_TRUE(PrfCloseProfile(h));
    EXPECT_FALSE(PrfCloseProfile(h)) << "the handle is gone";
    EXPECT_TRUE(leftovers(dir).empty());

    h = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_EQ(query(h, "VeltrixV3", "RefreshTime"), "2000");
    EXPECT_EQ(query(h, "VeltrixV3", "NumberFormat"), " ");
    EXPECT_EQ(query(h, "Alarm", "Text"), "line one\nline two  ");
    // An empty value is not a missing key.
    EXPECT_EQ(query(h, "VeltrixV3", "ThousandSeparator"), "");
    ULONG size = 7;
    EXPECT_TRUE(PrfQueryProfileSize(h, "VeltrixV3", "ThousandSeparator", &size));
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(PrfQueryProfileSize(h, "VeltrixV3", "Nothing", &size));
    EXPECT_TRUE(PrfCloseProfile(h));
}

TEST(ProfileStore, QueriesTruncateAndList) {
    TempDir dir;
    const std::string path = dir.file("p.ini");
    TempDir::write(path, "[B]\nlong=0123456789\nk2=x\n[A]\n");
    const HINI h = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(h, NULLHANDLE);
    char buf[8];
    EXPECT_EQ(PrfQueryProfileString(h, "B", "long", "", buf, sizeof buf), 8u);
    EXPECT_STREQ(buf, "0123456");
    char list[32];
    EXPECT_EQ(PrfQueryProfileString(h, "B", nullptr, "", list, sizeof list), 9u);
    EXPECT_EQ(std::string(list, 9), std::string("long\0k2\0\0", 9));
    EXPECT_EQ(PrfQueryProfileString(h, nullptr, nullptr, "", list, sizeof list), 5u);
    EXPECT_EQ(std::string(list, 5), std::string("B\0A\0\0", 5));
    // Deleting a key and an application.
    EXPECT_TRUE(PrfWriteProfileString(h, "B", "long", nullptr));
    EXPECT_TRUE(PrfWriteProfileString(h, "A", nullptr, nullptr));
    EXPECT_EQ(query(h, "B", "long"), "<default>");
    EXPECT_TRUE(PrfCloseProfile(h));
    EXPECT_EQ(TempDir::read(path), "[B]\nk2=x\n");
    // No handle: the default, and nothing written.
    EXPECT_EQ(query(0, "B", "k2", "d"), "d");
    EXPECT_FALSE(PrfWriteProfileString(0, "B", "k2", "y"));
}

TEST(ProfileStore, FilesThatCannotBeProfiles) {
    TempDir dir;
    EXPECT_EQ(PrfOpenProfile(0, dir.path().c_str()), NULLHANDLE) << "a directory";
    // A FIFO used to hold the open until some writer came; a device that
    // never ends is no profile either.
    const std::string fifo = dir.file("fifo.ini");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(PrfOpenProfile(0, fifo.c_str()), NULLHANDLE) << "a FIFO";
    EXPECT_EQ(PrfOpenProfile(0, "/dev/zero"), NULLHANDLE) << "a device";
    {
        // A directory that cannot take the file: the configuration
        // directory does, and without one there is no profile.
        const char* saved = getenv("XDG_CONFIG_HOME");
        const std::string keep = saved ? saved : "";
        setenv("XDG_CONFIG_HOME", dir.file("cfg").c_str(), 1);
        const HINI h = PrfOpenProfile(0, dir.file("no/such/dir/p.ini").c_str());
        EXPECT_NE(h, NULLHANDLE);
        EXPECT_TRUE(fs::exists(dir.file("cfg/veltrix/p.ini")));
        PrfCloseProfile(h);
        setenv("XDG_CONFIG_HOME", "relative", 1);
        const char* home = getenv("HOME");
        const std::string keepHome = home ? home : "";
        unsetenv("HOME");
        EXPECT_EQ(PrfOpenProfile(0, dir.file("no/such/dir/q.ini").c_str()), NULLHANDLE);
        if (home) setenv("HOME", keepHome.c_str(), 1);
        if (saved)
            setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(PrfOpenProfile(0, ""), NULLHANDLE);
    // Enormous: refused, and left as it is.
    const std::string big = dir.file("big.ini");
    TempDir::write(big, "[A]\nk=v\n");
    fs::resize_file(big, kProfileMaxBytes + 1);
    EXPECT_EQ(PrfOpenProfile(0, big.c_str()), NULLHANDLE);
    EXPECT_EQ(fs::file_size(big), kProfileMaxBytes + 1);
}

TEST(ProfileStore, ChangesAreLaidOntoTheFileAsItIsAtClosing) {
    TempDir dir;
    const std::string path = dir.file("p.ini");
    TempDir::write(path, "; hand written\n[VeltrixV3]\nMine=1\n");
    const HINI h = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(h, NULLHANDLE);
    PrfWriteProfileString(h, "VeltrixV3", "Mine", "2");
    // Someone edits the file meanwhile.
    TempDir::write(path, "; hand written\n[VeltrixV3]\nMine=1\nTheirs=3\n");
    EXPECT_TRUE(PrfCloseProfile(h));
    EXPECT_EQ(TempDir::read(path), "; hand written\n[VeltrixV3]\nMine=2\nTheirs=3\n");
}

TEST(ProfileStore, RelativePathStaysTheSameFile) {
    TempDir dir;
    const std::string before = fs::current_path();
    fs::current_path(dir.path());
    const HINI h = PrfOpenProfile(0, "rel.ini");
    fs::current_path("/");
    ASSERT_NE(h, NULLHANDLE);
    PrfWriteProfileString(h, "A", "k", "v");
    EXPECT_TRUE(PrfCloseProfile(h));
    fs::current_path(before);
    EXPECT_EQ(TempDir::read(dir.file("rel.ini")), "[A]\nk=v\n");
}

TEST(ProfileStore, SymbolicLinkStaysALink) {
    TempDir dir;
    const std::string real = dir.file("real.ini");
    const std::string link = dir.file("link.ini");
    TempDir::write(real, "[A]\nk=1\n");
    fs::create_symlink(real, link);
    const HINI h = PrfOpenProfile(0, link.c_str());
    ASSERT_NE(h, NULLHANDLE);
    PrfWriteProfileString(h, "A", "k", "2");
    EXPECT_TRUE(PrfCloseProfile(h));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(TempDir::read(real), "[A]\nk=2\n");
}

void exitBeforeRename(const char*) {
    _exit(42);
}

TEST(ProfileStore, CrashBeforeRenameLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("p.ini");
    const std::string old = "[VeltrixV3]\nRefreshTime=5000\n; note\n";
    TempDir::write(path, old);
    const int rc = inChild([&] {
        const HINI h = PrfOpenProfile(0, path.c_str());
        if (h == NULLHANDLE) return 1;
        for (int i = 0; i < 70; ++i)
            PrfWriteProfileString(h, "VeltrixV3", ("Key" + std::to_string(i)).c_str(), "value");
        platform::profile::setCommitHookForTests(exitBeforeRename);
        PrfCloseProfile(h);
        return 2;
    });
    ASSERT_EQ(rc, 42) << "the child ended inside the commit";
    EXPECT_EQ(TempDir::read(path), old);
    // The temporary file of the crashed write is left over; it does no harm.
    EXPECT_EQ(leftovers(dir).size(), 1u);
    const HINI h = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_EQ(query(h, "VeltrixV3", "Key0"), "<default>");
    PrfWriteProfileString(h, "VeltrixV3", "RefreshTime", "1000");
    EXPECT_TRUE(PrfCloseProfile(h));
    EXPECT_EQ(TempDir::read(path), "[VeltrixV3]\nRefreshTime=1000\n; note\n");
}

TEST(ProfileStore, FullDiskLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("p.ini");
    const std::string old = "[VeltrixV3]\nRefreshTime=5000\n";
    TempDir::write(path, old);
    const int rc = inChild([&] {
        const HINI h = PrfOpenProfile(0, path.c_str());
        if (h == NULLHANDLE) return 1;
        for (int i = 0; i < 70; ++i)
            PrfWriteProfileString(h, "VeltrixV3", ("Key" + std::to_string(i)).c_str(), "value");
        // The file system takes only 100 more bytes: writes fail as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim {
            100, 100
        };
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return 3;
        return PrfCloseProfile(h) ? 4 : 0;
    });
    EXPECT_EQ(rc, 0) << "closing must report the failure";
    EXPECT_EQ(TempDir::read(path), old);
    EXPECT_TRUE(leftovers(dir).empty()) << "the temporary file is removed";
}

// A profile whose directory cannot take new files lives in the
// configuration directory under the same name; without one it is opened
// and read but cannot be saved.
TEST(ProfileStore, ReadOnlyDirectory) {
    TempDir dir;
    const std::string sub = dir.file("ro");
    fs::create_directory(sub);
    const std::string path = sub + "/p.ini";
    const std::string old = "[A]\nk=1\n";
    TempDir::write(path, old);
    chmod(path.c_str(), 0644);
    chmod(sub.c_str(), 0555);
    const std::string config = dir.file("cfg");
    fs::create_directory(config);
    chmod(config.c_str(), 0777);
    const int rc = inChild(
        [&] {
            if (platform::profile::directoryWritable(path)) return 5;
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            const HINI h = PrfOpenProfile(0, path.c_str());
            if (h == NULLHANDLE) return 2;
            PrfWriteProfileString(h, "A", "k", "2");
            if (!PrfCloseProfile(h)) return 4;
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("HOME");
            if (PrfOpenProfile(0, (sub + "/new.ini").c_str()) != NULLHANDLE) return 1;
            const HINI r = PrfOpenProfile(0, path.c_str());
            if (r == NULLHANDLE) return 6;
            char buf[8];
            PrfQueryProfileString(r, "A", "k", "", buf, sizeof buf);
            if (std::string(buf) != "1") return 3;
            PrfWriteProfileString(r, "A", "k", "3");
            return PrfCloseProfile(r) ? 7 : 0;
        },
        true);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(TempDir::read(path), old);
    EXPECT_EQ(TempDir::read(config + "/veltrix/p.ini"), "[A]\nk=2\n");
}

TEST(ProfileStore, VanishedDirectory) {
    TempDir dir;
    const std::string sub = dir.file("gone");
    fs::create_directory(sub);
    const std::string path = sub + "/p.ini";
    const HINI h = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(h, NULLHANDLE);
    fs::remove_all(sub);
    PrfWriteProfileString(h, "A", "k", "v");
    EXPECT_FALSE(PrfCloseProfile(h));
    EXPECT_FALSE(fs::exists(sub));
}

TEST(ProfileStore, UserDirectoryFollowsXdg) {
    TempDir dir;
    const char* saved = getenv("XDG_CONFIG_HOME");
    const std::string keep = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", dir.file("cfg").c_str(), 1);
    EXPECT_EQ(platform::profile::userDirectory(), dir.file("cfg") + "/veltrix");
    EXPECT_TRUE(fs::is_directory(dir.file("cfg") + "/veltrix"));
    if (saved)
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
