// DosFindFirst on real files: sizes at full width, links followed, a swap
// file that vanishes or turns into a directory.
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/dos/linux_backends.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using test_support::ScopedEnv;
using test_support::TempDir;

namespace {

// Runs the DOS-style file calls against real files in a temporary tree and checks result codes,
// sizes and contents. Three fixtures share one layout: a tree, a VELTRIX_DRIVES value that maps C:
// to the root and S: to that tree, and a reload of the drive map before and after each test.
// Helpers wrap the open, transfer and close sequence, so a test mostly compares one return code
// and then looks at the tree. The swap tests also replace the swap table by a file written in the
// tree, a setting that lives outside the fixture.
class FindFirstTest : public ::testing::Test {
  protected:
    // GoogleTest calls this after the members are constructed, so VELTRIX_DRIVES is already set
    // when the map is reloaded.
    void SetUp() override { platform::drives::reload(); }
    void TearDown() override { platform::drives::reload(); }

    // Runs one search and closes it again; the caller gets the return code, and what was found
    // stays in entry until the next call.
    APIRET find(const std::string& path, ULONG attribute = FILE_NORMAL) {
        HDIR hdir = HDIR_SYSTEM;
        // Goes in as the most entries wanted and comes back as the number found.
        ULONG count = 1;
        // Cleared first, so that a result left by an earlier search cannot satisfy a later check.
        entry = FILEFINDBUF3{};
        APIRET rc = DosFindFirst(path.c_str(), &hdir, attribute, &entry, sizeof entry, &count,
                                 FIL_STANDARD);
        EXPECT_EQ(count, rc == NO_ERROR ? 1u : 0u) << path;
        // Closing HDIR_SYSTEM must succeed even when the search before it failed.
        EXPECT_EQ(DosFindClose(hdir), NO_ERROR);
        return rc;
    }

    // Must stay declared before drives: members are initialised in order of declaration, and the
    // next one calls tree.path().
    TempDir tree;
    ScopedEnv drives{"VELTRIX_DRIVES", ("C=/;S=" + tree.path()).c_str()};
    FILEFINDBUF3 entry;
};

TEST_F(FindFirstTest, SizeOfTheFileAPathNames) {
    tree.write("Swap/swapper.dat", std::string(12345, 'x'));
    symlink(tree.file("Swap/swapper.dat").c_str(), tree.file("link.dat").c_str());
    struct Row {
        std::string path;
        const char* name;
    } rows[] = {
        {"S:\\SWAP\\SWAPPER.DAT", "swapper.dat"},
        {"s:/swap/swapper.dat", "swapper.dat"},
        {tree.file("Swap/swapper.dat"), "swapper.dat"},
        {"S:\\LINK.DAT", "link.dat"}, // a link is followed to its file
        {"S:\\SWAP\\*.DAT", "swapper.dat"},
        {"S:\\SWAP\\SWAPP?R.*", "swapper.dat"},
    };
    // The name comes back as the directory spells it, not as the caller typed it. For the link it
    // is the link's own name, with the size of the file it points to.
    for (const auto& r : rows) {
        ASSERT_EQ(find(r.path), NO_ERROR) << r.path;
        EXPECT_EQ(entry.cbFile, 12345u) << r.path;
        EXPECT_STREQ(entry.achName, r.name);
        // The length leaves out the terminating zero: 11 for "swapper.dat".
        EXPECT_EQ(entry.cchName, std::strlen(r.name));
        EXPECT_EQ(entry.attrFile & FILE_DIRECTORY, 0u);
    }
}

TEST_F(FindFirstTest, FilesBeyondFourGigabytesKeepTheirSize) {
    std::string path = tree.write("big.dat");
    ASSERT_EQ(truncate(path.c_str(), 5'000'000'000LL), 0); // sparse: costs no space
    ASSERT_EQ(find("S:\\BIG.DAT"), NO_ERROR);
    // A size cut to 32 bits would read 705032704 here (5000000000 - 4294967296).
    EXPECT_EQ(entry.cbFile, 5'000'000'000ull);
}

TEST_F(FindFirstTest, MissingReplacedAndUnmapped) {
    tree.write("gone.dat", "x");
    ASSERT_EQ(find("S:\\GONE.DAT"), NO_ERROR); // remembered path ...
    std::filesystem::remove(tree.file("gone.dat"));
    EXPECT_EQ(find("S:\\GONE.DAT"), ERROR_FILE_NOT_FOUND); // ... is not trusted blindly
    tree.mkdir("gone.dat");
    EXPECT_EQ(find("S:\\GONE.DAT"), ERROR_FILE_NOT_FOUND) << "a directory is not a file";
    // The same path that was just refused is found once the caller asks for directories too.
    ASSERT_EQ(find("S:\\GONE.DAT", FILE_DIRECTORY), NO_ERROR);
    EXPECT_NE(entry.attrFile & FILE_DIRECTORY, 0u);
    // A missing directory on the way gives a different code from a missing file at the end of the
    // path.
    EXPECT_EQ(find("S:\\NODIR\\SWAPPER.DAT"), ERROR_PATH_NOT_FOUND);
    // A pattern that matches nothing ends as an exhausted search, while a plain name that is
    // missing gives ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(find("S:\\*.XYZ"), ERROR_NO_MORE_FILES);
    EXPECT_EQ(find("Q:\\SWAPPER.DAT"), ERROR_INVALID_DRIVE);
    // The link itself exists, but searches follow links, so a missing target counts as a missing
    // file.
    symlink(tree.file("nowhere").c_str(), tree.file("dangling.dat").c_str());
    EXPECT_EQ(find("S:\\DANGLING.DAT"), ERROR_FILE_NOT_FOUND);
}

TEST_F(FindFirstTest, HandlesAndArguments) {
    tree.write("a.dat");
    // Asks for a new handle; the call must overwrite this with one that is neither of the two
    // constants.
    HDIR hdir = HDIR_CREATE;
    ULONG count = 1;
    ASSERT_EQ(
        DosFindFirst("S:\\A.DAT", &hdir, FILE_NORMAL, &entry, sizeof entry, &count, FIL_STANDARD),
        NO_ERROR);
    EXPECT_NE(hdir, HDIR_CREATE);
    EXPECT_NE(hdir, HDIR_SYSTEM);
    EXPECT_EQ(DosFindClose(hdir), NO_ERROR);
    // A created handle is gone after its first close, unlike HDIR_SYSTEM, which find closes after
    // every search.
    EXPECT_EQ(DosFindClose(hdir), ERROR_INVALID_HANDLE);
    hdir = HDIR_SYSTEM;
    // Ten bytes cannot hold the fixed part of a record, so the call must refuse and not write past
    // the given size.
    EXPECT_EQ(DosFindFirst("S:\\A.DAT", &hdir, FILE_NORMAL, &entry, 10, &count, FIL_STANDARD),
              ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosFindFirst("S:\\A.DAT", &hdir, FILE_NORMAL, &entry, sizeof entry, &count, 2),
              ERROR_INVALID_LEVEL);
}

} // namespace

namespace {

// Files opened for reading by drive path or Linux path, and read to the end.
class ReadFileTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::drives::reload(); }
    void TearDown() override { platform::drives::reload(); }

    // Only opens what exists: without a create flag, a missing name is an error and no file is
    // made.
    APIRET open(const std::string& name, HFILE& file) {
        ULONG action = 0;
        return DosOpen(name.c_str(), &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                       OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr);
    }

    // The whole file in small reads, or the error of the open.
    std::string readAll(const std::string& name, APIRET& rc) {
        HFILE file = NULLHANDLE;
        rc = open(name, file);
        if (rc != NO_ERROR) return {};
        std::string out;
        // Kept small so that a file takes many reads. The 134-byte text below needs 19 full reads,
        // one of a single byte, and a last one that returns 0.
        char buffer[7];
        ULONG got = 0;
        // Success with zero bytes marks the end of the file. A read error also ends the loop and
        // shows up as text that is too short.
        while (DosRead(file, buffer, sizeof buffer, &got) == NO_ERROR && got > 0)
            out.append(buffer, got);
        EXPECT_EQ(DosClose(file), NO_ERROR);
        // got and buffer are only reused here; the point is that a closed handle is refused.
        EXPECT_EQ(DosRead(file, buffer, sizeof buffer, &got), ERROR_INVALID_HANDLE);
        return out;
    }

    TempDir tree;
    ScopedEnv drives{"VELTRIX_DRIVES", ("C=/;S=" + tree.path()).c_str()};
};

TEST_F(ReadFileTest, DrivePathsAndLinuxPathsNameTheSameFile) {
    // Compared byte for byte, so the CR LF pairs must come through untranslated.
    const std::string text = "REM first\r\nSWAPPATH=S:\\SWAP 2048\r\n" + std::string(100, 'x');
    tree.write("Config/config.sys", text);
    for (const std::string& name :
         {std::string("S:\\CONFIG\\CONFIG.SYS"), std::string("s:/config/Config.Sys"),
          tree.file("Config/config.sys")}) {
        APIRET rc = 0;
        EXPECT_EQ(readAll(name, rc), text) << name;
        EXPECT_EQ(rc, NO_ERROR) << name;
    }
}

TEST_F(ReadFileTest, WhatCannotBeRead) {
    tree.mkdir("Dir");
    struct Row {
        std::string name;
        APIRET rc;
    } rows[] = {
        {"S:\\MISSING.SYS", ERROR_FILE_NOT_FOUND}, {tree.file("missing.sys"), ERROR_FILE_NOT_FOUND},
        {"Q:\\CONFIG.SYS", ERROR_PATH_NOT_FOUND}, // no such drive
        {"S:\\DIR", ERROR_ACCESS_DENIED},         // a directory is no file to read
        {"S:\\FIFO", ERROR_ACCESS_DENIED},        // would wait for a writer
        {"/dev/zero", ERROR_ACCESS_DENIED},       // would never end
    };
    // Made before the loop runs; an open that waited for a writer would hang the test instead of
    // failing it.
    ASSERT_EQ(mkfifo((tree.file("fifo")).c_str(), 0600), 0);
    for (const auto& r : rows) {
        APIRET rc = 0;
        readAll(r.name, rc);
        EXPECT_EQ(rc, r.rc) << r.name;
    }
    HFILE file = NULLHANDLE;
    ULONG action = 0;
    // The file "x" does not exist, yet the answer is not ERROR_FILE_NOT_FOUND: the access mode is
    // judged before the path.
    EXPECT_EQ(DosOpen((tree.file("x")).c_str(), &file, &action, 0, FILE_NORMAL,
                      OPEN_ACTION_OPEN_IF_EXISTS, 0x0002 /* read and write */, nullptr),
              ERROR_INVALID_PARAMETER)
        << "files are opened for reading or for writing, not both";
}

} // namespace

// --- Writing ----------------------------------------------------------------------

namespace {

class WriteFileTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::drives::reload(); }
    void TearDown() override { platform::drives::reload(); }

    // Opens an existing file for writing and closes it unchanged, the way a program asks whether
    // it may write there. Even after a successful open, a write through this handle must fail.
    APIRET test(const std::string& name) {
        HFILE hf = NULLHANDLE;
        ULONG action = 0;
        const APIRET rc =
            DosOpen(name.c_str(), &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr);
        if (rc == NO_ERROR) {
            ULONG written = 0;
            EXPECT_NE(DosWrite(hf, "x", 1, &written), NO_ERROR) << "the test writes nothing";
            EXPECT_EQ(DosClose(hf), NO_ERROR);
        }
        return rc;
    }
    // Writes the text in two pieces, as a program writes a file.
    APIRET replace(const std::string& name, const std::string& text) {
        HFILE hf = NULLHANDLE;
        ULONG action = 0;
        APIRET rc = DosOpen(name.c_str(), &hf, &action, 0, FILE_NORMAL,
                            OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                            OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr);
        if (rc != NO_ERROR) return rc;
        ULONG written = 0;
        // An odd length puts the extra byte in the second piece: "again" is written as 2 and 3
        // bytes.
        const std::size_t half = text.size() / 2;
        APIRET wrc = DosWrite(hf, text.data(), static_cast<ULONG>(half), &written);
        if (wrc == NO_ERROR)
            wrc =
                DosWrite(hf, text.data() + half, static_cast<ULONG>(text.size() - half), &written);
        // Closed after a failed write as well, so the handle is not leaked and the call can clean
        // up.
        rc = DosClose(hf);
        // The first error wins; one that appears only at the close is still reported.
        return wrc != NO_ERROR ? wrc : rc;
    }
    // Counts the top level of the tree only; a link counts as one entry. Tests use it to notice
    // leftover temporary files.
    std::size_t entries() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tree.path()))
            ++n;
        return n;
    }

    TempDir tree;
    ScopedEnv drives{"VELTRIX_DRIVES", ("C=/;S=" + tree.path()).c_str()};
};

TEST_F(WriteFileTest, TheTestBeforeReplacingAFile) {
    tree.write("there.log", "old");
    tree.mkdir("dir");
    EXPECT_EQ(test("S:\\THERE.LOG"), NO_ERROR);
    EXPECT_EQ(test(tree.file("missing.log")), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(test(tree.file("dir")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(test_support::readFile(tree.file("there.log")), "old") << "the test changes nothing";
    // Another program holding the file locked against writers keeps us out.
    int ready[2];
    // The child writes a byte here once it has the lock. Without that signal the parent could
    // probe before the file is locked.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = ::open(tree.file("there.log").c_str(), O_RDWR);
        flock(fd, LOCK_EX);
        (void)!::write(ready[1], "x", 1);
        pause();
        // Leaves without running destructors, which would delete the tree the parent still uses.
        _exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(test(tree.file("there.log")), ERROR_SHARING_VIOLATION);
    kill(holder, SIGKILL);
    // The lock goes when the holder's descriptor is closed at its death, so the parent waits for
    // that before it tries again.
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(test(tree.file("there.log")), NO_ERROR);
    // Root passes permission checks whatever the mode bits say, so the read-only case means
    // nothing there.
    if (geteuid() != 0) {
        chmod(tree.file("there.log").c_str(), 0444);
        EXPECT_EQ(test(tree.file("there.log")), ERROR_ACCESS_DENIED);
    }
}

TEST_F(WriteFileTest, AFileIsReplacedWholeAndALinkNeverFollowed) {
    EXPECT_EQ(replace("S:\\new.log", "first\r\nsecond\r\n"), NO_ERROR);
    EXPECT_EQ(test_support::readFile(tree.file("new.log")), "first\r\nsecond\r\n");
    // An unusual mode, so that a new file put in place with default permissions would be noticed.
    chmod(tree.file("new.log").c_str(), 0640);
    EXPECT_EQ(replace(tree.file("new.log"), "again"), NO_ERROR);
    EXPECT_EQ(test_support::readFile(tree.file("new.log")), "again");
    struct stat st {};
    ASSERT_EQ(stat(tree.file("new.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "a replaced file keeps its mode";
    // A link to a file that must not be clobbered: the link is replaced.
    tree.write("precious", "keep me");
    ASSERT_EQ(symlink(tree.file("precious").c_str(), tree.file("link.log").c_str()), 0);
    EXPECT_EQ(replace(tree.file("link.log"), "log"), NO_ERROR);
    EXPECT_EQ(test_support::readFile(tree.file("precious")), "keep me");
    EXPECT_EQ(test_support::readFile(tree.file("link.log")), "log");
    EXPECT_EQ(replace(tree.path(), "x"), ERROR_ACCESS_DENIED) << "a directory is no file";
    // The three are new.log, precious and link.log.
    EXPECT_EQ(entries(), 3u) << "no temporary file is left";
}

TEST_F(WriteFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    tree.write("full.log", "the old log");
    // The child may write 4 KiB at most: the second piece fails as on a full disk.
    const pid_t child = fork();
    if (child == 0) {
        // The default action of SIGXFSZ kills the process; ignored, the write past the limit fails
        // with an error that replace can return.
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit { 4096, 4096 };
        // Set in the child only, so the parent and later tests can still write larger files.
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(replace(tree.file("full.log"), std::string(10000, 'x')) == NO_ERROR ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal would give 0 here, so this also shows that it ended by itself.
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the failure is reported";
    EXPECT_EQ(test_support::readFile(tree.file("full.log")), "the old log");
    EXPECT_EQ(entries(), 1u);
}

} // namespace

// --- A swap file that is an active swap area ----------------------------------------

namespace {

TEST_F(FindFirstTest, AnActiveSwapAreaReportsTheBytesInUse) {
    // A swap file of the kernel's (a link to it, as the default set-up
    // makes), and the kernel's table naming it with 2048 KiB in use.
    const std::string area = tree.write("swapfile", std::string(8192, '\0'));
    ASSERT_EQ(symlink(area.c_str(), tree.file("SWAPPER.DAT").c_str()), 0);
    // Writes a table laid out like /proc/swaps that names the real file, not the link. The search
    // for SWAPPER.DAT must therefore follow the link before it can match a line.
    const auto swaps = [&](int usedKib) {
        tree.write("swaps", "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n" + area +
                                " file 1048572 " + std::to_string(usedKib) + " -2\n");
    };
    swaps(2048);
    platform::dos::setSwapsFileForTests(tree.file("swaps"));
    ASSERT_EQ(find("S:\\SWAPPER.DAT"), NO_ERROR);
    // 2097152 bytes from the table, not the 8192 bytes the file itself holds.
    EXPECT_EQ(entry.cbFile, 2048u * 1024);
    // Less than 64 KiB of change is none; more is the new size.
    swaps(2048 + 60);
    ASSERT_EQ(find("S:\\SWAPPER.DAT"), NO_ERROR);
    // 60 KiB more is under the threshold, so the size reported before is repeated.
    EXPECT_EQ(entry.cbFile, 2048u * 1024);
    swaps(2048 + 64);
    ASSERT_EQ(find("S:\\SWAPPER.DAT"), NO_ERROR);
    // The change is measured from the last size reported, not the last one read: 2112 is 64 above
    // 2048 but only 4 above 2108.
    EXPECT_EQ(entry.cbFile, (2048u + 64) * 1024);
    // Nothing in use any more is told at once.
    swaps(0);
    ASSERT_EQ(find("S:\\SWAPPER.DAT"), NO_ERROR);
    EXPECT_EQ(entry.cbFile, 0u);
    // A file that is no swap area keeps its own size.
    tree.write("other.dat", std::string(100, 'x'));
    ASSERT_EQ(find("S:\\OTHER.DAT"), NO_ERROR);
    EXPECT_EQ(entry.cbFile, 100u);
    // The setting outlives the fixture, so it must not go on naming a file in a tree that is about
    // to be deleted.
    platform::dos::setSwapsFileForTests("");
}

// The kernel's table tells of every swapon and swapoff: a file that is no
// swap area costs no reading of it once the table is known.
TEST_F(FindFirstTest, AFileThatIsNoSwapAreaDoesNotReadTheKernelsTableAgain) {
    // Starts from a known setting, whatever an earlier test in this process left behind.
    platform::dos::setSwapsFileForTests("");
    tree.write("other.dat", std::string(100, 'x'));
    ASSERT_EQ(find("S:\\OTHER.DAT"), NO_ERROR);
    // Taken after a first search, which may itself have to read the table; only the repeats below
    // must cost nothing.
    const unsigned long reads = platform::dos::swapTableReads();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(find("S:\\OTHER.DAT"), NO_ERROR);
        EXPECT_EQ(entry.cbFile, 100u);
    }
    EXPECT_EQ(platform::dos::swapTableReads(), reads);
}

} // namespace
