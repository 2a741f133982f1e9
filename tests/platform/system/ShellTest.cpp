/*
 * Checks which addresses may be opened and how they are handed to the launcher. OpenWebAddress
 * first applies the same test as IsAcceptableWebAddress and calls the launcher only for what
 * passes, returning the launcher's own result. The fixture swaps in a launcher that records
 * addresses, while the DefaultLauncher tests run the built-in one with PATH pointed at folders of
 * their own.
 */
#include "platform/system/Shell.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempHome.h"

using namespace Platform;

namespace {

// The launcher lambda holds a pointer to the fixture, so TearDown must remove it before the
// fixture is destroyed. Tests set result_ to choose what the launcher reports.
class FakeLauncher : public ::testing::Test {
protected:
    void SetUp() override {
        SetWebLauncher([this](const std::string& address) {
            launched_.push_back(address);
            return result_;
        });
    }
    void TearDown() override { SetWebLauncher(nullptr); }

    std::vector<std::string> launched_;
    bool result_ = true;
};

}  // namespace

TEST_F(FakeLauncher, OnlyPlainWebAddressesReachTheLauncher) {
    struct Case {
        std::string address;
        bool accepted;
    };
    const Case cases[] = {
        {"http://example.com/", true},
        {"https://example.com/path?q=1&r=%20#top", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"https://x/$(touch%20y);`id`|z", true},  // harmless: no shell sees it
        {"https://", false},
        {"http:/example.com", false},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-x", false},
        {"--help https://example.com", false},
        {" https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\ta", false},
        {"https://example.com/\n", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://example.com/\x7F", false},
        {"https://ex\xE4mple.com", false},
        {"", false},
    };
    for (const Case& c : cases) {
        launched_.clear();
        EXPECT_EQ(IsAcceptableWebAddress(c.address), c.accepted) << c.address;
        EXPECT_EQ(OpenWebAddress(c.address), c.accepted) << c.address;
        if (c.accepted) {
            ASSERT_EQ(launched_.size(), 1u) << c.address;
            EXPECT_EQ(launched_[0], c.address);
        } else {
            EXPECT_TRUE(launched_.empty()) << c.address;
        }
    }
}

TEST_F(FakeLauncher, LauncherFailureIsFailure) {
    result_ = false;
    EXPECT_FALSE(OpenWebAddress("https://example.com/"));
    // One recorded call shows that the failure came from the launcher, not from the address check,
    // and that it was not tried again.
    EXPECT_EQ(launched_.size(), 1u);
}

// The default launcher, with xdg-open replaced by a script that records its
// arguments, so nothing is opened for real.
TEST(DefaultLauncher, PassesTheAddressAsItsOneArgumentWithoutAShell) {
    TamoTest::TempHome home;
    const std::string bin = home.Path("bin");
    mkdir(bin.c_str(), 0700);
    const std::string out = home.Path("args");
    // The script writes to a temporary name and then renames it, so the loop below can never read
    // a half-written record.
    TamoTest::WriteWholeFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" +
                                                    out + ".tmp\"\nmv \"" + out + ".tmp\" \"" +
                                                    out + "\"\n");
    chmod((bin + "/xdg-open").c_str(), 0700);
    // The script's folder comes first so its xdg-open wins; the system folders remain because the
    // script needs mv.
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);

    const std::string address = "https://example.com/?a=$(touch%20pwned)&b=`id`;c";
    ASSERT_TRUE(OpenWebAddress(address));
    std::string recorded;
    // OpenWebAddress may return before the script is done, so the record is polled for up to 500 *
    // 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && recorded.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        recorded = TamoTest::ReadWholeFile(out);
    }
    // The script writes its argument count before the first argument, so "1|" proves the address
    // arrived as one piece, with its shell characters unchanged.
    EXPECT_EQ(recorded, "1|" + address);
    EXPECT_NE(access(home.Path("work/pwned").c_str(), F_OK), 0);
}

TEST(DefaultLauncher, MissingLauncherIsFailure) {
    TamoTest::TempHome home;
    setenv("PATH", home.Path("empty").c_str(), 1);
    EXPECT_FALSE(OpenWebAddress("https://example.com/"));
}
