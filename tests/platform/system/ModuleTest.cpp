/*
 * Checks that libraries asked for by Windows-style names are found in the program folder, and that
 * decorated symbol names resolve to plain ones. The fixture copies a test library into a temporary
 * folder and makes that the program folder; Load then uses only the file name of what it is given
 * and returns an owning pointer, or null when nothing matches.
 */
#include "platform/system/Module.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/support/TempHome.h"

namespace fs = std::filesystem;
using Platform::Module;

namespace {

// The test library copied, under a name in other case than callers use, into a
// fresh program folder.
class ModuleLoading : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = home_.Path("game");
        fs::create_directories(folder_);
        fs::copy_file(TAMO_TEST_MODULE_FILE, folder_ + "/testmodule.so");
        Platform::SetProgramFolderForTesting(folder_);
    }
    void TearDown() override { Platform::SetProgramFolderForTesting(""); }

    TamoTest::TempHome home_;
    std::string folder_;
};

using NameFunction = int (*)(int, int);

}  // namespace

TEST_F(ModuleLoading, WindowsNameLoadsFromProgramFolderAndFindsDecoratedSymbol) {
    // The directory is ignored, and neither the extension nor the letter case has to match, so
    // this finds testmodule.so.
    auto module = Module::Load("C:\\some\\dir\\TestModule.DLL");
    ASSERT_NE(module, nullptr);
    // Find gives an untyped address, so the cast must match the function's real signature; calling
    // through a wrong one is undefined behaviour.
    auto name = reinterpret_cast<NameFunction>(module->Find("_Name@8"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name(3, 4), 304);
    EXPECT_EQ(module->Find("Name"), module->Find("_Name@8"));
    EXPECT_EQ(module->Find("_Missing@8"), nullptr);
    EXPECT_EQ(module->Find("Missing"), nullptr);
    EXPECT_EQ(module->Find(""), nullptr);

    EXPECT_NE(Module::Load("/elsewhere/testmodule.so"), nullptr);
    EXPECT_NE(Module::Load("TESTMODULE"), nullptr);
}

TEST_F(ModuleLoading, AbsentLibraryIsNullAndSilent) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Module::Load("NoSuchModule.dll"), nullptr);
    EXPECT_EQ(Module::Load("C:\\dir\\"), nullptr);
    EXPECT_EQ(Module::Load(""), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ModuleLoading, NeverFromTheWorkingFolder) {
    // The library sits in the working folder only; the program folder is empty.
    fs::rename(folder_ + "/testmodule.so", fs::current_path() / "TestModule.so");
    EXPECT_EQ(Module::Load("TestModule.dll"), nullptr);
    // An explicit "./" does not help either: the folder part is dropped and the search stays in
    // the program folder.
    EXPECT_EQ(Module::Load("./TestModule.so"), nullptr);
}

TEST_F(ModuleLoading, FreesAreCounted) {
    // The count covers the whole process, so the test compares against its starting value.
    const int before = Module::FreeCount();
    {
        auto a = Module::Load("TestModule.dll");
        auto b = Module::Load("TestModule.dll");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Module::FreeCount(), before);
    }
    // Both pointers ended with the block above. Two loads of one file count as two frees.
    EXPECT_EQ(Module::FreeCount(), before + 2);
}

TEST(Module, UndecorateSymbol) {
    // A name is stripped only if it has a leading underscore, at least one character, then "@" and
    // nothing but digits to the end. Just one underscore goes, so "__Name@4" gives "_Name", while
    // "_@4" has no name to keep and stays whole.
    const std::pair<const char*, const char*> cases[] = {
        {"_Name@12", "Name"},
        {"_Name@0", "Name"},
        {"__Name@4", "_Name"},
        {"Name", "Name"},
        {"_Name", "_Name"},
        {"_Name@", "_Name@"},
        {"_Na@me", "_Na@me"},
        {"_Name@1x", "_Name@1x"},
        {"_@4", "_@4"},
        {"Name@4", "Name@4"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Platform::UndecorateSymbol(in), out) << in;
}

TEST(Module, ProgramFolderIsTheResolvedExecutablesFolder) {
    char resolved[PATH_MAX];
    // realpath follows the /proc link and any links behind it; its output buffer must hold
    // PATH_MAX bytes.
    ASSERT_NE(realpath("/proc/self/exe", resolved), nullptr);
    EXPECT_EQ(Platform::ProgramPath(), resolved);
    EXPECT_EQ(Platform::ProgramFolder(), fs::path(resolved).parent_path().string());
}
