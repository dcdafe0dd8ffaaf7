// The profile store on real files: creation, reading back, atomic
// replacement, and what happens when the disk or the directory refuse.
#include "platform/pm/profile.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

using test_support::readFile;
using test_support::TempDir;
using test_support::writeFile;

namespace {

// Profiles that cannot be written where they are go to the configuration
// directory: here, one of this test program's own, never the user's.
class PrivateConfigHome : public ::testing::Environment {
  public:
    void SetUp() override {
        dir_ = std::make_unique<TempDir>();
        chmod(dir_->path().c_str(), 0777); // for the tests that drop to another user
        setenv("XDG_CONFIG_HOME", dir_->path().c_str(), 1);
    }
    void TearDown() override { dir_.reset(); }

  private:
    std::unique_ptr<TempDir> dir_;
};
const auto* const privateConfigHome = ::testing::AddGlobalTestEnvironment(new PrivateConfigHome);

std::string configHome() {
    return getenv("XDG_CONFIG_HOME");
}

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
    EXPECT_EQ(readFile(path), "") << "held in memory until closed";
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
    writeFile(path, "[B]\nlong=0123456789\nk2=x\n[A]\n");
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
    EXPECT_EQ(readFile(path), "[B]\nk2=x\n");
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
    writeFile(big, "[A]\nk=v\n");
    fs::resize_file(big, kProfileMaxBytes + 1);
    EXPECT_EQ(PrfOpenProfile(0, big.c_str()), NULLHANDLE);
    EXPECT_EQ(fs::file_size(big), kProfileMaxBytes + 1);
}

TEST(ProfileStore, ChangesAreLaidOntoTheFileAsItIsAtClosing) {
    TempDir dir;
    const std::string path = dir.file("p.ini");
    writeFile(path, "; hand written\n[VeltrixV3]\nMine=1\n");
    const HINI h = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(h, NULLHANDLE);
    PrfWriteProfileString(h, "VeltrixV3", "Mine", "2");
    // Someone edits the file meanwhile.
    writeFile(path, "; hand written\n[VeltrixV3]\nMine=1\nTheirs=3\n");
    EXPECT_TRUE(PrfCloseProfile(h));
    EXPECT_EQ(readFile(path), "; hand written\n[VeltrixV3]\nMine=2\nTheirs=3\n");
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
    EXPECT_EQ(readFile(dir.file("rel.ini")), "[A]\nk=v\n");
}

TEST(ProfileStore, SymbolicLinkStaysALink) {
    TempDir dir;
    const std::string real = dir.file("real.ini");
    const std::string link = dir.file("link.ini");
    writeFile(real, "[A]\nk=1\n");
    fs::create_symlink(real, link);
    const HINI h = PrfOpenProfile(0, link.c_str());
    ASSERT_NE(h, NULLHANDLE);
    PrfWriteProfileString(h, "A", "k", "2");
    EXPECT_TRUE(PrfCloseProfile(h));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(real), "[A]\nk=2\n");
}

void exitBeforeRename(const char*) {
    _exit(42);
}

TEST(ProfileStore, CrashBeforeRenameLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("p.ini");
    const std::string old = "[VeltrixV3]\nRefreshTime=5000\n; note\n";
    writeFile(path, old);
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
    EXPECT_EQ(test_support::readFile(path), old);
    // The temporary file of the crashed write is left over until the next
    // save, which takes away the older temporaries of its own name.
    EXPECT_EQ(leftovers(dir).size(), 1u);
    const HINI h = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_EQ(query(h, "VeltrixV3", "Key0"), "<default>");
    PrfWriteProfileString(h, "VeltrixV3", "RefreshTime", "1000");
    EXPECT_TRUE(PrfCloseProfile(h));
    EXPECT_EQ(test_support::readFile(path), "[VeltrixV3]\nRefreshTime=1000\n; note\n");
    EXPECT_TRUE(leftovers(dir).empty());
}

// At the next start the leftovers of killed saves go: only files of our
// own pattern, regular, ours, and older than this process.
TEST(ProfileStore, StaleTemporariesGoAtOpeningAndNothingElse) {
    TempDir dir;
    const std::string path = dir.file("Veltrix3.INI");
    test_support::writeFile(path, "[A]\nk=1\n");
    const auto aged = [](const std::string& p) {
        const struct timespec old[2] = {{std::time(nullptr) - 3600, 0},
                                        {std::time(nullptr) - 3600, 0}};
        utimensat(AT_FDCWD, p.c_str(), old, AT_SYMLINK_NOFOLLOW);
    };
    struct Row {
        const char* name;
        bool stale;
    } rows[] = {
        {".Veltrix3.INI.a1B2c3", true},   // a killed save
        {".Veltrix3.INI.Zz09Yy", true},   // another
        {".Veltrix3.INI.a1B2c", false},   // not mkstemp's six characters
        {".Veltrix3.INI.a1B2c3d", false}, // seven
        {".Veltrix3.INI.a1-2c3", false},  // not mkstemp's alphabet
        {".Other.INI.a1B2c3", false},     // another profile's
        {"Veltrix3.INI.a1B2c3", false},   // not hidden
        {".veltrix3.ini.a1B2c3", false},  // another name
    };
    for (const auto& r : rows) {
        test_support::writeFile(dir.file(r.name), "x");
        aged(dir.file(r.name));
    }
    test_support::writeFile(dir.file(".Veltrix3.INI.fresh1"),
                            "x"); // younger than this process? no:
    aged(dir.file(".Veltrix3.INI.fresh1"));
    // Not ours, not a regular file, or newer than this process: kept.
    test_support::writeFile(dir.file(".Veltrix3.INI.nobody"), "x");
    aged(dir.file(".Veltrix3.INI.nobody"));
    ASSERT_EQ(chown(dir.file(".Veltrix3.INI.nobody").c_str(), 65534, 65534), 0);
    fs::create_directory(dir.file(".Veltrix3.INI.adir00"));
    aged(dir.file(".Veltrix3.INI.adir00"));
    fs::create_symlink(path, dir.file(".Veltrix3.INI.link00"));
    aged(dir.file(".Veltrix3.INI.link00"));
    test_support::writeFile(dir.file(".Veltrix3.INI.young0"), "x");
    const struct timespec later[2] = {{std::time(nullptr) + 3600, 0},
                                      {std::time(nullptr) + 3600, 0}};
    utimensat(AT_FDCWD, dir.file(".Veltrix3.INI.young0").c_str(), later, 0);

    const HINI h = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(h, NULLHANDLE);
    for (const auto& r : rows)
        EXPECT_EQ(fs::exists(dir.file(r.name)), !r.stale) << r.name;
    EXPECT_FALSE(fs::exists(dir.file(".Veltrix3.INI.fresh1")));
    for (const char* kept :
         {".Veltrix3.INI.nobody", ".Veltrix3.INI.adir00", ".Veltrix3.INI.young0"})
        EXPECT_TRUE(fs::exists(dir.file(kept))) << kept;
    EXPECT_TRUE(fs::is_symlink(dir.file(".Veltrix3.INI.link00")));
    EXPECT_EQ(query(h, "A", "k"), "1");
    PrfCloseProfile(h);
}

// A save by another user (root through sudo) leaves the file its owner's.
TEST(ProfileStore, OwnerAndGroupAreKept) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to write another user's file";
    TempDir dir;
    const std::string path = dir.file("p.ini");
    test_support::writeFile(path, "[A]\nk=1\n");
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const HINI h = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(h, NULLHANDLE);
    PrfWriteProfileString(h, "A", "k", "2");
    ASSERT_TRUE(PrfCloseProfile(h));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(test_support::readFile(path), "[A]\nk=2\n");
}

TEST(ProfileStore, FullDiskLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("p.ini");
    const std::string old = "[VeltrixV3]\nRefreshTime=5000\n";
    writeFile(path, old);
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
    EXPECT_EQ(readFile(path), old);
    EXPECT_TRUE(leftovers(dir).empty()) << "the temporary file is removed";
}

// A save that fails where the profile is goes to the configuration
// directory, and says so; the next opening reads that newer copy and the
// next save that works puts it back in its place.
TEST(ProfileStore, AFailedSaveGoesToTheConfigurationDirectoryAndSaysSo) {
    TempDir dir;
    const std::string sub = dir.file("here");
    fs::create_directory(sub);
    chmod(sub.c_str(), 0777);
    const std::string path = sub + "/p.ini";
    test_support::writeFile(path, "[A]\nk=1\n");
    ASSERT_EQ(chown(sub.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    const std::string fallback = configHome() + "/veltrix/p.ini";
    const int rc = inChild(
        [&] {
            const HINI h = PrfOpenProfile(0, path.c_str());
            if (h == NULLHANDLE) return 1;
            PrfWriteProfileString(h, "A", "k", "2");
            // The directory refuses new files by the time of the save.
            if (chmod(sub.c_str(), 0555) != 0) return 2;
            char report[512] = "junk";
            if (PrfCloseProfile(h)) return 3;
            PrfQuerySaveError(report, sizeof report);
            const std::string text = report;
            if (text.find(path) == std::string::npos) return 4;
            if (text.find("Permission denied") == std::string::npos) return 5;
            if (text.find("saved in " + fallback + " instead") == std::string::npos) return 6;
            return 0;
        },
        true);
    EXPECT_EQ(rc, 0);
    chmod(sub.c_str(), 0777);
    EXPECT_EQ(test_support::readFile(path), "[A]\nk=1\n") << "the old file is whole";
    EXPECT_EQ(test_support::readFile(fallback), "[A]\nk=2\n");
    // The newer copy is what the next start reads; its save goes home again.
    const HINI h = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_EQ(query(h, "A", "k"), "2");
    PrfWriteProfileString(h, "A", "j", "3");
    EXPECT_TRUE(PrfCloseProfile(h));
    char report[64] = "junk";
    EXPECT_EQ(PrfQuerySaveError(report, sizeof report), 1u);
    EXPECT_STREQ(report, "") << "a save that worked leaves nothing to tell";
    EXPECT_EQ(test_support::readFile(path), "[A]\nk=2\nj=3\n");
    fs::remove(fallback);
}

// A profile whose directory cannot take new files is read from where it
// is (its values used to be lost for the defaults) and written to the
// configuration directory under the same name, whose newer copy the next
// opening reads; without a configuration directory it is read but cannot be
// saved.
TEST(ProfileStore, ReadOnlyDirectory) {
    TempDir dir;
    const std::string sub = dir.file("ro");
    fs::create_directory(sub);
    const std::string path = sub + "/p.ini";
    const std::string old = "[A]\nk=1\n";
    writeFile(path, old);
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
            if (query(h, "A", "k") != "1") return 8;
            PrfWriteProfileString(h, "A", "j", "2");
            if (!PrfCloseProfile(h)) return 4;
            const HINI again = PrfOpenProfile(0, path.c_str());
            if (again == NULLHANDLE || query(again, "A", "j") != "2") return 9;
            PrfCloseProfile(again);
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("HOME");
            if (PrfOpenProfile(0, (sub + "/new.ini").c_str()) != NULLHANDLE) return 1;
            const HINI r = PrfOpenProfile(0, path.c_str());
            if (r == NULLHANDLE) return 6;
            if (query(r, "A", "k") != "1") return 3;
            PrfWriteProfileString(r, "A", "k", "3");
            return PrfCloseProfile(r) ? 7 : 0;
        },
        true);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(test_support::readFile(path), old);
    EXPECT_EQ(test_support::readFile(config + "/veltrix/p.ini"), "[A]\nk=1\nj=2\n");
}

// A program installed in /usr keeps its profile in the configuration
// directory even when root runs it and could write beside it: removing the
// package must not leave a profile behind.
TEST(ProfileStore, NothingIsWrittenInUsr) {
    if (geteuid() != 0) GTEST_SKIP() << "only root could write in /usr";
    const std::string name = "veltrix-profile-test-" + std::to_string(getpid()) + ".ini";
    const std::string path = "/usr/lib/" + name;
    const std::string kept = configHome() + "/veltrix/" + name;
    const HINI h = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(h, NULLHANDLE);
    PrfWriteProfileString(h, "A", "k", "v");
    EXPECT_TRUE(PrfCloseProfile(h));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(readFile(kept), "[A]\nk=v\n");
    fs::remove(path);
    fs::remove(kept);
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
