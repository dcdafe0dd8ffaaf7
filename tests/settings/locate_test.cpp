/*
 * Checks how the path of the settings file is chosen, first from the program's path alone, then by
 * rules that also weigh existing files, DPATH and drives. For the rules, a World holds the answers
 * and hands them out as callbacks, so no real disk is touched; the last test asks the real
 * services.
 */
#include "settings/locate_profile.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// An extension is what follows a dot inside the file name: a dot in a directory or at the start of
// the name does not count. Both slashes separate directories.
TEST(ProfileName, ExtensionBecomesIni) {
    EXPECT_EQ(ProfileNameFor("/opt/veltrix/Veltrix3"), "/opt/veltrix/Veltrix3.INI");
    EXPECT_EQ(ProfileNameFor("/opt/veltrix/Veltrix3.EXE"), "/opt/veltrix/Veltrix3.INI");
    EXPECT_EQ(ProfileNameFor("/opt/v.1/Veltrix3"), "/opt/v.1/Veltrix3.INI");
    EXPECT_EQ(ProfileNameFor("/opt/.hidden"), "/opt/.hidden.INI");
    EXPECT_EQ(ProfileNameFor("C:\\V.1\\Veltrix3"), "C:\\V.1\\Veltrix3.INI");
}

// A small world: files that exist, drive letters by path prefix, and which
// drives are local.
struct World {
    std::set<std::string> files;
    std::string dpathHit;
    bool remote = false;
    std::string program = "C:\\OPT\\VX\\Veltrix3";

    // The callbacks keep a pointer to this World, so it must outlive the services made from it.
    ProfileLocatorServices services() const {
        ProfileLocatorServices s;
        s.programPath = [this] { return program; };
        s.fileReadable = [this](const std::string& p) { return files.count(p) > 0; };
        s.searchDpath = [this](const char*) { return dpathHit; };
        // Drives are numbered from A = 1; 0 means no drive, which driveIsLocal treats as not
        // local.
        s.driveOf = [](const std::string& p) {
            return p.rfind("A:", 0) == 0 ? 1 : p.rfind("C:", 0) == 0 ? 3 : 0;
        };
        s.driveIsLocal = [this](int drive) { return drive != 0 && !remote; };
        s.bootDrive = [] { return 3; };
        return s;
    }
};

TEST(LocateProfile, Rules) {
    struct Row {
        const char* name;
        World w;
        const char* expected;
    };
    // Has a DPATH hit as well, so this row shows that the program's own file wins.
    World own;
    own.files = {"C:\\OPT\\VX\\Veltrix3.INI"};
    own.dpathHit = "S:\\Veltrix.INI";
    World dpath;
    dpath.dpathHit = "S:\\Veltrix.INI";
    World dpathLinux;
    dpathLinux.dpathHit = "/etc/vx/Veltrix.INI";
    World fresh;
    World remote;
    remote.remote = true;
    World floppy;
    // Not local either, yet the file stays on A: that rule comes before the one for network
    // drives.
    floppy.remote = true;
    floppy.program = "A:\\Veltrix3";
    World unmapped;
    unmapped.program = "/opt/vx/Veltrix3";
    const Row rows[] = {
        {"drive A is never asked", floppy, "A:\\Veltrix3.INI"},
        {"own file exists", own, "C:\\OPT\\VX\\Veltrix3.INI"},
        {"found along DPATH on a drive", dpath, "S:\\Veltrix.INI"},
        {"found along DPATH as a Linux path", dpathLinux, "/etc/vx/Veltrix.INI"},
        {"nothing yet: next to the program", fresh, "C:\\OPT\\VX\\Veltrix3.INI"},
        {"program on a network drive: boot root", remote, "C:\\Veltrix.INI"},
        {"program on no drive: boot root", unmapped, "C:\\Veltrix.INI"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(LocateProfileWith(r.w.services()), r.expected) << r.name;
}

} // namespace

namespace {

// On the real services: next to the test program, which can be written.
TEST(LocateProfile, NextToTheProgram) {
    // The file name follows the test program's, so renaming settings_test breaks this check.
    const std::string path = LocateProfile();
    EXPECT_TRUE(path.ends_with("\\settings_test.INI") || path.ends_with("/settings_test.INI"))
        << path;
}

} // namespace
