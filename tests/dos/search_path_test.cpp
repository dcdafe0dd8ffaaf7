// DosSearchPath through real directories.
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using test_support::ScopedEnv;
using test_support::TempDir;

namespace {

// Points drive S at a fresh temporary tree and has DosSearchPath look for files there, through a
// list held in a variable or passed directly. The order of the members matters: tree must exist
// before drives, which puts its path in the map, and both exist before SetUp() reloads that map.
class SearchPathTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::drives::reload(); }
    void TearDown() override { platform::drives::reload(); }

    APIRET search(ULONG flag, const std::string& list, const char* name) {
        // Emptied first, so that a match left by an earlier call cannot satisfy a later check.
        result[0] = '\0';
        return DosSearchPath(flag, list.c_str(), name, result, sizeof result);
    }

    TempDir tree;
    ScopedEnv drives{"VELTRIX_DRIVES", ("C=/;S=" + tree.path()).c_str()};
    char result[512];
};

TEST_F(SearchPathTest, FindsAlongTheVariableInOrder) {
    tree.write("one/other.txt");
    tree.write("two/Swapper.Dat", "x");
    tree.write("three/SWAPPER.DAT", "y");
    tree.mkdir("four/SWAPPER.DAT"); // a directory of that name is not the file
    // FOUR holds only a directory of that name and ONE another file, so the Linux-style entry for
    // two wins before THREE is reached. The answer keeps the spelling on disk, Swapper.Dat.
    ScopedEnv dpath("DPATH",
                    ("S:\\MISSING;S:\\FOUR;;S:\\ONE;" + tree.path() + "/two;S:\\THREE").c_str());
    ASSERT_EQ(search(SEARCH_ENVIRONMENT, "DPATH", "SWAPPER.DAT"), NO_ERROR);
    EXPECT_STREQ(result, "S:\\two\\Swapper.Dat");
}

TEST_F(SearchPathTest, ResultsOutsideMappedDrivesStayLinuxPaths) {
    tree.write("d/SWAPPER.DAT");
    // Replaces the fixture's map, whose C=/ would cover the tree; the reload is needed because
    // SetUp() has already run.
    ScopedEnv map("VELTRIX_DRIVES", "Q=/nonexistent");
    platform::drives::reload();
    ScopedEnv dpath("DPATH", (tree.path() + "/d").c_str());
    ASSERT_EQ(search(SEARCH_ENVIRONMENT, "DPATH", "SWAPPER.DAT"), NO_ERROR);
    EXPECT_EQ(std::string(result), tree.file("d/SWAPPER.DAT"));
}

TEST_F(SearchPathTest, FailuresAreTold) {
    tree.write("cwd/SWAPPER.DAT");
    std::string old = std::filesystem::current_path();
    std::filesystem::current_path(tree.file("cwd"));
    ScopedEnv dpath("DPATH", "S:\\nowhere");
    ScopedEnv unset("VELTRIX_UNSET_LIST", nullptr);
    // The current directory is searched only when asked for.
    EXPECT_EQ(search(SEARCH_ENVIRONMENT, "DPATH", "SWAPPER.DAT"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(search(SEARCH_ENVIRONMENT | SEARCH_CUR_DIRECTORY, "DPATH", "SWAPPER.DAT"), NO_ERROR);
    EXPECT_STREQ(result, "S:\\cwd\\SWAPPER.DAT");
    // The current directory belongs to the whole process. The checks above are EXPECT, which
    // carries on after a failure, so this is still reached.
    std::filesystem::current_path(old);
    EXPECT_EQ(search(SEARCH_ENVIRONMENT, "VELTRIX_UNSET_LIST", "SWAPPER.DAT"),
              ERROR_ENVVAR_NOT_FOUND);
    EXPECT_EQ(search(SEARCH_PATH, "Z:\\UNMAPPED;S:\\CWD", "swapper.dat"), NO_ERROR);
    EXPECT_STREQ(result, "S:\\cwd\\SWAPPER.DAT");
    // S:\cwd\SWAPPER.DAT is 18 characters and a terminator, too long for 8 bytes.
    char tiny[8];
    EXPECT_EQ(DosSearchPath(SEARCH_PATH, "S:\\CWD", "SWAPPER.DAT", tiny, sizeof tiny),
              ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(search(SEARCH_PATH, "S:\\CWD", ""), ERROR_INVALID_PARAMETER);
}

} // namespace
