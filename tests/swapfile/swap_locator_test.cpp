// Finding SWAPPER.DAT: CONFIG.SYS files written to a real directory that a
// drive letter maps to, and the messages answered through the script.
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "swapfile/command_line.h"
#include "swapfile/swap_locator.h"
#include "tests/harness/pm_harness.h"

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace testing_pm;

namespace {

constexpr const char* kTitle = "Veltrix v1.41 ";

std::string cannotOpen(const std::string& path) {
    return "Could not open the file: " + path +
           " !\nStart Veltrix without parameter or specify complete path and filename for "
           "CONFIG.SYS.\n"
           "For example:\nVeltrix H:\\CONFIG.SYS";
}
std::string noStatement(const std::string& path) {
    return "No SWAPPATH statement found in " + path +
           " !\nPut the directory for SWAPPER.DAT in DPATH.\n";
}

class SwapLocatorTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        root_ = fs::temp_directory_path() / ("veltrix-locator-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "swap");
        setenv("VELTRIX_DRIVES", ("C=/;S=" + root_.string()).c_str(), 1);
        unsetenv("DPATH");
        platform::drives::reload();
        ConfigSysPath = "S:\\CONFIG.SYS";
        SwapFilePath.clear();
    }
    void TearDown() override {
        fs::remove_all(root_);
        unsetenv("VELTRIX_DRIVES");
        unsetenv("DPATH");
        platform::drives::reload();
        ConfigSysPath.clear();
        PmTest::TearDown();
    }
    void writeConfig(const std::string& content) {
        std::ofstream(root_ / "CONFIG.SYS", std::ios::binary) << content;
    }
    std::string locate() {
        std::string path;
        locateSwapFile(path);
        return path;
    }
    fs::path root_;
};

struct StatementCase {
    const char* name;
    std::string config;
    const char* expected;
};

TEST_F(SwapLocatorTest, StatementsGiveTheSwapFilePath) {
    const StatementCase cases[] = {
        {"sizes after the directory", "SWAPPATH=C:\\OS2\\SYSTEM 2048 4096\n",
         "C:\\OS2\\SYSTEM\\SWAPPER.DAT"},
        {"lower case, blanks, backslash", "swappath = d:\\swap\\ 1024\n", "D:\\SWAP\\SWAPPER.DAT"},
        {"drive only", "SWAPPATH=E:\n", "E:\\SWAPPER.DAT"},
        {"last line without break", "FILES=20\nSWAPPATH=C:\\OS2\\SYSTEM",
         "C:\\OS2\\SYSTEM\\SWAPPER.DAT"},
        {"comment first", "REM SWAPPATH=C:\\OLD\nSWAPPATH=D:\\NEW 2048 4096\n",
         "D:\\NEW\\SWAPPER.DAT"},
        {"first statement wins", "SWAPPATH=D:\\A\nSWAPPATH=E:\\B\n", "D:\\A\\SWAPPER.DAT"},
        {"a tab is no blank for comments", "\tREM SWAPPATH=F:\\X\n", "F:\\X\\SWAPPER.DAT"},
        {"blanks before a remark", "   REMARK SWAPPATH=C:\\NO\nSWAPPATH=C:\\YES\n",
         "C:\\YES\\SWAPPER.DAT"},
        {"REM later in the line", "SET X=REM SWAPPATH=G:\\G\n", "G:\\G\\SWAPPER.DAT"},
        {"inside another statement", "SET SWAPPATH=D:\\\n", "D:\\SWAPPER.DAT"},
        {"no equals sign: read on", "SWAPPATH D:\\NOPE\nSWAPPATH=H:\\OK\n", "H:\\OK\\SWAPPER.DAT"},
        {"CR LF lines", "FILES=20\r\nSWAPPATH=C:\\DOS\r\n", "C:\\DOS\\SWAPPER.DAT"},
        {"text after a NUL byte is unseen", std::string("SWAPPATH=C:\\A\0B\n", 16),
         "C:\\A\\SWAPPER.DAT"},
        // Files of old editors end with a Ctrl-Z mark: nothing from it on is text.
        {"Ctrl-Z after the last line", "SWAPPATH=D:\\X\r\n\x1a", "D:\\X\\SWAPPER.DAT"},
        {"Ctrl-Z right after the statement", "SWAPPATH=D:\\X\x1a", "D:\\X\\SWAPPER.DAT"},
        {"a statement after Ctrl-Z is unseen", "SWAPPATH=D:\\FIRST\x1a\r\nREM\r\n",
         "D:\\FIRST\\SWAPPER.DAT"},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeConfig(c.config);
        EXPECT_EQ(locate(), c.expected);
    }
}

TEST_F(SwapLocatorTest, LongLinesAreReadIn127CharacterPieces) {
    // The piece after the first 127 characters is a line of its own: the
    // comment mark at the start of the long line does not cover it.
    writeConfig("REM " + std::string(123, 'X') + "SWAPPATH=D:\\PIECE\n");
    EXPECT_EQ(locate(), "D:\\PIECE\\SWAPPER.DAT");
    // A statement cut by the piece boundary is not recognised.
    writeConfig(std::string(123, ' ') + "SWAPPATH=D:\\CUT\n");
    boxes_.expect(kTitle, noStatement("S:\\CONFIG.SYS"), MB_OK | MB_ICONHAND, MBID_OK);
    EXPECT_EQ(locate(), "");
}

TEST_F(SwapLocatorTest, WithoutAStatementDpathIsSearched) {
    std::ofstream(root_ / "swap" / "SWAPPER.DAT") << "x";
    setenv("DPATH", ("C:\\NOWHERE;" + (root_ / "empty").string() + ";S:\\SWAP").c_str(), 1);
    writeConfig("FILES=20\n");
    EXPECT_EQ(locate(), "S:\\swap\\SWAPPER.DAT");
}

TEST_F(SwapLocatorTest, FailuresTellTheUserAndLeaveThePathEmpty) {
    // Missing file, given as a drive path and as a Linux path.
    boxes_.expect(kTitle, cannotOpen("S:\\CONFIG.SYS"), MB_OK | MB_ICONEXCLAMATION, MBID_OK);
    EXPECT_EQ(locate(), "");

    ConfigSysPath = (root_ / "missing.sys").string();
    boxes_.expect(kTitle, cannotOpen(ConfigSysPath), 0x20, MBID_OK);
    EXPECT_EQ(locate(), "");

    // A directory is no configuration file.
    ConfigSysPath = (root_ / "swap").string();
    boxes_.expect(kTitle, cannotOpen(ConfigSysPath), 0x20, MBID_OK);
    EXPECT_EQ(locate(), "");

    // A drive letter that maps nowhere.
    ConfigSysPath = "Q:\\CONFIG.SYS";
    boxes_.expect(kTitle, cannotOpen(ConfigSysPath), 0x20, MBID_OK);
    EXPECT_EQ(locate(), "");

    // A name far longer than 127 characters is used whole.
    ConfigSysPath = (root_ / std::string(200, 'n')).string();
    boxes_.expect(kTitle, cannotOpen(ConfigSysPath), 0x20, MBID_OK);
    EXPECT_EQ(locate(), "");

    // Readable, but neither a statement nor DPATH.
    ConfigSysPath = "S:\\CONFIG.SYS";
    writeConfig(std::string("\x7f\x45LF\0\0\x01\xff binary\n", 16) + "REM SWAPPATH=C:\\X\n");
    boxes_.expect(kTitle, noStatement("S:\\CONFIG.SYS"), 0x40, MBID_OK);
    EXPECT_EQ(locate(), "");

    // Everything after a Ctrl-Z mark is past the end of the file.
    writeConfig("FILES=20\r\n\x1aSWAPPATH=D:\\HIDDEN\r\n");
    boxes_.expect(kTitle, noStatement("S:\\CONFIG.SYS"), 0x40, MBID_OK);
    EXPECT_EQ(locate(), "");
}

// Only regular files are read, and only so far: a FIFO, a device that never
// ends, or a huge file must not hold the start (they used to block in open
// or spin for ever).
TEST_F(SwapLocatorTest, OnlyRegularFilesAreReadAndOnlySoFar) {
    ASSERT_EQ(mkfifo((root_ / "FIFO.SYS").c_str(), 0600), 0);
    for (const std::string name : {"S:\\FIFO.SYS", "/dev/zero", "/dev/null"}) {
        SCOPED_TRACE(name);
        ConfigSysPath = name;
        boxes_.expect(kTitle, cannotOpen(name), MB_OK | MB_ICONEXCLAMATION, MBID_OK);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(locate(), "");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    // A statement within the first MiB counts; one beyond it is not seen.
    ConfigSysPath = "S:\\CONFIG.SYS";
    const std::string filler = std::string(1023, 'x') + "\n";
    std::string near;
    for (int i = 0; i < 1023; ++i)
        near += filler;
    writeConfig(near + "SWAPPATH=D:\\NEAR\n");
    EXPECT_EQ(locate(), "D:\\NEAR\\SWAPPER.DAT");
    writeConfig(near + filler + "SWAPPATH=D:\\FAR\n");
    boxes_.expect(kTitle, noStatement("S:\\CONFIG.SYS"), MB_OK | MB_ICONHAND, MBID_OK);
    EXPECT_EQ(locate(), "");
}

TEST_F(SwapLocatorTest, TheDefaultConfigurationLivesInTheUsersConfigDirectory) {
    ConfigSysPath.clear();
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    fs::create_directories(root_ / "veltrix");
    std::ofstream(root_ / "veltrix" / "CONFIG.SYS") << "SWAPPATH=S:\\SWAP\n";
    EXPECT_EQ(locate(), "S:\\SWAP\\SWAPPER.DAT");
    unsetenv("XDG_CONFIG_HOME");
}

// A fresh account: the default CONFIG.SYS is made, naming a folder whose
// SWAPPER.DAT links to the swap area of highest priority; the user's own
// file is never touched.
TEST_F(SwapLocatorTest, AFreshAccountGetsADefaultConfigurationForTheMachinesSwap) {
    ConfigSysPath.clear();
    const fs::path config = root_ / "config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::ofstream(root_ / "swaps") << "Filename Type Size Used Priority\n"
                                      "/dev/sdz9 partition 1000 10 -3\n"
                                      "/var/swapfile file 2000 20 5\n";
    platform::dos::setDefaultSwapsFileForTests((root_ / "swaps").string());
    const std::string found = locate();
    EXPECT_FALSE(found.empty());
    const fs::path link = config / "veltrix" / "swap" / "SWAPPER.DAT";
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "/var/swapfile") << "the highest priority";
    std::ifstream in(config / "veltrix" / "CONFIG.SYS");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("SWAPPATH=" + (config / "veltrix" / "swap").string() + "\r\n"),
              std::string::npos)
        << text.str();
    EXPECT_EQ(text.str().rfind("REM ", 0), 0u);
    // Once there, it is the user's: a changed file stays as it is.
    std::ofstream(config / "veltrix" / "CONFIG.SYS") << "SWAPPATH=S:\\SWAP\n";
    EXPECT_EQ(locate(), "S:\\SWAP\\SWAPPER.DAT");
    // Without any swap area the link points at /dev/null.
    fs::remove_all(config);
    std::ofstream(root_ / "swaps") << "Filename Type Size Used Priority\n";
    locate();
    EXPECT_EQ(fs::read_symlink(link), "/dev/null");
    platform::dos::setDefaultSwapsFileForTests("");
    unsetenv("XDG_CONFIG_HOME");
}

} // namespace

namespace {

TEST(CommandLine, OptionsAndThePlainName) {
    struct Row {
        std::vector<const char*> args;
        CommandLine::Action action;
        const char* configSys;
    } rows[] = {
        {{"Veltrix3"}, CommandLine::Action::Run, ""},
        {{"Veltrix3", "S:\\CONFIG.SYS"}, CommandLine::Action::Run, "S:\\CONFIG.SYS"},
        {{"Veltrix3", "/etc/veltrix/CONFIG.SYS", "extra"},
         CommandLine::Action::Run,
         "/etc/veltrix/CONFIG.SYS"},
        {{"Veltrix3", "--help"}, CommandLine::Action::Help, ""},
        {{"Veltrix3", "-h"}, CommandLine::Action::Run, "-h"},
        {{"Veltrix3", "--version"}, CommandLine::Action::Version, ""},
        {{"Veltrix3", "--verbose"}, CommandLine::Action::Refuse, ""},
        {{"Veltrix3", "-x"}, CommandLine::Action::Run, "-x"}, // a name, as it always was
    };
    for (const Row& r : rows) {
        const CommandLine line = CommandLine_Parse(static_cast<int>(r.args.size()), r.args.data());
        EXPECT_EQ(line.action, r.action) << r.args.back();
        EXPECT_EQ(line.configSys, r.configSys) << r.args.back();
    }
    EXPECT_EQ(CommandLine_Version(), "Veltrix v1.41 \n");
    EXPECT_NE(CommandLine_Usage("Veltrix3").find("VELTRIX_DRIVES"), std::string::npos);
}

} // namespace
