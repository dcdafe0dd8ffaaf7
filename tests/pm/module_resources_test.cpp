// Resources of a module loaded at run time: registered under the handle
// DosLoadModule gave it, found by a frame made with that handle, and gone
// once the module is freed for good.
#include "tests/harness/pm_harness.h"
#include "tests/support/scoped_env.h"

#include "platform/dos/dos.h"
#include "platform/dos/modules.h"
#include "platform/pm/menu.h"
#include "platform/pm/resources.h"

using namespace testing_pm;
using platform::pm::NullDriver;

namespace {

using PFNOPENFRAME = HWND (*)(HWND*);

// Ids of the WM_COMMAND messages clientProc received, in order. It lives outside the fixture
// because a window procedure has no context argument, so SetUp must empty it.
std::vector<ULONG> commands;
MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND) commands.push_back(SHORT1FROMMP(mp1));
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class ModuleResourcesTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        commands.clear();
        // Only clientProc fills commands, so the accelerator check needs the module's frame to
        // have a client of this class, registered before OpenFrame runs.
        ASSERT_TRUE(WinRegisterClass(hab_, "Module client", clientProc, 0, 0));
    }
    // A member is built before SetUp runs, so the path is set for every load in the test body, the
    // last reload included.
    test_support::ScopedEnv libpath_{"LD_LIBRARY_PATH", VELTRIX_RESOURCE_MODULE_DIR};
};

TEST_F(ModuleResourcesTest, AFrameOfALoadedModuleFindsTheModulesResources) {
    char failName[100] = "";
    HMODULE module = NULLHANDLE;
    ASSERT_EQ(DosLoadModule(failName, sizeof failName, "PMRESMOD", &module), NO_ERROR)
        << platform::moduleLoadError();
    HMODULE again = NULLHANDLE;
    // A second load gives the same handle but counts as another use: it takes two calls of
    // DosFreeModule to undo.
    ASSERT_EQ(DosLoadModule(failName, sizeof failName, "PMRESMOD", &again), NO_ERROR);
    EXPECT_EQ(again, module) << "loaded twice, one module";
    HMODULE queried = NULLHANDLE;
    EXPECT_EQ(DosQueryModuleHandle("PMRESMOD", &queried), NO_ERROR);
    EXPECT_EQ(queried, module);
    // queried still holds the module's handle here, so the NULLHANDLE below shows that a failed
    // query overwrites it.
    EXPECT_EQ(DosQueryModuleHandle("NOSUCHMOD", &queried), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(queried, NULLHANDLE);

    PFN entry = nullptr;
    ASSERT_EQ(DosQueryProcAddr(module, 0, "OpenFrame", &entry), NO_ERROR);
    HWND client = NULLHANDLE;
    // PFN says nothing of the arguments, so the cast must agree with the signature the module
    // exports; the compiler can't check it.
    const HWND frame = reinterpret_cast<PFNOPENFRAME>(entry)(&client);
    ASSERT_NE(frame, NULLHANDLE);
    const HWND bar = WinWindowFromID(frame, FID_MENU);
    ASSERT_NE(bar, NULLHANDLE) << "the menu of the module's handle";
    EXPECT_EQ(driver_->frames().at(frame).menuBar, bar);
    char text[32] = "";
    // The first parameter packs the item id and the buffer size, the second carries the buffer.
    WinSendMsg(bar, MM_QUERYITEMTEXT, MPFROM2SHORT(271, sizeof text), MPFROMP(text));
    EXPECT_STREQ(text, "~Close\tF3");
    ASSERT_TRUE(driver_->frames().at(frame).description.icon.has_value());
    EXPECT_EQ(driver_->frames().at(frame).description.icon->argb, (std::vector<ULONG>{0xFFFF0000}));
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 300, 200, SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    driver_->typeKey(NullDriver::virtualKey(VK_F3));
    // The key's command reaches clientProc only when the queue is dispatched, so commands is read
    // after this.
    dispatchPending();
    EXPECT_EQ(commands, (std::vector<ULONG>{271})) << "the module's accelerator table";
    WinDestroyWindow(frame);

    // Freed as often as loaded: its resources go with it, and a new load is a new module.
    EXPECT_EQ(DosFreeModule(module), NO_ERROR);
    EXPECT_NE(platform::pm::findMenu(module, 100), nullptr) << "still loaded once";
    EXPECT_EQ(DosFreeModule(module), NO_ERROR);
    EXPECT_EQ(platform::pm::findMenu(module, 100), nullptr);
    EXPECT_EQ(platform::pm::findAccelTable(module, 100), nullptr);
    EXPECT_EQ(platform::pm::findIcon(module, 100), nullptr);
    EXPECT_EQ(DosQueryModuleHandle("PMRESMOD", &queried), ERROR_MOD_NOT_FOUND);
    // Two loads have been met by two frees, so the handle is dead and a third free is refused.
    EXPECT_EQ(DosFreeModule(module), ERROR_INVALID_HANDLE);
    ASSERT_EQ(DosLoadModule(failName, sizeof failName, "PMRESMOD", &again), NO_ERROR);
    // The new load must not reuse the old handle, or a stale one would find the new module's
    // resources.
    EXPECT_NE(again, module);
    DosFreeModule(again);
}

} // namespace
