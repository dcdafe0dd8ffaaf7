// DosQueryModuleHandle: the handle DosLoadModule gave a module of that
// name, while it is loaded.
#include "platform/dos/dos.h"
#include "platform/dos/modules.h"

#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

namespace {

class ModuleHandle : public ::testing::Test {
  protected:
    // Built anew before each test body, so the directory of the probe module is on the library
    // path by the time DosLoadModule looks for it.
    test_support::ScopedEnv libraryPath_{"LD_LIBRARY_PATH", PROBE_MODULE_DIR};
};

TEST_F(ModuleHandle, FindsALoadedModuleByItsName) {
    HMODULE hmod = 7;
    EXPECT_EQ(DosQueryModuleHandle("PROBEMOD", &hmod), ERROR_MOD_NOT_FOUND) << "not loaded yet";
    EXPECT_EQ(hmod, NULLHANDLE);

    char failName[32] = {};
    HMODULE loaded = NULLHANDLE;
    ASSERT_EQ(DosLoadModule(failName, sizeof failName, "PROBEMOD", &loaded), NO_ERROR)
        << platform::moduleLoadError();
    // Case does not matter in the lookup: all three spellings must give the handle of the single
    // load above.
    for (const char* name : {"PROBEMOD", "probemod", "ProbeMod"}) {
        hmod = NULLHANDLE;
        EXPECT_EQ(DosQueryModuleHandle(name, &hmod), NO_ERROR) << name;
        EXPECT_EQ(hmod, loaded) << name;
    }
    struct Row {
        const char* name;
        APIRET rc;
    } others[] = {
        {"PROBEMO", ERROR_MOD_NOT_FOUND}, {"VELTLOG", ERROR_MOD_NOT_FOUND},
        {"", ERROR_INVALID_NAME},         {"dir/PROBEMOD", ERROR_INVALID_NAME},
        {nullptr, ERROR_INVALID_NAME},
    };
    // PROBEMO shows that a mere prefix of a loaded name does not match. An empty name, one with a
    // directory and a null one are refused as names, not reported as missing modules.
    for (const Row& r : others) {
        hmod = 7;
        EXPECT_EQ(DosQueryModuleHandle(r.name, &hmod), r.rc) << (r.name ? r.name : "(null)");
        EXPECT_EQ(hmod, NULLHANDLE);
    }
    // The module is still loaded here, so the error can only come from the null result pointer.
    EXPECT_EQ(DosQueryModuleHandle("PROBEMOD", nullptr), ERROR_INVALID_PARAMETER);

    // One free is enough although three queries succeeded: a query adds nothing to the load count.
    ASSERT_EQ(DosFreeModule(loaded), NO_ERROR);
    EXPECT_EQ(DosQueryModuleHandle("PROBEMOD", &hmod), ERROR_MOD_NOT_FOUND) << "freed";
}

TEST_F(ModuleHandle, LoadedTwiceItIsOneModuleUntilFreedTwice) {
    char failName[32] = {};
    HMODULE first = NULLHANDLE, second = NULLHANDLE, hmod = NULLHANDLE;
    ASSERT_EQ(DosLoadModule(failName, sizeof failName, "PROBEMOD", &first), NO_ERROR);
    ASSERT_EQ(DosLoadModule(failName, sizeof failName, "probemod", &second), NO_ERROR);
    ASSERT_EQ(first, second) << "the same module, counted";
    EXPECT_EQ(DosQueryModuleHandle("PROBEMOD", &hmod), NO_ERROR);
    EXPECT_EQ(hmod, first);
    // The count goes from 2 to 1 here, so the handle stays valid; the second free takes it to 0
    // and the name is no longer found.
    ASSERT_EQ(DosFreeModule(first), NO_ERROR);
    EXPECT_EQ(DosQueryModuleHandle("PROBEMOD", &hmod), NO_ERROR) << "still loaded once";
    EXPECT_EQ(hmod, first);
    ASSERT_EQ(DosFreeModule(second), NO_ERROR);
    EXPECT_EQ(DosQueryModuleHandle("PROBEMOD", &hmod), ERROR_MOD_NOT_FOUND);
}

} // namespace
