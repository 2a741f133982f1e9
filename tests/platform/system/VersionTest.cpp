/*
 * Asks for the product version of several paths and compares it with the one compiled in. The
 * running program's file has it, also through a symlink; a copy, an unrelated file, a missing file
 * and an empty path give an empty string.
 */
#include "platform/system/Version.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/system/Module.h"
#include "tests/support/TempHome.h"

namespace fs = std::filesystem;
using Platform::ProductVersion;

TEST(Version, OnlyTheProgramsOwnFileHasOne) {
    TamoTest::TempHome home;
    const std::string self = Platform::ProgramPath();
    ASSERT_FALSE(Platform::CompiledProductVersion().empty());
    EXPECT_EQ(Platform::CompiledProductVersion(), TAMO_PRODUCT_VERSION);
    EXPECT_EQ(ProductVersion(self), TAMO_PRODUCT_VERSION);

    fs::create_symlink(self, home.Path("link-to-self"));
    EXPECT_EQ(ProductVersion(home.Path("link-to-self")), TAMO_PRODUCT_VERSION);

    // Same bytes in a different file: a lookup that judged by content would report a version here.
    fs::copy_file(self, home.Path("copy-of-self"));
    TamoTest::WriteWholeFile(home.Path("other"), "x");
    EXPECT_EQ(ProductVersion(home.Path("copy-of-self")), "");
    EXPECT_EQ(ProductVersion(home.Path("other")), "");
    EXPECT_EQ(ProductVersion(home.Path("missing")), "");
    EXPECT_EQ(ProductVersion(""), "");
}
