// The table of built-in modules: names, counted handles, entry points, and
// the fake modules tests register.
#include "platform/system/Modules.h"

#include "platform/display/DirectDraw.h"

#include <gtest/gtest.h>

namespace {

int Seven()
{
    return 7;
}

int Eight()
{
    return 8;
}

// A function pointer cast to another function type and back gives the original, so any signature
// can sit in the table. Call must cast back to exactly int (*)() before it calls.
platform::ModuleProc Proc(int (*fn)())
{
    return reinterpret_cast<platform::ModuleProc>(fn);
}

int Call(platform::ModuleProc proc)
{
    return reinterpret_cast<int (*)()>(proc)();
}

class Modules : public ::testing::Test {
protected:
    void TearDown() override { platform::RestoreBuiltInModules(); }
};

} // namespace

TEST_F(Modules, NamesIgnoreCaseAndFolders)
{
    platform::RegisterModule("fake.dll", {{"Seven", Proc(Seven)}});
    // Only the part after the last slash or backslash counts, and case does not:
    // "C:\\Windows\\fake.dll" and "x/fake.dll" both find fake.dll.
    for (const char* name : {"fake.dll", "FAKE.DLL", "Fake.Dll", ".\\fake.dll", "C:\\Windows\\fake.dll", "x/fake.dll"}) {
        SCOPED_TRACE(name);
        platform::Module* m = platform::LoadModule(name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Call(platform::GetModuleProc(m, "Seven")), 7);
        EXPECT_TRUE(platform::FreeModule(m));
    }
    // The file name must match whole: no extension is added to "fake", and the empty name finds
    // nothing.
    for (const char* name : {"fake", "fake.dll.dll", "fake.dl", "", "bass.dll", "fmod.dll", "d3d8.dll"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(platform::LoadModule(name), nullptr);
    }
}

TEST_F(Modules, EntryNamesCompareExactly)
{
    platform::RegisterModule("fake.dll", {{"Seven", Proc(Seven)}, {"Eight", Proc(Eight)}});
    platform::Module* m = platform::LoadModule("fake.dll");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Call(platform::GetModuleProc(m, "Eight")), 8);
    // Unlike module names, entry names differ by case, and a trailing space makes another name.
    EXPECT_EQ(platform::GetModuleProc(m, "seven"), nullptr);
    EXPECT_EQ(platform::GetModuleProc(m, "Seven "), nullptr);
    EXPECT_EQ(platform::GetModuleProc(m, "Nine"), nullptr);
    EXPECT_EQ(platform::GetModuleProc(nullptr, "Seven"), nullptr);
    platform::FreeModule(m);
}

TEST_F(Modules, HandlesAreCounted)
{
    platform::RegisterModule("fake.dll", {{"Seven", Proc(Seven)}});
    platform::Module* a = platform::LoadModule("fake.dll");
    platform::Module* b = platform::LoadModule("FAKE.dll");
    EXPECT_EQ(a, b);
    // Both spellings raise one count, so it stands at 2. Freeing a leaves 1, which is why b still
    // finds its entry; freeing b brings it to 0.
    EXPECT_EQ(platform::ModuleLoadCount("fake.dll"), 2);
    EXPECT_TRUE(platform::FreeModule(a));
    EXPECT_NE(platform::GetModuleProc(b, "Seven"), nullptr);
    EXPECT_TRUE(platform::FreeModule(b));
    EXPECT_EQ(platform::ModuleLoadCount("fake.dll"), 0);
    // Released: no entry points, and no further release.
    EXPECT_EQ(platform::GetModuleProc(a, "Seven"), nullptr);
    EXPECT_FALSE(platform::FreeModule(a));
    EXPECT_FALSE(platform::FreeModule(nullptr));
    // Loading again revives it.
    EXPECT_EQ(platform::LoadModule("fake.dll"), a);
    // The handle is the same pointer as before, so a count of 0 disables a module but does not
    // destroy it.
    EXPECT_NE(platform::GetModuleProc(a, "Seven"), nullptr);
    platform::FreeModule(a);
}

TEST_F(Modules, RemovedOrReplacedModulesKeepHandlesGivenOut)
{
    platform::RegisterModule("fake.dll", {{"Seven", Proc(Seven)}});
    platform::Module* old = platform::LoadModule("fake.dll");
    // Registering a name again puts a new module in its place instead of changing the old one.
    // "Seven" therefore gives 7 through old and 8 through now.
    platform::RegisterModule("Fake.dll", {{"Seven", Proc(Eight)}});
    platform::Module* now = platform::LoadModule("fake.dll");
    ASSERT_NE(now, old);
    EXPECT_EQ(Call(platform::GetModuleProc(old, "Seven")), 7);
    EXPECT_EQ(Call(platform::GetModuleProc(now, "Seven")), 8);

    platform::RemoveModule("FAKE.DLL");
    EXPECT_EQ(platform::LoadModule("fake.dll"), nullptr);
    // The count is looked up by name, so it is 0 once the name is gone, although now and old are
    // both still held and can still be freed.
    EXPECT_EQ(platform::ModuleLoadCount("fake.dll"), 0);
    EXPECT_EQ(Call(platform::GetModuleProc(now, "Seven")), 8);
    EXPECT_TRUE(platform::FreeModule(now));
    EXPECT_TRUE(platform::FreeModule(old));
}

TEST_F(Modules, BuiltInKitCanBeRemovedAndRestored)
{
    const char* entries[] = {"J2K_getVersion", "J2K_OpenCustom",  "J2K_OpenFile",
                             "J2K_Close",      "J2K_GetInfo",     "J2K_GetResolutionDimensions",
                             "J2K_Decode",     "J2K_getLastError", "J2K_getErrorStr"};
    platform::Module* kit = platform::LoadModule("j2k-codec.dll");
    ASSERT_NE(kit, nullptr);
    for (const char* e : entries)
        EXPECT_NE(platform::GetModuleProc(kit, e), nullptr) << e;
    platform::FreeModule(kit);

    platform::RemoveModule("j2k-codec.dll");
    EXPECT_EQ(platform::LoadModule("j2k-codec.dll"), nullptr);
    // A module without entries may be registered. It must be gone after the restore, which resets
    // the table and does not just add what is missing.
    platform::RegisterModule("fake.dll", {});
    platform::RestoreBuiltInModules();
    EXPECT_EQ(platform::LoadModule("fake.dll"), nullptr);
    kit = platform::LoadModule("J2K-CODEC.DLL");
    ASSERT_NE(kit, nullptr);
    platform::FreeModule(kit);
}

TEST(BuiltInModules, DirectDrawCreatesADisplayObject)
{
    platform::Module* ddraw = platform::LoadModule("DDRAW.DLL");
    ASSERT_NE(ddraw, nullptr);
    using CreateFn = int32_t (*)(platform::DirectDraw**);
    // Both entries are called through the same one-argument signature. A result of 0 means success
    // and leaves the caller a display object to release.
    for (const char* entry : {"DirectDrawCreateEx", "DirectDrawCreate"}) {
        auto create = reinterpret_cast<CreateFn>(platform::GetModuleProc(ddraw, entry));
        ASSERT_NE(create, nullptr) << entry;
        platform::DirectDraw* display = nullptr;
        EXPECT_EQ(create(&display), 0) << entry;
        ASSERT_NE(display, nullptr);
        display->Release();
    }
    platform::FreeModule(ddraw);
}
