// Where the X input method's parsed compose table is kept between starts.
#include "platform/window/sdl/ComposeCache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/TempHome.h"

namespace {

using Platform::Window::Sdl::UseOwnComposeCache;

// Puts a variable back as it was when the test ends.
class KeptVariable {
public:
    // The value is copied because a later setenv or unsetenv may invalidate what getenv returned.
    // A variable that was unset leaves old_ empty, which tells the destructor to unset it again.
    explicit KeptVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name))
            old_ = value;
    }
    ~KeptVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the test passes string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Keeps an unset variable (nullopt) apart from one set to an empty string, so a case expecting
// nullopt proves that nothing was set.
std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(ComposeCache, NamesAPrivateFolderOnlyWhereNoCacheIsChosenAndTheFolderIsOurs) {
    KeptVariable cache("XCOMPOSECACHE"), display("DISPLAY");
    struct Case {
        const char* what;
        void (*arrange)(const TamoTest::TempHome&);
        std::optional<std::string> expected;  // relative to the temporary root
    };
    const Case cases[] = {
        {"nothing chosen", [](const TamoTest::TempHome&) {}, "cache/tamo-compose"},
        {"the user's own folder",
         [](const TamoTest::TempHome&) { setenv("XCOMPOSECACHE", "/mine", 1); }, "/mine"},
        {"the home's cache folder is there",
         [](const TamoTest::TempHome& home) {
             std::filesystem::create_directory(home.Path("home/.compose-cache"));
         },
         std::nullopt},
        {"no X display", [](const TamoTest::TempHome&) { unsetenv("DISPLAY"); }, std::nullopt},
        {"our name is a link to another folder",
         [](const TamoTest::TempHome& home) {
             std::filesystem::create_directory_symlink("/tmp", home.Path("cache/tamo-compose"));
         },
         std::nullopt},
        {"the cache folder cannot be made",
         [](const TamoTest::TempHome& home) {
             // A regular file as the cache root makes creating a folder below it fail for any
             // user, root included, which taking away permissions would not.
             TamoTest::WriteWholeFile(home.Path("file"), "");
             setenv("XDG_CACHE_HOME", home.Path("file").c_str(), 1);
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TamoTest::TempHome home;
        // Both variables are set afresh for each case, since an earlier one may have left
        // XCOMPOSECACHE set or DISPLAY unset. It comes before arrange, which changes this starting
        // state.
        unsetenv("XCOMPOSECACHE");
        setenv("DISPLAY", ":99", 1);
        c.arrange(home);
        UseOwnComposeCache();
        std::optional<std::string> expected = c.expected;
        if (expected && expected->front() != '/')
            expected = home.Path(*expected);
        EXPECT_EQ(Variable("XCOMPOSECACHE"), expected);
        // Tests c.expected, because expected itself is absolute by now. The user's own "/mine" is
        // thereby left out: it is just a name and need not exist.
        if (expected && c.expected->front() != '/') {
            // libX11 keeps nothing in a folder that others may write to.
            struct stat st {};
            // lstat does not follow links, so a symlink in the folder's place would fail the
            // S_ISDIR check.
            ASSERT_EQ(lstat(expected->c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 0777, 0700u);
            EXPECT_EQ(st.st_uid, getuid());
        }
    }
}

}  // namespace
