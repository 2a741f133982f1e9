// The process-wide archive interface of a program that names it: there before main,
// published, and kept when later interfaces come and go. A binary of its own, as
// the other resource tests need a process where nothing is published.
#include <gtest/gtest.h>

#include "framework/resources/PakInterface.h"

namespace Tamo {
namespace {

TEST(PakInterfaceInstance, ExistsBeforeMainAndStaysPublished) {
    ASSERT_NE(gPakInterface, nullptr);
    EXPECT_EQ(GetArchiveInterface(), gPakInterface);
    {
        PakInterface passing;
        EXPECT_EQ(GetArchiveInterface(), gPakInterface);
    }
    EXPECT_EQ(GetArchiveInterface(), gPakInterface);
}

}  // namespace
}  // namespace Tamo
