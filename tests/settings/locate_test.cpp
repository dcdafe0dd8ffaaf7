#include "settings/locate_profile.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ProfileName, ExtensionBecomesIni) {
    EXPECT_EQ(ProfileNameFor("/opt/veltrix/Veltrix3"), "/opt/veltrix/Veltrix3.INI");
    EXPECT_EQ(ProfileNameFor("/opt/veltrix/Veltrix3.EXE"), "/opt/veltrix/Veltrix3.INI");
    EXPECT_EQ(ProfileNameFor("/opt/v.1/Veltrix3"), "/opt/v.1/Veltrix3.INI");
    EXPECT_EQ(ProfileNameFor("/opt/.hidden"), "/opt/.hidden.INI");
}

// A small world: files that exist, directories that can be written, drive
// letters by path prefix, and which drives are local.
struct World {
    std::set<std::string> files;
    std::set<std::string> readOnlyDirs;
    std::string dpathHit;
    bool remote = false;
    std::string user = "/home/u/.config/veltrix";
    std::string program = "/opt/vx/Veltrix3";

    ProfileLocatorServices services() const {
        ProfileLocatorServices s;
        s.programPath = [this] { return program; };
        s.fileReadable = [this](const std::string& p) { return files.count(p) > 0; };
        s.searchDpath = [this](const char*) { return dpathHit; };
        s.toLinuxPath = [](const std::string& p) {
            if (p.rfind("C:\\", 0) == 0) return "/" + p.substr(3);
            if (p.rfind("S:\\", 0) == 0) return "/srv/" + p.substr(3);
            return p;
        };
        s.driveOf = [](const std::string& p) { return p.rfind("/a/", 0) == 0 ? 1 : 3; };
        s.driveIsLocal = [this](int) { return !remote; };
        s.bootDrive = [] { return 3; };
        s.directoryWritable = [this](const std::string& p) {
            return readOnlyDirs.count(p.substr(0, p.rfind('/'))) == 0;
        };
        s.userDirectory = [this] { return user; };
        return s;
    }
};

TEST(LocateProfile, Rules) {
    struct Row {
        const char* name;
        World w;
        const char* expected;
    };
    World own;
    own.files = {"/opt/vx/Veltrix3.INI"};
    own.dpathHit = "S:\\Veltrix.INI";
    World dpath;
    dpath.dpathHit = "S:\\Veltrix.INI";
    World dpathLinux;
    dpathLinux.dpathHit = "/etc/vx/Veltrix.INI";
    World fresh;
    World remote;
    remote.remote = true;
    World readOnly;
    readOnly.readOnlyDirs = {"/opt/vx"};
    World readOnlyExisting;
    readOnlyExisting.files = {"/opt/vx/Veltrix3.INI"};
    readOnlyExisting.readOnlyDirs = {"/opt/vx"};
    World remoteRootReadOnly;
    remoteRootReadOnly.remote = true;
    remoteRootReadOnly.readOnlyDirs = {""};
    World floppy;
    floppy.remote = true;
    floppy.program = "/a/Veltrix3";
    const Row rows[] = {
        {"drive A is never asked", floppy, "/a/Veltrix3.INI"},
        {"own file exists", own, "/opt/vx/Veltrix3.INI"},
        {"found along DPATH on a drive", dpath, "/srv/Veltrix.INI"},
        {"found along DPATH as a Linux path", dpathLinux, "/etc/vx/Veltrix.INI"},
        {"nothing yet: next to the program", fresh, "/opt/vx/Veltrix3.INI"},
        {"program on a network drive: boot root", remote, "/Veltrix.INI"},
        {"read-only program directory", readOnly, "/home/u/.config/veltrix/Veltrix3.INI"},
        {"read-only even when the file exists", readOnlyExisting,
         "/home/u/.config/veltrix/Veltrix3.INI"},
        {"read-only boot root", remoteRootReadOnly, "/home/u/.config/veltrix/Veltrix.INI"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(LocateProfileWith(r.w.services()), r.expected) << r.name;
}

} // namespace

namespace {

// On the real services: next to the test program, which can be written.
TEST(LocateProfile, NextToTheProgram) {
    const std::string path = LocateProfile();
    EXPECT_NE(path.find("/settings_test.INI"), std::string::npos) << path;
}

} // namespace
