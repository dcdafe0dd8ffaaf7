// The logging module's binding takes this component whole: every entry
// point found by name, the extended calls among them, and initialised.
#include "logwin/theseus_binding.h"
#include "theseus0/theseus0.h"

#include <gtest/gtest.h>

namespace {

TEST(BindingTest, TheLoggingModuleBindsTheComponentWhole) {
    Theseus2 t = Theseus2_Bind();
    EXPECT_TRUE(t.found);
    EXPECT_TRUE(t.ready);
    EXPECT_FALSE(t.wsBasicOnly) << "T2WSProcessTick2 and T2WSStop2 are there";
    EXPECT_EQ(t.warning, "");
    EXPECT_EQ(t.menusRemoved, "");
    for (int i = 0; i < kT2Entries; ++i)
        EXPECT_NE(t.entries[i], nullptr) << kT2EntryNames[i];

    // A handle through the resolved pointer, as the reports will take one.
    auto getHandle = reinterpret_cast<PFNT2GETHANDLE0>(t.entries[T2GetHandle0]);
    auto releaseHandle = reinterpret_cast<PFNT2RELEASEHANDLE0>(t.entries[T2ReleaseHandle0]);
    ULONG handle = getHandle(nullptr);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(releaseHandle(&handle), T2_OK);
    Theseus2_Unbind(t);
    EXPECT_EQ(t.module, NULLHANDLE);
}

} // namespace
