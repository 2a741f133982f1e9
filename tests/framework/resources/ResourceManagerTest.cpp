#include "framework/resources/ResourceManager.h"

#include <gtest/gtest.h>

namespace Tamo {
namespace {

TEST(ResourceManager, StartsEmptyAndRecordsErrors) {
    int stand = 0;
    auto* host = reinterpret_cast<ResourceHost*>(&stand);
    ResourceManager manager(host);
    EXPECT_EQ(manager.Host(), host);
    EXPECT_TRUE(manager.imageMap.empty());
    EXPECT_TRUE(manager.soundMap.empty());
    EXPECT_TRUE(manager.fontMap.empty());
    EXPECT_TRUE(manager.loadedGroups.empty());
    EXPECT_TRUE(manager.resGroupMap.empty());
    EXPECT_FALSE(manager.HadError());
    EXPECT_EQ(manager.GetErrorText(), "");

    EXPECT_FALSE(manager.SetError("Image not found: IMAGE_X"));
    EXPECT_TRUE(manager.HadError());
    EXPECT_EQ(manager.GetErrorText(), "Image not found: IMAGE_X");
}

TEST(ResourceManager, ReleasesItsRecordsWhenDestroyed) {
    static int released = 0;
    struct CountingRes : ResourceManager::BaseRes {
        void DeleteResource() override { ++released; }
    };
    {
        ResourceManager manager(nullptr);
        manager.imageMap["A"] = new CountingRes;
        manager.soundMap["B"] = new CountingRes;
        manager.fontMap["C"] = new CountingRes;
    }
    EXPECT_EQ(released, 3);
}

}  // namespace
}  // namespace Tamo
