// DosFindFirst on real files: sizes at full width, links followed, a swap
// file that vanishes or turns into a directory.
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using test_support::ScopedEnv;
using test_support::TempDir;

namespace {

class FindFirstTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::drives::reload(); }
    void TearDown() override { platform::drives::reload(); }

    APIRET find(const std::string& path, ULONG attribute = FILE_NORMAL) {
        HDIR hdir = HDIR_SYSTEM;
        ULONG count = 1;
        entry = FILEFINDBUF3{};
        APIRET rc = DosFindFirst(path.c_str(), &hdir, attribute, &entry, sizeof entry, &count,
                                 FIL_STANDARD);
        EXPECT_EQ(count, rc == NO_ERROR ? 1u : 0u) << path;
        EXPECT_EQ(DosFindClose(hdir), NO_ERROR);
        return rc;
    }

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
    for (const auto& r : rows) {
        ASSERT_EQ(find(r.path), NO_ERROR) << r.path;
        EXPECT_EQ(entry.cbFile, 12345u) << r.path;
        EXPECT_STREQ(entry.achName, r.name);
        EXPECT_EQ(entry.cchName, std::strlen(r.name));
        EXPECT_EQ(entry.attrFile & FILE_DIRECTORY, 0u);
    }
}

TEST_F(FindFirstTest, FilesBeyondFourGigabytesKeepTheirSize) {
    std::string path = tree.write("big.dat");
    ASSERT_EQ(truncate(path.c_str(), 5'000'000'000LL), 0); // sparse: costs no space
    ASSERT_EQ(find("S:\\BIG.DAT"), NO_ERROR);
    EXPECT_EQ(entry.cbFile, 5'000'000'000ull);
}

TEST_F(FindFirstTest, MissingReplacedAndUnmapped) {
    tree.write("gone.dat", "x");
    ASSERT_EQ(find("S:\\GONE.DAT"), NO_ERROR); // remembered path ...
    std::filesystem::remove(tree.file("gone.dat"));
    EXPECT_EQ(find("S:\\GONE.DAT"), ERROR_FILE_NOT_FOUND); // ... is not trusted blindly
    tree.mkdir("gone.dat");
    EXPECT_EQ(find("S:\\GONE.DAT"), ERROR_FILE_NOT_FOUND) << "a directory is not a file";
    ASSERT_EQ(find("S:\\GONE.DAT", FILE_DIRECTORY), NO_ERROR);
    EXPECT_NE(entry.attrFile & FILE_DIRECTORY, 0u);
    EXPECT_EQ(find("S:\\NODIR\\SWAPPER.DAT"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(find("S:\\*.XYZ"), ERROR_NO_MORE_FILES);
    EXPECT_EQ(find("Q:\\SWAPPER.DAT"), ERROR_INVALID_DRIVE);
    symlink(tree.file("nowhere").c_str(), tree.file("dangling.dat").c_str());
    EXPECT_EQ(find("S:\\DANGLING.DAT"), ERROR_FILE_NOT_FOUND);
}

TEST_F(FindFirstTest, HandlesAndArguments) {
    tree.write("a.dat");
    HDIR hdir = HDIR_CREATE;
    ULONG count = 1;
    ASSERT_EQ(
        DosFindFirst("S:\\A.DAT", &hdir, FILE_NORMAL, &entry, sizeof entry, &count, FIL_STANDARD),
        NO_ERROR);
    EXPECT_NE(hdir, HDIR_CREATE);
    EXPECT_NE(hdir, HDIR_SYSTEM);
    EXPECT_EQ(DosFindClose(hdir), NO_ERROR);
    EXPECT_EQ(DosFindClose(hdir), ERROR_INVALID_HANDLE);
    hdir = HDIR_SYSTEM;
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
        char buffer[7];
        ULONG got = 0;
        while (DosRead(file, buffer, sizeof buffer, &got) == NO_ERROR && got > 0)
            out.append(buffer, got);
        EXPECT_EQ(DosClose(file), NO_ERROR);
        EXPECT_EQ(DosRead(file, buffer, sizeof buffer, &got), ERROR_INVALID_HANDLE);
        return out;
    }

    TempDir tree;
    ScopedEnv drives{"VELTRIX_DRIVES", ("C=/;S=" + tree.path()).c_str()};
};

TEST_F(ReadFileTest, DrivePathsAndLinuxPathsNameTheSameFile) {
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
    ASSERT_EQ(mkfifo((tree.file("fifo")).c_str(), 0600), 0);
    for (const auto& r : rows) {
        APIRET rc = 0;
        readAll(r.name, rc);
        EXPECT_EQ(rc, r.rc) << r.name;
    }
    HFILE file = NULLHANDLE;
    ULONG action = 0;
    EXPECT_EQ(DosOpen((tree.file("x")).c_str(), &file, &action, 0, FILE_NORMAL,
                      OPEN_ACTION_OPEN_IF_EXISTS, 0x0001 /* write access */, nullptr),
              ERROR_INVALID_PARAMETER)
        << "files are opened for reading only";
}

} // namespace
